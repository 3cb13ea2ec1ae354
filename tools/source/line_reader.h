// Takes the tokens of a line one by one, and says what is wrong when they are not as expected.
#pragma once

#include "framework/runtime/four_char_code.h"
#include "tools/source/source.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace source {

struct Range {
    std::int64_t min = std::numeric_limits<std::int32_t>::min();
    std::int64_t max = std::numeric_limits<std::int32_t>::max();
};

/// Decimal or 0x..., with an optional minus. None if the word is anything else.
std::optional<std::int64_t> as_number(std::string_view word);

std::int64_t to_number(std::string_view word, const Location& where, Range range = {});

/// One to four characters, padded with blanks.
FourCharCode to_code(std::string_view word, const Location& where);

bool is_cpp_keyword(std::string_view word);

/// Fails unless the word can be a name in generated C++.
std::string to_name(std::string_view word, const Location& where);

std::vector<std::string> split(std::string_view text, char separator = ',');

/// Take what may stand anywhere (flag, option, pin) and what comes in order (word, text, number...), then finish().
/// `what` names the missing thing in the error: "the window's title".
class LineReader {
public:
    explicit LineReader(const Node& node);

    const Location& where() const { return node_.where; }
    [[noreturn]] void fail(std::string_view message) const;

    /// The next token not yet taken, passing over `key=value` options; null at the end.
    const Token* peek() const;
    const Token& token(std::string_view what);

    std::string word(std::string_view what);
    std::string name(std::string_view what);
    FourCharCode code(std::string_view what);
    int number(std::string_view what, Range range = {});
    std::string text(std::string_view what); ///< refuses a suffix; token() gives one

    /// Each takes the next token only if it is of that sort.
    bool accept(std::string_view word);
    std::optional<std::string> optional_text();
    std::optional<int> optional_number(Range range = {});

    /// A word anywhere among the tokens not yet taken.
    bool flag(std::string_view word);
    std::optional<std::string> option(std::string_view key);
    std::optional<int> number_option(std::string_view key, Range range = {});
    std::optional<std::uint32_t> bits_option(std::string_view key);
    std::optional<FourCharCode> code_option(std::string_view key);
    std::optional<int> pin(); ///< `@8`

    /// Every `key=value` not yet taken.
    std::vector<Token> remaining_options();

    /// Fails on a token that nobody took, and on lines indented below.
    void finish() const;

    /// Fails on a token that nobody took; gives the lines below.
    const std::vector<Node>& finish_block() const;

private:
    template <class Predicate>
    const Token* find(Predicate matches) const;
    const Token& take(const Token& token);
    [[noreturn]] void fail_expected(std::string_view what) const;

    const Node& node_;
    std::vector<bool> taken_;
};

} // namespace source
