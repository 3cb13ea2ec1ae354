/*
 * Prints shop-window labels from article records, for a filtered range or for codes fed one at a
 * time. Both ways end in ShopLabelSheet::label, which fills the band, chooses between a separator
 * and a new page, and counts what was printed. For a range, ShopLabelScan walks the articles by
 * the chosen key and sends on those it takes; ShopLabelJob looks up each code and keeps its sheet
 * open between calls until finish(). The callers test that the print has started before they send
 * any label.
 */
#include "app/warehouse/shop/shop_labels.h"

#include "app/print/label_barcodes.h"
#include "app/print/print_front.h"
#include "app/print/print_layout.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "records/record_filter.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/shop_prints.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr FourCharCode labels_report = "ETPV"_cc;
constexpr FourCharCode small_layout = "EPVV"_cc;
constexpr FourCharCode sized_layout = "ETPV"_cc;
constexpr FourCharCode small_band = "REVP"_cc;
constexpr FourCharCode separator_band = "SEPV"_cc;

// Medium and large share one layout and differ in the band that band_of picks from it.
FourCharCode layout_of(ShopLabelType type) { return type == ShopLabelType::Small ? small_layout : sized_layout; }

FourCharCode band_of(ShopLabelType type) {
    switch (type) {
        case ShopLabelType::Medium: return "REVM"_cc;
        case ShopLabelType::Large: return "REVG"_cc;
        default: return small_band;
    }
}

/// The label format that an article's card keeps for each type: 1 small, 2 medium, 3 large.
std::int16_t format_of(ShopLabelType type) { return static_cast<std::int16_t>(static_cast<int>(type) - 1); }

// Without a file name no target is given; with one the print goes to disk, in the kind the caller
// chose.
std::optional<PrintTarget> target_of(const LabelOutput& output) {
    if (output.file.empty())
        return std::nullopt;
    return PrintTarget{.destination = PrintDestination::Disk, .disk_kind = output.file_kind, .disk_file = output.file};
}

std::int32_t article_total() { return db::progress_total(DBMGRecord::archive_code); }

} // namespace

/// The labels one below the other, a separator between two of a page, a new page where no separator fits any more.
class ShopLabelSheet {
public:
    // The print begins in this constructor. When it does not start, the layout is left alone and
    // started() tells the caller.
    ShopLabelSheet(ShopLabelType type, std::int32_t total, const LabelOutput& output)
        : print_({.report = labels_report, .layout = layout_of(type), .total = total, .target = target_of(output)}),
          band_(band_of(type)) {
        // The bar code picture draws from the filler band: it is the label's.
        if (print_.started())
            PMSetLayoutBands(print_.layout(), keep_band, keep_band, band_, -1);
    }

    ReportPrint& print() { return print_; }
    bool started() const { return print_.started(); }

    /// ER_PRINT_CANCELLED once the user has cancelled.
    ErrorCode label(const DBMGRecord& article, const Text<40>& text) {
        // The article fills the band first, and the user's text and the bar code are written after
        // it, so that the fill cannot replace them.
        print_.fill(band_, ConstRecordDescriptor(article));
        const RecordDescriptor band = print_.record(band_);
        set_value_by_code(band, "TEET"_cc, text);
        set_value_by_code(band, "CODE"_cc,
                          Text<16>(label_code(label_barcode_settings(), ConstRecordDescriptor(article))));
        // The first label of a page has no separator above it. Later ones get a separator where it
        // fits; otherwise a new page begins and the label goes out as its first.
        if (on_page_ > 0) {
            const std::array<FourCharCode, 1> separator = {separator_band};
            // A count that fails is handled like a lack of room, with a new page.
            const ErrorCode fitting = PMCountBandsFitting(print_.job(), separator);
            if (fitting.succeeded() && fitting.value() > 0) {
                if (!print_.print(separator_band))
                    return ER_PRINT_CANCELLED;
            } else {
                if (!print_.new_page())
                    return ER_PRINT_CANCELLED;
                on_page_ = 0;
            }
        }
        if (!print_.print(band_))
            return ER_PRINT_CANCELLED;
        // Counted only once the band has printed, so a label stopped by a cancel is in neither
        // number.
        ++on_page_;
        ++labels_;
        return ok;
    }

    int labels() const { return labels_; }

private:
    ReportPrint print_;
    FourCharCode band_;
    // Labels on the current page; zero means that no separator is due.
    int on_page_ = 0;
    int labels_ = 0;
};

namespace {

/// Below the lower bound or above the upper one, over the bound's length; a blank bound does not limit.
template <std::size_t N>
bool outside(const Text<N>& value, const Text<N>& from, const Text<N>& to) {
    // Both bounds are inclusive. Codes compare as text, not as numbers: "10" comes before "9".
    if (!from.is_blank() && value.view() < from.view())
        return true;
    return !to.is_blank() && value.view() > to.view();
}

// Slots 1 to 3 become indexes 0 to 2, and any other number falls back to the first supplier. The
// reference points into the article and lasts no longer than it does.
const ArticleSupplier& current_supplier(const DBMGRecord& article) {
    const int slot = article.active_supplier.get();
    return article.suppliers[slot >= 1 && slot <= 3 ? static_cast<std::size_t>(slot - 1) : 0];
}

/// The code that the company prints as bar code is blank: the label would have no symbol.
bool lacks_printed_code(const DBMGRecord& article) {
    const int printed = label_barcode_settings().printed_code;
    switch (printed) {
        case 1: return article.barcode.is_blank();
        case 2: return article.code.is_blank();
        case 3: return article.alternative_code.is_blank();
        // Any other setting keeps no article out.
        default: return false;
    }
}

// Walks the article archive in the chosen order. The constructor picks the key and, where the
// order has a matching lower bound, the starting point; taken() then checks every bound again,
// because the start covers one of them at most.
class ShopLabelScan {
public:
    ShopLabelScan(const ShopLabelSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions) {
        switch (selection.order) {
            // The selection has no range of descriptions, so this order reads from the beginning
            // of the archive.
            case ShopLabelOrder::Description: articles_.emplace(ArticleKey::by_description); break;
            case ShopLabelOrder::Category:
                articles_.emplace(ArticleKey::by_category_and_code);
                if (!selection.from_category.is_blank())
                    articles_->from(ArticleKey::by_category_and_code(selection.from_category));
                break;
            default:
                articles_.emplace(ArticleKey::by_code);
                if (!selection.from_code.is_blank())
                    articles_->from(ArticleKey::by_code(selection.from_code));
                break;
        }
    }

    /// ok at the end, ER_PRINT_CANCELLED, or the failure of the scan.
    ErrorCode run(ShopLabelSheet& sheet) {
        std::int32_t counter = 0;
        while (const DBMGRecord* article = articles_->next()) {
            sheet.print().progress(++counter);
            if (sheet.print().cancelled())
                break;
            // Only in code order does a code past the upper bound mean that the rest are past it
            // too. In the other orders a lower code may still follow, so the scan goes on and
            // taken() skips the article.
            if (selection_.order == ShopLabelOrder::Code && !selection_.to_code.is_blank() &&
                article->code.view() > selection_.to_code.view())
                break;
            if (!taken(*article))
                continue;
            if (const ErrorCode printed = sheet.label(*article, selection_.label_text); printed.failed()) {
                (void)articles_->status();
                return printed;
            }
        }
        // A failure of the scan comes before a cancel.
        TRY(articles_->status());
        return sheet.print().cancelled() ? ER_PRINT_CANCELLED : ok;
    }

private:
    bool taken(const DBMGRecord& article) const {
        if (outside(article.code, selection_.from_code, selection_.to_code))
            return false;
        if (outside(article.category, selection_.from_category, selection_.to_category))
            return false;
        if (outside(current_supplier(article).code, selection_.from_supplier, selection_.to_supplier))
            return false;
        if (article.type.get() == ArticleType::Kit || lacks_printed_code(article))
            return false;
        if (!match_record_filter(DBMGRecord::archive_code, bytes_of(article), conditions_))
            return false;
        // Unless every format is wanted, the card's format must be the type's number less one: for
        // Medium, type 3, the card must hold 2.
        return selection_.every_format || article.label_format.get() == format_of(selection_.type);
    }

    // Held by reference, so the selection must outlive the scan; in print_shop_labels it does,
    // being the caller's argument.
    const ShopLabelSelection& selection_;
    ByteView conditions_;
    // Optional because the key is known only inside the constructor's switch. Every branch fills
    // it, so run() can use it without a test.
    std::optional<db::Scan<DBMGRecord>> articles_;
};

// A failure other than a cancel is told to the user and closes the print without a footer; success
// and cancel both go through finish().
PrintOutcome ended(ReportPrint& print, ErrorCode printed) {
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, labels_report);
        (void)print.finish_without_footer();
        return PrintOutcome::Failed;
    }
    return print.finish();
}

} // namespace

ShopLabelRun print_shop_labels(const ShopLabelSelection& selection, ByteView conditions, const LabelOutput& output) {
    // "Abbinato" pairs labels on a label printer of its own, which this print does not drive.
    if (selection.type == ShopLabelType::Paired)
        return {};
    ShopLabelSheet sheet(selection.type, article_total(), output);
    if (!sheet.print().started())
        return {.outcome = sheet.print().outcome()};
    ShopLabelScan scan(selection, conditions);
    const ErrorCode printed = scan.run(sheet);
    // Labels already printed are counted even when the run was cancelled or failed.
    return {.outcome = ended(sheet.print(), printed), .labels = sheet.labels()};
}

// The caller gives the progress total, since only it knows how many articles it will feed.
ShopLabelJob::ShopLabelJob(std::int32_t total, const LabelOutput& output)
    : sheet_(std::make_unique<ShopLabelSheet>(ShopLabelType::Small, total, output)) {}

ShopLabelJob::~ShopLabelJob() {
    // Cancelled: the page ends without its footer.
    if (!finished_ && started())
        (void)sheet_->print().finish_without_footer();
}

bool ShopLabelJob::started() const { return sheet_->started(); }

int ShopLabelJob::labels() const { return sheet_->labels(); }

// The code alone decides here: the tests of ShopLabelScan::taken do not apply, and the label
// carries no text of the user's.
ErrorCode ShopLabelJob::print_label(const Text<16>& code) {
    DBMGRecord article{};
    // A row whose article is gone gets no label; a failed read has been told to the user.
    if (db::value_or_reported(db::find(article, ArticleKey::by_code, code)) <= 0)
        return ok;
    return sheet_->label(article, {});
}

PrintOutcome ShopLabelJob::finish() {
    // Marks the job as ended, so that the destructor does not end the print a second time.
    finished_ = true;
    return sheet_->print().finish();
}

ShopLabelRun print_movement_shop_labels(const std::vector<Text<16>>& articles, const LabelOutput& output) {
    // The total is at least 1, even for an empty list, and includes the rows with a blank code
    // that the loop passes over.
    ShopLabelJob job(static_cast<std::int32_t>(std::max<std::size_t>(articles.size(), 1)), output);
    if (!job.started())
        return {};
    for (const Text<16>& code : articles) {
        if (code.is_blank())
            continue;
        if (const ErrorCode printed = job.print_label(code); printed.failed()) {
            if (printed != ER_PRINT_CANCELLED)
                report_error(printed, labels_report);
            // Leaving without finish() lets the job's destructor end the print without a footer;
            // the count is read before that happens.
            return {.outcome = PrintOutcome::Cancelled, .labels = job.labels()};
        }
    }
    return {.outcome = job.finish(), .labels = job.labels()};
}
