/*
 * Assembles programs for a stack machine by appending bytes: operands come first, then the opcode
 * that uses them. Small stretches are made by the push functions and joined by the others, which
 * also carry forward what is known of the value and how deep the stack gets. A finished stretch
 * goes through `program_of` once, at the end.
 */
#include "tools/expression/code.h"

#include <algorithm>
#include <utility>

namespace expression {
namespace {

void put(Code& code, Opcode opcode) { code.bytes.push_back(to_underlying(opcode)); }

void put(Code& code, ByteView bytes) { code.bytes.insert(code.bytes.end(), bytes.begin(), bytes.end()); }

// The highest byte goes first: 0x1234 in two bytes is shifted by 8 for 0x12, then by 0 for 0x34.
void put_big_endian(Code& code, std::uint32_t value, int size) {
    for (int byte = size - 1; byte >= 0; --byte)
        code.bytes.push_back(static_cast<std::uint8_t>(value >> byte * 8));
}

/// `held` values stay on the stack while `more` runs.
void put(Code& code, const Code& more, std::size_t held) {
    put(code, more.bytes);
    code.stack_needed = std::max(code.stack_needed, held + more.stack_needed);
}

void put_variable(Code& code, FourCharCode name, const FieldPath& path) {
    // The number of steps shares this byte with the operand class, so a longer path would spill
    // into the class bits. The parser stops at `longest_path` for that reason.
    code.bytes.push_back(static_cast<std::uint8_t>(to_underlying(OperandClass::Variable) | path.size()));
    put_big_endian(code, code_value(name), 4);
    for (const FieldKey step : path.steps())
        put_big_endian(code, step.value(), 4);
}

Code literal(LiteralKind kind, Known value) { return {{to_underlying(Opcode::Push), to_underlying(kind)}, value}; }

Code short_circuit(Code left, const Code& right, Opcode test, Opcode jump) {
    constexpr std::size_t jump_size = 3;
    // Both sides are made 0 or 1 first, so the result is a truth value whichever side supplies it.
    const Code second = as_truth(right);
    Code code = as_truth(std::move(left));
    put(code, test);
    put(code, jump);
    // The distance includes the jump itself, one opcode byte and two for the distance. A right
    // side of 5 bytes gives 8, which leads just past it.
    put_big_endian(code, static_cast<std::uint32_t>(jump_size + second.bytes.size()), 2);
    // Nothing is held, because the left value is gone from the stack once the right side has to
    // run.
    put(code, second, 0);
    return code;
}

} // namespace

Code push_integer(std::int64_t value) {
    // The shortest form that fits is chosen: 65535 takes two bytes, while -1 and 65536 take four.
    if (std::in_range<std::uint16_t>(value)) {
        Code code = literal(LiteralKind::UInt16, Known::Number);
        put_big_endian(code, static_cast<std::uint32_t>(value), 2);
        return code;
    }
    if (std::in_range<std::int32_t>(value)) {
        Code code = literal(LiteralKind::Int32, Known::Number);
        put_big_endian(code, static_cast<std::uint32_t>(value), 4);
        return code;
    }
    Code code = literal(LiteralKind::Int64, Known::Number);
    put(code, bytes_of(value));
    return code;
}

Code push_decimal(ByteView decimal) {
    Code code = literal(LiteralKind::Decimal, Known::Number);
    put(code, decimal);
    return code;
}

Code push_text(std::string_view text) {
    Code code = literal(LiteralKind::Text, Known::Text);
    // The length is a single byte, so callers must keep the text to 255 characters.
    code.bytes.push_back(static_cast<std::uint8_t>(text.size()));
    put(code, bytes_of(text));
    return code;
}

Code push_item(FourCharCode item) {
    Code code{{to_underlying(Opcode::Push), to_underlying(OperandClass::Item)}};
    put_big_endian(code, code_value(item), 4);
    return code;
}

Code push_variable(FourCharCode name, const FieldPath& path) {
    Code code;
    put(code, Opcode::Push);
    put_variable(code, name, path);
    return code;
}

Code unary(Code operand, Opcode opcode, Known result) {
    put(operand, opcode);
    operand.value = result;
    return operand;
}

Code binary(Code left, const Code& right, Opcode opcode, Known result) {
    // The left value waits on the stack meanwhile: two plain operands need 1 + 1 = 2 places.
    put(left, right, 1);
    return unary(std::move(left), opcode, result);
}

Code as_truth(Code value) {
    if (value.value == Known::Truth)
        return value;
    // The first `Not` turns 5 into 0 and the second turns that into 1; a 0 comes back as 0.
    return unary(unary(std::move(value), Opcode::Not, Known::Truth), Opcode::Not, Known::Truth);
}

Code both(Code left, const Code& right) {
    return short_circuit(std::move(left), right, Opcode::TestPopIfTrue, Opcode::JumpIfZero);
}

Code either(Code left, const Code& right) {
    return short_circuit(std::move(left), right, Opcode::TestPopIfFalse, Opcode::JumpIfNotZero);
}

Code item_of(FourCharCode item, Code argument) {
    put(argument, push_item(item), 0);
    argument.value = Known::Nothing;
    return argument;
}

Code call(FourCharCode function, const std::vector<Code>& arguments) {
    Code code;
    // The last goes first, so that argument n ends up n places below the count.
    for (std::size_t held = 0; held < arguments.size(); ++held)
        put(code, arguments[arguments.size() - 1 - held], held);
    // The count lies above all arguments, so a call with two needs at least three places.
    put(code, push_integer(std::ssize(arguments)), arguments.size());
    put(code, Opcode::Call);
    put_big_endian(code, code_value(function), 4);
    return code;
}

Code store(Code value, FourCharCode name, const FieldPath& path) {
    // The value stays on the stack after being stored, so a store still counts as a stretch with
    // one value, and `sequence` can drop it like any other.
    put(value, Opcode::Store);
    put_variable(value, name, path);
    return value;
}

Code sequence(Code first, const Code& second) {
    put(first, Opcode::Drop);
    put(first, second, 0);
    first.value = second.value;
    return first;
}

ByteVector program_of(Code code) {
    put(code, Opcode::End);
    return std::move(code.bytes);
}

} // namespace expression
