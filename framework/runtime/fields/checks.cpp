/*
 * Looks up a numbered check and applies it to a typed character, a finished text or a stored
 * value. Three tables of 64 entries, one set for the process, hold the checks; they are built with
 * the built-in entries on first use, and the CKSet functions exchange single entries. An entry
 * holds a pattern, which goes to the regular expression functions, or a procedure, which is
 * called, or nothing, which accepts. CKAllDigits and CKRunCheckExpression stand apart from the
 * tables: the latter runs a compiled program and turns its result into an answer.
 */
#include "framework/runtime/fields/checks.h"

#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int table_size = 64;

// The cast keeps characters above 127 positive: byte 0xE4 gives 228, where a signed char would
// give -28 and read as a failure.
ErrorCode accepted(char character) { return static_cast<std::uint8_t>(character); }

ErrorCode accept_digit_or_minus(char character) {
    return TXIsDigit(character) || character == '-' ? accepted(character) : ER_PARAM;
}

// An empty text is valid and means no date, so the day, month and year in the shared clock fields
// are zeroed rather than left from an earlier date.
ErrorCode check_date(std::string_view text, int /*parameter*/) {
    if (text.empty()) {
        ClockFields& clock = clock_fields();
        clock.day = clock.month = clock.year = 0;
        return ok;
    }
    // Zeros alone, such as "000000", are refused here, and DTParseDate sees digits only.
    const bool all_zeros = text.find_first_not_of('0') == std::string_view::npos;
    if (all_zeros || !std::ranges::all_of(text, TXIsDigit) || DTParseDate(text, YearWindow::On).failed())
        return ER_BAD_DATE;
    return ok;
}

template <class Entry>
class Table {
public:
    /// Null for a number outside the table.
    Entry* find(int number) { return number >= 1 && number <= table_size ? &entries_[number - 1] : nullptr; }

    /// The entry by value, as a procedure may change the table while it runs.
    Entry get(int number) { return find(number) ? *find(number) : Entry{}; }

    // Swaps the new entry in and hands the old one out, so that a caller can restore it later. For
    // a number outside the table, `previous` is left untouched.
    ErrorCode set(int number, Entry entry, Entry* previous) {
        Entry* place = find(number);
        if (!place)
            return ER_PARAM;
        std::swap(*place, entry);
        if (previous)
            *previous = std::move(entry);
        return ok;
    }

private:
    std::array<Entry, table_size> entries_;
};

struct CheckTables {
    CheckTables() {
        *characters.find(char_check::signed_integer) = CharProcedure(accept_digit_or_minus);
        *characters.find(char_check::digit) = CheckPattern{"[0-9]"};
        *characters.find(char_check::signed_amount) = CheckPattern{"[-0-9,]"};
        *characters.find(char_check::amount) = CheckPattern{"[0-9,]"};
        *characters.find(char_check::printable_ascii) = CheckPattern{"[ -~]"};
        // These patterns also accept an empty text, and this one a lone minus.
        build_in(syntax_check::signed_integer, CheckPattern{"-?[0-9]*"});
        build_in(syntax_check::integer, CheckPattern{"[0-9]*"});
        build_in(syntax_check::signed_amount, CheckPattern{"-?[0-9]*,?[0-9]*"});
        build_in(syntax_check::amount, CheckPattern{"[0-9]*,?[0-9]*"});
        build_in(syntax_check::date, SyntaxProcedure(check_date));
    }

    void build_in(int number, SyntaxRule rule) { *syntaxes.find(number) = {-number, std::move(rule)}; }

    Table<CharCheck> characters;
    Table<SyntaxCheck> syntaxes;
    Table<AdjustProcedures> adjustments;
};

CheckTables& tables() {
    static CheckTables tables;
    return tables;
}

ErrorCode apply_rule(const SyntaxRule& rule, std::string_view text, int parameter) {
    if (const auto* pattern = std::get_if<CheckPattern>(&rule))
        return CKTextMatches(text, pattern->expression);
    const auto* procedure = std::get_if<SyntaxProcedure>(&rule);
    // The variant can hold a procedure that is itself empty, and calling that would throw.
    if (procedure && !*procedure)
        report_fatal("Reality Check: CKFieldSyntax, CK_IS_PROC");
    return procedure ? (*procedure)(text, parameter) : ok;
}

} // namespace

void CKInit() { tables() = {}; }

ErrorCode CKExit() { return ok; }

ErrorCode CKSetCharCheck(int number, CharCheck check, CharCheck* previous) {
    return tables().characters.set(number, std::move(check), previous);
}

ErrorCode CKSetSyntax(int number, ErrorCode error, SyntaxRule rule, SyntaxCheck* previous) {
    return tables().syntaxes.set(number, {error, std::move(rule)}, previous);
}

ErrorCode CKSetAdjust(int number, AdjustProcedures procedures, AdjustProcedures* previous) {
    return tables().adjustments.set(number, std::move(procedures), previous);
}

ErrorCode CKFieldByChar(int number, char character) {
    const CharCheck check = tables().characters.get(number);
    if (const auto* set = std::get_if<CharacterSet>(&check))
        return set->allowed.find(character) != std::string::npos ? accepted(character) : ER_PARAM;
    if (const auto* pattern = std::get_if<CheckPattern>(&check))
        return CKCharMatches(character, pattern->expression);
    const auto* procedure = std::get_if<CharProcedure>(&check);
    if (procedure && !*procedure)
        report_fatal("Reality Check: CKFieldByChar, CK_IS_PROC");
    return procedure ? (*procedure)(character) : accepted(character);
}

ErrorCode CKFieldSyntax(int number, std::string_view text, int parameter) {
    const SyntaxCheck check = tables().syntaxes.get(number);
    const ErrorCode answer = apply_rule(check.rule, text, parameter);
    // A date of "000000" makes check_date answer ER_BAD_DATE, but the built-in entry has the error
    // -5, so the caller gets -5.
    return answer != ok && check.error != ok ? check.error : answer;
}

void CKFieldAdjust(int number, std::string& text) {
    if (const auto tidy = tables().adjustments.get(number).tidy_text)
        tidy(text);
}

void CKFieldAdjust(int number, int action, std::string_view typed, FieldRef value) {
    if (const auto change = tables().adjustments.get(number).change_value)
        change(action, typed, value);
}

// Only one minus is taken off: "-12" passes for kind 0 and fails for kind 2. An empty text passes.
ErrorCode CKAllDigits(std::string_view text, int kind) {
    if ((kind == 0 || kind > syntax_check::date) && text.starts_with('-'))
        text.remove_prefix(1);
    return std::ranges::all_of(text, TXIsDigit) ? ok : ER_NOT_DIGITS;
}

ErrorCode CKRunCheckExpression(const CheckContext& context, ErrorCode code, ByteView program,
                               const LookupProcedure& lookup) {
    ExpressionCallback callback;
    if (lookup)
        callback = [&](ExpressionMachine& machine, const ExpressionRequest& request) {
            lookup(machine, request, context);
        };
    ExpressionValue result;
    // A failed run returns its own failure here, even when `code` is set.
    TRY(EXRunProgram(program, &result, callback));
    const ErrorCode answer = static_cast<std::int32_t>(result.integer());
    // A result of 7 gives -20 if `code` is -20, and 7 if `code` is `ok`.
    return answer != ok && code != ok ? code : answer;
}
