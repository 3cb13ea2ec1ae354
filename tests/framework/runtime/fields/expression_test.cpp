/*
 * Runs hand-written byte programs on the stack machine for expressions. Program joins opcodes,
 * bytes and smaller programs into one byte sequence, which EXRunProgram executes and answers with
 * a code and a value. The first table holds programs that end well, the second those that must
 * fail and leave the result alone. A last test feeds in random bytes and only asks that each run
 * comes to an end.
 */
#include "framework/runtime/fields/expression.h"
#include "framework/runtime/fields/expression_code.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <random>

namespace {

using enum Opcode;

/// Instructions and bytes, joined.
struct Program {
    // The one-argument constructors are implicit on purpose: they let a braced list mix opcodes,
    // numbers and whole programs.
    Program(Opcode opcode) : bytes{to_underlying(opcode)} {}
    Program(int byte) : bytes{static_cast<std::uint8_t>(byte)} {}
    Program(std::initializer_list<Program> parts) {
        for (const Program& part : parts)
            bytes.insert(bytes.end(), part.bytes.begin(), part.bytes.end());
    }

    ByteVector bytes;
};

// The value follows as two bytes, high byte first, so small must lie between 0 and 255.
Program number(int small) { return {Push, 3, 0, small}; }

// Needs times to be at least 1, since the recursion stops only there.
Program repeated(const Program& part, int times) {
    return times == 1 ? part : Program{part, repeated(part, times - 1)};
}

// Add joins the two texts into a new one that takes up room in the machine. Nine of them at once
// end in ER_FULL below, while twenty work if each is dropped before the next.
const Program joined_text = {Push, 5, 1, 'A', Push, 5, 1, 'B', Add};

TEST(Expression, InstructionsThatTheCompilerNeverWrites) {
    // EndWith supplies its value, 0x012C or 300, only when the stack is empty; a 5 already there
    // wins. Jump distances count from the jump opcode itself: 4 passes its two distance bytes and
    // End, and lands on number(7). ZeroIfSet takes the top value and, if that is set, turns the
    // one below into 0.
    const std::pair<Program, std::int64_t> cases[] = {
        {End, 0},
        {{0, 200, EndWith, 3, 1, 0x2C}, 300},
        {{number(5), EndWith, 3, 1, 0x2C}, 5},
        {{number(12), number(10), And, End}, 8},
        {{number(12), number(10), Or, End}, 14},
        {{number(12), number(10), Xor, Complement, End}, -7},
        {{number(9), number(4), Truth, Push, 0x20, End}, 1},
        {{number(5), number(3), Greater, JumpIfNotZero, 0, 4, End, number(7), End}, 7},
        {{number(0), TestPop, PushFlags, End}, 0},
        {{number(3), Negate, Opcode::Test, PushFlags, Add, End}, -4},
        {{number(3), Clear, Push, 0x10, 0, 31, Push, 0x30, 'x', 'v', 'a', 'r', Add, End}, 0},
        {{repeated(number(2), 20), End}, 2},
        {{repeated({joined_text, Drop}, 20), number(1), End}, 1},
        {{number(7), number(1), ZeroIfSet, End}, 0},
        {{number(7), number(0), ZeroIfSet, number(1), Add, End}, 8},
        {{number(7), Push, 5, 1, 'A', ZeroIfSet, End}, 0},
    };
    for (int row = 0; const auto& [program, expected] : cases) {
        // Starts at -99 so that a program that stores no result is noticed.
        ExpressionValue result(-99);
        EXPECT_EQ(EXRunProgram(program.bytes, &result), ok) << "row " << row;
        EXPECT_EQ(result.integer(), expected) << "row " << row;
        ++row;
    }
}

TEST(Expression, ADamagedProgramEndsWithAnErrorAndNoResult) {
    // Twenty values are the deepest stack, so the twenty-first overflows. A jump by 4 lands just
    // past the last byte and is refused, and a jump by 0 repeats itself until the machine gives up
    // with ER_CANCELLED.
    const std::pair<Program, ErrorCode> cases[] = {
        {{repeated(number(2), 21), End}, ER_STACK_OVERFLOW},
        {{Drop, End}, ER_STACK_UNDERFLOW},
        {{number(1), Add, End}, ER_STACK_UNDERFLOW},
        {{number(1), ZeroIfSet, End}, ER_STACK_UNDERFLOW},
        {{number(9), Call, 'i', 'n', 'd', 'b', End}, ER_STACK_UNDERFLOW},
        {number(1), ER_PARAM},
        {{Push, 5, 200, 'A', End}, ER_PARAM},
        {{Jump, 0xFF, 0xFF, End}, ER_PARAM},
        {{Jump, 0, 4, End}, ER_PARAM},
        {{Push, 0x10, 0, 32, End}, ER_PARAM},
        {{joined_text, Negate, End}, ER_PARAM},
        {{repeated(joined_text, 9), End}, ER_FULL},
        {{Jump, 0, 0}, ER_CANCELLED},
    };
    // Stands in for the called function and removes its arguments. The 9 announces nine of them
    // where none exist, hence the underflow.
    const auto drop_arguments = [](ExpressionMachine& machine, const ExpressionRequest&) { EXDropCounted(machine); };
    for (int row = 0; const auto& [program, expected] : cases) {
        ExpressionValue result(-99);
        EXPECT_EQ(EXRunProgram(program.bytes, &result, drop_arguments), expected) << "row " << row++;
        EXPECT_EQ(result.integer(), -99);
    }
}

TEST(Expression, RandomBytesNeitherCrashNorHang) {
    // The fixed seed gives the same programs in each run, so a failure can be repeated.
    std::mt19937 random(1);
    const auto answer = [](ExpressionMachine& machine, const ExpressionRequest&) {
        EXPush(machine, ExpressionValue("text"));
    };
    for (int round = 0; round < 20'000; ++round) {
        // Operands of every kind first, so that the instructions find something to work on.
        ByteVector program;
        for (int operand = 0; operand < 6; ++operand) {
            program.insert(program.end(), {to_underlying(Push), static_cast<std::uint8_t>(random() % 2 + 1)});
            std::generate_n(std::back_inserter(program), 8, std::ref(random));
        }
        std::generate_n(std::back_inserter(program), 24, [&] { return random() % 100; });
        // Starting up to 15 bytes into the program also makes the machine read operands as
        // instructions. The code and result are of no interest.
        ExpressionValue result;
        (void)EXRunProgram(ByteView(program).subspan(round % 16), &result, answer);
    }
}

} // namespace
