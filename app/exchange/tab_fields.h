// The small readers and writers of TAB-separated lines that the imports and exports of several subsystems share.
#pragma once

#include <span>
#include <string_view>

/// Copies the characters up to the next TAB, CR or LF into `field`, at most its size (further characters are passed
/// over), leaves the rest of the field as it was, and moves `cursor` past that delimiter. Never reads at or past
/// `end`: a line whose fields run out leaves the field untouched. Returns the delimiter, or 0 at the end of the line.
char read_tab_field(const char*& cursor, const char* end, std::span<char> field);
