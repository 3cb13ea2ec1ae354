/*
 * Prints situations of order rows sorted in ways that no key of the rows gives. A first pass scans
 * the rows and keeps a small entry for each one that the selection and the conditions let through.
 * The entries are then sorted, and a second pass reads their rows again and prints them, closing a
 * group when its party or destination changes. Both passes reach party and order records through
 * the same RowChoice. A failure in either pass is reported and ends the print as failed, while a
 * cancelled print goes through the ordinary finish.
 */
#include "app/orders/order_situations/sorted_situations.h"

#include "app/orders/order_situations/situation_kinds.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "records/record_filter.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

/// A chosen row, by what it is sorted on; the row itself is read again when it prints. Equal entries keep the order
/// of their rows.
struct SortedEntry {
    Text<6> party;
    Text<6> destination; ///< by destination only: the order's delivery address
    DayNumber delivery;
    // Together with `row` this is the key by which read_again finds the record, so both must be
    // copied from the row's head as they stand.
    std::int32_t order = 0;
    std::int16_t row = 0;
};

// The date comes before the party, so one party can be printed in several blocks: A on day 1, B on
// day 1 and A on day 2 give three, while A on day 1 and A on day 2 with nothing between them stay
// in one. Order and row number settle ties, which std::sort would otherwise leave in no fixed
// order.
bool by_delivery(const SortedEntry& a, const SortedEntry& b) {
    return std::make_tuple(a.delivery, a.party.view(), a.order, a.row) <
           std::make_tuple(b.delivery, b.party.view(), b.order, b.row);
}

// Customer first and destination second puts each group's entries side by side, which
// print_entries relies on: it finds a new group only by comparing an entry with the one before it.
bool by_destination(const SortedEntry& a, const SortedEntry& b) {
    return std::make_tuple(a.party.view(), a.destination.view(), a.order, a.row) <
           std::make_tuple(b.party.view(), b.destination.view(), b.order, b.row);
}

/// The rows that the situation chooses, in its first pass: the selection's bounds, the agent of the row (customers)
/// and the conditions, which the party and the order must both meet; a party or an order without its record passes
/// them.
template <class Kind>
class RowChoice {
public:
    using Head = typename Kind::Head;
    using Row = typename Kind::Row;

    // The selection is kept by reference and the conditions as a view, so the caller must keep
    // both alive as long as this object.
    RowChoice(const OrderSituationSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions) {}

    // The tests on the row itself come first, and the party's record is read only when there are
    // conditions to hold against it. `head` may be null.
    ErrorOr<bool> chosen(const Row& row, const Head* head) {
        if (!within_selection<Kind>(selection_, row))
            return false;
        // The branch is compiled for customers only, so the row type of another kind needs no
        // `agent` field. A blank agent in the selection lets every agent through.
        if constexpr (std::is_same_v<Kind, CustomerSituation>)
            if (!selection_.agent.is_blank() && row.agent != selection_.agent)
                return false;
        if (conditions_.empty())
            return true;
        // The party's record is read again only when the code differs from the previous row's, so
        // a run of rows of one party costs one read. `party_found_` remembers a missing record in
        // the same way.
        if (!last_party_ || Kind::party(row) != *last_party_) {
            party_found_ = TRY_VALUE(records_.party(Kind::party(row), party_));
            last_party_ = Kind::party(row);
        }
        // The same conditions are held against two records, the party's here and the order's head
        // below, each under its own archive code. Failing either one drops the row.
        if (party_found_ && !match_record_filter(DBCFRecord::archive_code, bytes_of(party_), conditions_))
            return false;
        return head == nullptr || match_record_filter(Head::archive_code, bytes_of(*head), conditions_);
    }

    // Shared with the owning class, so that its heads and parties are read through the same object
    // as the choice.
    SituationRecords<Head>& records() { return records_; }

private:
    const OrderSituationSelection& selection_;
    ByteView conditions_;
    SituationRecords<Head> records_;
    DBCFRecord party_{};
    bool party_found_ = false;
    std::optional<Text<6>> last_party_;
};

/// The row of an entry, read again; none when it was deleted meanwhile, which is recorded and left out.
template <class Kind>
ErrorOr<bool> read_again(const SortedEntry& entry, typename Kind::Row& row) {
    // An id of 0 means that no such row exists. A failed read is different: TRY_VALUE hands it on,
    // and the whole print ends with it.
    const RecordId found = TRY_VALUE(db::find(row, Kind::Row::Key::by_master, Int32(entry.order), Int16(entry.row)));
    if (found == 0)
        QRMAdd_Internal_Err(Kind::bands.report, ER_NO_KEY, entry.order, "riga non più presente");
    return found != 0;
}

// Turns a cancellation into an error code, so that it leaves the loops by the same way as a
// failure; `run` tells the two apart afterwards.
ErrorCode progress_or_cancel(ReportPrint& print, std::int32_t counter) {
    print.progress(counter);
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

// The situation by delivery date, for either kind of order: `choose` fills `entries_` and
// `print_entries` sorts and prints them. The entries are not emptied afterwards, so one object
// serves one run.
template <class Kind>
class DeliverySituation {
public:
    using Head = typename Kind::Head;
    using Row = typename Kind::Row;

    DeliverySituation(const OrderSituationSelection& selection, ByteView conditions)
        : selection_(selection), choice_(selection, conditions) {}

    PrintOutcome run(const std::string& tab_separated_file) {
        // The first pass reads the rows' archive, so the progress total starts as that archive's;
        // print_entries replaces it with the number of entries.
        ReportPrint print({.report = bands.report,
                           .layout = bands.layout,
                           .total = db::progress_total(Row::archive_code),
                           .tab_separated_file = tab_separated_file});
        if (!print.started())
            return print.outcome();
        PMSetLayoutBands(print.layout(), bands.dates_header, keep_band, keep_band, -1);
        print.header(bands.dates_header, {});
        ErrorCode printed = choose(print);
        // Nothing is printed from a scan that failed or was cancelled halfway.
        if (printed.succeeded())
            printed = print_entries(print);
        // A cancellation is the user's choice and not an error to report, so it goes on to the
        // ordinary finish below.
        if (printed.failed() && printed != ER_PRINT_CANCELLED) {
            report_error(printed, bands.report);
            (void)print.finish_without_footer();
            // The result of closing the print is dropped above, because the outcome is already
            // decided by the failure.
            return PrintOutcome::Failed;
        }
        return print.finish();
    }

private:
    static constexpr const SituationBands& bands = Kind::bands;

    ErrorCode choose(ReportPrint& print) {
        // The key by party lets the selection's first party start the scan and its last party end
        // it.
        db::Scan<Row> scan(Kind::by_party_and_article);
        if (!selection_.from_party.is_blank())
            scan.from(Kind::by_party_and_article(selection_.from_party));
        std::int32_t counter = 0;
        while (const Row* row = scan.next()) {
            // The counter goes up for each row read, chosen or not, to match a total taken over
            // the whole archive. The scan's own status is taken and dropped on this way out, since
            // `stop` is the code to return.
            if (const ErrorCode stop = progress_or_cancel(print, ++counter); stop.failed()) {
                (void)scan.status();
                return stop;
            }
            if (row->quantity.is_zero())
                continue;
            // The rows come in order of party, so the first one beyond the last party ends the
            // scan: with a last party of 000200, a row of 000201 leaves nothing more to find.
            if (!selection_.to_party.is_blank() && Kind::party(*row) > selection_.to_party)
                break;
            // The head may be null when the order has no record; the row can still be chosen here,
            // unlike in the situation by destination.
            const ErrorOr<const Head*> head = choice_.records().head(row->head.master.get());
            if (head.failed()) {
                (void)scan.status();
                return head.error();
            }
            const ErrorOr<bool> chosen = choice_.chosen(*row, head.value());
            if (chosen.failed()) {
                (void)scan.status();
                return chosen.error();
            }
            if (chosen.value())
                entries_.push_back({.party = Kind::party(*row),
                                    .delivery = row->expected_delivery,
                                    .order = row->head.master.get(),
                                    .row = row->head.number.get()});
        }
        // Reached after the last row, after the break and when `next` stops early, so a read error
        // is not taken for the end of the rows.
        return scan.status();
    }

    ErrorCode print_entries(ReportPrint& print) {
        // Without this return the closing foot below would be printed for no party at all.
        if (entries_.empty())
            return ok;
        std::sort(entries_.begin(), entries_.end(), by_delivery);
        // From here progress counts entries, so both the total and the counter start afresh.
        print.set_total(static_cast<std::int32_t>(entries_.size()));
        // Filled with nothing before the first party and again after each printed foot, so that no
        // party starts with the figures of the one before.
        print.fill(bands.date_party_foot, {});
        std::optional<Text<6>> last_party;
        std::int32_t counter = 0;
        for (const SortedEntry& entry : entries_) {
            TRY(progress_or_cancel(print, ++counter));
            // Every change of code closes the party before and opens the next, whether it has a record or not.
            if (!last_party || entry.party != *last_party) {
                if (last_party) {
                    if (!print.print(bands.date_party_foot))
                        return ER_PRINT_CANCELLED;
                    print.fill(bands.date_party_foot, {});
                }
                DBCFRecord party;
                (void)TRY_VALUE(choice_.records().party(entry.party, party));
                if (!print.band(bands.date_party_head, party))
                    return ER_PRINT_CANCELLED;
                // The head is printed before the row is read again, so a party whose chosen rows
                // were all deleted in the meantime still gets its head and foot.
                last_party = entry.party;
            }
            Row row{};
            if (!TRY_VALUE(read_again<Kind>(entry, row)))
                continue;
            print.fill(bands.date_row, row);
            // The worked-out values go into the same band as the row's own fields, so both steps
            // must come before the band is printed.
            copy_into(print, bands.date_row, row_values<Kind>(row));
            if (!print.print(bands.date_row))
                return ER_PRINT_CANCELLED;
        }
        // The loop closes a party only when another follows, so the last one is closed here. There
        // is at least one entry, hence a party to close.
        return print.print(bands.date_party_foot) ? ok : ER_PRINT_CANCELLED;
    }

    const OrderSituationSelection& selection_;
    RowChoice<Kind> choice_;
    // Filled by `choose` in the order of the scan, then sorted in place by print_entries.
    std::vector<SortedEntry> entries_;
};

/// The customers' rows under each customer and each of its destinations, with a total for each.
class DestinationSituation {
public:
    using Kind = CustomerSituation;

    DestinationSituation(const OrderSituationSelection& selection, ByteView conditions)
        : selection_(selection), choice_(selection, conditions) {}

    PrintOutcome run(const std::string& tab_separated_file) {
        ReportPrint print({.report = Kind::bands.report,
                           .layout = Kind::bands.layout,
                           .total = db::progress_total(DBRORow::archive_code),
                           .tab_separated_file = tab_separated_file});
        if (!print.started())
            return print.outcome();
        PMSetLayoutBands(print.layout(), Kind::bands.rows_header, keep_band, keep_band, -1);
        print.header(Kind::bands.rows_header, {});
        ErrorCode printed = choose(print);
        if (printed.succeeded())
            printed = print_entries(print);
        if (printed.failed() && printed != ER_PRINT_CANCELLED) {
            report_error(printed, Kind::bands.report);
            (void)print.finish_without_footer();
            return PrintOutcome::Failed;
        }
        return print.finish();
    }

private:
    static constexpr FourCharCode customer_head = "SOCD"_cc;
    static constexpr FourCharCode destination_head = "SOID"_cc;
    static constexpr FourCharCode destination_total = "SOTD"_cc;
    static constexpr FourCharCode row_band = Kind::bands.row;
    /// Where the rows of a destination gather their figures, which its total takes.
    static constexpr FourCharCode group_figures = Kind::bands.article_total;
    static constexpr FourCharCode customer_foot = Kind::bands.party_foot;

    // A blank bound leaves its side open, and both bounds are included: from 000100 to 000200
    // keeps both of those customers and shuts out 000201.
    bool outside_parties(const Text<6>& customer) const {
        return (!selection_.from_party.is_blank() && customer < selection_.from_party) ||
               (!selection_.to_party.is_blank() && customer > selection_.to_party);
    }

    ErrorCode choose(ReportPrint& print) {
        // The scan follows the order numbers and not the customers, so a customer beyond the last
        // one cannot end it; each row is tested against both bounds instead.
        db::Scan<DBRORow> scan(DBRORow::Key::by_master);
        std::int32_t counter = 0;
        while (const DBRORow* row = scan.next()) {
            if (const ErrorCode stop = progress_or_cancel(print, ++counter); stop.failed()) {
                (void)scan.status();
                return stop;
            }
            if (row->quantity.is_zero())
                continue;
            const std::int32_t order = row->head.master.get();
            // A customer outside the bounds: its order is passed over whole.
            if (outside_parties(row->customer)) {
                // From a row of order 57 the scan starts again at order 58, so the remaining rows
                // of 57 are neither read nor counted.
                scan.from(DBRORow::Key::by_master(Int32(order + 1)));
                continue;
            }
            const ErrorOr<const DBORRecord*> head = choice_.records().head(order);
            if (head.failed()) {
                (void)scan.status();
                return head.error();
            }
            // The destination is held by the order's head, so a row without one has no group to go
            // to and is left out.
            if (head.value() == nullptr)
                continue;
            const ErrorOr<bool> chosen = choice_.chosen(*row, head.value());
            if (chosen.failed()) {
                (void)scan.status();
                return chosen.error();
            }
            if (chosen.value())
                entries_.push_back({.party = row->customer,
                                    .destination = head.value()->destination,
                                    .delivery = row->expected_delivery,
                                    .order = order,
                                    .row = row->head.number.get()});
        }
        return scan.status();
    }

    /// Closes the destination and, when the customer changes too, the customer; false once cancelled.
    bool close_groups(ReportPrint& print, bool customer_too) {
        // Printed before anything is cleared, because the total takes its figures from
        // `group_figures`.
        if (!print.print(destination_total))
            return false;
        print.fill(destination_total, {});
        print.fill(group_figures, {});
        if (!customer_too)
            return true;
        // The result is held until the foot has been cleared, so the clearing happens even when
        // the print was cancelled.
        const bool printed = print.print(customer_foot);
        print.fill(customer_foot, {});
        return printed;
    }

    ErrorCode print_entries(ReportPrint& print) {
        if (entries_.empty())
            return ok;
        std::sort(entries_.begin(), entries_.end(), by_destination);
        print.set_total(static_cast<std::int32_t>(entries_.size()));
        // The totals and the gathered figures start empty; from then on close_groups clears them
        // after each group.
        print.fill(destination_total, {});
        print.fill(group_figures, {});
        print.fill(customer_foot, {});
        // Points into `entries_`, which must not grow or be sorted again during the loop.
        const SortedEntry* last = nullptr;
        std::int32_t counter = 0;
        for (const SortedEntry& entry : entries_) {
            TRY(progress_or_cancel(print, ++counter));
            // A new customer is a new destination too, even with the same destination's code.
            const bool new_customer = last == nullptr || entry.party != last->party;
            // With the entries A/1, A/2 and B/2, the second closes only a destination, while the
            // third closes the destination and the customer although the destination's code is
            // still 2.
            const bool new_destination = new_customer || entry.destination != last->destination;
            if (last != nullptr && new_destination) {
                if (!close_groups(print, new_customer))
                    return ER_PRINT_CANCELLED;
                // The page changes between two destinations, after the totals of one and before
                // the heads of the next; neither the first group nor the last brings an extra
                // page.
                if (selection_.page_break && !print.new_page())
                    return ER_PRINT_CANCELLED;
            }
            if (new_customer) {
                DBCFRecord customer;
                (void)TRY_VALUE(choice_.records().party(entry.party, customer));
                if (!print.band(customer_head, customer))
                    return ER_PRINT_CANCELLED;
            }
            last = &entry;
            DBRORow row{};
            if (!TRY_VALUE(read_again<Kind>(entry, row)))
                continue;
            const DBORRecord* head = TRY_VALUE(choice_.records().head(entry.order));
            // An order whose record can no longer be found prints with empty head fields and does
            // not stop the report.
            const DBORRecord order = head != nullptr ? *head : DBORRecord{};
            if (new_destination) {
                if (!print.band(destination_head, order))
                    return ER_PRINT_CANCELLED;
                // The total is printed only after the group's last row, so it is given the order's
                // fields now, while that order is at hand.
                copy_into(print, destination_total, order);
            }
            fill_row_band<Kind>(print, row_band, row, order);
            if (!print.print(row_band))
                return ER_PRINT_CANCELLED;
        }
        // No later entry closes the last destination and its customer, so both are closed here.
        return close_groups(print, true) ? ok : ER_PRINT_CANCELLED;
    }

    const OrderSituationSelection& selection_;
    RowChoice<Kind> choice_;
    std::vector<SortedEntry> entries_;
};

} // namespace

// The object lives for this one call, so the selection and the conditions it refers to outlast the
// run.
PrintOutcome print_customer_situation_by_delivery_date(const OrderSituationSelection& selection, ByteView conditions,
                                                       const std::string& tab_separated_file) {
    return DeliverySituation<CustomerSituation>(selection, conditions).run(tab_separated_file);
}

// The same steps with the suppliers' rows, keys and bands; the test on the agent drops out.
PrintOutcome print_supplier_situation_by_delivery_date(const OrderSituationSelection& selection, ByteView conditions,
                                                       const std::string& tab_separated_file) {
    return DeliverySituation<SupplierSituation>(selection, conditions).run(tab_separated_file);
}

PrintOutcome print_customer_situation_by_destination(const OrderSituationSelection& selection, ByteView conditions,
                                                     const std::string& tab_separated_file) {
    return DestinationSituation(selection, conditions).run(tab_separated_file);
}
