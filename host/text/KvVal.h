// A tagged value of the host library: nothing, an integer, a real, a text or a list of
// integers. Parameters hold their values as KvVal, and messages format them.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

class KvVal {
public:
    KvVal() = default;
    KvVal(int v) : value_(v) {}                               // NOLINT: values convert freely
    KvVal(double v) : value_(v) {}                            // NOLINT
    KvVal(std::string v) : value_(std::move(v)) {}            // NOLINT
    KvVal(const char* v) : value_(std::string(v ? v : "")) {} // NOLINT
    KvVal(std::vector<int> v) : value_(std::move(v)) {}       // NOLINT

    bool IsEmpty() const noexcept { return std::holds_alternative<std::monostate>(value_); }
    bool IsInt() const noexcept { return std::holds_alternative<int>(value_); }
    bool IsDouble() const noexcept { return std::holds_alternative<double>(value_); }
    bool IsText() const noexcept { return std::holds_alternative<std::string>(value_); }
    bool IsIntList() const noexcept { return std::holds_alternative<std::vector<int>>(value_); }

    // The value as an integer: integers as they are, reals when whole and in range, texts
    // holding a whole decimal number; nullopt otherwise.
    std::optional<int> AsInt() const;
    // The value as a real: numbers, and texts holding a decimal number; nullopt otherwise.
    std::optional<double> AsDouble() const;
    // The value as text: numbers in their shortest exact form, a list blank-separated.
    std::string ToString() const;
    const std::vector<int>* IntList() const noexcept {
        return std::get_if<std::vector<int>>(&value_);
    }

    friend bool operator==(const KvVal& a, const KvVal& b) { return a.value_ == b.value_; }

private:
    std::variant<std::monostate, int, double, std::string, std::vector<int>> value_;
};
