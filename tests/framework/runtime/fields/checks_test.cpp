/*
 * Checks the numbered tables that validate field texts and single characters, the pattern matching
 * beside them, and small check programs. The built-in answers are gathered in one function so that
 * they can be repeated under several locales. Entries replaced by the application are shared
 * state, which CKInit puts back.
 */
#include "framework/runtime/fields/checks.h"
#include "tests/support/testing.h"

#include <clocale>
#include <thread>

namespace {

void expect_the_usual_answers() {
    // Checks 1, 2, 3 and 5 refuse with their own number negated, and an empty text passes. 290216
    // is good because 2016 is a leap year; 290217 is not. Numbers without an entry, such as 40 or
    // 65, accept the text.
    const struct {
        int check;
        std::string_view text;
        ErrorCode answer;
    } cases[] = {
        {3, "-12,50", ok}, {3, "", ok},        {3, "1,2,3", -3},    {3, "1-", -3},     {2, "-1", -2},
        {1, "1\xB2", -1},  {5, "290216", ok},  {5, "290217", -5},   {5, "2902", -5},   {5, "29021a6", -5},
        {5, "290200", ok}, {5, "3112999", ok}, {5, "31122079", -5}, {5, "000000", -5}, {5, "", ok},
        {0, "x", ok},      {65, "x", ok},      {40, "x", ok},
    };
    for (const auto& [check, text, answer] : cases)
        EXPECT_EQ(CKFieldSyntax(check, text), answer) << check << ' ' << text;

    EXPECT_EQ(CKFieldByChar(char_check::digit, '7'), '7');
    EXPECT_EQ(CKFieldByChar(char_check::digit, 'x'), ER_PARAM);
    EXPECT_EQ(CKFieldByChar(char_check::printable_ascii, '\xE0'), ER_PARAM);
    // The character comes back as 0xE0, not as a negative number, which would look like a failure.
    EXPECT_EQ(CKFieldByChar(0, '\xE0'), 0xE0);
    EXPECT_EQ(CKCharMatches('\xE8', "[à-ù]"_w), 0xE8);
    EXPECT_EQ(CKTextMatches("Società"_w, ".\\{7\\}"), ok);
    EXPECT_EQ(CKTextMatches("Società"_w, "[[:alpha:]]*"), ER_PARAM);
    EXPECT_EQ(CKTextMatches("\xC3\xA0", "."), ER_PARAM) << "two characters, though one in UTF-8";
    // The bracket is never closed, so the pattern is invalid: a text is then accepted, while a
    // single character gets 0.
    EXPECT_EQ(CKTextMatches("x", "[a"), ok);
    EXPECT_EQ(CKCharMatches('x', "[a"), 0);
}

TEST(Checks, AnswerTheSameInEveryLocale) {
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        std::thread(expect_the_usual_answers).join(); // A new thread compiles the patterns again.
    }
}

TEST(Checks, TheApplicationReplacesAndAddsEntries) {
    SyntaxCheck previous;
    // Answers with the parameter it was given, which shows what reached it: -9 below. An entry
    // with an error of its own, like -4013, answers with that instead.
    const auto refuse = [](std::string_view, int parameter) { return ErrorCode(parameter); };
    ASSERT_OK(CKSetSyntax(syntax_check::date, ok, refuse, &previous));
    EXPECT_EQ(previous.error, -5);
    EXPECT_EQ(CKFieldSyntax(syntax_check::date, "", -9), -9);
    ASSERT_OK(CKSetSyntax(16, -4013, refuse));
    EXPECT_EQ(CKFieldSyntax(16, "", -9), -4013);
    EXPECT_EQ(CKSetSyntax(65, ok, refuse), ER_PARAM);

    ASSERT_OK(CKSetCharCheck(64, CharacterSet{"SN"}));
    EXPECT_EQ(CKFieldByChar(64, 'N'), 'N');
    EXPECT_EQ(CKFieldByChar(64, '\0'), ER_PARAM);

    ASSERT_OK(CKSetAdjust(5, {.tidy_text = [](std::string& text) { text += "26"; }}));
    std::string text = "3103";
    CKFieldAdjust(5, text);
    // Restores the built-in entries, so the second adjustment adds no further "26" and check 16
    // accepts again.
    CKInit();
    CKFieldAdjust(5, text);
    EXPECT_EQ(text, "310326");
    EXPECT_EQ(CKFieldSyntax(16, "", -9), ok);
}

TEST(Checks, AProgramThatCannotRunRefusesTheValue) {
    EXPECT_EQ(CKRunCheckExpression({}, -100, ByteVector{3, 3, 0, 1, 1}, {}), -100);
    EXPECT_EQ(CKRunCheckExpression({}, -100, ByteVector{1}, {}), ok);
    // With ok as the refusal code, the machine's own failure comes through.
    EXPECT_EQ(CKRunCheckExpression({}, ok, ByteVector{71, 1}, {}), ER_STACK_UNDERFLOW);
}

} // namespace
