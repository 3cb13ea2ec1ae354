// Turns keys into bytes that compare as the keys' values do.
#pragma once

#include "records/schema.h"

#include <string>

namespace db {

/// What becomes of a text segment that a short key cuts.
enum class CutText { PadWithBlanks, LeaveOpen };

/// Appends the segments that `value` reaches, which are laid out as in a record. Surplus bytes are ignored.
void append_encoded_key(std::string& encoded, const ArchiveKey& key, ByteView value,
                        CutText cut = CutText::PadWithBlanks);

std::size_t encoded_size(const KeySegment& segment);
std::size_t encoded_size(const ArchiveKey& key);

constexpr bool is_text(const KeySegment& segment) {
    return segment.kind == ValueKind::Text || segment.kind == ValueKind::FoldedText;
}

} // namespace db
