/*
 * Compiles the text of an expression straight to program bytes, without a tree in between. The
 * text is cut into tokens, and each parser function returns the code of what it has read, which
 * its caller joins into a larger stretch. Faults are thrown as `ExpressionError` from any depth
 * and end up in the result, in `compile`. Checks go through the same parser with variables
 * switched off, and the key check is put together without any source text.
 */
#include "tools/expression/expression_compiler.h"

#include "framework/runtime/decimal.h"
#include "framework/runtime/windows_1252.h"
#include "tools/expression/code.h"
#include "tools/expression/tokens.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace expression {
namespace {

// Bounds the recursion, so that a long row of brackets or signs ends in an error and not in an
// exhausted call stack.
constexpr int deepest_nesting = 64;
// The length of a path is stored in the low bits of an operand byte.
constexpr std::size_t longest_path = operand_variant_bits;

/// No jump can then be too long for its 16 bits.
constexpr std::size_t longest_program = std::numeric_limits<std::int16_t>::max();

struct Operator {
    std::string_view symbol;
    Opcode opcode;
};

// Symbols are compared with whole tokens, so `<` cannot match the start of `<=` and the order here
// is free.
constexpr Operator comparisons[] = {{"<=", Opcode::LessEqual}, {"<", Opcode::Less},   {">=", Opcode::GreaterEqual},
                                    {">", Opcode::Greater},    {"==", Opcode::Equal}, {"!=", Opcode::NotEqual}};
constexpr Operator additions[] = {{"+", Opcode::Add}, {"-", Opcode::Subtract}};
constexpr Operator multiplications[] = {{"*", Opcode::Multiply}, {"/", Opcode::Divide}, {"%", Opcode::Modulo}};

[[noreturn]] void fail(const Token& at, const std::string& message) { throw ExpressionError{at.column, message}; }

std::string quoted(const Token& token) { return '\'' + to_utf8(token.text) + '\''; }

[[noreturn]] void fail_expecting(const std::string& wanted, const Token& found) {
    fail(found, "expected " + wanted + (found.kind == Token::Kind::End ? " at the end" : ", found " + quoted(found)));
}

FourCharCode code_of(const Token& token) {
    if (token.text.empty() || token.text.size() > 4)
        fail(token, quoted(token) + " is not a code of up to four characters");
    return code_from_text(token.text);
}

template <class Integer>
Integer integer_of(const Token& token) {
    Integer value = 0;
    const char* end = token.text.data() + token.text.size();
    const auto [stop, error] = std::from_chars(token.text.data(), end, value);
    // Too large a number sets the error, while characters left over, as in `1.5` for an integer,
    // show in `stop`.
    if (error != std::errc{} || stop != end)
        fail(token, "the number " + token.text + " is out of range");
    return value;
}

Code number_of(const Token& token) {
    const std::size_t point = token.text.find('.');
    if (point == std::string::npos)
        return push_integer(integer_of<std::int64_t>(token));
    Amount value;
    // The digits after the point are counted before converting, because `Rounding::Cut` could
    // shorten the number silently. For `12.345` the count is 6 - 2 - 1 = 3.
    if (token.text.size() - point - 1 > max_decimal_scale ||
        DNFromText(own_scale, Rounding::Cut, token.text, value).failed())
        fail(token, "the number " + token.text + " has too many digits");
    return push_decimal(bytes_of(value));
}

Code arithmetic(Code left, const Code& right, const Token& symbol, Opcode opcode) {
    // A text on either side makes `+` yield a text. Otherwise the result stays unknown, since a
    // variable or an item may turn out to hold either kind.
    const bool on_text = left.value == Known::Text || right.value == Known::Text;
    if (on_text && opcode != Opcode::Add)
        fail(symbol, quoted(symbol) + " needs numbers, not a text");
    return binary(std::move(left), right, opcode, on_text ? Known::Text : Known::Nothing);
}

/// Recursive descent, one function for each level of precedence, from the loosest.
class Parser {
public:
    explicit Parser(std::string_view source) : tokens_(tokenize(source)) {}

    Code whole_statements() {
        Code code = statement();
        // A semicolon at the very end is allowed. The value of the whole is that of the last
        // statement, as `sequence` drops the earlier ones.
        while (accept(";") && current().kind != Token::Kind::End)
            code = sequence(std::move(code), statement());
        expect_end();
        return code;
    }

    Code whole_condition() {
        // Must be set before parsing starts, because `variable` refuses names the moment it meets
        // them.
        variables_allowed_ = false;
        Code code = disjunction();
        expect_end();
        return as_truth(std::move(code));
    }

    // One entry for each mention in the order of the source, so a variable used twice appears
    // twice.
    std::vector<VariableUse> variables;

private:
    const Token& current() const { return tokens_[position_]; }

    // Never moves past the end token, so `current` stays valid however often this is called. The
    // token list does not change after construction, and the reference therefore outlives later
    // steps.
    const Token& take() {
        const Token& token = current();
        if (token.kind != Token::Kind::End)
            ++position_;
        return token;
    }

    // Quoted names and texts never match, so a word in quotes is not mistaken for a keyword or a
    // symbol.
    static bool is(const Token& token, std::string_view word) {
        return (token.kind == Token::Kind::Symbol || token.kind == Token::Kind::Name) && token.text == word;
    }

    static bool is_name(const Token& token) {
        // Only bare words count as keywords; a quoted `and` can still name a field.
        const bool is_keyword = is(token, "and") || is(token, "or") || is(token, "not");
        return (token.kind == Token::Kind::Name && !is_keyword) || token.kind == Token::Kind::QuotedName;
    }

    bool accept(std::string_view word) {
        if (!is(current(), word))
            return false;
        take();
        return true;
    }

    void expect(std::string_view symbol) {
        if (!accept(symbol))
            fail_expecting('\'' + std::string(symbol) + '\'', current());
    }

    void expect_end() const {
        // Catches conditions such as `value = 3`, which `at_assignment` does not take for an
        // assignment and which would otherwise get a vaguer message.
        if (is(current(), "="))
            fail(current(), "'=' assigns; to compare, write '=='");
        if (current().kind != Token::Kind::End)
            fail_expecting("an operator", current());
    }

    const Operator* current_operator(std::span<const Operator> operators) const {
        const auto found =
            std::ranges::find_if(operators, [&](const Operator& one) { return is(current(), one.symbol); });
        return found == operators.end() ? nullptr : &*found;
    }

    // Every path on which the grammar re-enters itself passes through here. After a throw the
    // count stays raised, but the parser is given up then.
    Code nested(Code (Parser::*level)()) {
        if (++nesting_ > deepest_nesting)
            fail(current(), "the expression is nested too deeply");
        Code code = (this->*level)();
        --nesting_;
        return code;
    }

    /// Whether the statement that begins here is a variable followed by '='.
    bool at_assignment() const {
        // Looks ahead without taking anything. `ARCH:CODE[2] = 5` is skipped up to the `=` and
        // counts as an assignment, while `CODE == 5` stops at `==` and does not. The end token
        // fits none of these kinds, so the search always stops within the list.
        const auto belongs_to_variable = [](const Token& token) {
            return is_name(token) || token.kind == Token::Kind::Number || is(token, ":") || is(token, ".") ||
                   is(token, "[") || is(token, "]");
        };
        return is_name(current()) && !is(current(), "value") &&
               is(*std::find_if_not(tokens_.begin() + position_, tokens_.end(), belongs_to_variable), "=");
    }

    Code statement() {
        if (!at_assignment())
            return disjunction();
        const VariableUse target = variable();
        // Marks the entry that `variable` has just added. This has to happen before the right side
        // is parsed, which may add entries of its own.
        variables.back().stored = true;
        expect("=");
        // The right side is not a statement, so `A = B = 1` is refused at the second `=`.
        return store(disjunction(), target.name, target.path);
    }

    Code disjunction() {
        Code code = conjunction();
        while (accept("or"))
            code = either(std::move(code), conjunction());
        return code;
    }

    Code conjunction() {
        Code code = negation();
        while (accept("and"))
            code = both(std::move(code), negation());
        return code;
    }

    Code negation() {
        // Binds more loosely than a comparison: `not A == B` negates the result of `A == B`.
        return accept("not") ? unary(nested(&Parser::negation), Opcode::Not, Known::Truth) : comparison();
    }

    Code comparison() {
        Code code = sum();
        if (const Operator* found = current_operator(comparisons)) {
            take();
            code = binary(std::move(code), sum(), found->opcode, Known::Truth);
        }
        // After one comparison a second operator is an error, so `1 < A < 5` cannot quietly
        // compare a truth value with 5.
        if (current_operator(comparisons))
            fail(current(), "comparisons do not chain; join them with 'and'");
        return code;
    }

    // Each new operand is joined to all that came before it, so operators group from the left: `10
    // - 4 - 3` is 6 - 3 = 3.
    Code chain(std::span<const Operator> operators, Code (Parser::*operand)()) {
        Code code = (this->*operand)();
        while (const Operator* found = current_operator(operators)) {
            const Token& symbol = take();
            code = arithmetic(std::move(code), (this->*operand)(), symbol, found->opcode);
        }
        return code;
    }

    Code sum() { return chain(additions, &Parser::product); }
    Code product() { return chain(multiplications, &Parser::signed_value); }

    Code signed_value() {
        // Kept from before the sign is taken, so that a fault points at the minus and not at its
        // operand.
        const Token& sign = current();
        if (!accept("-"))
            return value();
        Code operand = nested(&Parser::signed_value);
        if (operand.value == Known::Text)
            fail(sign, "'-' needs a number, not a text");
        return unary(std::move(operand), Opcode::Negate, Known::Number);
    }

    Code value() {
        // Has to come before the test for names, since the bare word `value` is a name as well.
        if (accept("value"))
            return push_item(checked_value_item);
        if (accept("(")) {
            Code code = nested(&Parser::disjunction);
            expect(")");
            return code;
        }
        if (!is_name(current()))
            return literal();
        // There is a token after this one, because a name is never the end token.
        if (is(tokens_[position_ + 1], "("))
            return function_call();
        const VariableUse use = variable();
        return push_variable(use.name, use.path);
    }

    Code literal() {
        const Token& token = take();
        if (token.kind == Token::Kind::Number)
            return number_of(token);
        // A code is pushed as a signed 32-bit number, by the same cast `compile_key_check` uses
        // for its archive, so both give the same bytes.
        if (token.kind == Token::Kind::Code)
            return push_integer(static_cast<std::int32_t>(code_of(token)));
        if (token.kind != Token::Kind::Text)
            fail_expecting("a value", token);
        // `push_text` stores the length in one byte and relies on this limit.
        if (token.text.size() > ExpressionValue::longest_text)
            fail(token, "a text has at most 255 characters");
        return push_text(token.text);
    }

    Code function_call() {
        const Token& name = take();
        expect("(");
        // Kept in the order of the source; `call` does the reversing. At least one argument is
        // parsed, so empty brackets fail as a missing value.
        std::vector<Code> arguments;
        do
            arguments.push_back(nested(&Parser::disjunction));
        while (accept(","));
        expect(")");

        // This one compiles to an item that uses up its argument and not to a call, so it needs no
        // argument count on the stack.
        if (name.text == code_to_text(record_field_item)) {
            if (arguments.size() != 1)
                fail(name, "'fild' takes the number of a field");
            return item_of(record_field_item, arguments.front());
        }
        if (name.text != code_to_text(key_exists_function))
            fail(name, "unknown function " + quoted(name));
        if (arguments.size() != 2)
            fail(name, "'indb' takes an archive and the number of a key");
        return call(key_exists_function, arguments);
    }

    FourCharCode name() {
        if (!is_name(current()))
            fail_expecting("the code of a field", current());
        return code_of(take());
    }

    FieldKey element() {
        const Token& token = take();
        // Only a bare letter can be an index variable. `C` is kept as its character value, whereas
        // `I` and a quoted letter fall through to the number test and fail there.
        const bool is_letter = token.kind == Token::Kind::Name && token.text.size() == 1;
        if (is_letter && token.text[0] >= 'A' && token.text[0] <= 'H')
            return static_cast<IndexVariable>(token.text[0]);
        if (token.kind != Token::Kind::Number)
            fail_expecting("an element number or an index variable from A to H", token);
        // Reading into 16 bits refuses anything above 65535; zero is turned away separately.
        const int number = integer_of<std::uint16_t>(token);
        if (number == 0)
            fail(token, "elements are numbered from 1");
        return number;
    }

    FieldPath path_from(FourCharCode field) {
        FieldPath path{field};
        while (is(current(), ".") || is(current(), "[")) {
            // Tested before the next step is taken, so the message points at the `.` or `[` that
            // goes too far.
            if (path.size() == longest_path)
                fail(current(), "a path has at most 7 steps");
            if (is(take(), ".")) {
                path.append(name());
            } else {
                path.append(element());
                expect("]");
            }
        }
        return path;
    }

    VariableUse variable() {
        const Token& first = current();
        if (!variables_allowed_)
            fail(first, "unknown name " + quoted(first) + "; a check can use value, fild() and indb()");
        // Three forms are told apart. In `ARCH:CODE` the first code is the name and the path
        // starts at the second. A first code beginning with two underscores stands alone with an
        // empty path. Any other code starts the path itself, and `std::exchange` moves it there,
        // leaving `None` as the name.
        VariableUse use{name(), {}, first.column};
        if (accept(":"))
            use.path = path_from(name());
        else if (!first.text.starts_with("__"))
            use.path = path_from(std::exchange(use.name, FourCharCode::None));
        // Returns a copy, so the caller's use stays valid when the list grows.
        return variables.emplace_back(use);
    }

    std::vector<Token> tokens_;
    std::size_t position_ = 0;
    int nesting_ = 0;
    bool variables_allowed_ = true;
};

Code refuse_unless(const Code& condition, ErrorCode refusal) {
    // Widened to 64 bits before `std::abs`, which has no defined result for the lowest value of a
    // narrower integer.
    Code code = push_integer(std::abs(std::int64_t{refusal.value()}));
    if (refusal.failed())
        code = unary(std::move(code), Opcode::Negate, Known::Number);
    // The refusal waits on the stack while the condition runs. A condition that holds turns it
    // into 0, and otherwise it is the result. This is why a check needs one place more than its
    // condition.
    return binary(std::move(code), condition, Opcode::ZeroIfSet, Known::Number);
}

// Both limits are tested on the finished code and reported at column 1, as no single token is to
// blame. Other exceptions than `ExpressionError` pass through to the caller.
CompiledExpression compile(std::string_view source, const std::function<Code(Parser&)>& parse) {
    try {
        Parser parser(source);
        Code code = parse(parser);
        if (code.stack_needed > ExpressionMachine::stack_size)
            throw ExpressionError{1, "the expression holds more than 20 values at once; split it"};
        // Also keeps the two-byte distances in `short_circuit` in range, since no right side can
        // be longer than the whole.
        if (code.bytes.size() > longest_program)
            throw ExpressionError{1, "the expression is too long"};
        return {program_of(std::move(code)), std::move(parser.variables)};
    } catch (const ExpressionError& error) {
        return {.error = error};
    }
}

} // namespace
} // namespace expression

CompiledExpression compile_expression(std::string_view source) {
    return expression::compile(source, &expression::Parser::whole_statements);
}

CompiledExpression compile_check(std::string_view condition, ErrorCode refusal) {
    using namespace expression;
    // The list of variables comes back empty, because the parser fails on a variable before
    // recording it.
    return compile(condition, [&](Parser& parser) { return refuse_unless(parser.whole_condition(), refusal); });
}

ByteVector compile_key_check(FourCharCode archive, int key_number, ErrorCode refusal) {
    using namespace expression;
    // Skips the limits in `compile`, as the shape is fixed: the refusal, two arguments and their
    // count take four places at most.
    Code exists =
        call(key_exists_function, {push_integer(static_cast<std::int32_t>(archive)), push_integer(key_number)});
    // The `Not` reverses the answer, so the refusal results when the key exists and 0 when it does
    // not.
    return program_of(refuse_unless(unary(std::move(exists), Opcode::Not, Known::Truth), refusal));
}
