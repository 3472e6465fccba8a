// Contents: construction and settings; errors; bound names and the Vu members; view
// lifetime; parameters and slots; generic view members; colours; files, data browser and
// help; pictures and items; the 3D store; window messages.
#include "host/control/CKvBaseCOM.h"

#include "host/control/KvDataFolder.h"
#include "host/control/KvDataItems.h"
#include "host/control/KvPictureObject.h"
#include "host/control/KvSecretStore.h"
#include "host/draw/KvPicture.h"
#include "host/pool/KvColorScale.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTable.h"
#include "host/pool/KvTransaction.h"
#include "host/text/KvFormat.h"
#include "host/text/KvParseArgs.h"
#include "host/text/KvReportException.h"
#include "host/text/KvResourceLibrary.h"
#include "host/view/KvBaseView.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/InputState.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace {

// Whether the property-page buttons that remove data are shown; one setting per process.
std::atomic<bool> gTableDeleteUI{true};

std::mutex gFactoryLock;
CKvBaseCOM::BrowserFactory gBrowserFactory;

constexpr int kFirstControlItem = 1801;
constexpr int kLastControlItem = 1849;
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;

// The bounds of a view's zoom and pan parameters (KvBaseView declares them the same), so
// that a value kept while there is no view is one the next view takes.
constexpr double kMinZoom = 1e-6;
constexpr double kMaxZoom = 1e6;
constexpr double kMaxPan = 1e9;

// The DISPIDs of the zoom and pan properties.
constexpr DISPID kZoomScale = 39;
constexpr DISPID kPanX = 40;
constexpr DISPID kPanY = 41;
constexpr DISPID kZoomXScale = 252;
constexpr DISPID kZoomYScale = 253;
constexpr DISPID kFiles = 48;

// Texts several members report.
constexpr std::string_view kOneTable = "?A control shows one table; the table index must be 0";
constexpr std::string_view kNoSuchIndex = "?No such table or field index";
constexpr std::string_view kNoParameter = "?No view parameter has the member id %1%";
constexpr std::string_view kNoSlot = "?No data slot has the member id %1%";
constexpr std::string_view kSelectionMode = "?A selection mode is 0 to 4, not %1%";
constexpr std::string_view kZoomPositive = "?A zoom scale must be greater than 0";

std::string utf8(BSTR text) {
    return BstrToUtf8(text);
}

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

HRESULT giveBool(bool on, VARIANT_BOOL* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = boolOf(on);
    return S_OK;
}

// The properties behind a view's own zoom and pan parameters: ZoomScale reads the X zoom.
std::vector<DISPID> zoomDispids(std::string_view parameter) {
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

void addOnce(std::vector<DISPID>& dispids, DISPID dispid) {
    if (std::find(dispids.begin(), dispids.end(), dispid) == dispids.end()) {
        dispids.push_back(dispid);
    }
}

// Whether a ColorBy list of (table, field) pairs names `table`.
bool namesTable(const std::vector<std::string>& pairs, const std::string& table) {
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == table) {
            return true;
        }
    }
    return false;
}

// The rule of a parameter as a view declared it.
KvParamRule ruleOfParameter(const KvViewParam& param) {
    switch (param.GetKind()) {
    case KvViewParam::Kind::Toggle:
        return KvParamRule::Toggle();
    case KvViewParam::Kind::Choice:
        return KvParamRule::Choice(static_cast<int>(param.Options().size()));
    case KvViewParam::Kind::Int:
        return {KvParamRule::Kind::Int, param.Minimum(), param.Maximum(), 0};
    case KvViewParam::Kind::Double:
        return KvParamRule::Real(param.Minimum(), param.Maximum());
    case KvViewParam::Kind::IntList:
        return KvParamRule::IntList();
    }
    return {};
}

} // namespace

// ---- Construction and settings ----

CKvBaseCOM::CKvBaseCOM(IKvView4* face, HWND& window)
    : m_face(face), m_window(window), m_pool(&CKvDataPoolClient::Default()) {}

CKvBaseCOM::~CKvBaseCOM() {
    delete m_view;
}

void CKvBaseCOM::SetControlSettings(const KvParamMapEntry* paramMap, int allowedTypes,
                                    std::array<int, 4> fieldSelection, int textId,
                                    std::string_view fallback, int resourceNumber) {
    m_paramMap = paramMap;
    m_allowedTypes = allowedTypes;
    m_fieldSelection = fieldSelection;
    const std::string text = KvResourceText(textId, fallback);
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

void CKvBaseCOM::PropertyChanged(DISPID) {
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
    return KvReportError(*ControlClsid(), *ControlIid(), hr,
                         KvPrintF(KvResourceText(textId, fallback), values));
}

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
    member = value != VARIANT_FALSE;
    Changed(dispid);
    return S_OK;
}

HRESULT CKvBaseCOM::setViewFlag(bool KvBaseView::*flag, bool& member, VARIANT_BOOL value,
                                DISPID dispid) {
    if (m_view != nullptr) {
        m_view->*flag = value != VARIANT_FALSE;
    }
    return setBool(member, value, dispid);
}

// ---- Bound names and the Vu members ----

std::string CKvBaseCOM::BoundName(std::size_t i) const {
    return i < m_names.size() ? m_names[i].ToUtf8() : std::string();
}

bool CKvBaseCOM::HasBoundName(std::size_t i) const {
    return i < m_names.size() && m_names[i].m_str != nullptr;
}

HRESULT CKvBaseCOM::SetBoundNames(std::vector<CComBSTR> names) {
    std::vector<CComBSTR> before = std::exchange(m_names, std::move(names));
    const HRESULT hr = Manufacture();
    if (SUCCEEDED(hr)) {
        return hr;
    }
    // Loses nothing: the names and the view from before come back, with the error kept.
    CComPtr<IErrorInfo> error;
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
        return Fail(E_INVALIDARG, 8400, kOneTable);
    }
    *count = m_names.empty() ? 0 : static_cast<LONG>(m_names.size() - 1);
    return S_OK;
}

HRESULT CKvBaseCOM::VuGet_TableName(LONG table, BSTR* name) {
    if (name == nullptr) {
        return E_POINTER;
    }
    if (table != 0) {
        return Fail(E_INVALIDARG, 8400, kOneTable);
    }
    return answer(BoundName(0), name);
}

HRESULT CKvBaseCOM::VuPut_TableName(LONG table, BSTR name) {
    if (table != 0) {
        return Fail(E_INVALIDARG, 8400, kOneTable);
    }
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
        return Fail(E_INVALIDARG, 8401, kNoSuchIndex);
    }
    return answer(BoundName(static_cast<std::size_t>(field) + 1), name);
}

HRESULT CKvBaseCOM::VuPut_FieldName(LONG table, LONG field, BSTR name) {
    if (table != 0 || field < 0 || field > 1000) {
        return Fail(E_INVALIDARG, 8401, kNoSuchIndex);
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
    m_pageWindow = pageWindow;
    return S_OK;
}

HRESULT CKvBaseCOM::VuPPgDown() {
    m_pageWindow = nullptr;
    return S_OK;
}

HRESULT CKvBaseCOM::VuPutFieldXorY(LONG table, LONG field, LONG xy) {
    if (table != 0 || field < 0 || field > 1000) {
        return Fail(E_INVALIDARG, 8401, kNoSuchIndex);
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
        const HRESULT hr = SetBoundNames(std::move(names));
        if (SUCCEEDED(hr)) {
            PropertyChanged(1);
        }
        return hr;
    });
}

// ---- View lifetime ----

void CKvBaseCOM::SetView(KvBaseView* view) {
    if (view == m_view) {
        return;
    }
    DeleteView();
    if (view == nullptr) {
        return;
    }
    std::unique_ptr<KvBaseView> made(view);
    applyKept(*made);
    m_view = made.release();
    m_viewConnection = m_view;
    try {
        ViewMade();
    } catch (...) {
        KvBaseView* failed = std::exchange(m_view, nullptr);
        m_viewConnection = nullptr;
        delete failed;
        throw;
    }
    learnRules(*m_view);
    Redraw();
}

HRESULT CKvBaseCOM::Manufacture() {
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
    ViewGoing();
    captureParameters(*m_view);
    KvBaseView* going = std::exchange(m_view, nullptr);
    m_viewConnection = nullptr;
    delete going;
}

namespace {

// Applies one kept value to a new view; a value the view refuses leaves the view's own.
template <class Apply>
void applyOrKeepOwn(Apply apply) {
    try {
        apply();
    } catch (const KvError&) {
        // The view keeps its own value (a slot stays unbound).
    }
}

} // namespace

void CKvBaseCOM::applyKept(KvBaseView& view) {
    m_initialParams.clear();
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (view.FindParameter(e->name) != nullptr) {
            m_initialParams[e->name] = view.GetParameter(e->name);
        }
    }
    for (const auto& [name, value] : m_keptParams) {
        if (view.FindParameter(name) != nullptr) {
            applyOrKeepOwn([&] { view.SetParameter(name, value); });
        }
    }
    for (const PendingSlot& slot : m_keptSlots) {
        if (view.FindSlot(slot.slot) >= 0) {
            applyOrKeepOwn([&] { view.BindSlot(slot.slot, slot.field); });
        }
    }
    view.continuousIndicate = m_continuousIndicate;
    view.hoverIndicate = m_hoverIndicate;
    view.hoverLocate = m_hoverLocate;
    view.continuousLocate = m_continuousLocate;
    view.selOpPrimary = m_selOpPrimary;
    view.selOpSecondary = m_selOpSecondary;
    view.selectorShape = m_selectorShape;
    view.SetEmbossed(m_graphicsStyle == 1);
    view.SetMissingLabel(m_missingLabel);
    view.SetShowMissing(m_showMissing);
    if (m_zoomKept) {
        applyOrKeepOwn([&] { view.SetZoomXScale(m_zoomX); });
        applyOrKeepOwn([&] { view.SetZoomYScale(m_zoomY); });
        applyOrKeepOwn([&] { view.SetPanX(m_panX); });
        applyOrKeepOwn([&] { view.SetPanY(m_panY); });
    }
}

void CKvBaseCOM::captureParameters(KvBaseView& view) {
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (view.FindParameter(e->name) != nullptr) {
            KvVal now = view.GetParameter(e->name);
            const auto initial = m_initialParams.find(e->name);
            if (initial != m_initialParams.end() && initial->second == now) {
                // Back at the value every new view starts with: nothing to carry over.
                m_keptParams.erase(e->name);
            } else {
                m_keptParams[e->name] = std::move(now);
            }
        } else if (const int slot = view.FindSlot(e->name); slot >= 0) {
            const KvVariable* bound = view.SlotField(slot);
            keepSlot(e->name, bound != nullptr ? bound->Name() : std::string());
        }
    }
    m_zoomX = view.ZoomXScale();
    m_zoomY = view.ZoomYScale();
    m_panX = view.PanX();
    m_panY = view.PanY();
    m_zoomKept = m_zoomKept || m_zoomX != 1.0 || m_zoomY != 1.0 || m_panX != 0 || m_panY != 0;
}

void CKvBaseCOM::keepSlot(const std::string& slot, const std::string& field) {
    const auto kept = std::find_if(m_keptSlots.begin(), m_keptSlots.end(),
                                   [&](const PendingSlot& s) { return s.slot == slot; });
    if (field.empty()) {
        if (kept != m_keptSlots.end()) {
            m_keptSlots.erase(kept);
        }
    } else if (kept == m_keptSlots.end()) {
        m_keptSlots.push_back({slot, field});
    } else {
        kept->field = field;
    }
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
        if (std::string_view(e->name) == slot) {
            addOnce(changed, e->dispid);
        }
    }
    tell(changed);
}

void CKvBaseCOM::tell(const std::vector<DISPID>& dispids) {
    for (const DISPID dispid : dispids) {
        if (m_heard != nullptr) {
            addOnce(*m_heard, dispid);
        } else {
            PropertyChanged(dispid);
        }
    }
}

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
        throw;
    }
    const std::vector<DISPID> alsoChanged = others();
    tell(std::vector<DISPID>(own));
    tell(alsoChanged);
    Redraw();
}

void CKvBaseCOM::learnRules(const KvBaseView& view) {
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (const KvViewParam* param = view.FindParameter(e->name)) {
            m_learnedRules[e->name] = ruleOfParameter(*param);
        } else if (const int slot = view.FindSlot(e->name); slot >= 0) {
            m_learnedRules[e->name] = KvParamRule::Slot(view.SlotTypes(slot));
        }
    }
}

KvTable* CKvBaseCOM::boundTable() const {
    return HasBoundName(0) ? m_pool->FindTable(BoundName(0)) : nullptr;
}

// ---- Parameters and slots ----

const char* CKvBaseCOM::ParamName(DISPID dispid) const noexcept {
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
        return Fail(E_INVALIDARG, 8402, kNoParameter, {KvVal(dispid)});
    }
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
        return Fail(E_INVALIDARG, 8402, kNoParameter, {KvVal(dispid)});
    }
    if (m_view != nullptr && m_view->FindParameter(name) != nullptr) {
        changeInView({dispid}, [&] { m_view->SetParameter(name, value); });
        m_keptParams[name] = m_view->GetParameter(name);
        return S_OK;
    }
    m_keptParams[name] = checkedWithoutView(name, value);
    Changed(dispid);
    return S_OK;
}

KvParamRule CKvBaseCOM::ruleOf(const char* name) {
    if (const auto learned = m_learnedRules.find(name); learned != m_learnedRules.end()) {
        return learned->second;
    }
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (std::string_view(e->name) == name && e->rule.kind != KvParamRule::Kind::Unknown) {
            return e->rule;
        }
    }
    KvVal initial;
    if (InitialParameter(name, initial)) {
        if (initial.IsInt()) {
            return KvParamRule::Int(INT_MIN, INT_MAX);
        }
        if (initial.IsDouble()) {
            return KvParamRule::Real(std::numeric_limits<double>::lowest(),
                                     std::numeric_limits<double>::max());
        }
        if (initial.IsIntList()) {
            return KvParamRule::IntList();
        }
    }
    return {};
}

KvVal CKvBaseCOM::checkedWithoutView(const char* name, const KvVal& value) {
    // A parameter of the rule's kind, over scratch members, checks the value exactly as the
    // view's own parameter would, and holds it as the view would hold it.
    int whole = 0;
    double real = 0;
    std::vector<int> list;
    const KvParamRule rule = ruleOf(name);
    std::optional<KvViewParam> param;
    switch (rule.kind) {
    case KvParamRule::Kind::Toggle:
        param = KvViewParam::ToggleParam(name, {}, 0, whole);
        break;
    case KvParamRule::Kind::Choice:
        param = KvViewParam::ChoiceParam(
            name, {}, 0, whole,
            std::vector<KvViewParam::Option>(static_cast<std::size_t>(rule.maximum + 1)));
        break;
    case KvParamRule::Kind::Int:
        param = KvViewParam::IntParam(name, {}, 0, whole, static_cast<int>(rule.minimum),
                                      static_cast<int>(rule.maximum));
        break;
    case KvParamRule::Kind::Real:
        param = KvViewParam::DoubleParam(name, {}, 0, real, rule.minimum, rule.maximum);
        break;
    case KvParamRule::Kind::IntList:
        param = KvViewParam::IntListParam(name, {}, 0, list);
        break;
    case KvParamRule::Kind::Unknown:
    case KvParamRule::Kind::Slot:
        return value;
    }
    param->Set(value);
    return param->Get();
}

void CKvBaseCOM::checkSlotWithoutView(const char* slot, const std::string& field) {
    const KvTable* table = boundTable();
    if (field.empty() || table == nullptr) {
        return;
    }
    const KvVariable* found = table->FindField(field);
    if (found == nullptr) {
        throw KvError::FromResource(8420, "?The table %1% has no field named %2%", "SLot",
                                    {table->Name(), field});
    }
    const KvParamRule rule = ruleOf(slot);
    if (rule.kind == KvParamRule::Kind::Slot && rule.datatypes != 0 &&
        (found->Type() & rule.datatypes) == 0) {
        throw KvError::FromResource(8421, "?The slot %1% does not take the field %2% of its type",
                                    "SLot", {std::string(slot), field});
    }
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
            return Fail(E_INVALIDARG, 8403, kNoSlot, {KvVal(dispid)});
        }
        if (m_view != nullptr) {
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
            return Fail(E_INVALIDARG, 8403, kNoSlot, {KvVal(dispid)});
        }
        const std::string fieldName = utf8(field);
        if (m_view != nullptr && m_view->FindSlot(name) >= 0) {
            changeInView({dispid}, [&] { m_view->BindSlot(name, fieldName); });
            keepSlot(name, fieldName);
            return S_OK;
        }
        checkSlotWithoutView(name, fieldName);
        keepSlot(name, fieldName);
        Changed(dispid);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::DoCommand(int which, std::string_view sopt, int iopt1, int iopt2) {
    return Guarded([&] {
        if (m_view == nullptr) {
            return Fail(E_FAIL, 8404, "?There is no view to run command %1%", {KvVal(which)});
        }
        const std::string text(sopt);
        if (m_view->Command(which, KvCharStar(text.c_str()), iopt1, iopt2) == 0) {
            return Fail(E_INVALIDARG, 8405, "?The view has no command %1%", {KvVal(which)});
        }
        return S_OK;
    });
}

// ---- Generic view members ----

HRESULT CKvBaseCOM::get_ContinuousIndicate(VARIANT_BOOL* on) {
    return giveBool(m_continuousIndicate, on);
}

HRESULT CKvBaseCOM::put_ContinuousIndicate(VARIANT_BOOL on) {
    return setViewFlag(&KvBaseView::continuousIndicate, m_continuousIndicate, on, 112);
}

HRESULT CKvBaseCOM::get_HoverIndicate(VARIANT_BOOL* on) {
    return giveBool(m_hoverIndicate, on);
}

HRESULT CKvBaseCOM::put_HoverIndicate(VARIANT_BOOL on) {
    return setViewFlag(&KvBaseView::hoverIndicate, m_hoverIndicate, on, 307);
}

HRESULT CKvBaseCOM::get_HoverLocate(VARIANT_BOOL* on) {
    return giveBool(m_hoverLocate, on);
}

HRESULT CKvBaseCOM::put_HoverLocate(VARIANT_BOOL on) {
    return setViewFlag(&KvBaseView::hoverLocate, m_hoverLocate, on, 308);
}

HRESULT CKvBaseCOM::get_ContinuousLocate(VARIANT_BOOL* on) {
    return giveBool(m_continuousLocate, on);
}

HRESULT CKvBaseCOM::put_ContinuousLocate(VARIANT_BOOL on) {
    return setViewFlag(&KvBaseView::continuousLocate, m_continuousLocate, on, 309);
}

HRESULT CKvBaseCOM::get_FlickerFreeDrawing(VARIANT_BOOL* on) {
    return giveBool(m_flickerFree, on);
}

HRESULT CKvBaseCOM::put_FlickerFreeDrawing(VARIANT_BOOL on) {
    return setBool(m_flickerFree, on, 310);
}

namespace {

bool isSelectionOp(LONG op) {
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
        return Fail(E_INVALIDARG, 8406, kSelectionMode, {KvVal(op)});
    }
    m_selOpPrimary = op;
    if (m_view != nullptr) {
        m_view->selOpPrimary = op;
    }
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
        return Fail(E_INVALIDARG, 8406, kSelectionMode, {KvVal(op)});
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
        return Fail(E_INVALIDARG, 8407, "?A selector shape is 0 to 4, not %1%", {KvVal(shape)});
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
        KvTable* table = m_view != nullptr ? m_view->Table() : boundTable();
        if (table == nullptr) {
            return Fail(E_FAIL, 8408, "?The control shows no table");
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
    return giveBool(gTableDeleteUI.load(), on);
}

HRESULT CKvBaseCOM::put_TableDeleteUI(VARIANT_BOOL on) {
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
    if (style < 0 || style > 2) {
        return Fail(E_INVALIDARG, 8409,
                    "?A graphics style is 0 (default), 1 (3D) or 2 (flat), not %1%",
                    {KvVal(style)});
    }
    m_graphicsStyle = style;
    if (m_view != nullptr) {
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
        if (m_view != nullptr) {
            m_view->SetShowMissing(on != VARIANT_FALSE);
        }
        return setBool(m_showMissing, on, 327);
    });
}

HRESULT CKvBaseCOM::Command(LONG which, BSTR sopt, LONG iopt1, LONG iopt2) {
    return DoCommand(which, utf8(sopt), iopt1, iopt2);
}

HRESULT CKvBaseCOM::get_ColorBy(BSTR* text) {
    return Guarded([&] { return answer(m_colorBy, text); });
}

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
        if (names.size() % 2 != 0) {
            return Fail(E_INVALIDARG, 8410,
                        "?ColorBy takes pairs of a table and a field, not \"%1%\"", {given});
        }
        for (std::size_t i = 0; i < names.size(); i += 2) {
            if (!m_pool->FindField(names[i], names[i + 1], 0, false)) {
                return Fail(E_INVALIDARG, 8411, "?There is no field \"%1%\" in a table \"%2%\"",
                            {names[i + 1], names[i]});
            }
        }
        // A table coloured before and no longer named loses its colours.
        const std::vector<std::string> before = KvParseArgs::SplitFields(m_colorBy);
        KvTransaction transaction("Color By");
        for (std::size_t i = 0; i + 1 < before.size(); i += 2) {
            KvTable* table = m_pool->FindTable(before[i]);
            if (table != nullptr && !namesTable(names, before[i])) {
                KvModifyTable(*table).ColorAll(KvColor::nocolor);
            }
        }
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
    if (!KvColorScale::IsValid(scale)) {
        return Fail(E_INVALIDARG, 8412, "?There is no colour scale %1%", {KvVal(scale)});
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

HRESULT CKvBaseCOM::get_PanX(LONG* pixels) {
    if (pixels == nullptr) {
        return E_POINTER;
    }
    *pixels = static_cast<LONG>(m_view != nullptr ? m_view->PanX() : m_panX);
    return S_OK;
}

HRESULT CKvBaseCOM::get_PanY(LONG* pixels) {
    if (pixels == nullptr) {
        return E_POINTER;
    }
    *pixels = static_cast<LONG>(m_view != nullptr ? m_view->PanY() : m_panY);
    return S_OK;
}

HRESULT CKvBaseCOM::get_ZoomXScale(double* zoom) {
    if (zoom == nullptr) {
        return E_POINTER;
    }
    *zoom = m_view != nullptr ? m_view->ZoomXScale() : m_zoomX;
    return S_OK;
}

HRESULT CKvBaseCOM::get_ZoomYScale(double* zoom) {
    if (zoom == nullptr) {
        return E_POINTER;
    }
    *zoom = m_view != nullptr ? m_view->ZoomYScale() : m_zoomY;
    return S_OK;
}

HRESULT CKvBaseCOM::putZoom(double zoom, double& keptX, double& keptY, bool xAxis, bool yAxis,
                            std::initializer_list<DISPID> own) {
    if (!(zoom > 0.0)) {
        return Fail(E_INVALIDARG, 8413, kZoomPositive);
    }
    if (zoom < kMinZoom || zoom > kMaxZoom) {
        return Fail(E_INVALIDARG, 8414, "?A zoom scale is %1% to %2%, not %3%",
                    {KvVal(kMinZoom), KvVal(kMaxZoom), KvVal(zoom)});
    }
    return Guarded([&] {
        if (m_view != nullptr) {
            changeInView(own, [&] {
                if (xAxis) {
                    m_view->SetZoomXScale(zoom);
                }
                if (yAxis) {
                    m_view->SetZoomYScale(zoom);
                }
            });
        }
        keptX = xAxis ? zoom : keptX;
        keptY = yAxis ? zoom : keptY;
        m_zoomKept = true;
        if (m_view == nullptr) {
            tell(std::vector<DISPID>(own));
        }
        return S_OK;
    });
}

HRESULT CKvBaseCOM::putPan(LONG pixels, long& kept, bool xAxis, DISPID own) {
    if (pixels < -kMaxPan || pixels > kMaxPan) {
        return Fail(E_INVALIDARG, 8415, "?A pan is %1% to %2% pixels, not %3%",
                    {KvVal(-kMaxPan), KvVal(kMaxPan), KvVal(pixels)});
    }
    return Guarded([&] {
        if (m_view != nullptr) {
            changeInView({own}, [&] {
                if (xAxis) {
                    m_view->SetPanX(pixels);
                } else {
                    m_view->SetPanY(pixels);
                }
            });
        }
        kept = pixels;
        m_zoomKept = true;
        if (m_view == nullptr) {
            Changed(own);
        }
        return S_OK;
    });
}

HRESULT CKvBaseCOM::put_ZoomScale(double zoom) {
    return putZoom(zoom, m_zoomX, m_zoomY, true, true, {kZoomScale, kZoomXScale, kZoomYScale});
}

HRESULT CKvBaseCOM::put_PanX(LONG pixels) {
    return putPan(pixels, m_panX, true, kPanX);
}

HRESULT CKvBaseCOM::put_PanY(LONG pixels) {
    return putPan(pixels, m_panY, false, kPanY);
}

HRESULT CKvBaseCOM::put_ZoomXScale(double zoom) {
    return putZoom(zoom, m_zoomX, m_zoomY, true, false, {kZoomXScale, kZoomScale});
}

HRESULT CKvBaseCOM::put_ZoomYScale(double zoom) {
    return putZoom(zoom, m_zoomX, m_zoomY, false, true, {kZoomYScale});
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

// ---- Colours ----

DISPID CKvBaseCOM::ColorDispid(KvResource::ColorKey key) noexcept {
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
            return Fail(E_INVALIDARG, 8416,
                        "?The colour \"%1%\" is not of the form 0xRRGGBB (six hex digits)", {text});
        }
        m_colors.Set(key, *parsed);
        if (key == KvResource::KVCOLOR_MISSING) {
            recolor();
        }
        Changed(ColorDispid(key));
        return S_OK;
    });
}

// ---- Files, data browser and help ----

std::string CKvBaseCOM::resolveFile(const std::string& name) const {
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
        const std::size_t listed = m_files.size();
        try {
            for (std::size_t i = 0; i < names.size(); ++i) {
                m_pool->Load(paths[i]);
                if (std::find(m_files.begin(), m_files.end(), names[i]) == m_files.end()) {
                    m_files.push_back(names[i]);
                }
            }
        } catch (...) {
            // The files loaded before the failure are listed now: the control changed.
            if (m_files.size() != listed) {
                PropertyChanged(kFiles);
            }
            throw;
        }
        PropertyChanged(kFiles);
        return S_OK;
    });
}

void CKvBaseCOM::LoadBegins() {
    m_filesBeforeLoad = m_files;
}

void CKvBaseCOM::LoadEnded(bool succeeded) {
    std::optional<std::vector<std::string>> before = std::exchange(m_filesBeforeLoad, {});
    if (!succeeded && before && *before != m_files) {
        // The tables the failed load read stay in the pool, but this control does not claim
        // them.
        m_files = std::move(*before);
        PropertyChanged(kFiles);
    }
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
        m_browser = nullptr;
        m_browserComponent = given;
        PropertyChanged(324);
        if (m_untrusted || given.empty()) {
            return S_OK;
        }
        BrowserFactory factory;
        {
            std::lock_guard lock(gFactoryLock);
            factory = gBrowserFactory;
        }
        if (!factory) {
            return S_OK;
        }
        CComPtr<IUnknown> made;
        const HRESULT hr = factory(given, &made);
        if (FAILED(hr)) {
            return Fail(hr, 8417, "?The data browser component \"%1%\" could not be made", {given});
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
            return Fail(E_FAIL, 8418, "?There is no view to take a picture of");
        }
        int width = kPictureWidth;
        int height = kPictureHeight;
        RECT client{};
        if (m_window != nullptr && GetClientRect(m_window, &client) && client.right > 0 &&
            client.bottom > 0) {
            width = client.right;
            height = client.bottom;
        }
        KvBaseView& view = *m_view;
        KvImage image;
        {
            KvViewColors::Scope colors(m_colors);
            image = KvPicture::Render(view, width, height, [&](KvWindow&) {
                view.Layout();
                view.DrawView(RECT{0, 0, width, height});
            });
        }
        view.Layout();
        IKvPictureDisp* made = nullptr;
        const HRESULT hr =
            KvPictureObject::Create(std::move(image), m_untrusted, *ControlClsid(), &made);
        *picture = made;
        return hr;
    });
}

HRESULT CKvBaseCOM::put_Picture(IDispatch*) {
    return Fail(CTL_E_SETNOTSUPPORTED, 8419,
                "?The picture is made from the view and cannot be set");
}

HRESULT CKvBaseCOM::ItemsAt(LONG x, LONG y, IDispatch** items) {
    if (items == nullptr) {
        return E_POINTER;
    }
    *items = nullptr;
    return Guarded([&] {
        std::vector<int> rows;
        std::string table = BoundName(0);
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
    return giveBool(m_3d.is3D, on);
}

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
        return giveBool(member, value);                                                            \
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
        blank.FillRect(area.left, area.top, area.right - area.left, area.bottom - area.top);
    });
    return true;
}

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
        return id >= kFirstControlItem && id <= kLastControlItem && OnMenuItem(id) != 0;
    }
    if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) && m_window != nullptr &&
        GetFocus() != m_window) {
        SetFocus(m_window);
    }
    return m_view != nullptr && m_view->HandleMessage(message, wParam, lParam);
}

bool CKvBaseCOM::OnMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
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
        result = 1;
        return true;
    }
    return false;
}

bool CKvBaseCOM::OnDestroy() {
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
