/*
 * Turns UTF-8 text into a tree of nodes in two passes. Scanner cuts the text into lines, each with
 * its indentation and the parts between semicolons, and reads the parts into tokens of
 * Windows-1252. take_block() then nests those lines by comparing their indentations. A fault found
 * on the way throws an Error that names its place, so no partial tree comes back.
 */
#include "tools/source/source.h"

#include "framework/runtime/windows_1252.h"
#include "tools/source/output.h"

#include <charconv>

namespace source {

namespace {

struct Line {
    std::size_t indent = 0;
    std::vector<Node> parts;
};

class Scanner {
public:
    Scanner(std::string_view utf8, const std::string& file_name) : unread_(utf8), where_{file_name, 0} {
        // Left in place, the byte order mark would fail as a character outside Windows-1252.
        if (unread_.starts_with("\xEF\xBB\xBF"))
            unread_.remove_prefix(3);
    }

    std::vector<Line> read_lines() {
        std::vector<Line> lines;
        // Blank lines and bare comments are dropped here, because take_block() needs at least one
        // part in each line.
        while (!unread_.empty())
            if (Line line = read_line(); !line.parts.empty())
                lines.push_back(std::move(line));
        return lines;
    }

private:
    void advance_line() {
        const std::size_t end = std::min(unread_.find('\n'), unread_.size());
        rest_ = unread_.substr(0, end);
        unread_.remove_prefix(std::min(end + 1, unread_.size()));
        if (rest_.ends_with('\r'))
            rest_.remove_suffix(1);
        ++where_.line;
    }

    std::size_t skip_blanks() {
        const std::size_t count = std::min(rest_.find_first_not_of(' '), rest_.size());
        rest_.remove_prefix(count);
        // This runs before each token, so a tab between tokens fails as well; one inside a quoted
        // text never gets here.
        if (rest_.starts_with('\t'))
            fail(where_, "a tab; indent and separate with blanks");
        return count;
    }

    bool take(char character) {
        if (!rest_.starts_with(character))
            return false;
        rest_.remove_prefix(1);
        return true;
    }

    Line read_line() {
        advance_line();
        // Only the first line's indentation counts; blanks that begin a joined line are skipped
        // without being measured.
        Line line{skip_blanks()};
        bool part_is_open = false;
        for (; !rest_.empty() && rest_.front() != '#'; skip_blanks()) {
            // A `\` joins lines only if nothing but blanks follows it. The open part goes on in
            // the next line, and where_ moves along, so faults there name the line they are in.
            if (rest_.starts_with('\\') && rest_.find_first_not_of(' ', 1) == std::string_view::npos) {
                advance_line();
            } else if (take(';')) {
                part_is_open = false;
            } else {
                // A part is opened by its first token, not by the `;`, so `a;; b;` gives two parts
                // and none without tokens.
                if (!part_is_open)
                    line.parts.push_back({.where = where_, .follows_semicolon = !line.parts.empty()});
                part_is_open = true;
                line.parts.back().tokens.push_back(read_token());
            }
        }
        return line;
    }

    Token read_token() {
        // `name="x y"` takes two steps: read_word() stops at the quote with `name=`, which leaves
        // the key `name` and an empty value, and read_text() then fills the value.
        Token token;
        token.value = read_word();
        // The sign is part of a word such as `>=`, whose left side is no name.
        const std::size_t sign = token.value.find('=');
        if (sign != std::string::npos && std::isalnum(static_cast<unsigned char>(token.value.front()))) {
            token.key = token.value.substr(0, sign);
            token.value.erase(0, sign + 1);
        }
        if (token.value.empty() && take('"')) {
            token.quoted = true;
            token.value = read_text();
            if (take('/'))
                token.suffix = read_word();
        } else if (token.value.empty()) {
            fail(where_, "a value is missing after " + token.key + "=");
        }
        if (!at_separator())
            fail(where_, "a blank is missing after " + token.spelling());
        return token;
    }

    // A tab ends a word so that skip_blanks() meets it and reports it.
    bool at_separator() const { return rest_.empty() || rest_[0] == ' ' || rest_[0] == ';' || rest_[0] == '\t'; }

    std::string read_word() {
        std::string word;
        while (!at_separator() && rest_.front() != '"')
            word += read_character();
        return word;
    }

    std::string read_text() {
        std::string text;
        // read_escape() consumes an escaped quote before the loop looks for the closing one. rest_
        // ends with the line, so a text cannot run on into the next.
        while (!take('"'))
            text += take('\\') ? read_escape() : read_character();
        return text;
    }

    char read_character() {
        if (rest_.empty())
            fail(where_, "the text has no closing quote");
        const std::optional<char> character = windows_1252::take_utf8_character(rest_);
        if (!character)
            fail(where_, "a character outside Windows-1252, or the file is not UTF-8");
        return *character;
    }

    char read_escape() {
        switch (const char letter = read_character()) {
            case 'n': return '\n';
            case 'r': return '\r';
            case 't': return '\t';
            case 'x': return read_hex_byte();
            case '"':
            case '\\': return letter;
            default: fail(where_, std::string("unknown escape \\") + letter);
        }
    }

    char read_hex_byte() {
        unsigned char byte = 0;
        // The size is tested first to keep from_chars() inside the line. It stops early at the `g`
        // of `\x4g`, hence the test of its end.
        if (rest_.size() < 2 || std::from_chars(rest_.data(), rest_.data() + 2, byte, 16).ptr != rest_.data() + 2)
            fail(where_, "\\x needs two hexadecimal digits");
        rest_.remove_prefix(2);
        return static_cast<char>(byte);
    }

    std::string_view unread_;
    std::string_view rest_; ///< of the current line
    Location where_;
};

/// The lines from `next` on that are indented by `indent`, each with what lies below it.
std::vector<Node> take_block(std::vector<Line>& lines, std::size_t& next, std::size_t indent) {
    std::vector<Node> block;
    while (next < lines.size() && lines[next].indent >= indent) {
        // With indentations 0, 4 and 2, the block of 4 ends at the third line, and the block of 0
        // then meets 2 and fails here. An indented first line fails too.
        if (lines[next].indent != indent)
            fail(lines[next].parts.front().where, "the indentation matches no line above");
        for (Node& part : lines[next].parts)
            block.push_back(std::move(part));
        // `next` is shared by all levels: the inner call moves it past the whole deeper block, and
        // this loop goes on from there.
        if (++next < lines.size() && lines[next].indent > indent)
            block.back().children = take_block(lines, next, lines[next].indent);
    }
    return block;
}

} // namespace

std::string Location::text() const { return line > 0 ? file + ":" + std::to_string(line) : file; }

void fail(const Location& where, std::string_view message) { throw Error(where.text() + ": " + to_utf8(message)); }

void fail_clash(const Location& where, std::string_view message, const Location& other) {
    throw Error(where.text() + ": " + to_utf8(message) + "\n" + other.text() + ": the other one is here");
}

std::string Token::spelling() const {
    return (key.empty() ? "" : key + "=") + (quoted ? '"' + value + '"' : value) + (suffix.empty() ? "" : "/" + suffix);
}

std::string_view Node::keyword() const {
    // The view points into the first token, so it is valid only as long as that token is.
    return tokens.front().is_word() ? std::string_view(tokens.front().value) : std::string_view();
}

std::vector<Node> parse(std::string_view utf8, const std::string& file_name) {
    std::vector<Line> lines = Scanner(utf8, file_name).read_lines();
    std::size_t next = 0;
    // No indentation is below 0, so this call takes every line or fails; it cannot stop early.
    return take_block(lines, next, 0);
}

std::vector<Node> parse_file(const std::string& path) { return parse(read_file(path, {path}), path); }

} // namespace source
