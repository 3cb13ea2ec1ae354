// Tab-separated text: one line for each printed band that is a data line, its fields' values without the blanks
// around them, separated by tabs, each line ended by a carriage return. Written under a temporary name and put in
// place only when the job went well.
#include "app/print/band_renderer.h"
#include "app/print/buffered_file.h"
#include "app/print/spool.h"

#include <algorithm>

namespace {

inline constexpr int unbroken_page = 30'000;

/// A tab or a line end inside a value would split its line or its column.
std::string cell_text(std::string text) {
    std::ranges::replace_if(
        text, [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return std::string(without_blanks(text));
}

/// The bands that are data lines, but for the page header and footer of an empty page: a report with nothing to list
/// leaves the file without lines.
bool is_data_line(const PrintContext& job, const PrintBand& band) {
    return band.has(BandFlag::DataLine) && !job.has(JobFlag::EmptyPage);
}

class PMTabTextDriver final : public OutputDriver {
public:
    ErrorCode start_job(PrintContext& job, const OutputRecord* output) override {
        // Data, not pages: whatever page the report was given, the file is one page that never breaks, so that
        // page headers and footers come once.
        job.page = {0, 0, unbroken_page, unbroken_page};
        job.printable = job.page;
        job.flags |= JobFlag::ItemsToDriver;
        return file_.open(output);
    }

    ErrorCode end_job(PrintContext& job) override { return file_.finish(job); }

    ErrorCode end_page(PrintContext&) override { return file_.flush(); }

    ErrorCode begin_band(PrintContext&, PrintBand&, Placement) override {
        line_started_ = false;
        return ok;
    }

    ErrorCode output_item(PrintContext& job, const PrintItem& item, const Rect&) override {
        PrintBand* band = job.current_band;
        if (band == nullptr || !is_data_line(job, *band) || !item.shows_value())
            return ok;
        if (line_started_)
            file_.append('\t');
        line_started_ = true;
        file_.append(cell_text(PMFormatItem(job, *band, item)));
        return file_.flush_if_full();
    }

    ErrorCode end_band(PrintContext& job, PrintBand& band, Placement) override {
        if (!is_data_line(job, band) || job.has(JobFlag::PageSkipped) || job.has(JobFlag::BandTaken))
            return ok;
        file_.append('\r');
        return file_.failure();
    }

private:
    BufferedFile file_;
    bool line_started_ = false;
};

} // namespace

std::unique_ptr<OutputDriver> make_tab_text_driver() { return std::make_unique<PMTabTextDriver>(); }
