/*
 * Keeps the password values of connection settings out of the settings text. Protect and Reveal
 * both pass the settings through rewrite, which copies each part as written except those keyed
 * password or pwd, whose values go to a replacer. Protect stores a plain value and writes its
 * reference in its place, and Reveal looks a reference up and writes the secret back. The store
 * used is the one installed through Use, else a process-wide in-memory store.
 */
#include "host/control/KvSecretStore.h"

#include "host/base/KvError.h"

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <random>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "secret:";
// A reference is the prefix plus 32 hex digits, 39 characters in all.
constexpr std::size_t kDigits = 32;

// Secrets kept in memory for the life of the process.
class MemoryStore final : public KvSecretStore {
public:
    // Fresh references are drawn under the lock until one is not yet in the map, so no two secrets
    // share one. The same secret kept twice gets two references.
    std::string Keep(const std::string& secret) override {
        std::lock_guard lock(mutex_);
        std::string reference;
        do {
            reference = newReference();
        } while (secrets_.contains(reference));
        secrets_.emplace(reference, secret);
        return reference;
    }
    std::optional<std::string> Find(const std::string& reference) const override {
        std::lock_guard lock(mutex_);
        const auto it = secrets_.find(reference);
        return it == secrets_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

private:
    std::string newReference() {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string reference(kPrefix);
        for (std::size_t i = 0; i < kDigits; ++i) {
            // Each digit is drawn separately from random_device, which is used only while Keep
            // holds mutex_.
            reference += kHex[random_() % 16];
        }
        return reference;
    }

    mutable std::mutex mutex_;
    std::random_device random_;
    std::map<std::string, std::string> secrets_;
};

MemoryStore& memoryStore() {
    static MemoryStore store;
    return store;
}

// The pointer is atomic, so Use and Current may run on different threads. The store is not owned
// here and must outlive its use.
std::atomic<KvSecretStore*> gInstalled{nullptr};

struct Part {
    std::string_view key;
    std::string_view value;
    std::string_view text; // the whole part, as written
};

// Splits a settings into its parts; a braced value may hold ';'.
std::vector<Part> splitParts(std::string_view settings) {
    std::vector<Part> parts;
    std::size_t at = 0;
    // "Server=x;Pwd={a;b};User=u" gives parts "Server=x", "Pwd={a;b}" with value "{a;b}", and
    // "User=u". A part with no '=' has an empty key and value and keeps only its text. The loop
    // also runs when at equals the size, so a trailing ';' yields a final empty part and rewrite
    // writes the ';' back.
    while (at <= settings.size()) {
        const std::size_t start = at;
        const std::size_t equals = settings.find_first_of("=;", at);
        std::size_t end = settings.find(';', at);
        Part part;
        if (equals != std::string_view::npos && settings[equals] == '=') {
            part.key = settings.substr(start, equals - start);
            std::size_t valueStart = equals + 1;
            if (valueStart < settings.size() && settings[valueStart] == '{') {
                // A braced value runs to the first ';' after the first '}'. An unclosed brace
                // makes the rest of the settings the value.
                const std::size_t close = settings.find('}', valueStart);
                end = close == std::string_view::npos ? std::string_view::npos
                                                      : settings.find(';', close);
            }
            const std::size_t valueEnd = end == std::string_view::npos ? settings.size() : end;
            part.value = settings.substr(valueStart, valueEnd - valueStart);
        }
        const std::size_t partEnd = end == std::string_view::npos ? settings.size() : end;
        part.text = settings.substr(start, partEnd - start);
        parts.push_back(part);
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return parts;
}

// Drops all whitespace, not only at the ends, and lowercases, so " P wd " becomes "pwd".
std::string trimmedLower(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

bool isPasswordKey(std::string_view key) {
    const std::string k = trimmedLower(key);
    return k == "password" || k == "pwd";
}

template <class Replace>
std::string rewrite(std::string_view settings, Replace replace) {
    std::string out;
    bool first = true;
    for (const Part& part : splitParts(settings)) {
        if (!first) {
            out += ';';
        }
        first = false;
        // The key is written back as given, with its case and spacing, and only the value is
        // replaced. The braces of a braced value are part of it, so they are stored and put back
        // with the secret.
        if (isPasswordKey(part.key)) {
            out.append(part.key);
            out += '=';
            out += replace(part.value);
        } else {
            out.append(part.text);
        }
    }
    return out;
}

} // namespace

KvSecretStore& KvSecretStore::Current() {
    KvSecretStore* installed = gInstalled.load();
    return installed != nullptr ? *installed : memoryStore();
}

void KvSecretStore::Use(KvSecretStore* store) {
    gInstalled.store(store);
}

bool KvSecretStore::IsReference(std::string_view value) noexcept {
    // Digits of either case pass, though Keep makes only lowercase ones.
    if (value.size() != kPrefix.size() + kDigits || !value.starts_with(kPrefix)) {
        return false;
    }
    for (char c : value.substr(kPrefix.size())) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string KvSecretStore::Protect(std::string_view settings) {
    return rewrite(settings, [](std::string_view value) -> std::string {
        // Empty values and existing references are kept, so protecting twice gives the same text
        // as protecting once.
        if (IsReference(value) || value.empty()) {
            return std::string(value);
        }
        return Current().Keep(std::string(value));
    });
}

std::string KvSecretStore::Reveal(std::string_view settings) {
    return rewrite(settings, [](std::string_view value) -> std::string {
        // Plain values pass through unchanged. An unknown reference throws rather than being sent
        // on as the password.
        if (!IsReference(value)) {
            return std::string(value);
        }
        if (auto secret = Current().Find(std::string(value))) {
            return *secret;
        }
        throw KvError::FromResource(8602, "?The secret %1% is not known to this host", "Secr",
                                    {std::string(value)});
    });
}
