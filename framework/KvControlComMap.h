// The interface entries every control of the module has after its own dual faces, for its
// COM map: the base's view faces, IKvPicture and IKvDataBrowser (answered by the one
// dispatch over all faces, through `Primary`), and the OLE control interfaces through which
// containers embed, activate, draw and save it.
#pragma once

#include "platform/atl/InterfaceMap.h"

// Used inside a control's COM map after its own dual-face entries; Primary must be a base of the
// control that derives from IDispatch. IKvView, IKvView2 and IKvView3 are all answered by the one
// IKvView4 face. IKvPicture, IKvDataBrowser and IDispatch go to Primary, so a plain IDispatch
// query reaches the dual dispatch, which falls back over the shared faces. ENTRY2 picks that path
// because Primary and IKvView4 both derive from IDispatch. The older view-object and in-place
// interfaces map to their extended forms. IPersist is reached through IPersistPropertyBag, since
// several persistence interfaces derive from it.
#define KV_CONTROL_COM_ENTRIES(Primary)                                                            \
    COM_INTERFACE_ENTRY_IID(IID_IKvView, IKvView4)                                                 \
    COM_INTERFACE_ENTRY_IID(IID_IKvView2, IKvView4)                                                \
    COM_INTERFACE_ENTRY_IID(IID_IKvView3, IKvView4)                                                \
    COM_INTERFACE_ENTRY_IID(IID_IKvPicture, Primary)                                               \
    COM_INTERFACE_ENTRY_IID(IID_IKvDataBrowser, Primary)                                           \
    COM_INTERFACE_ENTRY2(IDispatch, Primary)                                                       \
    COM_INTERFACE_ENTRY(IViewObjectEx)                                                             \
    COM_INTERFACE_ENTRY_IID(IID_IViewObject2, IViewObjectEx)                                       \
    COM_INTERFACE_ENTRY_IID(IID_IViewObject, IViewObjectEx)                                        \
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)                                               \
    COM_INTERFACE_ENTRY_IID(IID_IOleInPlaceObject, IOleInPlaceObjectWindowless)                    \
    COM_INTERFACE_ENTRY_IID(IID_IOleWindow, IOleInPlaceObjectWindowless)                           \
    COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)                                                   \
    COM_INTERFACE_ENTRY(IOleControl)                                                               \
    COM_INTERFACE_ENTRY(IOleObject)                                                                \
    COM_INTERFACE_ENTRY(IQuickActivate)                                                            \
    COM_INTERFACE_ENTRY(IPersistStorage)                                                           \
    COM_INTERFACE_ENTRY(IPersistStreamInit)                                                        \
    COM_INTERFACE_ENTRY(ISpecifyPropertyPages)                                                     \
    COM_INTERFACE_ENTRY(IDataObject)                                                               \
    COM_INTERFACE_ENTRY(IProvideClassInfo)                                                         \
    COM_INTERFACE_ENTRY(IProvideClassInfo2)                                                        \
    COM_INTERFACE_ENTRY(ISupportErrorInfo)                                                         \
    COM_INTERFACE_ENTRY(IConnectionPointContainer)                                                 \
    COM_INTERFACE_ENTRY(IPersistPropertyBag)                                                       \
    COM_INTERFACE_ENTRY2(IPersist, IPersistPropertyBag)                                            \
    COM_INTERFACE_ENTRY(IObjectSafety)
