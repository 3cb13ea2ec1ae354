// The one parser of our text formats: lines of words and quoted texts, nested by indentation.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace source {

struct Location {
    std::string file;
    int line = 0;

    /// `file:line`
    std::string text() const;
};

/// A fault in a source. `what()` is `file:line: message`, in UTF-8.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Throws an Error. The message is Windows-1252, like the words that it quotes.
[[noreturn]] void fail(const Location& where, std::string_view message);

/// The same for a clash, with a second line that points at the other place.
[[noreturn]] void fail_clash(const Location& where, std::string_view message, const Location& other);

/// `word`, `"text"`, `"text"/suffix`, `key=word` or `key="text"`. All is Windows-1252, with the escapes resolved.
struct Token {
    std::string key;
    std::string value;
    bool quoted = false;
    std::string suffix; ///< what follows the closing quote, without its slash

    bool is_word() const { return key.empty() && !quoted; }
    bool is_text() const { return key.empty() && quoted; }

    /// As it was written, for messages.
    std::string spelling() const;
};

/// A line, or one part of a line that is divided by `;`. Lines indented below belong to its last part.
struct Node {
    Location where;
    std::vector<Token> tokens; ///< never empty
    std::vector<Node> children;
    bool follows_semicolon = false;

    /// The first token if it is a word, else empty.
    std::string_view keyword() const;
};

/// `#` begins a comment where a token could begin, and a `\` that ends a line joins the next one to it.
/// A text knows the escapes \" \\ \n \r \t and \xNN.
std::vector<Node> parse(std::string_view utf8, const std::string& file_name);

std::vector<Node> parse_file(const std::string& path);

} // namespace source
