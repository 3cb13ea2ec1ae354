/*
 * Prints the valuation of the final stock and, when asked, closes the valued year behind it.
 * FinalStockReport scans the inventory records, values each by the selected method and sums the
 * printed ones into two totals, the method's and the LIFO one. The closing follows only a
 * completed print, with its checks passed and the user's consent. In one transaction it then
 * generates the opening stock movements, drops inventory years that no longer fit and records the
 * year as valued. Years are worked out from the session's status, so it is refreshed before they
 * are read and again after the commit.
 */
#include "app/warehouse/inventory/final_stock_valuation.h"

#include "app/archives/business_tables.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/inventory/generated_movements.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "database/request.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/shell/cursors.h"
#include "records/core/tbma.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "records/rules/stock.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/inventory.h"

#include <array>
#include <memory>
#include <optional>

namespace {

constexpr FourCharCode report_code = "LIRF"_cc;
constexpr FourCharCode failure_tag = "FIAN"_cc;

const std::array<FourCharCode, 4> method_texts = {"RFLF"_cc, "RFFF"_cc, "RFPM"_cc, "RFUC"_cc};

/// The half of the pair in the currency of the selected year, which decides a comparison.
const Amount& current_half(const CompanyRules& rules, const AmountPair& pair) {
    return get_selected_year_currency(rules) == AccountCurrency::Lire ? pair.first : pair.second;
}

int first_inventory_year(const SystemStatus& status) {
    // The leading `::` calls the global function of the same name, which takes the stored year and
    // the rules; without it the call would look first at this one-parameter wrapper.
    return ::first_inventory_year(status.first_inventory_year.get(), company_rules());
}

bool causal_exists(const Text<4>& code) {
    TBCMRecord causal;
    // A blank code counts as missing without a lookup; otherwise a kind other than zero means that
    // the causal was found.
    return !code.is_blank() && get_tbcm_kind(code, &causal) != 0;
}

class FinalStockReport {
public:
    // The selection is held by reference, so it must outlive the report;
    // print_final_stock_valuation builds and runs the report in one expression, which keeps to
    // this.
    explicit FinalStockReport(const FinalStockSelection& selection) : selection_(selection), rules_(company_rules()) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    /// Whether the definitive update may follow the print; the last failing check is shown.
    bool check_update();
    ErrorCode print_articles(ReportPrint& print);
    bool print_article(ReportPrint& print, const DBINRecord& record, const FinalStockValuation& valuation);

    const FinalStockSelection& selection_;
    CompanyRules rules_;
    // Whether the closing is still to follow: set from check_update at the start of the run, and
    // withdrawn when the total turns out below the LIFO one.
    bool updating_ = false;
    int first_year_ = 0;
    int year_ = 0;
    int index_ = 0;
    AmountPair total_;
    AmountPair lifo_total_;
};

// Every check runs and a later refusal replaces an earlier one, so the user sees one message: with
// a closed date and the current fiscal year selected, it is the one about the year. A refusal
// stops the update alone, and the report is still printed.
bool FinalStockReport::check_update() {
    if (!selection_.definitive)
        return false;
    const SystemStatus& status = session().status;
    const CompanyFixedData& fixed = session().fixed_data;
    ErrorCode refused = ok;
    // A date equal to the last closed stock day passes; only an earlier or unset one is refused.
    if (!selection_.movements_date.is_set() || selection_.movements_date < status.last_closed_stock_day)
        refused = msg::final_stock_date_closed;
    if (!causal_exists(fixed.own_opening_stock_causal))
        refused = msg::own_opening_causal_missing;
    if (!causal_exists(fixed.held_opening_stock_causal))
        refused = msg::held_opening_causal_missing;
    if (session().fiscal_year == FiscalYear::Current)
        refused = msg::final_stock_on_current_year;
    if (refused.failed())
        (void)show_message_by_code(refused);
    return refused.succeeded();
}

PrintOutcome FinalStockReport::run(const std::string& tab_separated_file) {
    (void)QRMUpdate_Local_Systatus(session().status);
    (void)QRMUpdate_Local_CoFix(session().fixed_data);
    updating_ = check_update();
    first_year_ = first_inventory_year(session().status);
    year_ = year_to_value(first_year_, session().status.last_inventory_year.get());
    index_ = inventory_year_index(year_, first_year_);
    ReportPrint print({.report = report_code,
                       .total = db::progress_total(DBINRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    bands::lirf::Hdrf header{};
    header.year = static_cast<std::int16_t>(year_);
    // The method's number less one picks the text: 1 takes RFLF and 4 takes RFUC. A number outside
    // 1 to 4 would index past the array, so a new method needs its text here.
    header.method = Text<32>(program_text(method_texts[static_cast<std::size_t>(selection_.method) - 1]));
    print.header(header);
    const ErrorCode printed = print_articles(print);
    // A cancelled print is no error to report: it skips the footer and goes on to finish, which
    // gives the outcome.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return PrintOutcome::Failed;
    }
    if (printed.succeeded()) {
        bands::lirf::Forf footer{};
        footer.year = static_cast<std::int16_t>(year_);
        footer.total = total_;
        // A total below the LIFO one cannot be carried into the books as it stands.
        if (current_half(rules_, total_) < current_half(rules_, lifo_total_)) {
            // The warning is printed on a trial print too, while the message box appears only when
            // an update was about to follow. Equal totals raise neither.
            footer.warning = Text<60>(program_text("FORF"_cc));
            if (updating_) {
                (void)show_message_by_code(msg::final_stock_below_lifo);
                updating_ = false;
            }
        }
        (void)print.band("FORF"_cc, footer);
    }
    const PrintOutcome outcome = print.finish();
    if (outcome != PrintOutcome::Completed || !updating_)
        return outcome;
    // Answer 0 alone goes on to the closing.
    if (show_message_box(program_text("RFDE"_cc), 1, ButtonSet::NoYes) != 0)
        return outcome;
    // A failed closing is reported here but does not change the outcome, which speaks of the
    // print.
    if (const ErrorCode closed = close_final_stock_year(selection_.movements_date); closed.failed())
        report_error(closed, failure_tag);
    return outcome;
}

ErrorCode FinalStockReport::print_articles(ReportPrint& print) {
    db::Scan<DBINRecord> scan(InventoryDataKey::by_code);
    std::int32_t read = 0;
    while (const DBINRecord* found = scan.next()) {
        print.progress(++read);
        if (print.cancelled())
            break;
        const DBINRecord& record = *found;
        const FinalStockValuation valuation = value_final_stock(rules_, record.years, index_, selection_.method);
        // An article without layers has nothing to value: it gets no line and adds nothing to the
        // totals.
        if (valuation.layers.empty())
            continue;
        if (!print_article(print, record, valuation))
            break;
        // Added after the lines went out, so an article whose printing stopped is not counted. The
        // LIFO total is kept under every method, for the comparison in the footer.
        add_amount_pair(rules_, valuation.value(), total_);
        add_amount_pair(rules_, valuation.lifo(), lifo_total_);
    }
    // The scan gives null at its end and on a failure alike; its status tells them apart, and
    // comes before the cancellation.
    TRY(scan.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

/// LIFO and FIFO show every year of the layers, the first with the article; the other methods the valued year alone.
bool FinalStockReport::print_article(ReportPrint& print, const DBINRecord& record,
                                     const FinalStockValuation& valuation) {
    const bool layered = selection_.method == FinalStockMethod::Lifo || selection_.method == FinalStockMethod::Fifo;
    const bool single = valuation.layers.size() == 1;
    const Quantity& final_stock = valuation.layers.back().stock;
    // The later years' lines carry the article, so that each line of the tab-separated output names it.
    const std::optional<DBMGRecord> article =
        layered && !single ? db::find_coded(ArticleKey::by_code, record.code) : std::nullopt;
    // With three layers, LIFO and FIFO print 0, 1 and 2, while the other methods start at 2 and
    // print that one alone.
    for (std::size_t n = layered ? 0 : valuation.layers.size() - 1; n < valuation.layers.size(); ++n) {
        const ValuationLayer& layer = valuation.layers[n];
        const InventoryYear& year = record.years[static_cast<std::size_t>(layer.index)];
        const AmountPair unit_value =
            selection_.method == FinalStockMethod::LastCost ? layer.last_cost : layer.unit_value;
        // The layer's index counts from the first inventory year: with 2001 as the first, index 3
        // is 2004.
        const auto year_number = static_cast<std::int16_t>(first_year_ + layer.index);
        // Generic because RORF and ROR2 are distinct types that share these field names.
        const auto fill = [&](auto& line) {
            line.code = record.code;
            line.description = record.description;
            line.year = year_number;
            line.loaded = year.loaded;
            line.unloaded = year.unloaded;
            line.stock = layer.stock;
            line.unit_value = unit_value;
            line.value = layer.value;
        };
        if (n == 0 || !layered) {
            bands::lirf::Rorf line{};
            fill(line);
            // When more lines follow, this one leaves the final stock at its initial value and the
            // ROR2 lines carry it.
            if (single || !layered)
                line.final_stock = final_stock;
            if (!print.band("RORF"_cc, line))
                return false;
            continue;
        }
        bands::lirf::Ror2 line{};
        if (article)
            FVCopyMatchingFields(ConstRecordDescriptor(*article), RecordDescriptor(line));
        // Filled after the article's fields are copied, so that the inventory record's values win
        // wherever the names coincide.
        fill(line);
        line.final_stock = final_stock;
        if (!print.band("ROR2"_cc, line))
            return false;
    }
    return true;
}

// ---- The definitive update ----

/// One movement a deposit title of the warehouse, of own goods or of third parties' by the title.
std::vector<GeneratedMovements> initial_stock_heads(const Text<2>& warehouse, DayNumber date) {
    const CompanyFixedData& fixed = session().fixed_data;
    std::vector<GeneratedMovements> heads;
    heads.reserve(deposit_title_count);
    for (int i = 0; i < deposit_title_count; ++i) {
        DBMVRecord head{};
        head.date = date;
        head.entry_warehouse = warehouse;
        head.entry_deposit = make_deposit_title_code(i);
        head.type = MovementType::Load;
        // Titles 0 to 29 hold own goods, those from 30 on third parties' goods, with their own
        // causal and flag.
        const bool third_party = i >= 30;
        head.causal = third_party ? fixed.held_opening_stock_causal : fixed.own_opening_stock_causal;
        if (third_party)
            head.flags = MovementFlags::ThirdPartyGoods;
        // One head is added for every title, empty ones included, so that a movement's position
        // equals its title's index; generate_warehouse_initial_stock relies on it.
        heads.emplace_back(head);
    }
    return heads;
}

/// The previous year's book stock of each article and title of the warehouse, at the year's average cost, into the
/// current year.
ErrorCode generate_warehouse_initial_stock(const CompanyRules& rules, const Text<2>& warehouse, DayNumber date) {
    std::vector<GeneratedMovements> movements = initial_stock_heads(warehouse, date);
    db::Scan<DBMGRecord> articles(warehouse_from_code(warehouse.view()), ArticleKey::by_code);
    while (const DBMGRecord* article = articles.next()) {
        if (article->is_stocked.get() != YesNo::Yes)
            continue;
        const ProgressiveBlock& closed = article->stock[1].latest;
        // Worked out once an article: all its titles enter at the same cost.
        const AmountPair cost = compute_average_cost(rules, closed, AverageCostOptions::WithOpeningStock);
        for (int i = 0; i < deposit_title_count; ++i) {
            const Quantity& quantity = closed.in_deposit[static_cast<std::size_t>(i)];
            if (quantity.is_zero())
                continue;
            if (const ErrorCode added =
                    movements[static_cast<std::size_t>(i)].add(generated_row(rules, *article, quantity, cost));
                added.failed()) {
                (void)articles.status();
                return added;
            }
        }
    }
    TRY(articles.status());
    // Reached only when the scan ended well; flushing completes what the adds gathered for each
    // title.
    for (GeneratedMovements& movement : movements)
        TRY(movement.flush());
    return ok;
}

ErrorCode generate_initial_stock_movements(const CompanyRules& rules, DayNumber date) {
    std::vector<Text<2>> warehouses;
    db::Scan<TBMARecord> scan(WarehouseKey::by_code);
    for (const TBMARecord& warehouse : scan)
        warehouses.push_back(warehouse.code);
    TRY(scan.status());
    // The codes are gathered first, so a failed scan of the warehouses generates no movement at
    // all.
    for (const Text<2>& warehouse : warehouses)
        TRY(generate_warehouse_initial_stock(rules, warehouse, date));
    return ok;
}

ErrorCode shift_all_inventory_years(const CompanyRules& rules, int k) {
    std::vector<RecordId> ids;
    db::Scan<DBINRecord> scan(InventoryDataKey::by_code);
    while (scan.next())
        ids.push_back(scan.id());
    TRY(scan.status());
    // The ids are collected before any record is rewritten, so the updates do not run in the
    // middle of the scan that finds them.
    for (const RecordId id : ids) {
        db::Request<DBINRecord> record;
        TRY(record.load(id));
        shift_inventory_years(rules, record.record.years, k);
        TRY(record.update());
    }
    return ok;
}

} // namespace

int final_stock_year() {
    (void)QRMUpdate_Local_Systatus(session().status);
    return year_to_value(first_inventory_year(session().status), session().status.last_inventory_year.get());
}

PrintOutcome print_final_stock_valuation(const FinalStockSelection& selection, const std::string& tab_separated_file) {
    return FinalStockReport(selection).run(tab_separated_file);
}

ErrorCode close_final_stock_year(DayNumber movements_date) {
    const CursorScope waiting(Cursor::Wait);
    const CompanyRules rules = company_rules();
    db::Transaction transaction;
    TRY(generate_initial_stock_movements(rules, movements_date));
    SystemStatus status;
    // Read from the database inside the transaction, not taken from the session's copy, which may
    // be older.
    TRY(db::read(status, db::current_company()));
    const int first = first_inventory_year(status);
    const int valued = year_to_value(first, status.last_inventory_year.get());
    // The rows keep the valued years and the year to value next: from the tenth year on, the oldest go.
    const int dropped = valued - first - 8;
    // With 2000 as the first year, valuing 2008 drops nothing. Valuing 2009 drops one year and
    // makes 2001 the first; valuing 2012 drops four and makes it 2004. The valued year thus ends
    // at index 8 at most, with index 9 left for the next. Below a distance of 8 `dropped` is
    // negative, hence the condition.
    if (valued - first >= 9)
        TRY(shift_all_inventory_years(rules, dropped));
    TRY(db::modify<SystemStatus>(db::current_company(), [&](SystemStatus& stored) {
        stored.last_inventory_year = static_cast<std::int16_t>(valued);
        // Must move by the same number of years as the rows did, or every index would point to
        // another year's figures.
        stored.first_inventory_year = static_cast<std::int16_t>(valued - first >= 9 ? first + dropped : first);
    }));
    // Movements, shifted rows and status are committed together; any failure above returns before
    // this point.
    TRY(transaction.commit());
    (void)QRMUpdate_Local_Systatus(session().status);
    return ok;
}
