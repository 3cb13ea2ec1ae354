/*
 * Tests the expression compiler by the bytes that it makes and by what they give when run. check()
 * runs a compiled check on one field value, while look_up() answers for the form and the archive
 * around it. run() compiles statements and runs them over a map of variables, and returns either
 * the result as text or the column and message of the compile error. That is why tables of a
 * source and an expected text serve both for results and for mistakes.
 */
#include "framework/runtime/fields/checks.h"
#include "framework/runtime/fields/field_value.h"
#include "tests/support/testing.h"
#include "tools/expression/expression_compiler.h"

#include <map>

namespace {

using Selector = ExpressionRequest::Selector;

/// Field n of the form holds 10 times n, and key 1 of the customers has the code 7.
void look_up(ExpressionMachine& machine, const ExpressionRequest& request, const CheckContext& context) {
    // The value keeps its own type, so an amount is compared with its decimals.
    if (request.name == checked_value_item) {
        EXPushField(machine, context.value, context.value.type);
    } else if (request.name == record_field_item) {
        // The field's number is on top of the stack and its content takes its place: fild(1 + 2)
        // leaves 30.
        EXPushInteger(machine, 10 * EXPop(machine).integer());
    } else {
        // From the top, the stack holds the count of arguments, the archive and the key's number.
        // All are read before EXDropCounted() removes them, and one value must be left as the
        // answer.
        const bool exists = EXPeek(machine, 1).integer() == code_value("DBCF"_cc) &&
                            EXPeek(machine, 2).integer() == 1 &&
                            ExpressionValue(context.value, FieldType::Integer).integer() == 7;
        EXDropCounted(machine);
        EXPushInteger(machine, exists);
    }
}

template <class T>
ErrorCode check(const ByteVector& program, const T& value) {
    return CKRunCheckExpression({field_of(value)}, ok, program, look_up);
}

/// Runs statements over variables that are made when first used.
std::string run(std::string_view source, std::map<std::string, ExpressionValue>&& variables = {}) {
    const CompiledExpression compiled = compile_expression(source);
    if (compiled.error)
        return std::to_string(compiled.error->column) + ": " + compiled.error->message;
    ExpressionValue result;
    EXPECT_OK(
        EXRunProgram(compiled.program, &result, [&](ExpressionMachine& machine, const ExpressionRequest& request) {
            // The key is the name, a colon and the path. Without a name it begins with the colon,
            // as in ":1SAL[2]".
            const std::string name = request.name == FourCharCode::None ? "" : code_to_text(request.name);
            ExpressionValue& variable = variables[name + ':' + request.path.to_text()];
            if (request.selector == Selector::StoreVariable)
                variable = EXPeek(machine, 0);
            else
                EXPush(machine, variable);
        }));
    return to_utf8(without_padding(FVValueToText(result.field(), FieldFormat(255, FormatFlag::ShowZero))));
}

TEST(ExpressionCompiler, ARangeCheck) {
    // The whole program is compared, so a change in the encoding shows here even if the check
    // still gives the same results.
    const ByteVector program = compile_check("value >= 0 and value <= 31", -2032).program;
    // clang-format off
    EXPECT_EQ(program, (ByteVector{3, 3, 0x07, 0xF0, 49,                                // -2032
                                   3, 0x30, 'x', 'v', 'a', 'r', 3, 3, 0, 0, 34,         // value >= 0
                                   54, 57, 0, 14,                                       // and
                                   3, 0x30, 'x', 'v', 'a', 'r', 3, 3, 0, 31, 32,        // value <= 31
                                   96, 1}));
    // clang-format on
    EXPECT_EQ(check(program, 0), ok);
    EXPECT_EQ(check(program, 31), ok);
    EXPECT_EQ(check(program, -1), -2032);
    EXPECT_EQ(check(program, 32), -2032);
    // Cut to a whole number, 31.01 would pass as 31; the refusal shows that the decimals count.
    EXPECT_EQ(check(program, Amount(31.01_dec)), -2032);
}

TEST(ExpressionCompiler, AKeyCheck) {
    const ByteVector program = compile_key_check("DBCF"_cc);
    // clang-format off
    EXPECT_EQ(program, (ByteVector{3, 3, 0x07, 0xE2, 49,                                // -2018
                                   3, 3, 0, 1, 3, 0, 'D', 'B', 'C', 'F', 3, 3, 0, 2,    // the arguments and their count
                                   70, 'i', 'n', 'd', 'b', 48, 96, 1}));
    // clang-format on
    EXPECT_EQ(compile_check("not indb('DBCF', 1)", -2018).program, program);
    // The check refuses a key that is there already: 7 exists and gives the error, 8 is free.
    EXPECT_EQ(check(program, 7), -2018);
    EXPECT_EQ(check(program, 8), ok);
}

TEST(ExpressionCompiler, ChecksReadOtherFieldsAndTakeANumberAsACondition) {
    // The argument can be an expression: field 3 holds 30, equal to the value.
    EXPECT_EQ(check(compile_check("value == fild(1 + 2)", -9).program, 30), ok);
    // A number alone is a condition that fails at zero, for an amount as for an integer.
    EXPECT_EQ(check(compile_check("value", -9).program, Amount(0.00_dec)), -9);
    EXPECT_EQ(compile_check("valeu > 0", -9).error->message,
              "unknown name 'valeu'; a check can use value, fild() and indb()");
}

TEST(ExpressionCompiler, Computes) {
    // Some results differ from what one might expect. -7 % 2 gives 1, where C++ gives -1. Decimals
    // are cut, not rounded: 2.00 / 3 is 0.66. Dividing by zero gives zero. Blanks at the end of a
    // text do not count in a comparison. "and" binds before "or", so 1 or 0 and 0 is 1, and "not"
    // takes the whole comparison after it: (not 1) == 2 would give 0.
    const std::pair<const char*, const char*> cases[] = {
        {"2 + 3 * 4 - 1", "13"},
        {"10 - 3 - 2", "5"},
        {"-7 / 2", "-3"},
        {"-7 % 2", "1"},
        {"2 * 0.50", "1,00"},
        {"-(2.00 / 3)", "-0,66"},
        {"1.5 / 0", "0,0"},
        {"70000 + 5000000000", "5000070000"},
        {"-9223372036854775807 < 2", "1"},
        {"1.50 == 1.5", "1"},
        {R"("Città ""A""" + 1.5)", "Città \"A\"1,5"},
        {R"("AB" == "AB  " and "B" > "AB" and "è" > "z")", "1"},
        {"0 or 5", "1"},
        {"1 or 0 and 0", "1"},
        {"not 1 == 2", "1"},
        {"__G0 = 1.10; __G0 = __G0 + 2; __G0 * 2;", "6,20"},
        {"TOTS:RATE[2].IMPO = 4; IMPO = 3; TOTS:RATE[2].IMPO - IMPO", "1"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(run(source), expected) << source;

    // With E at 2, the path becomes 1SAL[2], the key given to run(). The variable belongs to no
    // object and would keep its value after the test, so it goes back to 1.
    FVSetIndexVariable(IndexVariable::E, 2);
    EXPECT_EQ(run("`1SAL`[E]", {{":1SAL[2]", ExpressionValue(8)}}), "8");
    FVSetIndexVariable(IndexVariable::E, 1);
}

TEST(ExpressionCompiler, SaysWhatIsWrongAndWhere) {
    // Each of the 20 rounds leaves a 1 waiting for the sum in parentheses. With the innermost 1
    // that makes 21 values at once, one more than allowed.
    std::string crowded = "1";
    for (int i = 0; i < 20; ++i)
        crowded = "1+(" + crowded + ")";
    // Columns start at 1 and count characters, not bytes: in "è" 2 the number is at 5, though è
    // takes two bytes in UTF-8. For a chain such as 1 < 2 < 3 the place is that of the second
    // operator.
    const std::pair<std::string, const char*> cases[] = {
        {"", "1: expected a value at the end"},
        {"(1 + 2", "7: expected ')' at the end"},
        {"\"è\" 2", "5: expected an operator, found '2'"},
        {"value = 1", "7: '=' assigns; to compare, write '=='"},
        {"1 < 2 < 3", "7: comparisons do not chain; join them with 'and'"},
        {"1 # 2", "3: unexpected character '#'"},
        {"\"abc", "1: this \" is never closed"},
        {"\"a\" * 2", "5: '*' needs numbers, not a text"},
        {"TOTALE", "1: 'TOTALE' is not a code of up to four characters"},
        {"SALD[Z]", "6: expected an element number or an index variable from A to H, found 'Z'"},
        {"sqrt(2)", "1: unknown function 'sqrt'"},
        {"9223372036854775808", "1: the number 9223372036854775808 is out of range"},
        {"1.0000000000000001", "1: the number 1.0000000000000001 has too many digits"},
        {std::string(10'000, '('), "66: the expression is nested too deeply"},
        {crowded, "1: the expression holds more than 20 values at once; split it"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(run(source), expected);
}

} // namespace
