// The situations read in the order of a row key: the summary by article, every row, the totals by party or by order,
// and the open rows of one party for its card.
#include "app/orders/order_situations/order_situations.h"
#include "app/orders/order_situations/situation_kinds.h"
#include "app/orders/order_situations/sorted_situations.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "records/record_filter.h"

#include <algorithm>
#include <optional>

namespace {

using Exposition = SituationExposition;

/// The rows of one article, one party or one order gathered into a total band: a total of more than one row shows no
/// single order.
struct Gathered {
    FourCharCode band;
    int rows = 0;
};

template <class Kind>
class KeyedSituation {
public:
    using Head = typename Kind::Head;
    using Row = typename Kind::Row;

    KeyedSituation(const OrderSituationSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), exposition_(selection.exposition) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    static constexpr const SituationBands& bands = Kind::bands;

    FourCharCode header_band() const {
        switch (exposition_) {
            case Exposition::PartyTotals: return bands.parties_header;
            case Exposition::OrderTotals: return bands.orders_header;
            default: return bands.rows_header;
        }
    }

    /// ok at the end of the rows, ER_PRINT_CANCELLED, or the failure of a read.
    ErrorCode print_rows(ReportPrint& print);
    ErrorCode take_row(ReportPrint& print, const Row& row);
    ErrorCode change_party(ReportPrint& print, const Text<6>& party);
    ErrorCode change_article(ReportPrint& print, const Text<16>& article);
    /// Prints the total band of a group, which passes its figures on to the feet, and clears it and the figures for
    /// the next; false once cancelled.
    bool print_total(ReportPrint& print, Gathered& gathered);
    /// The rows printed one by one, which show no total of their own, pass theirs on to the feet all the same.
    void close_rows(ReportPrint& print);
    bool finish_rows(ReportPrint& print);
    bool party_accepted() const;

    const OrderSituationSelection& selection_;
    ByteView conditions_;
    Exposition exposition_;
    SituationRecords<Head> records_;
    DBCFRecord party_{};
    bool party_found_ = false;
    std::optional<Text<6>> last_party_;
    Text<16> last_article_;
    bool has_article_ = false;
    std::int32_t last_order_ = 0;
    bool party_head_printed_ = false;
    /// Whether anything of a party has printed: the report's total follows it, though the last party read was refused.
    bool any_printed_ = false;
    Gathered gathered_{};
    /// The last row gathered and its order's head: each row would replace the one before in the total band, so only
    /// the last is copied into it, as the band prints.
    Row gathered_row_{};
    Head gathered_head_{};
};

template <class Kind>
PrintOutcome KeyedSituation<Kind>::run(const std::string& tab_separated_file) {
    ReportPrint print({.report = bands.report,
                       .layout = bands.layout,
                       .total = db::progress_total(Row::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    PMSetLayoutBands(print.layout(), header_band(), keep_band, keep_band, -1);
    print.header(header_band(), {});
    gathered_.band = exposition_ == Exposition::Summary ? bands.article_total : bands.total;
    const ErrorCode printed = print_rows(print);
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, bands.report);
        (void)print.finish_without_footer();
        return PrintOutcome::Failed;
    }
    if (printed.succeeded())
        (void)finish_rows(print);
    return print.finish();
}

template <class Kind>
ErrorCode KeyedSituation<Kind>::print_rows(ReportPrint& print) {
    // Keys 3 and 4 begin with the party, so that a first party is found at once and a party after the last ends the
    // scan; the totals by order go by the order's number and test both bounds on every row.
    std::optional<db::Scan<Row>> scan;
    const bool by_order = exposition_ == Exposition::OrderTotals;
    if (by_order)
        scan.emplace(Row::Key::by_master);
    else if (exposition_ == Exposition::Normal)
        scan.emplace(Kind::by_party);
    else
        scan.emplace(Kind::by_party_and_article);
    if (!by_order && !selection_.from_party.is_blank())
        scan->from(exposition_ == Exposition::Normal ? Kind::by_party(selection_.from_party)
                                                     : Kind::by_party_and_article(selection_.from_party));
    std::int32_t counter = 0;
    while (const Row* row = scan->next()) {
        print.progress(++counter);
        if (print.cancelled())
            break;
        if (row->quantity.is_zero())
            continue;
        const Text<6>& party = Kind::party(*row);
        if (by_order) {
            if ((!selection_.from_party.is_blank() && party < selection_.from_party) ||
                (!selection_.to_party.is_blank() && party > selection_.to_party))
                continue;
        } else if (!selection_.to_party.is_blank() && party > selection_.to_party) {
            break;
        }
        if (const ErrorCode taken = take_row(print, *row); taken.failed()) {
            (void)scan->status();
            return taken;
        }
    }
    TRY(scan->status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

template <class Kind>
ErrorCode KeyedSituation<Kind>::take_row(ReportPrint& print, const Row& row) {
    if (!within_selection<Kind>(selection_, row))
        return ok;
    // A row whose order cannot be read (deleted while the print runs) is left out rather than shown with another's.
    const Head* head = TRY_VALUE(records_.head(row.head.master.get()));
    if (head == nullptr)
        return ok;
    if constexpr (requires { Kind::agent(*head); })
        if (!selection_.agent.is_blank() && Kind::agent(*head) != selection_.agent)
            return ok;
    if (!match_record_filter(Head::archive_code, bytes_of(*head), conditions_))
        return ok;

    const std::int32_t order = row.head.master.get();
    if (order != last_order_) {
        if (exposition_ == Exposition::OrderTotals && gathered_.rows > 0 && !print_total(print, gathered_))
            return ER_PRINT_CANCELLED;
        last_order_ = order;
    }
    const Text<6>& party = Kind::party(row);
    if (!last_party_ || party != *last_party_) {
        if (exposition_ == Exposition::PartyTotals && last_party_ && gathered_.rows > 0 &&
            !print_total(print, gathered_))
            return ER_PRINT_CANCELLED;
        if (exposition_ == Exposition::Summary && has_article_ && gathered_.rows > 0 && !print_total(print, gathered_))
            return ER_PRINT_CANCELLED;
        TRY(change_party(print, party));
    }
    if (!party_accepted())
        return ok;
    if ((exposition_ == Exposition::Summary || exposition_ == Exposition::Normal) && !party_head_printed_) {
        if (!print.print(bands.party_head))
            return ER_PRINT_CANCELLED;
        party_head_printed_ = any_printed_ = true;
    }
    if (!has_article_ || row.article != last_article_) {
        if (exposition_ == Exposition::Summary && has_article_ && gathered_.rows > 0 && !print_total(print, gathered_))
            return ER_PRINT_CANCELLED;
        TRY(change_article(print, row.article));
    }

    fill_row_band<Kind>(print, bands.row, row, *head);
    if (exposition_ == Exposition::Normal)
        return print.print(bands.row) ? ok : ER_PRINT_CANCELLED;
    // The totals alone: the row's figures are worked out by its band, which adds them into the totals, and the row
    // names its order and article in the total band.
    print.compute(bands.row);
    gathered_row_ = row;
    gathered_head_ = *head;
    ++gathered_.rows;
    return ok;
}

template <class Kind>
ErrorCode KeyedSituation<Kind>::change_party(ReportPrint& print, const Text<6>& party) {
    has_article_ = false;
    last_article_ = Text<16>();
    if (party_head_printed_) {
        close_rows(print);
        if (!print.print(bands.party_foot))
            return ER_PRINT_CANCELLED;
        print.fill(bands.party_foot, {});
        party_head_printed_ = false;
        if constexpr (std::is_same_v<Kind, CustomerSituation>)
            if (selection_.page_break && !print.new_page())
                return ER_PRINT_CANCELLED;
    }
    party_found_ = TRY_VALUE(records_.party(party, party_));
    // A party without its record heads its rows with its code alone, never with the name of the party before.
    print.fill(bands.party_head, party_);
    last_party_ = party;
    return ok;
}

template <class Kind>
bool KeyedSituation<Kind>::party_accepted() const {
    return !party_found_ || match_record_filter(DBCFRecord::archive_code, bytes_of(party_), conditions_);
}

template <class Kind>
ErrorCode KeyedSituation<Kind>::change_article(ReportPrint& print, const Text<16>& code) {
    if (exposition_ == Exposition::Summary) {
        DBMGRecord article;
        TRY(records_.article(code, article));
        copy_into(print, bands.article_total, article);
    }
    last_article_ = code;
    has_article_ = true;
    return ok;
}

template <class Kind>
bool KeyedSituation<Kind>::print_total(ReportPrint& print, Gathered& gathered) {
    copy_into(print, gathered.band, gathered_row_);
    copy_into(print, gathered.band, gathered_head_);
    copy_into(print, gathered.band, row_values<Kind>(gathered_row_));
    // An order's total keeps its order; an article's or a party's made of several rows belongs to none.
    if (gathered.rows > 1 && exposition_ != Exposition::OrderTotals)
        copy_into(print, gathered.band, SituationRowValues{});
    const bool printed = print.print(gathered.band);
    any_printed_ = any_printed_ || printed;
    print.fill(gathered.band, {});
    print.fill(bands.article_total, {});
    gathered.rows = 0;
    return printed;
}

template <class Kind>
void KeyedSituation<Kind>::close_rows(ReportPrint& print) {
    if (exposition_ != Exposition::Normal)
        return;
    print.compute(bands.article_total);
    print.fill(bands.article_total, {});
}

template <class Kind>
bool KeyedSituation<Kind>::finish_rows(ReportPrint& print) {
    if (gathered_.rows > 0 && exposition_ != Exposition::Normal) {
        if (!print_total(print, gathered_))
            return false;
        if (exposition_ != Exposition::Summary)
            party_head_printed_ = true;
    }
    if (!party_head_printed_ && !any_printed_)
        return true;
    if (exposition_ == Exposition::PartyTotals || exposition_ == Exposition::OrderTotals)
        return print.print(bands.totals_report_foot);
    if (party_head_printed_) {
        close_rows(print);
        if (!print.print(bands.party_foot))
            return false;
    }
    return print.print(bands.report_foot);
}

/// The open rows of one party, under its head, with its totals: what its card shows.
template <class Kind>
class PartyOpenRows {
public:
    using Head = typename Kind::Head;
    using Row = typename Kind::Row;

    explicit PartyOpenRows(std::string_view party) : party_(party) {}

    PrintOutcome run(const std::string& tab_separated_file) {
        ReportPrint print({.report = bands.report,
                           .layout = bands.layout,
                           .total = 1,
                           .preview_only = tab_separated_file.empty(),
                           .tab_separated_file = tab_separated_file});
        if (!print.started())
            return print.outcome();
        PMSetLayoutBands(print.layout(), bands.rows_header, keep_band, keep_band, -1);
        print.header(bands.rows_header, {});
        bool head_printed = false;
        const ErrorCode printed = print_rows(print, head_printed);
        if (printed.failed() && printed != ER_PRINT_CANCELLED) {
            report_error(printed, bands.report);
            (void)print.finish_without_footer();
            return PrintOutcome::Failed;
        }
        if (printed.succeeded() && head_printed) {
            // The rows pass their figures on to the feet as the article total's band closes them.
            print.compute(bands.article_total);
            (void)(print.print(bands.party_foot) && print.print(bands.report_foot));
        }
        return print.finish();
    }

private:
    static constexpr const SituationBands& bands = Kind::bands;

    ErrorCode print_rows(ReportPrint& print, bool& head_printed) {
        SituationRecords<Head> records;
        db::Scan<Row> rows(Kind::by_party, party_);
        std::int32_t counter = 0;
        while (const Row* row = rows.next()) {
            print.progress(++counter);
            if (print.cancelled())
                break;
            if (!is_open_row(*row))
                continue;
            const Head* head = TRY_VALUE(records.head(row->head.master.get()));
            if (head == nullptr)
                continue;
            if (!head_printed) {
                DBCFRecord party;
                (void)TRY_VALUE(records.party(party_, party));
                if (!print.band(bands.party_head, party))
                    return ER_PRINT_CANCELLED;
                head_printed = true;
            }
            fill_row_band<Kind>(print, bands.row, *row, *head);
            if (!print.print(bands.row)) {
                (void)rows.status();
                return ER_PRINT_CANCELLED;
            }
        }
        TRY(rows.status());
        return print.cancelled() ? ER_PRINT_CANCELLED : ok;
    }

    Text<6> party_;
};

} // namespace

PrintOutcome print_customer_order_situation(const OrderSituationSelection& selection, ByteView conditions,
                                            const std::string& tab_separated_file) {
    switch (selection.exposition) {
        case Exposition::ByDeliveryDate:
            return print_customer_situation_by_delivery_date(selection, conditions, tab_separated_file);
        case Exposition::ByDestination:
            return print_customer_situation_by_destination(selection, conditions, tab_separated_file);
        default: return KeyedSituation<CustomerSituation>(selection, conditions).run(tab_separated_file);
    }
}

PrintOutcome print_supplier_order_situation(const OrderSituationSelection& selection, ByteView conditions,
                                            const std::string& tab_separated_file) {
    switch (selection.exposition) {
        case Exposition::ByDeliveryDate:
            return print_supplier_situation_by_delivery_date(selection, conditions, tab_separated_file);
        // The suppliers' orders have no exposition by destination.
        case Exposition::ByDestination: return PrintOutcome::Refused;
        default: return KeyedSituation<SupplierSituation>(selection, conditions).run(tab_separated_file);
    }
}

PrintOutcome print_customer_open_rows(std::string_view customer, const std::string& tab_separated_file) {
    return PartyOpenRows<CustomerSituation>(customer).run(tab_separated_file);
}

PrintOutcome print_supplier_open_rows(std::string_view supplier, const std::string& tab_separated_file) {
    return PartyOpenRows<SupplierSituation>(supplier).run(tab_separated_file);
}
