/*
 * Keeps the registry of control creators under one normalized key per ProgID. Key lowers a ProgID
 * in ASCII. When the result equals a version-independent form listed in kProgIds, Key returns that
 * entry's versioned form instead, so both spellings reach the same creator. Register, Unregister,
 * Has and Create all go through Key, so case never matters.
 */
#include "apps/orrel/ControlFactory.h"

#include "platform/typelib/OrrelGuids.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace {

struct ProgIdPair {
    std::string_view versioned;
    std::string_view current;
};

// Pairs each versioned ProgID with its version-independent form, for the library's scatter plot,
// time table and Tessera controls and their pages.
constexpr std::array kProgIds{
    ProgIdPair{kProgIdScatterPlot, kProgIdScatterPlotCurrent},
    ProgIdPair{kProgIdTimeTable, kProgIdTimeTableCurrent},
    ProgIdPair{kProgIdTessera, kProgIdTesseraCurrent},
    ProgIdPair{kProgIdScatterPage, kProgIdScatterPageCurrent},
    ProgIdPair{kProgIdTimeTablePage, kProgIdTimeTablePageCurrent},
    ProgIdPair{kProgIdTesseraPage, kProgIdTesseraPageCurrent},
};

// Lowers only the ASCII letters A to Z and leaves every other byte as it is, whatever the locale.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

} // namespace

ControlFactory& ControlFactory::Instance() {
    static ControlFactory factory;
    return factory;
}

std::string ControlFactory::Key(std::string_view progId) {
    const std::string lower = Lower(progId);
    for (const ProgIdPair& pair : kProgIds) {
        // Given the current form in any case, the versioned form is returned in lower case. A
        // versioned ProgID, or one not in the table, stays as its own lower-case text.
        if (lower == Lower(pair.current)) {
            return Lower(pair.versioned);
        }
    }
    return lower;
}

void ControlFactory::Register(std::string_view progId, Creator creator) {
    creators_[Key(progId)] = std::move(creator);
}

void ControlFactory::Unregister(std::string_view progId) {
    creators_.erase(Key(progId));
}

bool ControlFactory::Has(std::string_view progId) const {
    return creators_.count(Key(progId)) != 0;
}

// Any exception the creator throws passes through unchanged.
ScriptControl ControlFactory::Create(std::string_view progId, int width, int height) const {
    auto found = creators_.find(Key(progId));
    if (found == creators_.end()) {
        throw std::runtime_error("no control is registered for " + std::string(progId));
    }
    return found->second(width, height);
}
