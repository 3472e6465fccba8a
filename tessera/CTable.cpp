/*
 * Implements the Tessera control: its parameters, how it builds its view, its properties and its
 * dispatch. ManufactureView checks the bound table and fields, then builds a flat or 3D table view
 * typed by the first field's datatype and the combined Y type. Property setters store view
 * parameters or slots through PutProp and PutSlot, and the order properties translate between
 * interface and view codes through kOrders. applyCamera copies the stored 3D settings into the
 * scene when a view is made or a camera property changes, and keepCamera copies the user's camera
 * moves back. The Average triple binds a weight field and two slots, either at once or when the
 * view is next made.
 */
#include "tessera/CTable.h"

#include "framework/KvBVWrapper.h"
#include "framework/KvErrorGuard.h"
#include "framework/KvForDatatype.h"
#include "host/base/KvDate.h"
#include "host/base/KvError.h"
#include "host/control/Kv3DSettings.h"
#include "host/text/KvFormat.h"
#include "host/text/KvParseArgs.h"
#include "host/text/KvReportException.h"
#include "host/text/KvResourceLibrary.h"
#include "host/view3d/Kv3DShapes.h"
#include "platform/typelib/OrrelLib.h"
#include "tessera/KvTable.h"
#include "tessera/KvTable3D.h"
#include "tessera/KvTesseraScene.h"
#include "tessera/KvTesseraView.h"

#include <array>
#include <memory>
#include <type_traits>
#include <utility>

namespace {

// kWeightBy, kCalcOption, kModifyWeightName and kDisplayMethod carry the same numbers as their
// entries in kParamMap. kThreeD is only announced through PropertyChanged.
constexpr DISPID kThreeD = 284;
constexpr DISPID kWeightBy = 7;
constexpr DISPID kCalcOption = 330;
constexpr DISPID kModifyWeightName = 331;
constexpr DISPID kDisplayMethod = 1003;

// (view code, interface value) of the orders.
constexpr std::array<std::pair<int, LONG>, 4> kOrders{{{0, 0}, {1, 1}, {2, 5}, {3, 4}}};

// The view of column type X and row type Y; null for a real column, which no view takes.
template <class X>
KvBaseView* makeView(int yType, bool threeD, const std::string& title, HWND window,
                     const std::vector<KvRef<KvVariable>>& fields, CTable* control) {
    // A real column type makes no view, and ManufactureView answers that with E_FAIL.
    if constexpr (std::is_same_v<X, double>) {
        return nullptr;
    } else {
        // KvForDatatype picks the row type Y from yType, so each pairing of column and row types
        // gets its own view class.
        return KvForDatatype(yType, [&]<class Y>() -> KvBaseView* {
            if (threeD) {
                return new KvBVWrapper<tessera::KvTable3D<X, Y>, CTable>(
                    KvCharStar(title.c_str()), window, fields, control, 0);
            }
            return new KvBVWrapper<tessera::KvTable<X, Y>, CTable>(KvCharStar(title.c_str()),
                                                                   window, fields, control, 0);
        });
    }
}

} // namespace

// The view parameters and the slot that properties reach by DISPID.
const KvParamMapEntry CTable::kParamMap[] = {
    {"Show Unselected", 57, KvParamRule::Toggle()},
    {"Row Order", 1001, KvParamRule::Int(0, 3)},
    {"Column Order", 1002, KvParamRule::Int(0, 3)},
    {"Display as", 1003, KvParamRule::Choice(5)},
    {"Show Grid", 1004, KvParamRule::Toggle()},
    {"WeightBy", 7, KvParamRule::Slot(KvDatatypeReal | KvDatatypeInteger)},
    {"Pool Weights", 306, KvParamRule::Int(0, 2)},
    {"CalcOption", 330, KvParamRule::Int(0, 4)},
    {"ModifyWeightName", 331, KvParamRule::Int(-32768, 32767)},
    {nullptr, 0},
};

CTable::CTable() : CKvBaseCOMT<CTable>(m_hWnd) {
    SetControlSettings(kParamMap, 15, {2, 0, 1, 99}, 187, "?Tessera", 193);
}

// ---- Control contract ----

HRESULT CTable::fail(HRESULT hr, int textId, std::string_view fallback) {
    // Reports the failure under this control's class and interface ids, with the resource text or
    // its fallback.
    return KvReportError(*ControlClsid(), *ControlIid(), hr, KvResourceText(textId, fallback));
}

HRESULT CTable::ManufactureView() {
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        const std::size_t names = BoundNames().size();
        // Name 0 is the table and every later name is a field, so at least two fields are
        // required.
        if (names < 3 || !HasBoundName(0)) {
            return fail(E_INVALIDARG, 203, "?A Tessera needs a table and at least two fields");
        }
        const std::string table = BoundName(0);
        std::vector<KvRef<KvVariable>> fields;
        for (std::size_t i = 1; i < names; ++i) {
            KvRef<KvVariable> field =
                HasBoundName(i) ? DataPool().FindField(table, BoundName(i), 0, false) : nullptr;
            // Every field must be found in the bound table and share the table of the field before
            // it, so all of them end up in one table.
            if (!field || (!fields.empty() && field->Table() != fields.back()->Table())) {
                return fail(E_INVALIDARG, 159, "?The fields must exist and belong to one table");
            }
            fields.push_back(std::move(field));
        }
        // The second field sets the Y type.
        int yType = fields[1]->Type();
        // With exactly two fields, neither may be real. With more, the fields from the second
        // onward must be numeric, and any real one makes the whole Y type real.
        if (fields.size() == 2) {
            if (fields[0]->Type() == KvDatatypeReal || yType == KvDatatypeReal) {
                return fail(E_INVALIDARG, 202, "?Numeric type not acceptable");
            }
        } else {
            for (std::size_t i = 1; i < fields.size(); ++i) {
                if (fields[i]->Type() == KvDatatypeString) {
                    return fail(E_INVALIDARG, 601, "?Y fields must have numeric type");
                }
                if (fields[i]->Type() == KvDatatypeReal) {
                    yType = KvDatatypeReal;
                }
            }
        }
        const std::string title = KvResourceText(602, "?Tessera");
        // The first field's datatype picks X; a real X yields null and the E_FAIL below.
        std::unique_ptr<KvBaseView> view(KvForDatatype(fields[0]->Type(), [&]<class X>() {
            return makeView<X>(yType, threeD_ != VARIANT_FALSE, title, Window(), fields, this);
        }));
        if (view == nullptr) {
            return E_FAIL;
        }
        // Without 3D drawing the control says so now; with ThreeD off its flat view works.
        if (auto* scene = dynamic_cast<KvTesseraScene*>(view.get())) {
            scene->RenderScene(1, 1, 0xFFFFFF);
        }
        // Until this line an early return lets unique_ptr delete the view; release passes the
        // pointer on to SetView.
        SetView(view.release());
        return S_OK;
    });
}

HRESULT CTable::ShowPropertyPages() {
    return ShowPropertyFrame();
}

void CTable::DescribeView(std::string& title, std::string& usage) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < BoundNames().size(); ++i) {
        names.push_back(BoundName(i));
    }
    // A missing name reads as an empty string, so the title can always fill three places.
    const auto name = [&names](std::size_t i) {
        return i < names.size() ? names[i] : std::string();
    };
    title = KvPrintF(KvResourceText(8703, "?Table : %1%.%2% vs %3%"), {name(0), name(1), name(2)});
    // At most three names (the table and two fields) describe a two-way interaction. With more,
    // every name from the third onward is listed as a statistic field.
    if (names.size() <= 3) {
        CComBSTR colorBy;
        get_ColorBy(&colorBy);
        std::string coloured = colorBy.ToUtf8();
        if (coloured.empty()) {
            coloured = KvResourceText(5003, "?None");
        }
        usage = KvPrintF(
            KvResourceText(8704, "?A Tessera on data table \"%1%\" showing 2-way interactions of "
                                 "\"%2%\" and \"%3%\":\nX axis is:\tValue in \"%4%\"\nY axis "
                                 "is:\tvalue in \"%5%\"\nColored by:\t\t%6%\n"),
            {name(0), name(1), name(2), name(1), name(2), coloured});
        return;
    }
    usage = KvPrintF(KvResourceText(8705, "?A Tessera on data table \"%1%\" showing objects in "
                                          "\"%2%\"\n"),
                     {name(0), name(1)}) +
            KvResourceText(8706, "?and statistic fields: ");
    for (std::size_t i = 2; i < names.size(); ++i) {
        usage += KvPrintF(KvResourceText(8707, "? \"%1%\""), {names[i]});
    }
}

HRESULT CTable::VuGetFieldXorY(LONG table, LONG field, LONG* xy) {
    if (xy == nullptr) {
        return E_POINTER;
    }
    *xy = table == 0 && field == 0 ? 0 : 1;
    return S_OK;
}

// Gives the defaults of the known parameters and returns false for any other name.
bool CTable::InitialParameter(const char* name, KvVal& value) {
    const std::string_view n(name);
    if (n == "Show Unselected") {
        value = KvVal(1);
    } else if (n == "Show Grid" || n == "Display as" || n == "Pool Weights" || n == "CalcOption" ||
               n == "ModifyWeightName") {
        value = KvVal(0);
    } else if (n == "Row Order" || n == "Column Order") {
        // The default order 3 is reported through the interface as 4.
        value = KvVal(3);
    } else {
        return false;
    }
    return true;
}

// ---- Members ----

bool CTable::OrderToInterface(int view, LONG& order) noexcept {
    // Linear lookup in kOrders, e.g. view code 2 gives interface value 5.
    for (const auto& [v, i] : kOrders) {
        if (v == view) {
            order = i;
            return true;
        }
    }
    return false;
}

// The reverse lookup, e.g. 4 gives view code 3. A value not in the table, such as 2, returns
// false.
bool CTable::OrderToView(LONG order, int& view) noexcept {
    for (const auto& [v, i] : kOrders) {
        if (i == order) {
            view = v;
            return true;
        }
    }
    return false;
}

HRESULT CTable::getOrder(DISPID dispid, LONG* order) {
    if (order == nullptr) {
        return E_POINTER;
    }
    SHORT value = 0;
    const HRESULT hr = GetProp(dispid, &value);
    // A stored value with no entry in kOrders is passed through unchanged.
    if (SUCCEEDED(hr) && !OrderToInterface(value, *order)) {
        *order = value;
    }
    return hr;
}

HRESULT CTable::putOrder(DISPID dispid, LONG order) {
    int view = 0;
    // Rejects any interface value outside kOrders before anything is stored.
    if (!OrderToView(order, view)) {
        return KvReportError(*ControlClsid(), *ControlIid(), E_INVALIDARG,
                             KvPrintF(KvResourceText(8708, "?An order is 0 (by label), 1 (by "
                                                           "size), 4 (original) or 5 (cluster), "
                                                           "not %1%"),
                                      {KvVal(static_cast<int>(order))}));
    }
    return PutProp(dispid, SHORT(view));
}

HRESULT CTable::get_DisplayMethod(LONG* method) {
    if (method == nullptr) {
        return E_POINTER;
    }
    SHORT value = 0;
    const HRESULT hr = GetProp(kDisplayMethod, &value);
    if (SUCCEEDED(hr)) {
        *method = value;
    }
    return hr;
}

HRESULT CTable::put_DisplayMethod(LONG method) {
    return PutProp(kDisplayMethod, static_cast<SHORT>(method));
}

HRESULT CTable::get_ThreeD(VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    *on = threeD_;
    return S_OK;
}

HRESULT CTable::put_ThreeD(VARIANT_BOOL on) {
    // Setting the same value again does nothing, so the view is not rebuilt.
    if (static_cast<SHORT>(on) == static_cast<SHORT>(threeD_)) {
        return S_OK;
    }
    threeD_ = on;
    // is3D is kept in step with threeD_ for the 3D settings.
    Settings3D().is3D = on != VARIANT_FALSE;
    PropertyChanged(kThreeD);
    // ManufactureView reads threeD_ to choose between the flat and 3D classes, so an existing view
    // is rebuilt and a control with no view keeps the value for later.
    return View() != nullptr ? Manufacture() : S_OK;
}

HRESULT CTable::put_WeightBy(BSTR field) {
    const std::string text = CComBSTR(field).ToUtf8();
    const std::vector<std::string> names = KvParseArgs::SplitFields(text);
    // "Table field" names one field of the bound table; anything longer names several.
    const bool oneField = names.size() <= 1 || (names.size() == 2 && names[0] == BoundName(0)) ||
                          (HasBoundName(0) && DataPool().FindField(BoundName(0), text, 0, false));
    if (!oneField) {
        return KvReportError(*ControlClsid(), *ControlIid(), E_INVALIDARG,
                             KvResourceText(8709, "?Must be exactly 1 WeightBy field name"));
    }
    // Setting a weight field clears any Equation first.
    put_Equation(nullptr);
    return PutSlot(kWeightBy, field, 0);
}

HRESULT CTable::get_CalcOption(LONG* option) {
    if (option == nullptr) {
        return E_POINTER;
    }
    SHORT value = 0;
    const HRESULT hr = GetProp(kCalcOption, &value);
    if (SUCCEEDED(hr)) {
        *option = value;
    }
    return hr;
}

HRESULT CTable::put_CalcOption(LONG option) {
    // The base handles the option first; the parameter is stored only when it succeeds.
    const HRESULT hr = CKvBaseCOM::put_CalcOption(option);
    return FAILED(hr) ? hr : PutProp(kCalcOption, static_cast<SHORT>(option));
}

HRESULT CTable::put_Average(BSTR triples) {
    const HRESULT hr = CKvBaseCOM::put_Average(triples);
    // Without a view the triple is only stored, and ViewMade applies it later.
    if (FAILED(hr) || View() == nullptr) {
        return hr;
    }
    // applyAverage can throw, so it runs under KvErrorGuard::Run, as ManufactureView's body does.
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        applyAverage();
        return S_OK;
    });
}

void CTable::PropertyChanged(DISPID dispid) {
    CKvBaseCOMT<CTable>::PropertyChanged(dispid);
    PictureChanged();
    // Every change marks the picture changed. Changes in these three DISPID ranges also copy the
    // 3D settings into the scene.
    if ((dispid >= 134 && dispid <= 147) || (dispid >= 278 && dispid <= 280) ||
        (dispid >= 317 && dispid <= 319)) {
        applyCamera();
    }
}

void CTable::applyCamera() {
    // Only a 3D scene has a camera, so a flat view returns here.
    auto* scene = dynamic_cast<KvTesseraScene*>(View());
    if (scene == nullptr) {
        return;
    }
    const Kv3DSettings& s = Settings3D();
    Kv3DCamera& c = scene->camera;
    c.projection = s.projection;
    c.rotateX = s.rotateX;
    c.rotateY = s.rotateY;
    c.rotateZ = s.rotateZ;
    c.translateX = s.translateX;
    c.translateY = s.translateY;
    c.scaleFactor = s.scaleFactor;
    c.rangeX = s.rangeX;
    c.rangeY = s.rangeY;
    c.rangeZ = s.rangeZ;
    c.lightAmbient = s.lightAmbient;
    c.lightDiffuse = s.lightDiffuse;
    c.lightSpecular = s.lightSpecular;
    c.backWalls = s.backWalls;
    c.transparent = s.transparent;
    c.alpha = s.alpha;
    c.colorUnselected = s.colorUnselected;
    Kv3DShapes::precision = s.precision;
    scene->SetSpinning(s.easterEgg);
    // Each apply sets this callback again, so a camera move in the scene calls keepCamera, which
    // copies the camera back into the settings.
    scene->cameraMoved = [this, scene] { keepCamera(*scene); };
    // Each of these mouse button and modifier combinations gets the binding the settings hold for
    // it.
    for (const int key :
         {Kv3DBase::NoButton, Kv3DBase::LeftButton, Kv3DBase::LeftShift, Kv3DBase::LeftControl,
          Kv3DBase::RightButton, Kv3DBase::RightShift, Kv3DBase::RightShiftControl}) {
        scene->BindMouse(key, s.MouseBinding(key));
    }
    View()->ExposeAll(false);
}

// The turn, shift and zoom the user gave the scene become the control's settings, saved
// with it and read back by its members.
void CTable::keepCamera(const KvTesseraScene& scene) {
    Kv3DSettings& s = Settings3D();
    const Kv3DCamera& c = scene.camera;
    s.rotateX = c.rotateX;
    s.rotateY = c.rotateY;
    s.rotateZ = c.rotateZ;
    s.translateX = c.translateX;
    s.translateY = c.translateY;
    s.scaleFactor = c.scaleFactor;
    // These are announced through the base class rather than this class's PropertyChanged. All six
    // fall in the 134 .. 147 range, so this class's PropertyChanged would run applyCamera and copy
    // the settings straight back into the scene.
    for (const DISPID dispid : {143, 144, 145, 141, 142, 140}) {
        CKvBaseCOMT<CTable>::PropertyChanged(dispid);
    }
    PictureChanged();
}

void CTable::ViewMade() {
    CKvBaseCOMT<CTable>::ViewMade();
    if (View() == nullptr) {
        return;
    }
    applyCamera();
    // Applying the triple is attempted after the camera, so a throw leaves the camera applied.
    try {
        applyAverage();
    } catch (const KvError&) {
        // A view of another table need not have the triple's fields; its slots stay as
        // the base applied them, as a slot whose field is gone does.
    }
}

void CTable::applyAverage() {
    CComBSTR text;
    CKvBaseCOM::get_Average(&text);
    const std::vector<std::string> names = KvParseArgs::SplitFields(text.ToUtf8());
    // Fewer than three names, including none, binds nothing. Names past the third are ignored.
    if (names.size() < 3) {
        return;
    }
    // The first name becomes the weight; a failure to set it throws a KvError that names the whole
    // triple.
    const HRESULT weighted = PutSlot(kWeightBy, CComBSTR::FromUtf8(names[0]), 0);
    if (FAILED(weighted)) {
        throw KvError::FromResource(8711, "?The Average fields %1% cannot weigh this Tessera",
                                    "AVGF", {text.ToUtf8()});
    }
    KvBaseView* view = View();
    // The second and third names bind the average and standard-deviation slots of the view.
    view->BindSlot(KvTesseraView::Slot_Average, names[1]);
    view->BindSlot(KvTesseraView::Slot_StdDev, names[2]);
}

HRESULT CTable::get_ModifyWeightName(VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    SHORT value = 0;
    const HRESULT hr = GetProp(kModifyWeightName, &value);
    if (SUCCEEDED(hr)) {
        *on = value;
    }
    return hr;
}

HRESULT CTable::put_ModifyWeightName(VARIANT_BOOL on) {
    return PutProp(kModifyWeightName, static_cast<SHORT>(on));
}

// ---- One dispatch over the faces: IKvTessera2, the shared faces, then the 3D store's ----

Dispatcher CTable::measureDispatcher() {
    return Dispatcher(*OrrelDispatchInterface("IKvCalculatedMeasure"), MeasureBindings(), *this);
}

// Dispatches a 3D face through the CKvBaseCOM base's store bindings, not through the Tessera's
// own.
Dispatcher CTable::storeDispatcher(std::string_view face) {
    return Dispatcher(*OrrelDispatchInterface(face), CKvBaseCOM::Store3DBindings(),
                      static_cast<CKvBaseCOM&>(*this));
}

HRESULT CTable::DualIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) {
    // Names are looked up in IKvTessera2 first, then the calculated measure, then IKv3D and
    // IKv3DLighting. The first source that knows the name ends the search.
    HRESULT hr = DualIDsOfNamesOver("IKvTessera2", TableBindings(), names, count, ids);
    if (hr == DISP_E_UNKNOWNNAME) {
        hr = measureDispatcher().GetIDsOfNames(names, count, ids);
    }
    for (const char* face : {"IKv3D", "IKv3DLighting"}) {
        if (hr != DISP_E_UNKNOWNNAME) {
            break;
        }
        hr = storeDispatcher(face).GetIDsOfNames(names, count, ids);
    }
    return hr;
}

HRESULT CTable::DualInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) {
    HRESULT hr = DualInvokeOver("IKvTessera2", TableBindings(), id, flags, params, result,
                                exception, argError);
    // Invoke follows the same order as the name lookup, moving on only while the member is not
    // found.
    if (hr == DISP_E_MEMBERNOTFOUND) {
        hr = measureDispatcher().Invoke(id, flags, params, result, exception, argError);
    }
    for (const char* face : {"IKv3D", "IKv3DLighting"}) {
        if (hr != DISP_E_MEMBERNOTFOUND) {
            break;
        }
        hr = storeDispatcher(face).Invoke(id, flags, params, result, exception, argError);
    }
    return hr;
}
