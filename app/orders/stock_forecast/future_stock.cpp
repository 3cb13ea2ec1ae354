/*
 * Prints how the stock of each article is expected to move as its open order rows fall due.
 * print_future_stock checks the chosen warehouse and refreshes the session status, then creates
 * one FutureStock for a single print. That object first collects the open rows of supplier and
 * customer orders into one shared list and sorts it, then walks the list article by article, and
 * the second stage depends on the sort to find each article's rows together. Causals, filter
 * results and party names are cached for the length of the print. A cancellation travels up as an
 * error code but is not reported as a failure.
 */
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/orders/stock_forecast/stock_forecast.h"
#include "app/print/print_front.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/reports/stock_reports.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/record_filter.h"
#include "records/rules/codes.h"
#include "records/rules/order_rows.h"
#include "records/rules/stock_forecast.h"
#include "records/warehouse/dbmg.h"
#include "resources/orders/stock_forecast.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr FourCharCode report_code = "GIAF"_cc;
constexpr FourCharCode article_band = "R1GF"_cc;
constexpr FourCharCode line_band = "ROGF"_cc;

/// The name of a line that stands for the rows of several orders.
const Text<40> several_orders_name("D I V E R S I ");

/// An open row of a confirmed order, with what its line shows.
struct OpenRow {
    // The sort key of the collected rows; it also carries what the forecast needs to know of the
    // row's movement.
    ForecastEntry entry;
    Quantity open;
    DayNumber order_date;
    Text<6> party;
};

/// What an order head gives its rows.
struct OrderHead {
    ForecastSide side;
    std::int32_t number;
    // These texts refer into the record that the scan currently holds, so an OrderHead must not be
    // kept beyond the turn of the loop that built it.
    const Text<4>& causal;
    const Text<2>& exit_warehouse;
    const Text<2>& entry_warehouse;
};

// Made for one print: the rows and caches are filled by run and not emptied for a second one. The
// selection is held by reference and must outlive the object.
class FutureStock {
public:
    FutureStock(const FutureStockSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), rules_(company_rules()),
          year_(session().fiscal_year == FiscalYear::Previous ? 1 : 0) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    /// ok, ER_PRINT_CANCELLED, or the failure of a read.
    ErrorCode collect(ReportPrint& print);
    template <class Head, class Row>
    ErrorCode collect_orders(ReportPrint& print, ForecastSide side, std::int32_t& counter);
    template <class Row>
    ErrorCode collect_rows(const OrderHead& head, std::span<const Row> rows);
    ErrorCode print_articles(ReportPrint& print);
    /// One article's head and lines; false once the user has cancelled.
    bool print_article(ReportPrint& print, const DBMGRecord& article, std::span<const OpenRow> rows);

    /// The first delivery day asked for; else the day the year's stock was taken over, or the year's first day
    /// while it has not been.
    DayNumber start_day() const;
    MovementClass causal_class(const Text<4>& causal);
    /// Whether the order moves goods into or out of the one warehouse asked for, as its causal's class says.
    bool concerns_warehouse(const OrderHead& head);
    bool article_accepted(const Text<16>& code);
    const Text<40>& party_name(const Text<6>& code);

    const FutureStockSelection& selection_;
    ByteView conditions_;
    CompanyRules rules_;
    // Index into an article's stock years: 1 when the session works in the previous fiscal year,
    // otherwise 0.
    int year_;
    // Filled by run before any article is printed, since the available quantity is summed by these
    // classes.
    DepositClasses classes_;
    std::vector<OpenRow> rows_;
    std::map<std::string, MovementClass> causals_;
    std::map<std::string, bool> accepted_;
    std::map<std::string, Text<40>> names_;
};

PrintOutcome FutureStock::run(const std::string& tab_separated_file) {
    // On success the code's value carries the number of records. A failed count merely adds 0 to
    // the progress total and does not stop the print.
    const ErrorCode customers = db::count(DBORRecord::archive_code);
    const ErrorCode suppliers = db::count(DBAQRecord::archive_code);
    // The total covers both archives because one counter runs through both scans: 30 supplier and
    // 120 customer orders give 150. With no orders it is raised to 1.
    const std::int32_t orders = (customers.succeeded() ? static_cast<std::int32_t>(customers.value()) : 0) +
                                (suppliers.succeeded() ? static_cast<std::int32_t>(suppliers.value()) : 0);
    ReportPrint print({.report = report_code, .total = std::max(1, orders), .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    DepositTitleTable titles{};
    load_deposit_titles(titles);
    classes_ = classes_of(titles);
    print.header();
    ErrorCode printed = collect(print);
    if (printed.succeeded())
        printed = print_articles(print);
    // A cancellation is not reported here; it goes on to finish, which supplies the outcome.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

ErrorCode FutureStock::collect(ReportPrint& print) {
    std::int32_t counter = 0;
    // The suppliers' orders first: of rows equal in article, day and kind, theirs are collected first.
    TRY((collect_orders<DBAQRecord, DBRARow>(print, ForecastSide::Supplier, counter)));
    TRY((collect_orders<DBORRecord, DBRORow>(print, ForecastSide::Customer, counter)));
    // The sort must be stable, or rows that compare equal would lose the supplier-first order in
    // which they were collected.
    std::ranges::stable_sort(rows_, forecast_entry_before, &OpenRow::entry);
    return ok;
}

template <class Head, class Row>
ErrorCode FutureStock::collect_orders(ReportPrint& print, ForecastSide side, std::int32_t& counter) {
    db::Scan<Head> orders(Head::Key::by_number);
    // Declared outside the loop so that one buffer serves all the orders of the scan.
    std::vector<Row> rows;
    while (const Head* order = orders.next()) {
        print.progress(++counter);
        // Cancelling discards the rows collected so far. A read failure already noted by the scan
        // takes precedence over the cancellation.
        if (print.cancelled()) {
            rows_.clear();
            TRY(orders.status());
            return ER_PRINT_CANCELLED;
        }
        const std::int32_t number = order->head.number.get();
        const OrderHead head{.side = side,
                             .number = number,
                             .causal = order->causal,
                             .exit_warehouse = order->exit_warehouse,
                             .entry_warehouse = order->entry_warehouse};
        // Tested before the rows are read, so an order of another warehouse costs no further read.
        if (selection_.one_warehouse && !concerns_warehouse(head))
            continue;
        if (const ErrorCode read = db::read_rows(rows, number); read.failed()) {
            (void)orders.status();
            // The scan's status is taken and dropped, because the failure of the rows is the one
            // to pass on.
            return read;
        }
        if (const ErrorCode collected = collect_rows(head, std::span<const Row>(rows)); collected.failed()) {
            (void)orders.status();
            return collected;
        }
    }
    // The loop ends both after the last order and on a failed read; the status tells the two
    // apart.
    return orders.status();
}

// Keeps the rows that are counted, not fulfilled, not marked by a leading # in the article code,
// within the code range and accepted by the conditions. The conditions come last because they may
// need a database read.
template <class Row>
ErrorCode FutureStock::collect_rows(const OrderHead& head, std::span<const Row> rows) {
    const MovementClass movement = causal_class(head.causal);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        const OrderRowFlags flags = row.flags.get();
        if (!has(flags, OrderRowFlags::Counted) || has(flags, OrderRowFlags::Fulfilled) ||
            row.article.view().starts_with('#'))
            continue;
        // A blank bound leaves its side open, and both bounds are included. The comparison is
        // textual, not numeric: from A100 to A200 also takes A1000 and A20.
        if ((!selection_.from_code.is_blank() && row.article.view() < selection_.from_code.view()) ||
            (!selection_.to_code.is_blank() && row.article.view() > selection_.to_code.view()))
            continue;
        if (!article_accepted(row.article))
            continue;
        OpenRow open{
            .entry = {.article = row.article,
                      .delivery = row.expected_delivery,
                      .side = head.side,
                      .order = head.number,
                      .row = static_cast<std::int16_t>(index + 1),
                      .movement = forecast_movement(movement, head.side)},
            // More delivered than ordered leaves nothing to deliver, not a quantity that goes the other way.
            .open = quantity_to_receive(rules_, row.quantity, row.delivered, row.not_deliverable),
            .order_date = row.order_date,
        };
        // Chosen at compile time by whether the row type has a customer field, which lets one body
        // serve both kinds of order.
        if constexpr (requires { row.customer; })
            open.party = row.customer;
        else
            open.party = row.supplier;
        rows_.push_back(open);
    }
    return ok;
}

// Gives the day shown in the article's heading. The forecast itself receives the selection's first
// day as it stands, even when that is not set.
DayNumber FutureStock::start_day() const {
    if (selection_.from_day.is_set())
        return selection_.from_day;
    const DayNumber taken_over = session().status.stock_taken_over;
    return taken_over.is_set() ? taken_over : rules_.current_year.first;
}

// A causal is classified once and then answered from the map. A blank one stays None without being
// looked up.
MovementClass FutureStock::causal_class(const Text<4>& causal) {
    const auto [place, added] = causals_.try_emplace(std::string(causal.view()), MovementClass::None);
    if (added && !causal.is_blank())
        place->second = classify_movement_kind(get_tbcm_kind(causal));
    return place->second;
}

// With warehouse 02 asked for, a transfer from 01 to 02 is kept through its entry side, while an
// unload leaving 01 is skipped. An order whose causal has no class is kept.
bool FutureStock::concerns_warehouse(const OrderHead& head) {
    const Text<2>& wanted = selection_.warehouse;
    switch (causal_class(head.causal)) {
        case MovementClass::Load: return head.entry_warehouse == wanted;
        case MovementClass::Unload: return head.exit_warehouse == wanted;
        case MovementClass::DepositTransfer:
        case MovementClass::WarehouseTransfer: return head.entry_warehouse == wanted || head.exit_warehouse == wanted;
        case MovementClass::None: return true;
    }
    return true;
}

bool FutureStock::article_accepted(const Text<16>& code) {
    // Without conditions the answer needs neither a read nor a cache entry.
    if (conditions_.empty())
        return true;
    const auto [place, added] = accepted_.try_emplace(std::string(code.view()), true);
    if (added) {
        // An article that is not there passes: only what the conditions see of one can refuse it.
        DBMGRecord article{};
        // This read names no warehouse, unlike the one in print_articles, and only a positive
        // record id leads to the match. In other cases the true placed above stands and is
        // remembered.
        if (db::value_or_reported(db::find(article, ArticleKey::by_code, code)) > 0)
            place->second = match_record_filter(DBMGRecord::archive_code, bytes_of(article), conditions_);
    }
    return place->second;
}

// The returned reference stays valid while further names are added, since a std::map does not move
// its entries. A party that is not found keeps an empty entry and is not searched for again.
const Text<40>& FutureStock::party_name(const Text<6>& code) {
    const auto [place, added] = names_.try_emplace(std::string(code.view()));
    if (added) {
        if (const std::optional<DBCFRecord> party = db::find_coded(PartyKey::by_code, code))
            place->second = party->name;
    }
    return place->second;
}

ErrorCode FutureStock::print_articles(ReportPrint& print) {
    // Progress starts afresh here, counted in collected rows instead of orders.
    print.set_total(std::max<std::int32_t>(1, static_cast<std::int32_t>(rows_.size())));
    const Warehouse warehouse =
        selection_.one_warehouse ? warehouse_from_code(selection_.warehouse.view()) : Warehouse::Reference;
    std::size_t first = 0;
    while (first < rows_.size()) {
        // Refers into rows_, so nothing may be added to the list while the articles are printed.
        const Text<16>& code = rows_[first].entry.article;
        std::size_t end = first;
        // Finds the end of the article's run. For rows of articles A, A, A, B the first turn takes
        // positions 0 to 2 with end at 3, and the second takes position 3 alone.
        while (end < rows_.size() && rows_[end].entry.article == code)
            ++end;
        print.progress(static_cast<std::int32_t>(end));
        if (print.cancelled())
            return ER_PRINT_CANCELLED;
        DBMGRecord article{};
        const RecordId found = TRY_VALUE(db::find(article, warehouse, ArticleKey::by_code, code));
        // The rows of an article that is no longer there have no stock to move.
        if (found != 0 && !print_article(print, article, std::span(rows_).subspan(first, end - first)))
            return ER_PRINT_CANCELLED;
        first = end;
    }
    return ok;
}

bool FutureStock::print_article(ReportPrint& print, const DBMGRecord& article, std::span<const OpenRow> rows) {
    // Built in the same order and number as the rows, so that a position in one is valid in the
    // other; the printed lines rely on this.
    std::vector<ForecastRow> moves;
    moves.reserve(rows.size());
    for (const OpenRow& row : rows)
        moves.push_back({.delivery = row.entry.delivery,
                         .side = row.entry.side,
                         .order = row.entry.order,
                         .movement = row.entry.movement,
                         .open = row.open});
    const ProgressiveBlock& block = article.stock[year_].latest;
    const Quantity available = sum_qty_by_deposit_class(rules_, classes_, block.in_deposit, 1, 30)[1];
    const ArticleForecast forecast =
        forecast_article(rules_, available, moves, {.from = selection_.from_day, .to = selection_.to_day},
                         selection_.layout == FutureStockLayout::Summary);
    // Nothing to print for this article still returns true, because false would end the whole
    // report as cancelled.
    if (!forecast.printed)
        return true;
    bands::giaf::R1gf head{};
    // Fills the heading from the article's matching fields. The start and the day are set
    // afterwards, so the copy cannot overwrite them.
    FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(head));
    head.start = forecast.start;
    head.day = start_day();
    if (!print.band(article_band, ConstRecordDescriptor(head)))
        return false;
    for (const ForecastLine& line : forecast.lines) {
        // The line gives the position of its first move, which is also that of the collected row
        // holding the order date and party.
        const OpenRow& row = rows[line.first];
        bands::giaf::Rogf band{};
        band.mark = Text<2>(line.negative() ? "* " : "  ");
        band.delivery = row.entry.delivery;
        band.quantity = line.quantity;
        band.before = line.before;
        band.after = line.after;
        // A day of several orders names none of them.
        if (line.several_orders) {
            band.name = several_orders_name;
        } else {
            band.order = row.entry.order;
            band.order_date = row.order_date;
            band.party = row.party;
            // Names are looked up only for lines of a single order, so parties that are merely
            // part of a combined line cost no read.
            band.name = party_name(row.party);
        }
        if (!print.band(line_band, ConstRecordDescriptor(band)))
            return false;
    }
    return true;
}

} // namespace

PrintOutcome print_future_stock(const FutureStockSelection& selection, ByteView conditions,
                                const std::string& tab_separated_file) {
    // A warehouse that is blank or not in the table would print nothing of what the user meant.
    if (const ErrorCode refused = check_chosen_places(selection.one_warehouse, selection.warehouse, false, {});
        refused.failed()) {
        (void)show_message_by_code(refused);
        // The user has already seen the message, and no print has been started.
        return PrintOutcome::Refused;
    }
    // The refresh must come before the print, because start_day takes the stock take-over day from
    // this status.
    if (const ErrorCode refreshed = QRMUpdate_Local_Systatus(session().status); refreshed.failed()) {
        report_error(refreshed, report_code);
        return PrintOutcome::Failed;
    }
    // The object lives until run returns, so its references to the caller's selection remain valid
    // throughout.
    return FutureStock(selection, conditions).run(tab_separated_file);
}
