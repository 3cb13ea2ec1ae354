// The bytes of a compiled expression, shared by the machine and the compiler. Print modules store them.
#pragma once

#include <cstdint>

/// Any other byte is passed over. Operations on two values combine the second with the top, and leave one.
enum class Opcode : std::uint8_t {
    End = 1,
    EndWith = 2, ///< Takes an operand: the result when the stack is empty.
    Push = 3,    ///< Takes an operand.
    PushFlags = 4,
    Add = 16,
    Subtract = 17,
    Multiply = 18,
    Divide = 19,
    And = 20,
    Or = 21,
    Xor = 22,
    Modulo = 25,
    LessEqual = 32,
    Less = 33,
    GreaterEqual = 34,
    Greater = 35,
    Equal = 36,
    NotEqual = 37,
    Not = 48,
    Negate = 49,
    Complement = 50,
    Test = 51,
    Truth = 52,
    TestPop = 53,
    TestPopIfTrue = 54,
    TestPopIfFalse = 55,
    JumpIfNotZero = 56, ///< Jumps take a signed 16-bit distance from their own first byte.
    JumpIfZero = 57,
    Jump = 58,
    Store = 66, ///< Takes a Variable operand.
    Clear = 68,
    Call = 70, ///< Takes the function's code.
    Drop = 71,
    ZeroIfSet = 96, ///< Pops the top, and zeroes the value below it unless the top was zero.
};

/// The high half of an operand's first byte. The numbers that follow are big-endian, but for those of 8 bytes.
enum class OperandClass : std::uint8_t {
    Literal = 0x00, ///< The variant is a LiteralKind.
    Constant = 0x10,
    Popped = 0x20,
    Item = 0x30,
    Variable = 0x40, ///< The variant counts the steps of the path that follows the name.
};

inline constexpr std::uint8_t operand_class_bits = 0xF0;
inline constexpr std::uint8_t operand_variant_bits = 0x07;

/// The variants not named are decimals too.
enum class LiteralKind : std::uint8_t { Int32 = 0, Int64 = 1, Decimal = 2, UInt16 = 3, Text = 5 };
