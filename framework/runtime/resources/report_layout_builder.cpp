/*
 * Packs report bands and layouts into their stored bytes. A BandBuilder gathers fields, encoded
 * items and a character image in separate buffers, so fields and items may be added in mixed
 * order; bytes() then works out the offsets and joins the parts. LayoutBuilder::add turns a band
 * into bytes at once, and layout_resource and band_resources number the bands in the order they
 * were added. Both must get the same first id, or the layout names the wrong bands. The caller
 * sees to it that the field and band codes it names exist.
 */
#include "framework/runtime/resources/report_layout_builder.h"

#include <algorithm>
#include <cassert>

namespace {

template <PlainBytes T>
void append(ByteVector& bytes, const T& value) {
    const ByteView view = bytes_of(value);
    bytes.insert(bytes.end(), view.begin(), view.end());
}

void append(ByteVector& bytes, ByteView view) { bytes.insert(bytes.end(), view.begin(), view.end()); }

} // namespace

// Length and padding must agree, since the next item starts where the length says. With 5 bytes of
// data, 40 + 5 = 45 is stored as 46 and one 0 follows; with 4 bytes the length is 44 and nothing
// is added.
void append_stored_item(ByteVector& bytes, ItemHead head, ByteView data) {
    head.length = static_cast<std::int16_t>((sizeof(ItemHead) + data.size() + 1) / 2 * 2);
    append(bytes, head);
    append(bytes, data);
    if ((sizeof(ItemHead) + data.size()) % 2 != 0)
        bytes.push_back(0);
}

BandBuilder::BandBuilder(FourCharCode code, BandFlag flags, StoredRect rect, int line, int lines) : code_(code) {
    head_.code = code;
    head_.flags = flags;
    head_.rect = rect;
    head_.line = static_cast<std::int16_t>(line);
    head_.lines = static_cast<std::int16_t>(lines);
}

BandBuilder& BandBuilder::style(StoredTextStyle style) {
    head_.style = style;
    return *this;
}

// The field starts where the record ends so far, with no alignment gap: after a 4-byte field, the
// next one is at offset 4.
int BandBuilder::field(FourCharCode id, FieldType type, std::uint16_t size, std::uint16_t count) {
    return field_at(id, type, size, record_size_, count);
}

int BandBuilder::field_at(FourCharCode id, FieldType type, std::uint16_t size, std::uint16_t offset,
                          std::uint16_t count) {
    fields_.push_back({.id = id, .type = type, .size = size, .offset = offset, .count = count});
    // A group takes no room itself, so its members can be placed from the group's own offset with
    // field_at. The maximum keeps a member that lies inside the record from shrinking it: a field
    // of size 4 and count 3 at offset 10 makes the record at least 22 bytes.
    if (!is_group(type))
        record_size_ = std::max<std::uint16_t>(record_size_, static_cast<std::uint16_t>(offset + size * count));
    return static_cast<int>(fields_.size());
}

BandBuilder& BandBuilder::item(ItemHead head, ByteView data) {
    append_stored_item(items_, head, data);
    ++item_count_;
    return *this;
}

BandBuilder& BandBuilder::text(StoredRect rect, std::string_view windows_1252, std::uint32_t format, ItemFlag flags) {
    ItemHead head{};
    head.kind = to_underlying(ItemKind::FixedText);
    head.flags = flags;
    head.rect = rect;
    // The low byte of the caller's format is replaced by the text's length, at most 255, while the
    // alignment and the other bits are kept. "Aliquote IVA" gives a width of 12.
    head.format = (format & ~0xFFu) | static_cast<std::uint32_t>(std::min<std::size_t>(windows_1252.size(), 255));
    return item(head, bytes_of(windows_1252));
}

BandBuilder& BandBuilder::field_item(StoredRect rect, FieldKey field, std::uint32_t format, ItemFlag flags,
                                     const BandFieldItem& extra) {
    ItemHead head{};
    head.kind = static_cast<std::int32_t>(field.value());
    head.flags = flags;
    head.rect = rect;
    head.format = format;
    head.style = extra.style;
    ByteVector data;
    // The step count and the flags come first because they tell a reader how much data follows.
    // One further step and a link make 4 + 4 + 8 = 16 bytes, and an item of 56.
    append(data, FieldItemData{.further_steps = static_cast<std::uint16_t>(extra.further_steps.size()),
                               .extras = extra.extras});
    for (const FieldKey step : extra.further_steps)
        append(data, UInt32(step.value()));
    // The extras carry no tags, so they must be written in the order of the flags. The link and
    // the text list are left out unless their flag is set; AmountPair is a flag alone, with no
    // data.
    if (has(extra.extras, FieldExtra::Link))
        append(data, extra.link);
    if (has(extra.extras, FieldExtra::TextList))
        append(data, Stored<FourCharCode>(extra.text_list));
    return item(head, data);
}

BandBuilder& BandBuilder::expression(std::string_view name, ByteView program) {
    ItemHead head{};
    head.kind = to_underlying(ItemKind::Expression);
    ByteVector data;
    // Big-endian, unlike the numbers in the item's head.
    data.push_back(static_cast<std::uint8_t>(name.size() >> 8));
    data.push_back(static_cast<std::uint8_t>(name.size()));
    append(data, bytes_of(name));
    append(data, program);
    return item(head, data);
}

BandBuilder& BandBuilder::special(ItemKind kind, StoredRect rect, std::uint32_t format, ItemFlag flags) {
    ItemHead head{};
    head.kind = to_underlying(kind);
    head.flags = flags;
    head.rect = rect;
    head.format = format;
    return item(head);
}

BandBuilder& BandBuilder::picture(StoredRect rect, std::uint32_t id, ItemFlag flags) {
    ItemHead head{};
    head.kind = to_underlying(ItemKind::Picture);
    head.flags = flags;
    head.rect = rect;
    return item(head, bytes_of(UInt32(id)));
}

BandBuilder& BandBuilder::shape(ItemKind kind, StoredRect rect, ItemStyle style) {
    ItemHead head{};
    head.kind = to_underlying(kind);
    head.rect = rect;
    head.style = style;
    return item(head);
}

BandBuilder& BandBuilder::spacing_marker(std::int32_t spacing) {
    ItemHead head{};
    head.kind = to_underlying(ItemKind::VariableMarker);
    ByteVector data;
    append(data, bytes_of("__CS"));
    append(data, Int32(spacing));
    return item(head, data);
}

// Replaces an image given earlier; it does not add to it.
BandBuilder& BandBuilder::image(ByteView image) {
    image_.assign(image.begin(), image.end());
    return *this;
}

ByteVector BandBuilder::bytes() const {
    BandHead head = head_;
    const std::size_t fields_at = sizeof(BandHead) + sizeof(BandRecordHead);
    // Example: one field puts the items at 84 + 12 + 12 = 108. One field item without extras takes
    // 44 bytes, so the image is at 152, and an empty image still has its final 0, so record_at is
    // 153. With a 4-byte record, size is 157.
    head.items_at = static_cast<std::uint32_t>(fields_at + fields_.size() * sizeof(FormField));
    head.item_count = item_count_;
    head.image_at = static_cast<std::uint32_t>(head.items_at + items_.size());
    head.record_at = static_cast<std::uint32_t>(head.image_at + image_.size() + 1);
    head.size = head.record_at + record_size_;

    ByteVector bytes;
    append(bytes, head);
    BandRecordHead record{};
    record.field_count = static_cast<std::uint16_t>(fields_.size());
    record.record_size = record_size_;
    append(bytes, record);
    for (const FormField& field : fields_)
        append(bytes, field);
    append(bytes, ByteView(items_));
    append(bytes, ByteView(image_));
    bytes.push_back(0);
    assert(bytes.size() == head.record_at);
    return bytes;
}

LayoutBuilder::LayoutBuilder(FourCharCode code, std::uint32_t version, std::string_view name_windows_1252) {
    head_.code = code;
    head_.version = version;
    // At most 63 characters are copied into the zeroed array, so the last byte stays 0 and ends
    // the name.
    std::copy_n(name_windows_1252.begin(), std::min<std::size_t>(name_windows_1252.size(), 63), head_.name.begin());
}

LayoutBuilder& LayoutBuilder::flags(LayoutFlag flags) {
    head_.flags = flags;
    return *this;
}

LayoutBuilder& LayoutBuilder::page_header(FourCharCode band) {
    head_.page_header = band;
    return *this;
}

LayoutBuilder& LayoutBuilder::page_footer(FourCharCode band) {
    head_.page_footer = band;
    return *this;
}

LayoutBuilder& LayoutBuilder::detail(FourCharCode band) {
    head_.detail = band;
    return *this;
}

LayoutBuilder& LayoutBuilder::rect(StoredRect rect) {
    head_.rect = rect;
    return *this;
}

LayoutBuilder& LayoutBuilder::form_length(std::int32_t lines) {
    head_.form_length = lines;
    return *this;
}

// The band is encoded here, so its fields, items and image must be complete by now.
LayoutBuilder& LayoutBuilder::add(BandBuilder band) {
    bands_.push_back(band.bytes());
    return *this;
}

ByteVector LayoutBuilder::layout_resource(std::int32_t first_band_id) const {
    LayoutHead head = head_;
    head.band_count = static_cast<std::uint32_t>(bands_.size());
    // The layout in memory holds each band with its record.
    std::size_t total = sizeof(LayoutHead);
    // Each stored band begins with its BandHead, whose size counts the record that the stored
    // bytes leave out. A single band of size 157 gives a total of 160 + 157 = 317.
    for (const ByteVector& band : bands_) {
        BandHead band_head;
        std::copy_n(band.begin(), sizeof band_head, writable_bytes_of(band_head).begin());
        total += band_head.size;
    }
    head.total_size = static_cast<std::uint32_t>(total);
    ByteVector bytes;
    append(bytes, head);
    // The ids are consecutive: three bands from 1000 on get 1000, 1001 and 1002, as in
    // band_resources.
    for (std::size_t i = 0; i < bands_.size(); ++i)
        append(bytes, UInt32(static_cast<std::uint32_t>(first_band_id + static_cast<std::int32_t>(i))));
    return bytes;
}

std::vector<std::pair<ResourceId, ByteVector>> LayoutBuilder::band_resources(std::int32_t first_band_id) const {
    std::vector<std::pair<ResourceId, ByteVector>> resources;
    for (std::size_t i = 0; i < bands_.size(); ++i)
        resources.emplace_back(ResourceId(first_band_id + static_cast<std::int32_t>(i)), bands_[i]);
    return resources;
}
