// Spool files: writing a job band by band, and reading its pages back for the preview, the printer and hit tests.
#include "app/print/spool.h"
#include "app/print/spool_format.h"
#include "framework/runtime/files/file.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/rectangles.h"
#include "framework/ui/graphics/shapes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

/// A picture block larger than this is taken for damage: nothing the program prints comes near it.
constexpr std::uint32_t largest_picture = 64u << 20;
// With the low byte stored first, this number lies in memory as those four characters. store_items
// compares the raw bytes with the text and decode_item compares the number, so the two forms have
// to agree.
constexpr std::int32_t cs_marker = 0x5343'5F5F; ///< "__CS" as the marker's first four bytes

// One band of the page read back last. It has its own copy of the record and the items, so the
// bytes of the page may go once parse_page returns.
struct StoredBand {
    PrintBand band;
    Placement placement = Placement::AtItsPlace;
};

Rect to_rect(const StoredRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
StoredRect to_stored_rect(const Rect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Cuts the text at N - 1 characters, so the last byte stays zero: with N = 4, "abcdef" is kept as
// "abc". The fill beforehand leaves no stray bytes behind a short text, as the whole array goes
// into the file.
template <class Text, std::size_t N>
void copy_terminated(std::array<char, N>& target, const Text& text) {
    target.fill('\0');
    const std::size_t length = std::min(std::string_view(text).size(), N - 1);
    std::memcpy(target.data(), std::string_view(text).data(), length);
}

// An array without a zero is taken in its full length, so a title read from a file need not be
// terminated.
template <std::size_t N>
std::string terminated(const std::array<char, N>& text) {
    return {text.data(), static_cast<std::size_t>(std::find(text.begin(), text.end(), '\0') - text.begin())};
}

template <PlainBytes T>
void append(ByteVector& buffer, const T& value) {
    const ByteView bytes = bytes_of(value);
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

void append(ByteVector& buffer, ByteView bytes) { buffer.insert(buffer.end(), bytes.begin(), bytes.end()); }

/// Reads a T at `offset` of `bytes`; false when it does not lie within.
template <PlainBytes T>
bool read_at(ByteView bytes, std::size_t offset, T& value) {
    // The offset is compared first because the sizes are unsigned: with 10 bytes and an offset of
    // 12, the subtraction would wrap to a huge number and the second test would pass.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    // Copied rather than cast, since a head may begin at an address that does not suit the
    // alignment of T.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return true;
}

/// A stored item: head and data, its length even.
void append_item(ByteVector& buffer, ItemHead head, ByteView data) {
    // Rounds up to the next even number: 27 bytes of head and data become 28, and 28 stay 28.
    // parse_page refuses odd lengths.
    const std::size_t length = (sizeof(ItemHead) + data.size() + 1) & ~std::size_t{1};
    head.length = static_cast<std::int16_t>(length);
    append(buffer, head);
    append(buffer, data);
    // Adds the padding byte, if the rounding called for one, so that the next item begins exactly
    // `length` bytes after this one.
    buffer.resize(buffer.size() + length - sizeof(ItemHead) - data.size(), 0);
}

/// A value printed as text, kept as a fixed text of the same place, format and style.
void append_fixed_text(ByteVector& buffer, const PrintItem& item, std::string_view text) {
    // Head and text together reach at most 32766 bytes, so the length still fits the 16-bit field
    // after append_item has rounded it.
    constexpr std::size_t longest = std::numeric_limits<std::int16_t>::max() - sizeof(ItemHead) - 1;
    text = text.substr(0, longest);
    ItemHead head = item.head;
    head.kind = static_cast<std::int32_t>(ItemKind::FixedText);
    // The low byte takes the text's length, held at 255: a text of 300 characters stores 0xFF. The
    // upper bits of the item's format are kept. decode_item does not use this count but goes by
    // the item's length and the first zero byte.
    head.format = (head.format.get() & ~0xFFu) | static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), 0xFF));
    append_item(buffer, head, bytes_of(text));
}

// Builds the eight data bytes that decode_item reads back: the marker's name at 0 and the spacing
// at 4.
void append_spacing_marker(ByteVector& buffer, std::int32_t spacing) {
    ItemHead head{};
    head.kind = static_cast<std::int32_t>(ItemKind::VariableMarker);
    ByteVector data;
    append(data, Int32{cs_marker});
    append(data, Int32{spacing});
    append_item(buffer, head, data);
}

/// What the replay needs of a stored item, checked. False for one that a spool never holds or whose data is short.
bool decode_item(ItemHead head, ByteView data, PrintItem& item) {
    item.head = head;
    item.data.assign(data.begin(), data.end());
    // The kinds accepted here must cover those that store_items writes. A new kind stored there
    // but not added here would make parse_page refuse the whole page as damaged.
    switch (static_cast<ItemKind>(head.kind.get())) {
        case ItemKind::FixedText: {
            const std::string_view text = text_of(data);
            // Drops the padding byte of append_item along with anything else after the first zero.
            // Without a zero the whole data is the text.
            item.text = std::string(text.substr(0, text.find('\0')));
            return true;
        }
        case ItemKind::Picture: {
            UInt32 id;
            if (!read_at(data, 0, id))
                return false;
            item.picture = id;
            return true;
        }
        case ItemKind::VariableMarker: {
            Int32 name;
            Int32 value;
            if (!read_at(data, 0, name) || !read_at(data, 4, value))
                return false;
            // Markers of other names are kept in the page but carry the value 0.
            item.marker_value = name == cs_marker ? value.get() : 0;
            return true;
        }
        case ItemKind::Line:
        case ItemKind::Box:
        case ItemKind::ZLine: return true;
        default: return false;
    }
}

} // namespace

// What a spool holds between calls. With a file, finished pages lie on the disk and `pages` is a
// buffer for the one being written; without a file, `pages` is the store itself. The index serves
// both forms, its offsets counting from the first page, so load_page can find a page either way.
struct Spool::State {
    SpoolHeader header{};
    std::string path;
    FileSpec spec;
    FileHandle file;
    SpoolFlag flags = SpoolFlag::None;
    std::uint32_t file_size = 0;
    /// Where the next page goes: in the file, or in `pages` without one.
    std::uint32_t write_at = 0;
    // Counts from 1; 0 means that no page has been loaded yet.
    int current_page = 0;
    std::vector<SpoolIndexEntry> index;
    /// The page being written; without a file, all pages written so far.
    ByteVector pages;
    // Where the open page begins in `pages`: 0 with a file, the total size of the earlier pages
    // without one.
    std::size_t page_start = 0;
    std::uint32_t page_bands = 0;
    /// The character spacing that a replay of the page has reached so far.
    std::int32_t spacing = 0;
    bool page_open = false;
    bool job_written = false;
    /// The current page, read back.
    std::vector<StoredBand> replay;
    // The spool's own layout, rebuilt from stored bytes. The job copy points to it without owning
    // it, so whenever this is replaced that pointer has to be set again.
    LayoutHandle layout;
    OutputDriver* driver = nullptr;
};

Spool::Spool() : state(std::make_unique<State>()), job_copy_(std::make_unique<PrintContext>()) {}

Spool::~Spool() {
    // The flag is gone after an explicit disposal or a failed creation, and nothing is closed or
    // deleted a second time.
    if (has(state->flags, SpoolFlag::Open))
        PMDisposeSpool(*this);
}

int Spool::page_count() const { return state->header.page_count; }
int Spool::current_page() const { return state->current_page; }
bool Spool::is_complete() const { return has(state->flags, SpoolFlag::Complete); }
SpoolFlag Spool::flags() const { return state->flags; }
const std::string& Spool::path() const { return state->path; }

namespace {

bool writes_file(const Spool::State& state) { return has(state.flags, SpoolFlag::WriteFile); }
bool is_open(const Spool& spool) { return has(spool.state->flags, SpoolFlag::Open); }

// The header is written at the start of the file on creation, after the job section and on
// finishing, each time over the previous one. Changes made to it in memory between those points
// are not yet on the disk.
ErrorCode write_header(Spool::State& state) {
    return FAWriteExact(state.file, bytes_of(state.header), SeekFrom::Start, 0);
}

/// Takes what a replay needs from the job, and makes it a replay copy.
void copy_job(PrintContext& copy, const PrintContext& job) {
    // The driver and the owner belong to the copy, not to the job it is taken from, so they are
    // carried over the reset. Fields that are not assigned below fall back to their defaults.
    OutputDriver* const driver = copy.driver;
    Spool* const owner = copy.spool_owner;
    copy = PrintContext{};
    copy.driver = driver;
    copy.spool_owner = owner;
    copy.tag = job_tag;
    // Two flags describe the page and are worth keeping; the others tell of the running print and
    // would mislead a replay.
    copy.flags = (job.flags & (JobFlag::PrintableGiven | JobFlag::PageGiven)) | JobFlag::ReplayCopy;
    copy.page_number = job.page_number;
    copy.date = job.date;
    copy.time = job.time;
    copy.horizontal_resolution = job.horizontal_resolution;
    copy.vertical_resolution = job.vertical_resolution;
    copy.page = job.page;
    copy.printable = job.printable;
    copy.page_width = job.page_width;
    copy.form_length = job.form_length;
    copy.title = job.title;
}

// The counterpart of job_from_section: a value added to one has to be added to the other, or it is
// lost between writing and reading. The layout's size is stored because its bytes follow directly
// after this fixed part.
SpoolJob job_section(const PrintContext& copy, std::uint32_t layout_size) {
    SpoolJob section{};
    section.page = to_stored_rect(copy.page);
    section.printable = to_stored_rect(copy.printable);
    section.horizontal_resolution = copy.horizontal_resolution;
    section.vertical_resolution = copy.vertical_resolution;
    section.page_width = copy.page_width;
    section.form_length = copy.form_length;
    section.flags = static_cast<std::uint32_t>(copy.flags);
    section.started = {copy.date, copy.time};
    section.page_number = copy.page_number;
    copy_terminated(section.title, copy.title);
    section.layout_size = layout_size;
    return section;
}

// Resets the whole copy, including driver, owner and layout pointer. read_spool therefore sets the
// layout afterwards, and PMOpenSpoolFile the driver and owner after that.
void job_from_section(PrintContext& copy, const SpoolJob& section) {
    copy = PrintContext{};
    copy.tag = job_tag;
    copy.flags = (JobFlag{section.flags.get()} & (JobFlag::PrintableGiven | JobFlag::PageGiven)) | JobFlag::ReplayCopy;
    copy.page = to_rect(section.page);
    copy.printable = to_rect(section.printable);
    copy.horizontal_resolution = section.horizontal_resolution;
    copy.vertical_resolution = section.vertical_resolution;
    copy.page_width = section.page_width;
    copy.form_length = section.form_length;
    copy.date = section.started.day;
    copy.time = section.started.time;
    copy.page_number = section.page_number;
    copy.title = terminated(section.title);
}

/// Keeps a picture the page uses in the job copy's cache, which the finished file carries.
void keep_picture(Spool& spool, PrintContext& job, std::uint32_t id) {
    PictureCache& kept = spool.job_copy().pictures;
    // A picture used on several pages or in several bands is copied once, at its first use.
    if (kept.contains(id))
        return;
    if (const ByteVector* picture = PMFindPicture(job, id))
        kept.emplace(id, *picture);
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // A text of nothing but spaces gives an empty view. Past this test a last character that is no
    // space is sure to exist.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// Numbers are shrunk to fit their place when they are drawn: so is the text that stands for them.
bool prints_number(const PrintBand& band, const PrintItem& item) {
    if (!item.is_field())
        return true;
    if (has(item.extras, FieldExtra::TextList))
        return false;
    if (has(item.extras, FieldExtra::AmountPair))
        return true;
    const std::span<const FieldKey> steps = item.path.steps();
    FormField entry;
    return !steps.empty() && FVFindFieldPathEx(band.fields, steps.front(), entry, steps.subspan(1)).succeeded() &&
           is_numeric(entry.type);
}

/// A field, page number, date or time as the fixed text it printed.
void append_value(ByteVector& out, PrintContext& job, const PrintBand& band, const PrintItem& item) {
    PrintItem printed = item;
    if (prints_number(band, item))
        printed.head.flags = item.head.flags.get() | ItemFlag::ShrinkToFit;
    // trimmed returns a view into the text it is given, so the formatted text is trimmed and
    // copied into the buffer within one statement.
    append_fixed_text(out, printed, trimmed(PMFormatItem(job, band, item)));
}

/// The items of a band as a replay draws them: values as text, and no expressions, which the print has run before the
/// band began. What they did to the character spacing is kept as a marker in front of the items.
void store_items(Spool::State& state, Spool& spool, PrintContext& job, PrintBand& band, ByteVector& out,
                 std::uint32_t& count) {
    // Compares the job's spacing with what a replay would have at this point. If an expression has
    // set 20 on a page that began with 0, the first band gets a marker of 20; the next band, still
    // at 20, gets none.
    if (job.variables.character_spacing != state.spacing) {
        state.spacing = job.variables.character_spacing;
        append_spacing_marker(out, state.spacing);
        ++count;
    }
    // Each item is made the job's current one while it is handled, and the caller's is put back
    // after the loop. A return from inside the loop would leave the job pointing at an item of
    // this band.
    const PrintItem* const saved_item = job.current_item;
    for (const PrintItem& item : band.items) {
        job.current_item = &item;
        switch (item.kind()) {
            // Left out and not counted: `count` has to match the items in `out` exactly, as
            // parse_page reads just that many.
            case ItemKind::Expression: break;
            case ItemKind::PageNumber:
            case ItemKind::PrintDate:
            case ItemKind::PrintTime:
                append_value(out, job, band, item);
                ++count;
                break;
            case ItemKind::Picture:
                keep_picture(spool, job, item.picture);
                append_item(out, item.head, item.data);
                ++count;
                break;
            case ItemKind::FixedText:
                append_fixed_text(out, item, item.text);
                ++count;
                break;
            case ItemKind::VariableMarker:
                // A stored spacing marker changes the spacing when it is replayed, so the tracked
                // value follows it and the comparison for the next band stays right.
                if (item.data.size() >= 8 && text_of(ByteView(item.data).first(4)) == "__CS")
                    state.spacing = item.marker_value;
                append_item(out, item.head, item.data);
                ++count;
                break;
            case ItemKind::Line:
            case ItemKind::Box:
            case ItemKind::ZLine:
                append_item(out, item.head, item.data);
                ++count;
                break;
            default:
                if (item.is_field()) {
                    append_value(out, job, band, item);
                    ++count;
                }
                break;
        }
    }
    job.current_item = saved_item;
}

/// Reads and checks one page: every band and item must lie within it.
ErrorCode parse_page(Spool& spool, ByteView page, std::uint32_t band_count) {
    Spool::State& state = *spool.state;
    SpoolPageHead head;
    if (!read_at(page, 0, head))
        return ER_LAYOUT_DAMAGED;
    std::vector<StoredBand> bands;
    std::size_t at = sizeof(SpoolPageHead);
    for (std::uint32_t n = 0; n < band_count; ++n) {
        SpoolBandHead band_head;
        if (!read_at(page, at, band_head))
            return ER_LAYOUT_DAMAGED;
        at += sizeof(SpoolBandHead);
        const std::uint64_t record_size = band_head.record_size;
        const std::uint64_t data_size = band_head.data_size;
        // The sizes are added in 64 bits, where two 32-bit numbers cannot wrap. The count is held
        // to the number of bare heads that would fit the data, which bounds the loop below before
        // it starts.
        if (record_size + data_size > page.size() - at || band_head.item_count > data_size / sizeof(ItemHead))
            return ER_LAYOUT_DAMAGED;
        StoredBand stored;
        PrintBand& band = stored.band;
        stored.placement = band_head.placement == static_cast<int>(Placement::BelowLast) ? Placement::BelowLast
                                                                                         : Placement::AtItsPlace;
        // The layout's band supplies what the file does not repeat. A code the layout does not
        // know is no error: the band then has default values besides those set below.
        if (const PrintBand* model = state.layout ? state.layout->find_band(band_head.code) : nullptr) {
            band.head = model->head;
            band.fields = model->fields;
        }
        band.head.code = band_head.code;
        // The band's rectangle was settled when it was recorded, so it comes back with a fixed
        // place and without the Floating flag.
        band.head.flags = band_head.flags.get() & ~BandFlag::Floating;
        band.head.style = band_head.style;
        band.resolved = to_rect(band_head.rect);
        band.record.assign(page.begin() + static_cast<std::ptrdiff_t>(at),
                           page.begin() + static_cast<std::ptrdiff_t>(at + record_size));
        at += record_size;
        const ByteView items = page.subspan(at, data_size);
        std::size_t item_at = 0;
        for (std::uint32_t i = 0; i < band_head.item_count; ++i) {
            ItemHead item_head;
            if (!read_at(items, item_at, item_head))
                return ER_LAYOUT_DAMAGED;
            // A negative length turns into 0 here and fails the next test, instead of becoming a
            // huge size in the conversion.
            const auto length = static_cast<std::size_t>(std::max<int>(item_head.length.get(), 0));
            if (length < sizeof(ItemHead) || length % 2 != 0 || length > items.size() - item_at)
                return ER_LAYOUT_DAMAGED;
            PrintItem item;
            if (!decode_item(item_head, items.subspan(item_at + sizeof(ItemHead), length - sizeof(ItemHead)), item))
                return ER_LAYOUT_DAMAGED;
            band.items.push_back(std::move(item));
            item_at += length;
        }
        // Moves on by the stored size rather than by the sum of the item lengths, so the next band
        // is found even if bytes are left over after the last item.
        at += data_size;
        bands.push_back(std::move(stored));
    }
    PrintContext& copy = spool.job_copy();
    copy.page_number = head.page_number;
    copy.date = head.job_time.day;
    copy.time = head.job_time.time;
    // The job copy and the replay change after the last check has passed. If a page proves
    // damaged, the one loaded before it stays as it was.
    state.replay = std::move(bands);
    return ok;
}

// Expects a page from 1 to the page count, which PMSpoolGotoPage checks; page 1 is entry 0. In a
// file the offsets count from the first page: with pages beginning at 500, an entry at 1200 is
// read from 1700.
ErrorCode load_page(Spool& spool, int page) {
    Spool::State& state = *spool.state;
    const SpoolIndexEntry& entry = state.index[static_cast<std::size_t>(page - 1)];
    if (!state.file)
        return parse_page(spool, ByteView(state.pages).subspan(entry.offset, entry.size), entry.band_count);
    ByteVector bytes(entry.size);
    TRY(FAReadExact(state.file, bytes, SeekFrom::Start, static_cast<int>(state.header.first_page + entry.offset)));
    return parse_page(spool, bytes, entry.band_count);
}

/// Checks the header against the file's size and reads the job section, the index and the pictures.
ErrorCode read_spool(Spool& spool) {
    Spool::State& state = *spool.state;
    const std::uint64_t size = state.file_size;
    if (size < sizeof(SpoolHeader))
        return ER_LAYOUT_DAMAGED;
    SpoolHeader& header = state.header;
    TRY(FAReadExact(state.file, writable_bytes_of(header), SeekFrom::Start, 0));
    if (header.tag.get() != spool_tag || header.header_size != sizeof(SpoolHeader))
        return ER_LAYOUT_DAMAGED;
    // A negative state marks a job whose writing did not reach its end, reported apart from damage
    // so that the caller can tell the two cases from each other.
    if (header.state < 0)
        return ER_SPOOL_INCOMPLETE;
    if (header.state != spool_complete && header.state != spool_complete_without_pictures)
        return ER_LAYOUT_DAMAGED;
    const std::uint64_t job_end = std::uint64_t{header.header_size} + header.job_size;
    const std::uint64_t index_end = std::uint64_t{header.index_at} + header.index_size;
    // The areas must follow one another: header, job, pages, index. As first_page equals the job's
    // end and index_end lies within the file, the job and the index cannot be larger than the
    // file, and the buffers below are sized from numbers already checked.
    if (header.job_size < sizeof(SpoolJob) || header.first_page != job_end || header.index_at < header.first_page ||
        index_end > size || header.page_count < 0 ||
        std::uint64_t{header.index_size} != std::uint64_t(header.page_count) * sizeof(SpoolIndexEntry))
        return ER_LAYOUT_DAMAGED;

    ByteVector job(header.job_size);
    TRY(FAReadExact(state.file, job, SeekFrom::Start, static_cast<int>(header.header_size)));
    SpoolJob section;
    (void)read_at(job, 0, section);
    // The job area holds at least a SpoolJob, as tested above, so this subtraction cannot wrap.
    if (section.layout_size > job.size() - sizeof(SpoolJob))
        return ER_LAYOUT_DAMAGED;
    job_from_section(spool.job_copy(), section);
    const ByteView stored_layout = ByteView(job).subspan(sizeof(SpoolJob), section.layout_size);
    if (PrintLayout::from_stored(stored_layout, state.layout).failed() || !state.layout)
        return ER_LAYOUT_DAMAGED;
    // Set after job_from_section, which clears the pointer, and after the layout has been built.
    spool.job_copy().layout = state.layout.get();

    state.index.resize(static_cast<std::size_t>(header.page_count));
    if (header.index_size != 0)
        TRY(FAReadExact(state.file, ByteSpan(reinterpret_cast<std::uint8_t*>(state.index.data()), header.index_size),
                        SeekFrom::Start, static_cast<int>(header.index_at.get())));
    const std::uint64_t pages_size = header.index_at - header.first_page;
    // Tested once for the whole index, so that load_page can use offsets and sizes without asking
    // again.
    for (const SpoolIndexEntry& entry : state.index)
        if (entry.size < sizeof(SpoolPageHead) || std::uint64_t{entry.offset} + entry.size > pages_size)
            return ER_LAYOUT_DAMAGED;

    // In this state the header's picture fields are not looked at, and the job copy keeps an empty
    // cache.
    if (header.state == spool_complete_without_pictures)
        return ok;
    const std::uint64_t pictures_end = std::uint64_t{header.pictures_at} + header.pictures_size;
    if (header.pictures_at != index_end || pictures_end > size || header.picture_count < 0)
        return ER_LAYOUT_DAMAGED;
    ByteVector pictures(header.pictures_size);
    TRY(FAReadExact(state.file, pictures, SeekFrom::Start, static_cast<int>(header.pictures_at)));
    std::size_t at = 0;
    for (int n = 0; n < header.picture_count; ++n) {
        SpoolPictureHead head;
        // read_at comes first: it proves that a head fits at `at`, without which the subtraction
        // in the last test could wrap. The sum of the sizes is thus held to the area that was
        // read.
        if (!read_at(ByteView(pictures), at, head) || head.kind.get() != spool_picture_kind ||
            head.size > largest_picture || head.size > pictures.size() - at - sizeof(SpoolPictureHead))
            return ER_LAYOUT_DAMAGED;
        at += sizeof(SpoolPictureHead);
        // If an id occurs twice, the later picture replaces the earlier one.
        spool.job_copy().pictures[head.id] = ByteVector(pictures.begin() + static_cast<std::ptrdiff_t>(at),
                                                        pictures.begin() + static_cast<std::ptrdiff_t>(at + head.size));
        at += head.size;
    }
    return ok;
}

// Puts the pictures directly behind the index, where read_spool insists on finding them, one after
// another without padding. The header fields are set in memory here; PMFinishSpoolFile writes them
// afterwards.
ErrorCode write_pictures(Spool::State& state, const PictureCache& pictures) {
    ByteVector area;
    for (const auto& [id, picture] : pictures) {
        append(area, SpoolPictureHead{{}, static_cast<std::uint32_t>(picture.size()), id, spool_picture_kind});
        append(area, ByteView(picture));
    }
    state.header.picture_count = static_cast<std::int32_t>(pictures.size());
    state.header.pictures_at = state.header.index_at + state.header.index_size;
    state.header.pictures_size = static_cast<std::uint32_t>(area.size());
    return FAWriteExact(state.file, area, SeekFrom::Start, static_cast<int>(state.header.pictures_at.get()));
}

} // namespace

ErrorCode PMCreateSpoolFile(Spool& spool, FourCharCode /*creator*/, FourCharCode /*type*/, const std::string& path,
                            SpoolFlag flags) {
    // The spool may be used again for another job: the old one is closed first, and its file
    // deleted if its flags say so.
    if (is_open(spool))
        PMDisposeSpool(spool);
    Spool::State& state = *spool.state;
    state = Spool::State{};
    spool.job_copy() = PrintContext{};
    // Three flags are the caller's to choose. Others passed in, such as ReadMode, are dropped,
    // since ReadMode would make the writing functions refuse.
    state.flags = (flags & (SpoolFlag::WriteFile | SpoolFlag::DisposeAtEnd | SpoolFlag::DeleteOnDispose)) |
                  SpoolFlag::Open | SpoolFlag::BuffersReady;
    state.path = path;
    SpoolHeader& header = state.header;
    header.tag = spool_tag;
    header.state = spool_writing;
    header.header_size = sizeof(SpoolHeader);
    header.created = DTNow();
    // Holds until PMSpoolWriteJob puts the job section in between and moves the first page behind
    // it.
    header.first_page = sizeof(SpoolHeader);
    state.write_at = writes_file(state) ? sizeof(SpoolHeader) : 0;
    if (!writes_file(state))
        return ok;
    state.spec = spec_from_native_path(path);
    state.file = FACreateAndOpen(state.spec, FileMode::ReadWrite | FileMode::Open | FileMode::DeleteFirst);
    if (!state.file) {
        const ErrorCode failed = FAGetLastError(state.file);
        // With no flags left the spool counts as closed, and disposing of it will not delete
        // whatever lies at the path.
        state.flags = SpoolFlag::None;
        // Should the file system name no error, the caller still gets a failure and not a spool
        // without its file.
        return failed.failed() ? failed : ER_UNAVAILABLE;
    }
    if (const ErrorCode written = write_header(state); written.failed()) {
        PMDisposeSpool(spool);
        return written;
    }
    return ok;
}

ErrorCode PMSpoolWriteJob(Spool& spool, const PrintContext& job, const PrintLayout& layout) {
    if (!is_open(spool) || has(spool.state->flags, SpoolFlag::ReadMode))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    // The job section lies before the pages: once one is written, the job and its layout stay as they were.
    if (state.job_written && (!state.index.empty() || state.page_open))
        return ok;
    copy_job(spool.job_copy(), job);
    spool.job_copy().pictures = {};
    // The layout is stored and read again even without a file. The spool then has a copy of its
    // own that does not depend on the caller's layout, and a replay sees the same form that a
    // reader of the file would.
    const ByteVector stored = layout.to_stored();
    TRY(PrintLayout::from_stored(stored, state.layout));
    spool.job_copy().layout = state.layout.get();
    copy_terminated(state.header.name, job.title);
    state.job_written = true;
    if (!writes_file(state))
        return ok;
    ByteVector section;
    append(section, job_section(spool.job_copy(), static_cast<std::uint32_t>(stored.size())));
    append(section, ByteView(stored));
    state.header.job_size = static_cast<std::uint32_t>(section.size());
    // With the section in place the pages begin behind it. The index counts from this value, so it
    // must not move once a page has been written.
    state.header.first_page = sizeof(SpoolHeader) + state.header.job_size;
    state.write_at = state.header.first_page;
    TRY(FAWriteExact(state.file, section, SeekFrom::Start, sizeof(SpoolHeader)));
    // Job size and first page have just changed, so the header on the disk is brought up to date.
    return write_header(state);
}

ErrorCode PMSpoolStartPage(Spool& spool, const PrintContext& job) {
    if (!is_open(spool) || has(spool.state->flags, SpoolFlag::ReadMode))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    if (writes_file(state))
        state.pages.clear();
    // With a file the buffer was just emptied and this is 0. Without one the page is added behind
    // the earlier ones: after pages of 300 and 200 bytes the third begins at 500.
    state.page_start = state.pages.size();
    state.page_bands = 0;
    // A replay begins each page with spacing 0, as PMReplayPage sets it. The two must match, or
    // the first marker of a page would be missing or needless.
    state.spacing = 0;
    state.page_open = true;
    append(state.pages, SpoolPageHead{job.page_number, {job.date, job.time}});
    return ok;
}

ErrorCode PMSpoolWriteBand(Spool& spool, PrintContext& job, PrintBand& band, Placement placement) {
    if (!is_open(spool) || has(spool.state->flags, SpoolFlag::ReadMode))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    if (!state.page_open)
        return ER_PAGE_NOT_OPEN;
    ByteVector items;
    std::uint32_t count = 0;
    // The items go into a buffer of their own first, because the head in front of them states
    // their number and size.
    store_items(state, spool, job, band, items, count);
    // A band that already has its rectangle keeps it; otherwise the place is worked out now, since
    // the replay draws at the stored rectangle.
    const Rect placed = band.resolved.is_empty() ? PMPlaceBand(job, band, placement) : band.resolved;
    SpoolBandHead head{};
    head.code = band.code();
    head.placement = static_cast<std::int32_t>(placement);
    head.flags = band.flags();
    head.rect = to_stored_rect(placed);
    head.style = band.head.style;
    head.item_count = count;
    head.record_size = static_cast<std::uint32_t>(band.record.size());
    head.data_size = static_cast<std::uint32_t>(items.size());
    append(state.pages, head);
    // Head, record, items: parse_page reads them in this order. The record is kept although the
    // items already hold printed text, because PMSpoolHitTest takes field values from it.
    append(state.pages, ByteView(band.record));
    append(state.pages, ByteView(items));
    ++state.page_bands;
    return ok;
}

ErrorCode PMSpoolEndPage(Spool& spool) {
    if (!is_open(spool) || has(spool.state->flags, SpoolFlag::ReadMode))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    if (!state.page_open)
        return ER_PAGE_NOT_OPEN;
    // The page counts as closed even if the write below fails. It then gets no index entry, and
    // write_at still points to where it should have gone.
    state.page_open = false;
    const std::size_t size = state.pages.size() - state.page_start;
    if (writes_file(state)) {
        TRY(FAWriteExact(state.file, state.pages, SeekFrom::Start, static_cast<int>(state.write_at)));
        // The offset is taken before write_at moves on: with pages from 1000 and write_at 1600, a
        // page of 400 bytes is entered as offset 600, size 400, and the next goes to 2000.
        state.index.push_back(
            {state.write_at - state.header.first_page, static_cast<std::uint32_t>(size), state.page_bands});
        state.write_at += static_cast<std::uint32_t>(size);
        state.pages.clear();
    } else {
        state.index.push_back(
            {static_cast<std::uint32_t>(state.page_start), static_cast<std::uint32_t>(size), state.page_bands});
    }
    // Brought up to date with each page, so the finished pages can be visited while later ones are
    // still being written.
    state.header.page_count = static_cast<std::int32_t>(state.index.size());
    return ok;
}

ErrorCode PMFinishSpoolFile(Spool& spool) {
    if (!is_open(spool) || has(spool.state->flags, SpoolFlag::ReadMode))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    // A page left open by the caller is closed and kept, not lost.
    if (state.page_open)
        TRY(PMSpoolEndPage(spool));
    if (writes_file(state)) {
        SpoolHeader& header = state.header;
        // The index follows the last page, and the pictures follow the index.
        header.index_at = state.write_at;
        header.index_size = static_cast<std::uint32_t>(state.index.size() * sizeof(SpoolIndexEntry));
        const ByteView index(reinterpret_cast<const std::uint8_t*>(state.index.data()), header.index_size);
        TRY(FAWriteExact(state.file, index, SeekFrom::Start, static_cast<int>(header.index_at.get())));
        TRY(write_pictures(state, spool.job_copy().pictures));
        // The header is written last, with the state changed. If an earlier write fails, the file
        // on the disk does not claim to be complete.
        header.state = spool_complete;
        header.completed = DTNow();
        TRY(write_header(state));
        state.file_size = header.pictures_at + header.pictures_size;
        // Either way an error here keeps the spool from being marked complete. Without
        // DisposeAtEnd the file stays open, and its pages can be read through the same handle.
        TRY(has(state.flags, SpoolFlag::DisposeAtEnd) ? FACloseFile(state.file) : FAFlush(state.file));
    }
    state.flags |= SpoolFlag::Complete;
    return ok;
}

ErrorCode PMOpenSpoolFile(Spool& spool, const std::string& path, OutputDriver& driver, SpoolFlag flags) {
    if (is_open(spool))
        PMDisposeSpool(spool);
    Spool::State& state = *spool.state;
    state = Spool::State{};
    state.path = path;
    state.spec = spec_from_native_path(path);
    state.file = FAOpenFile(state.spec, FileMode::Read);
    if (!state.file)
        return FAGetLastError(state.file);
    const ErrorCode size = FAGetFileSize(state.file);
    if (size.failed())
        return size;
    state.file_size = static_cast<std::uint32_t>(size.value());
    // ReadMode makes the writing functions refuse this spool. Of the caller's flags,
    // DeleteOnDispose alone is taken over.
    state.flags = (flags & SpoolFlag::DeleteOnDispose) | SpoolFlag::ReadMode | SpoolFlag::Open |
                  SpoolFlag::BuffersReady | SpoolFlag::Complete;
    if (const ErrorCode read = read_spool(spool); read.failed()) {
        // A damaged file is left on the disk, whatever the flags: it is the user's.
        state.flags &= ~SpoolFlag::DeleteOnDispose;
        PMDisposeSpool(spool);
        return read;
    }
    // Set after read_spool, which replaces the job copy and would wipe the driver and the owner.
    state.driver = &driver;
    spool.job_copy().driver = &driver;
    spool.job_copy().spool_owner = &spool;
    return ok;
}

ErrorCode PMSpoolGotoPage(Spool& spool, bool relative, int page) {
    if (!is_open(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    // A relative move counts from the current page: from page 3, -1 leads to 2. Before any page is
    // loaded the current page is 0, so +1 leads to the first.
    const int target = relative ? state.current_page + page : page;
    if (target < 1 || target > spool.page_count())
        return ER_NO_SUCH_PAGE;
    TRY(load_page(spool, target));
    // Changed after the page has been read, so a failed move leaves the spool on its old page.
    state.current_page = target;
    return ok;
}

ErrorCode PMReplayPage(Spool& spool, int page, bool erase) {
    if (!is_open(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    // Page 0 asks for the current page again, or for the first if none has been loaded.
    if (page == 0)
        page = state.current_page == 0 ? 1 : state.current_page;
    // Drawing the same page again uses the bands already in memory. A page without bands is read
    // anew each time, as its empty replay looks like one not loaded.
    if (page != state.current_page || state.replay.empty())
        TRY(PMSpoolGotoPage(spool, false, page));
    PrintContext& job = spool.job_copy();
    // Clears what an earlier replay or print left in the job copy. Each replay thus starts from
    // the same point, and the markers stored in the page rebuild the spacing from 0.
    job.flags = (job.flags | JobFlag::ReplayCopy) & ~(JobFlag::BandTaken | JobFlag::Spooling);
    job.last_printed = {};
    job.variables.character_spacing = 0;
    if (erase)
        GXFillRect(PMScaleRect(job, job.page), GXGetColor(ColorNumber::White));
    for (StoredBand& stored : state.replay) {
        // The stored rectangle is final, so bands are drawn at their place, also those that were
        // printed below the last one. The first failure ends the page.
        TRY(PMRenderBand(job, stored.band, Placement::AtItsPlace));
        job.last_printed = stored.band.resolved;
    }
    return ok;
}

// Searches the page loaded last, in the order its bands were drawn, and returns 1 for the first
// hot spot under the point. With no page loaded the answer is ER_NOT_FOUND.
ErrorCode PMSpoolHitTest(Spool& spool, Point point, SpoolHit& hit) {
    if (!is_open(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    PrintContext& job = spool.job_copy();
    for (const StoredBand& stored : state.replay) {
        // The stored items will not do here: store_items has turned fields into fixed texts. The
        // fields are looked up in the layout's band of the same code.
        const PrintBand* model = state.layout ? state.layout->find_band(stored.band.code()) : nullptr;
        if (!model)
            continue;
        for (const PrintItem& item : model->items) {
            if (!item.is_field() || !has(item.head.flags.get(), ItemFlag::HotSpot))
                continue;
            // The item's rectangle comes from the layout but is resolved against the place where
            // this band was printed, then scaled for the driver before the point is compared.
            const Rect placed = GXResolveRect(to_rect(item.head.rect), stored.band.resolved);
            if (!PMScaleRect(job, placed).contains(point))
                continue;
            FormField entry;
            if (FVFindFieldPath(model->fields, item.path, entry).failed())
                return ER_RANGE;
            hit.field = entry.id;
            // The value comes from the record stored with this band, so the same field in two
            // printed rows yields the value of the row that was hit.
            hit.value.assign(text_of(entry.in(ByteView(stored.band.record)).bytes));
            hit.link = item.link.value_or(FieldLink{});
            // The upper 16 bits of the format hold the number: 0x00070005 gives 7.
            hit.hot_spot = static_cast<std::uint16_t>(item.head.format.get() >> 16);
            return 1;
        }
    }
    return ER_NOT_FOUND;
}

void PMDisposeSpool(Spool& spool) {
    Spool::State& state = *spool.state;
    // The file is closed before it is deleted, as some systems refuse to delete an open one.
    if (state.file)
        (void)FACloseFile(state.file);
    if (has(state.flags, SpoolFlag::DeleteOnDispose) && !state.path.empty())
        (void)FADeleteFile(spec_from_native_path(state.path));
    // The state and the job copy are reset together, because the copy points into the state's
    // layout. Afterwards the spool can be created or opened anew.
    state = Spool::State{};
    spool.job_copy() = PrintContext{};
}

ErrorCode PMPrintSpoolFile(const std::string& path, OutputDriver& driver) {
    Spool spool;
    // Opened without DeleteOnDispose, so the file outlives the print. The spool is a local object
    // and closes itself on every return below.
    TRY(PMOpenSpoolFile(spool, path, driver, SpoolFlag::None));
    PrintContext& job = spool.job_copy();
    ErrorCode result = PMStartJob(job, driver, false);
    if (result.failed())
        return result;
    // A failure leaves through the loop's condition, also after `continue`; a skipped page goes on
    // to the next one.
    for (int page = 1; page <= spool.page_count() && result.succeeded(); ++page) {
        // The range the driver chose counts the pages of the file, whatever numbers the report gave them.
        job.page_number = page - 1;
        result = PMNewPage(job);
        if (result.failed() || job.has(JobFlag::PageSkipped))
            continue;
        // Loading the page puts its own stored number, date and time into this same job, which is
        // why page_number is set afresh at the top of the loop.
        result = PMReplayPage(spool, page, false);
        (void)PMEndPage(job);
    }
    // The job is ended even after a failed page. The first failure is what the caller gets; the
    // result of ending counts if the pages went well.
    const ErrorCode ended = PMEndJob(job);
    return result.failed() ? result : ended;
}
