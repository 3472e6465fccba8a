// The data items a control answers for ItemsAt: the rows of one table found at a point, as
// an IKvDataItems collection (TableName, FirstIndex, Count, Item, GetEnum and _NewEnum for
// "for each" in scripts).
#pragma once

#include "host/control/KvViewInterfaces.h"

#include <atomic>
#include <string>
#include <vector>

class KvDataItems final : public IKvDataItems {
public:
    // A new collection (one reference) of `rows` of table `table`.
    static HRESULT Create(std::string table, std::vector<int> rows, IKvDataItems** out) noexcept;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID lcid,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID reserved, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    HRESULT TableName(BSTR* name);
    // The first row, or -1 for an empty collection.
    HRESULT FirstIndex(LONG* index);
    // An IEnumVARIANT over the rows (as longs).
    HRESULT GetEnum(IUnknown** enumerator);
    // Row number `index` (0 .. Count - 1) of the collection.
    HRESULT get_Item(LONG index, LONG* row);
    HRESULT get_Count(LONG* count);

private:
    KvDataItems(std::string table, std::vector<int> rows);
    ~KvDataItems() = default;

    std::atomic<ULONG> refs_{1};
    std::string table_;
    std::vector<int> rows_;
};
