// A small control for the framework tests over KvTestView: the control contract of
// CKvBaseCOM through CKvBaseCOMT, the OLE control interfaces through CKvOleControlT, object
// safety, the property-notify connection point, and a switch that makes its manufacture
// throw each kind of exception of the error convention.
#pragma once

#include "framework/CKvBaseCOMT.h"
#include "framework/CKvObjectSafety.h"
#include "framework/CKvOleControlT.h"
#include "host/persist/KvPersistStreamInitImpl.h"
#include "platform/atl/CComObjectRootEx.h"
#include "platform/atl/IConnectionPointContainerImpl.h"
#include "platform/atl/IDataObjectImpl.h"
#include "platform/atl/IOleControlImpl.h"
#include "platform/atl/IOleInPlaceActiveObjectImpl.h"
#include "platform/atl/IOleInPlaceObjectWindowlessImpl.h"
#include "platform/atl/IOleObjectImpl.h"
#include "platform/atl/IQuickActivateImpl.h"
#include "platform/atl/ISpecifyPropertyPagesImpl.h"
#include "platform/atl/IViewObjectExImpl.h"
#include "platform/atl/InterfaceMap.h"
#include "platform/atl/PropertyMap.h"

#include <vector>

// {0B7C1D2E-3F40-4152-8364-758697A8B9CA}
inline constexpr CLSID CLSID_TestControl{
    0x0B7C1D2Eu, 0x3F40u, 0x4152u, {0x83u, 0x64u, 0x75u, 0x86u, 0x97u, 0xA8u, 0xB9u, 0xCAu}};

// A test control whose COM map answers the IKvView faces and the OLE control interfaces, and whose
// hooks and public counters let tests drive and observe the framework.
class CTestControl : public CComObjectRootEx<CComSingleThreadModel>,
                     public CKvBaseCOMT<CTestControl>,
                     public CKvOleControlT<CTestControl>,
                     public IQuickActivateImpl<CTestControl>,
                     public IOleControlImpl<CTestControl>,
                     public IOleObjectImpl<CTestControl>,
                     public IOleInPlaceActiveObjectImpl<CTestControl>,
                     public IViewObjectExImpl<CTestControl>,
                     public IOleInPlaceObjectWindowlessImpl<CTestControl>,
                     public IDataObjectImpl<CTestControl>,
                     public IConnectionPointContainerImpl<CTestControl>,
                     public ISpecifyPropertyPagesImpl<CTestControl>,
                     public IPropertyNotifySinkCP<CTestControl>,
                     public CKvObjectSafety<CTestControl>,
                     public KvPersistStreamInitImpl<CTestControl> {
public:
    // Chooses what ManufactureView throws, one value per kind of exception; Nothing lets it go on
    // to build the view.
    enum class Throw { Nothing, HostError, OutOfMemory, StdException, Structured, Other };
    static const KvParamMapEntry kParamMap[];
    // 200 by 150, the size the embedding tests find for the in-place view and the PNG picture.
    static constexpr SIZE kNaturalExtent{200, 150};

    CTestControl();

    // The older IKvView and IViewObject IIDs, and IDispatch, map onto the newest face, and
    // IOleInPlaceObject and IOleWindow onto the windowless one, so a query for any of them returns
    // the same pointer.
    BEGIN_COM_MAP(CTestControl)
    COM_INTERFACE_ENTRY(IKvView4)
    COM_INTERFACE_ENTRY_IID(IID_IKvView3, IKvView4)
    COM_INTERFACE_ENTRY_IID(IID_IKvView2, IKvView4)
    COM_INTERFACE_ENTRY_IID(IID_IKvView, IKvView4)
    COM_INTERFACE_ENTRY2(IDispatch, IKvView4)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY_IID(IID_IViewObject2, IViewObjectEx)
    COM_INTERFACE_ENTRY_IID(IID_IViewObject, IViewObjectEx)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY_IID(IID_IOleInPlaceObject, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY_IID(IID_IOleWindow, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
    COM_INTERFACE_ENTRY(IOleControl)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(IQuickActivate)
    COM_INTERFACE_ENTRY(IPersistStreamInit)
    COM_INTERFACE_ENTRY(ISpecifyPropertyPages)
    COM_INTERFACE_ENTRY(IDataObject)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY(IObjectSafety)
    END_COM_MAP()

    // Members of the IKvView4 face, files first so that a loaded control colours by a
    // field of a table it has loaded.
    BEGIN_PROP_MAP(CTestControl)
    PROP_ENTRY("Files", 48, CLSID_NULL)
    PROP_ENTRY("ColorScale", 38, CLSID_NULL)
    PROP_ENTRY("ColorBy", 37, CLSID_NULL)
    PROP_ENTRY("BackgroundColor", 86, CLSID_NULL)
    PROP_ENTRY("SelOpPrimary", 255, CLSID_NULL)
    PROP_ENTRY("HoverIndicate", 307, CLSID_NULL)
    PROP_ENTRY("MissingLabel", 325, CLSID_NULL)
    END_PROP_MAP()

    static const CLSID& GetObjectCLSID() noexcept { return CLSID_TestControl; }

    // Only property-notify sinks can connect.
    BEGIN_CONNECTION_POINT_MAP(CTestControl)
    CONNECTION_POINT_ENTRY(IID_IPropertyNotifySink)
    END_CONNECTION_POINT_MAP()

    HRESULT ManufactureView() override;
    HRESULT ShowPropertyPages() override;
    void DescribeView(std::string& title, std::string& usage) override;
    const CLSID* ControlClsid() override { return &CLSID_TestControl; }
    const IID* ControlIid() override { return &IID_IKvView4; }
    // The IKvView4 face serves as the dispatch that LiveControlTest::call invokes by name.
    IDispatch* ControlDispatch() override { return static_cast<IKvView4*>(this); }
    int OnMenuItem(int id) override;
    bool InitialParameter(const char* name, KvVal& value) override;
    // After the base handling, PictureChanged lets the container hear of the change: the embedding
    // tests see a view change when inactive and a repaint of the window when active.
    void PropertyChanged(DISPID dispid) override {
        CKvBaseCOMT<CTestControl>::PropertyChanged(dispid);
        PictureChanged();
    }

    // Set by a test before a manufacture and read on each attempt to make the view.
    Throw throwing = Throw::Nothing;
    // Counters the tests read: manufacture attempts, times the control's own pages were shown, and
    // menu item ids in the order chosen.
    int manufactures = 0;
    int pagesShown = 0;
    std::vector<int> menuItems;
};
