// CTable: the Tessera control (KvTesseraTool). Its settings live in the control base: the
// view parameters through the parameter map, the weight through a data slot, the 3D,
// lighting and calculated-measure settings in the base's store. The control adds the
// manufacture of the view over the twelve combinations of category types (and the
// multi-field form), the mapping of its order codes, the texts it describes itself with, one
// IDispatch over its dual faces, persistence through its property map, and the OLE control
// interfaces.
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
#include "tessera/KvTesseraFace.h"

#include <span>
#include <string>

class KvTesseraScene;

class CTable
    : public CComObjectRootEx<CComSingleThreadModel>,
      public KvTesseraFace,
      public CKvBaseCOMT<CTable>,
      public CKvOleControlT<CTable>,
      public KvPersistStorageImpl<CTable>,
      public KvPersistStreamInitImpl<CTable>,
      public IQuickActivateImpl<CTable>,
      public IOleControlImpl<CTable>,
      public IOleObjectImpl<CTable>,
      public IOleInPlaceActiveObjectImpl<CTable>,
      public IViewObjectExImpl<CTable>,
      public IOleInPlaceObjectWindowlessImpl<CTable>,
      public IDataObjectImpl<CTable>,
      public IProvideClassInfo2Impl<&CLSID_KvTesseraTool, &IID_IKvEventSource, &OrrelTypeLib>,
      public ISupportErrorInfoImpl<&IID_IKvTessera>,
      public IConnectionPointContainerImpl<CTable>,
      public ISpecifyPropertyPagesImpl<CTable>,
      public IPropertyNotifySinkCP<CTable>,
      public CKvObjectSafety<CTable>,
      public KvPersistPropertyBagImpl<CTable>,
      public CComCoClass<CTable, &CLSID_KvTesseraTool> {
public:
    static const KvParamMapEntry kParamMap[];
    static constexpr SIZE kNaturalExtent{400, 300};

    CTable();

    DECLARE_NO_REGISTRY()
    DECLARE_PROGID("KvLibrary.KvTessera.1")

    BEGIN_COM_MAP(CTable)
    COM_INTERFACE_ENTRY(IKvTessera2)
    COM_INTERFACE_ENTRY_IID(IID_IKvTessera, IKvTessera2)
    COM_INTERFACE_ENTRY_IID(IID_IKv3D, IKvTessera2)
    COM_INTERFACE_ENTRY_IID(IID_IKv3DLighting, IKvTessera2)
    COM_INTERFACE_ENTRY_IID(IID_IKvCalculatedMeasure, IKvTessera2)
    KV_CONTROL_COM_ENTRIES(IKvTessera2)
    END_COM_MAP()

    // Data binds the fields before ThreeD and the view's settings; the 3D settings follow.
    BEGIN_PROP_MAP(CTable)
    PROP_ENTRY("Files", 0x30, CLSID_KvDataPage)
    PROP_ENTRY("Data", 0x1, CLSID_KvDataPage)
    PROP_ENTRY("ShowUnselected", 57, CLSID_TesseraPPg)
    PROP_ENTRY("ThreeD", 284, CLSID_TesseraPPg)
    PROP_ENTRY("RowOrder", 1001, CLSID_TesseraPPg)
    PROP_ENTRY("ColumnOrder", 1002, CLSID_TesseraPPg)
    PROP_ENTRY("DisplayMethod", 1003, CLSID_TesseraPPg)
    PROP_ENTRY("ShowGrid", 1004, CLSID_TesseraPPg)
    PROP_ENTRY("WeightBy", 7, CLSID_TesseraPPg)
    PROP_ENTRY("CustomRowOrder", 1006, CLSID_TesseraPPg)
    PROP_ENTRY("CustomColumnOrder", 1007, CLSID_TesseraPPg)
    PROP_ENTRY("Projection", 146, CLSID_Kv3DPage)
    PROP_ENTRY("BackWalls", 147, CLSID_Kv3DPage)
    PROP_ENTRY("Transparent", 137, CLSID_Kv3DPage)
    PROP_ENTRY("ColorUnselected", 138, CLSID_Kv3DPage)
    PROP_ENTRY("Alpha", 139, CLSID_Kv3DPage)
    PROP_ENTRY("ScaleFactor", 140, CLSID_Kv3DPage)
    PROP_ENTRY("TranslateX", 141, CLSID_Kv3DPage)
    PROP_ENTRY("TranslateY", 142, CLSID_Kv3DPage)
    PROP_ENTRY("RotateX", 143, CLSID_Kv3DPage)
    PROP_ENTRY("RotateY", 144, CLSID_Kv3DPage)
    PROP_ENTRY("RotateZ", 145, CLSID_Kv3DPage)
    PROP_ENTRY("RangeX", 134, CLSID_Kv3DPage)
    PROP_ENTRY("RangeY", 135, CLSID_Kv3DPage)
    PROP_ENTRY("RangeZ", 136, CLSID_Kv3DPage)
    PROP_ENTRY("EasterEgg", 278, CLSID_Kv3DPage)
    PROP_ENTRY("Precision3D", 279, CLSID_Kv3DPage)
    PROP_ENTRY("Mouse3D", 280, CLSID_Kv3DPage)
    PROP_ENTRY("ColorBy", 37, CLSID_KvColorPage)
    PROP_ENTRY("ColorScale", 38, CLSID_KvColorPage)
    PROP_ENTRY("ContinuousIndicate", 112, CLSID_KvViewPage)
    PROP_ENTRY("ZoomScale", 39, CLSID_TesseraPPg)
    PROP_ENTRY("PanX", 40, CLSID_TesseraPPg)
    PROP_ENTRY("PanY", 41, CLSID_TesseraPPg)
    PROP_ENTRY("PoolWeights", 306, CLSID_TesseraPPg)
    PROP_ENTRY("BrowserComponent", 324, CLSID_KvDataPage)
    PROP_ENTRY("BrowserScript", 323, CLSID_KvDataPage)
    PROP_ENTRY("LightAmbient", 317, CLSID_Kv3DPage)
    PROP_ENTRY("LightDiffuse", 318, CLSID_Kv3DPage)
    PROP_ENTRY("LightSpecular", 319, CLSID_Kv3DPage)
    PROP_ENTRY("Average", 328, GUID_NULL)
    PROP_ENTRY("CalcEquation", 329, GUID_NULL)
    PROP_ENTRY("CalcOption", 330, GUID_NULL)
    PROP_ENTRY("ModifyWeightName", 331, GUID_NULL)
    END_PROP_MAP()

    BEGIN_CONNECTION_POINT_MAP(CTable)
    CONNECTION_POINT_ENTRY(IID_IPropertyNotifySink)
    END_CONNECTION_POINT_MAP()

    // ---- Control contract ----

    HRESULT ManufactureView() override;
    HRESULT ShowPropertyPages() override;
    void DescribeView(std::string& title, std::string& usage) override;
    const CLSID* ControlClsid() override { return &CLSID_KvTesseraTool; }
    const IID* ControlIid() override { return &IID_IKvTessera; }
    IDispatch* ControlDispatch() override { return static_cast<IKvTessera2*>(this); }
    bool InitialParameter(const char* name, KvVal& value) override;
    // The first field (index 0) of table 0 is the X axis (0), every other index Y (1).
    HRESULT VuGetFieldXorY(LONG table, LONG field, LONG* xy) override;
    // A new view takes the fields of the Average triple.
    void ViewMade() override;
    // Besides the base's notices, containers hear that the picture changed, and a 3D view
    // takes the 3D settings.
    void PropertyChanged(DISPID dispid) override;

    // The members of IKvTessera2 (with IKvTessera's), and of the calculated measure, each
    // bound once.
    static std::span<const DispatchBinding> TableBindings();
    static std::span<const DispatchBinding> MeasureBindings();

    // The order codes of the view ("Name" 0, "Size" 1, "Cluster" 2, "Original" 3) as the
    // interface's KvBarOrderEnum (KvByLabel 0, KvBySize 1, KvByCluster 5, KvByOriginal 4),
    // and back; false for a value without a match.
    static bool OrderToInterface(int view, LONG& order) noexcept;
    static bool OrderToView(LONG order, int& view) noexcept;

    // ---- IKvTessera2 members of the control's own ----

    HRESULT get_Data(BSTR* data) { return GetPropData(data); }
    HRESULT put_Data(BSTR data) { return PutPropData(data); }
    HRESULT get_ShowUnselected(VARIANT_BOOL* on) { return GetPropBool(57, on); }
    HRESULT put_ShowUnselected(VARIANT_BOOL on) { return PutPropBool(57, on); }
    HRESULT get_ShowGrid(VARIANT_BOOL* on) { return GetPropBool(1004, on); }
    HRESULT put_ShowGrid(VARIANT_BOOL on) { return PutPropBool(1004, on); }
    HRESULT get_PoolWeights(VARIANT_BOOL* on) { return GetPropBool(306, on); }
    HRESULT put_PoolWeights(VARIANT_BOOL on) { return PutPropBool(306, on); }
    HRESULT get_DisplayMethod(LONG* method);
    HRESULT put_DisplayMethod(LONG method);
    HRESULT get_RowOrder(LONG* order) { return getOrder(1001, order); }
    HRESULT put_RowOrder(LONG order) { return putOrder(1001, order); }
    HRESULT get_ColumnOrder(LONG* order) { return getOrder(1002, order); }
    HRESULT put_ColumnOrder(LONG order) { return putOrder(1002, order); }
    HRESULT get_ThreeD(VARIANT_BOOL* on);
    HRESULT put_ThreeD(VARIANT_BOOL on);
    HRESULT get_WeightBy(BSTR* field) { return GetSlot(7, field); }
    HRESULT put_WeightBy(BSTR field);
    // Accepted for the containers that save them; the view keeps its own orders.
    HRESULT get_CustomRowOrder(BSTR*) { return S_OK; }
    HRESULT put_CustomRowOrder(BSTR) { return S_OK; }
    HRESULT get_CustomColumnOrder(BSTR*) { return S_OK; }
    HRESULT put_CustomColumnOrder(BSTR) { return S_OK; }
    HRESULT ColorByWeight() { return DoCommand(0, {}, 0, 0); }
    HRESULT get_CalcOption(LONG* option);
    HRESULT put_CalcOption(LONG option);
    // "weight count sumsq" triples: the first binds the weight and the fields of its item
    // counts and sums of squares, as the view's averages and deviations need.
    HRESULT put_Average(BSTR triples);
    HRESULT get_Average(BSTR* triples) { return CKvBaseCOM::get_Average(triples); }
    HRESULT get_ModifyWeightName(VARIANT_BOOL* on);
    HRESULT put_ModifyWeightName(VARIANT_BOOL on);

protected:
    HRESULT DualIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) override;
    HRESULT DualInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argError) override;

private:
    HRESULT getOrder(DISPID dispid, LONG* order);
    HRESULT putOrder(DISPID dispid, LONG order);
    HRESULT fail(HRESULT hr, int textId, std::string_view fallback);
    Dispatcher measureDispatcher();
    Dispatcher storeDispatcher(std::string_view face);
    void applyAverage();
    // The control's 3D settings on its 3D view, and back.
    void applyCamera();
    void keepCamera(const KvTesseraScene& scene);

    VARIANT_BOOL threeD_ = VARIANT_FALSE;
};
