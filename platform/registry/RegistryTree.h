// The class registry's keys and values in memory: keys by path under a root
// ("HKEY_CLASSES_ROOT\CLSID\{...}"), compared without regard to case as the platform's
// registry does, each with named string and number values ("" is a key's default value).
// Its text form is canonical: the same keys and values always give the same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A registry file or path that cannot be taken: a foreign or damaged file, a bad path.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RegistryValue {
    enum class Type { String, Number };
    Type type = Type::String;
    std::string text;
    std::uint32_t number = 0;

    static RegistryValue String(std::string text) { return {Type::String, std::move(text), 0}; }
    static RegistryValue Number(std::uint32_t number) { return {Type::Number, {}, number}; }
    bool operator==(const RegistryValue&) const = default;
};

class RegistryTree {
public:
    // The roots a path may start with.
    static bool IsRoot(std::string_view name) noexcept;

    bool HasKey(std::string_view path) const;
    // Makes the key and every missing key above it. Throws RegistryError for a bad path.
    void CreateKey(std::string_view path);
    // Deletes the key with every key below it; false when there was none.
    bool DeleteKey(std::string_view path);
    // The names of the keys right below `path`, in their canonical order.
    std::vector<std::string> SubKeys(std::string_view path) const;

    // Sets a value, making the key when needed.
    void SetValue(std::string_view path, std::string_view name, RegistryValue value);
    std::optional<RegistryValue> Value(std::string_view path, std::string_view name) const;
    bool DeleteValue(std::string_view path, std::string_view name);
    std::vector<std::string> ValueNames(std::string_view path) const;

    // The canonical text, and the tree of a text. Parse throws RegistryError naming the line
    // of the first fault, for anything that is not this form exactly.
    std::string Text() const;
    static RegistryTree Parse(std::string_view text);
    static constexpr std::string_view kMagic = "orrel-registry 1";

    bool operator==(const RegistryTree&) const = default;

private:
    struct Key {
        std::string path;                                                    // as first written
        std::map<std::string, std::pair<std::string, RegistryValue>> values; // folded name
        bool operator==(const Key&) const = default;
    };
    // A checked path and its case-folded form, the key's identity.
    static std::string checkedPath(std::string_view path);
    static std::string folded(std::string_view text);

    std::map<std::string, Key> keys_; // folded path
};
