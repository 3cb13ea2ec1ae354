// The character grid: the line and column that a character printer or a text file has reached, and how to move on.
#include "app/print/output_drivers.h"

#include <algorithm>

namespace {

// Keeps the printer's place as a line and a column, both counted from 1, and updates it as
// characters are sent. move_to and end_page go through put, so the count follows what is printed;
// the form feed is emitted directly and end_page then sets the place back itself. start_job has to
// run before layout_attached, because it clears the page that layout_attached fills in only when
// empty.
inline constexpr std::uint8_t carriage_return = 13;
inline constexpr std::uint8_t line_feed = 10;
inline constexpr std::uint8_t form_feed = 12;

// From 132 columns on no condensing is chosen; below that, MoreCondensed wins when the layout
// carries both flags.
PrintStyle width_style(const PrintContext& job) {
    constexpr int wide_page = 132;
    if (job.layout == nullptr || job.page_width >= wide_page)
        return PrintStyle::Normal;
    if (has(job.layout->flags(), LayoutFlag::MoreCondensed))
        return PrintStyle::MoreCondensed;
    if (has(job.layout->flags(), LayoutFlag::Condensed))
        return PrintStyle::Condensed;
    return PrintStyle::Normal;
}

} // namespace

int PMTextDriver::form_length(const PrintContext& job) const {
    const int lines = job.page.bottom > 0 ? job.page.bottom : job.form_length;
    return std::max(1, lines);
}

void PMTextDriver::next_line(const PrintContext& job) { line_ = line_ >= form_length(job) ? 1 : line_ + 1; }

ErrorCode PMTextDriver::start_job(PrintContext& job, const OutputRecord*) {
    line_ = 1;
    column_ = 1;
    page_written_ = false;
    flags_ &= ~Flag::FirstPageSetUp;
    job.grid = this;
    // The page of a character grid is counted in characters and lines, whatever rectangle in points was given.
    job.flags = (job.flags | JobFlag::CharacterGrid) & ~(JobFlag::PageGiven | JobFlag::PrintableGiven);
    job.page = {};
    job.printable = {};
    return ok;
}

ErrorCode PMTextDriver::layout_attached(PrintContext& job, PrintLayout& layout) {
    if (!job.page.is_empty())
        return ok;
    const int lines = layout.head.form_length > 0 ? layout.head.form_length.get() : job.form_length;
    job.page = {0, 0, job.page_width, lines};
    job.printable = job.page;
    return ok;
}

ErrorCode PMTextDriver::start_page(PrintContext& job) {
    page_written_ = false;
    if (has(flags_, Flag::FirstPageSetUp))
        return ok;
    flags_ |= Flag::FirstPageSetUp;
    TRY(style(job, PrintStyle::Reset));
    return style(job, width_style(job));
}

ErrorCode PMTextDriver::end_page(PrintContext& job) {
    if (has(flags_, Flag::FormFeed)) {
        if (column_ > 1)
            TRY(put(job, carriage_return));
        TRY(emit(job, form_feed));
        line_ = 1;
        column_ = 1;
        return ok;
    }
    if (column_ > 1)
        TRY(put(job, carriage_return));
    // An empty page is a blank form; a full one has already come round to the next form's first line.
    if (!page_written_ || line_ != 1)
        do
            TRY(put(job, carriage_return));
        while (line_ != 1);
    return ok;
}

// A line feed alone goes down and keeps the column; other control codes are sent without moving
// the count.
ErrorCode PMTextDriver::put(PrintContext& job, std::uint8_t character) {
    TRY(emit(job, character));
    page_written_ = true;
    if (character == carriage_return) {
        if (!has(flags_, Flag::NoLineFeed))
            TRY(emit(job, line_feed));
        next_line(job);
        column_ = 1;
    } else if (character == line_feed) {
        next_line(job);
    } else if (character > 31) {
        ++column_;
    }
    return ok;
}

ErrorCode PMTextDriver::move_to(PrintContext& job, int line, int column) {
    // The target is capped at the form's length because line_ wraps to 1 after it, so the loop
    // below would never reach a larger number.
    const int target_line = line <= 0 ? line_ : std::min(line, form_length(job));
    const int target_column = column <= 0 ? column_ : column;
    if (target_line > line_) {
        while (line_ < target_line)
            TRY(put(job, carriage_return));
    } else if (target_column < column_) {
        // A column to the left is reached on the next line: from column 20, a move to column 10
        // sends a line end and nine blanks.
        TRY(put(job, carriage_return));
    }
    while (column_ < target_column)
        TRY(put(job, ' '));
    return ok;
}

ErrorCode PMTextDriver::style(PrintContext& job, PrintStyle style) { return emit_style(job, style); }
