// A calendar date held as a 32-bit day number (days since 1970-01-01 in the proleptic
// Gregorian calendar); INT_MIN is the missing date.
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <string_view>

class KvDate {
public:
    static constexpr int kMissing = INT_MIN;

    constexpr KvDate() noexcept = default;
    constexpr explicit KvDate(int dayNumber) noexcept : day_(dayNumber) {}

    static KvDate FromYMD(int year, int month, int day) noexcept;
    // Parses "yyyy-mm-dd"; nullopt for anything else or an impossible date.
    static std::optional<KvDate> FromIso(std::string_view text) noexcept;

    constexpr int DayNumber() const noexcept { return day_; }
    constexpr bool IsMissing() const noexcept { return day_ == kMissing; }

    struct Civil {
        int year;
        int month;
        int day;
    };
    Civil ToCivil() const noexcept;

    // "yyyy-mm-dd", or the empty text for the missing date.
    std::string ToIso() const;

    friend constexpr bool operator==(KvDate a, KvDate b) noexcept { return a.day_ == b.day_; }
    friend constexpr bool operator<(KvDate a, KvDate b) noexcept { return a.day_ < b.day_; }

private:
    int day_ = kMissing;
};
