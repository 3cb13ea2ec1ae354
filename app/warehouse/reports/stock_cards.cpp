/*
 * Prints stock cards, that is each article's opening stock followed by its movement rows, and the
 * card of one customer's or supplier's movements. print_stock_cards() and
 * print_article_stock_card() set up a StockCards object and a ReportPrint, then let
 * print_articles() walk the articles and print_article() walk the rows of each. The opening stock
 * and the rows must split the year at the same day, or the card would not add up. A completed
 * definitive print may then move the company's closed stock day forward. The remaining functions
 * settle the days, warehouses and currency that the cards depend on.
 */
#include "app/warehouse/reports/stock_cards.h"

#include "app/archives/archive_windows.h"
#include "app/print/print_front.h"
#include "app/shell/archive_desc.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/prints/movement_lines.h"
#include "app/warehouse/reports/stock_at_date.h"
#include "app/warehouse/reports/stock_reports.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/sums.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_path.h"
#include "records/core/tbma.h"
#include "records/ledger/dbcf.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "resources/warehouse/stock_reports.h"

namespace {

constexpr FourCharCode report_code = "SCHE"_cc;

// The two sets name different bands but are fed with the same line structures, so a field added
// for one layout reaches the other as well.
struct CardBands {
    FourCharCode layout, header, opening, detail, footer;
};
constexpr CardBands provisional_bands{"LIXM"_cc, "HDXM"_cc, "SIXM"_cc, "ROXM"_cc, "FXXM"_cc};
constexpr CardBands definitive_bands{"LISD"_cc, "HDS9"_cc, "SISD"_cc, "ROSD"_cc, "FXSD"_cc};

bool is_third_party_row(const DBRMRow& row) { return has(row.flags.get(), MovementRowFlags::ThirdPartyGoods); }

/// The day the card starts from: its from-day, else the take-over of the selected year.
DayNumber card_start(const StockCardSelection& selection) {
    return selection.from_day.is_set() ? selection.from_day : stock_take_over_day();
}

/// What a warehouse's block holds of what the card lists.
Quantity listed_stock(const CompanyRules& rules, const StockCardSelection& selection, const ProgressiveBlock& block) {
    // A chosen deposit title decides alone, and the choice of own or third-party goods is not
    // looked at. A title that does not decode to a number counts as no stock.
    if (!selection.deposit.is_blank()) {
        const std::optional<int> title = decode_two_char_number(selection.deposit);
        return title ? block.in_deposit[*title] : Quantity();
    }
    Quantity stock;
    // With 10 own pieces and 4 of third parties, Own gives 10, ThirdParty 4 and Both 14.
    if (selection.goods != CardGoods::ThirdParty)
        stock = compute_stock_quantity(rules, block);
    if (selection.goods != CardGoods::Own)
        add_quantity(rules, block.third_party_goods, stock);
    return stock;
}

class StockCards {
public:
    // The selection is kept by reference and the conditions as a view, so both must outlive this
    // object.
    StockCards(const StockCardSelection& selection, ByteView conditions, bool tracks_day)
        : selection_(selection), conditions_(conditions),
          bands_(selection.definitive ? definitive_bands : provisional_bands), rules_(company_rules()),
          year_(session().fiscal_year), tracks_day_(tracks_day) {}

    /// The cards of the articles of the range, or of the one article given.
    ErrorCode print_articles(ReportPrint& print, const Text<16>* only = nullptr);
    /// The last day that a printed row had.
    DayNumber latest_day() const { return latest_; }
    FourCharCode layout() const { return bands_.layout; }

private:
    /// One article's card, when it has a row to print: heading, rows and totals.
    ErrorCode print_article(ReportPrint& print, const DBMGRecord& article);
    bool admits(const DBMVRecord& head, const DBRMRow& row) const;
    bands::lixm::Roxm line_of(const DBMVRecord& head, const DBRMRow& row) const;

    const StockCardSelection& selection_;
    ByteView conditions_;
    CardBands bands_;
    CompanyRules rules_;
    FiscalYear year_;
    // Set for definitive cards only; without it latest_ stays unset.
    bool tracks_day_;
    std::vector<Text<2>> warehouses_;
    // True once a card has been printed, so that the first card does not leave an empty page
    // before it.
    bool page_used_ = false;
    DayNumber latest_;
};

ErrorCode StockCards::print_articles(ReportPrint& print, const Text<16>* only) {
    // Settled once for the whole run; each article's opening stock is summed over this list.
    TRY(card_warehouses(selection_, warehouses_));
    db::Scan<DBMGRecord> articles(ArticleKey::by_code);
    // A start by code lands on the next article when the code itself does not exist, which is why
    // the loop compares the code again.
    if (only != nullptr)
        articles.from(ArticleKey::by_code(*only));
    else if (!selection_.from_code.is_blank())
        articles.from(ArticleKey::by_code(selection_.from_code));
    std::int32_t counter = 0;
    while (const DBMGRecord* article = articles.next()) {
        if (print.cancelled())
            break;
        print.progress(++counter);
        // The walk is in code order, so the first other code ends it; reading on could not find
        // the article.
        if (only != nullptr && article->code != *only)
            break;
        if (!selection_.to_code.is_blank() && article->code.view() > selection_.to_code.view())
            break;
        // The print's conditions are tested here against the article and in admits() against each
        // movement.
        if (!match_record_filter(DBMGRecord::archive_code, bytes_of(*article), conditions_))
            continue;
        const DBMGRecord copy = *article;
        const ErrorCode printed = print_article(print, copy);
        // A cancellation also arrives here as a failure; the callers tell ER_PRINT_CANCELLED from
        // a real error.
        if (printed.failed()) {
            (void)articles.status();
            return printed;
        }
    }
    TRY(articles.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

ErrorCode StockCards::print_article(ReportPrint& print, const DBMGRecord& article) {
    Quantity opening;
    // Worked out before any row is read, as the heading and the opening band both carry it.
    TRY(card_opening_stock(selection_, warehouses_, article.code, opening));
    const bands::lixm::Hdxm heading{
        .code = article.code, .description = article.description, .start = card_start(selection_), .opening = opening};

    using Key = StockMovementRowKey;
    const Stored<FiscalYear> year = year_;
    // Without a to-day the key range runs to the last day number there is, within the one article
    // and fiscal year.
    const DayNumber last = selection_.to_day.is_set() ? selection_.to_day : last_day_number;
    db::Scan<DBRMRow> rows(Key::by_article, db::KeyRange{Key::by_article(article.code, year, selection_.from_day),
                                                         Key::by_article(article.code, year, last)});
    int printed = 0;
    while (const DBRMRow* row = rows.next()) {
        if (print.cancelled())
            break;
        DBMVRecord head;
        const ErrorCode read = db::read(head, row->head.master);
        // A row whose movement no longer exists is passed over, as it is when the opening stock is
        // posted. Any other failure to read ends the card, since its totals would be wrong without
        // the row.
        if (read == ER_NO_KEY)
            continue;
        if (read.failed()) {
            (void)rows.status();
            return read;
        }
        if (!admits(head, *row))
            continue;
        // The heading waits for the first admitted row, so an article without one takes up no
        // page. The heading's data is handed over before the new page is asked for, because that
        // page is to begin with this article and not the previous one.
        if (printed == 0) {
            // Each card begins on a page of its own, under its own heading.
            print.header(bands_.header, ConstRecordDescriptor(heading));
            if (page_used_ && !print.new_page())
                break;
            print.fill(bands_.opening, ConstRecordDescriptor(bands::lixm::Sixm{.opening = opening}));
            print.compute(bands_.opening);
        }
        // Only rows that pass admits() count, and the latest day is kept across all the articles
        // of the run.
        if (tracks_day_ && head.date > latest_)
            latest_ = head.date;
        if (!print.band(bands_.detail, ConstRecordDescriptor(line_of(head, *row))))
            break;
        ++printed;
    }
    TRY(rows.status());
    // Totals are printed only under a card that has at least one row.
    if (printed > 0) {
        page_used_ = true;
        if (!print.print(bands_.footer))
            return ER_PRINT_CANCELLED;
    }
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

// A blank field lets everything through. For deposit and warehouse one matching side is enough: a
// transfer from "01" to "02" belongs on the card of either, and line_of() then picks the column.
bool StockCards::admits(const DBMVRecord& head, const DBRMRow& row) const {
    if (!selection_.deposit.is_blank() && head.exit_deposit != selection_.deposit &&
        head.entry_deposit != selection_.deposit)
        return false;
    if (!selection_.warehouse.is_blank() && head.entry_warehouse != selection_.warehouse &&
        head.exit_warehouse != selection_.warehouse)
        return false;
    // The goods are told apart by the row's flag, not by the movement, so one movement can have
    // rows on both kinds of card.
    if (selection_.goods == CardGoods::Own && is_third_party_row(row))
        return false;
    if (selection_.goods == CardGoods::ThirdParty && !is_third_party_row(row))
        return false;
    return match_record_filter(DBMVRecord::archive_code, bytes_of(head), conditions_);
}

// Fills one detail line: the movement's fields by matching name, then the row's quantity and value
// in the loaded columns, the unloaded columns or both. It starts from both and takes away what the
// movement type and the selection rule out.
bands::lixm::Roxm StockCards::line_of(const DBMVRecord& head, const DBRMRow& row) const {
    bands::lixm::Roxm line{};
    FVCopyMatchingFields(ConstRecordDescriptor(head), RecordDescriptor(line));
    // Value and quantity both come from the row's fiscal figures, so that the two columns agree
    // with each other.
    const AmountPair value = calc_pair_times_quantity(rules_, row.fiscal_quantity, row.fiscal_unit_value);
    bool loads = true;
    bool unloads = true;
    bool valued = true;
    // A deposit transfer keeps both quantities but shows no value. A warehouse transfer falls to
    // the default and keeps both sides with their values.
    switch (head.type.get()) {
        case MovementType::Load: unloads = false; break;
        case MovementType::Unload: loads = false; break;
        case MovementType::DepositTransfer: valued = false; break;
        default: break;
    }
    const bool is_transfer =
        head.type.get() == MovementType::DepositTransfer || head.type.get() == MovementType::WarehouseTransfer;
    // For 5 pieces moved from "01" to "02", the card of "02" shows 5 loaded and the card of "01" 5
    // unloaded. With no warehouse chosen both columns show 5 and cancel out. A deposit transfer is
    // not narrowed by warehouse.
    if (is_transfer && !selection_.warehouse.is_blank() && head.type.get() == MovementType::WarehouseTransfer) {
        loads = loads && head.entry_warehouse == selection_.warehouse;
        unloads = unloads && head.exit_warehouse == selection_.warehouse;
    }
    // With one title chosen a transfer shows only that title's side, as the title's stock moves.
    if (is_transfer && !selection_.deposit.is_blank()) {
        // The tests add up: with a warehouse and a title both chosen, a warehouse transfer shows a
        // side only if it matches both.
        loads = loads && head.entry_deposit == selection_.deposit;
        unloads = unloads && head.exit_deposit == selection_.deposit;
    }
    if (loads) {
        line.loaded = row.fiscal_quantity;
        if (valued)
            line.load_value = value;
    }
    if (unloads) {
        line.unloaded = row.fiscal_quantity;
        if (valued)
            line.unload_value = value;
    }
    return line;
}

/// Moves the company's day of the last definitive cards to the last day printed, when it is later; the status is
/// read again and written in one transaction, so that only that field changes.
ErrorCode close_cards_to(DayNumber latest) {
    db::Transaction transaction;
    SystemStatus status;
    TRY(QRMUpdate_Local_Systatus(status));
    // The closed day never moves back: reprinting older cards leaves the status unwritten.
    if (latest <= status.last_closed_stock_day)
        return ok;
    status.last_closed_stock_day = latest;
    TRY(QRMWrite_Systatus(status));
    TRY(transaction.commit());
    // The session's copy is replaced only after the commit, so a failed write leaves it as it was.
    session().status = status;
    return ok;
}

void close_definitive_cards(const StockCardSelection& selection, DayNumber latest) {
    // The closed day holds for the whole company, so cards of a narrowed selection may not move
    // it; the user is told so and the status stays.
    if (!selection.is_full()) {
        (void)show_message_box(program_text("WSSC"_cc), 0, ButtonSet::Continue);
        return;
    }
    // Only the answer 0 goes on to write.
    if (show_message_box(program_text("RFDE"_cc), 1, ButtonSet::NoYes) != 0)
        return;
    if (const ErrorCode closed = close_cards_to(latest); closed.failed())
        report_error(closed, report_code);
}

// Needs the descriptions of both movements and articles. The error is reported here, so callers
// just answer Failed.
bool has_archives() {
    if (find_archive_desc(DBMVRecord::archive_code) != nullptr &&
        find_archive_desc(DBMGRecord::archive_code) != nullptr)
        return true;
    report_error(ER_NOT_FOUND, "AAIP"_cc);
    return false;
}

/// A card printed from the archive's window shows its values in the currency that the window shows them in; printed
/// without it, in the selected year's.
void follow_archive_currency(FourCharCode archive) {
    const ArchiveDesc* desc = find_archive_desc(archive);
    // The window's flag counts only while that archive is the active one; otherwise the currency
    // of the selected year decides.
    const bool second = desc != nullptr && archive_windows().active_archive == archive
                            ? has(desc->flags, ArchiveFlags::SecondCurrency)
                            : get_selected_year_currency(company_rules()) == AccountCurrency::Euro;
    PrintState& state = print_state();
    // The flag is cleared as well as set, so that the choice of an earlier print does not linger
    // in the shared print state. The index variable follows it: 2 for the second currency, 1 for
    // the first.
    state.flags = second ? state.flags | PrintFlag::SecondCurrency : state.flags & ~PrintFlag::SecondCurrency;
    FVSetIndexVariable(IndexVariable::E, second ? 2 : 1);
}

ErrorCode refreshed_status() {
    SessionArea& area = session();
    return QRMUpdate_Local_Systatus(area.status);
}

} // namespace

// Reads the session's copy of the status, so it is only as fresh as the last refresh;
// print_stock_cards() refreshes before it prints a card.
DayNumber stock_take_over_day() {
    const SessionArea& area = session();
    return area.fiscal_year == FiscalYear::Previous ? area.status.stock_taken_over_previous_year
                                                    : area.status.stock_taken_over;
}

namespace {

/// The day of the year's latest stock movement; none without one, or when the movements cannot be read.
DayNumber latest_movement_day(FiscalYear year) {
    // Nothing is added up here: the range sum serves only to pick up the last date it meets.
    db::RangeSum<DBMVRecord, MovementFlags, DayNumber> sum{.last = &DBMVRecord::date};
    db::KeyRange range;
    if (year == FiscalYear::Previous) {
        // The previous year's movements are dated in it, before every movement of the current year.
        const DayNumber end = company_rules().previous_year.last;
        // Without the previous year's last day its movements cannot be marked off by date, so no
        // day is answered.
        if (!end.is_set())
            return {};
        range = {StockMovementKey::by_date(), StockMovementKey::by_date(end)};
    } else {
        // The current year has no date limit; the whole index is read and movements flagged as the
        // previous year's are skipped.
        sum.flags = &DBMVRecord::flags;
        sum.skipped = MovementFlags::PreviousYear;
        range = {StockMovementKey::by_date(), StockMovementKey::by_date()};
    }
    db::RangeTotals<DayNumber> totals;
    if (db::sum_range(StockMovementKey::by_date, range, sum, totals).failed())
        return {};
    return totals.last;
}

} // namespace

// Tries three sources in turn: the day kept in the status, the latest movement found in the
// archive, and today. A year without movements thus still gets a day.
DayNumber stock_list_day(const SystemStatus& status, FiscalYear year) {
    const DayNumber last =
        year == FiscalYear::Previous ? status.last_movement_date_previous_year : status.last_movement_date;
    if (last.is_set())
        return last;
    // A status that has not kept the day leaves it to the movements themselves.
    const DayNumber latest = latest_movement_day(year);
    return latest.is_set() ? latest : DTToday();
}

// A single narrowing field, even just the choice of own goods, makes the selection partial and
// keeps close_definitive_cards() from closing the day.
bool StockCardSelection::is_full() const {
    return from_code.is_blank() && to_code.is_blank() && !from_day.is_set() && !to_day.is_set() &&
           warehouse.is_blank() && deposit.is_blank() && goods == CardGoods::Both;
}

// On success the list holds at least one code, so callers that sum over it need no case for an
// empty one. Whatever the vector held before is dropped.
ErrorCode card_warehouses(const StockCardSelection& selection, std::vector<Text<2>>& warehouses) {
    warehouses.clear();
    if (!selection.warehouse.is_blank()) {
        warehouses.push_back(selection.warehouse);
        return ok;
    }
    db::Scan<TBMARecord> table(WarehouseKey::by_code);
    for (const TBMARecord& warehouse : table)
        warehouses.push_back(warehouse.code);
    // A read failure ends the loop just as the end of the table does; only the status tells them
    // apart, and it must be asked before an empty list is taken to mean an empty table.
    TRY(table.status());
    if (warehouses.empty())
        warehouses.push_back(warehouse_code(TRY_VALUE(db::reference_warehouse())));
    return ok;
}

// Sums over the warehouses what the card starts with. An article that is not in the archive
// answers ok with an opening of zero.
ErrorCode card_opening_stock(const StockCardSelection& selection, std::span<const Text<2>> warehouses,
                             const Text<16>& article, Quantity& opening) {
    opening = Quantity();
    const RecordId id = TRY_VALUE(db::find_id(ArticleKey::by_code, article));
    if (id == 0)
        return ok;
    const CompanyRules rules = company_rules();
    const FiscalYear year = session().fiscal_year;
    for (const Text<2>& warehouse : warehouses) {
        // A fresh record for each warehouse: posting adds rows into the block, and rows of one
        // warehouse must not carry over into the next.
        DBMGRecord stock;
        TRY(db::read(stock, id, warehouse_from_code(warehouse.view())));
        // The day before the from-day is the last one posted, since the from-day's own rows are
        // printed as lines. A card from 10 March opens with the stock at the end of 9 March.
        // Without a from-day the card opens with the taken-over block untouched.
        if (selection.from_day.is_set())
            TRY(post_article_rows_until(rules, stock, selection.from_day - 1, year, warehouse));
        add_quantity(rules, listed_stock(rules, selection, taken_over_block(stock, year)), opening);
    }
    return ok;
}

PrintOutcome print_stock_cards(const StockCardSelection& selection, ByteView conditions,
                               const std::string& tab_separated_file) {
    if (!has_archives())
        return PrintOutcome::Failed;
    // Built before the print, which asks it for the layout. The day is tracked only for definitive
    // cards, the ones that can close it.
    StockCards cards(selection, conditions, selection.definitive);
    PrintOutcome outcome;
    {
        ReportPrint print({.report = report_code,
                           .layout = cards.layout(),
                           .total = db::progress_total(DBMGRecord::archive_code),
                           .tab_separated_file = tab_separated_file});
        if (!print.started())
            return print.outcome();
        // Refreshed before the first card, as the start day in the headings may come from the
        // status.
        if (const ErrorCode status = refreshed_status(); status.failed()) {
            report_error(status, report_code);
            return PrintOutcome::Failed;
        }
        const ErrorCode printed = cards.print_articles(print);
        // A cancelled print passes through to finish(), and its outcome then keeps the closing
        // question from being asked.
        if (printed.failed() && printed != ER_PRINT_CANCELLED) {
            report_error(printed, report_code);
            return PrintOutcome::Failed;
        }
        outcome = print.finish();
    }
    // The question comes once the print has ended, so that no report is running while the status is written.
    if (selection.definitive && outcome == PrintOutcome::Completed)
        close_definitive_cards(selection, cards.latest_day());
    return outcome;
}

PrintOutcome print_article_stock_card(const Text<16>& article, const std::string& tab_separated_file) {
    if (!has_archives())
        return PrintOutcome::Failed;
    StockCardSelection selection;
    // The single card covers own goods in the reference warehouse, over the whole selected year,
    // as no days are set.
    selection.goods = CardGoods::Own;
    const ErrorOr<Warehouse> reference = db::reference_warehouse();
    if (reference.failed()) {
        report_error(reference.error(), "SCFF"_cc);
        return PrintOutcome::Failed;
    }
    selection.warehouse = warehouse_code(reference.value());
    // The empty conditions leave nothing to filter by, and the selection's default days and codes
    // stay blank; the article is handed to print_articles() instead.
    StockCards card(selection, {}, false);
    ReportPrint print({.report = "SCFF"_cc,
                       .layout = card.layout(),
                       .dialog = report_code,
                       .total = 1,
                       .preview_only = tab_separated_file.empty(),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    follow_archive_currency(DBMGRecord::archive_code);
    const ErrorCode printed = card.print_articles(print, &article);
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, "SCFF"_cc);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

// Lists a party's movements of the selected year, one line per row, straight from the movements
// and without a StockCards object. Rows come in the order of the party key.
PrintOutcome print_customer_movement_card(std::string_view code, const std::string& tab_separated_file) {
    if (!has_archives())
        return PrintOutcome::Failed;
    const Text<6> party(code);
    ReportPrint print({.report = "LISC"_cc,
                       .total = 1,
                       .preview_only = tab_separated_file.empty(),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    follow_archive_currency(DBCFRecord::archive_code);
    DBCFRecord card{};
    const ErrorOr<RecordId> found = db::find(card, PartyKey::by_code, party);
    if (found.failed()) {
        report_error(found.error(), "LISC"_cc);
        return PrintOutcome::Failed;
    }
    // Set again after the search, so that the heading shows the code asked for even when no party
    // was found.
    card.code = party;
    print.header(ConstRecordDescriptor(card));
    const CompanyRules rules = company_rules();
    const bool previous_year = session().fiscal_year == FiscalYear::Previous;
    movement_prints::ArticleReader articles;
    db::Scan<DBMVRecord> heads(StockMovementKey::by_party, party);
    ErrorCode failure = ok;
    std::int32_t counter = 0;
    while (const DBMVRecord* head = heads.next()) {
        if (print.cancelled())
            break;
        print.progress(++counter);
        // The year is told by the movement's flag and not by its date; both years share the party
        // key.
        if (has(head->flags.get(), MovementFlags::PreviousYear) != previous_year)
            continue;
        std::vector<DBRMRow> rows;
        // A failure leaves the loop but is not reported yet, since the scan's status is still to
        // be taken.
        if (failure = db::read_rows(rows, heads.id()); failure.failed())
            break;
        for (const DBRMRow& row : rows) {
            bands::lisc::Rxsc line{};
            FVCopyMatchingFields(ConstRecordDescriptor(*head), RecordDescriptor(line));
            FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(line));
            // An article that cannot be found leaves the description blank, and the row is still
            // listed; a longer description is cut to 30 characters.
            if (const DBMGRecord* article = articles(row.article))
                line.description = Text<30>(article->description.view().substr(0, 30));
            // Uses the row's own quantity and unit value, unlike the stock cards, which use the
            // fiscal ones.
            line.value = calc_pair_times_quantity(rules, row.quantity, row.unit_value);
            // A refused band leaves only the loop over the rows; the test for cancellation at the
            // top of the outer loop ends the rest.
            if (!print.band("RXSC"_cc, ConstRecordDescriptor(line)))
                break;
        }
    }
    // The scan's status is taken in any case, but it does not replace an earlier failure to read
    // rows, which came first.
    if (const ErrorCode status = heads.status(); failure.succeeded())
        failure = status;
    if (failure.failed()) {
        report_error(failure, "LISC"_cc);
        return PrintOutcome::Failed;
    }
    return print.finish();
}
