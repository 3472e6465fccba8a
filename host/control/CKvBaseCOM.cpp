// The control base's construction and settings, its error reports, the view's lifetime, the
// drawing properties and the window messages; the other members live in the
// CKvBaseCOM<Concern>.cpp files beside this one.
//
// Contents: construction and settings; errors; view lifetime; drawing; window messages.
#include "host/control/CKvBaseCOM.h"

#include "host/control/CKvBaseCOMDetail.h"
#include "host/draw/KvWindow.h"
#include "host/text/KvFormat.h"
#include "host/text/KvReportException.h"
#include "host/text/KvResourceLibrary.h"
#include "host/view/KvBaseView.h"
#include "platform/win/InputState.h"
#include "platform/win/WinMessages.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace kv_base_com_detail;

namespace {

// OnUser hands only WM_USER ids in this inclusive range, 1801 through 1849, to OnMenuItem; any
// other id is reported unhandled and never reaches the view.
constexpr int kFirstControlItem = 1801;
constexpr int kLastControlItem = 1849;

// The properties behind a view's own zoom and pan parameters: ZoomScale reads the X zoom.
std::vector<DISPID> zoomDispids(std::string_view parameter) {
    // Maps a zoom or pan parameter to the DISPIDs of the properties that read it. Param_ZoomX
    // yields two, because ZoomScale reports the X zoom as well, so a change to it notifies both
    // ZoomXScale and ZoomScale. Any other name yields an empty list.
    if (parameter == KvBaseView::Param_ZoomX) {
        return {kZoomXScale, kZoomScale};
    }
    if (parameter == KvBaseView::Param_ZoomY) {
        return {kZoomYScale};
    }
    if (parameter == KvBaseView::Param_PanX) {
        return {kPanX};
    }
    if (parameter == KvBaseView::Param_PanY) {
        return {kPanY};
    }
    return {};
}

// Appends only when absent, in first-seen order, so a sink hears each DISPID once per batch even
// when a map entry and a zoom parameter both lead to it.
void addOnce(std::vector<DISPID>& dispids, DISPID dispid) {
    if (std::find(dispids.begin(), dispids.end(), dispid) == dispids.end()) {
        dispids.push_back(dispid);
    }
}

} // namespace

// ---- Construction and settings ----

CKvBaseCOM::CKvBaseCOM(IKvView4* face, HWND& window)
    : m_face(face), m_window(window), m_pool(&CKvDataPoolClient::Default()) {}

// Deletes the view directly, without ViewGoing or capturing its parameters as DeleteView does.
CKvBaseCOM::~CKvBaseCOM() {
    delete m_view;
}

void CKvBaseCOM::SetControlSettings(const KvParamMapEntry* paramMap, int allowedTypes,
                                    std::array<int, 4> fieldSelection, int textId,
                                    std::string_view fallback, int resourceNumber) {
    // The map is held as a pointer, so it must outlive the control; its walks stop at the entry
    // whose name is null.
    m_paramMap = paramMap;
    m_allowedTypes = allowedTypes;
    m_fieldSelection = fieldSelection;
    const std::string text = KvResourceText(textId, fallback);
    // The cap is sizeof m_text - 1 = 49 bytes, which leaves room for the terminator.
    std::size_t length = std::min(text.size(), sizeof m_text - 1);
    // Cut before a partial UTF-8 character.
    while (length > 0 && length < text.size() &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        // Steps back while the cut byte is a UTF-8 continuation byte (10xxxxxx). For example, a
        // 60-byte text whose byte 49 continues a character begun at byte 48 is cut to 48 bytes. A
        // text that fits whole is never shortened, because the loop also requires length <
        // text.size().
        --length;
    }
    std::memcpy(m_text, text.data(), length);
    m_text[length] = '\0';
    m_resourceNumber = resourceNumber;
}

void CKvBaseCOM::DescribeView(std::string&, std::string&) {}

void CKvBaseCOM::PropertyChanged(DISPID) {
    // This flag is read by IsModified only when the face has neither persistence interface.
    m_changed = true;
}

int CKvBaseCOM::OnMenuItem(int) {
    return 0;
}

bool CKvBaseCOM::InitialParameter(const char*, KvVal&) {
    return false;
}

void CKvBaseCOM::ViewMade() {}

void CKvBaseCOM::ViewGoing() {}

// IPersistStreamInit is asked first, then IPersistStorage, and the first one found decides.
// IsDirty answers S_OK for dirty, so S_FALSE or an error reads as clean.
bool CKvBaseCOM::IsModified() const {
    CComPtr<IPersistStreamInit> stream;
    if (SUCCEEDED(
            m_face->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&stream)))) {
        return stream->IsDirty() == S_OK;
    }
    CComPtr<IPersistStorage> storage;
    if (SUCCEEDED(
            m_face->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&storage)))) {
        return storage->IsDirty() == S_OK;
    }
    return m_changed;
}

// ---- Errors ----

HRESULT CKvBaseCOM::Fail(HRESULT hr, int textId, std::string_view fallback,
                         std::initializer_list<KvVal> values) {
    // The resource text, or the fallback, is filled with the values and reported under the
    // control's CLSID and IID.
    return KvReportError(*ControlClsid(), *ControlIid(), hr,
                         KvPrintF(KvResourceText(textId, fallback), values));
}

// Must run inside a catch handler, because the bare throw rethrows the exception being handled.
// std::bad_alloc is caught before std::exception, which it derives from, so it maps to
// E_OUTOFMEMORY rather than E_UNEXPECTED.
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

void CKvBaseCOM::Changed(DISPID dispid) {
    PropertyChanged(dispid);
    Redraw();
}

void CKvBaseCOM::Redraw() {
    if (m_view != nullptr) {
        m_view->ExposeAll(true);
    }
}

HRESULT CKvBaseCOM::setBool(bool& member, VARIANT_BOOL value, DISPID dispid) {
    // Any non-zero VARIANT_BOOL turns the member on, not only VARIANT_TRUE.
    member = value != VARIANT_FALSE;
    Changed(dispid);
    return S_OK;
}

HRESULT CKvBaseCOM::setViewFlag(bool KvBaseView::*flag, bool& member, VARIANT_BOOL value,
                                DISPID dispid) {
    // The member is set even without a view, so the value is kept until one exists.
    if (m_view != nullptr) {
        m_view->*flag = value != VARIANT_FALSE;
    }
    return setBool(member, value, dispid);
}

// ---- View lifetime ----

void CKvBaseCOM::SetView(KvBaseView* view) {
    // Handing in the current view again must not reach DeleteView, which would delete the object
    // being handed in.
    if (view == m_view) {
        return;
    }
    DeleteView();
    if (view == nullptr) {
        return;
    }
    // Owns the view while the kept values are applied, so a throw from either call deletes it.
    // m_view is still null here, so notifications the view sends meanwhile are ignored by
    // ViewParametersChanged.
    std::unique_ptr<KvBaseView> made(view);
    applyKept(*made);
    showColorField(*made);
    m_view = made.release();
    // The connection pointer tracks m_view; each place that clears m_view clears it as well.
    m_viewConnection = m_view;
    try {
        ViewMade();
    } catch (...) {
        // The view is detached before deletion so m_view never points at freed memory; the
        // exception then goes on to the caller.
        KvBaseView* failed = std::exchange(m_view, nullptr);
        m_viewConnection = nullptr;
        delete failed;
        throw;
    }
    // Records what each map parameter accepts in this view, for checking puts later while no view
    // exists.
    learnRules(*m_view);
    Redraw();
}

HRESULT CKvBaseCOM::Manufacture() {
    // Guarded turns throws from DeleteView or ManufactureView into an HRESULT. Without a bound
    // table name (element 0) the control stays viewless and answers S_OK.
    return Guarded([&] {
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
    // ViewGoing runs while the view still exists; its parameters are then captured so the next
    // view gets them back.
    ViewGoing();
    captureParameters(*m_view);
    // Cleared before the delete, so notifications the view sends while being destroyed fail the
    // &view != m_view test.
    KvBaseView* going = std::exchange(m_view, nullptr);
    m_viewConnection = nullptr;
    delete going;
}

void CKvBaseCOM::ViewParametersChanged(const KvBaseView& view, const KvSet<const char*>& names) {
    if (&view != m_view) {
        return;
    }
    std::vector<DISPID> changed;
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (names.Contains(e->name)) {
            addOnce(changed, e->dispid);
        }
    }
    // Zoom and pan names go through zoomDispids whether or not the map lists them. For example,
    // names {Param_ZoomX, Param_PanY} give kZoomXScale, kZoomScale, kPanY, each added once.
    for (const char* zoom : {KvBaseView::Param_ZoomX, KvBaseView::Param_ZoomY,
                             KvBaseView::Param_PanX, KvBaseView::Param_PanY}) {
        if (names.Contains(zoom)) {
            for (const DISPID dispid : zoomDispids(zoom)) {
                addOnce(changed, dispid);
            }
        }
    }
    tell(changed);
}

void CKvBaseCOM::ViewSlotChanged(const KvBaseView& view, const char* slot) {
    if (&view != m_view || slot == nullptr) {
        return;
    }
    std::vector<DISPID> changed;
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        // Matches the slot name exactly; every map entry with that name contributes its DISPID.
        if (std::string_view(e->name) == slot) {
            addOnce(changed, e->dispid);
        }
    }
    tell(changed);
}

// While changeInView runs, m_heard collects DISPIDs so they can be told in order afterwards;
// otherwise each goes straight to PropertyChanged.
void CKvBaseCOM::tell(const std::vector<DISPID>& dispids) {
    for (const DISPID dispid : dispids) {
        if (m_heard != nullptr) {
            addOnce(*m_heard, dispid);
        } else {
            PropertyChanged(dispid);
        }
    }
}

// The outer collector is saved and restored by others(), so a nested call collects only its own
// reports and then tells them into the outer list. Example: own = {kZoomXScale, kZoomScale} and
// the view reports kZoomXScale and kPanX. Own is told first, then kPanX, each once.
void CKvBaseCOM::changeInView(std::initializer_list<DISPID> own,
                              const std::function<void()>& change) {
    std::vector<DISPID> heard;
    std::vector<DISPID>* const outer = std::exchange(m_heard, &heard);
    const auto others = [&] {
        m_heard = outer;
        std::erase_if(heard, [&](DISPID dispid) {
            return std::find(own.begin(), own.end(), dispid) != own.end();
        });
        return heard;
    };
    try {
        change();
    } catch (...) {
        // What the view reported changed before it refused is told all the same.
        tell(others());
        // On failure only the other reported properties are told; own is not, and there is no
        // redraw.
        throw;
    }
    const std::vector<DISPID> alsoChanged = others();
    tell(std::vector<DISPID>(own));
    tell(alsoChanged);
    Redraw();
}

KvTable* CKvBaseCOM::boundTable() const {
    // Null when no table name is bound; otherwise whatever the pool finds for that name.
    return HasBoundName(0) ? m_pool->FindTable(BoundName(0)) : nullptr;
}

// ---- Drawing ----

HRESULT CKvBaseCOM::get_FlickerFreeDrawing(VARIANT_BOOL* on) {
    return giveBool(m_flickerFree, on);
}

HRESULT CKvBaseCOM::put_FlickerFreeDrawing(VARIANT_BOOL on) {
    return setBool(m_flickerFree, on, 310);
}

HRESULT CKvBaseCOM::get_MissingLabel(BSTR* label) {
    return Guarded([&] { return answer(m_missingLabel, label); });
}

HRESULT CKvBaseCOM::put_MissingLabel(BSTR label) {
    return Guarded([&] {
        // The conversion may throw; Guarded then reports it and the kept label is unchanged.
        m_missingLabel = utf8(label);
        if (m_view != nullptr) {
            m_view->SetMissingLabel(m_missingLabel);
        }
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
    // Only 0, 1 and 2 are accepted; any other value is reported and changes nothing.
    if (style < 0 || style > 2) {
        return Fail(E_INVALIDARG, 8409,
                    "?A graphics style is 0 (default), 1 (3D) or 2 (flat), not %1%",
                    {KvVal(style)});
    }
    m_graphicsStyle = style;
    if (m_view != nullptr) {
        // Only style 1 embosses, so styles 0 and 2 both draw the view flat.
        m_view->SetEmbossed(style == 1);
    }
    Changed(326);
    return S_OK;
}

HRESULT CKvBaseCOM::get_ShowMissing(VARIANT_BOOL* on) {
    return giveBool(m_showMissing, on);
}

HRESULT CKvBaseCOM::put_ShowMissing(VARIANT_BOOL on) {
    return Guarded([&] {
        // The view is set before setBool so that its redraw shows the new state. If the view
        // throws, the member keeps its old value.
        if (m_view != nullptr) {
            m_view->SetShowMissing(on != VARIANT_FALSE);
        }
        return setBool(m_showMissing, on, 327);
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
    return S_OK;
}

HRESULT CKvBaseCOM::put_Font(IDispatch*) {
    return S_OK;
}

// ---- Window messages ----

bool CKvBaseCOM::OnCreate(HWND window) {
    // Writes through the reference, so the owner's window handle is updated too. If no view is
    // built, OnDraw paints the background.
    m_window = window;
    Manufacture();
    return true;
}

bool CKvBaseCOM::OnDraw() {
    KvViewColors::Scope colors(m_colors);
    if (m_view != nullptr) {
        m_view->Paint();
        return true;
    }
    // Without a view the window shows the control's background.
    KvWindow blank(m_window);
    blank.PaintWindow([&](const RECT& area) {
        blank.ForeColor(m_colors.Color(KvResource::KVCOLOR_BACKGROUND));
        // Converts the RECT's edges to the width and height FillRect takes.
        blank.FillRect(area.left, area.top, area.right - area.left, area.bottom - area.top);
    });
    return true;
}

bool CKvBaseCOM::OnResize(int, int) {
    if (m_view != nullptr) {
        // Lays the view out for the new size before exposing it for repainting.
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
        return id >= kFirstControlItem && id <= kLastControlItem && OnMenuItem(id) != 0;
    }
    // A mouse click first takes keyboard focus for the control's window; the view still receives
    // the message.
    if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) && m_window != nullptr &&
        GetFocus() != m_window) {
        SetFocus(m_window);
    }
    return m_view != nullptr && m_view->HandleMessage(message, wParam, lParam);
}

bool CKvBaseCOM::OnMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Messages above WM_USER, other than the view's own message, go to default handling; WM_USER
    // itself passes.
    if (m_view == nullptr || (message > WM_USER && message != KvBaseView::kViewMessage)) {
        return false;
    }
    KvViewColors::Scope colors(m_colors);
    // Zero unless the view's handling changes it.
    result = 0;
    if (message == KvBaseView::kViewMessage) {
        return m_view->ViewMessage(wParam, lParam);
    }
    return m_view->HandleMessage(message, wParam, lParam);
}

bool CKvBaseCOM::OnFocus() {
    Redraw();
    return true;
}

bool CKvBaseCOM::OnEraseBkgnd(LRESULT& result) {
    // A view paints its whole window, so erasing first would only flicker.
    if (m_flickerFree && m_view != nullptr) {
        // A non-zero result tells Windows the background needs no erasing.
        result = 1;
        return true;
    }
    return false;
}

bool CKvBaseCOM::OnDestroy() {
    // The view goes while the handle is still valid; the handle is cleared afterwards, so later
    // calls see no window.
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
