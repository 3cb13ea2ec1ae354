/*
 * Splits lines at TAB, CR or LF, and blanks the same three characters in text to be written.
 */
#include "app/exchange/tab_fields.h"

#include <algorithm>

char read_tab_field(const char*& cursor, const char* end, std::span<char> field) {
    std::size_t copied = 0;
    while (cursor < end) {
        const char character = *cursor++;
        if (character == '\t' || character == '\r' || character == '\n')
            return character;
        // With a 3-character field, "ABCDE" and a TAB store "ABC"; the cursor still passes the
        // TAB.
        if (copied < field.size())
            field[copied++] = character;
    }
    return 0;
}

std::string tab_field_text(std::string_view text) {
    std::string field(text);
    std::ranges::replace_if(
        field, [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return field;
}
