// The class table of a module: one entry per creatable class, in registration order.
//
//     BEGIN_OBJECT_MAP(ObjectMap)
//         OBJECT_ENTRY(CLSID_KvScatterPlotTool, CScatter)
//         OBJECT_ENTRY(CLSID_ScatPPg, CScatPPg)
//     END_OBJECT_MAP()
//     ...
//     module.Init(ObjectMap, instance);
//
// Each class names its creators and its registration through CComCoClass and the
// DECLARE_... lines (DECLARE_REGISTRY_RESOURCEID, DECLARE_PROGID, DECLARE_NOT_AGGREGATABLE).
#pragma once

#include "platform/com/Unknown.h"

#include <string_view>

// Makes an instance: with `outer` null a plain one, else one aggregated by `outer`.
using AtlCreatorFunc = HRESULT(IUnknown* outer, REFIID iid, void** object);
// Makes the class object that creates instances through `createInstance`.
using AtlClassObjectCreatorFunc = HRESULT(AtlCreatorFunc* createInstance, REFIID iid,
                                          void** object);

struct AtlObjectMapEntry {
    const CLSID* clsid;
    // Runs the class's registry script in register (TRUE) or unregister (FALSE) mode.
    HRESULT (*updateRegistry)(BOOL doRegister);
    AtlClassObjectCreatorFunc* getClassObject;
    AtlCreatorFunc* createInstance;
    // The versioned ProgID, empty when the class has none.
    std::string_view (*progId)();

    bool IsEnd() const noexcept { return clsid == nullptr; }
};

#define BEGIN_OBJECT_MAP(name) inline constexpr AtlObjectMapEntry name[] = {
#define OBJECT_ENTRY(clsid, classname)                                                             \
    {&(clsid), &classname::UpdateRegistry, &classname::_ClassFactoryCreatorClass::CreateInstance,  \
     &classname::_CreatorClass::CreateInstance, &classname::GetProgID},
#define END_OBJECT_MAP()                                                                           \
    { nullptr, nullptr, nullptr, nullptr, nullptr }                                                \
    }                                                                                              \
    ;
