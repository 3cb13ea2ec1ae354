// Writes the stored form of a report layout (report_layout.h): the resource compiler makes the dictionary's layouts
// and users' print modules with it, and tests make small layouts with it.
//
//     BandBuilder row("ROAI"_cc, BandFlag::DataLine, {0, 0, 585, 12});
//     const int code = row.field("AICO"_cc, FieldType::Text, 4);
//     row.field_item({0, 0, 40, 12}, code, FieldFormat(4).word());
//     LayoutBuilder layout("TBAI"_cc, 1, "Aliquote IVA");
//     layout.detail("ROAI"_cc).add(std::move(row));
//     for (const auto& [id, bytes] : layout.band_resources(1000)) ...
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/resources/report_layout.h"
#include "framework/runtime/resources/resource_id.h"

#include <string_view>
#include <utility>
#include <vector>

/// Appends a stored item: its head, its length set here, then its data, with a 0 after it to keep the length even.
void append_stored_item(ByteVector& bytes, ItemHead head, ByteView data);

/// What a field item may carry besides its place and format.
struct BandFieldItem {
    std::vector<FieldKey> further_steps;
    FieldExtra extras = FieldExtra::None;
    FieldLink link{};
    FourCharCode text_list = FourCharCode::None;
    ItemStyle style{};
};

class BandBuilder {
public:
    BandBuilder(FourCharCode code, BandFlag flags, StoredRect rect, int line = 0, int lines = 1);

    BandBuilder& style(StoredTextStyle style);
    /// Appends a field to the band's record, after the others; its number from 1. `type` may be a group's.
    int field(FourCharCode id, FieldType type, std::uint16_t size, std::uint16_t count = 1);
    /// A field at an offset of its own, as a group's members are.
    int field_at(FourCharCode id, FieldType type, std::uint16_t size, std::uint16_t offset, std::uint16_t count = 1);
    std::uint16_t record_size() const { return record_size_; }

    /// Any item: its head (kind, flags, rect, format, style) and data; the length is set here.
    BandBuilder& item(ItemHead head, ByteView data = {});
    BandBuilder& text(StoredRect rect, std::string_view windows_1252, std::uint32_t format = 0,
                      ItemFlag flags = ItemFlag::None);
    BandBuilder& field_item(StoredRect rect, FieldKey field, std::uint32_t format, ItemFlag flags = ItemFlag::None,
                            const BandFieldItem& extra = {});
    BandBuilder& expression(std::string_view name, ByteView program);
    BandBuilder& special(ItemKind kind, StoredRect rect, std::uint32_t format, ItemFlag flags = ItemFlag::None);
    BandBuilder& picture(StoredRect rect, std::uint32_t id, ItemFlag flags = ItemFlag::None);
    BandBuilder& shape(ItemKind kind, StoredRect rect, ItemStyle style = {});
    BandBuilder& spacing_marker(std::int32_t spacing);

    /// The character image, without its final 0, which is added. See ImageCommand.
    BandBuilder& image(ByteView image);

    FourCharCode code() const { return code_; }
    /// The stored band.
    ByteVector bytes() const;

private:
    FourCharCode code_;
    BandHead head_{};
    std::vector<FormField> fields_;
    std::uint16_t record_size_ = 0;
    ByteVector items_;
    std::uint32_t item_count_ = 0;
    ByteVector image_;
};

class LayoutBuilder {
public:
    LayoutBuilder(FourCharCode code, std::uint32_t version, std::string_view name_windows_1252);

    LayoutBuilder& flags(LayoutFlag flags);
    LayoutBuilder& page_header(FourCharCode band);
    LayoutBuilder& page_footer(FourCharCode band);
    LayoutBuilder& detail(FourCharCode band);
    LayoutBuilder& rect(StoredRect rect);
    LayoutBuilder& form_length(std::int32_t lines);
    LayoutBuilder& add(BandBuilder band);

    FourCharCode code() const { return head_.code; }
    std::size_t band_count() const { return bands_.size(); }

    /// The `prla` resource, naming the bands by ids from `first_band_id` on.
    ByteVector layout_resource(std::int32_t first_band_id) const;
    /// The `prmd` resources, with the same ids.
    std::vector<std::pair<ResourceId, ByteVector>> band_resources(std::int32_t first_band_id) const;

private:
    LayoutHead head_{};
    std::vector<ByteVector> bands_;
};
