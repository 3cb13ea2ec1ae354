// The numbered checks that decide what may be typed into a field and whether its finished text is acceptable.
#pragma once

#include "framework/runtime/fields/expression.h"
#include "framework/runtime/fields/record_descriptor.h"

#include <memory>
#include <string>
#include <variant>

inline constexpr ErrorCode ER_NOT_DIGITS = package_error(ErrorPackage::Check, 2);
inline constexpr ErrorCode ER_BAD_PATTERN = package_error(ErrorPackage::General, 5);
inline constexpr ErrorCode ER_BAD_DATE = package_error(ErrorPackage::Check, 5);

/// Checks are numbered from 1 to 64; any other number, like an empty entry, checks nothing. These are built in.
namespace char_check {
inline constexpr int signed_integer = 1;
inline constexpr int digit = 2;
inline constexpr int signed_amount = 3;
inline constexpr int amount = 4;
inline constexpr int printable_ascii = 5;
} // namespace char_check

/// A built-in check that fails answers minus its number.
namespace syntax_check {
inline constexpr int signed_integer = 1;
inline constexpr int integer = 2;
inline constexpr int signed_amount = 3;
inline constexpr int amount = 4;
inline constexpr int date = 5;
} // namespace syntax_check

/// A regular expression in the GNU dialect, with classes and intervals, over Windows-1252 bytes.
struct CheckPattern {
    std::string expression;
};

struct CharacterSet {
    std::string allowed;
};

/// Answers the character to insert (1 to 255), which may be another one, or a failure.
using CharProcedure = std::function<ErrorCode(char character)>;
using CharCheck = std::variant<std::monostate, CharProcedure, CharacterSet, CheckPattern>;

/// Answers `ok` for a valid text. `parameter` is FVFormatHigh of the field's format.
using SyntaxProcedure = std::function<ErrorCode(std::string_view text, int parameter)>;
using SyntaxRule = std::variant<std::monostate, SyntaxProcedure, CheckPattern>;

struct SyntaxCheck {
    ErrorCode error; ///< Unless it is `ok`, it replaces the rule's own answer.
    SyntaxRule rule;
};

/// Either may be missing.
struct AdjustProcedures {
    /// Completes a typed text before it is checked: adds the year to a short date.
    std::function<void(std::string& text)> tidy_text;
    /// Changes the stored value for a special key, whose action is negative: steps a date by a day. It has the text as
    /// typed, for a key that says how to read it.
    std::function<void(int action, std::string_view typed, FieldRef value)> change_value;
};

/// Leaves only the built-in entries, as at the program's start.
void CKInit();
ErrorCode CKExit();

/// ER_PARAM for a number outside 1 to 64.
ErrorCode CKSetCharCheck(int number, CharCheck check, CharCheck* previous = nullptr);
ErrorCode CKSetSyntax(int number, ErrorCode error, SyntaxRule rule, SyntaxCheck* previous = nullptr);
ErrorCode CKSetAdjust(int number, AdjustProcedures procedures, AdjustProcedures* previous = nullptr);

/// The character to insert, from 1 to 255; 0 or a failure when it is refused.
ErrorCode CKFieldByChar(int number, char character);

/// `ok` when the text is valid.
ErrorCode CKFieldSyntax(int number, std::string_view text, int parameter = 0);

void CKFieldAdjust(int number, std::string& text);
void CKFieldAdjust(int number, int action, std::string_view typed, FieldRef value);

/// `ok` when the pattern matches the whole text, or does not compile; else ER_PARAM.
ErrorCode CKTextMatches(std::string_view text, std::string_view pattern);

/// The character when it matches, ER_PARAM when not, 0 when the pattern does not compile.
ErrorCode CKCharMatches(char character, std::string_view pattern);

/// `ok` or ER_NOT_DIGITS. A leading minus is allowed for kind 0 and for kinds above 5.
ErrorCode CKAllDigits(std::string_view text, int kind = 0);

struct PatternBuffer;

/// Calls CKFreePattern by itself.
using CompiledPattern = std::shared_ptr<PatternBuffer>;

/// ER_BAD_PATTERN leaves `compiled` empty.
ErrorCode CKCompilePattern(CompiledPattern& compiled, std::string_view pattern);
void CKFreePattern(CompiledPattern& compiled);

/// What a field's check program is about.
struct CheckContext {
    ConstFieldRef value;
    ConstRecordDescriptor record;
};

using LookupProcedure =
    std::function<void(ExpressionMachine& machine, const ExpressionRequest& request, const CheckContext& context)>;

/// `ok` when the program gives 0; else `code`, or the program's own result if `code` is `ok`. A program that cannot be
/// run refuses the value with the failure of the run.
ErrorCode CKRunCheckExpression(const CheckContext& context, ErrorCode code, ByteView program,
                               const LookupProcedure& lookup);
