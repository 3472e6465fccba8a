// CComCoClass<T, &CLSID>: what makes T a creatable class: its CLSID, its creators (by
// default aggregatable, with the standard class factory), its ProgID and the error helpers
// that name the class. A class changes these with the DECLARE_ lines below, written in its
// body; it must also say how it registers (DECLARE_REGISTRY_RESOURCEID or
// DECLARE_NO_REGISTRY).
#pragma once

#include "platform/atl/AtlErrorInfo.h"
#include "platform/atl/CAtlModule.h"
#include "platform/atl/CComAggObject.h"
#include "platform/atl/CComClassFactory.h"
#include "platform/atl/CComCreator.h"
#include "platform/atl/CComObject.h"
#include "platform/com/Guid.h"

#include <string_view>

#define DECLARE_CLASSFACTORY_EX(cf) using _ClassFactoryCreatorClass = CComClassFactoryCreator<cf>;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(CComClassFactory)

#define DECLARE_AGGREGATABLE(x)                                                                    \
    using _CreatorClass = CComCreator2<CComCreator<CComObject<x>>, CComCreator<CComAggObject<x>>>;
#define DECLARE_NOT_AGGREGATABLE(x)                                                                \
    using _CreatorClass =                                                                          \
        CComCreator2<CComCreator<CComObject<x>>, CComFailCreator<CLASS_E_NOAGGREGATION>>;

// The class registers through registry script `id` of the module's resource instance.
#define DECLARE_REGISTRY_RESOURCEID(id)                                                            \
    static HRESULT UpdateRegistry(BOOL doRegister) {                                               \
        CAtlModule* module = CAtlModule::Current();                                                \
        return module == nullptr ? E_UNEXPECTED                                                    \
                                 : module->UpdateRegistryFromResource(id, doRegister);             \
    }
#define DECLARE_NO_REGISTRY()                                                                      \
    static HRESULT UpdateRegistry(BOOL) {                                                          \
        return S_OK;                                                                               \
    }

#define DECLARE_PROGID(text)                                                                       \
    static std::string_view GetProgID() {                                                          \
        return text;                                                                               \
    }

template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_AGGREGATABLE(T)

    static const CLSID& GetObjectCLSID() noexcept { return *pclsid; }
    static std::string_view GetProgID() { return {}; }

    // Set the thread's error information naming this class and answer the failure (an hr
    // of 0 becomes a failure, see AtlSetErrorInfo).
    static HRESULT Error(LPCOLESTR description, const IID& iid = GUID_NULL, HRESULT hr = 0) {
        return AtlSetErrorInfo(*pclsid, description, 0, nullptr, iid, hr, nullptr);
    }
    static HRESULT Error(UINT resourceId, const IID& iid = GUID_NULL, HRESULT hr = 0) {
        return AtlSetErrorInfo(*pclsid, resourceId, 0, nullptr, iid, hr, nullptr);
    }

    // A new instance's interface Q, aggregated by `outer` when it is not null.
    template <class Q>
    static HRESULT CreateInstance(IUnknown* outer, Q** object) {
        return T::_CreatorClass::CreateInstance(outer, Q::kIid, reinterpret_cast<void**>(object));
    }
    template <class Q>
    static HRESULT CreateInstance(Q** object) {
        return T::_CreatorClass::CreateInstance(nullptr, Q::kIid, reinterpret_cast<void**>(object));
    }
};
