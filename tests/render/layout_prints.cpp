// Each layout is printed as a report prints it: the page header on every page, detail rows over the first page, each
// other band once, then the footer. Every field holds a value as wide as its field and format allow, so that what a
// real record could cut or push out shows here.
#include "tests/render/layout_prints.h"

#include "app/print/output_drivers.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "framework/platform/application.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/graphics/fonts.h"
#include "framework/ui/graphics/rectangles.h"
#include "framework/ui/graphics/text.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace {

/// Rows after the first page has filled, so that the second page shows its header above rows.
constexpr int rows_on_second_page = 3;
// Ends the detail loop for a layout whose rows never reach a second page.
constexpr int most_rows = 2000;
// The sides are left, top, right and bottom in points. print_to swaps the last two for a landscape
// layout.
constexpr Rect a4_portrait{0, 0, 595, 840};
constexpr int printable_inset = 5;

/// What a layout did wrong, each fault once however many times its band prints.
using Faults = std::set<std::string>;

std::string name_of(FourCharCode code) { return code_to_text(code); }

/// Letters that show where a text was cut: its last character is `#`.
std::string sample_text(std::size_t length) {
    // A length of 5 gives "ABCD#", a length of 1 gives "#" and zero gives an empty text. After Z
    // the letters begin again.
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(i + 1 == length ? '#' : static_cast<char>('A' + i % 26));
    return text;
}

std::vector<FourCharCode> dictionary_layouts(ResFile& dictionary) {
    std::vector<FourCharCode> codes;
    (void)RFForEachResource(dictionary, layout_resource_type, any_id, [&](ResFile&, const ResourceHeader& header, int) {
        codes.push_back(header.id.code());
        // Success tells the walk to go on to the next layout.
        return ok;
    });
    return codes;
}

/// The position from 1 of the list's longest entry.
std::int32_t longest_entry(FourCharCode list) {
    const std::vector<std::string> entries = popup_list_entries(list);
    // The search keeps the first of several entries of equal length. An empty list gives position
    // 1, which the list service of this file answers with an empty text.
    std::size_t longest = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i].size() > entries[longest].size())
            longest = i;
    return static_cast<std::int32_t>(longest + 1);
}

/// A number, date or time at the widest that both the format shows and the field holds.
ErrorCode set_widest(FieldRef value, FieldFormat format) {
    // Tries the format's full width first and narrows it until the sample parses into the field. A
    // format may show more digits than the type can hold: twelve digits do not fit in a 32-bit
    // integer, so a shorter sample is taken. The parse that succeeds has already stored the value.
    for (std::size_t width = format.width(); width > 0; --width) {
        std::string text = FVSampleText(sample_pattern, value.type, format.with_width(width));
        if (FVParseText(value, text, format).succeeded())
            return ok;
    }
    // No width worked, or the format has none. fill_band reports it as a field without a sample
    // value.
    return ER_PARAM;
}

ErrorCode fill_item_value(const PrintBand& band, const PrintItem& item, ByteSpan record) {
    const std::span<const FieldKey> steps = item.path.steps();
    FormField entry;
    // The empty path is tested first, since taking the front of an empty span is undefined. The
    // first step finds the field in the band and the remaining ones lead inside it.
    if (steps.empty() || FVFindFieldPathEx(band.fields, steps.front(), entry, steps.subspan(1)).failed())
        return ER_NOT_FOUND;
    // A view into the band's record, so writing the value changes what the band will print.
    const FieldRef value = entry.in(record);
    const FieldFormat format = FieldFormat::from_word(item.head.format);
    // The record stores a position and the print shows that entry's text, so the widest value is
    // the position of the longest entry and not the largest number.
    if (has(item.extras, FieldExtra::TextList)) {
        const Int32 position = longest_entry(item.text_list);
        return FVConvertValue(field_of(position), value);
    }
    if (has(item.extras, FieldExtra::AmountPair)) {
        Amount widest;
        TRY(set_widest(field_of(widest), format));
        // The same widest amount is copied into each whole Amount that the field's bytes have room
        // for. The bound is tested before each copy, so nothing is written past the field.
        for (std::size_t at = 0; at + sizeof widest <= value.bytes.size(); at += sizeof widest)
            std::memcpy(value.bytes.data() + at, &widest, sizeof widest);
        return ok;
    }
    if (value.type == FieldType::Text)
        return FVConvertValue(field_of(std::string_view(sample_text(value.bytes.size()))), value);
    return set_widest(value, format);
}

/// Every text of the record full, then each printed field at the widest its item shows.
void fill_band(PrintBand& band, Faults& faults) {
    // Starts from zeros at each call, so a row does not depend on what the row before left in the
    // record.
    std::ranges::fill(band.record, std::uint8_t{0});
    // Texts are filled even where no item prints them as they are.
    for (const FormField& entry : band.fields) {
        if (entry.type != FieldType::Text)
            continue;
        for (std::size_t element = 0; element < entry.count; ++element) {
            // Repeated fields lie one after the other: with an offset of 10 and a size of 4,
            // element 2 begins at 18. An element that would end past the record is skipped.
            const std::size_t at = entry.offset + element * entry.size;
            if (at + entry.size <= band.record.size())
                (void)FVConvertValue(field_of(std::string_view(sample_text(entry.size))),
                                     {ByteSpan(band.record).subspan(at, entry.size), FieldType::Text});
        }
    }
    // This pass comes second on purpose: a printed field may need something other than the plain
    // full text, such as a list position, and must overwrite it.
    for (const PrintItem& item : band.items)
        if (item.is_field() && fill_item_value(band, item, band.record).failed())
            faults.insert(name_of(band.code()) + " " + item.path.to_text() + ": no sample value");
}

// Just the low byte of the font number and the low three bits of the style are used; whatever the
// stored fields hold above them is dropped.
FontSpec font_of(std::int16_t font, TextStyleFlag style, std::int16_t size) {
    return {static_cast<FontNumber>(static_cast<std::uint8_t>(font)),
            static_cast<FontStyle>(to_underlying(style) & 0x7), size};
}

// Says which items can be measured as one line. A field that wraps is left out, because its text
// may be wider than its place and still fit over several lines.
bool shows_text(const PrintItem& item) {
    switch (item.kind()) {
        case ItemKind::FixedText:
        case ItemKind::PageNumber:
        case ItemKind::PrintDate:
        case ItemKind::PrintTime: return true;
        default: return item.is_field() && !has(item.head.flags.get(), ItemFlag::Wrap);
    }
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    // A text of blanks ends here; substr with a start of npos would throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// Passes every step to the PDF driver, and measures each text of a band against its place before it is drawn, in
/// the fonts it is drawn in.
class FitCheck : public OutputDriver {
public:
    // Owns the driver it wraps but just refers to the faults, which must outlive it.
    FitCheck(std::unique_ptr<OutputDriver> inner, Faults& faults) : inner_(std::move(inner)), faults_(faults) {}

    ErrorCode start_job(PrintContext& job, const OutputRecord* output) override {
        return inner_->start_job(job, output);
    }
    ErrorCode end_job(PrintContext& job) override { return inner_->end_job(job); }
    ErrorCode start_page(PrintContext& job) override { return inner_->start_page(job); }
    ErrorCode end_page(PrintContext& job) override { return inner_->end_page(job); }
    ErrorCode begin_band(PrintContext& job, PrintBand& band, Placement placement) override {
        // The inner driver goes first, and a band it refuses is not measured.
        TRY(inner_->begin_band(job, band, placement));
        // A page that is skipped puts nothing on paper, so its bands cannot have texts that do not
        // fit.
        if (!job.has(JobFlag::PageSkipped))
            measure(job, band);
        return ok;
    }
    ErrorCode end_band(PrintContext& job, PrintBand& band, Placement placement) override {
        return inner_->end_band(job, band, placement);
    }
    ErrorCode page_setup(PrintContext& job) override { return inner_->page_setup(job); }
    ErrorCode print_dialog(PrintContext& job) override { return inner_->print_dialog(job); }
    ErrorCode layout_attached(PrintContext& job, PrintLayout& layout) override {
        return inner_->layout_attached(job, layout);
    }
    ErrorCode put_character(PrintContext& job, std::uint8_t character) override {
        return inner_->put_character(job, character);
    }
    ErrorCode select_style(PrintContext& job, PrintStyle style) override { return inner_->select_style(job, style); }
    ErrorCode output_item(PrintContext& job, const PrintItem& item, const Rect& rect) override {
        return inner_->output_item(job, item, rect);
    }
    ErrorCode check_orientation(PrintContext& job, bool landscape) override {
        return inner_->check_orientation(job, landscape);
    }

private:
    void measure(PrintContext& job, PrintBand& band) {
        const StoredTextStyle& style = band.head.style;
        // The font holds until the end of this function; the items' own fonts are laid over it and
        // taken off again one by one.
        const FontScope band_font(font_of(style.font, style.style, style.size));
        for (const PrintItem& item : band.items) {
            if (!shows_text(item))
                continue;
            // An optional, so that the font is changed just for items with their own style and is
            // restored when the item's turn ends.
            std::optional<FontScope> own_font;
            if (has(item.head.flags.get(), ItemFlag::OwnStyle))
                own_font.emplace(font_of(item.head.style.font, item.head.style.style, item.head.style.size));
            // Bold is added to the style in force, so it has to come after the item's own font;
            // set before it, the own font would replace it.
            std::optional<FontScope> bold;
            if (band.has(BandFlag::Bold))
                bold.emplace(FontSpec{.style = GXGetFontDesc().style | FontStyle::Bold});
            // Fixed text is measured as it stands, while formatted values lose the blanks that pad
            // them, which would otherwise count as width.
            const std::string text =
                item.kind() == ItemKind::FixedText ? item.text : trimmed(PMFormatItem(job, band, item));
            const StoredRect& stored = item.head.rect;
            // The stored place is first resolved against the band as it lies on the page and then
            // scaled to the device, so that it is in the same units as the text width below.
            const Rect place =
                PMScaleRect(job, GXResolveRect({stored.left, stored.top, stored.right, stored.bottom}, band.resolved));
            const int needed = GXTextWidth(text);
            // Both widths are reported in points, with fractions dropped: 300 units at a
            // resolution of 600 per inch are 36 points.
            if (needed > place.width())
                faults_.insert(name_of(band.code()) + " " + described(item) + ": \"" + to_utf8(text) + "\" needs " +
                               std::to_string(needed * 72 / job.horizontal_resolution) + " of " +
                               std::to_string(place.width() * 72 / job.horizontal_resolution) + " points");
            // A separate check, because a text that its format has shortened can fit its place
            // well and still have lost characters.
            check_cut(band, item, text);
        }
    }

    /// A text field that shows fewer characters than its record holds.
    void check_cut(const PrintBand& band, const PrintItem& item, const std::string& shown) {
        // A list field shows an entry and not the record's own value, so comparing their lengths
        // would mean nothing.
        if (!item.is_field() || has(item.extras, FieldExtra::TextList))
            return;
        const std::span<const FieldKey> steps = item.path.steps();
        FormField entry;
        if (FVFindFieldPathEx(band.fields, steps.front(), entry, steps.subspan(1)).failed() ||
            entry.type != FieldType::Text)
            return;
        // The record's text at a width of 255, trimmed as the shown text was. A field of 40
        // characters printed through a format of 30 is reported as 30 of 40.
        const std::string full = trimmed(FVValueToText(entry.in(ByteView(band.record)), FieldFormat(255)));
        if (shown.size() < full.size())
            faults_.insert(name_of(band.code()) + " " + described(item) + ": shows " + std::to_string(shown.size()) +
                           " of " + std::to_string(full.size()) + " characters");
    }

    static std::string described(const PrintItem& item) {
        switch (item.kind()) {
            case ItemKind::FixedText: return "text";
            case ItemKind::PageNumber: return "page";
            case ItemKind::PrintDate: return "date";
            case ItemKind::PrintTime: return "time";
            default: return item.path.to_text();
        }
    }

    std::unique_ptr<OutputDriver> inner_;
    // The set that fill_band also writes to, so both kinds of fault reach render_layout together.
    Faults& faults_;
};

// Page headers and footers are told apart because the printing library places them itself;
// print_sample fills them but does not print them as ordinary bands.
bool is_page_band(const PrintLayout& layout, FourCharCode code) {
    return code == layout.head.page_header.get() || code == layout.head.page_footer.get();
}

/// The pages that a band began with the page header above it.
using HeadedPages = std::set<std::int32_t>;

ErrorCode print_band(PrintContext& job, PrintBand& band, Faults& faults, HeadedPages& headed) {
    // The record is filled before the print call, which formats the values from it.
    fill_band(band, faults);
    const ErrorCode printed = PMPrintBand(job, band.code());
    if (printed.failed())
        return printed;
    // A success carries bits that tell what was printed along with the band. The page number is
    // read after the call, when a page break made by this band has already happened.
    if (has(static_cast<PrintedBits>(printed.value()), PrintedBits::PageHeader))
        headed.insert(job.page_number);
    // A driver's error may be kept in the job although the band itself returned success.
    return job.first_error;
}

/// Detail rows until the second page has a few, each other band once, and the footer.
ErrorCode print_sample(PrintContext& job, PrintLayout& layout, Faults& faults) {
    HeadedPages headed;
    TRY(PMNewPage(job));
    // Filled before any band is printed, because a page break inside print_band can print the
    // header and footer at once.
    for (PrintBand& band : layout.bands)
        if (is_page_band(layout, band.code()))
            fill_band(band, faults);
    // A form placed by hand has its bands at their places: one of each fills it.
    const bool form = has(layout.flags(), LayoutFlag::WholePrintable);
    if (PrintBand* detail = layout.find_band(detail_band); detail && form) {
        TRY(print_band(job, *detail, faults, headed));
    } else if (detail) {
        int after_first_page = 0;
        // The row that opens the second page is the first of the three counted. The row limit also
        // stops a layout that stays on one page.
        for (int row = 0; row < most_rows && after_first_page < rows_on_second_page; ++row) {
            TRY(print_band(job, *detail, faults, headed));
            if (job.page_number > 1)
                ++after_first_page;
        }
    }
    const FourCharCode detail_code = layout.head.detail.get();
    for (PrintBand& band : layout.bands)
        if (band.code() != detail_code && !is_page_band(layout, band.code()))
            TRY(print_band(job, band, faults, headed));
    TRY(PMPrintPageFooter(job, FooterFlag::BelowLastBand));
    // A page is sound if some band was printed with the header above it. A page whose header came
    // without a band, or not at all, is reported by its number.
    if (layout.find_band(page_header_band) != nullptr)
        for (std::int32_t page = 1; page <= job.page_number; ++page)
            if (!headed.contains(page))
                faults.insert("page " + std::to_string(page) + " has no page header");
    return PMEndPage(job);
}

// Runs one whole job in the order the calls depend on: page sizes before the start, the layout
// attached after it, then the sample and the end.
ErrorCode print_to(PrintLayout& layout, OutputDriver& driver, const std::filesystem::path& file, Faults& faults) {
    PrintContext job;
    PMInitJob(job, layout.head.name.data());
    const bool landscape = has(layout.flags(), LayoutFlag::Landscape);
    // The size in characters, 66 lines of 132 or 80 columns, next to the size in points set below.
    // The same job setup thus serves both the text and the PDF driver.
    PMSetTextPageSize(job, landscape ? 132 : 80, 66);
    const Rect page = landscape ? Rect{0, 0, a4_portrait.bottom, a4_portrait.right} : a4_portrait;
    PMSetPageRects(job, page, page.inset(printable_inset, printable_inset));
    OutputRecord output{.creator = "MOXS"_cc, .flags = OutputFileFlag::WriteFile, .path = file.string()};
    // A job that did not start is left at once, without PMEndJob.
    TRY(PMStartNewJob(job, driver, &output));
    // From here errors are kept and not returned, so that the started job reaches PMEndJob in
    // either case.
    ErrorCode printed = PMAttachLayout(job, layout);
    if (printed.succeeded())
        printed = print_sample(job, layout, faults);
    // Tells the job of a failure it has not recorded itself before it is ended; an earlier error
    // in the job is kept.
    if (printed.failed() && !job.first_error.failed())
        job.first_error = printed;
    const ErrorCode ended = PMEndJob(job);
    // The print's own error comes before that of the ending, which may just follow from it.
    return printed.failed() ? printed : ended;
}

/// A layout wider than a printer's line prints on a file as it is; a printer on a port would fold its lines.
void note_wide_lines(const std::filesystem::path& file, int columns) {
    // Opened as binary so that carriage returns and form feeds arrive unchanged; they are taken
    // off below and do not count as columns.
    std::ifstream text(file, std::ios::binary);
    std::string line;
    int wide = 0;
    std::size_t widest = 0;
    while (std::getline(text, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\f'))
            line.pop_back();
        widest = std::max(widest, line.size());
        wide += static_cast<int>(line.size()) > columns;
    }
    // Just a note: it does not enter the faults, so a wide layout can still be reported as sound.
    if (wide > 0)
        std::printf("  note: %d lines wider than %d columns, up to %zu\n", wide, columns, widest);
}

bool render_layout(ResFile& dictionary, FourCharCode code, const std::filesystem::path& folder) {
    const std::string name = name_of(code);
    Faults faults;
    const std::filesystem::path pdf = folder / (trimmed(name) + ".pdf");
    const std::filesystem::path text = folder / (trimmed(name) + ".txt");
    std::vector<std::pair<std::filesystem::path, ErrorCode>> results;
    LayoutFlag layout_flags = LayoutFlag::None;
    for (const bool to_pdf : {true, false}) {
        // Loaded again for each driver, so the second print does not begin from the records and
        // state that the first one left in the bands.
        LayoutHandle layout = PMLoadLayout(dictionary, code);
        if (!layout) {
            std::printf("%s: no such layout, or a damaged one\n", name.c_str());
            return false;
        }
        // Kept outside the loop, as the layout is gone when its turn ends and the line width is
        // still needed at the bottom.
        layout_flags = layout->flags();
        if (to_pdf) {
            // Only the PDF is measured. The text print goes through its driver directly and can
            // add just the faults of filling and of missing headers.
            FitCheck driver(prn_pdf_driver(), faults);
            results.emplace_back(pdf, print_to(*layout, driver, pdf, faults));
        } else {
            const std::unique_ptr<OutputDriver> driver = make_text_file_driver();
            results.emplace_back(text, print_to(*layout, *driver, text, faults));
        }
    }
    // A job can succeed and still have faults, so both are needed for a sound layout.
    bool sound = faults.empty();
    for (const auto& [file, result] : results) {
        std::printf("%s\n", file.c_str());
        if (result.failed()) {
            std::printf("  the print failed: %d\n", result.value());
            sound = false;
        }
    }
    for (const std::string& fault : faults)
        std::printf("  %s\n", fault.c_str());
    // Comes after the loop, when the text file has been written and its driver destroyed.
    note_wide_lines(text, has(layout_flags, LayoutFlag::Landscape) ? 132 : 80);
    return sound;
}

/// The entry of a list, and two decimals for both currencies: what the program's print takes from the company open.
void install_text_services() {
    // The same two decimals are returned whatever currency is asked for. List positions count from
    // 1, and one outside the list gives an empty text.
    PMSetItemTextServices({.amount_decimals = [](int) { return 2; },
                           .list_entry =
                               [](FourCharCode list, std::int32_t entry) {
                                   const std::vector<std::string> entries = popup_list_entries(list);
                                   return entry >= 1 && entry <= static_cast<std::int32_t>(entries.size())
                                              ? entries[static_cast<std::size_t>(entry - 1)]
                                              : std::string{};
                               }});
}

} // namespace

bool render_layouts(const std::filesystem::path& folder, std::vector<FourCharCode> codes) {
    // Made at the first call and kept until the program ends, so later calls reuse it. It runs
    // without a display.
    static const platform::Application application{platform::Application::Display::None};
    if (const ErrorCode opened = open_data_dictionary(); opened.failed()) {
        std::printf("the dictionary did not open: %d\n", opened.value());
        return false;
    }
    // Installed before the first layout, since formatting items for the print and for the
    // measuring uses these services.
    install_text_services();
    ResFile& dictionary = data_dictionary().file;
    // An empty list of codes asks for all the layouts of the dictionary.
    if (codes.empty())
        codes = dictionary_layouts(dictionary);
    bool sound = true;
    // The operator does not stop at the first false, so the layouts after a failed one are still
    // rendered and reported.
    for (const FourCharCode code : codes)
        sound &= render_layout(dictionary, code, folder);
    // Closed last, because the loop reads layouts and list entries from the dictionary until its
    // end.
    close_data_dictionary();
    return sound;
}
