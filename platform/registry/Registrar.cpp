/*
 * Parses a registry script into a tree of Node values and applies it to a copy of a RegistryTree.
 * Tokens splits the text into words and counts lines for error messages. parse builds Nodes
 * recursively, replacing %NAME% in names and texts as it goes. Register and Unregister walk the
 * Nodes under each root and assign the copy back only after the whole walk, so a throw anywhere
 * leaves the caller's tree unchanged.
 */
#include "platform/registry/Registrar.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <vector>

// One key of the script. The top Node that parse returns has no name and holds the root keys, and
// the roots' children are the first keys written.
struct Registrar::Node {
    std::string name;
    bool forceRemove = false;
    bool noRemove = false;
    bool remove = false; // Delete
    std::optional<RegistryValue> value;
    std::vector<std::pair<std::string, RegistryValue>> values; // val
    std::vector<Node> keys;
};

namespace {

// The script's words: names, quoted texts, braces and '='.
class Tokens {
public:
    Tokens(std::string_view text) : text_(text) {}

    struct Token {
        std::string text;
        bool quoted = false;
        int line = 1;
    };

    bool AtEnd() {
        skipBlanks();
        return at_ >= text_.size();
    }
    Token Next() {
        skipBlanks();
        Token token;
        token.line = line_;
        if (at_ >= text_.size()) {
            throw fault("ends too early");
        }
        const char c = text_[at_];
        // A brace that begins a word is a GUID's, part of a key's name.
        const bool braceWord = c == '{' && at_ + 1 < text_.size() &&
                               !std::isspace(static_cast<unsigned char>(text_[at_ + 1]));
        if (braceWord) {
            while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
                   text_[at_] != '=' && text_[at_] != '\'') {
                token.text += text_[at_++];
            }
            return token;
        }
        if (c == '{' || c == '}' || c == '=') {
            token.text = std::string(1, c);
            ++at_;
            return token;
        }
        // Quoted texts cannot span lines: a newline or the end of input before the closing quote
        // throws. The text 'it''s' yields it's.
        if (c == '\'') {
            token.quoted = true;
            for (++at_; at_ < text_.size(); ++at_) {
                if (text_[at_] == '\'') {
                    // A doubled quote stands for one.
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
                        token.text += '\'';
                        ++at_;
                        continue;
                    }
                    ++at_;
                    return token;
                }
                if (text_[at_] == '\n') {
                    break;
                }
                token.text += text_[at_];
            }
            throw fault("has an unended text");
        }
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
               text_[at_] != '{' && text_[at_] != '}' && text_[at_] != '=' && text_[at_] != '\'') {
            token.text += text_[at_++];
        }
        return token;
    }
    // Looks ahead by running Next and then restoring the position and line counter. At the end of
    // input it returns an empty unquoted token instead of throwing, and no caller takes that for a
    // brace, '=' or val.
    Token Peek() {
        const std::size_t at = at_;
        const int line = line_;
        Token token = AtEnd() ? Token{} : Next();
        at_ = at;
        line_ = line;
        return token;
    }
    RegistryError fault(const std::string& what) const {
        return RegistryError("the registry script's line " + std::to_string(line_) + " " + what);
    }

private:
    void skipBlanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            if (text_[at_] == '\n') {
                ++line_;
            }
            ++at_;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

std::string rootName(const std::string& name, Tokens& tokens) {
    if (name == "HKCR" || name == "HKEY_CLASSES_ROOT") {
        return "HKEY_CLASSES_ROOT";
    }
    if (name == "HKLM" || name == "HKEY_LOCAL_MACHINE") {
        return "HKEY_LOCAL_MACHINE";
    }
    if (name == "HKCU" || name == "HKEY_CURRENT_USER") {
        return "HKEY_CURRENT_USER";
    }
    throw tokens.fault("names no root: " + name);
}

// Reads a type letter, then a quoted text. s keeps the text as it is. d parses it with base 0, so
// '0x20' gives 32 and '010' gives 8; text left over, or a value above 0xFFFFFFFF, is refused.
RegistryValue valueOf(Tokens& tokens) {
    const Tokens::Token type = tokens.Next();
    const Tokens::Token text = tokens.Next();
    if (!text.quoted) {
        throw tokens.fault("lacks a quoted value");
    }
    if (type.text == "s") {
        return RegistryValue::String(text.text);
    }
    if (type.text == "d") {
        char* end = nullptr;
        const unsigned long long number = std::strtoull(text.text.c_str(), &end, 0);
        if (text.text.empty() || *end != '\0' || number > 0xFFFFFFFFULL) {
            throw tokens.fault("has a bad number: " + text.text);
        }
        return RegistryValue::Number(static_cast<std::uint32_t>(number));
    }
    throw tokens.fault("has a value of unknown type " + type.text);
}

} // namespace

Registrar::Registrar(std::map<std::string, std::string> replacements)
    : replacements_(std::move(replacements)) {}

// Copies text, replacing each %NAME% from replacements_ and each %% by a single '%'. With MODULE
// mapped to "/lib/x.so", "%MODULE%" yields "/lib/x.so". An unknown name or an unpaired '%' throws,
// naming the given line.
std::string Registrar::replaced(std::string_view text, int line) const {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            out += text[at];
            continue;
        }
        const std::size_t end = text.find('%', at + 1);
        if (end == std::string_view::npos) {
            throw RegistryError("the registry script's line " + std::to_string(line) +
                                " has an unended %NAME%");
        }
        const std::string name(text.substr(at + 1, end - at - 1));
        if (name.empty()) {
            out += '%';
        } else {
            const auto found = replacements_.find(name);
            if (found == replacements_.end()) {
                throw RegistryError("the registry script's line " + std::to_string(line) +
                                    " names no replacement %" + name + "%");
            }
            out += found->second;
        }
        at = end;
    }
    return out;
}

Registrar::Node Registrar::parse(std::string_view script) const {
    Tokens tokens(script);
    // A key: flags, its name, an optional default value, an optional block of keys and vals.
    std::function<Node(bool)> key = [&](bool root) {
        Node node;
        Tokens::Token token = tokens.Next();
        // Flags come before the name, in any number and order. A quoted token stops the scan, so a
        // quoted 'Delete' is a key's name.
        for (;; token = tokens.Next()) {
            if (token.quoted) {
                break;
            }
            if (token.text == "ForceRemove") {
                node.forceRemove = true;
            } else if (token.text == "NoRemove") {
                node.noRemove = true;
            } else if (token.text == "Delete") {
                node.remove = true;
            } else {
                break;
            }
        }
        if (token.text.empty() || token.text == "{" || token.text == "}" || token.text == "=") {
            throw tokens.fault("lacks a key's name");
        }
        // Root names are normalised, so HKCR and HKEY_CLASSES_ROOT address the same key; other
        // names get replacements first. The backslash check runs after replacement, so a
        // replacement holding a backslash is refused too and each name stays one key level.
        node.name = root ? rootName(token.text, tokens) : replaced(token.text, token.line);
        if (node.name.find('\\') != std::string::npos) {
            throw tokens.fault("has a key name with a backslash: " + node.name);
        }
        // A default value needs an unquoted '='. Its text is replaced only when it is a string.
        if (tokens.Peek().text == "=" && !tokens.Peek().quoted) {
            tokens.Next();
            RegistryValue value = valueOf(tokens);
            if (value.type == RegistryValue::Type::String) {
                value.text = replaced(value.text, token.line);
            }
            node.value = std::move(value);
        }
        const Tokens::Token open = tokens.Peek();
        if (open.text != "{" || open.quoted) {
            return node;
        }
        tokens.Next();
        // Each entry in a block is a closing brace, a val line or a nested key. Running out of
        // input inside a block reaches key(false), whose Next throws "ends too early".
        for (;;) {
            const Tokens::Token next = tokens.Peek();
            if (next.text == "}" && !next.quoted) {
                tokens.Next();
                return node;
            }
            if (next.text == "val" && !next.quoted) {
                tokens.Next();
                const Tokens::Token name = tokens.Next();
                if (tokens.Next().text != "=") {
                    throw tokens.fault("lacks '=' after a value's name");
                }
                RegistryValue value = valueOf(tokens);
                if (value.type == RegistryValue::Type::String) {
                    value.text = replaced(value.text, name.line);
                }
                node.values.emplace_back(replaced(name.text, name.line), std::move(value));
                continue;
            }
            node.keys.push_back(key(false));
        }
    };
    Node top;
    // A script is any number of root keys in sequence, so an empty script yields a top Node with
    // none.
    while (!tokens.AtEnd()) {
        top.keys.push_back(key(true));
    }
    return top;
}

void Registrar::Register(std::string_view script, RegistryTree& tree) const {
    const Node top = parse(script);
    RegistryTree result = tree;
    // Delete removes the key with its subtree and ignores anything nested under it in the script.
    // ForceRemove deletes first, so the key is rebuilt with only what the script gives. Otherwise
    // the default value, then the named values, then the subkeys are written, in script order.
    std::function<void(const Node&, const std::string&)> add = [&](const Node& node,
                                                                   const std::string& path) {
        if (node.remove) {
            result.DeleteKey(path);
            return;
        }
        if (node.forceRemove) {
            result.DeleteKey(path);
        }
        result.CreateKey(path);
        if (node.value) {
            result.SetValue(path, "", *node.value);
        }
        for (const auto& [name, value] : node.values) {
            result.SetValue(path, name, value);
        }
        for (const Node& child : node.keys) {
            add(child, path + "\\" + child.name);
        }
    };
    // Roots are not created and get no values of their own; only their children are walked, with
    // paths such as HKEY_CLASSES_ROOT\CLSID.
    for (const Node& root : top.keys) {
        for (const Node& child : root.keys) {
            add(child, root.name + "\\" + child.name);
        }
    }
    tree = std::move(result);
}

void Registrar::Unregister(std::string_view script, RegistryTree& tree) const {
    const Node top = parse(script);
    RegistryTree result = tree;
    std::function<void(const Node&, const std::string&)> remove = [&](const Node& node,
                                                                      const std::string& path) {
        if (!node.noRemove) {
            result.DeleteKey(path);
            return;
        }
        for (const auto& value : node.values) {
            result.DeleteValue(path, value.first);
        }
        for (const Node& child : node.keys) {
            remove(child, path + "\\" + child.name);
        }
    };
    for (const Node& root : top.keys) {
        for (const Node& child : root.keys) {
            remove(child, root.name + "\\" + child.name);
        }
    }
    tree = std::move(result);
}
