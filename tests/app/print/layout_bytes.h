// Layouts made with the builder as the print engine reads them: the commands of a character image, and a layout with
// its bands as a spool file or a modules file keeps them. The benchmarks make theirs so too.
#pragma once

#include "framework/runtime/resources/report_layout_builder.h"

#include <initializer_list>
#include <string_view>

/// Character-image commands.
inline ByteVector image_text(std::string_view windows_1252) {
    return ByteVector(windows_1252.begin(), windows_1252.end());
}

inline ByteVector image_field(std::uint16_t field, std::uint32_t format) {
    return {image_escape,
            static_cast<std::uint8_t>(ImageCommand::Field),
            static_cast<std::uint8_t>(format),
            static_cast<std::uint8_t>(format >> 8),
            static_cast<std::uint8_t>(format >> 16),
            static_cast<std::uint8_t>(format >> 24),
            static_cast<std::uint8_t>(field >> 8),
            static_cast<std::uint8_t>(field)};
}

inline ByteVector joined(std::initializer_list<ByteVector> parts) {
    ByteVector all;
    for (const ByteVector& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

/// The layout's resource followed by those of its bands, numbered from 1.
inline ByteVector stored_layout(const LayoutBuilder& builder) {
    ByteVector stored = builder.layout_resource(1);
    for (const auto& [id, band] : builder.band_resources(1))
        stored.insert(stored.end(), band.begin(), band.end());
    return stored;
}
