// How a field is named: by number, by code, or by a path through arrays and groups.
#pragma once

#include "framework/runtime/four_char_code.h"
#include "framework/runtime/stored.h"

#include <initializer_list>
#include <span>
#include <string>

/// Eight numbers that a path can use in place of an element number. All start at 1. The application keeps in E which
/// of two elements (fiscal years, currencies) is meant.
enum class IndexVariable { A = 'A', B, C, D, E, F, G, H };

/// Returns the previous value. Both answer -1 for what is not a variable.
std::int32_t FVSetIndexVariable(IndexVariable variable, std::int32_t value);
std::int32_t FVGetIndexVariable(IndexVariable variable);

/// Two integers kept for the application. Selector 1 stores the first, any other from 0 the second; -1 reads the first,
/// any other negative selector the second.
std::int32_t FVSlotValue(int selector, std::int32_t value);

/// One step of a path: a field's code, a number from 1 (of a field or an element), or an index variable.
class FieldKey {
public:
    constexpr FieldKey() = default;
    constexpr FieldKey(FourCharCode code) : value_(code_value(code)) {}
    constexpr FieldKey(Stored<FourCharCode> code) : FieldKey(code.get()) {}
    constexpr FieldKey(int number) : value_(static_cast<std::uint32_t>(number)) {}
    constexpr FieldKey(IndexVariable variable) : value_(variable_mark << 24 | (static_cast<int>(variable) - '@')) {}

    constexpr std::uint32_t value() const { return value_; }
    constexpr bool is_code() const { return value() > 0xFF'FFFF; }
    constexpr bool is_index_variable() const { return value() >> 24 == variable_mark; }
    constexpr FourCharCode code() const { return FourCharCode{value()}; }

    /// The number itself, or the present value of the variable.
    std::int32_t element_number() const;

    friend constexpr bool operator==(FieldKey a, FieldKey b) { return a.value() == b.value(); }

private:
    static constexpr std::uint32_t variable_mark = 254;
    UInt32 value_;
};

/// A field, then its element if it is an array or a repeated group, then a group's member, and so on:
/// `{"RATE"_cc, 3, "IMPO"_cc}`.
class FieldPath {
public:
    static constexpr std::size_t capacity = 9;

    constexpr FieldPath() = default;
    constexpr FieldPath(std::initializer_list<FieldKey> steps) {
        for (const FieldKey step : steps)
            append(step);
    }

    /// False when the path is full.
    constexpr bool append(FieldKey step) {
        if (size() == capacity)
            return false;
        steps_[size()] = step;
        ++size_;
        return true;
    }

    constexpr std::size_t size() const { return size_ < capacity ? size_.get() : capacity; }
    constexpr bool empty() const { return size() == 0; }
    constexpr std::span<const FieldKey> steps() const { return {steps_.data(), size()}; }

    /// "RATE[3].IMPO"
    std::string to_text() const;

    friend constexpr bool operator==(const FieldPath&, const FieldPath&) = default;

private:
    UInt32 size_;
    std::array<FieldKey, capacity> steps_;
};

static_assert(sizeof(FieldPath) == 40 && alignof(FieldPath) == 1);
