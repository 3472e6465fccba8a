// The data pool: the tables loaded in this process, shared by every control attached to it.
// One pool per process by default; a host may make more.
#pragma once

#include "host/pool/KvLoadedTable.h"
#include "host/pool/KvRef.h"
#include "host/pool/KvTable.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CKvDataPoolClient {
public:
    CKvDataPoolClient() = default;
    CKvDataPoolClient(const CKvDataPoolClient&) = delete;
    CKvDataPoolClient& operator=(const CKvDataPoolClient&) = delete;

    // The process's pool.
    static CKvDataPoolClient& Default();

    // The longest name a table is given, in bytes.
    static constexpr std::size_t kMaxTableName = 255;

    // Loads a data file as a table named `name`, or after the file (KvFileReader::TableName)
    // when `name` is empty. Loading the same file under the same name again answers the table
    // already loaded; what the reader put right is in the table's Warnings(). Throws KvError
    // when the file cannot be read or parsed, passes a limit of KvFileReader::SetLimits, or
    // when another file already gave a table of that name; the pool is unchanged then.
    KvTable* Load(const std::string& path, const std::string& name = {});

    // Throws KvError unless `name` may name a table: not empty, at most kMaxTableName bytes,
    // without control characters.
    static void CheckTableName(std::string_view name);

    // Takes a table read elsewhere (same name rules as Load).
    KvTable* Adopt(KvLoadedTable&& loaded);

    KvTable* FindTable(std::string_view name) const noexcept;
    // The table named `name` loaded from the file at `path` (the same file by any path), or
    // null.
    KvTable* FindLoaded(const std::string& path, std::string_view name) const;

    // The field `field` of table `table` when it exists and its type is among the bits of
    // `datatype` (0: any); null otherwise. With `ignoreCase`, names match without regard
    // to ASCII case when no exact match exists.
    KvRef<KvVariable> FindField(std::string_view table, std::string_view field, int datatype,
                                bool ignoreCase) const;

    const std::vector<std::unique_ptr<KvTable>>& Tables() const noexcept { return tables_; }

    // The paths of the loaded files, in load order.
    std::vector<std::string> Files() const;

private:
    std::vector<std::unique_ptr<KvTable>> tables_;
};
