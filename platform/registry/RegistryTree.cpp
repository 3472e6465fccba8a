/*
 * Keeps registry keys in a map keyed by the ASCII-lowercased path, each key holding the spelling
 * it was first created with and a second map of values keyed by the lowercased name. Only
 * CreateKey, and SetValue through it, check a path, so lookups and deletions with a malformed path
 * simply find nothing. Text writes the magic line and then every key and its values in folded
 * order; Parse reads that form back through CreateKey and SetValue, so a file passes the same
 * checks as a caller.
 */
#include "platform/registry/RegistryTree.h"

#include <algorithm>
#include <cstdio>

namespace {

// Folds only ASCII A to Z, so any other byte must match exactly; unequal lengths fail before
// comparing.
bool equalsFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// Quoted text: backslash, quote and every control character escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char hex[5];
            // A control byte becomes a two-digit hex escape, a tab as \x09, so no newline reaches
            // the line-based text.
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Reads a quoted text at `at` of `line`; moves `at` past it.
std::string unquoted(std::string_view line, std::size_t& at, int number) {
    const auto fault = [number](const char* what) {
        return RegistryError("the registry file's line " + std::to_string(number) + " " + what);
    };
    if (at >= line.size() || line[at] != '"') {
        throw fault("lacks a quoted text");
    }
    std::string out;
    // The first unescaped quote ends the text and leaves `at` just past it, so the caller can
    // check what follows.
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            ++at;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at >= line.size()) {
            break;
        }
        if (line[at] == '"' || line[at] == '\\') {
            out += line[at];
        } else if (line[at] == 'x' && at + 2 < line.size()) {
            // Exactly the two characters after x must both be consumed by strtol: \x09 gives 9,
            // while \xG1 is refused; some character, the closing quote at least, must follow them.
            const std::string hex(line.substr(at + 1, 2));
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end != hex.c_str() + 2) {
                throw fault("has a bad escape");
            }
            out += static_cast<char>(value);
            at += 2;
        } else {
            throw fault("has a bad escape");
        }
    }
    throw fault("has an unended text");
}

} // namespace

// Any letter case matches, so hkey_local_machine is a root; an empty name is not.
bool RegistryTree::IsRoot(std::string_view name) noexcept {
    for (const std::string_view root :
         {"HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        if (equalsFolded(name, root)) {
            return true;
        }
    }
    return false;
}

// Folding never changes the length, which SubKeys relies on to cut names out of the stored
// spelling.
std::string RegistryTree::folded(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// Only the part before the first backslash is tested as a root, so a bare root is a valid path. An
// empty segment, a trailing backslash, a NUL, a newline or a closing bracket anywhere rejects it.
std::string RegistryTree::checkedPath(std::string_view path) {
    const std::size_t first = path.find('\\');
    if (!IsRoot(path.substr(0, first))) {
        throw RegistryError("a registry key must start with a root: " + std::string(path));
    }
    if (path.find("\\\\") != std::string_view::npos || (!path.empty() && path.back() == '\\') ||
        path.find('\0') != std::string_view::npos || path.find('\n') != std::string_view::npos ||
        path.find(']') != std::string_view::npos) {
        throw RegistryError("not a registry key: " + std::string(path));
    }
    return std::string(path);
}

bool RegistryTree::HasKey(std::string_view path) const {
    return keys_.count(folded(path)) != 0;
}

void RegistryTree::CreateKey(std::string_view path) {
    const std::string checked = checkedPath(path);
    // Every ancestor is made before its child: HKEY_CLASSES_ROOT\CLSID\{x} yields
    // HKEY_CLASSES_ROOT, then HKEY_CLASSES_ROOT\CLSID, then the whole path once find returns npos.
    for (std::size_t end = checked.find('\\');; end = checked.find('\\', end + 1)) {
        const std::string part = checked.substr(0, end);
        // An existing key is left untouched, keeping its values and its first spelling even when
        // this call spells it differently.
        keys_.try_emplace(folded(part), Key{part, {}});
        if (end == std::string::npos) {
            break;
        }
    }
}

// All descendants share the folded prefix plus a backslash and so sit together in the map; one
// scan from lower_bound erases them, while a sibling such as ...\CLSIDX survives the deletion of
// ...\CLSID.
bool RegistryTree::DeleteKey(std::string_view path) {
    const std::string key = folded(path);
    if (keys_.erase(key) == 0) {
        return false;
    }
    const std::string below = key + "\\";
    for (auto it = keys_.lower_bound(below); it != keys_.end() && it->first.starts_with(below);) {
        it = keys_.erase(it);
    }
    return true;
}

// Walks the same descendant range and keeps entries with no further backslash, in folded order and
// stored spelling; a missing key gives an empty list.
std::vector<std::string> RegistryTree::SubKeys(std::string_view path) const {
    const std::string below = folded(path) + "\\";
    std::vector<std::string> names;
    for (auto it = keys_.lower_bound(below); it != keys_.end() && it->first.starts_with(below);
         ++it) {
        const std::string_view rest = std::string_view(it->second.path).substr(below.size());
        if (rest.find('\\') == std::string_view::npos) {
            names.emplace_back(rest);
        }
    }
    return names;
}

// CreateKey checks the path and makes the key, so at cannot fail. Setting a name again under
// another spelling replaces the stored name too, unlike keys.
void RegistryTree::SetValue(std::string_view path, std::string_view name, RegistryValue value) {
    if (name.find('\0') != std::string_view::npos) {
        throw RegistryError("not a registry value name");
    }
    CreateKey(path);
    keys_.at(folded(path)).values[folded(name)] = {std::string(name), std::move(value)};
}

std::optional<RegistryValue> RegistryTree::Value(std::string_view path,
                                                 std::string_view name) const {
    const auto key = keys_.find(folded(path));
    if (key == keys_.end()) {
        return std::nullopt;
    }
    const auto value = key->second.values.find(folded(name));
    if (value == key->second.values.end()) {
        return std::nullopt;
    }
    return value->second.second;
}

bool RegistryTree::DeleteValue(std::string_view path, std::string_view name) {
    const auto key = keys_.find(folded(path));
    return key != keys_.end() && key->second.values.erase(folded(name)) != 0;
}

std::vector<std::string> RegistryTree::ValueNames(std::string_view path) const {
    std::vector<std::string> names;
    if (const auto key = keys_.find(folded(path)); key != keys_.end()) {
        for (const auto& [folded, named] : key->second.values) {
            names.push_back(named.first);
        }
    }
    return names;
}

// ---- The text form ----

std::string RegistryTree::Text() const {
    // Keys without values still get a header, so implicitly created ancestors survive a round
    // trip.
    std::string out(kMagic);
    out += '\n';
    for (const auto& [folded, key] : keys_) {
        out += "[" + key.path + "]\n";
        for (const auto& [name, named] : key.values) {
            const RegistryValue& value = named.second;
            out += named.first.empty() ? std::string("@") : quoted(named.first);
            if (value.type == RegistryValue::Type::Number) {
                char hex[24];
                // Eight lowercase hex digits, 255 as =dword:000000ff, the exact width Parse
                // accepts.
                std::snprintf(hex, sizeof hex, "=dword:%08x\n", value.number);
                out += hex;
            } else {
                out += "=sz:" + quoted(value.text) + "\n";
            }
        }
    }
    return out;
}

// Every line must end in a newline and the first must be kMagic. A repeated header reopens its
// key, a repeated value name keeps the last line, and CreateKey errors are rethrown with the line
// number in front.
RegistryTree RegistryTree::Parse(std::string_view text) {
    RegistryTree tree;
    std::string current;
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            throw RegistryError("the registry file ends inside a line");
        }
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        const auto fault = [number](const std::string& what) {
            return RegistryError("the registry file's line " + std::to_string(number) + " " + what);
        };
        if (number == 1) {
            if (line != kMagic) {
                throw RegistryError("not a registry file of this program");
            }
            continue;
        }
        if (line.starts_with('[')) {
            if (!line.ends_with(']')) {
                throw fault("has an unended key");
            }
            current = std::string(line.substr(1, line.size() - 2));
            try {
                tree.CreateKey(current);
            } catch (const RegistryError& error) {
                throw fault(error.what());
            }
            continue;
        }
        if (current.empty()) {
            throw fault("has a value outside any key");
        }
        std::size_t p = 0;
        std::string name;
        if (line.starts_with('@')) {
            p = 1;
        } else {
            name = unquoted(line, p, number);
        }
        const std::string_view rest = line.substr(p);
        // Seven characters of =dword: plus eight hex digits make 15.
        if (rest.starts_with("=dword:") && rest.size() == 15) {
            const std::string hex(rest.substr(7));
            char* stop = nullptr;
            const unsigned long value = std::strtoul(hex.c_str(), &stop, 16);
            if (stop != hex.c_str() + 8) {
                throw fault("has a bad number");
            }
            tree.SetValue(current, name, RegistryValue::Number(static_cast<std::uint32_t>(value)));
        } else if (rest.starts_with("=sz:")) {
            // q starts at the quote after =sz: and must end at the line's end.
            std::size_t q = p + 4;
            std::string value = unquoted(line, q, number);
            if (q != line.size()) {
                throw fault("has text after its value");
            }
            tree.SetValue(current, name, RegistryValue::String(std::move(value)));
        } else {
            throw fault("is neither a key nor a value");
        }
    }
    // An empty text has no magic line.
    if (number == 0) {
        throw RegistryError("not a registry file of this program");
    }
    return tree;
}
