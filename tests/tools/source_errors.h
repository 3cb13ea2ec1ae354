// For tables of faulty sources and what a compiler must say of each.
#pragma once

#include "tests/support/testing.h"
#include "tools/source/source.h"

#include <functional>

struct FaultySource {
    std::string text;
    std::string error; ///< a part of the message
};

/// Empty when nothing fails.
inline std::string error_of(const std::function<void()>& compile) {
    try {
        compile();
        return "";
    } catch (const source::Error& error) {
        return error.what();
    }
}

inline void expect_errors(const std::function<void(const std::string&)>& compile,
                          std::initializer_list<FaultySource> cases) {
    for (const FaultySource& faulty : cases)
        EXPECT_PRED_FORMAT2(testing::IsSubstring, faulty.error, error_of([&] { compile(faulty.text); })) << faulty.text;
}
