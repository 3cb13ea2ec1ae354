// Writing a spool: the job and its layout, then page after page of bands whose values are kept as the text they
// printed. With a file only the page being written is held in memory.
#include "app/print/band_renderer.h"
#include "app/print/spool_state.h"
#include "framework/runtime/resources/report_layout_builder.h"

#include <limits>

using namespace spool_bytes;

namespace {

/// A value printed as text, kept as a fixed text of the same place, format and style.
void append_fixed_text(ByteVector& buffer, const PrintItem& item, std::string_view text) {
    // An item's length, head included, has to fit a signed 16-bit number, and the reader accepts
    // even lengths only. The limit makes head and text at most 32766 bytes, which is even; longer
    // text is cut.
    constexpr std::size_t longest = std::numeric_limits<std::int16_t>::max() - sizeof(ItemHead) - 1;
    text = text.substr(0, longest);
    ItemHead head = item.head;
    head.kind = static_cast<std::int32_t>(ItemKind::FixedText);
    // The lowest byte of the format takes the text's size, at most 255, and the upper bits stay:
    // 0x00020007 with 12 bytes of text becomes 0x0002000C. For 300 bytes it says 0xFF, but the
    // reader goes by the item's data.
    head.format = (head.format.get() & ~0xFFu) | static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), 0xFF));
    append_stored_item(buffer, head, bytes_of(text));
}

// Eight bytes of data, the marker's name and then the value, which `decode_item` expects at offset
// 4. The rest of the head stays zero.
void append_spacing_marker(ByteVector& buffer, std::int32_t spacing) {
    ItemHead head{};
    head.kind = static_cast<std::int32_t>(ItemKind::VariableMarker);
    ByteVector data;
    append(data, Int32{spacing_marker});
    append(data, Int32{spacing});
    append_stored_item(buffer, head, data);
}

/// Open, and not for reading: a spool being read back takes none of the writer's steps.
bool is_open_for_writing(const Spool& spool) { return is_open(spool) && !has(spool.state->flags, SpoolFlag::ReadMode); }

// Overwrites the header in place. Its state on the disk stays `spool_writing` until
// `PMFinishSpoolFile` makes the last call, so a print that breaks off leaves a file the reader
// reports as incomplete.
ErrorCode write_header(Spool::State& state) {
    return FAWriteExact(state.file, bytes_of(state.header), SeekFrom::Start, 0);
}

/// Takes what a replay needs from the job, and makes it a replay copy.
void copy_job(PrintContext& copy, const PrintContext& job) {
    // Driver and owner belong to the copy and not to the job, so they are carried over the reset;
    // the copy's layout pointer and pictures are dropped by it.
    OutputDriver* const driver = copy.driver;
    Spool* const owner = copy.spool_owner;
    copy = PrintContext{};
    copy.driver = driver;
    copy.spool_owner = owner;
    copy.tag = job_tag;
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

// The counterpart of `job_from_section`: a value added to one must be added to the other and to
// `SpoolJob`, whose size is fixed by an assertion. A title longer than 255 bytes is cut to leave
// room for its zero.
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

/// Keeps a picture the page uses in the job copy's cache, which the finished file carries.
void keep_picture(Spool& spool, PrintContext& job, std::uint32_t id) {
    PictureCache& kept = spool.job_copy().pictures;
    // The first picture stored under an id stays for the whole job. One that `PMFindPicture` does
    // not find is passed over without an error, and the item that names it is stored all the same.
    if (kept.contains(id))
        return;
    if (const ByteVector* picture = PMFindPicture(job, id))
        kept.emplace(id, *picture);
}

/// A field, page number, date or time as the fixed text it printed.
void append_value(ByteVector& out, PrintContext& job, const PrintBand& band, const PrintItem& item) {
    // Only the copy's head is changed; the text is formatted from the layout's own item. Numbers
    // are marked to shrink, since a replay sees them as plain text and could no longer tell that
    // they were numbers.
    PrintItem printed = item;
    if (shows_number(band, item))
        printed.head.flags = item.head.flags.get() | ItemFlag::ShrinkToFit;
    append_fixed_text(out, printed, without_blanks(PMFormatItem(job, band, item)));
}

/// The items of a band as a replay draws them: values as text, and no expressions, which the print has run before the
/// band began. What they did to the character spacing is kept as a marker in front of the items.
void store_items(Spool::State& state, Spool& spool, PrintContext& job, PrintBand& band, ByteVector& out,
                 std::uint32_t& count) {
    // `state.spacing` follows what a replay would have reached by now. If the page began at 0 and
    // an expression has set 5, this band gets a marker with 5, and the next band gets none as long
    // as it stays 5.
    if (job.variables.character_spacing != state.spacing) {
        state.spacing = job.variables.character_spacing;
        append_spacing_marker(out, state.spacing);
        ++count;
    }
    const PrintItem* const saved_item = job.current_item;
    for (const PrintItem& item : band.items) {
        job.current_item = &item;
        switch (item.kind()) {
            // Nothing is stored, so nothing is counted. `count` must match the items appended
            // exactly, because the reader walks by it and fails if it is too high.
            case ItemKind::Expression: break;
            case ItemKind::Picture:
                keep_picture(spool, job, item.picture);
                append_stored_item(out, item.head, item.data);
                ++count;
                break;
            case ItemKind::FixedText:
                append_fixed_text(out, item, item.text);
                ++count;
                break;
            case ItemKind::VariableMarker:
                // A replay meets this marker too, so the spacing it will have reached is noted
                // here and the next band is compared with that.
                if (item.is_spacing_marker())
                    state.spacing = item.marker_value;
                append_stored_item(out, item.head, item.data);
                ++count;
                break;
            case ItemKind::Line:
            case ItemKind::Box:
            case ItemKind::ZLine:
                append_stored_item(out, item.head, item.data);
                ++count;
                break;
            default:
                // Whatever shows no value is left out. `decode_item` refuses unknown kinds, so
                // storing such an item as it is would make the page unreadable.
                if (item.shows_value()) {
                    append_value(out, job, band, item);
                    ++count;
                }
                break;
        }
    }
    job.current_item = saved_item;
}

// Needs `index_at` and `index_size` to be set, since the pictures start right behind the index and
// the reader insists on that. It fills the header's picture fields only in memory; the caller
// writes the header afterwards.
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
    if (is_open(spool))
        PMDisposeSpool(spool);
    Spool::State& state = *spool.state;
    state = Spool::State{};
    spool.job_copy() = PrintContext{};
    // The caller can choose these three flags only; the others, such as `ReadMode` and `Complete`,
    // are the spool's own business.
    state.flags = (flags & (SpoolFlag::WriteFile | SpoolFlag::DisposeAtEnd | SpoolFlag::DeleteOnDispose)) |
                  SpoolFlag::Open | SpoolFlag::BuffersReady;
    state.path = path;
    SpoolHeader& header = state.header;
    header.tag = spool_tag;
    header.state = spool_writing;
    header.header_size = sizeof(SpoolHeader);
    header.created = DTNow();
    // Holds only until `PMSpoolWriteJob` has put the job section in between and moved the first
    // page behind it.
    header.first_page = sizeof(SpoolHeader);
    state.write_at = writes_file(state) ? sizeof(SpoolHeader) : 0;
    if (!writes_file(state))
        return ok;
    state.spec = spec_from_native_path(path);
    // A file that goes with its spool is a new one of ours: it never replaces a file someone else has made.
    const FileMode replace = has(flags, SpoolFlag::DeleteOnDispose) ? FileMode::None : FileMode::DeleteFirst;
    state.file = FACreateAndOpen(state.spec, FileMode::ReadWrite | FileMode::Open | replace);
    if (!state.file) {
        const ErrorCode failed = FAGetLastError(state.file);
        // The flags are cleared instead of disposing of the spool: with `DeleteOnDispose` still
        // set, a later dispose would delete the file at this path, which this spool has not
        // created.
        state.flags = SpoolFlag::None;
        return failed.failed() ? failed : ER_UNAVAILABLE;
    }
    if (const ErrorCode written = write_header(state); written.failed()) {
        PMDisposeSpool(spool);
        return written;
    }
    return ok;
}

// May be called again until a page is begun, each call replacing the job section. After that it
// returns `ok` and changes nothing.
ErrorCode PMSpoolWriteJob(Spool& spool, const PrintContext& job, const PrintLayout& layout) {
    if (!is_open_for_writing(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    // The job section lies before the pages: once one is written, the job and its layout stay as they were.
    if (state.job_written && (!state.index.empty() || state.page_open))
        return ok;
    copy_job(spool.job_copy(), job);
    spool.job_copy().pictures = {};
    // The layout is turned into its stored bytes and built again from them, so the spool has a
    // layout of its own, made from the same bytes a reader of the file will get.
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
    // With a layout of 1000 bytes the section has 322 + 1000 = 1322 bytes, and the first page goes
    // to 120 + 1322 = 1442. `write_at` has to move along, or the first page would overwrite the
    // section.
    state.header.job_size = static_cast<std::uint32_t>(section.size());
    state.header.first_page = sizeof(SpoolHeader) + state.header.job_size;
    state.write_at = state.header.first_page;
    TRY(FAWriteExact(state.file, section, SeekFrom::Start, sizeof(SpoolHeader)));
    return write_header(state);
}

ErrorCode PMSpoolStartPage(Spool& spool, const PrintContext& job) {
    if (!is_open_for_writing(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    if (writes_file(state))
        state.pages.clear();
    // With a file the buffer was just emptied and this is 0; without one it is the end of the
    // pages before, and becomes the page's offset in the index.
    state.page_start = state.pages.size();
    state.page_bands = 0;
    // Every page starts from 0, as its replay does, so any page can be shown without those before
    // it.
    state.spacing = 0;
    state.page_open = true;
    append(state.pages, SpoolPageHead{job.page_number, {job.date, job.time}});
    return ok;
}

ErrorCode PMSpoolWriteBand(Spool& spool, PrintContext& job, PrintBand& band, Placement placement) {
    if (!is_open_for_writing(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    if (!state.page_open)
        return ER_PAGE_NOT_OPEN;
    // The items go to a buffer of their own first, because the band head in front of them needs
    // their number and size.
    ByteVector items;
    std::uint32_t count = 0;
    store_items(state, spool, job, band, items, count);
    // A band that already has a rectangle keeps it; only an empty one is placed now. The reader
    // depends on this rectangle and does not work out the place again.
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
    append(state.pages, ByteView(band.record));
    append(state.pages, ByteView(items));
    ++state.page_bands;
    return ok;
}

ErrorCode PMSpoolEndPage(Spool& spool) {
    if (!is_open_for_writing(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    if (!state.page_open)
        return ER_PAGE_NOT_OPEN;
    state.page_open = false;
    const std::size_t size = state.pages.size() - state.page_start;
    if (writes_file(state)) {
        TRY(FAWriteExact(state.file, state.pages, SeekFrom::Start, static_cast<int>(state.write_at)));
        // Added only once the page is on the disk, so a failed write leaves no entry. The offset
        // counts from the first page: with that at 1442 and a first page of 500 bytes, the second
        // is written at 1942 and gets the offset 500.
        state.index.push_back(
            {state.write_at - state.header.first_page, static_cast<std::uint32_t>(size), state.page_bands});
        state.write_at += static_cast<std::uint32_t>(size);
        state.pages.clear();
    } else {
        state.index.push_back(
            {static_cast<std::uint32_t>(state.page_start), static_cast<std::uint32_t>(size), state.page_bands});
    }
    state.header.page_count = static_cast<std::int32_t>(state.index.size());
    return ok;
}

// The order is what makes the file trustworthy to a reader: last page, index, pictures, and only
// then the header that says complete. If a step before it fails, the header on the disk still says
// the spool is being written.
ErrorCode PMFinishSpoolFile(Spool& spool) {
    if (!is_open_for_writing(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    if (state.page_open)
        TRY(PMSpoolEndPage(spool));
    if (writes_file(state)) {
        SpoolHeader& header = state.header;
        header.index_at = state.write_at;
        header.index_size = static_cast<std::uint32_t>(state.index.size() * sizeof(SpoolIndexEntry));
        const ByteView index(reinterpret_cast<const std::uint8_t*>(state.index.data()), header.index_size);
        TRY(FAWriteExact(state.file, index, SeekFrom::Start, static_cast<int>(header.index_at.get())));
        TRY(write_pictures(state, spool.job_copy().pictures));
        header.state = spool_complete;
        header.completed = DTNow();
        TRY(write_header(state));
        state.file_size = header.pictures_at + header.pictures_size;
        // With `DisposeAtEnd` the file is closed here; otherwise it is only flushed and stays
        // open, so that its pages can be read back through the same spool.
        TRY(has(state.flags, SpoolFlag::DisposeAtEnd) ? FACloseFile(state.file) : FAFlush(state.file));
    }
    // Reached only if every write succeeded; a spool in memory needs no more than its last page
    // ended.
    state.flags |= SpoolFlag::Complete;
    return ok;
}
