#include "host/readers/KvColumnNamer.h"

#include <cstddef>
#include <unordered_set>

namespace {

std::string FreeName(const std::string& base, std::size_t from,
                     const std::unordered_set<std::string>& taken) {
    for (std::size_t n = from;; ++n) {
        std::string name = base + std::to_string(n);
        if (!taken.contains(name)) {
            return name;
        }
    }
}

} // namespace

void KvColumnNamer::MakeUnique(std::vector<std::string>& names) {
    // Names given in the file come first: a made-up name never takes one a later column has.
    std::unordered_set<std::string> taken;
    for (const std::string& name : names) {
        if (!name.empty()) {
            taken.insert(name);
        }
    }
    std::unordered_set<std::string> used;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string& name = names[i];
        if (name.empty()) {
            name = FreeName("column", i + 1, taken);
        } else if (used.contains(name)) {
            name = FreeName(name + "_", 2, taken);
        }
        used.insert(name);
        taken.insert(name);
    }
}
