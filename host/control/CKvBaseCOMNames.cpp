// The control base's bound table and field names, the Vu members of the view framework over
// them, and the Data property that reads and writes them as one text.
#include "host/control/CKvBaseCOM.h"
#include "host/control/CKvBaseCOMDetail.h"
#include "host/text/KvParseArgs.h"
#include "platform/com/ErrorInfo.h"

#include <utility>

using namespace kv_base_com_detail;

namespace {

constexpr std::string_view kOneTable = "?A control shows one table; the table index must be 0";
constexpr std::string_view kNoSuchIndex = "?No such table or field index";

} // namespace

// Slot 0 holds the table name and slots 1 onward hold the fields; an index past the end gives an
// empty string.
std::string CKvBaseCOM::BoundName(std::size_t i) const {
    return i < m_names.size() ? m_names[i].ToUtf8() : std::string();
}

bool CKvBaseCOM::HasBoundName(std::size_t i) const {
    // resize fills new slots with null BSTRs, so a slot can exist yet be unset; only a non-null
    // slot counts as a name.
    return i < m_names.size() && m_names[i].m_str != nullptr;
}

HRESULT CKvBaseCOM::SetBoundNames(std::vector<CComBSTR> names) {
    // The new names are swapped in, and the view is built from them by Manufacture.
    std::vector<CComBSTR> before = std::exchange(m_names, std::move(names));
    const HRESULT hr = Manufacture();
    if (SUCCEEDED(hr)) {
        return hr;
    }
    // Loses nothing: the names and the view from before come back, with the error kept.
    CComPtr<IErrorInfo> error;
    // The failure's error info is taken before the second Manufacture, which could replace it. It
    // is then set back, so the caller sees the first error.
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
    // This only stores the name: the view is rebuilt from it only when Manufacture runs, for
    // example through VuManufacture.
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
    // The cap of 1000 bounds the resize below; field 1000 grows m_names to 1002 slots.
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
        // DescribeView also fills a title, which this method does not use.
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
    // The page window is held from VuPPgUp until VuPPgDown clears it.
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
    // Unlike m_names, m_fieldXorY has no table slot: field 0 is index 0.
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
        // Only unset slots at the end are dropped, so the Data text has no empty fields at its
        // tail; unset slots between set ones keep their place.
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
        const std::string given = utf8(data);
        const std::vector<std::string> split = KvParseArgs::SplitFields(given);
        // The X field and at most the control's number of Y fields follow the table.
        const std::size_t mostFields = 1 + static_cast<std::size_t>(FieldSelection(3));
        // For example, if FieldSelection(3) is 2, then mostFields is 3, and a list of up to four
        // names, a table and three fields, is accepted.
        if (split.size() > 1 + mostFields) {
            return Fail(E_INVALIDARG, 8423,
                        "?The %1% shows at most %2% fields, not the %3% of \"%4%\"",
                        {std::string(ControlText()), KvVal(static_cast<int>(mostFields)),
                         KvVal(static_cast<int>(split.size() - 1)), given});
        }
        std::vector<CComBSTR> names;
        for (const std::string& name : split) {
            names.push_back(CComBSTR::FromUtf8(name));
        }
        // On failure, SetBoundNames has already put the old names and view back, so the change is
        // announced only on success.
        const HRESULT hr = SetBoundNames(std::move(names));
        if (SUCCEEDED(hr)) {
            PropertyChanged(1);
        }
        return hr;
    });
}
