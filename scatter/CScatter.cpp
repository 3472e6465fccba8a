/*
 * Hosts the scatter plot control's behaviour: it checks its bindings and builds the scatter view,
 * answers the texts it describes itself with, and carries out jitter and category-order requests.
 * Options are held as properties in the control base and reach the view through kParamMap, so each
 * get or put goes through GetProp and PutProp whether or not a view exists. Jitter and the
 * category-order calls check every input before they change anything. Each change then raises
 * PropertyChanged for its DISPID.
 */
#include "scatter/CScatter.h"

#include "framework/KvBVWrapper.h"
#include "framework/KvErrorGuard.h"
#include "host/text/KvFormat.h"
#include "host/text/KvReportException.h"
#include "host/text/KvResourceLibrary.h"
#include "platform/com/SafeArray.h"
#include "scatter/KvScatter.h"

#include <cfloat>
#include <charconv>
#include <sstream>

namespace {

using Scatter = KvScatter<double, double>;

// These DISPIDs match the XJitters, YJitters, XTransform and YTransform entries of the property
// map; the jitter and transform code reads them through GetProp.
constexpr DISPID kXJitters = 0x4F;
constexpr DISPID kYJitters = 0x50;
constexpr DISPID kXTransform = 0x53;
constexpr DISPID kYTransform = 0x54;
// Passed as the third argument of every jitter or unjitter command Jitter sends to the view.
constexpr int kSpread = 1000;

// The field `Data` names for the axis at bound position `index` (1 X, 2 Y); null when Data
// names no table or field, or the pool does not hold it.
KvRef<KvVariable> boundField(const CScatter& control, std::size_t index) {
    // Both the table name (position 0) and the axis's field name must be bound; either one missing
    // gives an empty reference rather than a lookup.
    if (!control.HasBoundName(0) || !control.HasBoundName(index)) {
        return {};
    }
    return control.DataPool().FindField(control.BoundName(0), control.BoundName(index), 0, false);
}

} // namespace

// "Show Unselected" is listed too: ShowUnselected reaches the view's parameter through it.
// Each entry's rule is what the view declares (the jitter counts as the view bounds them), so
// a put is checked the same way before the first view exists.
const KvParamMapEntry CScatter::kParamMap[] = {
    {Scatter::Param_HighlightedSize, 0x4C, KvParamRule::Choice(4)},
    {Scatter::Param_Trend, 0x4D, KvParamRule::Choice(7)},
    {Scatter::Param_TrendSmooth, 0x4E, KvParamRule::Real(-DBL_MAX, DBL_MAX)},
    {Scatter::Param_XJitters, kXJitters, KvParamRule::Int(0, Scatter::kMaxJitters)},
    {Scatter::Param_YJitters, kYJitters, KvParamRule::Int(0, Scatter::kMaxJitters)},
    {Scatter::Param_PointSize, 0x52, KvParamRule::Real(-DBL_MAX, DBL_MAX)},
    {Scatter::Param_XTransform, kXTransform, KvParamRule::Choice(3)},
    {Scatter::Param_YTransform, kYTransform, KvParamRule::Choice(3)},
    {Scatter::Param_LinkedScaling, 0x3F0, KvParamRule::Toggle()},
    {"XCategoryOrdering", 0x3F1},
    {"YCategoryOrdering", 0x3F2},
    {"GlyphSizeField", 0x3F3, KvParamRule::Slot(KvDatatypeReal | KvDatatypeInteger)},
    {"GlyphStyleField", 0x3F4, KvParamRule::Slot(KvDatatypeInteger | KvDatatypeString)},
    {Scatter::Param_ShowUnselected, 0x39, KvParamRule::Toggle()},
    {nullptr, 0},
};

// The 15 passed below counts kParamMap's entries including its null terminator, so the two must
// change together.
CScatter::CScatter() : CKvBaseCOMT<CScatter>(m_hWnd) {
    SetControlSettings(kParamMap, 15, {2, 0, 1, 1}, 185, "?Scatter Plot", 186);
}

// ---- Control contract ----

HRESULT CScatter::fail(HRESULT hr, int textId, std::string_view fallback) {
    // Every error raised here carries the control's CLSID and IID, so a caller's error information
    // names this control.
    return KvReportError(*ControlClsid(), *ControlIid(), hr, KvResourceText(textId, fallback));
}

HRESULT CScatter::ManufactureView() {
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        // The size test comes first so that HasBoundName is asked only about positions that exist;
        // the table and both field names must all be set.
        if (BoundNames().size() < 3 || !HasBoundName(0) || !HasBoundName(1) || !HasBoundName(2)) {
            return fail(E_INVALIDARG, 343, "?A scatter plot needs a table and two fields");
        }
        const std::string table = BoundName(0);
        std::vector<KvRef<KvVariable>> fields{DataPool().FindField(table, BoundName(1), 0, false),
                                              DataPool().FindField(table, BoundName(2), 0, false)};
        // Both lookups must succeed and must resolve to the same table, because one view plots
        // points built from pairs of rows.
        if (!fields[0] || !fields[1] || fields[0]->Table() != fields[1]->Table()) {
            return fail(E_INVALIDARG, 159, "?The fields must exist and belong to one table");
        }
        const std::string title = KvResourceText(5001, "?Scatter Plot");
        // The view takes the fields in X, Y order, so the order of BoundName(1) and BoundName(2)
        // decides which field lies on which axis.
        SetView(new KvBVWrapper<Scatter, CScatter>(KvCharStar(title.c_str()), Window(), fields,
                                                   this, 0));
        return S_OK;
    });
}

HRESULT CScatter::ShowPropertyPages() {
    return ShowPropertyFrame();
}

// The code starts at 0, so a failed GetProp reads as "None". 1 means square root, 2 means log, and
// any other value, 0 included, means none.
std::string CScatter::transformName(DISPID dispid) {
    SHORT code = 0;
    GetProp(dispid, &code);
    switch (code) {
    case 1:
        return KvResourceText(5007, "?Square root");
    case 2:
        return KvResourceText(5006, "?Log");
    default:
        return KvResourceText(5005, "?None");
    }
}

// The table name appears twice in the title, once before each field, e.g. "Scatter Plot: T.a vs
// T.b". An empty ColorBy is shown as the "None" text.
void CScatter::DescribeView(std::string& title, std::string& usage) {
    const std::string t = BoundName(0);
    const std::string x = BoundName(1);
    const std::string y = BoundName(2);
    title = KvPrintF(KvResourceText(5002, "?Scatter Plot: %1%.%2% vs %3%.%4%"), {t, x, t, y});
    CComBSTR colorBy;
    get_ColorBy(&colorBy);
    std::string coloured = colorBy.ToUtf8();
    if (coloured.empty()) {
        coloured = KvResourceText(5003, "?None");
    }
    usage = KvPrintF(KvResourceText(5004, "?A Scatter Plot showing interactions of \"%1%\" and "
                                          "\"%2%\":\nX axis is:\tValue in \"%3%\"\nY axis "
                                          "is:\tvalue in \"%4%\"\n"),
                     {x, y, x, y}) +
            KvPrintF(KvResourceText(5008, "?X axis is transformed:\t%1%\nY axis is "
                                          "transformed:\t%2%\nColored by:\t\t%3%\n"),
                     {transformName(kXTransform), transformName(kYTransform), coloured});
}

HRESULT CScatter::VuGetFieldXorY(LONG table, LONG field, LONG* xy) {
    if (xy == nullptr) {
        return E_POINTER;
    }
    *xy = table == 0 && field == 1 ? 1 : 0;
    return S_OK;
}

// Supplies a view parameter's starting value: 1 for the toggles and the highlighted size, 1.0 for
// trend smoothing and point size, and 0 for trend, jitters and transforms. Any other name, such as
// the category orderings and glyph fields, returns false and gets no default here.
bool CScatter::InitialParameter(const char* name, KvVal& value) {
    const std::string_view n(name);
    if (n == Scatter::Param_ShowUnselected || n == Scatter::Param_HighlightedSize ||
        n == Scatter::Param_LinkedScaling) {
        value = KvVal(1);
    } else if (n == Scatter::Param_TrendSmooth || n == Scatter::Param_PointSize) {
        value = KvVal(1.0);
    } else if (n == Scatter::Param_Trend || n == Scatter::Param_XJitters ||
               n == Scatter::Param_YJitters || n == Scatter::Param_XTransform ||
               n == Scatter::Param_YTransform) {
        value = KvVal(0);
    } else {
        return false;
    }
    return true;
}

// ---- One dispatch over the faces, in the order IKvScatterPlot2, IKvPicture, IKvView4,
// IKvDataBrowser ----

HRESULT CScatter::DualIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) {
    // Names of every face are looked up in the single PlotBindings table, so each DISPID resolves
    // to one binding.
    return DualIDsOfNamesOver("IKvScatterPlot2", PlotBindings(), names, count, ids);
}

HRESULT CScatter::DualInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* exception, UINT* argError) {
    return DualInvokeOver("IKvScatterPlot2", PlotBindings(), id, flags, params, result, exception,
                          argError);
}

// ---- Properties ----

HRESULT CScatter::putJitters(bool xAxis, SHORT count) {
    // The range is checked before anything is read, so an out-of-range count never reaches the
    // property. The message reports both the limit and the rejected value.
    if (count < 0 || count > Scatter::kMaxJitters) {
        return KvReportError(*ControlClsid(), *ControlIid(), E_INVALIDARG,
                             KvPrintF(KvResourceText(5080, "?A jitter count is 0 to %1%, not %2%"),
                                      {Scatter::kMaxJitters, int{count}}));
    }
    const DISPID dispid = xAxis ? kXJitters : kYJitters;
    SHORT current = 0;
    const HRESULT hr = GetProp(dispid, &current);
    // A failed read returns its error. An unchanged count returns S_OK without a put.
    if (FAILED(hr) || current == count) {
        return hr;
    }
    // The view's parameter unjitters and jitters `count` times afresh; without a view the
    // count is kept for the next one, like every other option.
    return PutProp(dispid, count);
}

// which selects the axes: 1 is X only, 2 is Y only, 3 is both, and 0 unjitters both. Each selected
// axis moves one step, up by one or back to 0.
HRESULT CScatter::Jitter(LONG which) {
    if (which < 0 || which > 3) {
        return KvReportError(
            *ControlClsid(), *ControlIid(), E_INVALIDARG,
            KvPrintF(
                KvResourceText(5081, "?Jitter takes 0 (none), 1 (X), 2 (Y) or 3 (both), not %1%"),
                {static_cast<int>(which)}));
    }
    const bool unjitter = which == 0;
    // For example, which = 2 gives {false, true}, so only Y is touched, while which = 0 or 3
    // selects both axes.
    const bool axes[] = {which != 2, which != 1};
    SHORT counts[2] = {0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes[axis]) {
            continue;
        }
        if (const HRESULT hr = GetProp(axis == 0 ? kXJitters : kYJitters, &counts[axis]);
            FAILED(hr)) {
            return hr;
        }
        // Every selected axis is checked in this first pass before any change. So with which = 3
        // and X already at the maximum, the call fails and Y is left unchanged too.
        if (!unjitter && counts[axis] >= Scatter::kMaxJitters) {
            return KvReportError(
                *ControlClsid(), *ControlIid(), E_INVALIDARG,
                KvPrintF(KvResourceText(5082, "?An axis takes at most %1% jitters"),
                         {Scatter::kMaxJitters}));
        }
    }
    for (int axis = 0; axis < 2; ++axis) {
        // For an unjitter, an axis already at 0 gives wanted == counts[axis] and is skipped below,
        // raising no notice.
        const SHORT wanted = unjitter ? SHORT{0} : static_cast<SHORT>(counts[axis] + 1);
        if (!axes[axis] || wanted == counts[axis]) {
            continue;
        }
        const bool x = axis == 0;
        const DISPID dispid = x ? kXJitters : kYJitters;
        // Without a view only the stored count changes, to be applied when the next view is made.
        if (View() == nullptr) {
            // Kept for the next view, which jitters that many times when it is made.
            if (const HRESULT hr = PutProp(dispid, wanted); FAILED(hr)) {
                return hr;
            }
            continue;
        }
        // Jitter adds to the view's offsets: a command, not the count's fresh start.
        const int command = unjitter ? (x ? Scatter::CmdUnjitterX : Scatter::CmdUnjitterY)
                                     : (x ? Scatter::CmdJitterX : Scatter::CmdJitterY);
        if (const HRESULT hr = DoCommand(command, "", kSpread, 0); FAILED(hr)) {
            return hr;
        }
        // In this branch the count is not put here; the command goes to the view and only the
        // change notice is raised.
        PropertyChanged(dispid);
    }
    return S_OK;
}

// ---- Category order ----

HRESULT CScatter::categoryField(std::size_t index, KvRef<KvVariable>& field) {
    // Unlike getCategoryOrder, a missing field here is an error, so callers that need the field
    // fail with E_INVALIDARG.
    field = boundField(*this, index);
    if (!field) {
        return fail(E_INVALIDARG, 159, "?The fields must exist and belong to one table");
    }
    return S_OK;
}

HRESULT CScatter::getCategoryOrder(std::size_t index, BSTR* order) {
    if (order == nullptr) {
        return E_POINTER;
    }
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        // Without its field the axis has no order; answering the empty one lets a control
        // that is not bound yet be saved, and the empty order loads again.
        const KvRef<KvVariable> field = boundField(*this, index);
        if (!field || field->StringIndex() == nullptr) {
            return S_OK;
        }
        std::string text;
        // Positions are joined with single spaces, e.g. an OrderWas of {2, 0, 1} gives "2 0 1",
        // the same form putCategoryOrder parses.
        for (const int position : field->StringIndex()->OrderWas()) {
            text += (text.empty() ? "" : " ") + std::to_string(position);
        }
        // An empty order leaves *order untouched instead of storing an empty string.
        if (!text.empty()) {
            *order = BstrFromUtf8(text);
        }
        return S_OK;
    });
}

HRESULT CScatter::applyCategoryOrder(std::size_t index, const std::vector<int>& order) {
    KvRef<KvVariable> field;
    if (const HRESULT hr = categoryField(index, field); FAILED(hr)) {
        return hr;
    }
    // A field without a string index has no categories, so the call succeeds with no change and no
    // notice.
    if (field->StringIndex() != nullptr) {
        field->SetCategoryOrder(order);
        // Index 1 is the X axis and notifies XCategoryOrdering (0x3F1); any other index notifies
        // YCategoryOrdering (0x3F2).
        PropertyChanged(index == 1 ? 0x3F1 : 0x3F2);
    }
    return S_OK;
}

HRESULT CScatter::putCategoryOrder(std::size_t index, BSTR order) {
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        std::vector<int> positions;
        positions.reserve(64);
        // Tokens are split on whitespace, so runs of spaces, tabs or newlines between positions
        // are all accepted.
        std::istringstream tokens(BstrToUtf8(order));
        std::string token;
        while (tokens >> token) {
            int value = 0;
            const auto [end, error] =
                std::from_chars(token.data(), token.data() + token.size(), value);
            // A token must parse in full as an int: "3x" stops at 'x' and fails, and a value
            // outside int's range fails with an error. A leading minus, as in "-1", parses.
            if (error != std::errc() || end != token.data() + token.size()) {
                return KvReportError(*ControlClsid(), *ControlIid(), E_INVALIDARG,
                                     "A category order lists positions as whole numbers, not '" +
                                         token + "'");
            }
            positions.push_back(value);
        }
        // An empty order on an unbound axis succeeds so a saved empty order loads. Any non-empty
        // order on an unbound axis reaches applyCategoryOrder and fails there.
        if (positions.empty() && !boundField(*this, index)) {
            return S_OK;
        }
        return applyCategoryOrder(index, positions);
    });
}

HRESULT CScatter::CategoryNames(LONG axis, VARIANT* names) {
    if (names == nullptr) {
        return E_POINTER;
    }
    // Axis 0 and 1 map to bound positions 1 and 2, the X and Y fields.
    if (axis != 0 && axis != 1) {
        return KvReportError(*ControlClsid(), *ControlIid(), E_INVALIDARG,
                             "A scatter plot has an X axis (0) and a Y axis (1) only");
    }
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        KvRef<KvVariable> field;
        if (const HRESULT hr = categoryField(static_cast<std::size_t>(axis) + 1, field);
            FAILED(hr)) {
            return hr;
        }
        if (field->StringIndex() == nullptr) {
            return S_OK;
        }
        const auto& sorted = field->StringIndex()->SortedCategories();
        // The vector is zero-based with one BSTR per category in sorted order; an empty category
        // list gives an empty array.
        SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(sorted.size()));
        if (array == nullptr) {
            return E_OUTOFMEMORY;
        }
        for (LONG i = 0; i < static_cast<LONG>(sorted.size()); ++i) {
            CComBSTR text = CComBSTR::FromUtf8(sorted[static_cast<std::size_t>(i)].View());
            // SafeArrayPutElement stores a copy of the BSTR, so the CComBSTR can free its own
            // string at the end of each pass.
            SafeArrayPutElement(array, &i, text.m_str);
        }
        // Clearing first releases whatever the caller's variant held before the new array is
        // stored in it.
        VariantClear(names);
        names->vt = VT_ARRAY | VT_BSTR;
        names->parray = array;
        return S_OK;
    });
}

HRESULT CScatter::CategoryOrdering(LONG axis, VARIANT* ordering) {
    if (ordering == nullptr) {
        return E_POINTER;
    }
    if (axis != 0 && axis != 1) {
        return KvReportError(*ControlClsid(), *ControlIid(), E_INVALIDARG,
                             "A scatter plot has an X axis (0) and a Y axis (1) only");
    }
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        // The array itself, through every reference to it (a variant passed by reference
        // may hold an array passed by reference).
        CComVariant given;
        // Only a one-dimensional array is accepted; a scalar, a null array or a two-dimensional
        // array is rejected before any element is read.
        if (FAILED(VariantCopyInd(&given, ordering)) || (given.vt & VT_ARRAY) == 0 ||
            given.parray == nullptr || SafeArrayGetDim(given.parray) != 1) {
            return KvReportError(*ControlClsid(), *ControlIid(), E_INVALIDARG,
                                 "A category ordering is a one-dimensional array of positions");
        }
        LONG low = 0;
        // If the bounds cannot be read, low 0 and high -1 leave the loop empty.
        LONG high = -1;
        SafeArrayGetLBound(given.parray, 1, &low);
        SafeArrayGetUBound(given.parray, 1, &high);
        const VARTYPE type = static_cast<VARTYPE>(given.vt & ~VT_ARRAY);
        std::vector<int> positions;
        for (LONG i = low; i <= high; ++i) {
            CComVariant element;
            HRESULT hr = S_OK;
            if (type == VT_VARIANT) {
                hr = SafeArrayGetElement(given.parray, &i, &element);
            } else {
                element.vt = type;
                hr = SafeArrayGetElement(given.parray, &i, &element.lVal);
            }
            if (SUCCEEDED(hr)) {
                // Each element is converted to a 32-bit integer, so, for example, a double 2.0
                // becomes 2. An element that cannot convert fails the whole call with its index.
                hr = element.ChangeType(VT_I4);
            }
            if (FAILED(hr)) {
                return KvReportError(*ControlClsid(), *ControlIid(), E_INVALIDARG,
                                     "Element " + std::to_string(i) +
                                         " of a category ordering is not a whole number");
            }
            positions.push_back(element.lVal);
        }
        // The positions are applied only after every element has converted, so a bad element
        // leaves the current order unchanged.
        return applyCategoryOrder(static_cast<std::size_t>(axis) + 1, positions);
    });
}
