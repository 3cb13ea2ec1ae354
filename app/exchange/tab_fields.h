// The small readers and writers of TAB-separated lines that the imports and exports of several subsystems share.
#pragma once

#include <span>
#include <string>
#include <string_view>

/// Copies the characters up to the next TAB, CR or LF into `field`, at most its size (further characters are passed
/// over), leaves the rest of the field as it was, and moves `cursor` past that delimiter. Never reads at or past
/// `end`: a line whose fields run out leaves the field untouched. Returns the delimiter, or 0 at the end of the line.
char read_tab_field(const char*& cursor, const char* end, std::span<char> field);

/// The text as one field of a TAB-separated line: a TAB, CR or LF within it becomes a blank, so that it cannot end
/// the field or the line.
std::string tab_field_text(std::string_view text);
