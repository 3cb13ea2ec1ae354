// What every test includes: GoogleTest, the sandbox, and readable failures for the project's own types.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/text.h"
#include "framework/runtime/windows_1252.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

// GoogleTest finds PrintTo by its argument's type when it writes a value into a failure message.
inline void PrintTo(ErrorCode code, std::ostream* out) { *out << code.value(); }
inline void PrintTo(FourCharCode code, std::ostream* out) { *out << '\'' << to_utf8(code_to_text(code)) << '\''; }
inline void PrintTo(DayNumber day, std::ostream* out) { *out << "day " << day.value(); }

template <std::size_t N>
void PrintTo(const Text<N>& text, std::ostream* out) {
    *out << '"' << to_utf8(text.view()) << '"';
}

// Anything from ok upwards passes, not ok alone. Taking variable arguments lets through an
// expression with commas outside parentheses, such as those between template arguments.
#define EXPECT_OK(...) EXPECT_GE(ErrorCode(__VA_ARGS__), ok)
#define ASSERT_OK(...) ASSERT_GE(ErrorCode(__VA_ARGS__), ok)
