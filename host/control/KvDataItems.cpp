/*
 * Implements the IKvDataItems collection: a table name and a list of row numbers fixed at
 * creation, reached by scripts through IDispatch. GetIDsOfNames and Invoke each build a Dispatcher
 * over the OrrelLib description of IKvDataItems and the binding table, which maps dispids to
 * members. The object counts its own references and deletes itself when they reach zero.
 */
#include "host/control/KvDataItems.h"

#include "host/text/KvReportException.h"
#include "platform/atl/CComTypeInfoHolder.h"
#include "platform/com/EnumVariant.h"
#include "platform/typelib/Dispatcher.h"
#include "platform/typelib/OrrelLib.h"
#include "platform/typelib/OrrelTypeLib.h"

#include <new>

namespace {

using V = KvDataItems;

// DISPID_VALUE makes Item the default property, so items(2) reaches get_Item. DISPID_NEWENUM
// answers the enumerator for "for each" through a lambda, since that slot is bound as a property
// get.
constexpr DispatchBinding kBindings[] = {
    BindMethod<&V::TableName>(203),
    BindMethod<&V::FirstIndex>(204),
    BindMethod<&V::GetEnum>(205),
    BindGet<&V::get_Item>(DISPID_VALUE),
    BindGet<&V::get_Count>(206),
    BindGet<+[](V& self, IUnknown** value) { return self.GetEnum(value); }>(DISPID_NEWENUM),
};

const InterfaceDesc& description() {
    return *OrrelDispatchInterface("IKvDataItems");
}

} // namespace

KvDataItems::KvDataItems(std::string table, std::vector<int> rows)
    : table_(std::move(table)), rows_(std::move(rows)) {}

// The new object starts with one reference, since refs_ starts at 1, and that reference passes to
// the caller. Nothrow new turns an allocation failure into E_OUTOFMEMORY instead of an exception.
HRESULT KvDataItems::Create(std::string table, std::vector<int> rows, IKvDataItems** out) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = new (std::nothrow) KvDataItems(std::move(table), std::move(rows));
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT KvDataItems::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // All three identities answer the same pointer, and each success adds a reference the caller
    // must release.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKvDataItems) {
        *object = static_cast<IKvDataItems*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG KvDataItems::AddRef() {
    return ++refs_;
}

ULONG KvDataItems::Release() {
    // The decremented count is read once from the atomic, so only the call that reaches zero
    // deletes the object.
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT KvDataItems::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 1;
    return S_OK;
}

HRESULT KvDataItems::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
    // The static holder is made on the first call and then shared by every later call.
    static CComTypeInfoHolder holder(IID_IKvDataItems, &OrrelTypeLib);
    return holder.GetTypeInfo(index, lcid, info);
}

HRESULT KvDataItems::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    return Dispatcher(description(), kBindings, *this).GetIDsOfNames(names, count, ids);
}

HRESULT KvDataItems::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    return Dispatcher(description(), kBindings, *this)
        .Invoke(id, flags, params, result, exception, argError);
}

HRESULT KvDataItems::TableName(BSTR* name) {
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = BstrFromUtf8(table_);
    return *name == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT KvDataItems::FirstIndex(LONG* index) {
    if (index == nullptr) {
        return E_POINTER;
    }
    *index = rows_.empty() ? -1 : rows_.front();
    return S_OK;
}

HRESULT KvDataItems::GetEnum(IUnknown** enumerator) {
    if (enumerator == nullptr) {
        return E_POINTER;
    }
    // The rows are copied into a new vector of long variants, which is handed to
    // EnumVariant::Create.
    std::vector<CComVariant> items;
    items.reserve(rows_.size());
    for (int row : rows_) {
        items.emplace_back(static_cast<LONG>(row));
    }
    IEnumVARIANT* made = nullptr;
    const HRESULT hr = EnumVariant::Create(std::move(items), &made);
    *enumerator = made;
    return hr;
}

HRESULT KvDataItems::get_Item(LONG index, LONG* row) {
    if (row == nullptr) {
        return E_POINTER;
    }
    // The index is zero-based: with 3 rows, 0 to 2 pass and 3 answers E_INVALIDARG with "The index
    // 3 is outside the 3 data items". The negative test comes first, so the cast to size_t never
    // wraps.
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) {
        return KvReportError(GUID_NULL, IID_IKvDataItems, E_INVALIDARG,
                             "The index " + std::to_string(index) + " is outside the " +
                                 std::to_string(rows_.size()) + " data items");
    }
    *row = rows_[static_cast<std::size_t>(index)];
    return S_OK;
}

HRESULT KvDataItems::get_Count(LONG* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = static_cast<LONG>(rows_.size());
    return S_OK;
}
