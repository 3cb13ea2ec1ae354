/*
 * Checks that an Arg returns the value or object put into it, and that asking for the wrong kind
 * gives an empty result without changing the object.
 */
#include "framework/runtime/arg.h"
#include "framework/runtime/error_report.h"
#include "tests/support/testing.h"

namespace {

struct Pair {
    Int16 first;
    Int16 second;
};

TEST(Arg, GivesBackWhatWentIn) {
    EXPECT_TRUE(Arg(0).is_null());
    EXPECT_TRUE(Arg(static_cast<Pair*>(nullptr)).is_null());
    EXPECT_EQ(Arg(Int16(-7)).integer(), -7);
    // The 32 bits are read back as a signed number.
    EXPECT_EQ(Arg(0xFFFFFFFFu).integer(), -1);
    EXPECT_TRUE(Arg("FM01"_cc) == "FM01"_cc);
    EXPECT_EQ(Arg("abc").text(), "abc");
    EXPECT_EQ(Arg(Text<4>("ab")).text(), "ab  ");

    Pair pair{1, 2};
    // The Arg refers to the caller's object, which must therefore outlive it.
    EXPECT_EQ(Arg(pair).get_if<const Pair>(), &pair);
    EXPECT_EQ(Arg(&pair).writable_bytes().size(), sizeof pair);
    Arg(&pair).put(Pair{3, 4});
    EXPECT_EQ(pair.second, 4);
}

TEST(Arg, ReportsAWrongKindAndTouchesNothing) {
    int reports = 0;
    const ErrorReporter previous = set_error_reporter([&](auto...) { ++reports; });
    Pair pair{1, 2};

    EXPECT_EQ(Arg(&pair).get_if<int>(), nullptr);
    EXPECT_EQ(Arg(pair).get_if<Pair>(), nullptr);
    // get_if answers a wrong type with null and no report; the four calls below report once each.
    EXPECT_EQ(reports, 0);

    EXPECT_EQ(Arg(12345).text(), "");
    EXPECT_EQ(Arg(&pair).integer(), 0);
    EXPECT_TRUE(Arg(pair).writable_bytes().empty());
    Arg(&pair).put(9);
    EXPECT_EQ(pair.first, 1);
    EXPECT_EQ(reports, 4);
    set_error_reporter(previous);
}

} // namespace
