// CScatter: the Scatter Plot control (KvScatterPlotTool). Its properties live in the control
// base and reach the scatter view through the parameter map; the control adds the view's
// manufacture, the jitter and category-order operations, the texts it describes itself
// with, one IDispatch over its dual faces, persistence through its property map, and the
// OLE control interfaces through which containers embed, activate and draw it.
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
#include "scatter/KvScatterPlotFace.h"

#include <span>
#include <string>

class CScatter
    : public CComObjectRootEx<CComSingleThreadModel>,
      public KvScatterPlotFace,
      public CKvBaseCOMT<CScatter>,
      public CKvOleControlT<CScatter>,
      public KvPersistStorageImpl<CScatter>,
      public KvPersistStreamInitImpl<CScatter>,
      public IQuickActivateImpl<CScatter>,
      public IOleControlImpl<CScatter>,
      public IOleObjectImpl<CScatter>,
      public IOleInPlaceActiveObjectImpl<CScatter>,
      public IViewObjectExImpl<CScatter>,
      public IOleInPlaceObjectWindowlessImpl<CScatter>,
      public IDataObjectImpl<CScatter>,
      public IProvideClassInfo2Impl<&CLSID_KvScatterPlotTool, &IID_IKvEventSource, &OrrelTypeLib>,
      public ISupportErrorInfoImpl<&IID_IKvScatterPlot2, &IID_IKvScatterPlot>,
      public IConnectionPointContainerImpl<CScatter>,
      public ISpecifyPropertyPagesImpl<CScatter>,
      public IPropertyNotifySinkCP<CScatter>,
      public CKvObjectSafety<CScatter>,
      public KvPersistPropertyBagImpl<CScatter>,
      public CComCoClass<CScatter, &CLSID_KvScatterPlotTool> {
public:
    static const KvParamMapEntry kParamMap[];
    static constexpr SIZE kNaturalExtent{400, 300};

    CScatter();

    DECLARE_NO_REGISTRY()
    DECLARE_PROGID("KvLibrary.KvScatterPlot.1")

    // IKvPicture and IKvDataBrowser are answered by the one dispatch over all faces.
    BEGIN_COM_MAP(CScatter)
    COM_INTERFACE_ENTRY(IKvScatterPlot2)
    COM_INTERFACE_ENTRY_IID(IID_IKvScatterPlot, IKvScatterPlot2)
    KV_CONTROL_COM_ENTRIES(IKvScatterPlot2)
    END_COM_MAP()

    // Files and Data first, so a loaded control binds its fields before the view's options.
    BEGIN_PROP_MAP(CScatter)
    PROP_ENTRY("Files", 0x30, CLSID_KvDataPage)
    PROP_ENTRY("Data", 0x1, CLSID_KvDataPage)
    PROP_ENTRY("ShowUnselected", 0x39, CLSID_ScatPPg)
    PROP_ENTRY("HighlightedSize", 0x4C, CLSID_ScatPPg)
    PROP_ENTRY("TrendLine", 0x4D, CLSID_ScatPPg)
    PROP_ENTRY("TrendSmooth", 0x4E, CLSID_ScatPPg)
    PROP_ENTRY("XJitters", 0x4F, CLSID_ScatPPg)
    PROP_ENTRY("YJitters", 0x50, CLSID_ScatPPg)
    PROP_ENTRY("PointSize", 0x52, CLSID_ScatPPg)
    PROP_ENTRY("XTransform", 0x53, CLSID_ScatPPg)
    PROP_ENTRY("YTransform", 0x54, CLSID_ScatPPg)
    PROP_ENTRY("ColorBy", 0x25, CLSID_KvColorPage)
    PROP_ENTRY("ColorScale", 0x26, CLSID_KvColorPage)
    PROP_ENTRY("ContinuousIndicate", 0x70, CLSID_KvViewPage)
    PROP_ENTRY("BrowserComponent", 0x144, CLSID_KvDataPage)
    PROP_ENTRY("BrowserScript", 0x143, CLSID_KvDataPage)
    PROP_ENTRY("ZoomScale", 0x27, CLSID_ScatPPg)
    PROP_ENTRY("PanX", 0x28, CLSID_ScatPPg)
    PROP_ENTRY("PanY", 0x29, CLSID_ScatPPg)
    PROP_ENTRY("ZoomXScale", 0xFC, CLSID_ScatPPg)
    PROP_ENTRY("ZoomYScale", 0xFD, CLSID_ScatPPg)
    PROP_ENTRY("LinkedScaling", 0x3F0, CLSID_ScatPPg)
    PROP_ENTRY("XCategoryOrdering", 0x3F1, CLSID_ScatPPg)
    PROP_ENTRY("YCategoryOrdering", 0x3F2, CLSID_ScatPPg)
    PROP_ENTRY("GlyphSizeField", 0x3F3, CLSID_ScatPPg)
    PROP_ENTRY("GlyphStyleField", 0x3F4, CLSID_ScatPPg)
    END_PROP_MAP()

    BEGIN_CONNECTION_POINT_MAP(CScatter)
    CONNECTION_POINT_ENTRY(IID_IPropertyNotifySink)
    END_CONNECTION_POINT_MAP()

    // ---- Control contract ----

    HRESULT ManufactureView() override;
    HRESULT ShowPropertyPages() override;
    void DescribeView(std::string& title, std::string& usage) override;
    const CLSID* ControlClsid() override { return &CLSID_KvScatterPlotTool; }
    const IID* ControlIid() override { return &IID_IKvScatterPlot; }
    IDispatch* ControlDispatch() override { return static_cast<IKvScatterPlot2*>(this); }
    bool InitialParameter(const char* name, KvVal& value) override;
    // The axis of a bound field, for the property pages: the second field (index 1) of table
    // 0 is the Y axis (1), every other index X (0). A scatter plot's axes follow from the
    // order of its fields, so what VuPutFieldXorY stored does not change the answer.
    HRESULT VuGetFieldXorY(LONG table, LONG field, LONG* xy) override;
    // Besides the base's notices, containers hear that the picture changed.
    void PropertyChanged(DISPID dispid) override {
        CKvBaseCOMT<CScatter>::PropertyChanged(dispid);
        PictureChanged();
    }

    // The members of IKvScatterPlot2 (with those of IKvScatterPlot), each bound once.
    static std::span<const DispatchBinding> PlotBindings();

    // ---- IKvScatterPlot2 members of the control's own ----

    HRESULT get_Data(BSTR* data) { return GetPropData(data); }
    HRESULT put_Data(BSTR data) { return PutPropData(data); }
    HRESULT get_ShowUnselected(VARIANT_BOOL* on) { return GetPropBool(0x39, on); }
    HRESULT put_ShowUnselected(VARIANT_BOOL on) { return PutProp(0x39, SHORT(on)); }
    HRESULT get_LinkedScaling(VARIANT_BOOL* on) { return GetPropBool(0x3F0, on); }
    HRESULT put_LinkedScaling(VARIANT_BOOL on) { return PutProp(0x3F0, SHORT(on)); }
    HRESULT get_XJitters(SHORT* count) { return GetProp(0x4F, count); }
    HRESULT put_XJitters(SHORT count) { return putJitters(true, count); }
    HRESULT get_YJitters(SHORT* count) { return GetProp(0x50, count); }
    HRESULT put_YJitters(SHORT count) { return putJitters(false, count); }
    HRESULT Jitter(LONG which);
    HRESULT get_XCategoryOrdering(BSTR* order) { return getCategoryOrder(1, order); }
    HRESULT put_XCategoryOrdering(BSTR order) { return putCategoryOrder(1, order); }
    HRESULT get_YCategoryOrdering(BSTR* order) { return getCategoryOrder(2, order); }
    HRESULT put_YCategoryOrdering(BSTR order) { return putCategoryOrder(2, order); }
    HRESULT get_GlyphSizeField(BSTR* field) { return GetSlot(0x3F3, field); }
    HRESULT put_GlyphSizeField(BSTR field) { return PutSlot(0x3F3, field, 0); }
    HRESULT get_GlyphStyleField(BSTR* field) { return GetSlot(0x3F4, field); }
    HRESULT put_GlyphStyleField(BSTR field) { return PutSlot(0x3F4, field, 0); }
    HRESULT CategoryNames(LONG axis, VARIANT* names);
    HRESULT CategoryOrdering(LONG axis, VARIANT* ordering);

protected:
    HRESULT DualIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) override;
    HRESULT DualInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argError) override;

private:
    HRESULT putJitters(bool xAxis, SHORT count);
    // The string index of bound field `index` (1 X, 2 Y); null for a field that is not a
    // string field. E_INVALIDARG (with error information) when the field is not found.
    HRESULT categoryField(std::size_t index, KvRef<KvVariable>& field);
    HRESULT getCategoryOrder(std::size_t index, BSTR* order);
    HRESULT putCategoryOrder(std::size_t index, BSTR order);
    HRESULT applyCategoryOrder(std::size_t index, const std::vector<int>& order);
    HRESULT fail(HRESULT hr, int textId, std::string_view fallback);
    std::string transformName(DISPID dispid);
};
