// CKvTimeTable: the Time Table control (KvTimeTableTool). Its properties live in the control
// base and reach the time-watch view through the parameter map (the four options and the
// four data slots) and the view's commands; the control adds the view's manufacture over the
// twelve combinations of axis types, the groups' visibility by name, the texts it describes
// itself with, one IDispatch over its dual faces, persistence through its property map, and
// the OLE control interfaces through which containers embed, activate and draw it.
#pragma once

#include "framework/CKvBaseCOMT.h"
#include "framework/CKvObjectSafety.h"
#include "framework/CKvOleControlT.h"
#include "framework/KvControlComMap.h"
#include "host/control/KvPageClsids.h"
#include "host/persist/KvPersistPropertyBagImpl.h"
#include "host/persist/KvPersistStorageImpl.h"
#include "host/persist/KvPersistStreamInitImpl.h"
#include "platform/atl/CComCoClass.h"
#include "platform/atl/CComObjectRootEx.h"
#include "platform/atl/IConnectionPointContainerImpl.h"
#include "platform/atl/IConnectionPointImpl.h"
#include "platform/atl/IDataObjectImpl.h"
#include "platform/atl/IOleControlImpl.h"
#include "platform/atl/IOleInPlaceActiveObjectImpl.h"
#include "platform/atl/IOleInPlaceObjectWindowlessImpl.h"
#include "platform/atl/IOleObjectImpl.h"
#include "platform/atl/IProvideClassInfo2Impl.h"
#include "platform/atl/IQuickActivateImpl.h"
#include "platform/atl/ISpecifyPropertyPagesImpl.h"
#include "platform/atl/ISupportErrorInfoImpl.h"
#include "platform/atl/IViewObjectExImpl.h"
#include "platform/atl/InterfaceMap.h"
#include "platform/atl/PropertyMap.h"
#include "platform/typelib/OrrelGuids.h"
#include "platform/typelib/OrrelTypeLib.h"
#include "timetable/KvTimeTableFace.h"

#include <optional>
#include <span>
#include <string>

class CKvTimeTable
    : public CComObjectRootEx<CComSingleThreadModel>,
      public KvTimeTableFace,
      public CKvBaseCOMT<CKvTimeTable>,
      public CKvOleControlT<CKvTimeTable>,
      public KvPersistStorageImpl<CKvTimeTable>,
      public KvPersistStreamInitImpl<CKvTimeTable>,
      public IQuickActivateImpl<CKvTimeTable>,
      public IOleControlImpl<CKvTimeTable>,
      public IOleObjectImpl<CKvTimeTable>,
      public IOleInPlaceActiveObjectImpl<CKvTimeTable>,
      public IViewObjectExImpl<CKvTimeTable>,
      public IOleInPlaceObjectWindowlessImpl<CKvTimeTable>,
      public IDataObjectImpl<CKvTimeTable>,
      public IProvideClassInfo2Impl<&CLSID_KvTimeTableTool, &IID_IKvEventSource, &OrrelTypeLib>,
      public ISupportErrorInfoImpl<&IID_IKvTimeTable>,
      public IConnectionPointContainerImpl<CKvTimeTable>,
      public ISpecifyPropertyPagesImpl<CKvTimeTable>,
      public IPropertyNotifySinkCP<CKvTimeTable>,
      public CKvObjectSafety<CKvTimeTable>,
      public KvPersistPropertyBagImpl<CKvTimeTable>,
      public CComCoClass<CKvTimeTable, &CLSID_KvTimeTableTool> {
public:
    static const KvParamMapEntry kParamMap[];
    static constexpr SIZE kNaturalExtent{400, 300};

    CKvTimeTable();

    DECLARE_NO_REGISTRY()
    DECLARE_PROGID("KvLibrary.KvTimeTable.1")

    BEGIN_COM_MAP(CKvTimeTable)
    COM_INTERFACE_ENTRY(IKvTimeTable)
    KV_CONTROL_COM_ENTRIES(IKvTimeTable)
    END_COM_MAP()

    // Data before the options and slots, the slots before GroupVisibility hides groups by
    // name, and the zoom last.
    BEGIN_PROP_MAP(CKvTimeTable)
    PROP_ENTRY("Files", 0x30, CLSID_KvDataPage)
    PROP_ENTRY("Data", 0x1, CLSID_KvDataPage)
    PROP_ENTRY("AsAngles", 0x5E, CLSID_TimeTablePPg)
    PROP_ENTRY("FilledDurations", 0x5F, CLSID_TimeTablePPg)
    PROP_ENTRY("ShowUnselected", 0x39, CLSID_TimeTablePPg)
    PROP_ENTRY("Duration", 0x69, CLSID_TimeTablePPg)
    PROP_ENTRY("GlyphAngle", 0x68, CLSID_TimeTablePPg)
    PROP_ENTRY("Group", 0x66, CLSID_TimeTablePPg)
    PROP_ENTRY("Size", 0x67, CLSID_TimeTablePPg)
    PROP_ENTRY("PointsSize", 0x65, CLSID_TimeTablePPg)
    PROP_ENTRY("GroupVisibility", 0x6A, CLSID_TimeTablePPg)
    PROP_ENTRY("ColorBy", 0x25, CLSID_KvColorPage)
    PROP_ENTRY("ColorScale", 0x26, CLSID_KvColorPage)
    PROP_ENTRY("ZoomScale", 0x27, CLSID_TimeTablePPg)
    PROP_ENTRY("PanX", 0x28, CLSID_TimeTablePPg)
    PROP_ENTRY("PanY", 0x29, CLSID_TimeTablePPg)
    PROP_ENTRY("ContinuousIndicate", 0x70, CLSID_KvViewPage)
    PROP_ENTRY("BrowserComponent", 0x144, CLSID_KvDataPage)
    PROP_ENTRY("BrowserScript", 0x143, CLSID_KvDataPage)
    END_PROP_MAP()

    BEGIN_CONNECTION_POINT_MAP(CKvTimeTable)
    CONNECTION_POINT_ENTRY(IID_IPropertyNotifySink)
    END_CONNECTION_POINT_MAP()

    // ---- Control contract ----

    HRESULT ManufactureView() override;
    HRESULT ShowPropertyPages() override;
    void DescribeView(std::string& title, std::string& usage) override;
    const CLSID* ControlClsid() override { return &CLSID_KvTimeTableTool; }
    const IID* ControlIid() override { return &IID_IKvTimeTable; }
    IDispatch* ControlDispatch() override { return static_cast<IKvTimeTable*>(this); }
    bool InitialParameter(const char* name, KvVal& value) override;
    // The second field (index 1) of table 0 is the Y axis (1), every other index X (0).
    HRESULT VuGetFieldXorY(LONG table, LONG field, LONG* xy) override;
    // The groups hidden in a view that goes (the control's window made a new one, or Data
    // changed) are hidden in the next, as are the groups a put named before a view existed.
    void ViewGoing() override;
    void ViewMade() override;
    // Besides the base's notices, containers hear that the picture changed.
    void PropertyChanged(DISPID dispid) override {
        CKvBaseCOMT<CKvTimeTable>::PropertyChanged(dispid);
        PictureChanged();
    }

    // The members of IKvTimeTable, each bound once.
    static std::span<const DispatchBinding> TableBindings();

    // ---- IKvTimeTable members of the control's own ----

    HRESULT get_Data(BSTR* data) { return GetPropData(data); }
    HRESULT put_Data(BSTR data) { return PutPropData(data); }
    HRESULT get_AsAngles(VARIANT_BOOL* on) { return GetPropBool(0x5E, on); }
    HRESULT put_AsAngles(VARIANT_BOOL on) { return PutPropBool(0x5E, on); }
    HRESULT get_FilledDurations(VARIANT_BOOL* on) { return GetPropBool(0x5F, on); }
    HRESULT put_FilledDurations(VARIANT_BOOL on) { return PutPropBool(0x5F, on); }
    HRESULT get_ShowUnselected(VARIANT_BOOL* on) { return GetPropBool(0x39, on); }
    HRESULT put_ShowUnselected(VARIANT_BOOL on) { return PutPropBool(0x39, on); }
    HRESULT get_PointsSize(double* size) { return GetProp(0x65, size); }
    HRESULT put_PointsSize(double size) { return PutProp(0x65, size); }
    HRESULT get_Group(BSTR* field) { return GetSlot(0x66, field); }
    HRESULT put_Group(BSTR field) { return PutSlot(0x66, field, 0); }
    HRESULT get_Size(BSTR* field) { return GetSlot(0x67, field); }
    HRESULT put_Size(BSTR field) { return PutSlot(0x67, field, 0); }
    HRESULT get_GlyphAngle(BSTR* field) { return GetSlot(0x68, field); }
    HRESULT put_GlyphAngle(BSTR field) { return PutSlot(0x68, field, 0); }
    HRESULT get_Duration(BSTR* field) { return GetSlot(0x69, field); }
    HRESULT put_Duration(BSTR field) { return PutSlot(0x69, field, 0); }
    // The names of the hidden groups (KvParseArgs form); a put shows every group, then hides
    // the first group of each listed name. Without a view the names wait for the next one.
    HRESULT get_GroupVisibility(BSTR* names);
    HRESULT put_GroupVisibility(BSTR names);
    HRESULT ShowGroup(LONG which) { return DoCommand(3, {}, which, 0); }
    HRESULT HideGroup(LONG which) { return DoCommand(4, {}, which, 0); }
    HRESULT PointsDefault() { return DoCommand(0, {}, 0, 0); }
    HRESULT PointsLarger() { return DoCommand(1, {}, 0, 0); }
    HRESULT PointsSmaller() { return DoCommand(2, {}, 0, 0); }

protected:
    HRESULT DualIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) override;
    HRESULT DualInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argError) override;

private:
    HRESULT fail(HRESULT hr, int textId, std::string_view fallback);

    // GroupVisibility put while no view existed, for the next view.
    std::optional<std::string> pendingHidden_;
};
