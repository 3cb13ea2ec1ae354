/*
 * Prints the article lists of the warehouse along two paths that share their start, their article
 * walk and their category subtotals. WarehouseList takes its figures from the progressive block of
 * each article, for the lists against minimum and maximum, the stock list and the valuation at
 * average and last cost. LifoFifoList instead feeds the movement rows of each article through a
 * LayerValuation and can store the result in the article. In both, run opens the print, calls
 * start_run to fill the ListRun, walks the articles, closes the last category and prints the grand
 * total where there is one. A print call that answers false means cancelled and ends the walk.
 */
#include "app/warehouse/reports/warehouse_lists.h"

#include "app/archives/articles.h"
#include "app/print/print_front.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/reports/inventory_file.h"
#include "app/warehouse/reports/stock_at_date.h"
#include "app/warehouse/reports/stock_reports.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "records/ledger/dbcf.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "records/rules/stock_valuation.h"
#include "records/tables/tbai.h"
#include "records/tables/tbct.h"
#include "resources/warehouse/stock_reports.h"

#include <functional>
#include <optional>

namespace {

constexpr FourCharCode report_code = "LIMG"_cc;

struct ListBands {
    FourCharCode layout, detail;
};

// The layout is needed when the print opens and the detail band at each line, so both come from
// one place. A kind outside the enumeration gets the bands of the below-minimum list.
ListBands bands_of(ArticleListKind kind) {
    switch (kind) {
        case ArticleListKind::BelowMinimum: return {"LISS"_cc, "ROSS"_cc};
        case ArticleListKind::Stock: return {"LIGI"_cc, "ROGI"_cc};
        case ArticleListKind::Valuation: return {"LIVA"_cc, "ROVL"_cc};
        case ArticleListKind::AboveMaximum: return {"L2SS"_cc, "R2SS"_cc};
    }
    return {"LISS"_cc, "ROSS"_cc};
}

bool is_listed(const DBMGRecord& article) {
    return article.type.get() == ArticleType::Standard && article.is_stocked.get() == YesNo::Yes;
}

// The LIFO and FIFO list asks this too, so its selection has to carry the Valuation kind for
// totals only and subtotals to take effect.
bool totals_only(const WarehouseListSelection& selection) {
    return selection.kind == ArticleListKind::Valuation && selection.layout == ValuationLayout::TotalsOnly;
}

// Totals only gives subtotals just when the articles were asked for in a category order: with
// ByDescription it leaves the grand total alone, with ByCategoryAndCode it prints one total per
// category before it.
bool with_subtotals(const WarehouseListSelection& selection) {
    if (selection.kind != ArticleListKind::Valuation)
        return false;
    const ArticleOrder order = selection.range.order;
    return selection.layout == ValuationLayout::CategorySubtotals ||
           (totals_only(selection) &&
            (order == ArticleOrder::ByCategoryAndCode || order == ArticleOrder::ByCategoryAndDescription));
}

/// Subtotals go by category: in the order of category and description when that was asked, else of category and
/// code.
ArticleRange walked_range(const WarehouseListSelection& selection) {
    // CategoryTotals prints whenever the category changes, so the articles of one category must
    // come one after the other; in another order the same category would be totalled several
    // times. The change is made on a copy, and the selection keeps the order that was asked.
    ArticleRange range = selection.range;
    if (with_subtotals(selection) && range.order != ArticleOrder::ByCategoryAndDescription)
        range.order = ArticleOrder::ByCategoryAndCode;
    return range;
}

bool is_zero(const AmountPair& pair) { return pair.first.is_zero() && pair.second.is_zero(); }

/// The half of a pair in the selected year's currency.
const Amount& current_half(const CompanyRules& rules, const AmountPair& pair) {
    return get_selected_year_currency(rules) == AccountCurrency::Lire ? pair.first : pair.second;
}

/// A value whose half in the current currency is below zero shows as zero.
AmountPair shown_value(const CompanyRules& rules, const AmountPair& value) {
    // Only the current half is tested, but both halves are cleared together, so a line never shows
    // one currency without the other.
    return current_half(rules, value).is_negative() ? AmountPair{} : value;
}

// The result of the find is dropped, so a category that is not in the table does not stop the list
// and its total is still printed.
Text<40> category_title(const Text<6>& category) {
    TBCTRecord title{};
    (void)db::value_or_reported(db::find(title, ProductCategoryKey::by_code, category));
    return title.description;
}

/// Shows the message with the codes it concerns below it, twenty at most.
void tell_codes(ErrorCode message, const std::vector<std::string>& codes) {
    std::string text = message_text(message);
    // The first code starts a new line and the others follow after commas. With 23 codes the first
    // twenty are shown and then the dots.
    for (std::size_t i = 0; i < codes.size() && i < 20; ++i)
        text += (i == 0 ? "\r" : ", ") + codes[i];
    if (codes.size() > 20)
        text += ", ...";
    (void)show_message_box(text, 1, ButtonSet::Error);
}

/// What every list reads once at its start.
struct ListRun {
    // Rules and year are taken when the list object is built; the other members are filled by
    // start_run, which has to succeed before they are used.
    CompanyRules rules = company_rules();
    FiscalYear year = session().fiscal_year;
    DayNumber take_over;
    DayNumber day; ///< of the list
    DepositClasses classes;
    Text<2> warehouse;
    // Handed to block_at for each article of the walk, so one set of lookups serves the whole
    // list.
    PostingLookups lookups;
};

ErrorCode start_run(const WarehouseListSelection& selection, ListRun& run) {
    SessionArea& area = session();
    // The status is brought up to date first, because stock_list_day below works from it.
    TRY(QRMUpdate_Local_Systatus(area.status));
    DepositTitleTable titles{};
    load_deposit_titles(titles);
    run.classes = classes_of(titles);
    run.take_over = stock_take_over_day();
    // The list cannot be dated before the take-over: with a take-over on 1 January and an
    // until-day of 15 December before it, the day is 1 January. This day goes into the header and
    // the stored valuation, while the figures are still asked for with the until-day as selected.
    if (selection.until.is_set())
        run.day = std::max(selection.until, run.take_over);
    else
        run.day = stock_list_day(area.status, run.year);
    run.warehouse = warehouse_code(TRY_VALUE(db::reference_warehouse()));
    return ok;
}

/// Hands `visit` a copy of each article of the selection's range that the list takes and the conditions pass, with
/// its id, moving the progress on. The walk ends when the print is cancelled, when `visit` fails, or when it answers
/// false; the print's cancelling is then the answer.
ErrorCode walk_listed_articles(ReportPrint& print, const WarehouseListSelection& selection, ByteView conditions,
                               const std::function<ErrorOr<bool>(DBMGRecord& article, RecordId id)>& visit) {
    ArticleWalk walk(walked_range(selection));
    while (const DBMGRecord* found = walk.next()) {
        // Progress counts the articles read, not those listed, so it also moves through long
        // stretches that the filter drops.
        print.progress(walk.read());
        if (print.cancelled())
            break;
        if (!is_listed(*found) || !match_record_filter(DBMGRecord::archive_code, bytes_of(*found), conditions))
            continue;
        // The walk hands out a const record, while the visitor may change the one it gets, hence
        // the copy.
        DBMGRecord article = *found;
        const ErrorOr<bool> goes_on = visit(article, walk.id());
        // The status of the walk is taken and dropped, so that the error of the visitor is the one
        // returned.
        if (goes_on.failed()) {
            (void)walk.status();
            return goes_on.error();
        }
        // False is not an error by itself: the walk ends, and the answer is ER_PRINT_CANCELLED
        // only if the print says it was cancelled.
        if (!goes_on.value())
            break;
    }
    TRY(walk.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

/// The subtotal of the category being listed, printed when the category changes.
class CategoryTotals {
public:
    CategoryTotals(FourCharCode band, bool active) : band_(band), active_(active) {}

    /// Prints the total of the category before, when the article opens another one. False once cancelled.
    bool enter(ReportPrint& print, const Text<6>& category) {
        // started_ is tested as well, because a first article with a blank category would
        // otherwise match the untouched category_ and never open it.
        if (!active_ || (started_ && category == category_))
            return true;
        // The old total has to be printed before the category and the sums are replaced. For
        // articles of categories A, A, B the first call opens A, the second does nothing, the
        // third prints A and opens B, and the final close prints B.
        const bool printed = close(print);
        category_ = category;
        started_ = true;
        printed_ = false;
        first_ = {};
        second_ = {};
        return printed;
    }
    // Call it after enter for the same article: enter clears the sums when the category changes,
    // so amounts added before it would land in the previous category's total.
    void add(const CompanyRules& rules, const AmountPair& first, const AmountPair& second) {
        add_amount_pair(rules, first, first_);
        add_amount_pair(rules, second, second_);
        printed_ = true;
    }
    /// The last category's total, once an article of it was listed.
    bool close(ReportPrint& print) {
        // printed_ keeps a category that was opened but never added to from printing an empty
        // total. Nothing to print answers true, since false is kept for cancelling.
        if (!active_ || !started_ || !printed_)
            return true;
        // Both lists fill this one record: in the LIFO and FIFO list last_value carries the LIFO
        // value and average_value the FIFO value.
        const bands::liva::Rtct line{
            .category = category_, .title = category_title(category_), .last_value = first_, .average_value = second_};
        // Marks the category as closed, so a second close prints nothing.
        started_ = false;
        return print.band(band_, ConstRecordDescriptor(line));
    }

private:
    FourCharCode band_;
    bool active_;
    bool started_ = false;
    bool printed_ = false;
    Text<6> category_;
    AmountPair first_, second_;
};

/// The file of the stock list when its from-code asks for it; the from-code keeps its role as the lower bound.
void open_inventory_file(const WarehouseListSelection& selection, const ListRun& run,
                         std::optional<InventoryFile>& file) {
    if (selection.kind != ArticleListKind::Stock ||
        !selection.range.from_code.view().starts_with(inventory_file_trigger))
        return;
    const TBUTRecord& company = session().company;
    const InventoryCompany header{.name = std::string(company.name.trimmed()),
                                  .address = std::string(company.address.trimmed()),
                                  .postcode = std::string(company.postcode.trimmed()),
                                  .town = std::string(company.town.trimmed()),
                                  .province = std::string(company.province.trimmed()),
                                  .day = run.day};
    file.emplace();
    // When the file cannot be created the optional is emptied again and the user is told; the list
    // itself is still printed, and the later steps test file_ before using it.
    if (file->open(program_folder().with_name(inventory_file_name(DTNow())), header).failed()) {
        file.reset();
        (void)show_message_by_code(msg::inventory_file_not_created);
    }
}

std::string maker_of(const DBMGRecord& article) {
    // The producer comes first and the first supplier stands in when it is blank. The name is cut
    // to 22 characters; with no code, or a code that finds no party, the maker is empty.
    const Text<6>& code = article.producer.is_blank() ? article.suppliers[0].code : article.producer;
    DBCFRecord party{};
    if (code.is_blank() || db::value_or_reported(db::find(party, PartyKey::by_code, code)) == 0)
        return {};
    return std::string(party.name.view().substr(0, 22));
}

InventoryArticle inventory_article(const DBMGRecord& article, const Quantity& stock) {
    InventoryArticle entry{.code = std::string(article.code.view()),
                           .barcode = std::string(article.barcode.view()),
                           .description = std::string(article.description.view()),
                           .unit = std::string(article.unit.view()),
                           .maker = maker_of(article),
                           .stock = stock,
                           .price = article.sale_price.second};
    TBAIRecord vat{};
    // Without a VAT code, or with one that is not found, vat_rate keeps its initial value and the
    // article still goes into the file.
    if (!article.vat_code.is_blank() &&
        db::value_or_reported(db::find(vat, VatCodeKey::by_code, article.vat_code)) != 0)
        entry.vat_rate = vat.rate;
    return entry;
}

// Holds the selection by reference and the conditions as a view, so both must outlive the object;
// print_warehouse_list builds it for a single call to run.
class WarehouseList {
public:
    WarehouseList(const WarehouseListSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), bands_(bands_of(selection.kind)),
          categories_("RTCT"_cc, with_subtotals(selection)) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    ErrorCode print_articles(ReportPrint& print);
    /// The article's line, when it belongs in the list; false once cancelled.
    bool print_article(ReportPrint& print, DBMGRecord& article, const ProgressiveBlock& block);
    bool print_valuation(ReportPrint& print, const DBMGRecord& article, const ProgressiveBlock& block,
                         const Quantity& stock);

    const WarehouseListSelection& selection_;
    ByteView conditions_;
    ListBands bands_;
    ListRun run_;
    CategoryTotals categories_;
    // The grand total of the valuation; the other kinds leave it empty and do not print it.
    bands::liva::Fova total_{};
    std::optional<InventoryFile> file_;
};

PrintOutcome WarehouseList::run(const std::string& tab_separated_file) {
    ReportPrint print({.report = report_code,
                       .layout = bands_.layout,
                       .total = db::progress_total(DBMGRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    // The run data is read only after the print has started, so a print that does not start costs
    // no reads and creates no inventory file.
    if (!print.started())
        return print.outcome();
    if (const ErrorCode started = start_run(selection_, run_); started.failed()) {
        report_error(started, report_code);
        return PrintOutcome::Failed;
    }
    FourCharCode header = page_header_band;
    // Totals only has a page header of its own. The layout is given the band before the first
    // header is printed.
    if (totals_only(selection_)) {
        header = "HVST"_cc;
        PMSetLayoutBands(print.layout(), header, keep_band, keep_band, -1);
    }
    print.header(header, ConstRecordDescriptor(bands::liva::Hdvl{.day = run_.day}));
    // Comes after start_run, because the head of the file carries the day of the list.
    open_inventory_file(selection_, run_, file_);
    const ErrorCode printed = print_articles(print);
    // Cancelling is not treated as a failure here: it goes on to finish, whose outcome then
    // decides what becomes of the file.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        if (file_)
            file_->discard();
        return PrintOutcome::Failed;
    }
    // The order matters: the last category has no following article to close it, so it is closed
    // here, ahead of the grand total. For lists without subtotals close prints nothing and answers
    // true.
    if (!print.cancelled() && categories_.close(print) && selection_.kind == ArticleListKind::Valuation)
        (void)print.band("FOVA"_cc, ConstRecordDescriptor(total_));
    const PrintOutcome outcome = print.finish();
    if (file_) {
        // A list that did not end would leave a file that lacks its last articles.
        if (outcome != PrintOutcome::Completed)
            file_->discard();
        else if (file_->finish().failed())
            (void)show_message_by_code(msg::inventory_file_not_created);
        else if (!file_->left_out().empty())
            tell_codes(msg::inventory_file_articles_left_out, file_->left_out());
    }
    return outcome;
}

ErrorCode WarehouseList::print_articles(ReportPrint& print) {
    return walk_listed_articles(print, selection_, conditions_, [&](DBMGRecord& article, RecordId) -> ErrorOr<bool> {
        ProgressiveBlock* block = nullptr;
        // block_at points block at the progressives to use for the until-day, the year and the
        // reference warehouse; its failure ends the whole list.
        TRY(block_at(run_.rules, article, selection_.until, run_.take_over, run_.year, run_.warehouse, block,
                     &run_.lookups));
        return print_article(print, article, *block);
    });
}

bool WarehouseList::print_article(ReportPrint& print, DBMGRecord& article, const ProgressiveBlock& block) {
    const CompanyRules& rules = run_.rules;
    const Quantity stock = compute_stock_quantity(rules, block);
    const Quantity available = sum_qty_by_deposit_class(rules, run_.classes, block.in_deposit, 1, 30)[1];
    switch (selection_.kind) {
        case ArticleListKind::BelowMinimum: {
            // The comparison is strict and goes by the available quantity, not by the stock: with
            // a minimum of 10, an availability of 10 is left out and 9 is listed.
            if (!(available < article.minimum_stock))
                return true;
            bands::liss::Ross line{};
            FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(line));
            line.stock = stock;
            line.available = available;
            return print.band(bands_.detail, ConstRecordDescriptor(line));
        }
        case ArticleListKind::AboveMaximum: {
            // A maximum of zero counts like any other, so such an article is listed as soon as
            // something is available.
            if (!(available > article.maximum_stock))
                return true;
            bands::l2ss::R2ss line{};
            FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(line));
            line.stock = stock;
            line.available = available;
            return print.band(bands_.detail, ConstRecordDescriptor(line));
        }
        case ArticleListKind::Stock: {
            // Only a stock of exactly zero is left out; one below zero is always listed.
            if (stock.is_zero() && !selection_.with_zero)
                return true;
            bands::ligi::Rogi line{};
            FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(line));
            line.opening = block.opening_stock.quantity;
            line.purchases = block.purchases.quantity;
            line.other_loads = block.other_loads.quantity;
            line.sales = block.sales.quantity;
            line.other_unloads = block.other_unloads.quantity;
            line.stock = stock;
            // The mark goes by availability, so a line can carry it although its printed stock is
            // above the minimum.
            line.mark = Text<1>(available < article.minimum_stock ? "*" : " ");
            // The file gets just the articles that the list shows, so zero stocks enter it only
            // when they were asked for.
            if (file_)
                file_->write(inventory_article(article, stock));
            return print.band(bands_.detail, ConstRecordDescriptor(line));
        }
        case ArticleListKind::Valuation: return print_valuation(print, article, block, stock);
    }
    return true;
}

bool WarehouseList::print_valuation(ReportPrint& print, const DBMGRecord& article, const ProgressiveBlock& block,
                                    const Quantity& stock) {
    if (stock.is_zero() && !selection_.with_zero)
        return true;
    const CompanyRules& rules = run_.rules;
    const AmountPair average = compute_average_cost(rules, block, AverageCostOptions::WithOpeningStock);
    // The last cost falls back on the average cost and then on the current supplier's price, each
    // time only if both halves are zero. With no last cost, no average and a supplier price of 4,
    // a stock of 10 has a last value of 40, while its average value stays zero.
    AmountPair last = block.last_cost;
    if (is_zero(last))
        last = average;
    if (is_zero(last))
        last = current_supplier(article).price;
    bands::liva::Rovl line{};
    FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(line));
    line.stock = stock;
    line.average_cost = average;
    line.last_cost = last;
    // A stock below zero is worth nothing.
    if (stock.is_positive()) {
        // For a stock of -3 the line shows -3 and both costs, with the two values left at zero
        // from the initialisation, so it does not lower the totals.
        line.average_value = calc_pair_times_quantity(rules, stock, average);
        line.last_value = calc_pair_times_quantity(rules, stock, last);
    }
    add_amount_pair(rules, line.last_value, total_.last_value);
    add_amount_pair(rules, line.average_value, total_.average_value);
    // enter prints the previous category's total, so it must precede both the adding and this
    // article's line.
    if (!categories_.enter(print, article.category))
        return false;
    categories_.add(rules, line.last_value, line.average_value);
    // The article is already in the sums at this point; only its line is left out.
    if (totals_only(selection_))
        return true;
    return print.band(bands_.detail, ConstRecordDescriptor(line));
}

// ---- LIFO and FIFO over the movement rows ----

class LifoFifoList {
public:
    LifoFifoList(const WarehouseListSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), categories_("RCT2"_cc, with_subtotals(selection)) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    ErrorCode print_articles(ReportPrint& print);
    /// One article's layers and line; false once cancelled.
    ErrorCode print_article(ReportPrint& print, const DBMGRecord& article, RecordId id);
    // The layers are printed in the standard layout alone; with subtotals or totals only the
    // detail choice has no effect.
    bool with_detail() const { return selection_.detail && selection_.layout == ValuationLayout::Standard; }
    ErrorCode store_valuation(RecordId id, const Quantity& stock, const AmountPair& fifo);

    const WarehouseListSelection& selection_;
    ByteView conditions_;
    ListRun run_;
    CategoryTotals categories_;
    bands::liva::Folf total_{};
    // Codes of the articles whose valuation could not be written, gathered during the walk and
    // told once at the end.
    std::vector<std::string> not_stored_;
};

PrintOutcome LifoFifoList::run(const std::string& tab_separated_file) {
    ReportPrint print({.report = report_code,
                       .layout = "LIVA"_cc,
                       .total = db::progress_total(DBMGRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    if (const ErrorCode started = start_run(selection_, run_); started.failed()) {
        report_error(started, report_code);
        return PrintOutcome::Failed;
    }
    PrintLayout& layout = print.layout();
    // The layout is the same as that of the cost valuation, so its header and detail bands are
    // replaced before the first header is printed.
    PMSetLayoutBands(layout, "HDLF"_cc, keep_band, "RVLF"_cc, -1);
    print.header("HDLF"_cc, ConstRecordDescriptor(bands::liva::Hdvl{.day = run_.day}));
    const ErrorCode printed = print_articles(print);
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return PrintOutcome::Failed;
    }
    // Last category, ruling line, grand total: each step runs only if the one before it was not
    // cancelled, and totals only goes without the ruling line.
    if (!print.cancelled() && categories_.close(print) && (totals_only(selection_) || print.print("LIN1"_cc)))
        (void)print.band("FOLF"_cc, ConstRecordDescriptor(total_));
    const PrintOutcome outcome = print.finish();
    // Told after a cancelled list too, because valuations are written article by article and those
    // committed before the cancel stay.
    if (!not_stored_.empty())
        tell_codes(msg::article_valuation_not_written, not_stored_);
    return outcome;
}

ErrorCode LifoFifoList::print_articles(ReportPrint& print) {
    return walk_listed_articles(print, selection_, conditions_, [&](DBMGRecord& article, RecordId id) -> ErrorOr<bool> {
        // Cancelling comes back from print_article as an error and leaves the walk through TRY, so
        // the visitor itself never answers false.
        TRY(print_article(print, article, id));
        return true;
    });
}

ErrorCode LifoFifoList::print_article(ReportPrint& print, const DBMGRecord& article, RecordId id) {
    const CompanyRules& rules = run_.rules;
    using Key = StockMovementRowKey;
    const Stored<FiscalYear> year = run_.year;
    // The key holds article, year and day in that order, so the two bounds select one article's
    // rows of the year up to the until-day, or all of that year's rows without one.
    const DayNumber last = selection_.until.is_set() ? selection_.until : last_day_number;
    db::Scan<DBRMRow> rows(Key::by_article, db::KeyRange{Key::by_article(article.code, year, DayNumber(0)),
                                                         Key::by_article(article.code, year, last)});
    // The layers depend on the order in which loads and unloads are fed, which here is the order
    // of the key by article.
    LayerValuation valuation(rules);
    std::vector<bands::liva::Rvlf> layers;
    RecordId head_id = 0;
    DBMVRecord head{};
    bool head_found = false;
    while (const DBRMRow* row = rows.next()) {
        if (has(row->flags.get(), MovementRowFlags::ThirdPartyGoods))
            continue;
        // The movement is read only when it differs from that of the row before: rows of movements
        // 7, 7, 9 cost two reads.
        if (row->head.master != head_id) {
            head_id = row->head.master;
            const ErrorCode read = db::read(head, head_id);
            // ER_NO_KEY means that the movement is gone, which the list tolerates; another failure
            // ends it.
            if (read.failed() && read != ER_NO_KEY) {
                (void)rows.status();
                return read;
            }
            head_found = read.succeeded();
        }
        // A row whose movement is gone cannot say whether it loads or unloads: it is left out.
        if (!head_found)
            continue;
        // Only plain loads and unloads enter the valuation; rows of other types change neither the
        // stock nor the layers.
        const MovementType type = head.type.get();
        const MovementLayer* layer = nullptr;
        if (type == MovementType::Load)
            layer = &valuation.load(row->fiscal_quantity, row->fiscal_unit_value);
        else if (type == MovementType::Unload)
            layer = &valuation.unload(row->fiscal_quantity);
        else
            continue;
        // The figures are copied out while layer points at this row's result. Only the copies have
        // negative values cleared; the valuation goes on from its own.
        if (with_detail())
            layers.push_back({.day = row->date,
                              .loaded = layer->loaded,
                              .unloaded = layer->unloaded,
                              .stock = layer->stock,
                              .unit_value = layer->unit_value,
                              .lifo = shown_value(rules, layer->lifo),
                              .fifo = shown_value(rules, layer->fifo)});
    }
    TRY(rows.status());
    // An article without a usable row is left out even when zero stocks are asked for, and its
    // stored valuation is not touched.
    if (valuation.empty())
        return ok;
    const MovementLayer& final = valuation.last();
    const bands::liva::Rlft line{.code = article.code,
                                 .description = Text<32>(article.description.view().substr(0, 32)),
                                 .stock = final.stock,
                                 .lifo = shown_value(rules, final.lifo),
                                 .fifo = shown_value(rules, final.fifo)};
    // With detail an article that ends at zero is still printed, since its movements are of
    // interest. Without detail it is dropped here, before the storing step, unless zero stocks
    // were asked for.
    if (!with_detail() && final.stock.is_zero() && !selection_.with_zero)
        return ok;
    // Has to come before the article's first band, so that the total of the previous category is
    // printed above it.
    if (!categories_.enter(print, article.category))
        return ER_PRINT_CANCELLED;
    if (with_detail()) {
        if (!print.band("RVLM"_cc,
                        ConstRecordDescriptor(bands::liva::Rvlm{.code = line.code, .description = line.description})))
            return ER_PRINT_CANCELLED;
        for (const bands::liva::Rvlf& layer : layers)
            if (!print.band("RVLF"_cc, ConstRecordDescriptor(layer)))
                return ER_PRINT_CANCELLED;
    }
    if (!totals_only(selection_)) {
        if (with_detail() && !print.print("LIN1"_cc))
            return ER_PRINT_CANCELLED;
        if (!print.band("RLFT"_cc, ConstRecordDescriptor(line)))
            return ER_PRINT_CANCELLED;
    }
    // Reached only once the article's bands are printed, so a cancel among them leaves it
    // unstored. A failed write is noted and the list goes on. The FIFO value stored is the one
    // shown, with a negative one already cleared.
    if (selection_.update_articles && store_valuation(id, final.stock, line.fifo).failed())
        not_stored_.push_back(std::string(article.code.trimmed()));
    // The totals add up the values as shown, so they agree with the printed lines.
    add_amount_pair(rules, line.lifo, total_.lifo);
    add_amount_pair(rules, line.fifo, total_.fifo);
    categories_.add(rules, line.lifo, line.fifo);
    return ok;
}

/// The list's day, the final stock and the FIFO value into the article's valuation of the year; read and written in
/// one transaction, so that the article's other figures stay as others post them.
ErrorCode LifoFifoList::store_valuation(RecordId id, const Quantity& stock, const AmountPair& fifo) {
    // A failing read or put returns before commit, so the change is not committed.
    db::Transaction transaction;
    const Warehouse warehouse = warehouse_from_code(run_.warehouse.view());
    DBMGRecord article;
    TRY(db::read(article, id, warehouse));
    // Entry 1 belongs to the previous year and entry 0 to the year in course; the list's own year
    // decides, not the until-day.
    FifoValue& entry = article.fifo[run_.year == FiscalYear::Previous ? 1 : 0];
    entry.date = run_.day;
    entry.quantity = stock;
    entry.value = fifo;
    TRY(db::put(article, id, warehouse));
    return transaction.commit();
}

} // namespace

PrintOutcome print_warehouse_list(const WarehouseListSelection& selection, ByteView conditions,
                                  const std::string& tab_separated_file) {
    // The object lives only for this call, so the references it keeps to the arguments stay valid
    // throughout.
    return WarehouseList(selection, conditions).run(tab_separated_file);
}

PrintOutcome print_warehouse_list_lifo_fifo(const WarehouseListSelection& selection, ByteView conditions,
                                            const std::string& tab_separated_file) {
    return LifoFifoList(selection, conditions).run(tab_separated_file);
}
