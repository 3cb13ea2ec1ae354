/*
 * Turns stored print layouts into objects and back, checking each length and offset before it is
 * used. Layouts come in two ways: PrintLayout::from_stored reads one block with its bands inside,
 * and PMLoadLayout reads a head from a resource file and then each band as a resource of its own.
 * Both pass every band to PMAppendBand, which decodes its heads, fields, items and character
 * image; a band that does not hold fails the whole load. PrintLayout::to_stored writes the single
 * block that from_stored reads.
 */
#include "app/print/print_layout.h"

#include "app/print/band_renderer.h"
#include "framework/runtime/resources/report_layout_builder.h"
#include "framework/runtime/resources/resource_file.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the bytes because a value may start at any offset, where reading it in place could be
// misaligned. It checks nothing: the caller must know that offset + sizeof(T) lies within the
// bytes.
template <PlainBytes T>
T read_at(ByteView bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <PlainBytes T>
void append(ByteVector& bytes, const T& value) {
    const ByteView view = bytes_of(value);
    bytes.insert(bytes.end(), view.begin(), view.end());
}

void append(ByteVector& bytes, ByteView view) { bytes.insert(bytes.end(), view.begin(), view.end()); }

std::uint16_t big_endian_u16(ByteView bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

// Where a band's field table starts, after its two heads. No item or image may start before it, so
// this is also the lowest offset accepted for them.
constexpr std::size_t fields_at = sizeof(BandHead) + sizeof(BandRecordHead);

/// Far beyond any page, yet far from the ends of an int: placing and scaling a rectangle cannot overflow.
constexpr std::int32_t farthest_coordinate = 1'000'000;

// The limits themselves are allowed. Band, item and layout rectangles all pass through here before
// they are kept.
bool is_within_reach(const StoredRect& rect) {
    for (const std::int32_t value : {rect.left.get(), rect.top.get(), rect.right.get(), rect.bottom.get()})
        if (value < -farthest_coordinate || value > farthest_coordinate)
            return false;
    return true;
}

// Any kind not listed is taken for the key of a field, so a new ItemKind must be added here or its
// items will be decoded as fields.
bool is_special_kind(std::int32_t kind) {
    switch (static_cast<ItemKind>(kind)) {
        case ItemKind::FixedText:
        case ItemKind::Picture:
        case ItemKind::Line:
        case ItemKind::Box:
        case ItemKind::Expression:
        case ItemKind::PageNumber:
        case ItemKind::PrintDate:
        case ItemKind::PrintTime:
        case ItemKind::ZLine:
        case ItemKind::VariableMarker: return true;
    }
    return false;
}

/// The data of a field item: its further path steps and its extras, each of which must lie within the item.
ErrorCode decode_field(PrintItem& item) {
    // The parts follow one another without gaps: the fixed data, the further steps, then the link
    // and the text list if their flags are set. The offset moves along with each part read, so the
    // order must stay.
    const ByteView data = item.data;
    if (data.size() < sizeof(FieldItemData))
        return ER_LAYOUT_DAMAGED;
    const auto field = read_at<FieldItemData>(data, 0);
    std::size_t at = sizeof(FieldItemData);
    const std::size_t steps = field.further_steps;
    // One more than the further steps, because the item's own kind is the first step of the path.
    if (steps + 1 > FieldPath::capacity || at + steps * sizeof(UInt32) > data.size())
        return ER_LAYOUT_DAMAGED;
    item.path = FieldPath{FieldKey(static_cast<int>(item.head.kind.get()))};
    for (std::size_t step = 0; step < steps; ++step, at += sizeof(UInt32))
        item.path.append(FieldKey(static_cast<int>(read_at<UInt32>(data, at).get())));
    item.extras = field.extras;
    if (has(item.extras, FieldExtra::Link)) {
        if (at + sizeof(FieldLink) > data.size())
            return ER_LAYOUT_DAMAGED;
        item.link = read_at<FieldLink>(data, at);
        at += sizeof(FieldLink);
    }
    if (has(item.extras, FieldExtra::TextList)) {
        if (at + sizeof(Stored<FourCharCode>) > data.size())
            return ER_LAYOUT_DAMAGED;
        item.text_list = read_at<Stored<FourCharCode>>(data, at).get();
    }
    return ok;
}

ErrorCode decode_item(PrintItem& item) {
    const ByteView data = item.data;
    switch (item.kind()) {
        case ItemKind::FixedText: {
            // The low byte of the format holds the text's length: 0x0105 means 5 bytes. A length
            // beyond the data is cut to what is there and is no damage.
            const std::size_t length = std::min<std::size_t>(item.head.format & 0xFF, data.size());
            item.text.assign(text_of(data.first(length)));
            return ok;
        }
        case ItemKind::Picture:
            if (data.size() < sizeof(UInt32))
                return ER_LAYOUT_DAMAGED;
            item.picture = read_at<UInt32>(data, 0);
            return ok;
        case ItemKind::Expression: {
            if (data.size() < 2)
                return ER_LAYOUT_DAMAGED;
            // Two bytes of length, the name, then the program. With 00 03 at the start, the name
            // takes bytes 2 to 4 and the program begins at byte 5; it may be empty.
            const std::size_t name_length = big_endian_u16(data, 0);
            if (2 + name_length > data.size())
                return ER_LAYOUT_DAMAGED;
            item.expression_name.assign(text_of(data.subspan(2, name_length)));
            const ByteView program = data.subspan(2 + name_length);
            item.program.assign(program.begin(), program.end());
            return ok;
        }
        case ItemKind::VariableMarker:
            // The check also proves that at least 8 bytes are there, so the value at offset 4 can
            // be read. Other markers keep their data undecoded.
            if (item.is_spacing_marker())
                item.marker_value = read_at<Int32>(data, 4);
            return ok;
        default: return item.is_field() ? decode_field(item) : ok;
    }
}

// Items lie end to end, each giving its own length, so one wrong length would misplace all that
// follow; the first that does not hold ends the reading.
ErrorCode decode_items(ByteView stored, const BandHead& head, std::vector<PrintItem>& items) {
    std::size_t at = head.items_at;
    for (std::uint32_t count = 0; count < head.item_count; ++count) {
        if (at < fields_at || at + sizeof(ItemHead) > stored.size())
            return ER_LAYOUT_DAMAGED;
        PrintItem item;
        item.head = read_at<ItemHead>(stored, at);
        if (!is_within_reach(item.head.rect))
            return ER_LAYOUT_DAMAGED;
        // Taken as 16 unsigned bits, so a stored 0x8000 is 32768 and not a negative length.
        const auto length = static_cast<std::size_t>(static_cast<std::uint16_t>(item.head.length.get()));
        // The length includes the head, so a valid item always moves the offset forward. It must
        // also be even.
        if (length < sizeof(ItemHead) || length % 2 != 0 || at + length > stored.size())
            return ER_LAYOUT_DAMAGED;
        const ByteView data = stored.subspan(at + sizeof(ItemHead), length - sizeof(ItemHead));
        // Filled before decode_item, which reads from the item's own copy; the item does not
        // depend on the stored bytes afterwards.
        item.data.assign(data.begin(), data.end());
        TRY(decode_item(item));
        items.push_back(std::move(item));
        at += length;
    }
    return ok;
}

ErrorCode decode_band(ByteView stored, PrintBand& band) {
    if (stored.size() < fields_at)
        return ER_LAYOUT_DAMAGED;
    band.head = read_at<BandHead>(stored, 0);
    // The offset of the record is also the end of the stored band: the record's contents are not
    // stored, only its size.
    const std::size_t length = band.head.record_at;
    if (length < fields_at || length > stored.size() || !is_within_reach(band.head.rect))
        return ER_LAYOUT_DAMAGED;
    // From here on, offsets are checked against this band alone, so none can reach into the band
    // after it.
    stored = stored.first(length);

    const auto record = read_at<BandRecordHead>(stored, sizeof(BandHead));
    const std::size_t fields_end = fields_at + std::size_t{record.field_count} * sizeof(FormField);
    if (fields_end > length)
        return ER_LAYOUT_DAMAGED;
    band.fields.resize(record.field_count);
    if (!band.fields.empty())
        std::memcpy(band.fields.data(), stored.data() + fields_at, band.fields.size() * sizeof(FormField));
    // A fresh record, all zero, of the size the head gives; report routines fill it later.
    band.record.assign(record.record_size, 0);

    // Each item takes at least one ItemHead, so a larger count cannot be true and is refused
    // before the first item is read.
    if (band.head.item_count > (length - fields_at) / sizeof(ItemHead))
        return ER_LAYOUT_DAMAGED;
    TRY(decode_items(stored, band.head, band.items));

    const std::size_t image_at = band.head.image_at;
    // An offset of 0 means no character image; a single zero byte stands for it in memory, and
    // encode_band writes that same byte.
    if (image_at == 0) {
        band.image = {0};
        return ok;
    }
    if (image_at < fields_at || image_at >= length)
        return ER_LAYOUT_DAMAGED;
    const ByteView image = stored.subspan(image_at);
    // The image tells its own length; bytes after it, up to the end of the band, are not kept.
    const auto image_length = character_image_length(image);
    if (!image_length)
        return ER_LAYOUT_DAMAGED;
    band.image.assign(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(*image_length));
    return ok;
}

// Writes heads, fields, items and image, and works out every offset anew, so a band changed in
// memory is stored consistently. The record's contents are left out.
ByteVector encode_band(const PrintBand& band) {
    ByteVector items;
    for (const PrintItem& item : band.items)
        append_stored_item(items, item.head, item.data);
    const ByteVector image = band.image.empty() ? ByteVector{0} : band.image;

    BandHead head = band.head;
    head.item_count = static_cast<std::uint32_t>(band.items.size());
    // Each offset builds on the one before. If the items start at 100 and take 40 bytes, and the
    // image takes 1, image_at is 140 and record_at 141; a record of 20 bytes makes the size 161,
    // though 141 bytes are written.
    head.items_at = static_cast<std::uint32_t>(fields_at + band.fields.size() * sizeof(FormField));
    head.image_at = static_cast<std::uint32_t>(head.items_at + items.size());
    head.record_at = static_cast<std::uint32_t>(head.image_at + image.size());
    head.size = static_cast<std::uint32_t>(head.record_at + band.record.size());

    ByteVector bytes;
    append(bytes, head);
    BandRecordHead record{};
    record.field_count = static_cast<std::uint16_t>(band.fields.size());
    record.record_size = static_cast<std::uint16_t>(band.record.size());
    append(bytes, record);
    for (const FormField& field : band.fields)
        append(bytes, field);
    append(bytes, ByteView(items));
    append(bytes, ByteView(image));
    return bytes;
}

/// The length of the stored band that starts `stored`, or none when its head does not hold.
std::optional<std::size_t> stored_band_length(ByteView stored) {
    if (stored.size() < fields_at)
        return std::nullopt;
    // The record's offset, not the head's size, since the size also counts a record that is not
    // stored. The next band starts right there.
    const std::size_t length = read_at<BandHead>(stored, 0).record_at;
    if (length < fields_at || length > stored.size())
        return std::nullopt;
    return length;
}

} // namespace

ItemKind PrintItem::kind() const { return static_cast<ItemKind>(head.kind.get()); }

bool PrintItem::is_field() const { return !is_special_kind(head.kind); }

// Four bytes of name and four of value; a marker with shorter data is not a spacing marker.
bool PrintItem::is_spacing_marker() const {
    return kind() == ItemKind::VariableMarker && data.size() >= 8 && text_of(ByteView(data).first(4)) == "__CS";
}

// True for the items whose text is worked out at print time: page number, date, time and fields.
// Fixed text is not among them.
bool PrintItem::shows_value() const {
    switch (kind()) {
        case ItemKind::PageNumber:
        case ItemKind::PrintDate:
        case ItemKind::PrintTime: return true;
        default: return is_field();
    }
}

// Accepts a role (detail, page header, page footer), a position or a band's own code. A role is
// first replaced by what the layout's head names, which may itself be a position or none. The
// pointer leads into the bands vector, so appending a band can invalidate it.
PrintBand* PrintLayout::find_band(FourCharCode code) {
    if (code == detail_band)
        code = head.detail;
    else if (code == page_header_band)
        code = head.page_header;
    else if (code == page_footer_band)
        code = head.page_footer;
    if (code == FourCharCode::None)
        return nullptr;
    if (is_band_position(code)) {
        // Positions count from 1: position 2 is bands[1], and one past the last band gives null.
        const std::size_t position = code_value(code);
        return position <= bands.size() ? &bands[position - 1] : nullptr;
    }
    // When two bands share a code, the first is found.
    const auto found = std::ranges::find_if(bands, [code](const PrintBand& band) { return band.code() == code; });
    return found == bands.end() ? nullptr : &*found;
}

const PrintBand* PrintLayout::find_band(FourCharCode code) const {
    // The cast only shares the lookup, which changes nothing in the layout.
    return const_cast<PrintLayout*>(this)->find_band(code);
}

ByteVector PrintLayout::to_stored() const {
    LayoutHead stored_head = head;
    stored_head.band_count = static_cast<std::uint32_t>(bands.size());
    // Cleared in the copy alone; the layout's own head is left as it is.
    stored_head.body = {};
    std::vector<ByteVector> stored_bands;
    std::size_t total = sizeof(LayoutHead);
    for (const PrintBand& band : bands)
        total += stored_bands.emplace_back(encode_band(band)).size();
    stored_head.total_size = static_cast<std::uint32_t>(total);
    stored_head.allocated_size = stored_head.total_size;

    ByteVector bytes;
    append(bytes, stored_head);
    // The table numbers the bands 1, 2, 3 in order. from_stored steps over it, as the bands follow
    // in the same block.
    for (std::uint32_t id = 1; id <= bands.size(); ++id)
        append(bytes, UInt32(id));
    for (const ByteVector& band : stored_bands)
        append(bytes, ByteView(band));
    return bytes;
}

ErrorCode PrintLayout::from_stored(ByteView stored, std::unique_ptr<PrintLayout>& layout) {
    // Emptied first and set only at the end, so the caller holds null after any failure and never
    // half a layout.
    layout.reset();
    if (stored.size() < sizeof(LayoutHead))
        return ER_LAYOUT_DAMAGED;
    const auto head = read_at<LayoutHead>(stored, 0);
    const std::size_t count = head.band_count;
    // Dividing the room by the entry size, instead of multiplying the count, keeps a huge count
    // from overflowing the check.
    if (count > (stored.size() - sizeof(LayoutHead)) / sizeof(UInt32))
        return ER_LAYOUT_DAMAGED;
    if (!is_within_reach(head.rect))
        return ER_LAYOUT_DAMAGED;
    auto loaded = std::make_unique<PrintLayout>();
    loaded->head = head;
    // PMAppendBand sets the count again from the bands really held.
    loaded->head.band_count = 0;
    std::size_t at = sizeof(LayoutHead) + count * sizeof(UInt32);
    for (std::size_t band = 0; band < count; ++band) {
        const auto length = stored_band_length(stored.subspan(at));
        if (!length)
            return ER_LAYOUT_DAMAGED;
        // The length was checked against the remaining bytes, so the offset never passes the end;
        // if bands are missing, the next turn fails on too few bytes.
        TRY(PMAppendBand(*loaded, stored.subspan(at, *length)));
        at += *length;
    }
    layout = std::move(loaded);
    return ok;
}

LayoutHandle PMNewLayout(FourCharCode code, std::uint32_t version, std::string_view name) {
    auto layout = std::make_unique<PrintLayout>();
    layout->head.code = code;
    layout->head.version = version;
    // Leaves at least the last byte of the name untouched: a name longer than the array is cut to
    // its size less one.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), layout->head.name.size() - 1),
                layout->head.name.begin());
    layout->head.total_size = sizeof(LayoutHead);
    return layout;
}

ErrorCode PMAppendBand(PrintLayout& layout, ByteView stored_band) {
    PrintBand band;
    // Decoded apart from the layout, so a damaged band leaves the layout and its count as they
    // were.
    TRY(decode_band(stored_band, band));
    layout.bands.push_back(std::move(band));
    layout.head.band_count = static_cast<std::uint32_t>(layout.bands.size());
    return ok;
}

// Answers null when the layout or any one of its bands is missing or damaged. Bands already read
// are released with the handle.
LayoutHandle PMLoadLayout(ResFile& file, FourCharCode code) {
    ByteVector stored;
    if (RFLoadIntoBuffer(file, layout_resource_type, ResourceId(code), stored).failed() ||
        stored.size() < sizeof(LayoutHead))
        return nullptr;
    const auto head = read_at<LayoutHead>(stored, 0);
    const std::size_t count = head.band_count;
    if (count > (stored.size() - sizeof(LayoutHead)) / sizeof(UInt32) || !is_within_reach(head.rect))
        return nullptr;

    LayoutHandle layout = PMNewLayout(head.code, head.version, {});
    layout->head.name = head.name;
    // The stored name may fill the whole array, so its end is forced to zero.
    layout->head.name.back() = 0;
    layout->head.printer_settings = head.printer_settings;
    layout->head.form_length = head.form_length;
    // The body's margins are kept as stored; the layout's flags may then reset them, as they do when set later.
    layout->head.rect = head.rect;
    PMSetLayoutBands(*layout, head.page_header, head.page_footer, head.detail,
                     static_cast<std::int64_t>(to_underlying(head.flags.get())), head.rect);

    for (std::size_t band = 0; band < count; ++band) {
        // Here the table holds resource ids, and its order sets the bands' positions in the
        // layout.
        const auto id = read_at<UInt32>(stored, sizeof(LayoutHead) + band * sizeof(UInt32));
        ByteVector stored_band;
        if (RFLoadIntoBuffer(file, band_resource_type, ResourceId(static_cast<std::int32_t>(id.get())), stored_band)
                .failed() ||
            PMAppendBand(*layout, stored_band).failed())
            return nullptr;
    }
    return layout;
}

void PMDisposeLayout(LayoutHandle& layout) { layout.reset(); }

std::uint32_t PMGetLayoutVersion(const PrintLayout& layout) { return layout.head.version; }

LayoutFlag PMGetLayoutFlags(const PrintLayout& layout) { return layout.flags(); }

// Changes only what it is given: keep_band leaves a role as it is, while FourCharCode::None clears
// it.
void PMSetLayoutBands(PrintLayout& layout, FourCharCode header, FourCharCode footer, FourCharCode detail,
                      std::int64_t flags, const std::optional<StoredRect>& rect) {
    if (header != keep_band)
        layout.head.page_header = header;
    if (footer != keep_band)
        layout.head.page_footer = footer;
    if (detail != keep_band)
        layout.head.detail = detail;
    // A negative value keeps the present flags and margins. The parameter is 64 bits wide so that
    // every 32-bit flag word stays distinct from that.
    if (flags < 0)
        return;
    const auto flag_word = static_cast<LayoutFlag>(static_cast<std::uint32_t>(flags));
    layout.head.flags = flag_word;
    // This flag is tested first and so wins over the two that reset the margins. Without a
    // rectangle given, the present margins stay.
    if (has(flag_word, LayoutFlag::BandsTakeRect)) {
        if (rect)
            layout.head.rect = *rect;
    } else if (has(flag_word, LayoutFlag::WholePrintable | LayoutFlag::BandsResetRect)) {
        layout.head.rect = {};
    }
}
