// The lists of the framework agreements valid within a range of days: the archive, each agreement with its rows when
// asked, and the analysis by article, each article with the rows of the agreements that name it.
#include "resources/sales/agreement_lists.h"

#include "app/fiscal/date_range.h"
#include "app/print/print_front.h"
#include "app/sales/lots_credit/lots_credit.h"
#include "app/shell/dictionary.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "records/record_filter.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbmg.h"

#include <map>
#include <optional>

namespace {

// Prints one of two reports on the framework agreements: a walk of the agreements by code, or a
// walk of their rows by article. Both start the print, send the heading, place the scan at the
// lower limit, leave at the first record past the upper one and skip what the dates and the filter
// exclude. One AgreementList serves one print and carries the article cache and the page-break
// flag through it. A cancelled print still ends in print.finish(), while a failed read is reported
// and gives PrintOutcome::Failed.
constexpr FourCharCode archive_code = "LIAC"_cc;
constexpr FourCharCode analysis_code = "ANAR"_cc;

// Holds the options by reference and the conditions as a view, so both must outlive the object; it
// is built and used up within one call of list_framework_agreements.
class AgreementList {
public:
    AgreementList(const AgreementListOptions& options, ByteView conditions)
        : options_(options), conditions_(conditions) {}

    PrintOutcome archive(const std::string& tab_separated_file);
    PrintOutcome analysis(const std::string& tab_separated_file);

private:
    bool valid(const DBACRecord& agreement) const {
        return agreement_touches_range(agreement.first_day, agreement.last_day, options_.from_date, options_.to_date);
    }
    /// Every line after the first group starts a page, unless the user asked for none.
    bool start_group(ReportPrint& print) {
        const bool first = first_group_;
        first_group_ = false;
        // new_page() is reached only for a later group with page breaks on. If it returns false
        // the caller leaves its loop, as it does when a band is refused.
        return first || options_.no_page_break || print.new_page();
    }
    /// ok, ER_PRINT_CANCELLED, or a failure.
    ErrorCode print_rows(ReportPrint& print, const DBACRecord& agreement);
    const std::optional<DBMGRecord>& article(const Text<16>& code);

    const AgreementListOptions& options_;
    ByteView conditions_;
    bool first_group_ = true;
    // An empty entry means that the code is blank or was looked up without a result, so it is not
    // searched again.
    std::map<std::string, std::optional<DBMGRecord>> articles_;
};

const std::optional<DBMGRecord>& AgreementList::article(const Text<16>& code) {
    // The returned reference stays good while other articles are added, because a std::map does
    // not move its elements.
    const auto [place, added] = articles_.try_emplace(std::string(code.view()));
    if (added && !code.is_blank())
        place->second = db::find_coded(ArticleKey::by_code, code);
    return place->second;
}

ErrorCode AgreementList::print_rows(ReportPrint& print, const DBACRecord& agreement) {
    std::vector<DBRQRow> rows;
    TRY(db::read_rows(rows, agreement.head.number.get()));
    for (const DBRQRow& row : rows) {
        bands::liac::Rorq line{.article = row.article,
                               .quantity = row.quantity,
                               .purchase_price = row.purchase_price,
                               .purchase_discount = row.purchase_discount,
                               .sale_price = row.sale_price,
                               .sale_discount = row.sale_discount};
        // A row whose article has no record is still printed, with no description set.
        if (const auto& found = article(row.article))
            line.description = found->description;
        if (!print.band("RORQ"_cc, line))
            return ER_PRINT_CANCELLED;
    }
    return ok;
}

PrintOutcome AgreementList::archive(const std::string& tab_separated_file) {
    ReportPrint print({.report = archive_code,
                       .total = db::progress_total(DBACRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    bands::liac::Hdxq header{.from = options_.from_date, .to = options_.to_date};
    header.detail = Text<14>(program_text(options_.detailed ? "LADE"_cc : "LARI"_cc));
    const FourCharCode heading = options_.detailed ? "H2AC"_cc : "HDXQ"_cc;
    // The detailed layout has a heading band of its own, set before the heading is printed under
    // that same code.
    if (options_.detailed)
        PMSetLayoutBands(print.layout(), heading, keep_band, keep_band, -1);
    print.header(heading, header);
    db::Scan<DBACRecord> agreements(AgreementKey::by_code);
    if (!options_.from_code.is_blank())
        agreements.from(AgreementKey::by_code(options_.from_code));
    std::int32_t counter = 0;
    ErrorCode failure = ok;
    while (const DBACRecord* agreement = agreements.next()) {
        print.progress(++counter);
        if (print.cancelled())
            break;
        // The walk is in code order, so the first code past the limit ends it: with a limit of
        // B20, B21 stops the scan. A blank limit lets it run to the end.
        if (!options_.to_code.is_blank() && options_.to_code < agreement->code)
            break;
        if (!valid(*agreement) || !match_record_filter(DBACRecord::archive_code, bytes_of(*agreement), conditions_))
            continue;
        if (!start_group(print) || !print.band("ROXQ"_cc, *agreement))
            break;
        if (options_.detailed)
            if (failure = print_rows(print, *agreement); failure.failed())
                break;
    }
    // next() gives null both at the end and on a failed read, so the status tells them apart. A
    // failure from the rows came first and is kept.
    if (const ErrorCode read = agreements.status(); read.failed() && failure.succeeded())
        failure = read;
    if (failure.failed() && failure != ER_PRINT_CANCELLED) {
        report_error(failure, archive_code);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

PrintOutcome AgreementList::analysis(const std::string& tab_separated_file) {
    ReportPrint print({.report = analysis_code,
                       .total = db::progress_total(DBRQRow::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    print.header(bands::anar::Hdaa{.from = options_.from_date, .to = options_.to_date});
    db::Scan<DBRQRow> rows(AgreementRowKey::by_article);
    if (!options_.from_article.is_blank())
        rows.from(AgreementRowKey::by_article(options_.from_article));
    // Agreements by internal number, each searched once however many rows name it. An empty entry
    // marks a number with no agreement, whose rows are skipped.
    std::map<std::int32_t, std::optional<DBACRecord>> agreements;
    std::optional<Text<16>> last_article;
    bool header_due = false;
    std::int32_t counter = 0;
    ErrorCode failure = ok;
    while (const DBRQRow* row = rows.next()) {
        print.progress(++counter);
        if (print.cancelled())
            break;
        if (!options_.to_article.is_blank() && options_.to_article < row->article)
            break;
        const std::optional<DBMGRecord>& shown = article(row->article);
        // The heading is only marked as due here and printed with the first row that passes the
        // tests below. If an article's first row belongs to an expired agreement and its second to
        // a valid one, the heading comes with the second; if none passes, the article leaves no
        // heading.
        if ((!last_article || *last_article != row->article) && shown) {
            last_article = row->article;
            header_due = true;
        }
        const auto [place, added] = agreements.try_emplace(row->head.master.get());
        if (added) {
            DBACRecord agreement;
            const ErrorOr<RecordId> found = db::find(agreement, AgreementKey::by_number, row->head.master);
            if (found.failed()) {
                failure = found.error();
                break;
            }
            if (found.value() != 0)
                place->second = agreement;
        }
        if (!place->second)
            continue;
        const DBACRecord& agreement = *place->second;
        // The walk follows the articles, so agreement codes come in no useful order and one out of
        // range skips the row instead of ending the scan. The conditions are tried on the
        // agreement and, when its record exists, on the article.
        if (!within(agreement.code, options_.from_code, options_.to_code) || !valid(agreement) ||
            !match_record_filter(DBACRecord::archive_code, bytes_of(agreement), conditions_) ||
            (shown && !match_record_filter(DBMGRecord::archive_code, bytes_of(*shown), conditions_)))
            continue;
        if (header_due && shown) {
            if (!start_group(print) || !print.band("ROAA"_cc, *shown))
                break;
            header_due = false;
        }
        bands::anar::Roa2 line{.agreement = agreement.code,
                               .first_day = agreement.first_day,
                               .last_day = agreement.last_day,
                               .quantity = row->quantity,
                               .purchase_price = row->purchase_price,
                               .purchase_discount = row->purchase_discount,
                               .sale_price = row->sale_price,
                               .sale_discount = row->sale_discount};
        // The band's field holds 30 characters, so a longer description is cut to its first 30.
        line.agreement_description = Text<30>(agreement.description.view().substr(0, 30));
        if (!print.band("ROA2"_cc, line))
            break;
    }
    if (const ErrorCode read = rows.status(); read.failed() && failure.succeeded())
        failure = read;
    // Only reads set `failure` in this walk; a cancelled print just leaves the loop, so there is
    // no cancellation code to exclude here.
    if (failure.failed()) {
        report_error(failure, analysis_code);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

} // namespace

bool agreement_touches_range(DayNumber first, DayNumber last, DayNumber from, DayNumber to) {
    // Both ends count as within, and a `to` that is not set leaves the range open. For a range of
    // 10 to 20, an agreement of 5 to 12 is taken for its last day and one of 18 to 30 for its
    // first.
    const auto within = [&](DayNumber day) { return !(day < from) && (!to.is_set() || !(to < day)); };
    if (within(first) || within(last))
        return true;
    // The whole range within the agreement; an open range has no end for it to span.
    return !(from < first) && to.is_set() && !(last < to);
}

PrintOutcome list_framework_agreements(const AgreementListOptions& options, ByteView conditions,
                                       const std::string& tab_separated_file) {
    AgreementList list(options, conditions);
    return options.by_article ? list.analysis(tab_separated_file) : list.archive(tab_separated_file);
}
