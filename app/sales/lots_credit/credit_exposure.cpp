// The customers' credit: the orders and documents over credit that wait for an authorisation or were given one, the
// customers beyond their credit, and under each line, when asked, what makes up its customer's exposure.
#include "records/rules/credit_exposure.h"

#include "app/archives/business_tables.h"
#include "app/fiscal/date_range.h"
#include "app/print/print_front.h"
#include "app/sales/lots_credit/lots_credit.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/shell/event_loop.h"
#include "records/ledger/dbef.h"
#include "records/ledger/dbpa.h"
#include "records/orders/dbor.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/rules/fiscal_documents.h"
#include "resources/sales/credit_reports.h"

#include <map>
#include <optional>

namespace {

// Prints two credit reports: the orders and documents that are over credit or were authorised, and
// the customers whose residual credit is beyond a threshold. Both can add under a line the open
// items, unpaid bills and documents to be invoiced of its customer, through the shared
// print_exposure. Customers and causals are cached for the length of one report. A cancellation
// inside the printing helpers travels up as ER_PRINT_CANCELLED, like an error, but the report
// functions let it end in print.finish() and report only real failures.
constexpr FourCharCode authorisation_code = "DFDA"_cc;
constexpr FourCharCode over_credit_code = "LCFF"_cc;

// ---- The exposure of one customer ----

/// The delivery notes whose accounting causal is one of the customers' documents, each causal read once.
class CustomerCausals {
public:
    bool operator()(const Text<4>& causal) {
        // The entry starts as false, and a blank or unknown causal stays so; its documents are
        // then left out of the exposure.
        const auto [place, added] = known_.try_emplace(std::string(causal.view()), false);
        if (added && !causal.is_blank()) {
            const std::optional<CausalType> type = get_tbcc(causal);
            // The types are compared by their numeric value: CustomerInvoice and whatever is
            // numbered after it count as customers' documents. Reordering CausalType or adding to
            // it changes what is listed.
            place->second = type && static_cast<int>(*type) >= static_cast<int>(CausalType::CustomerInvoice);
        }
        return place->second;
    }

private:
    std::map<std::string, bool> known_;
};

/// ok, ER_PRINT_CANCELLED once the user cancelled, or the failure of a read.
ErrorCode print_open_items_exposure(ReportPrint& print, const Text<6>& customer) {
    db::Scan<DBPARecord> items(OpenItemKey::by_document, customer);
    // Items whose balance is zero are passed over without a line. When a band is refused, the
    // scan's status is read and dropped, since the cancellation is the result to hand up.
    while (const DBPARecord* item = items.next())
        if (is_amount_pair_nonzero(item->balance) && !print.band("DTPA"_cc, *item)) {
            (void)items.status();
            return ER_PRINT_CANCELLED;
        }
    return items.status();
}

ErrorCode print_bills_exposure(ReportPrint& print, const Text<6>& customer) {
    db::Scan<DBEFRecord> bills(BillKey::by_customer, customer);
    // A bill is left out once its state carries Paid; in any other state it still weighs on the
    // customer and gets a line.
    while (const DBEFRecord* bill = bills.next())
        if (!has(bill->state.get(), BillState::Paid) && !print.band("DTEF"_cc, *bill)) {
            (void)bills.status();
            return ER_PRINT_CANCELLED;
        }
    return bills.status();
}

ErrorCode print_documents_exposure(ReportPrint& print, const Text<6>& customer, CustomerCausals& causals) {
    db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_customer, customer);
    // The order of the tests matters: the causal, which may need a read, is looked up only for a
    // document still to be invoiced, and the band comes last because calling it prints.
    while (const DBDFRecord* document = documents.next())
        if (counts_as_to_be_invoiced(*document) && causals(document->accounting_causal) &&
            !print.band("DTDF"_cc, *document)) {
            (void)documents.status();
            return ER_PRINT_CANCELLED;
        }
    return documents.status();
}

ErrorCode print_exposure(ReportPrint& print, const Text<6>& customer, CustomerCausals& causals) {
    // A failure or a cancellation in one part returns at once, so the parts after it are not
    // printed.
    TRY(print_open_items_exposure(print, customer));
    TRY(print_bills_exposure(print, customer));
    return print_documents_exposure(print, customer, causals);
}

/// The customers that the lines name, each read once with its company's figures.
class Customers {
public:
    // Gives null for a blank code or a customer that is not found, and remembers that result too.
    // The pointer leads into the map, whose elements do not move, so it holds as long as this
    // object does, even after other customers are added.
    const DBCFRecord* operator()(const Text<6>& code) {
        const auto [place, added] = known_.try_emplace(std::string(code.view()));
        if (added && !code.is_blank())
            place->second = db::find_coded(PartyKey::by_code, code);
        return place->second ? &*place->second : nullptr;
    }

private:
    std::map<std::string, std::optional<DBCFRecord>> known_;
};

// ---- The orders and documents to authorise ----

/// What the list compares of an order or a document.
struct Candidate {
    std::int32_t internal = 0;
    // The progressive of an order or the number of a document, whereas `internal` is the head's
    // number for both.
    std::int32_t number = 0;
    Text<2> suffix;
    DayNumber date;
    Text<6> customer;
    OrderCreditState state{};
};

// One object makes one report. The company's rules are read once, when it is built, and the caches
// serve both walks, so a customer with orders and documents is read a single time. The options are
// held by reference and must outlive it.
class Authorisations {
public:
    Authorisations(const AuthorisationOptions& options, ByteView conditions)
        : options_(options), conditions_(conditions), rules_(company_rules()) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    /// Whether the walk in the chosen order has passed the last one to list.
    bool past_the_end(const Candidate& candidate) const;
    bool selected(const Candidate& candidate) const;
    /// Prints under the band a line of each order or document over credit that the walk meets and the options select,
    /// and under it, when asked, its customer's exposure; one whose customer is missing is passed over, with a beep
    /// when `beep_without_customer`. ok, ER_PRINT_CANCELLED, or a failure.
    template <class Record, class Describe, class Line>
    ErrorCode list(db::ByteScan& scan, ReportPrint& print, std::int32_t& counter, FourCharCode band,
                   bool beep_without_customer, Describe describe, Line line_of);
    /// ok, ER_PRINT_CANCELLED, or a failure.
    ErrorCode list_orders(ReportPrint& print, std::int32_t& counter);
    ErrorCode list_documents(ReportPrint& print, std::int32_t& counter);

    const AuthorisationOptions& options_;
    ByteView conditions_;
    CompanyRules rules_;
    Customers customers_;
    CustomerCausals causals_;
};

bool Authorisations::past_the_end(const Candidate& candidate) const {
    // Only the limit on the field that orders the walk can end it, since later records can only
    // lie further on. With a last internal number of 50, number 51 ends a walk by internal number,
    // but in a walk by date it is merely refused by selected(). A limit of zero, unset or blank
    // means no end, and a walk by Number has no early end at all.
    switch (options_.order) {
        case AuthorisationOrder::InternalNumber:
            return options_.to_number != 0 && candidate.internal > options_.to_number;
        case AuthorisationOrder::Date: return options_.to_date.is_set() && candidate.date > options_.to_date;
        case AuthorisationOrder::Customer:
            return !options_.to_customer.is_blank() && options_.to_customer < candidate.customer;
        case AuthorisationOrder::Number: break;
    }
    return false;
}

bool Authorisations::selected(const Candidate& candidate) const {
    // list() has already dropped the records in other states, so what is not OverCredit here is
    // Chosen and depends on the `authorised` option.
    if (!(candidate.state == OrderCreditState::OverCredit ? options_.waiting : options_.authorised))
        return false;
    if (!within(candidate.date, options_.from_date, options_.to_date))
        return false;
    // The range of numbers is of the numbers in that order, of the internal ones otherwise.
    const std::int32_t number = options_.order == AuthorisationOrder::Number ? candidate.number : candidate.internal;
    if (!within(number, options_.from_number, options_.to_number))
        return false;
    if (!within(candidate.customer, options_.from_customer, options_.to_customer))
        return false;
    return options_.suffix.is_blank() || candidate.suffix == options_.suffix;
}

// The shared walk of both archives: `describe` turns a record into the Candidate that is tested,
// and `line_of` builds the band from the record and the customer's residual credit. The tests on
// the record itself come before the customer is looked up, which spares a read for the records
// they refuse.
template <class Record, class Describe, class Line>
ErrorCode Authorisations::list(db::ByteScan& scan, ReportPrint& print, std::int32_t& counter, FourCharCode band,
                               bool beep_without_customer, Describe describe, Line line_of) {
    Record record{};
    // The scan fills plain bytes, so Record must be the type of the archive on which the scan was
    // opened; the compiler does not check this. The same record is overwritten at each step.
    while (scan.next(writable_bytes_of(record))) {
        print.progress(++counter);
        if (print.cancelled()) {
            (void)scan.status();
            return ER_PRINT_CANCELLED;
        }
        const Candidate candidate = describe(record);
        // This test comes before the end of the range, so a record in another state never ends the
        // walk. With a last number of 50, an order 51 in another state is skipped, and an order 60
        // over credit stops the scan.
        if (candidate.state != OrderCreditState::OverCredit && candidate.state != OrderCreditState::Chosen)
            continue;
        if (past_the_end(candidate))
            break;
        if (!selected(candidate))
            continue;
        const DBCFRecord* customer = customers_(record.customer);
        if (customer == nullptr) {
            if (beep_without_customer)
                SHBeep();
            continue;
        }
        // The conditions may concern either archive, so the record and its customer must both
        // pass.
        if (!match_record_filter(Record::archive_code, bytes_of(record), conditions_) ||
            !match_record_filter(DBCFRecord::archive_code, bytes_of(*customer), conditions_))
            continue;
        if (!print.band(band, line_of(record, residual_credit(rules_, *customer)))) {
            (void)scan.status();
            return ER_PRINT_CANCELLED;
        }
        // The exposure follows its line directly. A cancellation inside it is handed up just as a
        // failure is, and the caller tells them apart.
        if (options_.exposure_detail)
            if (const ErrorCode printed = print_exposure(print, record.customer, causals_); printed.failed()) {
                (void)scan.status();
                return printed;
            }
    }
    // Reached at the end of the archive, past the last record to list, or after a failed read;
    // only the last makes this a failure.
    return scan.status();
}

ErrorCode Authorisations::list_orders(ReportPrint& print, std::int32_t& counter) {
    // The value of the chosen order is used directly as the key number of the orders archive, so
    // the enumerators of AuthorisationOrder must keep matching those keys.
    const int key = static_cast<int>(options_.order);
    db::ByteScan scan(DBORRecord::archive_code, key);
    // Only the lower limit of the chosen order can place the start of the scan. The other limits
    // are checked record by record in selected().
    switch (options_.order) {
        case AuthorisationOrder::InternalNumber:
            if (options_.from_number > 0)
                scan.from(CustomerOrderKey::by_number(Int32(options_.from_number)));
            break;
        case AuthorisationOrder::Number:
            if (options_.from_number > 0)
                scan.from(CustomerOrderKey::by_progressive(Int32(options_.from_number)));
            break;
        case AuthorisationOrder::Date:
            if (options_.from_date.is_set())
                scan.from(CustomerOrderKey::by_date(options_.from_date));
            break;
        case AuthorisationOrder::Customer:
            if (!options_.from_customer.is_blank())
                scan.from(CustomerOrderKey::by_customer(options_.from_customer));
            break;
    }
    // An order whose customer is missing is passed over without a beep, unlike a document.
    return list<DBORRecord>(
        scan, print, counter, "RDAO"_cc, false,
        [](const DBORRecord& order) {
            return Candidate{.internal = order.head.number.get(),
                             .number = order.progressive.get(),
                             .suffix = order.suffix,
                             .date = order.date,
                             .customer = order.customer,
                             .state = order.credit_state.get()};
        },
        [](const DBORRecord& order, const auto& residual) {
            return bands::dfda::Rdao{.number = order.head.number,
                                     .progressive = order.progressive,
                                     .suffix = order.suffix,
                                     .date = order.date,
                                     .customer = order.customer,
                                     .name = order.name,
                                     .total = order.total,
                                     .residual_credit = residual};
        });
}

ErrorCode Authorisations::list_documents(ReportPrint& print, std::int32_t& counter) {
    // Indexed by the value of AuthorisationOrder, because the documents' keys do not follow that
    // order as the orders' keys do. A change to the enumeration must be carried into this table.
    constexpr int keys[] = {0, 1, 4, 3, 5};
    db::ByteScan scan(DBDFRecord::archive_code, keys[static_cast<int>(options_.order)]);
    switch (options_.order) {
        case AuthorisationOrder::InternalNumber:
            if (options_.from_number > 0)
                scan.from(FiscalDocumentKey::by_number(Int32(options_.from_number)));
            break;
        // No starting point is set for this order: the scan begins at the start of the archive,
        // and a document below the first number is read and then refused by selected().
        case AuthorisationOrder::Number: break;
        case AuthorisationOrder::Date:
            if (options_.from_date.is_set())
                scan.from(FiscalDocumentKey::by_date(options_.from_date));
            break;
        case AuthorisationOrder::Customer:
            if (!options_.from_customer.is_blank())
                scan.from(FiscalDocumentKey::by_customer(options_.from_customer));
            break;
    }
    return list<DBDFRecord>(
        scan, print, counter, "RDAD"_cc, true,
        [](const DBDFRecord& document) {
            return Candidate{.internal = document.head.number.get(),
                             .number = document.number.get(),
                             .suffix = document.suffix,
                             .date = document.date,
                             .customer = document.customer,
                             .state = document.credit_state.get()};
        },
        [](const DBDFRecord& document, const auto& residual) {
            return bands::dfda::Rdad{.internal_number = document.head.number,
                                     .type = document.type,
                                     .number = document.number,
                                     .suffix = document.suffix,
                                     .date = document.date,
                                     .customer = document.customer,
                                     .name = document.name,
                                     .total = document.total,
                                     .residual_credit = residual};
        });
}

std::int32_t count_of(FourCharCode archive) {
    const ErrorCode counted = db::count(archive);
    // The count only feeds the progress total, so a failed one becomes 0 and does not stop the
    // report.
    return counted.succeeded() ? static_cast<std::int32_t>(counted.value()) : 0;
}

PrintOutcome Authorisations::run(const std::string& tab_separated_file) {
    // Any kind other than the two single ones switches on both walks.
    const bool orders = options_.kind != AuthorisationKind::Documents;
    const bool documents = options_.kind != AuthorisationKind::Orders;
    const std::int32_t total =
        (orders ? count_of(DBORRecord::archive_code) : 0) + (documents ? count_of(DBDFRecord::archive_code) : 0);
    // With nothing in the archives the sum would be 0; the total given to the print is at least 1.
    ReportPrint print(
        {.report = authorisation_code, .total = std::max(1, total), .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    // Each kind has its heading; the headings share their fields.
    const FourCharCode heading = orders && documents ? "HDA2"_cc : orders ? "HDAO"_cc : "HDAD"_cc;
    // The layout gets the document band only when documents are listed alone; with both kinds it
    // gets the order band, and list_documents still prints its lines under RDAD.
    PMSetLayoutBands(print.layout(), heading, keep_band, documents && !orders ? "RDAD"_cc : "RDAO"_cc, -1);
    bands::dfda::Hdao header{};
    // The DFSA text is used only when authorised records are listed without the waiting ones;
    // every other choice takes DFST.
    header.state = Text<18>(program_text(options_.authorised && !options_.waiting ? "DFSA"_cc : "DFST"_cc));
    header.day = DTToday();
    print.header(heading, header);
    // One counter runs through both walks to match the joint total: with 300 orders and 200
    // documents the total is 500, and the first document counts as 301.
    std::int32_t counter = 0;
    ErrorCode listed = orders ? list_orders(print, counter) : ok;
    // A failure or a cancellation among the orders keeps the documents from being started.
    if (documents && listed.succeeded())
        listed = list_documents(print, counter);
    if (listed.failed() && listed != ER_PRINT_CANCELLED) {
        report_error(listed, authorisation_code);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

// ---- The customers over credit ----

PrintOutcome over_credit_list(const OverCreditOptions& options, ByteView conditions,
                              const std::string& tab_separated_file) {
    const CompanyRules rules = company_rules();
    ReportPrint print({.report = over_credit_code,
                       .total = db::progress_total(DBCFRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    bands::lcff::Hcff header{};
    // The list compares in the currency of the selected year; the heading shows the threshold in it.
    header.threshold = half_of(options.threshold, get_selected_year_currency(rules));
    print.header(header);
    CustomerCausals causals;
    db::Scan<DBCFRecord> customers(PartyKey::by_code);
    if (!options.from_customer.is_blank())
        customers.from(PartyKey::by_code(options.from_customer));
    std::int32_t counter = 0;
    ErrorCode failure = ok;
    while (const DBCFRecord* customer = customers.next()) {
        print.progress(++counter);
        if (print.cancelled())
            break;
        // The customers come in code order, and the first code that begins with F ends the list
        // even when no last customer is given: C0900 can be listed, F0001 stops the walk.
        if (customer->code.view().starts_with('F') ||
            (!options.to_customer.is_blank() && options.to_customer < customer->code))
            break;
        // A blank group or agent sets no restriction. These tests and the filter come first, so
        // the residual credit is worked out only for customers that can still be listed.
        if ((!options.group.is_blank() && customer->group != options.group) ||
            (!options.agent.is_blank() && customer->agent != options.agent) ||
            !match_record_filter(DBCFRecord::archive_code, bytes_of(*customer), conditions))
            continue;
        // The same figure decides whether the customer is listed and is printed on the line, so
        // the two cannot disagree.
        const AmountPair residual = residual_credit(rules, *customer);
        if (!is_beyond_credit(rules, residual, options.threshold))
            continue;
        const bands::lcff::Rcff line{.code = customer->code,
                                     .name = customer->name,
                                     .credit_limit = customer->credit_limit,
                                     .open_items = customer->open_items_balance,
                                     .bills = customer->bills_falling_due,
                                     .to_be_invoiced = customer->to_be_invoiced,
                                     .residual_credit = residual};
        // A refused band leaves the loop with `failure` still ok, so the report ends through
        // print.finish().
        if (!print.band("RCFF"_cc, line))
            break;
        if (options.exposure_detail) {
            failure = print_exposure(print, customer->code, causals);
            if (failure.failed())
                break;
        }
    }
    // An earlier failure from the exposure is kept, a cancellation included; the status of the
    // scan counts only when nothing failed before it.
    if (const ErrorCode read = customers.status(); read.failed() && failure.succeeded())
        failure = read;
    if (failure.failed() && failure != ER_PRINT_CANCELLED) {
        report_error(failure, over_credit_code);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

} // namespace

PrintOutcome list_documents_to_authorise(const AuthorisationOptions& options, ByteView conditions,
                                         const std::string& tab_separated_file) {
    // The temporary object lives until run() returns, so the reference it holds to the options
    // stays good for the whole print.
    return Authorisations(options, conditions).run(tab_separated_file);
}

PrintOutcome list_customers_over_credit(const OverCreditOptions& options, ByteView conditions,
                                        const std::string& tab_separated_file) {
    return over_credit_list(options, conditions, tab_separated_file);
}
