/*
 * Checks the raising and trapping of errors, error reports and the decoding of error numbers.
 * ERTry runs a body and returns the raise it caught, or nothing; an optional clean-up can run the
 * body again or pass the raise outward. A fatal raise goes past ERTry to ERTryOutermost, and a
 * raise that finds no trap ends the process with its code as the exit status.
 */
#include "framework/runtime/error_decoding.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/traps.h"
#include "framework/runtime/windows_1252.h"
#include "tests/support/testing.h"

#include <cerrno>

namespace {

TEST(Traps, TheInnermostTrapConsumesARaise) {
    const auto outer = ERTry(1, [] {
        const auto inner = ERTry(2, [] { ERThrow(ER_BUSY, 7); });
        ASSERT_TRUE(inner);
        EXPECT_EQ(inner->code, ER_BUSY);
        EXPECT_EQ(inner->value, 7);
        // Back in the outer body, the outer trap is the current one again, untouched by the inner
        // raise.
        EXPECT_EQ(ERTryTag(), 1);
        EXPECT_FALSE(ERTryFailed());
    });
    EXPECT_FALSE(outer);
}

TEST(Traps, ACleanUpMayRetryOrPassTheRaiseOn) {
    int runs = 0;
    const auto fail = [&] { ERThrow(ER_BUSY, ++runs); };
    // Attempts 1 and 2 run fail again, the third passes its raise on, so the value 3 arrives
    // outside.
    const auto retry_twice = [] { ERTryAttempt() < 3 ? ERRetry() : ERRethrow(); };
    const auto raise = ERTry(1, [&] { ERTry(2, fail, retry_twice); });
    ASSERT_TRUE(raise);
    EXPECT_EQ(raise->value, 3);
}

TEST(Traps, AFatalRaisePassesInnerTrapsAndRunsDestructors) {
    const auto resource = std::make_shared<int>();
    const auto fail = [&] {
        // The copy raises the use count to 2; it falls back to 1 only if the raise runs
        // destructors.
        const auto held = resource;
        ERThrowFatal(ER_NO_MEMORY);
    };
    const auto raise = ERTryOutermost([&] { ERTry(1, fail, [] { ADD_FAILURE(); }); });
    ASSERT_TRUE(raise);
    EXPECT_EQ(raise->code, ER_NO_MEMORY);
    EXPECT_EQ(resource.use_count(), 1);
}

TEST(TrapsDeathTest, ARaiseWithNowhereToLandEndsTheProcess) {
    EXPECT_EXIT(ERThrow(3), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(ERTry(1, [] { ERThrowFatal(4); }), testing::ExitedWithCode(4), "");
}

TEST(ErrorReportDeathTest, WithoutAReporterGoesToStandardErrorAndAFatalOneEndsTheProcess) {
    // The expected text is a regular expression, so " +" stands for one or more blanks, not for a
    // plus sign.
    EXPECT_EXIT(
        {
            report_error(ER_FILE_IN_USE, "btm "_cc, "Archivio.dat");
            report_error(ER_REALITY_CHECK, {}, "Reality Check: prova", Severity::Fatal);
        },
        testing::ExitedWithCode(255), "Errore: -32 / btm  Archivio.dat\nErrore: -666 +Reality Check: prova");
}

TEST(ErrorDecoding, NamesThePackageAndTheLocalNumber) {
    // Bits 23 to 30 hold the package and the rest is the signed local number: -83886081 is
    // 0xFAFFFFFF, which gives 0x7A800000 and -1.
    const struct {
        ErrorCode code;
        DecodedError expected;
    } cases[] = {{ER_NO_MEMORY, {-2, 0x7F000000, "Orvex General"}},
                 {-5, {-5, 0x7F800000, "Local OS"}},
                 {-83886081, {-1, 0x7A800000, "Thread Package"}},
                 {INT32_MIN + 0x7FFFFF, {-1, 0, "??"}},
                 {7, {7, 0, ""}}};
    for (const auto& [code, expected] : cases) {
        const DecodedError decoded = ERDecodeCode(code);
        EXPECT_EQ(decoded.local_number, expected.local_number);
        EXPECT_EQ(decoded.package_part, expected.package_part);
        EXPECT_EQ(decoded.package_name, expected.package_name);
    }
}

TEST(SystemError, KeepsTheNumbersThatCallersCompareAgainstAndTellsWhatToDo) {
    const std::pair<int, ErrorCode> cases[] = {
        {ENOENT, -2},   {ENOTDIR, -3},  {EACCES, -5},         {EPERM, -5}, {EROFS, -19},  {EBUSY, -32}, {EEXIST, -80},
        {ENOSPC, -112}, {EILSEQ, -123}, {ENAMETOOLONG, -206}, {EIO, -31},  {EINVAL, -31}, {0, -31},
    };
    for (const auto& [number, code] : cases) {
        EXPECT_EQ(error_from_errno(number), code) << number;
        EXPECT_FALSE(system_error_text(code).empty()) << number;
    }
    // The texts are in Windows-1252, the literal here in UTF-8.
    EXPECT_EQ(to_utf8(system_error_text(ER_END_OF_FILE)), "Il file è finito prima del previsto.");
    EXPECT_TRUE(system_error_text(ER_BUSY).empty());
}

} // namespace
