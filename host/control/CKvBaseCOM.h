// The control base: what every control of the module keeps and does alike. It holds the
// control's window handle, its data pool, the bound table and field names, at most one view
// (made by the control, CKvBaseCOMT and KvBVWrapper in framework/), the view parameters by
// DISPID through the control's parameter map, the control's colours, and the generic members
// of the IKvView faces, IKvPicture, IKvDataBrowser and the 3D store. Every member returns an
// HRESULT and sets error information naming the control's class and primary interface, with
// a numbered text of the resource library.
//
// Contents: settings a control hands in; the control contract; bound names and the Vu
// members; view lifetime; parameters and slots by DISPID; generic view members; colours;
// files, data browser and help; pictures and items; the 3D store; dispatch tables; window
// messages; security; loads of the control's properties; state.
#pragma once

#include "host/base/KvError.h"
#include "host/control/Kv3DSettings.h"
#include "host/control/KvViewInterfaces.h"
#include "host/draw/KvViewColors.h"
#include "host/persist/KvPersistWalk.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/text/KvResource.h"
#include "host/text/KvVal.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/typelib/DispatchBinding.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class KvBaseView;
class KvConnection;
template <typename T>
class KvSet;

// What a view parameter or a data slot accepts, so that a value put while no view exists is
// checked as the view would check it. Kind::Unknown leaves the check to the next view.
struct KvParamRule {
    enum class Kind { Unknown, Toggle, Choice, Int, Real, IntList, Slot };
    Kind kind = Kind::Unknown;
    double minimum = 0;
    double maximum = 0;
    int datatypes = 0; // a slot's KvDatatype bits; 0 takes a field of any type

    static constexpr KvParamRule Toggle() { return {Kind::Toggle, 0, 1, 0}; }
    static constexpr KvParamRule Choice(int options) { return {Kind::Choice, 0, options - 1.0, 0}; }
    static constexpr KvParamRule Int(int minimum, int maximum) {
        return {Kind::Int, static_cast<double>(minimum), static_cast<double>(maximum), 0};
    }
    static constexpr KvParamRule Real(double minimum, double maximum) {
        return {Kind::Real, minimum, maximum, 0};
    }
    static constexpr KvParamRule IntList() { return {Kind::IntList, 0, 0, 0}; }
    static constexpr KvParamRule Slot(int datatypes) { return {Kind::Slot, 0, 0, datatypes}; }
};

// One entry of a control's parameter map: a view parameter (or data slot) name, the DISPID
// of the property that reaches it and, optionally, what it accepts. A map ends with an entry
// whose name is null.
struct KvParamMapEntry {
    const char* name;
    DISPID dispid;
    KvParamRule rule{};
};

class CKvBaseCOM : public IKvView4, public KvPersistLoadParticipant {
public:
    // ---- Construction and the settings a control hands in ----

    // `face` is the control's IKvView4 face (this object); `window` is the control's window
    // handle, read whenever the base needs the window (it is null until the window exists).
    CKvBaseCOM(IKvView4* face, HWND& window);
    CKvBaseCOM(const CKvBaseCOM&) = delete;
    CKvBaseCOM& operator=(const CKvBaseCOM&) = delete;
    virtual ~CKvBaseCOM();

    // The settings of a control: its parameter map (kept, not copied), the KvDatatype bits it
    // accepts, its four field-selection numbers (table count, X select, Y select, most Y
    // fields), its text (resource `textId`, else `fallback`, cut to 49 bytes) and resource
    // number.
    void SetControlSettings(const KvParamMapEntry* paramMap, int allowedTypes,
                            std::array<int, 4> fieldSelection, int textId,
                            std::string_view fallback, int resourceNumber);
    const KvParamMapEntry* ParamMap() const noexcept { return m_paramMap; }
    int AllowedTypes() const noexcept { return m_allowedTypes; }
    int FieldSelection(int i) const { return m_fieldSelection.at(static_cast<std::size_t>(i)); }
    const char* ControlText() const noexcept { return m_text; }
    int ResourceNumber() const noexcept { return m_resourceNumber; }
    IKvView4* Face() const noexcept { return m_face; }
    HWND Window() const noexcept { return m_window; }

    // The data pool (CKvDataPoolClient::Default() unless the host set another).
    CKvDataPoolClient& DataPool() const noexcept { return *m_pool; }
    void SetDataPool(CKvDataPoolClient& pool) noexcept { m_pool = &pool; }

    // The container's menu host (null: none); the base keeps a reference.
    IKvMenuHost* MenuHost() const noexcept { return m_menuHost; }
    void SetMenuHost(IKvMenuHost* host) { m_menuHost = host; }

    // ---- The control contract ----

    // Builds the typed view from the bound names and hands it to SetView.
    virtual HRESULT ManufactureView() = 0;
    // Opens the control's property pages.
    virtual HRESULT ShowPropertyPages() = 0;
    // The view's title and its usage text.
    virtual void DescribeView(std::string& title, std::string& usage);
    virtual const CLSID* ControlClsid() = 0;
    virtual const IID* ControlIid() = 0;
    virtual IDispatch* ControlDispatch() = 0;
    // A property changed: the control becomes dirty and its property sinks are told.
    virtual void PropertyChanged(DISPID dispid);
    // A control menu item (ids 1801 ... 1849) arriving on the control window; non-zero when
    // the control handled it.
    virtual int OnMenuItem(int id);
    // The value of a view parameter while no view exists and nothing was put (the initial
    // value of the control's view); false when the control does not know it. Its type is
    // also the kind of value a put must have while no view exists and the parameter map
    // gives no rule.
    virtual bool InitialParameter(const char* name, KvVal& value);
    // Told after a new view was set, and before the view goes.
    virtual void ViewMade();
    virtual void ViewGoing();

    // ---- Bound names and the Vu members ----

    // Element 0 the table, element i the field i-1; a null element is an unbound name.
    const std::vector<CComBSTR>& BoundNames() const noexcept { return m_names; }
    // Element i as UTF-8; empty for a missing or null element.
    std::string BoundName(std::size_t i) const;
    bool HasBoundName(std::size_t i) const;
    // Replaces the names and rebuilds the view (a failure restores the names and the view).
    HRESULT SetBoundNames(std::vector<CComBSTR> names);

    HRESULT VuTableCount(LONG* count);
    HRESULT VuFieldCount(LONG table, LONG* count);
    HRESULT VuGet_TableName(LONG table, BSTR* name);
    HRESULT VuPut_TableName(LONG table, BSTR name);
    HRESULT VuGet_FieldName(LONG table, LONG field, BSTR* name);
    HRESULT VuPut_FieldName(LONG table, LONG field, BSTR name);
    HRESULT VuManufacture();
    HRESULT VuAllowed(LONG* tableCount, LONG* xSelect, LONG* ySelect);
    HRESULT VuUse(BSTR* usage);
    HRESULT VuTypes(LONG* types);
    HRESULT VuPPgUp(IUnknown* pageWindow);
    HRESULT VuPPgDown();
    HRESULT VuPutFieldXorY(LONG table, LONG field, LONG xy);
    virtual HRESULT VuGetFieldXorY(LONG table, LONG field, LONG* xy);

    // "Table field1 field2 ...", names with blanks or quotes quoted (KvParseArgs).
    HRESULT GetPropData(BSTR* data);
    HRESULT PutPropData(BSTR data);

    // ---- View lifetime ----

    KvBaseView* View() const noexcept { return m_view; }
    KvConnection* ViewConnection() const noexcept { return m_viewConnection; }
    // Takes ownership of a newly made view, applies the values kept for it (parameters,
    // slots, view properties) and draws it. A view that refuses a kept value keeps its own.
    // Anything else that fails destroys the view, leaves the control without one and is
    // thrown on.
    void SetView(KvBaseView* view);
    // Drops the view and asks the control for a new one when names are bound.
    HRESULT Manufacture();
    HRESULT BuildView() { return Manufacture(); }
    // Destroys the view, keeping its parameter values and slot bindings for the next one.
    void DeleteView();
    // Told by the view of parameters, or a slot, changed in it (by a gesture, a menu
    // command, a key, a property page or undo): the control's properties behind them changed.
    // A view that is not (yet) the control's is not listened to.
    void ViewParametersChanged(const KvBaseView& view, const KvSet<const char*>& names);
    void ViewSlotChanged(const KvBaseView& view, const char* slot);

    // ---- Parameters and slots by DISPID ----

    // The parameter name of `dispid` in the parameter map, or null.
    const char* ParamName(DISPID dispid) const noexcept;
    // A put checks its value: against the view when there is one, else against the rule of
    // the parameter (KvParamRule); a refused value is an argument error and is not kept.
    HRESULT GetProp(DISPID dispid, SHORT* value);
    HRESULT GetProp(DISPID dispid, double* value);
    HRESULT PutProp(DISPID dispid, SHORT value);
    HRESULT PutProp(DISPID dispid, double value);
    // A toggle as a BOOL: any non-zero value reads as VARIANT_TRUE; a put turns it on only
    // with VARIANT_TRUE (any other value, 1 included, turns it off).
    HRESULT GetPropBool(DISPID dispid, VARIANT_BOOL* on);
    HRESULT PutPropBool(DISPID dispid, VARIANT_BOOL on);
    // The field bound to the slot of `dispid` ("" when none).
    HRESULT GetSlot(DISPID dispid, BSTR* field);
    // Binds the field named `field` of the bound table (empty: unbinds) to that slot; the
    // field may follow the table's name ("Table field", as in Data). While
    // no view exists the field must be in the bound table, when that table is loaded, and of
    // a type the slot takes, when the slot's rule says.
    HRESULT PutSlot(DISPID dispid, BSTR field, int flag);
    // Runs view command `which`; E_FAIL with error information when there is no view or the
    // view does not know the command.
    HRESULT DoCommand(int which, std::string_view sopt, int iopt1, int iopt2);

    // ---- Generic view members ----

    HRESULT get_ContinuousIndicate(VARIANT_BOOL* on);
    HRESULT put_ContinuousIndicate(VARIANT_BOOL on);
    HRESULT get_HoverIndicate(VARIANT_BOOL* on);
    HRESULT put_HoverIndicate(VARIANT_BOOL on);
    HRESULT get_HoverLocate(VARIANT_BOOL* on);
    HRESULT put_HoverLocate(VARIANT_BOOL on);
    HRESULT get_ContinuousLocate(VARIANT_BOOL* on);
    HRESULT put_ContinuousLocate(VARIANT_BOOL on);
    HRESULT get_FlickerFreeDrawing(VARIANT_BOOL* on);
    HRESULT put_FlickerFreeDrawing(VARIANT_BOOL on);
    HRESULT get_SelOpPrimary(LONG* op);
    HRESULT put_SelOpPrimary(LONG op);
    HRESULT get_SelOpSecondary(LONG* op);
    HRESULT put_SelOpSecondary(LONG op);
    HRESULT get_SelectorShape(LONG* shape);
    HRESULT put_SelectorShape(LONG shape);
    HRESULT SelectAll();
    HRESULT SelectNone();
    HRESULT DeleteUnselected();
    HRESULT RestoreDeleted();
    HRESULT ToggleSelected();
    HRESULT get_TableDeleteUI(VARIANT_BOOL* on);
    HRESULT put_TableDeleteUI(VARIANT_BOOL on);
    HRESULT get_MissingLabel(BSTR* label);
    HRESULT put_MissingLabel(BSTR label);
    HRESULT get_GraphicsStyle(LONG* style);
    HRESULT put_GraphicsStyle(LONG style);
    HRESULT get_ShowMissing(VARIANT_BOOL* on);
    HRESULT put_ShowMissing(VARIANT_BOOL on);
    HRESULT Command(LONG which, BSTR sopt, LONG iopt1, LONG iopt2);
    HRESULT get_ColorBy(BSTR* text);
    HRESULT put_ColorBy(BSTR text);
    HRESULT get_ColorScale(LONG* scale);
    HRESULT put_ColorScale(LONG scale);
    virtual HRESULT get_ZoomScale(double* zoom);
    virtual HRESULT put_ZoomScale(double zoom);
    virtual HRESULT get_PanX(LONG* pixels);
    virtual HRESULT put_PanX(LONG pixels);
    virtual HRESULT get_PanY(LONG* pixels);
    virtual HRESULT put_PanY(LONG pixels);
    virtual HRESULT get_ZoomXScale(double* zoom);
    virtual HRESULT put_ZoomXScale(double zoom);
    virtual HRESULT get_ZoomYScale(double* zoom);
    virtual HRESULT put_ZoomYScale(double zoom);
    HRESULT get_Window(LONG* window);
    HRESULT get_Font(IDispatch** font);
    HRESULT put_Font(IDispatch* font);

    // ---- Colours ----

    // The colour of `key` as "0xRRGGBB" (the control's own, else the resource colour).
    HRESULT get_ElemColor(KvResource::ColorKey key, BSTR* color);
    // Sets the control's colour of `key` from "0xRRGGBB" (or "#RRGGBB"); E_INVALIDARG for
    // any other text, and nothing changes.
    HRESULT put_ElemColor(KvResource::ColorKey key, BSTR color);
    const KvViewColors& Colors() const noexcept { return m_colors; }
    // The DISPID of the colour property of `key`.
    static DISPID ColorDispid(KvResource::ColorKey key) noexcept;

    // ---- Files, data browser and help ----

    // The files this control loaded, as it was given them, in load order, then the file of
    // each table the control shows or colours by that none of them loaded (a table the host
    // loaded), so that a saved control brings its data back.
    HRESULT get_Files(BSTR* files);
    // Loads each listed file (KvNamedFile: PATH or NAME=PATH) into the pool (KvParseArgs
    // form) and adds the new entries to the list; the first failure stops the load and is
    // reported, files loaded before it stay loaded and listed. A load of the control's properties
    // that fails puts the list back as it was (LoadEnded); the tables it loaded stay in the pool.
    HRESULT put_Files(BSTR files);
    HRESULT get_HelpFileName(BSTR* name);
    HRESULT put_HelpFileName(BSTR name);
    // The connection settings with references in place of passwords (KvSecretStore).
    HRESULT get_BrowserScript(BSTR* script);
    HRESULT put_BrowserScript(BSTR script);
    HRESULT get_BrowserComponent(BSTR* progId);
    // Keeps the ProgID and, for a trusted caller, creates the component through the host's
    // factory; for an untrusted caller nothing is created.
    HRESULT put_BrowserComponent(BSTR progId);
    // How a host creates a data browser component from its ProgID (empty: none is made).
    using BrowserFactory = std::function<HRESULT(const std::string& progId, IUnknown** made)>;
    static void SetBrowserFactory(BrowserFactory factory);
    IUnknown* BrowserObject() const noexcept { return m_browser; }

    // ---- Pictures and items ----

    // The view's current image (the window's size, else 400 x 300) as a picture object.
    HRESULT get_Picture(IDispatch** picture);
    // Refused: the picture is made from the view.
    HRESULT put_Picture(IDispatch* picture);
    // The rows of the bound table drawn at (x, y), as an IKvDataItems collection.
    HRESULT ItemsAt(LONG x, LONG y, IDispatch** items);

    // ---- The 3D store (forwarded to by three-dimensional controls) ----

    Kv3DSettings& Settings3D() noexcept { return m_3d; }
    const Kv3DSettings& Settings3D() const noexcept { return m_3d; }
    HRESULT get_Is3D(VARIANT_BOOL* on);
    HRESULT get_Projection(LONG* projection);
    HRESULT put_Projection(LONG projection);
    HRESULT get_BackWalls(VARIANT_BOOL* on);
    HRESULT put_BackWalls(VARIANT_BOOL on);
    HRESULT get_Transparent(VARIANT_BOOL* on);
    HRESULT put_Transparent(VARIANT_BOOL on);
    HRESULT get_ColorUnselected(VARIANT_BOOL* on);
    HRESULT put_ColorUnselected(VARIANT_BOOL on);
    HRESULT get_Alpha(double* alpha);
    HRESULT put_Alpha(double alpha);
    HRESULT get_ScaleFactor(double* factor);
    HRESULT put_ScaleFactor(double factor);
    HRESULT get_TranslateX(double* value);
    HRESULT put_TranslateX(double value);
    HRESULT get_TranslateY(double* value);
    HRESULT put_TranslateY(double value);
    HRESULT get_RotateX(double* degrees);
    HRESULT put_RotateX(double degrees);
    HRESULT get_RotateY(double* degrees);
    HRESULT put_RotateY(double degrees);
    HRESULT get_RotateZ(double* degrees);
    HRESULT put_RotateZ(double degrees);
    HRESULT get_RangeX(double* range);
    HRESULT put_RangeX(double range);
    HRESULT get_RangeY(double* range);
    HRESULT put_RangeY(double range);
    HRESULT get_RangeZ(double* range);
    HRESULT put_RangeZ(double range);
    HRESULT get_EasterEgg(VARIANT_BOOL* on);
    HRESULT put_EasterEgg(VARIANT_BOOL on);
    HRESULT get_Precision3D(LONG* precision);
    HRESULT put_Precision3D(LONG precision);
    HRESULT get_Mouse3D(BSTR* bindings);
    HRESULT put_Mouse3D(BSTR bindings);
    HRESULT BindMouse3D(LONG key, LONG function);
    HRESULT BindMouseReport3D(LONG key, LONG* function);
    HRESULT get_LightAmbient(double* value);
    HRESULT put_LightAmbient(double value);
    HRESULT get_LightDiffuse(double* value);
    HRESULT put_LightDiffuse(double value);
    HRESULT get_LightSpecular(double* value);
    HRESULT put_LightSpecular(double value);
    HRESULT get_Average(BSTR* triples);
    HRESULT put_Average(BSTR triples);
    HRESULT get_Equation(BSTR* equation);
    HRESULT put_Equation(BSTR equation);
    HRESULT get_CalcOption(LONG* option);
    HRESULT put_CalcOption(LONG option);
    HRESULT get_ModifyWeightName(VARIANT_BOOL* on);
    HRESULT put_ModifyWeightName(VARIANT_BOOL on);

    // ---- Dispatch tables ----

    // The members of IKvView4 (with those of IKvView3 it inherits), IKvPicture and
    // IKvDataBrowser, bound to this class; the control's dispatcher serves them.
    static std::span<const DispatchBinding> View4Bindings();
    // The members of IKv3D, IKv3DLighting and IKvCalculatedMeasure, bound to the 3D store.
    static std::span<const DispatchBinding> Store3DBindings();
    // The settings of the base a control saves after its property map: selection, colours,
    // indication and labels (KvPersistWalk's extension; version 1).
    static KvPersistExtension GetPersistExtension();

    // ---- Window messages ----

    // Each answers whether it handled the message; `result` is the window procedure's value.
    bool OnCreate(HWND window);
    bool OnDraw();
    bool OnResize(int width, int height);
    bool OnKeyDown(WPARAM wParam, LPARAM lParam);
    bool OnKeyUp(WPARAM wParam, LPARAM lParam);
    bool OnUser(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnFocus();
    bool OnEraseBkgnd(LRESULT& result);
    bool OnDestroy();
    bool OnPalette(UINT message, LRESULT& result);

    // ---- Security ----

    // True while INTERFACESAFE_FOR_UNTRUSTED_CALLER is enabled (the control's IObjectSafety
    // sets it): file names stay inside the data folder and no component is created.
    bool UntrustedCaller() const noexcept { return m_untrusted; }
    void SetUntrustedCaller(bool on) noexcept { m_untrusted = on; }

    // ---- Loads of the control's properties (KvPersistLoadParticipant) ----

    void LoadBegins() override;
    void LoadEnded(bool succeeded) override;

    // ---- State ----

    // Whether the control changed since it was last saved: what its persistence answers
    // (IsDirty of IPersistStreamInit, else of IPersistStorage), the one flag a save clears.
    // A control without either answers whether a property changed since it was made.
    bool IsModified() const;
    // Marks a control without persistence interfaces changed or not; a control with them
    // keeps its own flag, which its property changes set (CKvBaseCOMT).
    void SetDirty(bool dirty) noexcept { m_changed = dirty; }

protected:
    // Reports a failure of a member: sets error information with the resource text `textId`
    // (else `fallback`) filled with `values`, and answers `hr`.
    HRESULT Fail(HRESULT hr, int textId, std::string_view fallback,
                 std::initializer_list<KvVal> values = {});
    // Runs `body`, turning exceptions into HRESULTs with error information.
    template <class Body>
    HRESULT Guarded(Body&& body) noexcept;
    HRESULT ReportCurrentException() noexcept;

    // Reports a property change and redraws the view.
    void Changed(DISPID dispid);
    void Redraw();

private:
    struct PendingSlot {
        std::string slot;
        std::string field;
    };

    HRESULT setBool(bool& member, VARIANT_BOOL value, DISPID dispid);
    // setBool, and the same flag of the view when there is one.
    HRESULT setViewFlag(bool KvBaseView::*flag, bool& member, VARIANT_BOOL value, DISPID dispid);
    HRESULT putParam(DISPID dispid, const KvVal& value);
    HRESULT getParam(DISPID dispid, KvVal& value);
    void applyKept(KvBaseView& view);
    void captureParameters(KvBaseView& view);
    void keepSlot(const std::string& slot, const std::string& field);
    void learnRules(const KvBaseView& view);
    KvParamRule ruleOf(const char* name);
    KvVal checkedWithoutView(const char* name, const KvVal& value);
    void checkSlotWithoutView(const char* slot, const std::string& field);
    // Runs `change` on the view and tells `own`, then every other property the view
    // reported changed meanwhile.
    void changeInView(std::initializer_list<DISPID> own, const std::function<void()>& change);
    void tell(const std::vector<DISPID>& dispids);
    HRESULT putZoom(double zoom, double& keptX, double& keptY, bool xAxis, bool yAxis,
                    std::initializer_list<DISPID> own);
    HRESULT putPan(LONG pixels, long& kept, bool xAxis, DISPID own);
    KvTable* boundTable() const;
    // The field name a put of slot `slot` names: a field of the bound table, bare or after
    // the table's name.
    std::string slotField(const char* slot, const std::string& given) const;
    HRESULT runOnTable(const char* name, int command);
    std::string resolveFile(const std::string& name) const;
    std::vector<const KvTable*> usedTables() const;
    // The table a Files entry loaded, or null.
    const KvTable* listedTable(const std::string& entry) const;
    std::vector<std::string> reportedFiles() const;
    void recolor();
    // Gives the view the field that colours its table's cases, for its legend.
    void showColorField(KvBaseView& view);

    IKvView4* m_face;
    HWND& m_window;
    CKvDataPoolClient* m_pool;
    CComPtr<IKvMenuHost> m_menuHost;

    const KvParamMapEntry* m_paramMap = nullptr;
    int m_allowedTypes = 15;
    std::array<int, 4> m_fieldSelection{};
    char m_text[50] = {};
    int m_resourceNumber = 0;

    std::vector<CComBSTR> m_names;
    std::vector<LONG> m_fieldXorY;
    CComPtr<IUnknown> m_pageWindow;

    KvBaseView* m_view = nullptr;
    KvConnection* m_viewConnection = nullptr;
    // Parameter values put (or changed in a view) by name, applied to every new view, and
    // the values the current view started with: a value back at its start is not kept.
    std::map<std::string, KvVal> m_keptParams;
    std::map<std::string, KvVal> m_initialParams;
    std::vector<PendingSlot> m_keptSlots;
    // What each parameter and slot of the map accepted in the last view.
    std::map<std::string, KvParamRule> m_learnedRules;
    // While the base itself changes its view: the properties the view reported changed.
    std::vector<DISPID>* m_heard = nullptr;

    bool m_continuousIndicate = false;
    bool m_hoverIndicate = false;
    bool m_hoverLocate = false;
    bool m_continuousLocate = false;
    bool m_flickerFree = true;
    int m_selOpPrimary = 0;
    int m_selOpSecondary = 1;
    int m_selectorShape = 0;
    std::string m_missingLabel;
    int m_graphicsStyle = 0;
    bool m_showMissing = true;
    double m_zoomX = 1.0;
    double m_zoomY = 1.0;
    long m_panX = 0;
    long m_panY = 0;
    bool m_zoomKept = false;

    std::string m_colorBy;
    int m_colorScale = 1;
    KvViewColors m_colors;

    std::vector<std::string> m_files;
    std::optional<std::vector<std::string>> m_filesBeforeLoad;
    std::string m_helpFile;
    std::string m_browserScript;
    std::string m_browserComponent;
    CComPtr<IUnknown> m_browser;

    Kv3DSettings m_3d;

    bool m_untrusted = false;
    bool m_changed = false;
};

template <class Body>
HRESULT CKvBaseCOM::Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return ReportCurrentException();
    }
}
