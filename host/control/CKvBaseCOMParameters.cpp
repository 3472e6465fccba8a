// The control base's view parameters and data slots by DISPID: the values kept from one view
// for the next, the rules that check a value put while there is no view, and the view
// commands.
#include "host/control/CKvBaseCOM.h"
#include "host/control/CKvBaseCOMDetail.h"
#include "host/pool/KvTable.h"
#include "host/text/KvParseArgs.h"
#include "host/view/KvBaseView.h"

#include <algorithm>
#include <climits>
#include <limits>

using namespace kv_base_com_detail;

namespace {

// Message templates for Fail; %1% takes the DISPID that no entry of m_paramMap carries.
constexpr std::string_view kNoParameter = "?No view parameter has the member id %1%";
constexpr std::string_view kNoSlot = "?No data slot has the member id %1%";

// The rule of a parameter as a view declared it.
KvParamRule ruleOfParameter(const KvViewParam& param) {
    // Turns a live view parameter into the rule that later checks values put while no view exists:
    // a Choice rule gets the option count, and Int and Double carry the view's own bounds.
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

// Applies one kept value to a new view; a value the view refuses leaves the view's own.
template <class Apply>
void applyOrKeepOwn(Apply apply) {
    // Only a KvError is swallowed, so one refused kept value does not stop the rest from being
    // applied; any other exception still propagates.
    try {
        apply();
    } catch (const KvError&) {
        // The view keeps its own value (a slot stays unbound).
    }
}

} // namespace

// ---- Keeping parameters and slots from one view for the next ----

void CKvBaseCOM::applyKept(KvBaseView& view) {
    // The view's own values are recorded before any kept value is applied, so captureParameters
    // can later tell whether a parameter has returned to the value a fresh view starts with.
    m_initialParams.clear();
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (view.FindParameter(e->name) != nullptr) {
            m_initialParams[e->name] = view.GetParameter(e->name);
        }
    }
    // Kept values and slots are applied only where the new view declares that name; the others are
    // not erased and stay kept for a later view.
    for (const auto& kept : m_keptParams) {
        if (view.FindParameter(kept.first) != nullptr) {
            applyOrKeepOwn([&] { view.SetParameter(kept.first, kept.second); });
        }
    }
    for (const PendingSlot& slot : m_keptSlots) {
        if (view.FindSlot(slot.slot) >= 0) {
            applyOrKeepOwn([&] { view.BindSlot(slot.slot, slot.field); });
        }
    }
    // The pointing flags are copied as kept; the selection operations and selector shape were
    // range-checked by their put methods.
    view.continuousIndicate = m_continuousIndicate;
    view.hoverIndicate = m_hoverIndicate;
    view.hoverLocate = m_hoverLocate;
    view.continuousLocate = m_continuousLocate;
    view.selOpPrimary = m_selOpPrimary;
    view.selOpSecondary = m_selOpSecondary;
    view.selectorShape = m_selectorShape;
    // Only a graphics style of 1 turns embossing on; every other value leaves it off.
    view.SetEmbossed(m_graphicsStyle == 1);
    view.SetMissingLabel(m_missingLabel);
    view.SetShowMissing(m_showMissing);
    // Zoom and pan are pushed only once something moved them, each on its own so a refused zoom
    // does not block the pan.
    if (m_zoomKept) {
        applyOrKeepOwn([&] { view.SetZoomXScale(m_zoomX); });
        applyOrKeepOwn([&] { view.SetZoomYScale(m_zoomY); });
        applyOrKeepOwn([&] { view.SetPanX(m_panX); });
        applyOrKeepOwn([&] { view.SetPanY(m_panY); });
    }
}

// For every mapped name the view knows, stores parameters that differ from the view's initial
// value and the field bound to each slot, then copies zoom and pan.
void CKvBaseCOM::captureParameters(KvBaseView& view) {
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (view.FindParameter(e->name) != nullptr) {
            KvVal now = view.GetParameter(e->name);
            const auto initial = m_initialParams.find(e->name);
            // Example: a parameter that started at 3 and is still 3 drops its kept entry, while
            // one now at 5 is kept and reapplied to the next view.
            if (initial != m_initialParams.end() && initial->second == now) {
                // Back at the value every new view starts with: nothing to carry over.
                m_keptParams.erase(e->name);
            } else {
                m_keptParams[e->name] = std::move(now);
            }
        } else if (const int slot = view.FindSlot(e->name); slot >= 0) {
            const KvVariable* bound = view.SlotField(slot);
            // An unbound slot passes an empty field, which keepSlot takes as removal.
            keepSlot(e->name, bound != nullptr ? bound->Name() : std::string());
        }
    }
    m_zoomX = view.ZoomXScale();
    m_zoomY = view.ZoomYScale();
    m_panX = view.PanX();
    m_panY = view.PanY();
    // m_zoomKept only ever turns on here: zoom 1 and 1 with pan 0 and 0 leave it as it was, while
    // any other value sets it.
    m_zoomKept = m_zoomKept || m_zoomX != 1.0 || m_zoomY != 1.0 || m_panX != 0 || m_panY != 0;
}

// Keeps at most one entry per slot name: an empty field drops the entry, a new slot is appended,
// and an existing one gets its field replaced.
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

// Caches each mapped name's rule from a view so ruleOf can check values while no view exists;
// names this view lacks keep any rule learned earlier.
void CKvBaseCOM::learnRules(const KvBaseView& view) {
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (const KvViewParam* param = view.FindParameter(e->name)) {
            m_learnedRules[e->name] = ruleOfParameter(*param);
        } else if (const int slot = view.FindSlot(e->name); slot >= 0) {
            m_learnedRules[e->name] = KvParamRule::Slot(view.SlotTypes(slot));
        }
    }
}

// ---- Parameters and slots by DISPID ----

const char* CKvBaseCOM::ParamName(DISPID dispid) const noexcept {
    // Linear scan up to the entry with a null name; the first entry with the DISPID wins, and an
    // unknown DISPID gives nullptr.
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
    // Lookup order: the live view, then the kept value, then InitialParameter, and finally integer
    // 0.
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
        // The value is read back after setting, so the kept copy is the view's form of it and
        // survives the view being replaced.
        changeInView({dispid}, [&] { m_view->SetParameter(name, value); });
        m_keptParams[name] = m_view->GetParameter(name);
        return S_OK;
    }
    // The value is checked against ruleOf before it is stored; an exception from the check leaves
    // the kept value unchanged and skips Changed.
    m_keptParams[name] = checkedWithoutView(name, value);
    Changed(dispid);
    return S_OK;
}

KvParamRule CKvBaseCOM::ruleOf(const char* name) {
    // Precedence: a rule learned from a view, then a rule declared in the map that is not Unknown,
    // then one inferred from the initial value, else a default-constructed rule.
    if (const auto learned = m_learnedRules.find(name); learned != m_learnedRules.end()) {
        return learned->second;
    }
    for (const KvParamMapEntry* e = m_paramMap; e != nullptr && e->name != nullptr; ++e) {
        if (std::string_view(e->name) == name && e->rule.kind != KvParamRule::Kind::Unknown) {
            return e->rule;
        }
    }
    // Inferred rules only fix the type: an integer initial value allows INT_MIN to INT_MAX, and a
    // double allows lowest to max.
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
    // The scratch whole, real and list give the temporary parameter somewhere to hold the value;
    // they end with this call.
    const KvParamRule rule = ruleOf(name);
    std::optional<KvViewParam> param;
    switch (rule.kind) {
    case KvParamRule::Kind::Toggle:
        param = KvViewParam::ToggleParam(name, {}, 0, whole);
        break;
    case KvParamRule::Kind::Choice:
        // maximum + 1 unnamed options are built, so a maximum of 3 gives four.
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
    // Slot rules and rules of unknown kind are not checked here; the value is stored as given.
    case KvParamRule::Kind::Slot:
        return value;
    }
    // Set is where a value outside the rule is refused; Get returns it in the form the parameter
    // holds, which is what gets kept.
    param->Set(value);
    return param->Get();
}

// An empty field or no bound table accepts the binding unchecked.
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
    // datatypes is a bit mask and 0 accepts any field; otherwise the field's type must share at
    // least one bit with it.
    if (rule.kind == KvParamRule::Kind::Slot && rule.datatypes != 0 &&
        (found->Type() & rule.datatypes) == 0) {
        throw KvError::FromResource(8421, "?The slot %1% does not take the field %2% of its type",
                                    "SLot", {std::string(slot), field});
    }
}

HRESULT CKvBaseCOM::GetPropBool(DISPID dispid, VARIANT_BOOL* on) {
    if (on == nullptr) {
        return E_POINTER;
    }
    SHORT value = 0;
    const HRESULT hr = GetProp(dispid, &value);
    if (SUCCEEDED(hr)) {
        *on = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return hr;
}

HRESULT CKvBaseCOM::PutPropBool(DISPID dispid, VARIANT_BOOL on) {
    // Only VARIANT_TRUE stores 1; every other value, including other nonzero ones, stores 0.
    return PutProp(dispid, SHORT(on == VARIANT_TRUE ? 1 : 0));
}

HRESULT CKvBaseCOM::GetProp(DISPID dispid, SHORT* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    return Guarded([&] {
        KvVal held;
        const HRESULT hr = getParam(dispid, held);
        if (SUCCEEDED(hr)) {
            // A number is clamped to the SHORT range and truncated: 40000.0 gives 32767, -1e9
            // gives -32768, and 2.7 gives 2; a value with no number reads as 0.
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
        // The view's live binding wins when the view has the slot; otherwise the kept binding is
        // returned, and an empty string when neither has one.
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
        // The field name is resolved first, so a table-qualified name is reduced to its field
        // before binding or checking.
        const std::string fieldName = slotField(name, utf8(field));
        if (m_view != nullptr && m_view->FindSlot(name) >= 0) {
            // The binding is kept only after the view accepts it, so it can be replayed on the
            // next view; if BindSlot throws, keepSlot is not reached.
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

// A name the bound table already has, or an empty one, is returned as is; otherwise it is split
// into names.
std::string CKvBaseCOM::slotField(const char* slot, const std::string& given) const {
    const KvTable* table = boundTable();
    if (given.empty() || (table != nullptr && table->FindField(given) != nullptr)) {
        return given;
    }
    // "Table field", as Data and ColorBy name fields; the table must be the bound one.
    const std::vector<std::string> names = KvParseArgs::SplitFields(given);
    if (names.size() == 1) {
        return names[0];
    }
    // Example: names Cars and Weight with the bound table named Cars give Weight; a first name
    // other than the bound table's is refused.
    if (names.size() == 2 && HasBoundName(0)) {
        if (names[0] != BoundName(0)) {
            throw KvError::FromResource(
                8422, "?The slot %1% takes a field of the table %2%, not of the table %3%", "SLot",
                {std::string(slot), BoundName(0), names[0]});
        }
        return names[1];
    }
    // Two names with no bound table, or three or more names, fall through unchanged.
    return given;
}

HRESULT CKvBaseCOM::DoCommand(int which, std::string_view sopt, int iopt1, int iopt2) {
    return Guarded([&] {
        if (m_view == nullptr) {
            return Fail(E_FAIL, 8404, "?There is no view to run command %1%", {KvVal(which)});
        }
        // Copied so the view gets a null-terminated buffer; a zero return from Command means the
        // view does not know the command number.
        const std::string text(sopt);
        if (m_view->Command(which, KvCharStar(text.c_str()), iopt1, iopt2) == 0) {
            return Fail(E_INVALIDARG, 8405, "?The view has no command %1%", {KvVal(which)});
        }
        return S_OK;
    });
}

HRESULT CKvBaseCOM::Command(LONG which, BSTR sopt, LONG iopt1, LONG iopt2) {
    return DoCommand(which, utf8(sopt), iopt1, iopt2);
}
