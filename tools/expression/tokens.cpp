/*
 * Turns the UTF-8 source of an expression into a list of tokens closed by End. The source is first
 * converted whole to Windows-1252, so that one byte is one character and a byte position plus one
 * is the column that tokens and errors carry. Tokenizer then walks the converted text once and
 * picks the kind of a token by its first character. What fits no kind throws ExpressionError.
 */
#include "tools/expression/tokens.h"

#include "framework/runtime/text_tools.h"
#include "framework/runtime/windows_1252.h"

namespace expression {
namespace {

// symbol() takes the first entry that matches, so the two-character ones must stay ahead of the
// single ones: otherwise `<=` would come out as `<` and `=`.
constexpr std::string_view symbols[] = {"<=", ">=", "==", "!=", "<", ">", "=", "+", "-", "*",
                                        "/",  "%",  "(",  ")",  "[", "]", ",", ".", ":", ";"};

bool is_name_character(char c) { return TXIsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

std::string decode(std::string_view utf8) {
    std::string text;
    while (!utf8.empty()) {
        const std::optional<char> character = windows_1252::take_utf8_character(utf8);
        if (!character)
            throw ExpressionError{text.size() + 1, "this character is not in Windows-1252"};
        text += *character;
    }
    return text;
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view source) : source_(source) {}

    Token next() {
        take_while([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        const std::size_t column = position_ + 1;
        if (position_ == source_.size())
            return {Token::Kind::End, {}, column};
        // Digits are name characters too, so this test has to precede the one for names: `a1` is a
        // Name, while `1a` goes to number(), which refuses it.
        if (TXIsDigit(peek()))
            return {Token::Kind::Number, number(), column};
        if (is_name_character(peek()))
            return {Token::Kind::Name, take_while(is_name_character), column};
        if (peek() == '"')
            return {Token::Kind::Text, quoted(), column};
        if (peek() == '\'')
            return {Token::Kind::Code, quoted(), column};
        if (peek() == '`')
            return {Token::Kind::QuotedName, quoted(), column};
        return {Token::Kind::Symbol, symbol(), column};
    }

private:
    char peek(std::size_t ahead = 0) const {
        // The 0 given past the end belongs to no class of characters, which is what stops
        // take_while() there.
        return position_ + ahead < source_.size() ? source_[position_ + ahead] : 0;
    }

    std::string take_while(bool (*belongs)(char)) {
        std::string text;
        while (belongs(peek()))
            text += source_[position_++];
        return text;
    }

    std::string number() {
        const std::size_t column = position_ + 1;
        std::string text = take_while(TXIsDigit);
        // The point joins the number only when a digit follows: `1.5` is one token, `1.a` is
        // three.
        if (peek() == '.' && TXIsDigit(peek(1))) {
            ++position_;
            text += '.' + take_while(TXIsDigit);
        }
        if (is_name_character(peek()))
            throw ExpressionError{column, "a name that starts with a digit is written between back quotes"};
        return text;
    }

    /// A doubled quote stands for itself.
    std::string quoted() {
        const std::size_t column = position_ + 1;
        const char quote = source_[position_++];
        std::string text;
        while (position_ < source_.size()) {
            const char character = source_[position_++];
            // In `"a""b"` the quote after a is followed by another, so one is kept and one
            // skipped; the last has none after it and ends the text.
            if (character == quote && peek() != quote)
                return text;
            if (character == quote)
                ++position_;
            text += character;
        }
        throw ExpressionError{column, std::string("this ") + quote + " is never closed"};
    }

    std::string symbol() {
        for (const std::string_view symbol : symbols) {
            if (source_.substr(position_).starts_with(symbol)) {
                position_ += symbol.size();
                return std::string(symbol);
            }
        }
        throw ExpressionError{position_ + 1, "unexpected character '" + to_utf8(source_.substr(position_, 1)) + "'"};
    }

    std::string_view source_;
    std::size_t position_ = 0;
};

} // namespace

std::vector<Token> tokenize(std::string_view utf8) {
    const std::string source = decode(utf8);
    // The tokenizer holds only a view, so `source` must outlive it; the tokens own their texts.
    Tokenizer tokenizer(source);
    std::vector<Token> tokens;
    do
        tokens.push_back(tokenizer.next());
    while (tokens.back().kind != Token::Kind::End);
    return tokens;
}

} // namespace expression
