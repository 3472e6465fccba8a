/*
 * Holds 3D view settings behind setters that check each value and throw a KvError from resource
 * 8604, naming the setting and the refused value, before anything is stored. Doubles are tested
 * with negated comparisons, so NaN is refused too. Mouse keys map to function numbers in mouse_,
 * which starts from a fixed default set. BindMouse changes one key, while MouseText and
 * SetMouseText write and read the whole map as space-separated key=function pairs.
 */
#include "host/control/Kv3DSettings.h"

#include "host/base/KvError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace {

// Only these key numbers may be bound; kMouseNone is both the highest function number and the
// answer for a key with no binding.
constexpr std::array<int, 7> kMouseKeys = {0, 4, 6, 5, 12, 8, 11};
constexpr int kMouseNone = 8;

[[noreturn]] void refuse(const char* what, const std::string& value) {
    throw KvError::FromResource(8604, "?%1% cannot be %2%", "Parm", {what, value});
}

// Uses default stream formatting, so a refused double is shown with six significant digits.
std::string text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

Kv3DSettings::Kv3DSettings()
    : mouse_{{4, 2}, {6, 0}, {5, 3}, {12, 7}, {8, 4}, {11, 5}, {0, kMouseNone}} {}

void Kv3DSettings::SetProjection(int value) {
    if (value != 0 && value != 1) {
        refuse("The projection", std::to_string(value));
    }
    projection = value;
}

void Kv3DSettings::SetAlpha(double value) {
    if (!(value >= 0.0 && value <= 1.0)) {
        refuse("Alpha", text(value));
    }
    alpha = value;
}

void Kv3DSettings::SetScaleFactor(double value) {
    // Zero, negatives, NaN and infinity are all refused.
    if (!(value > 0.0) || !std::isfinite(value)) {
        refuse("The scale factor", text(value));
    }
    scaleFactor = value;
}

void Kv3DSettings::SetRange(double& range, double value) {
    if (!(value > 0.0) || !std::isfinite(value)) {
        refuse("An axis range", text(value));
    }
    range = value;
}

void Kv3DSettings::SetPrecision(int value) {
    if (value < 0 || value > 3) {
        refuse("The precision", std::to_string(value));
    }
    precision = value;
}

void Kv3DSettings::SetLight(double& light, double value) {
    if (!(value >= 0.0 && value <= 1.0)) {
        refuse("A light intensity", text(value));
    }
    light = value;
}

void Kv3DSettings::SetAverage(const std::string& triples) {
    std::istringstream in(triples);
    int names = 0;
    for (std::string name; in >> name;) {
        ++names;
    }
    // Counts whitespace-separated names: an empty string has zero and is accepted, while "a b c d"
    // has four and is refused.
    if (names % 3 != 0) {
        refuse("The average fields", "\"" + triples + "\" (not whole triples)");
    }
    average = triples;
}

void Kv3DSettings::SetCalcOption(int value) {
    if (value < 0 || value > 4) {
        refuse("The calculation option", std::to_string(value));
    }
    calcOption = value;
}

bool Kv3DSettings::IsMouseKey(int key) noexcept {
    return std::find(kMouseKeys.begin(), kMouseKeys.end(), key) != kMouseKeys.end();
}

bool Kv3DSettings::IsMouseFunction(int function) noexcept {
    return function >= 0 && function <= kMouseNone;
}

void Kv3DSettings::BindMouse(int key, int function) {
    if (!IsMouseKey(key)) {
        refuse("The mouse key", std::to_string(key));
    }
    if (!IsMouseFunction(function)) {
        refuse("The mouse function", std::to_string(function));
    }
    mouse_[key] = function;
}

int Kv3DSettings::MouseBinding(int key) const {
    if (!IsMouseKey(key)) {
        refuse("The mouse key", std::to_string(key));
    }
    // A valid key with no entry reads as kMouseNone.
    const auto it = mouse_.find(key);
    return it == mouse_.end() ? kMouseNone : it->second;
}

// Pairs come in ascending key order, so the defaults give "0=8 4=2 5=3 6=0 8=4 11=5 12=7".
std::string Kv3DSettings::MouseText() const {
    std::string out;
    for (const auto& [key, function] : mouse_) {
        if (!out.empty()) {
            out += ' ';
        }
        out += std::to_string(key) + "=" + std::to_string(function);
    }
    return out;
}

void Kv3DSettings::SetMouseText(const std::string& textIn) {
    // Works on a copy, so a bad pair throws before mouse_ changes; keys absent from the text keep
    // their bindings, and a repeated key takes its last value.
    std::map<int, int> bindings = mouse_;
    std::istringstream in(textIn);
    for (std::string pair; in >> pair;) {
        const auto equals = pair.find('=');
        int key = 0;
        int function = 0;
        std::size_t used = 0;
        try {
            if (equals == std::string::npos) {
                throw std::invalid_argument(pair);
            }
            key = std::stoi(pair.substr(0, equals), &used);
            // The used counts require each side to be a whole number: for "4x=2", stoi reads 4 but
            // used is 1, not 2, so it is refused.
            if (used != equals) {
                throw std::invalid_argument(pair);
            }
            function = std::stoi(pair.substr(equals + 1), &used);
            if (used != pair.size() - equals - 1) {
                throw std::invalid_argument(pair);
            }
        } catch (const std::logic_error&) {
            refuse("A mouse binding", "\"" + pair + "\"");
        }
        if (!IsMouseKey(key) || !IsMouseFunction(function)) {
            refuse("A mouse binding", "\"" + pair + "\"");
        }
        bindings[key] = function;
    }
    mouse_ = std::move(bindings);
}
