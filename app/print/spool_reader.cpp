// Reading a spool back: the file checked whole before anything is taken from it, its pages found through the index,
// replayed through any driver and searched for the linked field under a point.
#include "app/print/spool_state.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/rectangles.h"
#include "framework/ui/graphics/shapes.h"

using namespace spool_bytes;

namespace {

/// A picture block larger than this is taken for damage: nothing the program prints comes near it.
constexpr std::uint32_t largest_picture = 64u << 20;

/// What the replay needs of a stored item, checked. False for one that a spool never holds or whose data is short.
bool decode_item(ItemHead head, ByteView data, PrintItem& item) {
    item.head = head;
    item.data.assign(data.begin(), data.end());
    // Values such as fields and dates reach a spool as fixed text and expressions are left out, so
    // any kind not named here is refused and fails the whole page.
    switch (static_cast<ItemKind>(head.kind.get())) {
        case ItemKind::FixedText: {
            const std::string_view text = text_of(data);
            // The text ends at its first zero byte. Without one, `find` gives `npos` and `substr`
            // takes all of it.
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
            // The value follows the marker's four-byte name, hence offset 4, and data shorter than
            // 8 bytes is refused. Markers other than the spacing marker are kept with the value 0.
            Int32 value;
            if (!read_at(data, 4, value))
                return false;
            item.marker_value = item.is_spacing_marker() ? value.get() : 0;
            return true;
        }
        case ItemKind::Line:
        case ItemKind::Box:
        case ItemKind::ZLine: return true;
        default: return false;
    }
}

// Starts from an empty context, so pictures, layout and driver of an earlier job are gone
// afterwards. The caller must set them again: `read_spool` adds the layout and the pictures,
// `PMOpenSpoolFile` the driver and the owner.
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

/// Reads and checks one page: every band and item must lie within it.
ErrorCode parse_page(Spool& spool, ByteView page, std::uint32_t band_count) {
    // The bands are gathered in a local list and handed to the state only after the last check. A
    // damaged page therefore leaves the page loaded before it, and the job's number and date, as
    // they were.
    Spool::State& state = *spool.state;
    SpoolPageHead head;
    if (!read_at(page, 0, head))
        return ER_LAYOUT_DAMAGED;
    std::vector<StoredBand> bands;
    std::size_t at = sizeof(SpoolPageHead);
    // The count comes from the index and needs no check of its own: each turn must find another
    // 48-byte band head, so a count that is too high fails when the page's bytes run out.
    for (std::uint32_t n = 0; n < band_count; ++n) {
        SpoolBandHead band_head;
        if (!read_at(page, at, band_head))
            return ER_LAYOUT_DAMAGED;
        at += sizeof(SpoolBandHead);
        // Widened to 64 bits, since two 32-bit sizes could wrap: 0xFFFFFFFF + 1 would come out as
        // 0 and pass the test below. Dividing `data_size` instead of multiplying the count avoids
        // the same trap.
        const std::uint64_t record_size = band_head.record_size;
        const std::uint64_t data_size = band_head.data_size;
        if (record_size + data_size > page.size() - at || band_head.item_count > data_size / sizeof(ItemHead))
            return ER_LAYOUT_DAMAGED;
        StoredBand stored;
        PrintBand& band = stored.band;
        stored.placement = band_head.placement == static_cast<int>(Placement::BelowLast) ? Placement::BelowLast
                                                                                         : Placement::AtItsPlace;
        // The spool does not store the whole band head or the field list, so these come from the
        // layout first, and what was stored then overrides them. The order matters. A band whose
        // code the layout lacks is still replayed, with a default head and no fields.
        if (const PrintBand* model = state.layout ? state.layout->find_band(band_head.code) : nullptr) {
            band.head = model->head;
            band.fields = model->fields;
        }
        band.head.code = band_head.code;
        // The stored rectangle already says where the band went, so the copy is no longer marked
        // as floating.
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
            // An item's length counts its own head. A negative length becomes 0 and is refused
            // with those shorter than a head; otherwise the subtraction below would wrap, and a
            // length of 0 would read the same item again.
            const auto length = static_cast<std::size_t>(std::max<int>(item_head.length.get(), 0));
            if (length < sizeof(ItemHead) || length % 2 != 0 || length > items.size() - item_at)
                return ER_LAYOUT_DAMAGED;
            PrintItem item;
            if (!decode_item(item_head, items.subspan(item_at + sizeof(ItemHead), length - sizeof(ItemHead)), item))
                return ER_LAYOUT_DAMAGED;
            band.items.push_back(std::move(item));
            item_at += length;
        }
        // Steps by the stored size and not by the items read, so bytes left after the last counted
        // item are passed over and the next band head is still found.
        at += data_size;
        bands.push_back(std::move(stored));
    }
    PrintContext& copy = spool.job_copy();
    copy.page_number = head.page_number;
    copy.date = head.job_time.day;
    copy.time = head.job_time.time;
    state.replay = std::move(bands);
    return ok;
}

// Pages count from 1, so page 3 is `index[2]`; the caller has checked the range. An entry's offset
// runs from the first page, which is the start of `pages` for a spool in memory and `first_page`
// in a file. `current_page` is left to the caller.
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
    // Each size is held against the file's size before a buffer is made from it, so a damaged
    // number cannot ask for more memory than the file is long. A failure may leave the state half
    // filled; `PMOpenSpoolFile` then disposes of it.
    Spool::State& state = *spool.state;
    const std::uint64_t size = state.file_size;
    if (size < sizeof(SpoolHeader))
        return ER_LAYOUT_DAMAGED;
    SpoolHeader& header = state.header;
    TRY(FAReadExact(state.file, writable_bytes_of(header), SeekFrom::Start, 0));
    if (header.tag.get() != spool_tag || header.header_size != sizeof(SpoolHeader))
        return ER_LAYOUT_DAMAGED;
    // The writer leaves a negative state in the header until everything else is on the disk, so an
    // unfinished file gets an error of its own instead of counting as damaged.
    if (header.state < 0)
        return ER_SPOOL_INCOMPLETE;
    if (header.state != spool_complete && header.state != spool_complete_without_pictures)
        return ER_LAYOUT_DAMAGED;
    // Added in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and seem to lie within the
    // file.
    const std::uint64_t job_end = std::uint64_t{header.header_size} + header.job_size;
    const std::uint64_t index_end = std::uint64_t{header.index_at} + header.index_size;
    // Together these put the parts in order: the job ends at `first_page`, which is at most
    // `index_at`, and the index ends within the file. That bounds `job_size` too. The index must
    // fit the page count exactly, 36 bytes for 3 pages.
    if (header.job_size < sizeof(SpoolJob) || header.first_page != job_end || header.index_at < header.first_page ||
        index_end > size || header.page_count < 0 ||
        std::uint64_t{header.index_size} != std::uint64_t(header.page_count) * sizeof(SpoolIndexEntry))
        return ER_LAYOUT_DAMAGED;

    ByteVector job(header.job_size);
    TRY(FAReadExact(state.file, job, SeekFrom::Start, static_cast<int>(header.header_size)));
    SpoolJob section;
    (void)read_at(job, 0, section);
    // `job_size` was found to be at least a `SpoolJob`, so the subtraction cannot wrap and the
    // read above cannot fail.
    if (section.layout_size > job.size() - sizeof(SpoolJob))
        return ER_LAYOUT_DAMAGED;
    job_from_section(spool.job_copy(), section);
    const ByteView stored_layout = ByteView(job).subspan(sizeof(SpoolJob), section.layout_size);
    if (PrintLayout::from_stored(stored_layout, state.layout).failed() || !state.layout)
        return ER_LAYOUT_DAMAGED;
    // A plain pointer into the layout that `state.layout` holds: whoever replaces or drops the
    // handle must also renew this pointer.
    spool.job_copy().layout = state.layout.get();

    state.index.resize(static_cast<std::size_t>(header.page_count));
    if (header.index_size != 0)
        TRY(FAReadExact(state.file, ByteSpan(reinterpret_cast<std::uint8_t*>(state.index.data()), header.index_size),
                        SeekFrom::Start, static_cast<int>(header.index_at.get())));
    // Checking every entry here lets `load_page` cut out a page without further tests. An entry
    // must at least hold a page head, 10 bytes.
    const std::uint64_t pages_size = header.index_at - header.first_page;
    for (const SpoolIndexEntry& entry : state.index)
        if (entry.size < sizeof(SpoolPageHead) || std::uint64_t{entry.offset} + entry.size > pages_size)
            return ER_LAYOUT_DAMAGED;

    // The picture fields of the header mean nothing in this kind of file, so they are not looked
    // at.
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
        // The order of the tests matters: only after `read_at` has found a whole head at `at` can
        // the last subtraction not wrap.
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

} // namespace

Spool::Spool() : state(std::make_unique<State>()), job_copy_(std::make_unique<PrintContext>()) {}

Spool::~Spool() {
    if (has(state->flags, SpoolFlag::Open))
        PMDisposeSpool(*this);
}

// While a spool is being written this counts the finished pages only; `PMSpoolEndPage` raises it.
int Spool::page_count() const { return state->header.page_count; }
int Spool::current_page() const { return state->current_page; }
bool Spool::is_complete() const { return has(state->flags, SpoolFlag::Complete); }
SpoolFlag Spool::flags() const { return state->flags; }
const std::string& Spool::path() const { return state->path; }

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
    // Of the caller's flags only `DeleteOnDispose` is taken. `ReadMode` is what makes the writer's
    // functions refuse this spool.
    state.flags = (flags & SpoolFlag::DeleteOnDispose) | SpoolFlag::ReadMode | SpoolFlag::Open |
                  SpoolFlag::BuffersReady | SpoolFlag::Complete;
    if (const ErrorCode read = read_spool(spool); read.failed()) {
        // A damaged file is left on the disk, whatever the flags: it is the user's.
        state.flags &= ~SpoolFlag::DeleteOnDispose;
        PMDisposeSpool(spool);
        return read;
    }
    // Set only now, because reading the job section replaces the whole job copy. The driver is
    // kept by address and must outlive its use by the spool.
    state.driver = &driver;
    spool.job_copy().driver = &driver;
    spool.job_copy().spool_owner = &spool;
    return ok;
}

// `current_page` is 0 before the first load, so a relative step of 1 then leads to page 1, and a
// step of -1 from page 3 to page 2. It changes only after the page has been read, so a failure
// keeps the old position.
ErrorCode PMSpoolGotoPage(Spool& spool, bool relative, int page) {
    if (!is_open(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    const int target = relative ? state.current_page + page : page;
    if (target < 1 || target > spool.page_count())
        return ER_NO_SUCH_PAGE;
    TRY(load_page(spool, target));
    state.current_page = target;
    return ok;
}

ErrorCode PMReplayPage(Spool& spool, int page, bool erase) {
    if (!is_open(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    // Page 0 asks for the current page, or for the first if none has been loaded. Bands already in
    // memory are used again without reading the file.
    if (page == 0)
        page = state.current_page == 0 ? 1 : state.current_page;
    if (page != state.current_page || state.replay.empty())
        TRY(PMSpoolGotoPage(spool, false, page));
    PrintContext& job = spool.job_copy();
    job.flags = (job.flags | JobFlag::ReplayCopy) & ~(JobFlag::BandTaken | JobFlag::Spooling);
    // What the last replay left behind is cleared. The spacing must start at 0, as it does in
    // `PMSpoolStartPage`, because the stored markers only record changes from there.
    job.last_printed = {};
    job.variables.character_spacing = 0;
    if (erase)
        GXFillRect(PMScaleRect(job, job.page), GXGetColor(ColorNumber::White));
    for (StoredBand& stored : state.replay) {
        // Drawn at its stored rectangle, even if it was first printed below the band before it.
        TRY(PMRenderBand(job, stored.band, Placement::AtItsPlace));
        job.last_printed = stored.band.resolved;
    }
    return ok;
}

// Searches the page loaded last; with none loaded nothing is found. The stored items are mere
// text, so the links are looked up in the layout's band of the same code, and the value in the
// stored record. The first match in print order wins and returns 1, not `ok`.
ErrorCode PMSpoolHitTest(Spool& spool, Point point, SpoolHit& hit) {
    if (!is_open(spool))
        return ER_SPOOL_NOT_OPEN;
    Spool::State& state = *spool.state;
    PrintContext& job = spool.job_copy();
    for (const StoredBand& stored : state.replay) {
        const PrintBand* model = state.layout ? state.layout->find_band(stored.band.code()) : nullptr;
        if (!model)
            continue;
        for (const PrintItem& item : model->items) {
            if (!item.is_field() || !has(item.head.flags.get(), ItemFlag::HotSpot))
                continue;
            const Rect placed = GXResolveRect(to_rect(item.head.rect), stored.band.resolved);
            if (!PMScaleRect(job, placed).contains(point))
                continue;
            FormField entry;
            if (FVFindFieldPath(model->fields, item.path, entry).failed())
                return ER_RANGE;
            hit.field = entry.id;
            hit.value.assign(text_of(entry.in(ByteView(stored.band.record)).bytes));
            hit.link = item.link.value_or(FieldLink{});
            // The hot spot's number is the upper half of the format: 0x00030010 gives 3.
            hit.hot_spot = static_cast<std::uint16_t>(item.head.format.get() >> 16);
            return 1;
        }
    }
    return ER_NOT_FOUND;
}

// The file is closed before it is deleted, and the state is cleared last because it holds the path
// and the flags. On a spool that is not open this only resets the memory, so a second call does no
// harm.
void PMDisposeSpool(Spool& spool) {
    Spool::State& state = *spool.state;
    if (state.file)
        (void)FACloseFile(state.file);
    if (has(state.flags, SpoolFlag::DeleteOnDispose) && !state.path.empty())
        (void)FADeleteFile(spec_from_native_path(state.path));
    state = Spool::State{};
    spool.job_copy() = PrintContext{};
}

ErrorCode PMPrintSpoolFile(const std::string& path, OutputDriver& driver) {
    Spool spool;
    TRY(PMOpenSpoolFile(spool, path, driver, SpoolFlag::None));
    PrintContext& job = spool.job_copy();
    ErrorCode result = PMStartJob(job, driver, false);
    if (result.failed())
        return result;
    // Replaying a page overwrites the job's page number with the stored one, so it is set anew in
    // every turn. A failure leaves the loop through its condition.
    for (int page = 1; page <= spool.page_count() && result.succeeded(); ++page) {
        // The range the driver chose counts the pages of the file, whatever numbers the report gave them.
        job.page_number = page - 1;
        result = PMNewPage(job);
        if (result.failed() || job.has(JobFlag::PageSkipped))
            continue;
        const ErrorCode replayed = PMReplayPage(spool, page, false);
        // The first page that did not reach the printer ends the print.
        const ErrorCode ended = PMEndPage(job);
        // The page is ended even if its replay failed, and the replay's error is the one reported.
        // `PMEndJob` likewise runs after any failure past the start of the job, without hiding the
        // first error.
        result = replayed.failed() ? replayed : ended;
    }
    const ErrorCode ended = PMEndJob(job);
    return result.failed() ? result : ended;
}
