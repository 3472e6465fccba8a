// The class registry kept in one file that outlives processes: read under a shared lock,
// changed under an exclusive one (read, change, write), and always written whole to a new
// file that then replaces the old, so that a reader never sees half a registry and two
// registrations at once cannot lose each other's keys. A foreign or damaged file is refused
// and left as it is.
#pragma once

#include "platform/registry/RegistryTree.h"

#include <functional>
#include <string>

class RegistryStore {
public:
    // $ORREL_REGISTRY, else $XDG_DATA_HOME/orrel/registry, else
    // ~/.local/share/orrel/registry.
    static std::string DefaultPath();

    explicit RegistryStore(std::string path);

    const std::string& Path() const noexcept { return path_; }
    // The registry now (empty when there is no file yet). Throws RegistryError.
    RegistryTree Read() const;
    // Runs `change` on the registry under the exclusive lock and writes the result when it
    // differs. Throws RegistryError (a failing `change` writes nothing).
    void Change(const std::function<void(RegistryTree&)>& change);

private:
    RegistryTree readUnlocked() const;
    void writeUnlocked(const RegistryTree& tree) const;

    std::string path_;
};
