/*
 * Splits and builds the PATH or NAME=PATH texts of a data file. Parse treats the text before the
 * first '=' as a name only when IsPlainName accepts it, and Text writes a table in a form that
 * Parse reads back the same way.
 */
#include "host/pool/KvNamedFile.h"

#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvTable.h"
#include "host/readers/KvFileReader.h"

#include <algorithm>

bool KvNamedFile::IsPlainName(std::string_view text) {
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    const auto other = [&letter](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '-';
    };
    return !text.empty() && letter(text.front()) &&
           std::all_of(text.begin() + 1, text.end(), other);
}

KvNamedFile KvNamedFile::Parse(std::string_view text) {
    const std::size_t equals = text.find('=');
    // "sales=s.csv" gives the name "sales". In "./a=b.csv" the text before '=' is not a plain
    // name, so the whole text is the path.
    if (equals == std::string_view::npos || !IsPlainName(text.substr(0, equals))) {
        return {{}, std::string(text)};
    }
    KvNamedFile file{std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
    CKvDataPoolClient::CheckTableName(file.name);
    return file;
}

std::string KvNamedFile::Text(const KvTable& table) {
    const std::string& path = table.Path();
    if (table.Name() != KvFileReader::TableName(path) && IsPlainName(table.Name())) {
        return table.Name() + "=" + path;
    }
    // A path such as "a=b.csv" would split on reading, so "./" is put in front of it.
    if (!Parse(path).name.empty()) {
        return "./" + path;
    }
    return path;
}
