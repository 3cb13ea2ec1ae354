// A date as it is stored. The calendar is in dates.h.
#pragma once

#include "framework/runtime/stored.h"

#include <compare>

/// Days since 1 March 1900, up to 4 August 2079. Day 0 also stands for no date.
class DayNumber {
public:
    constexpr DayNumber() = default;
    constexpr explicit DayNumber(int days) : days_(static_cast<std::uint16_t>(days)) {}

    constexpr int value() const { return days_.get(); }
    constexpr bool is_set() const { return value() != 0; }

    friend constexpr DayNumber operator+(DayNumber day, int days) { return DayNumber(day.value() + days); }
    friend constexpr DayNumber operator-(DayNumber day, int days) { return DayNumber(day.value() - days); }
    friend constexpr int operator-(DayNumber a, DayNumber b) { return a.value() - b.value(); }
    friend constexpr bool operator==(DayNumber a, DayNumber b) { return a.value() == b.value(); }
    friend constexpr auto operator<=>(DayNumber a, DayNumber b) { return a.value() <=> b.value(); }

private:
    UInt16 days_;
};

static_assert(sizeof(DayNumber) == 2 && alignof(DayNumber) == 1);

/// The last day a DayNumber holds: a range that ends there has no upper limit.
inline constexpr DayNumber last_day_number{0xFFFF};
