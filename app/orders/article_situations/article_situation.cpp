// The situation of the articles in the orders of one kind, and of one article from its card. The rows are read in the
// order of their article key; the layout's row band computes each row's figures and adds them to the party's line, to
// the article's total and to the report's, so that this file only chooses the rows, fills the bands and clears the
// totals once they have printed.
#include "app/fiscal/date_range.h"
#include "app/orders/article_situations/article_situations.h"
#include "app/orders/article_situations/situation_sides.h"
#include "app/orders/situation_records.h"
#include "app/print/print_front.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "records/ledger/dbcf.h"
#include "records/record_filter.h"
#include "records/warehouse/dbmg.h"

#include <algorithm>
#include <optional>

namespace {

// `Side` supplies the record types, band names and field codes, so customers' and suppliers'
// orders share one loop. An object serves one print: `run` does not reset the state that the rows
// leave behind.
template <class Side>
class ArticleSituation {
public:
    using Row = typename Side::Row;
    using Head = typename Side::Head;

    ArticleSituation(const ArticleSituationSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions) {}

    PrintOutcome run(const ReportRequest& request);

private:
    /// ok at the end of the rows, ER_PRINT_CANCELLED, or the failure of a read.
    ErrorCode print_rows(ReportPrint& print);
    bool selected(const Row& row) const;
    /// The article's head band, filled; whether the conditions accept the article.
    ErrorCode start_article(ReportPrint& print, const Text<16>& code, bool& accepted);
    ErrorCode start_party(ReportPrint& print, const Text<6>& code);
    /// Prints the party's line of the rows summed up, when it has any, and starts the next one empty.
    bool close_party(ReportPrint& print);
    bool close_article(ReportPrint& print);
    bool print_row(ReportPrint& print, const Row& row, const Head& head);

    // Held by reference, and the conditions as a view, so both must outlive the run;
    // `run_situation` builds the object and runs it in one expression.
    const ArticleSituationSelection& selection_;
    ByteView conditions_;
    SituationRecords<Head> records_;
    std::optional<DBCFRecord> party_;
    Text<16> article_;
    Text<6> party_code_;
    // Needed beside `article_`, because a first row with a blank article would equal its initial
    // value and never be started.
    bool started_ = false;
    bool article_accepted_ = false;
    // True between an article's head and its foot, while `any_article_printed_` stays true once
    // set and decides whether the report's foot prints.
    bool article_printed_ = false;
    bool any_article_printed_ = false;
    int party_rows_ = 0;
};

template <class Side>
PrintOutcome ArticleSituation<Side>::run(const ReportRequest& request) {
    ReportPrint print(request);
    if (!print.started())
        return print.outcome();
    print.header(Side::page_header, {});
    const ErrorCode printed = print_rows(print);
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, request.report);
        return PrintOutcome::Failed;
    }
    // The loop closes a group only when the next one begins, so the last party and article are
    // closed here, the party's line before the foot of its article.
    if (printed.succeeded() && close_party(print) && close_article(print) && any_article_printed_)
        (void)print.print(Side::report_foot);
    return print.finish();
}

template <class Side>
ErrorCode ArticleSituation<Side>::print_rows(ReportPrint& print) {
    db::Scan<Row> scan(Side::by_article);
    if (!selection_.from_article.is_blank())
        scan.from(Side::by_article(selection_.from_article));
    std::int32_t counter = 0;
    while (const Row* row = scan.next()) {
        // Counts each row read, the skipped ones too, to go with the total that `run_situation`
        // takes from the row archive.
        print.progress(++counter);
        if (print.cancelled())
            break;
        if (row->quantity.is_zero())
            continue;
        // The rows come in article order, so the first one past the upper limit ends the scan; a
        // blank limit reads to the end.
        if (!selection_.to_article.is_blank() && row->article.view() > selection_.to_article.view())
            break;
        if (!selected(*row))
            continue;
        // A row whose order cannot be found is left out: the order before it is no row's head.
        const ErrorOr<const Head*> found = records_.head(row->head.master.get());
        if (found.failed()) {
            (void)scan.status();
            return found.error();
        }
        const Head* head = found.value();
        if (head == nullptr || !match_record_filter(Side::head_archive, bytes_of(*head), conditions_))
            continue;
        // The old groups close before `start_article` changes the codes and refills the head band.
        // As it records the article even when the conditions refuse it, the article's other rows
        // are skipped without reading it again.
        if (!started_ || row->article != article_) {
            if (!close_party(print) || !close_article(print))
                break;
            bool accepted = false;
            if (const ErrorCode started = start_article(print, row->article, accepted); started.failed()) {
                (void)scan.status();
                return started;
            }
            article_accepted_ = accepted;
        }
        if (!article_accepted_)
            continue;
        // The head waits for a row that has passed the tests, so an article whose rows are all
        // left out prints neither head nor foot.
        if (!article_printed_) {
            if (!print.print(Side::article_head))
                break;
            article_printed_ = any_article_printed_ = true;
        }
        // Only neighbouring rows of a party are summed: C1, C1, C2 give a line of two rows and a
        // line of one.
        if (Side::party(*row) != party_code_) {
            if (!close_party(print))
                break;
            if (const ErrorCode started = start_party(print, Side::party(*row)); started.failed()) {
                (void)scan.status();
                return started;
            }
        }
        if (!print_row(print, *row, *head))
            break;
    }
    // The end of the rows, the upper limit, a refused print and a cancellation all arrive here; a
    // failed read takes precedence over the cancellation.
    TRY(scan.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

template <class Side>
bool ArticleSituation<Side>::selected(const Row& row) const {
    const OrderRowFlags flags = row.flags.get();
    if (!has(flags, OrderRowFlags::Counted))
        return false;
    if (!within(row.order_date, selection_.from_date, selection_.to_date))
        return false;
    const std::int32_t number = Side::number(row);
    // An upper number of 0 means no limit: from 10 to 0 accepts 10 and all above, from 10 to 20
    // refuses 21.
    if (number < selection_.from_number || (selection_.to_number != 0 && number > selection_.to_number))
        return false;
    return lists_row(selection_.rows, flags);
}

template <class Side>
ErrorCode ArticleSituation<Side>::start_article(ReportPrint& print, const Text<16>& code, bool& accepted) {
    started_ = true;
    article_ = code;
    // Emptied so that a party carried over from the article before differs from it and has its
    // line filled again.
    party_code_ = Text<6>();
    // A code with no article shows alone: nothing of the article before it stays in the band.
    DBMGRecord article;
    TRY(records_.article(code, article));
    print.fill(Side::article_head, article);
    accepted = match_record_filter(DBMGRecord::archive_code, bytes_of(article), conditions_);
    return ok;
}

template <class Side>
ErrorCode ArticleSituation<Side>::start_party(ReportPrint& print, const Text<6>& code) {
    party_code_ = code;
    DBCFRecord party;
    if (TRY_VALUE(records_.party(code, party)))
        party_ = party;
    else
        party_.reset();
    // An empty descriptor clears the line when the party is not found, so the name of the party
    // before does not stay in it.
    print.fill(Side::party_line, party_ ? ConstRecordDescriptor(*party_) : ConstRecordDescriptor());
    return ok;
}

template <class Side>
bool ArticleSituation<Side>::close_party(ReportPrint& print) {
    // The count goes back to 0 before printing, so closing again, as `run` does after the loop,
    // prints no second line.
    const int rows = std::exchange(party_rows_, 0);
    if (selection_.summed && rows > 0) {
        // A line of several rows belongs to no one order.
        if (rows > 1) {
            const RecordDescriptor line = print.record(Side::party_line);
            // Each summed row writes its order's number into the line, so the last one stands
            // there: rows of orders 7 and 9 would show 9.
            set_value_by_code(line, Side::order_number_field, std::int32_t{0});
            set_value_by_code(line, Side::order_date_field, DayNumber());
        }
        if (!print.print(Side::party_line))
            return false;
    }
    print.fill(Side::party_line, {});
    return true;
}

template <class Side>
bool ArticleSituation<Side>::close_article(ReportPrint& print) {
    if (!std::exchange(article_printed_, false))
        return true;
    if (!print.print(Side::article_foot))
        return false;
    print.fill(Side::article_foot, {});
    return true;
}

template <class Side>
bool ArticleSituation<Side>::print_row(ReportPrint& print, const Row& row, const Head& head) {
    const std::int32_t number = Side::number(row);
    // The copies below write only the fields that the band shares with their source, so without
    // this a value of the row before could remain.
    print.fill(Side::row_band, {});
    const RecordDescriptor band = print.record(Side::row_band);
    FVCopyMatchingFields(row, band);
    FVCopyMatchingFields(head, band);
    if (party_)
        FVCopyMatchingFields(*party_, band);
    // The rows go by their own party, which is their order's.
    set_value_by_code(band, Side::party_field, Side::party(row));
    set_value_by_code(band, Side::order_number_field, number);
    set_value_by_code(band, Side::net_price_field, row.net_unit_price);
    if (!selection_.summed)
        return print.print(Side::row_band);
    // Works out the band's figures without printing it, which is how a summed row reaches the
    // totals; it must follow the fields it reads.
    print.compute(Side::row_band);
    const RecordDescriptor line = print.record(Side::party_line);
    FVCopyMatchingFields(head, line);
    set_value_by_code(line, Side::party_field, Side::party(row));
    set_value_by_code(line, Side::order_number_field, number);
    ++party_rows_;
    return true;
}

template <class Side>
PrintOutcome run_situation(const ArticleSituationSelection& selection, ByteView conditions, ReportRequest request) {
    request.layout = Side::layout;
    request.total = db::progress_total(Side::Row::archive_code);
    return ArticleSituation<Side>(selection, conditions).run(request);
}

} // namespace

PrintOutcome print_article_situation(OrderSide side, const ArticleSituationSelection& selection, ByteView conditions,
                                     const std::string& tab_separated_file) {
    if (side == OrderSide::Customers)
        return run_situation<CustomerSituationSide>(
            selection, conditions, {.report = CustomerSituationSide::report, .tab_separated_file = tab_separated_file});
    return run_situation<SupplierSituationSide>(
        selection, conditions, {.report = SupplierSituationSide::report, .tab_separated_file = tab_separated_file});
}

PrintOutcome print_article_open_rows(OrderSide side, const Text<16>& article, const std::string& tab_separated_file) {
    // Equal limits keep the scan to one article. A blank `article` would lift both limits and list
    // the open rows of every article.
    const ArticleSituationSelection selection{
        .rows = SituationRows::Open, .summed = false, .from_article = article, .to_article = article};
    const auto request = [&](FourCharCode report, FourCharCode dialog) {
        return ReportRequest{.report = report,
                             .dialog = dialog,
                             .preview_only = tab_separated_file.empty(),
                             .tab_separated_file = tab_separated_file};
    };
    if (side == OrderSide::Customers)
        return run_situation<CustomerSituationSide>(
            selection, {}, request(CustomerSituationSide::report, CustomerSituationSide::card_dialog));
    return run_situation<SupplierSituationSide>(
        selection, {}, request(SupplierSituationSide::report, SupplierSituationSide::card_dialog));
}
