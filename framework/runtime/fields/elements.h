// For this folder only: the bytes of a record that an entry describes, held within the record whatever the entry says.
#pragma once

#include "framework/runtime/fields/field_value.h"

#include <algorithm>

/// Groups nested deeper are passed over, so that a damaged table cannot exhaust the stack.
inline constexpr int deepest_group = 8;

/// Empty unless it lies wholly inside.
template <class T>
std::span<T> stretch_of(std::span<T> whole, std::size_t offset, std::size_t size) {
    return offset <= whole.size() && size <= whole.size() - offset ? whole.subspan(offset, size) : std::span<T>();
}

/// Those elements of a narrow or wide entry that lie inside the record.
template <class Byte>
struct Elements {
    template <class Entry>
    Elements(const Entry& entry, std::span<Byte> record) : type(entry.type), size(entry.size) {
        if (size != 0 && entry.offset < record.size())
            count = std::min<std::size_t>(entry.count, (record.size() - entry.offset) / size);
        bytes = stretch_of(record, entry.offset, size * count);
    }

    std::span<Byte> operator[](std::size_t index) const { return bytes.subspan(index * size, size); }

    FieldType type;
    std::size_t size;
    std::size_t count = 0;
    std::span<Byte> bytes;
};

inline std::span<char> characters_of(ByteSpan bytes) { return {reinterpret_cast<char*>(bytes.data()), bytes.size()}; }

/// FVFieldsToText for narrow or wide entries.
template <class Entry>
void fields_to_text(ByteView values, std::span<const Entry> fields, std::span<char> text,
                    std::span<const FieldFormat> formats) {
    FVBlankTexts(text, formats);
    for (std::size_t i = 0; i < std::min(fields.size(), formats.size()) && fields[i].size <= values.size(); ++i) {
        // A code that the application no longer finds is shown as well as it can be.
        (void)FVValueToText({values.first(fields[i].size), fields[i].type}, text, formats[i]);
        values = values.subspan(fields[i].size);
        text = text.subspan(std::min(formats[i].width(), text.size()));
    }
}

/// FVConvertField for narrow or wide entries.
template <class Entry>
ErrorCode convert_entry(const Entry& source, ByteView source_record, const Entry& destination,
                        ByteSpan destination_record) {
    const ByteView from = stretch_of(source_record, source.offset, source.size);
    const ByteSpan to = stretch_of(destination_record, destination.offset, destination.size);
    if (from.size() != source.size || to.size() != destination.size)
        return ER_PARAM;
    return FVConvertValue({from, source.type}, {to, destination.type});
}
