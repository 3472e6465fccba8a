// The control base's colouring: the colours of the view's elements, and the colouring of
// cases by a field on a colour scale (ColorBy, ColorScale).
#include "host/control/CKvBaseCOM.h"
#include "host/control/CKvBaseCOMDetail.h"
#include "host/pool/KvColorScale.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTable.h"
#include "host/pool/KvTransaction.h"
#include "host/text/KvParseArgs.h"
#include "host/view/KvBaseView.h"

using namespace kv_base_com_detail;

namespace {

// Whether a ColorBy list of (table, field) pairs names `table`.
bool namesTable(const std::vector<std::string>& pairs, const std::string& table) {
    // Only even indices hold table names, and the bound i + 1 < size ignores a trailing unpaired
    // name; for {"T","a","U"}, only "T" is compared.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == table) {
            return true;
        }
    }
    return false;
}

} // namespace

// Indexed directly by key, so the order must follow the colour enumeration; for example, index 8
// gives 232, which kView4 binds to KVCOLOR_OVERPLOT. A key outside the range gives DISPID_UNKNOWN.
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
        // Returning here, before Set, leaves the stored colour as it was.
        if (!parsed) {
            return Fail(E_INVALIDARG, 8416,
                        "?The colour \"%1%\" is not of the form 0xRRGGBB (six hex digits)", {text});
        }
        m_colors.Set(key, *parsed);
        // recolor passes the missing colour to ColorBy for every coloured table, so only a change
        // to that key needs cases recoloured.
        if (key == KvResource::KVCOLOR_MISSING) {
            recolor();
        }
        Changed(ColorDispid(key));
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_ColorBy(BSTR* text) {
    return Guarded([&] { return answer(m_colorBy, text); });
}

// Reapplies every pair in m_colorBy under one transaction. A pair whose table or field no longer
// exists is skipped without an error, and the view then shows the field for its own table.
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
    if (m_view != nullptr) {
        showColorField(*m_view);
    }
}

void CKvBaseCOM::showColorField(KvBaseView& view) {
    const std::vector<std::string> names = KvParseArgs::SplitFields(m_colorBy);
    KvRef<KvVariable> shown;
    // When several pairs name the view's table, the last one wins. With no table or no match,
    // shown stays empty and SetColorField receives null.
    for (std::size_t i = 0; i + 1 < names.size() && view.Table() != nullptr; i += 2) {
        if (names[i] == view.Table()->Name()) {
            shown = m_pool->FindField(names[i], names[i + 1], 0, false);
        }
    }
    view.SetColorField(shown.get());
}

HRESULT CKvBaseCOM::put_ColorBy(BSTR text) {
    return Guarded([&] {
        const std::string given = utf8(text);
        const std::vector<std::string> names = KvParseArgs::SplitFields(given);
        // Both checks run before anything changes, so a refused list leaves m_colorBy and every
        // table's colours untouched. An empty list passes both checks and clears the colouring.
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
            // For a list of "T,a,U,b" replaced by "T,c", table U is set to no colour here, and T
            // is recoloured by recolor.
            if (table != nullptr && !namesTable(names, before[i])) {
                KvModifyTable(*table).ColorAll(KvColor::nocolor);
            }
        }
        // An empty list is stored as an empty string rather than passed to CollectFields.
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
    // The scale is checked before Guarded, so an invalid value returns without touching
    // m_colorScale.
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
