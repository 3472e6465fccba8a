// ModelTypeLib: an ITypeLib over a TypeLibraryDesc, so hosts, scripts and tools read the
// library's enumerations, interfaces and classes through type information as they would
// read a compiled type library.
//
// The library lists, in this order, one type per enumeration (TKIND_ENUM), per interface
// and per class (TKIND_COCLASS). A dual interface derived from IDispatch is listed as its
// dispatch type (TKIND_DISPATCH, with the members it inherits); its entry-point half
// (TKIND_INTERFACE, its own members only) is reached through GetRefTypeOfImplType(-1), as
// in a compiled library. Other interfaces are TKIND_INTERFACE, dispinterfaces TKIND_DISPATCH.
// Types the description names but does not declare (IUnknown, IDispatch, IFontDisp ...)
// come from an imported library.
#pragma once

#include "platform/com/TypeLib.h"
#include "platform/typelib/ModelTypeInfo.h"
#include "platform/typelib/TypeLibModel.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ModelTypeLib final : public ITypeLib {
public:
    // A new library (one reference) over `library`. Names it uses but does not declare are
    // looked up in `imported` (may be null). E_INVALIDARG when such a name is found nowhere
    // or an interface derives from itself.
    static HRESULT Create(TypeLibraryDesc library, ITypeLib* imported, ITypeLib** out) noexcept;

    ModelTypeLib(const ModelTypeLib&) = delete;
    ModelTypeLib& operator=(const ModelTypeLib&) = delete;

    const TypeLibraryDesc& Description() const noexcept { return desc_; }
    // The reference by which the library's types name type `name`; only names the
    // description uses are known.
    HREFTYPE RefOf(std::string_view name) const;
    // The type that `ref` names; TYPE_E_ELEMENTNOTFOUND for a reference it never gave out.
    HRESULT RefTypeInfo(HREFTYPE ref, ITypeInfo** info);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    UINT GetTypeInfoCount() override;
    HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override;
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override;
    HRESULT GetTypeInfoOfGuid(REFIID guid, ITypeInfo** info) override;
    HRESULT GetLibAttr(TLIBATTR** attr) override;
    HRESULT GetTypeComp(ITypeComp** comp) override;
    HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext,
                             BSTR* helpFile) override;
    HRESULT IsName(LPOLESTR name, ULONG hash, BOOL* found) override;
    HRESULT FindName(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* ids,
                     USHORT* found) override;
    void ReleaseTLibAttr(TLIBATTR* attr) override;

private:
    explicit ModelTypeLib(TypeLibraryDesc library);
    ~ModelTypeLib();

    // Resolves the names the description uses and makes the types; throws
    // std::invalid_argument for a name found nowhere or a cycle of bases.
    void build(ITypeLib* imported);
    void import(const std::string& name, ITypeLib* imported);
    ModelTypeInfo::Shape enumShape(const EnumDesc& enumeration) const;
    ModelTypeInfo::Shape interfaceShape(const InterfaceDesc& iface, UINT index) const;
    ModelTypeInfo::Shape halfShape(const InterfaceDesc& iface, UINT index) const;
    ModelTypeInfo::Shape coclassShape(const CoClassDesc& coclass) const;
    // Whether `iface` has a dispatch type and an entry-point half.
    bool hasHalves(const InterfaceDesc& iface) const;
    bool derivesFromDispatch(const InterfaceDesc& iface) const;
    // The slots of the table of entry points of interface `name`.
    unsigned slotsOf(std::string_view name) const;

    std::atomic<ULONG> refs_{1};
    TypeLibraryDesc desc_;
    std::vector<std::unique_ptr<ModelTypeInfo>> types_;
    // The entry-point halves of the dual interfaces, by the index of their dispatch type.
    std::map<UINT, std::unique_ptr<ModelTypeInfo>> halves_;
    std::vector<CComPtr<ITypeInfo>> imports_;
    std::map<std::string, HREFTYPE, std::less<>> refsByName_;
    std::mutex lentMutex_;
    std::map<const TLIBATTR*, std::unique_ptr<TLIBATTR>> lent_;
};
