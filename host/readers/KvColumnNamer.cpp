#include "host/readers/KvColumnNamer.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace {

// Finds free names "<base><n>" with n counting up from a start. Names only ever become taken,
// so a search that once found every number below n taken can go on from there: for each base
// the next search starts after the number found last, and a header of thousands of copies of
// one name costs a step per column instead of a step per copy before it.
class FreeNames {
public:
    explicit FreeNames(std::unordered_set<std::string>& taken) : taken_(taken) {}

    // The first name "<base><n>" with n >= from that is not taken; takes it.
    std::string Take(const std::string& base, std::size_t from) {
        std::size_t& next = next_.try_emplace(base, from).first->second;
        for (std::size_t n = std::max(next, from);; ++n) {
            std::string name = base + std::to_string(n);
            if (taken_.insert(name).second) {
                next = n + 1;
                return name;
            }
        }
    }

private:
    std::unordered_set<std::string>& taken_;
    std::unordered_map<std::string, std::size_t> next_;
};

} // namespace

void KvColumnNamer::MakeUnique(std::vector<std::string>& names) {
    // Names given in the file come first: a made-up name never takes one a later column has.
    std::unordered_set<std::string> taken;
    for (const std::string& name : names) {
        if (!name.empty()) {
            taken.insert(name);
        }
    }
    FreeNames free(taken);
    std::unordered_set<std::string> used;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string& name = names[i];
        if (name.empty()) {
            name = free.Take("column", i + 1);
        } else if (!used.insert(name).second) {
            name = free.Take(name + "_", 2);
            used.insert(name);
        }
    }
}
