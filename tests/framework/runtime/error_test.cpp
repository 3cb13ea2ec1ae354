/*
 * Pins how the macros TRY and TRY_VALUE treat an ErrorCode and an ErrorOr. Both macros leave the
 * surrounding function on a failure, so small helpers wrap them and record what came out. The
 * tests then compare the value that was carried on with the code that was passed up.
 */
#include "framework/runtime/error.h"
#include "tests/support/testing.h"

#include <string>

namespace {

// What a caller sees after passing each kind of answer through TRY_VALUE and TRY: the value it went on with, or the
// failure it passed up.
struct Outcome {
    ErrorCode passed_up = ok;
    // Differs from the values given in the cases, so finding -100 afterwards proves that nothing
    // was assigned.
    int value = -100;
};

Outcome through_try_value(ErrorCode answer) {
    Outcome outcome;
    // TRY_VALUE returns from the function it stands in. The lambda confines that return, so its
    // code lands in passed_up and outcome is still returned.
    outcome.passed_up = [&]() -> ErrorCode {
        outcome.value = TRY_VALUE(answer);
        return ok;
    }();
    return outcome;
}

Outcome through_try_value(ErrorOr<int> answer) {
    Outcome outcome;
    outcome.passed_up = [&]() -> ErrorCode {
        outcome.value = TRY_VALUE(std::move(answer));
        return ok;
    }();
    return outcome;
}

template <class Answer>
ErrorCode through_try(Answer answer) {
    TRY(answer);
    // Reached only when TRY lets the answer through. The 1 tells this apart from both ok and a
    // failure that was passed up.
    return 1;
}

TEST(ErrorOr, TryValueGivesTheValueOfASuccessAndPassesUpAFailure) {
    struct Case {
        std::string name;
        Outcome got;
        ErrorCode passed_up;
        int value;
    };
    const Case cases[] = {
        {"a count", through_try_value(ErrorCode(7)), ok, 7},
        {"zero, which is a success", through_try_value(ok), ok, 0},
        {"a failing code", through_try_value(ER_RANGE), ER_RANGE, -100},
        {"a value", through_try_value(ErrorOr<int>(7)), ok, 7},
        // The reason to have ErrorOr: a negative value is a value, not a failure.
        {"a negative value", through_try_value(ErrorOr<int>(-3)), ok, -3},
        {"zero as a value", through_try_value(ErrorOr<int>(0)), ok, 0},
        {"a failure in place of the value", through_try_value(ErrorOr<int>(ER_NOT_FOUND)), ER_NOT_FOUND, -100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.passed_up, c.passed_up) << c.name;
        EXPECT_EQ(c.got.value, c.value) << c.name;
    }
}

TEST(ErrorOr, TryTakesBothKinds) {
    EXPECT_EQ(through_try(ErrorCode(ER_FULL)), ER_FULL);
    // TRY drops the 3 of a successful answer; the 1 comes from the end of through_try.
    EXPECT_EQ(through_try(ErrorCode(3)), ErrorCode(1));
    EXPECT_EQ(through_try(ErrorOr<bool>(false)), ErrorCode(1)) << "false is an answer";
    EXPECT_EQ(through_try(ErrorOr<bool>(ER_BUSY)), ER_BUSY);
}

TEST(ErrorOr, TellsSuccessFromFailure) {
    const ErrorOr<std::string> named(std::string("Rossi"));
    EXPECT_TRUE(named.succeeded());
    EXPECT_FALSE(named.failed());
    // A success also has an error to ask for, and it equals ok.
    EXPECT_EQ(named.error(), ok);
    EXPECT_EQ(named.value(), "Rossi");

    const ErrorOr<std::string> failed(ER_UNAVAILABLE);
    EXPECT_TRUE(failed.failed());
    EXPECT_FALSE(failed.succeeded());
    EXPECT_EQ(failed.error(), ER_UNAVAILABLE);
}

} // namespace
