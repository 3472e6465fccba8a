// Where the host keeps the secrets of database connection settings (BrowserScript), so that a
// control never holds, answers or persists a password in the clear. The settings are a list of
// "key=value" parts separated by ';' (a value may be braced: "{a;b}"). Protect moves the
// value of every "password" or "pwd" part (any case) into the store and writes in its place
// the reference "secret:<32 hex digits>"; Reveal gives the host the settings with the secrets
// put back, to open the connection. A host with a keyring of its own installs it with Use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class KvSecretStore {
public:
    virtual ~KvSecretStore() = default;

    // Keeps `secret` and answers a new reference to it ("secret:" and 32 hex digits).
    virtual std::string Keep(const std::string& secret) = 0;
    // The secret behind `reference`, or nullopt when the store has none.
    virtual std::optional<std::string> Find(const std::string& reference) const = 0;

    // The store in use: the one a host installed, else an in-memory store of the process.
    static KvSecretStore& Current();
    // Installs the host's store (null: back to the in-memory one); not owned.
    static void Use(KvSecretStore* store);

    // The settings with every password value replaced by a reference (references already in
    // place stay as they are).
    static std::string Protect(std::string_view settings);
    // The settings with every reference replaced by its secret. Throws KvError ("Secr") for a
    // reference the store does not know.
    static std::string Reveal(std::string_view settings);

    static bool IsReference(std::string_view value) noexcept;
};
