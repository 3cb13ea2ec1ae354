/*
 * Parses a template into rows, each an archive code with its named values. parse_template cuts the
 * text into lines and opens or continues a row, and parse_values reads the name=value pairs of
 * each line. The helpers consume the view they are given from the front, so their order of calls
 * is the grammar.
 */
#include "database/core/template_text.h"

#include "database/errors.h"
#include "framework/runtime/windows_1252.h"

namespace db {
namespace {

// The carriage return counts as a blank, so lines ending in CR LF parse like the others.
constexpr std::string_view blanks = " \t\r";

/// False at the end of the line, or of what precedes its comment.
bool skip_to_word(std::string_view& line) {
    // On a line of blanks the search gives npos, which the minimum turns into the whole length.
    line.remove_prefix(std::min(line.find_first_not_of(blanks), line.size()));
    return !line.empty() && !line.starts_with('#');
}

// The stop character stays in the text for the caller to take; without one, everything is taken.
std::string_view take_until(std::string_view& text, std::string_view stops) {
    const std::string_view taken = text.substr(0, text.find_first_of(stops));
    text.remove_prefix(taken.size());
    return taken;
}

bool take(std::string_view& text, char character) {
    const bool is_there = text.starts_with(character);
    text.remove_prefix(is_there ? 1 : 0);
    return is_there;
}

/// A quote within quotes is doubled.
std::optional<std::string> take_value(std::string_view& line) {
    if (!take(line, '"'))
        return std::string(take_until(line, blanks));
    // Each further turn adds the quote that a doubled one stands for: "a""b" gives a"b. A missing
    // closing quote gives no value.
    for (std::string value;; value += '"') {
        value += take_until(line, "\"");
        if (!take(line, '"'))
            return std::nullopt;
        if (!take(line, '"'))
            return value;
    }
}

ErrorCode parse_values(std::string_view line, int number, std::vector<TemplateValue>& values) {
    while (skip_to_word(line)) {
        const std::string field(take_until(line, "= \t\r"));
        // A name without = and an unclosed quote both end as no value, while name= gives an empty
        // one, which is accepted.
        const std::optional<std::string> value = take(line, '=') ? take_value(line) : std::nullopt;
        if (!value)
            return template_failure(ER_PARAM, number, "dopo " + field + " manca un valore completo");
        const std::optional<std::string> text = from_utf8(*value);
        if (!text)
            return template_failure(ER_PARAM, number, field + " ha un carattere che non può essere registrato");
        values.push_back({field, *text});
    }
    return ok;
}

} // namespace

ErrorCode template_failure(ErrorCode code, int line, std::string_view reason) {
    return failure(code, "modello, riga " + std::to_string(line) + ": " + std::string(reason));
}

ErrorCode parse_template(std::string_view utf8, std::vector<TemplateRow>& rows) {
    for (int number = 1; !utf8.empty(); ++number) {
        std::string_view line = take_until(utf8, "\n");
        take(utf8, '\n');
        // An indented line adds values to the row before it. With no row yet, it is read as the
        // start of one.
        const bool is_continuation = line.find_first_of(blanks) == 0 && !rows.empty();
        if (!skip_to_word(line))
            continue;
        if (!is_continuation) {
            const std::string_view code = take_until(line, blanks);
            if (code.size() != sizeof(FourCharCode))
                return template_failure(ER_PARAM, number, "manca il codice dell'archivio");
            rows.push_back({number, code_from_text(code)});
        }
        TRY(parse_values(line, number, rows.back().values));
    }
    return ok;
}

} // namespace db
