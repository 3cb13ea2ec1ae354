// Compiles the expressions of forms and reports (docs/expressions.md) into programs for EXRunProgram.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/field_path.h"

#include <optional>

struct ExpressionError {
    std::size_t column; ///< In characters of the source, from 1.
    std::string message;
};

/// A variable or field as a program names it, for the caller to look up.
struct VariableUse {
    FourCharCode name; ///< For a field, its band; None for the current one.
    FieldPath path;    ///< Empty for a variable.
    std::size_t column;
    bool stored = false; ///< The target of an assignment.
};

struct CompiledExpression {
    ByteVector program; ///< Empty after an error.
    std::vector<VariableUse> variables;
    std::optional<ExpressionError> error;
};

/// Statements of a report; the program gives the value of the last. Sources are UTF-8.
CompiledExpression compile_expression(std::string_view source);

/// A field's check: the program gives 0 when the condition holds, else `refusal`. It may not name variables.
CompiledExpression compile_check(std::string_view condition, ErrorCode refusal);

/// The message that a code is already in use.
inline constexpr ErrorCode key_in_use_refusal = -2018;

/// The check of a key field: it gives `refusal` when the archive already has a record with the typed key.
ByteVector compile_key_check(FourCharCode archive, int key_number = 1, ErrorCode refusal = key_in_use_refusal);
