// Jobs, pages and the placement of bands: page breaks, columns, page headers and footers, the Z line and the job's
// first error.
#include "app/print/print_job.h"
#include "app/print/print_manager_state.h"
#include "framework/runtime/dates.h"
#include "framework/ui/graphics/rectangles.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

/// Nothing printed yet: the last printed rectangle is all zero. A band may well begin at the top of the page.
bool is_empty_page(const PrintContext& job) { return job.last_printed == Rect{}; }

// A null result covers both a job without a layout and a layout whose header code is None, so
// callers test only the pointer.
PrintBand* header_band(PrintContext& job) {
    if (job.layout == nullptr || job.layout->head.page_header.get() == FourCharCode::None)
        return nullptr;
    return job.layout->find_band(page_header_band);
}

PrintBand* footer_band(PrintContext& job) {
    if (job.layout == nullptr || job.layout->head.page_footer.get() == FourCharCode::None)
        return nullptr;
    return job.layout->find_band(page_footer_band);
}

/// A band's place for PMPrintBand: below the body's top unless the layout spans the whole printable rectangle.
Rect place_in_body(PrintContext& job, PrintBand& band) {
    // PMPlaceBand also stores its result in `band.resolved`; the shifted place below must
    // overwrite it. A band is only moved down, with its height kept: with a body top of 100, a
    // band at 20 to 50 goes to 100 to 130.
    Rect place = PMPlaceBand(job, band, Placement::AtItsPlace);
    if (job.layout != nullptr && !has(job.layout->flags(), LayoutFlag::WholePrintable) &&
        place.top < job.layout->body.top)
        place = place.moved({0, job.layout->body.top - place.top});
    band.resolved = place;
    return place;
}

// Goes through PMPlaceBand, so a shift made earlier by place_in_body is replaced. That is why
// PMPrintBand renders its own band directly instead of calling this.
ErrorCode print_band_here(PrintContext& job, PrintBand& band, Placement placement) {
    PMPlaceBand(job, band, placement);
    return print_manager::record(job, PMRenderBand(job, band, placement));
}

/// The page header to print above a band: none when the layout has none, or when the band is the page header.
PrintBand* header_above(PrintContext& job, const PrintBand& band) {
    // The comparison keeps a request for the page header itself from printing it twice.
    PrintBand* header = header_band(job);
    return header != &band ? header : nullptr;
}

void next_column(PrintContext& job) {
    // The left edge is saved only when leaving the first column; saving it again later would keep
    // an edge that has already moved. With a left edge of 0 and a step of 200, the columns start
    // at 0, 200 and 400, and reset_page goes back to 0.
    if (job.current_column == 1)
        job.first_column_left = job.printable.left;
    job.printable.left += job.column_step;
    // Floating bands start from `last_printed.bottom`, so without this they would continue below
    // the previous column.
    job.last_printed = {};
    ++job.current_column;
}

/// What every new page does, whether it is output or skipped.
void reset_page(PrintContext& job) {
    // `first_column_left` holds this page's edge only once next_column has run, hence the test.
    // Page totals restart here, while the grand totals last until the next PMStartJob.
    if (job.current_column > 1)
        job.printable.left = job.first_column_left;
    job.current_column = 1;
    job.last_printed = {};
    job.variables.page_totals = {};
}

// Finds the page bands through `job.layout`, so PMAttachLayout must set that pointer first.
void compute_body(PrintContext& job, PrintLayout& layout) {
    if (has(layout.flags(), LayoutFlag::WholePrintable | LayoutFlag::BodyBetweenPageBands))
        layout.head.rect = {};
    layout.body = GXResolveRect(to_rect(layout.head.rect), job.printable);
    if (!has(layout.flags(), LayoutFlag::BodyBetweenPageBands))
        return;
    if (PrintBand* header = header_band(job))
        layout.body.top = PMPlaceBand(job, *header, Placement::AtItsPlace).bottom;
    if (PrintBand* footer = footer_band(job)) {
        const Rect place = PMPlaceBand(job, *footer, Placement::AtItsPlace);
        // A floating footer has no fixed top, so its height is reserved instead: with a body
        // bottom of 700 and a height of 40, the body ends at 660. Above a fixed footer whose top
        // is 650 it ends at 649.
        if (footer->has(BandFlag::Floating))
            layout.body.bottom -= place.height();
        else
            layout.body.bottom = place.top - 1;
    }
}

// Points become device units, cut toward zero: 10 points at 300 per inch give 41. The product is
// formed in 64 bits, and the limits are half the int range so that the difference of two scaled
// edges still fits an int. At 72 the value passes through unchanged.
int scaled(int value, int resolution) {
    if (resolution == 72)
        return value;
    const std::int64_t result = std::int64_t{value} * resolution / 72;
    return static_cast<int>(
        std::clamp<std::int64_t>(result, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

} // namespace

namespace print_manager {

ManagerState& state() {
    static ManagerState manager;
    return manager;
}

ErrorCode record(PrintContext& job, ErrorCode result) {
    note(job, result);
    return result;
}

// Later failures do not replace the first one, which stays until PMGetLastError resets it or the
// job is initialised or overwritten.
void note(PrintContext& job, ErrorCode result) {
    if (result.failed() && !job.first_error.failed())
        job.first_error = result;
}

// Builds a temporary band with a single Z line item, reaching from the bottom of the last print to
// the bottom of the printable rectangle. `resolved` is filled here because PMPrintBandAt renders
// this band without PMPlaceBand.
PrintBand z_line_band(PrintContext& job) {
    PrintBand band;
    band.head.code = keep_band;
    Rect place = job.printable;
    place.top = job.last_printed.bottom;
    // Lines on the character grid count from 1, as in PMPlaceBand.
    if (job.has(JobFlag::CharacterGrid) && place.top == 0)
        place.top = 1;
    band.head.rect = to_stored_rect(place);
    // The line count is a 16-bit field: a space of negative height becomes 0 and a huge one stops
    // at 32767.
    band.head.lines = static_cast<std::int16_t>(std::clamp(place.height(), 0, 0x7FFF));
    band.resolved = place;
    PrintItem item;
    item.head.kind = to_underlying(ItemKind::ZLine);
    item.head.length = sizeof(ItemHead);
    band.items.push_back(item);
    // An image ends with its 0, so this is an empty one.
    band.image = {0};
    return band;
}

} // namespace print_manager

using print_manager::record;

OutputRecord PMInitOutputRecord() { return {}; }

void PMInit(SDTree* pictures, ItemProcedure item_procedure) {
    print_manager::state().pictures = pictures;
    print_manager::state().item_procedure = std::move(item_procedure);
}

// Returns the previous root, so a caller can put it back afterwards.
SDTree* PMSetPictureRoot(SDTree* pictures) { return std::exchange(print_manager::state().pictures, pictures); }

const ItemProcedure& PMItemProcedure() { return print_manager::state().item_procedure; }

void PMSetItemTextServices(ItemTextServices services) { print_manager::state().services = std::move(services); }

void PMInitJob(PrintContext& job, std::string_view title) {
    // Replaces the whole context, driver, layout and pictures included, so it must come before any
    // call that sets up the job.
    job = PrintContext{};
    job.page_width = 80;
    job.form_length = 66;
    job.title.assign(title.substr(0, 255));
    job.first_error = ok;
}

ErrorCode PMPageSetupDialog(PrintContext& job, OutputDriver& driver) {
    job.driver = &driver;
    return driver.page_setup(job);
}

ErrorCode PMCheckOrientation(PrintContext& job, OutputDriver& driver, bool landscape) {
    return driver.check_orientation(job, landscape);
}

ErrorCode PMSetDeviceRecord(PrintContext& job, OutputDriver& driver, const PrintDevice& device) {
    job.driver = &driver;
    return driver.set_device(job, device);
}

ErrorCode PMSetPortLetter(PrintContext& job, OutputDriver& driver, char letter) {
    job.driver = &driver;
    return driver.set_port(job, letter);
}

void PMSetTextPageSize(PrintContext& job, std::int32_t columns, std::int32_t lines) {
    if (columns > 0)
        job.page_width = columns;
    if (lines > 0)
        job.form_length = lines;
}

void PMSetPageRects(PrintContext& job, const std::optional<Rect>& page, const std::optional<Rect>& printable) {
    if (page) {
        job.page = *page;
        job.flags |= JobFlag::PageGiven;
    }
    if (printable) {
        job.printable = *printable;
        job.flags |= JobFlag::PrintableGiven;
    }
}

ErrorCode PMStartJob(PrintContext& job, OutputDriver& driver, bool clear_pictures, const OutputRecord* output) {
    if (clear_pictures)
        job.pictures.clear();
    job.driver = &driver;
    // Set before the driver starts: unless something changes them later, PMScaleRect returns
    // points as they are.
    job.horizontal_resolution = 72;
    job.vertical_resolution = 72;
    const DateTime now = DTNow();
    job.date = now.day;
    job.time = now.time;
    const ErrorCode started = record(job, driver.start_job(job, output));
    if (started.succeeded())
        job.tag = job_tag;
    job.variables.grand_totals = {};
    job.variables.record_counter = 0;
    // Starting a job goes back to one column, so PMSetColumns has to be called after this.
    job.columns = 1;
    job.current_column = 1;
    return started;
}

ErrorCode PMStartNewJob(PrintContext& job, OutputDriver& driver, const OutputRecord* output) {
    return PMStartJob(job, driver, true, output);
}

ErrorCode PMEndJob(PrintContext& job) {
    const ErrorCode ended = job.driver != nullptr ? record(job, job.driver->end_job(job)) : ok;
    if (!job.has(JobFlag::KeepPictures))
        job.pictures.clear();
    job.tag = FourCharCode::None;
    // A job that failed on the way did not end well, whatever its driver answers now.
    return ended.failed() ? ended : job.first_error.failed() ? job.first_error : ended;
}

ErrorCode PMAttachLayout(PrintContext& job, PrintLayout& layout) {
    // An open page is refused because its bands were placed with the body of the current layout.
    if (job.has(JobFlag::PageOpen))
        return record(job, ER_PAGE_OPEN);
    // The job keeps a plain pointer, so the layout must outlive its use by the job.
    job.layout = &layout;
    job.layout_locked = true;
    for (PrintBand& band : layout.bands)
        FVClearRecord(band.descriptor());
    const ErrorCode attached = job.driver != nullptr ? record(job, job.driver->layout_attached(job, layout)) : ok;
    // Done even when the driver reported a failure, so `layout.body` matches the current printable
    // rectangle in either case.
    compute_body(job, layout);
    job.layout_locked = false;
    return attached;
}

ErrorCode PMNewPage(PrintContext& job) {
    job.variables.character_spacing = 0;
    // Counted before the range test, so skipped pages have numbers too. With a range of 3 to 5,
    // pages 1, 2 and 6 are skipped and return ok; a first page of 0 means no range.
    ++job.page_number;
    job.flags &= ~JobFlag::PageSkipped;
    reset_page(job);
    const bool in_range =
        job.first_page == 0 || (job.page_number >= job.first_page && job.page_number <= job.last_page);
    if (!in_range) {
        job.flags |= JobFlag::PageSkipped;
        return ok;
    }
    job.layout_locked = true;
    const ErrorCode started = job.driver != nullptr ? job.driver->start_page(job) : ok;
    job.last_printed = {};
    // After a failed start the page is neither open nor skipped, so PMEndPage answers
    // ER_PAGE_NOT_OPEN.
    if (started.failed()) {
        job.layout_locked = false;
        return record(job, started);
    }
    job.flags |= JobFlag::PageOpen;
    return ok;
}

// PMNewPage adds one before it uses the number, so 0 set here makes the next page 1.
std::int32_t PMSetPageNumber(PrintContext& job, std::int32_t number) { return std::exchange(job.page_number, number); }

ErrorCode PMEndPage(PrintContext& job) {
    if (!job.has(JobFlag::PageOpen))
        return job.has(JobFlag::PageSkipped) ? ok : ER_PAGE_NOT_OPEN;
    // A page that did not reach its device is the job's failure, not a detail of the driver.
    const ErrorCode ended = job.driver != nullptr ? record(job, job.driver->end_page(job)) : ok;
    // The page closes even when the driver fails, which lets another layout be attached.
    job.flags &= ~JobFlag::PageOpen;
    job.layout_locked = false;
    return ended.failed() ? ended : ok;
}

ErrorCode PMGetBandRecord(PrintContext& job, FourCharCode band, BandReference& reference) {
    PrintBand* found = job.layout != nullptr ? job.layout->find_band(band) : nullptr;
    if (found == nullptr)
        return record(job, ER_NO_SUCH_BAND);
    reference.record = found->descriptor();
    return ok;
}

ErrorCode PMClearBand(PrintContext& job, FourCharCode band) {
    BandReference reference;
    TRY(PMGetBandRecord(job, band, reference));
    FVClearRecord(reference.record);
    return ok;
}

// On success the return value carries PrintedBits: what was printed besides the band. A missing
// band or a failed rendering of the band is only noted in the job, so callers learn of it from
// PMGetLastError; a page header that fails is returned at once.
ErrorCode PMPrintBand(PrintContext& job, FourCharCode code) {
    PrintBand* band = job.layout != nullptr ? job.layout->find_band(code) : nullptr;
    if (band == nullptr) {
        print_manager::note(job, ER_NO_SUCH_BAND);
        return ok;
    }
    PrintedBits printed = PrintedBits::None;
    if (PrintBand* header = is_empty_page(job) ? header_above(job, *band) : nullptr) {
        TRY(print_band_here(job, *header, Placement::AtItsPlace));
        printed |= PrintedBits::PageHeader;
    }
    // A band may end exactly on the body's bottom: with a bottom of 700, one ending at 700 stays
    // and one ending at 701 moves to the next column or page.
    if (place_in_body(job, *band).bottom > job.layout->body.bottom) {
        if (job.current_column < job.columns) {
            next_column(job);
        } else {
            (void)PMPrintPageFooter(job, FooterFlag::None);
            printed |= PrintedBits::PageFooter;
            (void)PMEndPage(job);
            (void)PMNewPage(job);
            printed |= PrintedBits::NewPage;
            // The empty-page test above has already been passed, so the new page's header must be
            // printed here.
            if (PrintBand* header = header_above(job, *band)) {
                TRY(print_band_here(job, *header, Placement::AtItsPlace));
                printed |= PrintedBits::PageHeader;
            }
        }
        // The left edge or the last printed place has changed, so the earlier place no longer
        // holds. The fit is not tested again: a band taller than the body is printed after one
        // move instead of breaking pages without end.
        place_in_body(job, *band);
    }
    print_manager::note(job, PMRenderBand(job, *band, Placement::AtItsPlace));
    return to_underlying(printed);
}

ErrorCode PMPrintBandAt(PrintContext& job, FourCharCode code, Placement placement) {
    // `keep_band` has the same value as `detail_band`, and here it means the Z line. The detail
    // band must therefore be named by its own code or position, unlike in PMPrintBand.
    if (code == keep_band) {
        PrintBand z_line = print_manager::z_line_band(job);
        return record(job, PMRenderBand(job, z_line, placement));
    }
    PrintBand* band = job.layout != nullptr ? job.layout->find_band(code) : nullptr;
    if (band == nullptr)
        return record(job, ER_NO_SUCH_BAND);
    return print_band_here(job, *band, placement);
}

ErrorCode PMPrintPageFooter(PrintContext& job, FooterFlag flags) {
    ErrorCode result = ok;
    // A page that ends before any band printed, a report with nothing to list, still shows its page header.
    const bool empty = is_empty_page(job);
    if (empty)
        job.flags |= JobFlag::EmptyPage;
    if (PrintBand* header = empty ? header_band(job) : nullptr)
        result = print_band_here(job, *header, Placement::AtItsPlace);
    bool z_line_drawn = false;
    const bool z_line = has(flags, FooterFlag::ZLine);
    // Tested afresh, since the header just printed may have changed the last printed rectangle.
    // While that is still zero, the footer is left out.
    if (!is_empty_page(job)) {
        if (PrintBand* footer = footer_band(job)) {
            const bool below_last = has(flags, FooterFlag::BelowLastBand);
            // The Z line starts at the last printed bottom, so it is drawn before a footer with a
            // fixed place. With a floating footer, or one placed below the last band, it waits
            // until after the footer.
            if (z_line && !below_last && !footer->has(BandFlag::Floating)) {
                const ErrorCode drawn = PMPrintBandAt(job, keep_band, Placement::AtItsPlace);
                // The first failure is kept for the result, and the remaining parts are still
                // printed.
                if (result.succeeded())
                    result = drawn;
                z_line_drawn = true;
            }
            const ErrorCode printed =
                print_band_here(job, *footer, below_last ? Placement::BelowLast : Placement::AtItsPlace);
            if (result.succeeded())
                result = printed;
        }
    }
    if (z_line && !z_line_drawn) {
        const ErrorCode drawn = PMPrintBandAt(job, keep_band, Placement::AtItsPlace);
        if (result.succeeded())
            result = drawn;
    }
    job.flags &= ~JobFlag::EmptyPage;
    return record(job, result.failed() ? result : ok);
}

ErrorCode PMComputeBand(PrintContext& job, FourCharCode code) {
    // The three page-band codes are the highest values, 0xFFFFFFFD to 0xFFFFFFFF, so one
    // comparison refuses them. Their bands can still be computed by own code or position.
    if (job.layout == nullptr || (!is_band_position(code) && code_value(code) >= code_value(page_footer_band)))
        return record(job, ER_NO_SUCH_BAND);
    PrintBand* band = job.layout->find_band(code);
    if (band == nullptr)
        return record(job, ER_NO_SUCH_BAND);
    // The previous band is put back at the end, so a computation started within another leaves the
    // outer one's band in place.
    PrintBand* const previous = std::exchange(job.current_band, band);
    ErrorCode result = ok;
    // Expressions run in item order, and one that fails does not stop those after it; the first
    // failure is returned.
    for (const PrintItem& item : band->items)
        if (item.kind() == ItemKind::Expression)
            if (const ErrorCode ran = PMRunExpression(job, *band, item); ran.failed() && result.succeeded())
                result = ran;
    job.current_band = previous;
    return record(job, result);
}

// Counts how often the whole group of bands fits from the first band's place down to the body's
// bottom. For heights of 30 and 20, a first top of 100 and a bottom of 700, that is 600 / 50 = 12.
// The count comes back as the return value.
ErrorCode PMCountBandsFitting(PrintContext& job, std::span<const FourCharCode> bands) {
    if (job.layout == nullptr)
        return record(job, ER_NO_SUCH_BAND);
    int first_top = 0;
    int total_height = 0;
    bool first = true;
    for (const FourCharCode code : bands) {
        if (code == FourCharCode::None)
            break;
        PrintBand* band = job.layout->find_band(code);
        if (band == nullptr)
            return record(job, ER_NO_SUCH_BAND);
        // Only the first band's top enters the result, so only that band is moved into the body;
        // the others give just their heights.
        const Rect place = first ? place_in_body(job, *band) : PMPlaceBand(job, *band, Placement::AtItsPlace);
        if (first)
            first_top = place.top;
        first = false;
        total_height += place.height();
    }
    if (total_height <= 0)
        return record(job, ER_ZERO_HEIGHT);
    return std::max(0, (job.layout->body.bottom - first_top) / total_height);
}

void PMSetColumns(PrintContext& job, std::int32_t columns, std::int32_t width) {
    if (columns <= 0)
        return;
    job.columns = columns;
    // Uses the printable rectangle as it is now, so set it first and call this in the first
    // column, before next_column moves the left edge. Without a usable width the space is shared
    // equally: 0 to 600 in 3 columns gives steps of 200.
    job.column_step =
        width > 0 && width < job.printable.right ? width : (job.printable.right - job.printable.left) / columns;
}

ErrorCode PMSetBandBold(PrintContext& job, FourCharCode code, bool on) {
    PrintBand* band = job.layout != nullptr ? job.layout->find_band(code) : nullptr;
    if (band == nullptr)
        return record(job, ER_NO_SUCH_BAND);
    if (on)
        band->head.flags = band->flags() | BandFlag::Bold;
    else
        band->head.flags = band->flags() & ~BandFlag::Bold;
    return ok;
}

ErrorCode PMGetLastError(PrintContext& job, bool reset) {
    const ErrorCode error = job.first_error;
    if (reset)
        job.first_error = ok;
    return error;
}

double PMScaleX(const PrintContext& job) { return job.horizontal_resolution / 72.0; }

double PMScaleY(const PrintContext& job) { return job.vertical_resolution / 72.0; }

// Stores the place in the band as well as returning it, so a call made only to measure also
// changes `resolved`.
Rect PMPlaceBand(PrintContext& job, PrintBand& band, Placement placement) {
    Rect container = job.printable;
    if (band.has(BandFlag::Floating))
        container.top = job.last_printed.bottom;
    Rect place;
    if (job.has(JobFlag::CharacterGrid)) {
        const int line = band.head.line;
        int top = line + (line < 0 ? container.bottom : container.top);
        if (top == 0)
            top = 1;
        place = {container.left, top, container.right, top + band.head.lines};
    } else {
        place = GXResolveRect(to_rect(band.head.rect), container);
    }
    // Moves the finished rectangle as a whole, so the band keeps its height and loses only its own
    // vertical offset.
    if (placement == Placement::BelowLast)
        place = place.moved({0, job.last_printed.bottom - place.top});
    band.resolved = place;
    return place;
}

Rect PMScaleRect(const PrintContext& job, const Rect& points) {
    // Each edge is scaled by itself rather than as a width or height, so bands that share an edge
    // in points still share it after rounding.
    return {scaled(points.left, job.horizontal_resolution), scaled(points.top, job.vertical_resolution),
            scaled(points.right, job.horizontal_resolution), scaled(points.bottom, job.vertical_resolution)};
}
