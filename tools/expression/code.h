// A stretch of a program that computes one value, and the ways to make larger stretches out of smaller ones.
#pragma once

#include "framework/runtime/fields/expression.h"
#include "framework/runtime/fields/expression_code.h"

namespace expression {

/// What is known of a value before the program runs.
enum class Known { Nothing, Truth, Number, Text };

struct Code {
    ByteVector bytes;
    Known value = Known::Nothing;
    std::size_t stack_needed = 1;
};

Code push_integer(std::int64_t value);
Code push_decimal(ByteView decimal);
Code push_text(std::string_view text);
Code push_item(FourCharCode item);
Code push_variable(FourCharCode name, const FieldPath& path);

Code unary(Code operand, Opcode opcode, Known result);
Code binary(Code left, const Code& right, Opcode opcode, Known result);

/// 0 or 1, whatever the value was.
Code as_truth(Code value);

/// These do not compute `right` when `left` decides.
Code both(Code left, const Code& right);
Code either(Code left, const Code& right);

/// An item that pops its argument.
Code item_of(FourCharCode item, Code argument);
Code call(FourCharCode function, const std::vector<Code>& arguments);
Code store(Code value, FourCharCode name, const FieldPath& path);

/// Drops the value of `first`.
Code sequence(Code first, const Code& second);

ByteVector program_of(Code code);

} // namespace expression
