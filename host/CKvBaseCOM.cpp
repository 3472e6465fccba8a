// Contents: construction and settings; errors; bound names and the Vu members; view
// lifetime; parameters and slots; generic view members; colours; files, data browser and
// help; pictures and items; the 3D store; window messages.
#include "host/CKvBaseCOM.h"

#include "host/KvBaseView.h"
#include "host/KvColorScale.h"
#include "host/KvDataFolder.h"
#include "host/KvDataItems.h"
#include "host/KvModifyTable.h"
#include "host/KvParseArgs.h"
#include "host/KvPicture.h"
#include "host/KvPictureObject.h"
#include "host/KvReportException.h"
#include "host/KvResourceLibrary.h"
#include "host/KvSecretStore.h"
#include "host/KvTransaction.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/InputState.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Whether the property-page buttons that remove data are shown; one setting per process.
std::atomic<bool> gTableDeleteUI{true};

// This lock guards gBrowserFactory, so SetBrowserFactory replacing it never overlaps
// put_BrowserComponent copying it.
std::mutex gFactoryLock;
CKvBaseCOM::BrowserFactory gBrowserFactory;

// A WM_USER message whose wParam lies in this inclusive range goes to OnMenuItem. Ids outside it
// are not handled.
constexpr int kFirstControlItem = 1801;
constexpr int kLastControlItem = 1849;
// This is the picture size used when the control has no window or its client area is empty.
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;

std::string utf8(BSTR text) {
    return BstrToUtf8(text);
}

// Writes the text as a new BSTR. A null result from the conversion is reported as E_OUTOFMEMORY.
HRESULT answer(const std::string& text, BSTR* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = BstrFromUtf8(text);
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

VARIANT_BOOL boolOf(bool on) {
    return on ? VARIANT_TRUE : VARIANT_FALSE;
}

// NaN fails the comparison and infinity fails isfinite, so only real numbers above zero pass. The
// zoom puts refuse everything else.
bool isFinitePositive(double value) {
    return value > 0.0 && std::isfinite(value);
}

} // namespace

// ---- Construction and settings ----

CKvBaseCOM::CKvBaseCOM(IKvView4* face, HWND& window)
    : m_face(face), m_window(window), m_pool(&CKvDataPoolClient::Default()) {}

// The control owns its view and deletes it directly here, so ViewGoing and parameter capture do
// not run on destruction.
CKvBaseCOM::~CKvBaseCOM() {
    delete m_view;
}

// Keeps the derived control's parameter map, allowed types and field selection. It copies the
// resource text, or the fallback, into the fixed m_text buffer with a terminator.
void CKvBaseCOM::SetControlSettings(const KvParamMapEntry* paramMap, int allowedTypes,
                                    std::array<int, 4> fieldSelection, int textId,
                                    std::string_view fallback, int resourceNumber) {
    m_paramMap = paramMap;
    m_allowedTypes = allowedTypes;
    m_fieldSelection = fieldSelection;
    const std::string text = KvResourceText(textId, fallback);
    // Room is left for the terminating zero. When the text is cut, the cut moves back over UTF-8
    // continuation bytes (10xxxxxx). For example, with a limit of 7 where byte 7 is the second
    // byte of a two-byte character starting at byte 6, length falls to 6 and the whole character
    // is dropped. A text that fits is never trimmed.
    std::size_t length = std::min(text.size(), sizeof m_text - 1);
    // Cut before a partial UTF-8 character.
    while (length > 0 && length < text.size() &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(m_text, text.data(), length);
    m_text[length] = '\0';
    m_resourceNumber = resourceNumber;
}

void CKvBaseCOM::DescribeView(std::string&, std::string&) {}

// Changed and several put members call this after a change. Here it only marks the control dirty,
// with no redraw.
void CKvBaseCOM::PropertyChanged(DISPID) {
    m_dirty = true;
}

int CKvBaseCOM::OnMenuItem(int) {
    return 0;
}

// Returning false means there is no starting value, so getParam falls back to 0.
bool CKvBaseCOM::InitialParameter(const char*, KvVal&) {
    return false;
}

void CKvBaseCOM::ViewMade() {}

void CKvBaseCOM::ViewGoing() {}

// ---- Errors ----

HRESULT CKvBaseCOM::Fail(HRESULT hr, std::string_view description) {
    return KvReportError(*ControlClsid(), *ControlIid(), hr, description);
}

// This must run inside a catch block: the bare throw rethrows the exception being handled so it
// can be sorted into an HRESULT with error info. KvError goes through KvReportException, bad_alloc
// becomes E_OUTOFMEMORY, other standard exceptions become E_UNEXPECTED with their text, and
// anything else is reported without a description.
HRESULT CKvBaseCOM::ReportCurrentException() noexcept {
    try {
        throw;
    } catch (const KvError& error) {
        return KvReportException(*ControlClsid(), *ControlIid(), error);
    } catch (const std::bad_alloc& error) {
        return KvReportError(*ControlClsid(), *ControlIid(), E_OUTOFMEMORY, error.what());
    } catch (const std::exception& error) {
        return KvReportError(*ControlClsid(), *ControlIid(), E_UNEXPECTED, error.what());
    } catch (...) {
        return KvReportException(*ControlClsid(), *ControlIid());
    }
}

// Marks the change and makes the view repaint everything. Members that call only PropertyChanged
// leave the picture as it is.
void CKvBaseCOM::Changed(DISPID dispid) {
    PropertyChanged(dispid);
    Redraw();
}

void CKvBaseCOM::Redraw() {
    if (m_view != nullptr) {
        // Without a view there is nothing to repaint. OnDraw paints the background when the window
        // next asks.
        m_view->ExposeAll(true);
    }
}

HRESULT CKvBaseCOM::setBool(bool& member, VARIANT_BOOL value, DISPID dispid) {
    // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
    member = value != VARIANT_FALSE;
    Changed(dispid);
    return S_OK;
}

// ---- Bound names and the Vu members ----

std::string CKvBaseCOM::BoundName(std::size_t i) const {
    // Index 0 is the table name and index 1 onward are field names. An index out of range gives an
    // empty string.
    return i < m_names.size() ? m_names[i].ToUtf8() : std::string();
}

bool CKvBaseCOM::HasBoundName(std::size_t i) const {
    // A name slot that exists but holds a null BSTR counts as unbound. VuPut_FieldName leaves such
    // gaps when it resizes.
    return i < m_names.size() && m_names[i].m_str != nullptr;
}

HRESULT CKvBaseCOM::SetBoundNames(std::vector<CComBSTR> names) {
    // The new names go in before Manufacture, which builds the view from m_names.
    std::vector<CComBSTR> before = std::exchange(m_names, std::move(names));
    const HRESULT hr = Manufacture();
    if (SUCCEEDED(hr)) {
        return hr;
    }
    // Loses nothing: the names and the view from before come back, with the error kept.
    CComPtr<IErrorInfo> error;
    // Manufacture's error info is taken before the old view is rebuilt, because that second
    // Manufacture could replace it. The second call's own result is ignored.
    GetErrorInfo(0, &error);
    m_names = std::move(before);
    Manufacture();
    SetErrorInfo(0, error);
    return hr;
}

HRESULT CKvBaseCOM::VuTableCount(LONG* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = HasBoundName(0) ? 1 : 0;
    return S_OK;
}

HRESULT CKvBaseCOM::VuFieldCount(LONG table, LONG* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    if (table != 0) {
        return Fail(E_INVALIDARG, "A control shows one table; the table index must be 0");
    }
    *count = m_names.empty() ? 0 : static_cast<LONG>(m_names.size() - 1);
    return S_OK;
}

HRESULT CKvBaseCOM::VuGet_TableName(LONG table, BSTR* name) {
    if (name == nullptr) {
        return E_POINTER;
    }
    if (table != 0) {
        return Fail(E_INVALIDARG, "A control shows one table; the table index must be 0");
    }
    return answer(BoundName(0), name);
}

HRESULT CKvBaseCOM::VuPut_TableName(LONG table, BSTR name) {
    if (table != 0) {
        return Fail(E_INVALIDARG, "A control shows one table; the table index must be 0");
    }
    // Setting the table name does not rebuild the view. VuManufacture must follow for a view to
    // use the new name.
    if (m_names.empty()) {
        m_names.resize(1);
    }
    m_names[0] = CComBSTR(BstrView(name));
    PropertyChanged(1);
    return S_OK;
}

HRESULT CKvBaseCOM::VuGet_FieldName(LONG table, LONG field, BSTR* name) {
    if (name == nullptr) {
        return E_POINTER;
    }
    if (table != 0 || field < 0) {
        return Fail(E_INVALIDARG, "No such table or field index");
    }
    return answer(BoundName(static_cast<std::size_t>(field) + 1), name);
}

HRESULT CKvBaseCOM::VuPut_FieldName(LONG table, LONG field, BSTR name) {
    // Field indexes stop at 1000, which bounds how far m_names can grow. Field 3 lands at
    // m_names[4], and any unset names before it stay null.
    if (table != 0 || field < 0 || field > 1000) {
        return Fail(E_INVALIDARG, "No such table or field index");
    }
    const auto at = static_cast<std::size_t>(field) + 1;
    if (m_names.size() <= at) {
        m_names.resize(at + 1);
    }
    m_names[at] = CComBSTR(BstrView(name));
    PropertyChanged(1);
    return S_OK;
}

HRESULT CKvBaseCOM::VuManufacture() {
    return Manufacture();
}

HRESULT CKvBaseCOM::VuAllowed(LONG* tableCount, LONG* xSelect, LONG* ySelect) {
    if (tableCount == nullptr || xSelect == nullptr || ySelect == nullptr) {
        return E_POINTER;
    }
    *tableCount = m_fieldSelection[0];
    *xSelect = m_fieldSelection[1];
    *ySelect = m_fieldSelection[2];
    return S_OK;
}

HRESULT CKvBaseCOM::VuUse(BSTR* usage) {
    return Guarded([&] {
        std::string title;
        std::string text;
        // Only the text part of DescribeView is answered; the title is dropped. A DescribeView
        // that fills nothing answers an empty string.
        DescribeView(title, text);
        return answer(text, usage);
    });
}

HRESULT CKvBaseCOM::VuTypes(LONG* types) {
    if (types == nullptr) {
        return E_POINTER;
    }
    *types = m_allowedTypes;
    return S_OK;
}

HRESULT CKvBaseCOM::VuPPgUp(IUnknown* pageWindow) {
    // The page window is stored while the property page is up, and VuPPgDown clears it.
    m_pageWindow = pageWindow;
    return S_OK;
}

HRESULT CKvBaseCOM::VuPPgDown() {
    m_pageWindow = nullptr;
    return S_OK;
}

// Records per field whether it serves as x or y. The value of xy is not checked, and the view is
// not told.
HRESULT CKvBaseCOM::VuPutFieldXorY(LONG table, LONG field, LONG xy) {
    if (table != 0 || field < 0 || field > 1000) {
        return Fail(E_INVALIDARG, "No such table or field index");
    }
    if (m_fieldXorY.size() <= static_cast<std::size_t>(field)) {
        m_fieldXorY.resize(static_cast<std::size_t>(field) + 1);
    }
    m_fieldXorY[static_cast<std::size_t>(field)] = xy;
    return S_OK;
}

HRESULT CKvBaseCOM::VuGetFieldXorY(LONG table, LONG field, LONG* xy) {
    if (xy == nullptr) {
        return E_POINTER;
    }
    *xy = table == 0 && field >= 0 && static_cast<std::size_t>(field) < m_fieldXorY.size()
              ? m_fieldXorY[static_cast<std::size_t>(field)]
              : 0;
    return S_OK;
}

HRESULT CKvBaseCOM::GetPropData(BSTR* data) {
    return Guarded([&] {
        std::vector<std::string> names;
        std::size_t used = m_names.size();
        // Trailing unbound names are dropped, so the saved text does not end in empty fields.
        // Unbound names in the middle are kept as empty strings.
        while (used > 0 && m_names[used - 1].m_str == nullptr) {
            --used;
        }
        for (std::size_t i = 0; i < used; ++i) {
            names.push_back(BoundName(i));
        }
        return answer(names.empty() ? std::string() : KvParseArgs::CollectFields(names), data);
    });
}

HRESULT CKvBaseCOM::PutPropData(BSTR data) {
    return Guarded([&] {
        std::vector<CComBSTR> names;
        for (const std::string& name : KvParseArgs::SplitFields(utf8(data))) {
            names.push_back(CComBSTR::FromUtf8(name));
        }
        // The new names count as a change only when a view could be made from them. On failure,
        // SetBoundNames has already put the old names and view back.
        const HRESULT hr = SetBoundNames(std::move(names));
        if (SUCCEEDED(hr)) {
            PropertyChanged(1);
        }
        return hr;
    });
}

// ---- View lifetime ----

void CKvBaseCOM::SetView(KvBaseView* view) {
    // Setting the same view again does nothing. Otherwise the old view goes through DeleteView, so
    // its changed parameters are captured before it is deleted.
    if (view == m_view) {
        return;
    }
    DeleteView();
    m_view = view;
    m_viewConnection = view;
    if (view != nullptr) {
        // applyKept runs before ViewMade, so the derived control meets a view that already carries
        // the kept parameters, slots, flags and zoom.
        applyKept();
        ViewMade();
        Redraw();
    }
}

HRESULT CKvBaseCOM::Manufacture() {
    return Guarded([&] {
        // Any existing view is dropped first. With no table name the control stays without a view,
        // and that counts as success.
        DeleteView();
        if (!HasBoundName(0)) {
            return S_OK;
        }
        return ManufactureView();
    });
}

void CKvBaseCOM::DeleteView() {
    if (m_view == nullptr) {
        return;
    }
    // ViewGoing still sees the view in place. Its changed parameters and zoom are then captured
    // before it is unhooked and deleted.
    ViewGoing();
    captureParameters();
    // m_view and the connection are null by the time the view's destructor runs.
    KvBaseView* going = std::exchange(m_view, nullptr);
    m_viewConnection = nullptr;
    delete going;
}

void CKvBaseCOM::applyKept() {
    // This requires m_view to be set; SetView calls it only for a non-null view.
    KvBaseView& view = *m_view;
    // The new view's own starting values are noted first, so captureParameters later keeps only
    // the values that differ from them.
    m_initialParams.clear();
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (view.FindParameter(e->name) != nullptr) {
            m_initialParams[e->name] = view.GetParameter(e->name);
        }
    }
    // Kept values the view lacks are skipped but stay kept, so a later view of another kind can
    // still receive them.
    for (const auto& [name, value] : m_keptParams) {
        if (view.FindParameter(name) == nullptr) {
            continue;
        }
        try {
            view.SetParameter(name, value);
        } catch (const KvError&) {
            // The view keeps its own value for a value it refuses.
        }
    }
    for (const PendingSlot& slot : m_keptSlots) {
        if (view.FindSlot(slot.slot) < 0) {
            continue;
        }
        try {
            view.BindSlot(slot.slot, slot.field);
        } catch (const KvError&) {
            // A field the new view refuses leaves the slot unbound.
        }
    }
    // The control's copies of the flags and selection settings win over the view's defaults, so a
    // remade view behaves like the last one.
    view.continuousIndicate = m_continuousIndicate;
    view.hoverIndicate = m_hoverIndicate;
    view.hoverLocate = m_hoverLocate;
    view.continuousLocate = m_continuousLocate;
    view.selOpPrimary = m_selOpPrimary;
    view.selOpSecondary = m_selOpSecondary;
    view.selectorShape = m_selectorShape;
    view.SetEmbossed(m_graphicsStyle == 1);
    // Zoom and pan are pushed only once something has set them. Until then a view keeps its own
    // starting zoom.
    if (m_zoomKept) {
        view.SetZoomXScale(m_zoomX);
        view.SetZoomYScale(m_zoomY);
        view.SetPanX(m_panX);
        view.SetPanY(m_panY);
    }
}

// This requires m_view to be set. A parameter is kept when it differs from the value the view
// started with, or when no starting value was noted. Kept values are never removed here, so an
// earlier kept value survives a view that still shows its starting value.
void CKvBaseCOM::captureParameters() {
    KvBaseView& view = *m_view;
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (view.FindParameter(e->name) != nullptr) {
            KvVal now = view.GetParameter(e->name);
            const auto initial = m_initialParams.find(e->name);
            if (initial == m_initialParams.end() || !(initial->second == now)) {
                m_keptParams[e->name] = std::move(now);
            }
        }
    }
    m_zoomX = view.ZoomXScale();
    m_zoomY = view.ZoomYScale();
    m_panX = view.PanX();
    m_panY = view.PanY();
    // Once m_zoomKept is true it stays true. It also becomes true when the view holds any zoom
    // other than 1 or any pan other than 0, which marks the zoom as worth giving to the next view.
    m_zoomKept = m_zoomKept || m_zoomX != 1.0 || m_zoomY != 1.0 || m_panX != 0 || m_panY != 0;
}

KvTable* CKvBaseCOM::boundTable() const {
    // The table is looked up in the pool by name on each call. A bound name the pool does not hold
    // gives null.
    return HasBoundName(0) ? m_pool->FindTable(BoundName(0)) : nullptr;
}

// ---- Parameters and slots ----

const char* CKvBaseCOM::ParamName(DISPID dispid) const noexcept {
    // The map ends at an entry with a null name, and a null map finds nothing. The first entry
    // with the member id wins.
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (e->dispid == dispid) {
            return e->name;
        }
    }
    return nullptr;
}

HRESULT CKvBaseCOM::getParam(DISPID dispid, KvVal& value) {
    const char* name = ParamName(dispid);
    if (name == nullptr) {
        return Fail(E_INVALIDARG, "No view parameter has the member id " + std::to_string(dispid));
    }
    // The value comes from the view when it has the parameter, else from the kept values, else
    // from InitialParameter, and finally 0.
    if (m_view != nullptr && m_view->FindParameter(name) != nullptr) {
        value = m_view->GetParameter(name);
    } else if (const auto kept = m_keptParams.find(name); kept != m_keptParams.end()) {
        value = kept->second;
    } else if (!InitialParameter(name, value)) {
        value = KvVal(0);
    }
    return S_OK;
}

HRESULT CKvBaseCOM::putParam(DISPID dispid, const KvVal& value) {
    const char* name = ParamName(dispid);
    if (name == nullptr) {
        return Fail(E_INVALIDARG, "No view parameter has the member id " + std::to_string(dispid));
    }
    if (m_view != nullptr && m_view->FindParameter(name) != nullptr) {
        // SetParameter may throw. Then nothing is kept and the Guarded caller turns the exception
        // into an HRESULT.
        m_view->SetParameter(name, value);
    }
    // The value is kept even when the current view lacks the parameter, so a later view that has
    // it receives it in applyKept.
    m_keptParams[name] = value;
    Changed(dispid);
    return S_OK;
}

HRESULT CKvBaseCOM::GetProp(DISPID dispid, SHORT* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    return Guarded([&] {
        KvVal held;
        const HRESULT hr = getParam(dispid, held);
        if (SUCCEEDED(hr)) {
            const auto number = held.AsDouble();
            *value = number ? static_cast<SHORT>(std::clamp(*number, -32768.0, 32767.0)) : 0;
        }
        return hr;
    });
}

HRESULT CKvBaseCOM::GetProp(DISPID dispid, double* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    return Guarded([&] {
        KvVal held;
        const HRESULT hr = getParam(dispid, held);
        if (SUCCEEDED(hr)) {
            *value = held.AsDouble().value_or(0.0);
        }
        return hr;
    });
}

HRESULT CKvBaseCOM::PutProp(DISPID dispid, SHORT value) {
    // A SHORT is widened to int so the parameter is held as an integer rather than a double.
    return Guarded([&] { return putParam(dispid, KvVal(int{value})); });
}

HRESULT CKvBaseCOM::PutProp(DISPID dispid, double value) {
    return Guarded([&] { return putParam(dispid, KvVal(value)); });
}

HRESULT CKvBaseCOM::GetSlot(DISPID dispid, BSTR* field) {
    if (field == nullptr) {
        return E_POINTER;
    }
    return Guarded([&] {
        const char* name = ParamName(dispid);
        if (name == nullptr) {
            return Fail(E_INVALIDARG, "No data slot has the member id " + std::to_string(dispid));
        }
        if (m_view != nullptr) {
            // When the view has the slot, its bound field is answered, or an empty string when
            // unbound. Otherwise the kept binding is answered, and failing that an empty string.
            if (const int slot = m_view->FindSlot(name); slot >= 0) {
                const KvVariable* bound = m_view->SlotField(slot);
                return answer(bound != nullptr ? bound->Name() : std::string(), field);
            }
        }
        for (const PendingSlot& kept : m_keptSlots) {
            if (kept.slot == name) {
                return answer(kept.field, field);
            }
        }
        return answer(std::string(), field);
    });
}

HRESULT CKvBaseCOM::PutSlot(DISPID dispid, BSTR field, int) {
    return Guarded([&] {
        const char* name = ParamName(dispid);
        if (name == nullptr) {
            return Fail(E_INVALIDARG, "No data slot has the member id " + std::to_string(dispid));
        }
        const std::string fieldName = utf8(field);
        // As with parameters, the binding goes to the view when it has the slot and is also kept
        // for later views. The third argument is not used.
        if (m_view != nullptr && m_view->FindSlot(name) >= 0) {
            m_view->BindSlot(name, fieldName);
        }
        // Only one binding is kept per slot name; a second put replaces its field.
        auto kept = std::find_if(m_keptSlots.begin(), m_keptSlots.end(),
                                 [&](const PendingSlot& s) { return s.slot == name; });
        if (kept == m_keptSlots.end()) {
            m_keptSlots.push_back({name, fieldName});
        } else {
            kept->field = fieldName;
        }
        Changed(dispid);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::DoCommand(int which, std::string_view sopt, int iopt1, int iopt2) {
    return Guarded([&] {
        if (m_view == nullptr) {
            return Fail(E_FAIL, "There is no view to run command " + std::to_string(which));
        }
        const std::string text(sopt);
        // A zero from the view's Command counts as a command the view does not know.
        if (m_view->Command(which, KvCharStar(text.c_str()), iopt1, iopt2) == 0) {
            return Fail(E_INVALIDARG, "The view has no command " + std::to_string(which));
        }
        return S_OK;
    });
}

// ---- Generic view members ----

HRESULT CKvBaseCOM::get_ContinuousIndicate(VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    *on = boolOf(m_continuousIndicate);
    return S_OK;
}

HRESULT CKvBaseCOM::put_ContinuousIndicate(VARIANT_BOOL on) {
    // The view's flag is set directly, and setBool keeps the control's copy for the next view,
    // then redraws.
    if (m_view != nullptr) {
        m_view->continuousIndicate = on != VARIANT_FALSE;
    }
    return setBool(m_continuousIndicate, on, 112);
}

HRESULT CKvBaseCOM::get_HoverIndicate(VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    *on = boolOf(m_hoverIndicate);
    return S_OK;
}

HRESULT CKvBaseCOM::put_HoverIndicate(VARIANT_BOOL on) {
    if (m_view != nullptr) {
        m_view->hoverIndicate = on != VARIANT_FALSE;
    }
    return setBool(m_hoverIndicate, on, 307);
}

HRESULT CKvBaseCOM::get_HoverLocate(VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    *on = boolOf(m_hoverLocate);
    return S_OK;
}

HRESULT CKvBaseCOM::put_HoverLocate(VARIANT_BOOL on) {
    if (m_view != nullptr) {
        m_view->hoverLocate = on != VARIANT_FALSE;
    }
    return setBool(m_hoverLocate, on, 308);
}

HRESULT CKvBaseCOM::get_ContinuousLocate(VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    *on = boolOf(m_continuousLocate);
    return S_OK;
}

HRESULT CKvBaseCOM::put_ContinuousLocate(VARIANT_BOOL on) {
    if (m_view != nullptr) {
        m_view->continuousLocate = on != VARIANT_FALSE;
    }
    return setBool(m_continuousLocate, on, 309);
}

HRESULT CKvBaseCOM::get_FlickerFreeDrawing(VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    *on = boolOf(m_flickerFree);
    return S_OK;
}

HRESULT CKvBaseCOM::put_FlickerFreeDrawing(VARIANT_BOOL on) {
    // Only OnEraseBkgnd reads this; the view has no copy of it.
    return setBool(m_flickerFree, on, 310);
}

namespace {

bool isSelectionOp(LONG op) {
    // Selection modes run from Replace to Intersect in KvModifyTable's order. A put refuses
    // anything outside that range before changing anything.
    return op >= KvModifyTable::Replace && op <= KvModifyTable::Intersect;
}

bool isSelectorShape(LONG shape) {
    return shape >= KvSelector::Rectangle && shape <= KvSelector::CircleBrush;
}

} // namespace

HRESULT CKvBaseCOM::get_SelOpPrimary(LONG* op) {
    if (op == nullptr) {
        return E_POINTER;
    }
    *op = m_view != nullptr ? m_view->selOpPrimary : m_selOpPrimary;
    return S_OK;
}

HRESULT CKvBaseCOM::put_SelOpPrimary(LONG op) {
    if (!isSelectionOp(op)) {
        return Fail(E_INVALIDARG, "A selection mode is 0 to 4, not " + std::to_string(op));
    }
    m_selOpPrimary = op;
    if (m_view != nullptr) {
        m_view->selOpPrimary = op;
    }
    // This only marks the change, since a new selection mode alters nothing already drawn.
    PropertyChanged(255);
    return S_OK;
}

HRESULT CKvBaseCOM::get_SelOpSecondary(LONG* op) {
    if (op == nullptr) {
        return E_POINTER;
    }
    *op = m_view != nullptr ? m_view->selOpSecondary : m_selOpSecondary;
    return S_OK;
}

HRESULT CKvBaseCOM::put_SelOpSecondary(LONG op) {
    if (!isSelectionOp(op)) {
        return Fail(E_INVALIDARG, "A selection mode is 0 to 4, not " + std::to_string(op));
    }
    m_selOpSecondary = op;
    if (m_view != nullptr) {
        m_view->selOpSecondary = op;
    }
    PropertyChanged(256);
    return S_OK;
}

HRESULT CKvBaseCOM::get_SelectorShape(LONG* shape) {
    if (shape == nullptr) {
        return E_POINTER;
    }
    *shape = m_view != nullptr ? m_view->selectorShape : m_selectorShape;
    return S_OK;
}

HRESULT CKvBaseCOM::put_SelectorShape(LONG shape) {
    if (!isSelectorShape(shape)) {
        return Fail(E_INVALIDARG, "A selector shape is 0 to 4, not " + std::to_string(shape));
    }
    m_selectorShape = shape;
    if (m_view != nullptr) {
        m_view->selectorShape = shape;
    }
    PropertyChanged(257);
    return S_OK;
}

HRESULT CKvBaseCOM::runOnTable(const char* name, int command) {
    return Guarded([&] {
        // Works on the view's table when there is a view, else on the bound table found in the
        // pool. Each command runs inside a transaction named after it.
        KvTable* table = m_view != nullptr ? m_view->Table() : boundTable();
        if (table == nullptr) {
            return Fail(E_FAIL, "The control shows no table");
        }
        KvTransaction transaction(name);
        KvModifyTable modify(*table);
        switch (command) {
        case KvBaseView::CmdSelectAll:
            modify.SelectAll();
            break;
        case KvBaseView::CmdSelectNone:
            modify.SelectNone();
            break;
        case KvBaseView::CmdDeleteUnselected:
            modify.DeleteUnselected();
            break;
        case KvBaseView::CmdRestoreDeleted:
            modify.RestoreDeleted();
            break;
        // Any command not listed, CmdToggleSelection included, toggles the whole selection.
        default:
            modify.ToggleAll();
            break;
        }
        return S_OK;
    });
}

HRESULT CKvBaseCOM::SelectAll() {
    return runOnTable("Select All", KvBaseView::CmdSelectAll);
}

HRESULT CKvBaseCOM::SelectNone() {
    return runOnTable("Select None", KvBaseView::CmdSelectNone);
}

HRESULT CKvBaseCOM::DeleteUnselected() {
    return runOnTable("Delete Unselected", KvBaseView::CmdDeleteUnselected);
}

HRESULT CKvBaseCOM::RestoreDeleted() {
    return runOnTable("Restore Deleted", KvBaseView::CmdRestoreDeleted);
}

HRESULT CKvBaseCOM::ToggleSelected() {
    return runOnTable("Toggle Selection", KvBaseView::CmdToggleSelection);
}

HRESULT CKvBaseCOM::get_TableDeleteUI(VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    *on = boolOf(gTableDeleteUI.load());
    return S_OK;
}

HRESULT CKvBaseCOM::put_TableDeleteUI(VARIANT_BOOL on) {
    // gTableDeleteUI is one flag for the process, so a put on one control changes what every
    // control reports.
    gTableDeleteUI.store(on != VARIANT_FALSE);
    PropertyChanged(316);
    return S_OK;
}

HRESULT CKvBaseCOM::get_MissingLabel(BSTR* label) {
    return Guarded([&] { return answer(m_missingLabel, label); });
}

HRESULT CKvBaseCOM::put_MissingLabel(BSTR label) {
    return Guarded([&] {
        m_missingLabel = utf8(label);
        Changed(325);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_GraphicsStyle(LONG* style) {
    if (style == nullptr) {
        return E_POINTER;
    }
    *style = m_graphicsStyle;
    return S_OK;
}

HRESULT CKvBaseCOM::put_GraphicsStyle(LONG style) {
    // Only style 1 embosses the view; 0 and 2 both draw it flat.
    if (style < 0 || style > 2) {
        return Fail(E_INVALIDARG, "A graphics style is 0 (default), 1 (3D) or 2 (flat), not " +
                                      std::to_string(style));
    }
    m_graphicsStyle = style;
    if (m_view != nullptr) {
        m_view->SetEmbossed(style == 1);
    }
    Changed(326);
    return S_OK;
}

HRESULT CKvBaseCOM::get_ShowMissing(VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    *on = boolOf(m_showMissing);
    return S_OK;
}

HRESULT CKvBaseCOM::put_ShowMissing(VARIANT_BOOL on) {
    return setBool(m_showMissing, on, 327);
}

HRESULT CKvBaseCOM::Command(LONG which, BSTR sopt, LONG iopt1, LONG iopt2) {
    return DoCommand(which, utf8(sopt), iopt1, iopt2);
}

HRESULT CKvBaseCOM::get_ColorBy(BSTR* text) {
    return Guarded([&] { return answer(m_colorBy, text); });
}

// m_colorBy holds table and field names in pairs. Each pair whose table and field are both found
// colours the table by that field with the current scale, giving missing values the missing
// colour. Pairs no longer found, and an odd last name, are skipped without an error.
void CKvBaseCOM::recolor() {
    const std::vector<std::string> names = KvParseArgs::SplitFields(m_colorBy);
    KvTransaction transaction("Color By");
    for (std::size_t i = 0; i + 1 < names.size(); i += 2) {
        KvTable* table = m_pool->FindTable(names[i]);
        const KvRef<KvVariable> field = m_pool->FindField(names[i], names[i + 1], 0, false);
        if (table != nullptr && field) {
            KvColorScale::ColorBy(*table, *field, m_colorScale,
                                  m_colors.Color(KvResource::KVCOLOR_MISSING));
        }
    }
}

HRESULT CKvBaseCOM::put_ColorBy(BSTR text) {
    return Guarded([&] {
        const std::string given = utf8(text);
        const std::vector<std::string> names = KvParseArgs::SplitFields(given);
        // Every pair is checked before anything changes, so an odd count or an unknown field
        // leaves the colouring as it was.
        if (names.size() % 2 != 0) {
            return Fail(E_INVALIDARG,
                        "ColorBy takes pairs of a table and a field, not \"" + given + "\"");
        }
        for (std::size_t i = 0; i < names.size(); i += 2) {
            if (!m_pool->FindField(names[i], names[i + 1], 0, false)) {
                return Fail(E_INVALIDARG, "There is no field \"" + names[i + 1] +
                                              "\" in a table \"" + names[i] + "\"");
            }
        }
        if (names.empty()) {
            // No colouring any more: the tables coloured before lose their colours.
            const std::vector<std::string> before = KvParseArgs::SplitFields(m_colorBy);
            KvTransaction transaction("Color By");
            for (std::size_t i = 0; i + 1 < before.size(); i += 2) {
                if (KvTable* table = m_pool->FindTable(before[i])) {
                    KvModifyTable(*table).ColorAll(KvColor::nocolor);
                }
            }
        }
        // The names are stored in the form CollectFields gives, which recolor and get_ColorBy read
        // back.
        m_colorBy = names.empty() ? std::string() : KvParseArgs::CollectFields(names);
        recolor();
        Changed(37);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_ColorScale(LONG* scale) {
    if (scale == nullptr) {
        return E_POINTER;
    }
    *scale = m_colorScale;
    return S_OK;
}

HRESULT CKvBaseCOM::put_ColorScale(LONG scale) {
    // The scale is checked before anything changes, so a refused scale keeps the old colours.
    if (!KvColorScale::IsValid(scale)) {
        return Fail(E_INVALIDARG, "There is no colour scale " + std::to_string(scale));
    }
    return Guarded([&] {
        m_colorScale = scale;
        recolor();
        Changed(38);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_ZoomScale(double* zoom) {
    if (zoom == nullptr) {
        return E_POINTER;
    }
    *zoom = m_view != nullptr ? m_view->ZoomScale() : m_zoomX;
    return S_OK;
}

HRESULT CKvBaseCOM::put_ZoomScale(double zoom) {
    // The value is checked before any change, so a refused zoom leaves both the view and the kept
    // zoom as they were.
    if (!isFinitePositive(zoom)) {
        return Fail(E_INVALIDARG, "A zoom scale must be greater than 0");
    }
    return Guarded([&] {
        if (m_view != nullptr) {
            m_view->SetZoomScale(zoom);
        }
        // A single zoom sets both axes, so ZoomXScale and ZoomYScale then read back the same
        // value.
        m_zoomX = m_zoomY = zoom;
        m_zoomKept = true;
        Changed(39);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_PanX(LONG* pixels) {
    if (pixels == nullptr) {
        return E_POINTER;
    }
    *pixels = static_cast<LONG>(m_view != nullptr ? m_view->PanX() : m_panX);
    return S_OK;
}

HRESULT CKvBaseCOM::put_PanX(LONG pixels) {
    return Guarded([&] {
        if (m_view != nullptr) {
            m_view->SetPanX(pixels);
        }
        m_panX = pixels;
        // Setting a pan marks the zoom as kept, so the next view is given both pan and zoom.
        m_zoomKept = true;
        Changed(40);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_PanY(LONG* pixels) {
    if (pixels == nullptr) {
        return E_POINTER;
    }
    *pixels = static_cast<LONG>(m_view != nullptr ? m_view->PanY() : m_panY);
    return S_OK;
}

HRESULT CKvBaseCOM::put_PanY(LONG pixels) {
    return Guarded([&] {
        if (m_view != nullptr) {
            m_view->SetPanY(pixels);
        }
        m_panY = pixels;
        m_zoomKept = true;
        Changed(41);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_ZoomXScale(double* zoom) {
    if (zoom == nullptr) {
        return E_POINTER;
    }
    *zoom = m_view != nullptr ? m_view->ZoomXScale() : m_zoomX;
    return S_OK;
}

HRESULT CKvBaseCOM::put_ZoomXScale(double zoom) {
    if (!isFinitePositive(zoom)) {
        return Fail(E_INVALIDARG, "A zoom scale must be greater than 0");
    }
    return Guarded([&] {
        if (m_view != nullptr) {
            m_view->SetZoomXScale(zoom);
        }
        m_zoomX = zoom;
        m_zoomKept = true;
        Changed(252);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_ZoomYScale(double* zoom) {
    if (zoom == nullptr) {
        return E_POINTER;
    }
    *zoom = m_view != nullptr ? m_view->ZoomYScale() : m_zoomY;
    return S_OK;
}

HRESULT CKvBaseCOM::put_ZoomYScale(double zoom) {
    if (!isFinitePositive(zoom)) {
        return Fail(E_INVALIDARG, "A zoom scale must be greater than 0");
    }
    return Guarded([&] {
        if (m_view != nullptr) {
            m_view->SetZoomYScale(zoom);
        }
        m_zoomY = zoom;
        m_zoomKept = true;
        Changed(253);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_Window(LONG* window) {
    if (window == nullptr) {
        return E_POINTER;
    }
    *window = static_cast<LONG>(reinterpret_cast<std::intptr_t>(m_window));
    return S_OK;
}

HRESULT CKvBaseCOM::get_Font(IDispatch** font) {
    if (font == nullptr) {
        return E_POINTER;
    }
    *font = nullptr;
    // No font is held: a get answers null and a put is accepted and ignored.
    return S_OK;
}

HRESULT CKvBaseCOM::put_Font(IDispatch*) {
    return S_OK;
}

// ---- Colours ----

DISPID CKvBaseCOM::ColorDispid(KvResource::ColorKey key) noexcept {
    // One member id per colour key, in key order. A key outside the table gives DISPID_UNKNOWN.
    static constexpr DISPID kIds[KvResource::kColorCount] = {85, 86,  87,  88,  89,  90,  91,
                                                             92, 232, 233, 260, 261, 262, 263};
    return key >= 0 && key < KvResource::kColorCount ? kIds[key] : DISPID_UNKNOWN;
}

HRESULT CKvBaseCOM::get_ElemColor(KvResource::ColorKey key, BSTR* color) {
    return Guarded([&] { return answer(m_colors.Color(key).ToString(), color); });
}

HRESULT CKvBaseCOM::put_ElemColor(KvResource::ColorKey key, BSTR color) {
    return Guarded([&] {
        const std::string text = utf8(color);
        const auto parsed = KvColor::Parse(text);
        if (!parsed) {
            return Fail(E_INVALIDARG,
                        "The colour \"" + text + "\" is not of the form 0xRRGGBB (six hex digits)");
        }
        m_colors.Set(key, *parsed);
        // recolor uses the missing colour, so changing that colour recolours the coloured tables
        // at once.
        if (key == KvResource::KVCOLOR_MISSING) {
            recolor();
        }
        Changed(ColorDispid(key));
        return S_OK;
    });
}

// ---- Files, data browser and help ----

std::string CKvBaseCOM::resolveFile(const std::string& name) const {
    // A control marked untrusted sends names through KvDataFolder::Resolve; otherwise a name is
    // used as given.
    return m_untrusted ? KvDataFolder::Resolve(name) : name;
}

HRESULT CKvBaseCOM::get_Files(BSTR* files) {
    return Guarded([&] {
        return answer(m_files.empty() ? std::string() : KvParseArgs::CollectFields(m_files), files);
    });
}

HRESULT CKvBaseCOM::put_Files(BSTR files) {
    return Guarded([&] {
        const std::vector<std::string> names = KvParseArgs::SplitFields(utf8(files));
        // Every name is checked before the first file is read.
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            paths.push_back(resolveFile(name));
        }
        // A name already listed is loaded again but not listed twice. If a load throws part way,
        // the files loaded before it stay loaded and listed.
        for (std::size_t i = 0; i < names.size(); ++i) {
            m_pool->Load(paths[i]);
            if (std::find(m_files.begin(), m_files.end(), names[i]) == m_files.end()) {
                m_files.push_back(names[i]);
            }
        }
        PropertyChanged(48);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_HelpFileName(BSTR* name) {
    return Guarded([&] { return answer(m_helpFile, name); });
}

HRESULT CKvBaseCOM::put_HelpFileName(BSTR name) {
    return Guarded([&] {
        const std::string given = utf8(name);
        if (!given.empty()) {
            resolveFile(given);
        }
        // The resolved path is not kept; m_helpFile holds the name as it was given.
        m_helpFile = given;
        PropertyChanged(315);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_BrowserScript(BSTR* script) {
    return Guarded([&] { return answer(m_browserScript, script); });
}

HRESULT CKvBaseCOM::put_BrowserScript(BSTR script) {
    return Guarded([&] {
        // The script is stored in the form Protect returns, and get_BrowserScript answers that
        // stored form.
        m_browserScript = KvSecretStore::Protect(utf8(script));
        PropertyChanged(323);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_BrowserComponent(BSTR* progId) {
    return Guarded([&] { return answer(m_browserComponent, progId); });
}

void CKvBaseCOM::SetBrowserFactory(BrowserFactory factory) {
    std::lock_guard lock(gFactoryLock);
    gBrowserFactory = std::move(factory);
}

HRESULT CKvBaseCOM::put_BrowserComponent(BSTR progId) {
    return Guarded([&] {
        const std::string given = utf8(progId);
        // The old browser is dropped and the new name is kept before anything can fail. A failure
        // therefore leaves no browser but keeps the name.
        m_browser = nullptr;
        m_browserComponent = given;
        PropertyChanged(324);
        // An untrusted control, an empty name or no registered factory leaves the control without
        // a browser, and this still succeeds.
        if (m_untrusted || given.empty()) {
            return S_OK;
        }
        BrowserFactory factory;
        {
            std::lock_guard lock(gFactoryLock);
            // The factory is copied under the lock and called after it, so the lock is not held
            // while a component is made.
            factory = gBrowserFactory;
        }
        if (!factory) {
            return S_OK;
        }
        CComPtr<IUnknown> made;
        const HRESULT hr = factory(given, &made);
        if (FAILED(hr)) {
            return Fail(hr, "The data browser component \"" + given + "\" could not be made");
        }
        m_browser = made;
        return S_OK;
    });
}

// ---- Pictures and items ----

HRESULT CKvBaseCOM::get_Picture(IDispatch** picture) {
    if (picture == nullptr) {
        return E_POINTER;
    }
    *picture = nullptr;
    return Guarded([&] {
        if (m_view == nullptr) {
            return Fail(E_FAIL, "There is no view to take a picture of");
        }
        int width = kPictureWidth;
        int height = kPictureHeight;
        // The picture takes the window's client size when there is a window and its area is not
        // empty; otherwise it is 400 by 300.
        RECT client{};
        if (m_window != nullptr && GetClientRect(m_window, &client) && client.right > 0 &&
            client.bottom > 0) {
            width = client.right;
            height = client.bottom;
        }
        KvBaseView& view = *m_view;
        KvImage image;
        {
            // The control's colours are in force only while the picture renders. They end before
            // the view is laid out again.
            KvViewColors::Scope colors(m_colors);
            image = KvPicture::Render(view, width, height, [&](KvWindow&) {
                view.Layout();
                view.DrawView(RECT{0, 0, width, height});
            });
        }
        // The picture pass laid the view out at the picture's size, so it is laid out again
        // afterwards.
        view.Layout();
        IKvPictureDisp* made = nullptr;
        const HRESULT hr =
            KvPictureObject::Create(std::move(image), m_untrusted, *ControlClsid(), &made);
        *picture = made;
        return hr;
    });
}

HRESULT CKvBaseCOM::put_Picture(IDispatch*) {
    return Fail(CTL_E_SETNOTSUPPORTED, "The picture is made from the view and cannot be set");
}

HRESULT CKvBaseCOM::ItemsAt(LONG x, LONG y, IDispatch** items) {
    if (items == nullptr) {
        return E_POINTER;
    }
    *items = nullptr;
    return Guarded([&] {
        std::vector<int> rows;
        std::string table = BoundName(0);
        // Without a view the items list is empty but still names the bound table. With a view, the
        // view's own table name is used when it has one.
        if (m_view != nullptr) {
            int count = 0;
            m_view->ItemAt(x, y, &count, &rows);
            if (m_view->Table() != nullptr) {
                table = m_view->Table()->Name();
            }
        }
        IKvDataItems* made = nullptr;
        const HRESULT hr = KvDataItems::Create(table, std::move(rows), &made);
        *items = made;
        return hr;
    });
}

// ---- The 3D store ----

HRESULT CKvBaseCOM::get_Is3D(VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    *on = boolOf(m_3d.is3D);
    return S_OK;
}

// KV_STORE_GET answers a store member. KV_STORE_BOOL defines both get and put, and its put goes
// through setBool, so any nonzero value is true and the view repaints.
#define KV_STORE_GET(name, member, type)                                                           \
    HRESULT CKvBaseCOM::get_##name(type* value) {                                                  \
        if (value == nullptr) {                                                                    \
            return E_POINTER;                                                                      \
        }                                                                                          \
        *value = member;                                                                           \
        return S_OK;                                                                               \
    }
#define KV_STORE_BOOL(name, member, dispid)                                                        \
    HRESULT CKvBaseCOM::get_##name(VARIANT_BOOL* value) {                                          \
        if (value == nullptr) {                                                                    \
            return E_POINTER;                                                                      \
        }                                                                                          \
        *value = boolOf(member);                                                                   \
        return S_OK;                                                                               \
    }                                                                                              \
    HRESULT CKvBaseCOM::put_##name(VARIANT_BOOL value) {                                           \
        return setBool(member, value, dispid);                                                     \
    }
// A put that checks its value through the store; a refused value changes nothing.
#define KV_STORE_PUT(name, type, dispid, statement)                                                \
    HRESULT CKvBaseCOM::put_##name(type value) {                                                   \
        return Guarded([&] {                                                                       \
            statement;                                                                             \
            Changed(dispid);                                                                       \
            return S_OK;                                                                           \
        });                                                                                        \
    }

// The store's Set functions check their values. A throw from one is turned into an HRESULT by
// Guarded and skips Changed. Plain assignments accept any value.
KV_STORE_GET(Projection, m_3d.projection, LONG)
KV_STORE_PUT(Projection, LONG, 146, m_3d.SetProjection(value))
KV_STORE_BOOL(BackWalls, m_3d.backWalls, 147)
KV_STORE_BOOL(Transparent, m_3d.transparent, 137)
KV_STORE_BOOL(ColorUnselected, m_3d.colorUnselected, 138)
KV_STORE_GET(Alpha, m_3d.alpha, double)
KV_STORE_PUT(Alpha, double, 139, m_3d.SetAlpha(value))
KV_STORE_GET(ScaleFactor, m_3d.scaleFactor, double)
KV_STORE_PUT(ScaleFactor, double, 140, m_3d.SetScaleFactor(value))
KV_STORE_GET(TranslateX, m_3d.translateX, double)
KV_STORE_PUT(TranslateX, double, 141, m_3d.translateX = value)
KV_STORE_GET(TranslateY, m_3d.translateY, double)
KV_STORE_PUT(TranslateY, double, 142, m_3d.translateY = value)
KV_STORE_GET(RotateX, m_3d.rotateX, double)
KV_STORE_PUT(RotateX, double, 143, m_3d.rotateX = value)
KV_STORE_GET(RotateY, m_3d.rotateY, double)
KV_STORE_PUT(RotateY, double, 144, m_3d.rotateY = value)
KV_STORE_GET(RotateZ, m_3d.rotateZ, double)
KV_STORE_PUT(RotateZ, double, 145, m_3d.rotateZ = value)
KV_STORE_GET(RangeX, m_3d.rangeX, double)
KV_STORE_PUT(RangeX, double, 134, m_3d.SetRange(m_3d.rangeX, value))
KV_STORE_GET(RangeY, m_3d.rangeY, double)
KV_STORE_PUT(RangeY, double, 135, m_3d.SetRange(m_3d.rangeY, value))
KV_STORE_GET(RangeZ, m_3d.rangeZ, double)
KV_STORE_PUT(RangeZ, double, 136, m_3d.SetRange(m_3d.rangeZ, value))
KV_STORE_BOOL(EasterEgg, m_3d.easterEgg, 278)
KV_STORE_GET(Precision3D, m_3d.precision, LONG)
KV_STORE_PUT(Precision3D, LONG, 279, m_3d.SetPrecision(value))
KV_STORE_PUT(Mouse3D, BSTR, 280, m_3d.SetMouseText(utf8(value)))
KV_STORE_GET(LightAmbient, m_3d.lightAmbient, double)
KV_STORE_PUT(LightAmbient, double, 317, m_3d.SetLight(m_3d.lightAmbient, value))
KV_STORE_GET(LightDiffuse, m_3d.lightDiffuse, double)
KV_STORE_PUT(LightDiffuse, double, 318, m_3d.SetLight(m_3d.lightDiffuse, value))
KV_STORE_GET(LightSpecular, m_3d.lightSpecular, double)
KV_STORE_PUT(LightSpecular, double, 319, m_3d.SetLight(m_3d.lightSpecular, value))
KV_STORE_PUT(Average, BSTR, 328, m_3d.SetAverage(utf8(value)))
KV_STORE_PUT(Equation, BSTR, 329, m_3d.equation = utf8(value))
KV_STORE_GET(CalcOption, m_3d.calcOption, LONG)
KV_STORE_PUT(CalcOption, LONG, 330, m_3d.SetCalcOption(value))
KV_STORE_BOOL(ModifyWeightName, m_3d.modifyWeightName, 331)

#undef KV_STORE_GET
#undef KV_STORE_BOOL
#undef KV_STORE_PUT

HRESULT CKvBaseCOM::get_Mouse3D(BSTR* bindings) {
    return Guarded([&] { return answer(m_3d.MouseText(), bindings); });
}

HRESULT CKvBaseCOM::BindMouse3D(LONG key, LONG function) {
    return Guarded([&] {
        // A key or function the store refuses throws, and Guarded reports it without calling
        // Changed.
        m_3d.BindMouse(key, function);
        Changed(280);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::BindMouseReport3D(LONG key, LONG* function) {
    if (function == nullptr) {
        return E_POINTER;
    }
    return Guarded([&] {
        *function = m_3d.MouseBinding(key);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_Average(BSTR* triples) {
    return Guarded([&] { return answer(m_3d.average, triples); });
}

HRESULT CKvBaseCOM::get_Equation(BSTR* equation) {
    return Guarded([&] { return answer(m_3d.equation, equation); });
}

// ---- Window messages ----

bool CKvBaseCOM::OnCreate(HWND window) {
    m_window = window;
    // A failed Manufacture is not reported here, and the window is still created.
    Manufacture();
    return true;
}

bool CKvBaseCOM::OnDraw() {
    // The control's colours are in force for both the view's paint and the blank fill.
    KvViewColors::Scope colors(m_colors);
    if (m_view != nullptr) {
        m_view->Paint();
        return true;
    }
    // Without a view the window shows the control's background.
    KvWindow blank(m_window);
    blank.PaintWindow([&](const RECT& area) {
        blank.ForeColor(m_colors.Color(KvResource::KVCOLOR_BACKGROUND));
        blank.FillRect(area.left, area.top, area.right - area.left, area.bottom - area.top);
    });
    return true;
}

// The new size is not used here; the view lays itself out again and repaints fully.
bool CKvBaseCOM::OnResize(int, int) {
    if (m_view != nullptr) {
        m_view->Layout();
        m_view->ExposeAll(true);
    }
    return true;
}

bool CKvBaseCOM::OnKeyDown(WPARAM wParam, LPARAM lParam) {
    return m_view != nullptr && m_view->HandleMessage(WM_KEYDOWN, wParam, lParam);
}

bool CKvBaseCOM::OnKeyUp(WPARAM wParam, LPARAM lParam) {
    return m_view != nullptr && m_view->HandleMessage(WM_KEYUP, wParam, lParam);
}

bool CKvBaseCOM::OnUser(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        const auto id = static_cast<int>(wParam);
        // OnMenuItem returning 0 means the item was not handled, and the base class always returns
        // 0.
        return id >= kFirstControlItem && id <= kLastControlItem && OnMenuItem(id) != 0;
    }
    // A click gives the control the keyboard focus before the view sees it.
    if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) && m_window != nullptr &&
        GetFocus() != m_window) {
        SetFocus(m_window);
    }
    return m_view != nullptr && m_view->HandleMessage(message, wParam, lParam);
}

bool CKvBaseCOM::OnMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Messages above WM_USER do not go to the view. The result is set to 0 before the view sees
    // the message.
    if (m_view == nullptr || message > WM_USER) {
        return false;
    }
    KvViewColors::Scope colors(m_colors);
    result = 0;
    return m_view->HandleMessage(message, wParam, lParam);
}

bool CKvBaseCOM::OnFocus() {
    Redraw();
    return true;
}

bool CKvBaseCOM::OnEraseBkgnd(LRESULT& result) {
    // A view paints its whole window, so erasing first would only flicker.
    if (m_flickerFree && m_view != nullptr) {
        // Returning 1 tells Windows the background has been erased.
        result = 1;
        return true;
    }
    return false;
}

bool CKvBaseCOM::OnDestroy() {
    // The view is dropped with the window, its changed parameters captured, so a later OnCreate
    // builds it again with the same settings.
    DeleteView();
    m_window = nullptr;
    return true;
}

bool CKvBaseCOM::OnPalette(UINT, LRESULT& result) {
    // Colours are true colours here: there is no palette to realise, only a redraw.
    Redraw();
    result = 0;
    return true;
}
