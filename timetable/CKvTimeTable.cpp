/*
 * The control binds a table and two of its fields, builds a time-watch view typed by both fields'
 * datatypes, exposes its settings through a parameter map, and keeps hidden-group names across
 * view rebuilds. ManufactureView checks the bound names and fields, then dispatches first on X's
 * datatype and then on Y's to build the wrapped view. ViewGoing saves the old view's hidden groups
 * in pendingHidden_, and ViewMade hands them to the next view. put_GroupVisibility also parks
 * names there while no view exists. Name lookup and invocation both go through one binding table
 * under the IKvTimeTable name.
 */
#include "timetable/CKvTimeTable.h"

#include "framework/KvBVWrapper.h"
#include "framework/KvErrorGuard.h"
#include "framework/KvForDatatype.h"
#include "host/base/KvDate.h"
#include "host/text/KvFormat.h"
#include "host/text/KvReportException.h"
#include "host/text/KvResourceLibrary.h"
#include "timetable/KvTimeWatch.h"

#include <cfloat>
#include <type_traits>

namespace {

// Announced through PropertyChanged each time put_GroupVisibility stores names, whether or not a
// view exists.
constexpr DISPID kGroupVisibility = 0x6A;

// The view of time type X and category type Y; null for a text time, which no view takes.
template <class X>
KvBaseView* makeView(int yType, const std::string& title, HWND window,
                     const std::vector<KvRef<KvVariable>>& fields, CKvTimeTable* control) {
    // This constexpr branch means KvTimeWatch is never instantiated with a text X. ManufactureView
    // already rejects a string X before dispatching.
    if constexpr (std::is_same_v<X, KvCharStar>) {
        return nullptr;
    } else {
        // A second dispatch, on the category field's datatype, yields one concrete KvTimeWatch<X,
        // Y> for each pair of types.
        return KvForDatatype(yType, [&]<class Y>() -> KvBaseView* {
            return new KvBVWrapper<KvTimeWatch<X, Y>, CKvTimeTable>(KvCharStar(title.c_str()),
                                                                    window, fields, control, 0);
        });
    }
}

} // namespace

// Each entry maps a parameter name to its DISPID and the rule its value must meet. Slots restrict
// which field datatypes they accept, and the null entry ends the table.
const KvParamMapEntry CKvTimeTable::kParamMap[] = {
    {"Show Unselected", 0x39, KvParamRule::Toggle()},
    {"Use Angles for Glyphs", 0x5E, KvParamRule::Toggle()},
    {"Filled Durations", 0x5F, KvParamRule::Toggle()},
    {"PointsSize", 0x65, KvParamRule::Real(-DBL_MAX, DBL_MAX)},
    {"Group", 0x66, KvParamRule::Slot(KvDatatypeString)},
    {"Size", 0x67, KvParamRule::Slot(KvDatatypeReal | KvDatatypeInteger)},
    {"Glyph/Angle", 0x68, KvParamRule::Slot(KvDatatypeReal | KvDatatypeInteger)},
    {"Duration", 0x69, KvParamRule::Slot(KvDatatypeReal | KvDatatypeInteger)},
    {nullptr, 0},
};

CKvTimeTable::CKvTimeTable() : CKvBaseCOMT<CKvTimeTable>(m_hWnd) {
    // The 5101 and "?Time Table" here are the same resource id and fallback that ManufactureView
    // reads for the view title.
    SetControlSettings(kParamMap, 15, {2, 0, 1, 1}, 5101, "?Time Table", 187);
}

// ---- Control contract ----

HRESULT CKvTimeTable::fail(HRESULT hr, int textId, std::string_view fallback) {
    return KvReportError(*ControlClsid(), *ControlIid(), hr, KvResourceText(textId, fallback));
}

HRESULT CKvTimeTable::ManufactureView() {
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        // Slot 0 names the table, slot 1 the X field and slot 2 the Y field. For example,
        // "Data=events day who" binds table events, X day and Y who.
        if (BoundNames().size() < 3 || !HasBoundName(0) || !HasBoundName(1) || !HasBoundName(2)) {
            return fail(E_INVALIDARG, 8680, "?A time table needs a table and two fields");
        }
        const std::string table = BoundName(0);
        std::vector<KvRef<KvVariable>> fields{DataPool().FindField(table, BoundName(1), 0, false),
                                              DataPool().FindField(table, BoundName(2), 0, false)};
        // Both lookups must succeed and come from one table, because the view takes its X and Y
        // values from the same rows.
        if (!fields[0] || !fields[1] || fields[0]->Table() != fields[1]->Table()) {
            return fail(E_INVALIDARG, 159, "?The fields must exist and belong to one table");
        }
        const std::string title = KvResourceText(5101, "?Time Table");
        // A string X is caught here with its own message. Otherwise makeView's text branch would
        // return null and end with a bare E_FAIL.
        if (fields[0]->Type() == KvDatatypeString) {
            return fail(E_INVALIDARG, 5102, "?X must not be a string type");
        }
        KvBaseView* view = KvForDatatype(fields[0]->Type(), [&]<class X>() {
            return makeView<X>(fields[1]->Type(), title, Window(), fields, this);
        });
        if (view == nullptr) {
            return E_FAIL;
        }
        SetView(view);
        return S_OK;
    });
}

HRESULT CKvTimeTable::ShowPropertyPages() {
    return ShowPropertyFrame();
}

// The title reads table.x vs table.y. The usage text names the colour-by field, or the None text
// when that field is empty.
void CKvTimeTable::DescribeView(std::string& title, std::string& usage) {
    const std::string t = BoundName(0);
    const std::string x = BoundName(1);
    const std::string y = BoundName(2);
    title = KvPrintF(KvResourceText(5103, "?Time Table: %1%.%2% vs %3%.%4%"), {t, x, t, y});
    CComBSTR colorBy;
    get_ColorBy(&colorBy);
    std::string coloured = colorBy.ToUtf8();
    if (coloured.empty()) {
        coloured = KvResourceText(5003, "?None");
    }
    usage = KvPrintF(KvResourceText(5104, "?A Time Table showing events in table \"%1%\" in "
                                          "\"%2%\" over \"%3%\":\nX axis is:\tValue in "
                                          "\"%4%\"\nY axis is:\tvalue in \"%5%\"\nColored "
                                          "by:\t\t%6%\n"),
                     {t, x, y, x, y, coloured});
}

// Only field 1 of table 0, the X field, reports 1. Every other pair, including the Y field,
// reports 0.
HRESULT CKvTimeTable::VuGetFieldXorY(LONG table, LONG field, LONG* xy) {
    if (xy == nullptr) {
        return E_POINTER;
    }
    *xy = table == 0 && field == 1 ? 1 : 0;
    return S_OK;
}

// Supplies defaults for the three toggles and PointsSize only. Slot parameters and unknown names
// return false and get no initial value.
bool CKvTimeTable::InitialParameter(const char* name, KvVal& value) {
    const std::string_view n(name);
    if (n == "Show Unselected") {
        value = KvVal(1);
    } else if (n == "Use Angles for Glyphs" || n == "Filled Durations") {
        value = KvVal(0);
    } else if (n == "PointsSize") {
        value = KvVal(1.0);
    } else {
        return false;
    }
    return true;
}

// ---- Groups by name ----

void CKvTimeTable::ViewGoing() {
    // The groups are captured before the old view is torn down so that ViewMade can reapply them
    // to its successor.
    if (const auto* view = dynamic_cast<const KvTimeView*>(View())) {
        pendingHidden_ = view->HiddenGroups();
    }
    CKvBaseCOMT<CKvTimeTable>::ViewGoing();
}

void CKvTimeTable::ViewMade() {
    CKvBaseCOMT<CKvTimeTable>::ViewMade();
    // std::exchange empties pendingHidden_, so a later rebuild does not reapply stale names.
    if (auto* view = dynamic_cast<KvTimeView*>(View()); view != nullptr && pendingHidden_) {
        // The slots applied to the new view change its groups only at its next notice.
        view->Rebuild();
        view->SetHiddenGroups(*std::exchange(pendingHidden_, {}));
    }
}

HRESULT CKvTimeTable::get_GroupVisibility(BSTR* names) {
    if (names == nullptr) {
        return E_POINTER;
    }
    *names = nullptr;
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        // When no view exists, a get after a load-time put returns exactly the names that were
        // put.
        const auto* groups = dynamic_cast<const KvTimeBase*>(View());
        const std::string text =
            groups != nullptr ? groups->HiddenGroups() : pendingHidden_.value_or(std::string());
        *names = CComBSTR::FromUtf8(text).Detach();
        return S_OK;
    });
}

HRESULT CKvTimeTable::put_GroupVisibility(BSTR names) {
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        const std::string text = CComBSTR(names).ToUtf8();
        auto* groups = dynamic_cast<KvTimeBase*>(View());
        if (groups == nullptr) {
            // A load replays this before a control in a container has its window and view.
            pendingHidden_ = text;
        } else {
            groups->SetHiddenGroups(text);
        }
        PropertyChanged(kGroupVisibility);
        return S_OK;
    });
}

// ---- One dispatch over the faces, in the order IKvTimeTable, IKvPicture, IKvView4, IKvDataBrowser
// ----

HRESULT CKvTimeTable::DualIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) {
    // Both DualIDsOfNames and DualInvoke resolve against the same TableBindings, so the ids handed
    // out here match what DualInvoke dispatches on.
    return DualIDsOfNamesOver("IKvTimeTable", TableBindings(), names, count, ids);
}

HRESULT CKvTimeTable::DualInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* exception, UINT* argError) {
    return DualInvokeOver("IKvTimeTable", TableBindings(), id, flags, params, result, exception,
                          argError);
}

// ---- Properties ----
