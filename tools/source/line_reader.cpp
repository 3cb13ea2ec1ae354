/*
 * Hands out the tokens of one node and marks each as taken, so that finish() can refuse what is
 * left over. Calls for what comes in order go through peek(), which passes over `key=value`, while
 * flags, options and pins search the whole line; both rest on find() and take(). Free functions
 * turn the words into numbers, codes and names, and fail with the place in the source. A call such
 * as word() takes whatever word is next, so a flag or pin that may stand earlier has to be asked
 * for first.
 */
#include "tools/source/line_reader.h"

#include <algorithm>
#include <charconv>

namespace source {

bool is_cpp_keyword(std::string_view word) {
    // Must stay in ascending order for the binary search below. Each piece of the literal but the
    // last ends in a blank, or two keywords would fuse into one.
    static const std::vector<std::string> keywords =
        split("alignas alignof and asm auto bool break case catch char class compl concept const continue default "
              "delete do double else enum explicit export extern false float for friend goto if inline int long "
              "mutable namespace new not nullptr operator or private protected public register requires return short "
              "signed sizeof static struct switch template this throw true try typedef typeid typename union unsigned "
              "using virtual void volatile while xor",
              ' ');
    return std::ranges::binary_search(keywords, word);
}

std::optional<std::int64_t> as_number(std::string_view word) {
    // from_chars() reads no 0x, so sign and prefix come off first: `-0x10` leaves `10` in base 16,
    // and the sign is put back at the end.
    const bool negative = word.starts_with('-');
    word.remove_prefix(negative ? 1 : 0);
    const bool hexadecimal = word.starts_with("0x");
    word.remove_prefix(hexadecimal ? 2 : 0);

    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.begin(), word.end(), value, hexadecimal ? 16 : 10);
    // from_chars() accepts a minus of its own, so without the last test `--5` and `0x-5` would
    // pass. The test of `end` refuses `12ab`; a bare `-` or `0x` leaves nothing to read, which is
    // an error already.
    if (error != std::errc() || end != word.end() || word.starts_with('-'))
        return std::nullopt;
    return negative ? -value : value;
}

std::int64_t to_number(std::string_view word, const Location& where, Range range) {
    const std::optional<std::int64_t> number = as_number(word);
    if (!number)
        fail(where, std::string(word) + " is not a number");
    if (*number < range.min || *number > range.max)
        fail(where,
             std::string(word) + " is not between " + std::to_string(range.min) + " and " + std::to_string(range.max));
    return *number;
}

FourCharCode to_code(std::string_view word, const Location& where) {
    if (word.empty())
        fail(where, "a code is empty");
    // Words hold Windows-1252, one byte to a character, so size() counts characters.
    if (word.size() > 4)
        fail(where, "the code " + std::string(word) + " is longer than four characters");
    return code_from_text(word);
}

std::string to_name(std::string_view word, const Location& where) {
    // Takes an unsigned char because isalnum() is undefined for negative values, which bytes from
    // 0x80 up can have as plain char.
    const auto is_name_character = [](unsigned char character) { return std::isalnum(character) || character == '_'; };
    if (word.empty() || (word[0] >= '0' && word[0] <= '9') || !std::ranges::all_of(word, is_name_character))
        fail(where, std::string(word) + " is not a name: use letters, digits and _");
    if (is_cpp_keyword(word))
        fail(where, std::string(word) + " is a keyword of C++; choose another name");
    return std::string(word);
}

std::vector<std::string> split(std::string_view text, char separator) {
    // Starting with one part means the result is never empty: an empty text gives one empty part,
    // and `a,,b` gives three.
    std::vector<std::string> parts(1);
    for (const char character : text) {
        if (character == separator)
            parts.emplace_back();
        else
            parts.back() += character;
    }
    return parts;
}

// Only a reference to the node is kept, so the node must outlive the reader. taken_ runs parallel
// to its tokens, index by index.
LineReader::LineReader(const Node& node) : node_(node), taken_(node.tokens.size()) {}

void LineReader::fail(std::string_view message) const { source::fail(where(), message); }

void LineReader::fail_expected(std::string_view what) const {
    const Token* found = peek();
    fail("expected " + std::string(what) + (found ? ", found " + found->spelling() : ""));
}

// Gives the leftmost match. Of two equal flags or keys the second therefore stays untaken, and
// finish_block() fails on it unless it is asked for again.
template <class Predicate>
const Token* LineReader::find(Predicate matches) const {
    for (std::size_t i = 0; i < taken_.size(); ++i)
        if (!taken_[i] && matches(node_.tokens[i]))
            return &node_.tokens[i];
    return nullptr;
}

const Token& LineReader::take(const Token& token) {
    // The index is worked out from the address, so the token must be an element of node_.tokens,
    // not a copy.
    taken_[&token - node_.tokens.data()] = true;
    return token;
}

const Token* LineReader::peek() const {
    return find([](const Token& token) { return token.key.empty(); });
}

const Token& LineReader::token(std::string_view what) {
    if (!peek())
        fail_expected(what);
    return take(*peek());
}

std::string LineReader::word(std::string_view what) {
    if (!peek() || !peek()->is_word())
        fail_expected(what);
    return take(*peek()).value;
}

std::string LineReader::name(std::string_view what) { return to_name(word(what), where()); }

FourCharCode LineReader::code(std::string_view what) { return to_code(word(what), where()); }

int LineReader::number(std::string_view what, Range range) {
    // None here means that the next token is missing or no number; a number out of range has
    // already failed in to_number().
    const std::optional<int> number = optional_number(range);
    if (!number)
        fail_expected(what);
    return *number;
}

std::string LineReader::text(std::string_view what) {
    std::optional<std::string> text = optional_text();
    if (!text)
        fail_expected(std::string(what) + " in quotes");
    return std::move(*text);
}

// Looks at the next token only, unlike flag(), and leaves it untaken on a mismatch so that another
// call can try it.
bool LineReader::accept(std::string_view word) {
    const Token* next = peek();
    if (!next || !next->is_word() || next->value != word)
        return false;
    take(*next);
    return true;
}

std::optional<std::string> LineReader::optional_text() {
    const Token* next = peek();
    if (!next || !next->is_text())
        return std::nullopt;
    if (!next->suffix.empty())
        fail("unexpected /" + next->suffix + " after the text");
    return take(*next).value;
}

std::optional<int> LineReader::optional_number(Range range) {
    const Token* next = peek();
    // The word is tested before it is taken, so one that is no number stays for the next call.
    if (!next || !next->is_word() || !as_number(next->value))
        return std::nullopt;
    return static_cast<int>(to_number(take(*next).value, where(), range));
}

bool LineReader::flag(std::string_view word) {
    const Token* found = find([&](const Token& token) { return token.is_word() && token.value == word; });
    if (found)
        take(*found);
    return found != nullptr;
}

std::optional<std::string> LineReader::option(std::string_view key) {
    const Token* found = find([&](const Token& token) { return token.key == key; });
    return found ? std::optional(take(*found).value) : std::nullopt;
}

std::optional<int> LineReader::number_option(std::string_view key, Range range) {
    const std::optional<std::string> value = option(key);
    return value ? std::optional(static_cast<int>(to_number(*value, where(), range))) : std::nullopt;
}

std::optional<std::uint32_t> LineReader::bits_option(std::string_view key) {
    // Values above 0x7FFFFFFF pass through int as negative numbers, and the cast back restores
    // them: 0xFFFFFFFF becomes -1, then 0xFFFFFFFF again.
    const std::optional<int> bits = number_option(key, {0, std::numeric_limits<std::uint32_t>::max()});
    return bits ? std::optional(static_cast<std::uint32_t>(*bits)) : std::nullopt;
}

std::optional<FourCharCode> LineReader::code_option(std::string_view key) {
    const std::optional<std::string> value = option(key);
    return value ? std::optional(to_code(*value, where())) : std::nullopt;
}

std::optional<int> LineReader::pin() {
    const Token* found = find([](const Token& token) { return token.is_word() && token.value.starts_with('@'); });
    if (!found)
        return std::nullopt;
    const Range offsets{0, std::numeric_limits<std::uint16_t>::max()};
    // `@8` is read as `8`. A lone `@` leaves an empty word, which is not a number, and `@65536`
    // fails on the range.
    return static_cast<int>(to_number(std::string_view(take(*found).value).substr(1), where(), offsets));
}

std::vector<Token> LineReader::remaining_options() {
    std::vector<Token> options;
    // Ends because each pass takes what it found. Options with a known key must be asked for
    // earlier, or they land here too.
    while (const Token* found = find([](const Token& token) { return !token.key.empty(); }))
        options.push_back(take(*found));
    return options;
}

void LineReader::finish() const {
    // Tokens are checked before the lines below, so a line with both faults is reported for its
    // leftover token.
    if (!finish_block().empty())
        source::fail(node_.children.front().where, "nothing may be indented under the line above");
}

const std::vector<Node>& LineReader::finish_block() const {
    if (const Token* left = find([](const Token&) { return true; }))
        fail((left->is_word() ? "unknown keyword " : "unexpected ") + left->spelling());
    return node_.children;
}

} // namespace source
