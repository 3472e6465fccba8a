/*
 * Keeps the process's loaded tables as owned KvTable objects in load order and answers lookups by
 * name, by file or by field. Load checks a given name and returns a table already loaded from the
 * same file under the same name. Otherwise it reads the file and hands the result to Adopt, which
 * is the only place that appends to the list and which refuses a second table of one name. Every
 * lookup is a linear scan over that list.
 */
#include "host/pool/CKvDataPoolClient.h"

#include "host/base/KvError.h"
#include "host/readers/KvFileReader.h"

#include <algorithm>
#include <filesystem>

namespace {

// Two spellings of one file are one file.
std::string canonicalPath(const std::string& path) {
    // weakly_canonical resolves the part of the path that exists and normalises the rest. On a
    // filesystem error the path is compared as given, so two spellings then match only when they
    // are identical.
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

} // namespace

CKvDataPoolClient& CKvDataPoolClient::Default() {
    // Built on the first call and kept until the process ends.
    static CKvDataPoolClient pool;
    return pool;
}

KvTable* CKvDataPoolClient::Load(const std::string& path, const std::string& name) {
    // A name derived from the file is not passed through CheckTableName here.
    if (!name.empty()) {
        CheckTableName(name);
    }
    const std::string tableName = name.empty() ? KvFileReader::TableName(path) : name;
    // This check comes before the read, so loading the same file again reads nothing. A table of
    // that name from another file falls through here, is read, and is then refused by Adopt.
    if (KvTable* loaded = FindLoaded(path, tableName)) {
        return loaded;
    }
    KvLoadedTable loaded = KvFileReader::Read(path);
    loaded.name = tableName;
    return Adopt(std::move(loaded));
}

KvTable* CKvDataPoolClient::FindLoaded(const std::string& path, std::string_view name) const {
    // Canonicalised once for the argument and again for every table on each call.
    const std::string canonical = canonicalPath(path);
    for (const auto& table : tables_) {
        // A table adopted with an empty path never matches any file.
        if (table->Name() == name && !table->Path().empty() &&
            canonicalPath(table->Path()) == canonical) {
            return table.get();
        }
    }
    return nullptr;
}

void CKvDataPoolClient::CheckTableName(std::string_view name) {
    if (name.empty()) {
        throw KvError::FromResource(8514, "?A table's name must not be empty", "Name");
    }
    // The limit counts bytes, so a UTF-8 name of 100 three-byte characters (300 bytes) is refused.
    if (name.size() > kMaxTableName) {
        throw KvError::FromResource(
            8515, "?A table's name has %1% bytes, more than the limit of %2%", "Name",
            {static_cast<std::int64_t>(name.size()), static_cast<std::int64_t>(kMaxTableName)});
    }
    // Bytes from 0x80 up pass, so UTF-8 letters are allowed.
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; };
    if (std::any_of(name.begin(), name.end(), control)) {
        throw KvError::FromResource(
            8516, "?A table's name must not hold control characters such as NUL or line ends",
            "Name");
    }
}

KvTable* CKvDataPoolClient::Adopt(KvLoadedTable&& loaded) {
    // Names are compared exactly, so a second file can't take a name already in use, whatever its
    // path. Throwing here leaves tables_ untouched.
    if (KvTable* existing = FindTable(loaded.name)) {
        throw KvError::FromResource(
            8510, "?Cannot load %1%: a table named %2% is already loaded from %3%", "Dupl",
            {loaded.path, loaded.name, existing->Path()});
    }
    tables_.push_back(std::make_unique<KvTable>(std::move(loaded)));
    return tables_.back().get();
}

KvTable* CKvDataPoolClient::FindTable(std::string_view name) const noexcept {
    for (const auto& table : tables_) {
        if (table->Name() == name) {
            return table.get();
        }
    }
    return nullptr;
}

KvRef<KvVariable> CKvDataPoolClient::FindField(std::string_view table, std::string_view field,
                                               int datatype, bool ignoreCase) const {
    const KvTable* owner = FindTable(table);
    KvVariable* found = owner ? owner->FindField(field, ignoreCase) : nullptr;
    // The type test is a bit mask: datatype 0 accepts any field, and otherwise at least one of its
    // bits must be set in the field's type.
    if (!found || (datatype != 0 && (found->Type() & datatype) == 0)) {
        return {};
    }
    return KvRef<KvVariable>(found);
}

std::vector<std::string> CKvDataPoolClient::Files() const {
    std::vector<std::string> files;
    for (const auto& table : tables_) {
        // Tables adopted without a path are left out.
        if (!table->Path().empty()) {
            files.push_back(table->Path());
        }
    }
    return files;
}
