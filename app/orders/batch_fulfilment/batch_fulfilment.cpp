/*
 * Prints the rows still to be delivered of the selected customer orders and, when asked, makes a
 * document or a stock movement from each group of orders that can go together.
 * run_order_fulfilment drives it: collect() first reads every order and row that is due, then
 * stock is shared out if requested, the entries are sorted, and FulfilmentRun::report() walks them
 * once, closing a group whenever the customer changes or the next order cannot join. Closing
 * prints the group's totals and then generates from it. Everything shares one Collected, whose
 * entries must stay in place during the walk because the groups point into them.
 */
#include "app/orders/batch_fulfilment/batch_fulfilment.h"

#include "app/archives/articles.h"
#include "app/orders/builders/order_builders.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "records/ledger/dbcf.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/rules/order_totals.h"
#include "records/rules/percentages.h"
#include "records/tables/tbpg.h"
#include "resources/orders/batch_fulfilment.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

constexpr FourCharCode report_code = "EVOR"_cc;

/// The printer of the labels belongs to the program's registry, installed before anyone logs in.
struct InstalledLabelPrinter {
    FulfilmentLabelPrinter printer;
};

// The function may be empty, so test it before calling it, as report() does.
const FulfilmentLabelPrinter& label_printer() { return program_registry().part<InstalledLabelPrinter>().printer; }

// An article code that starts with '#' marks a row of text. Such a row has no article to look up,
// never enters a movement and does not by itself justify a document.
bool is_text_row(const DBRORow& row) { return row.article[0] == '#'; }

/// What the run keeps of each order and row it collected.
struct Collected {
    // Keyed by the order's internal number. collect() stores an order only when at least one of
    // its rows gave an entry, and stores the row with each entry, so the at() lookups of
    // FulfilmentRun, which would throw on a missing key, find both.
    std::map<std::int32_t, DBORRecord> orders;
    std::map<std::pair<std::int32_t, std::int16_t>, DBRORow> rows;
    std::vector<BatchEntry> entries;
};

// No conditions let everything through. Otherwise the same conditions are tried on the order and
// then on its customer, and both must match; a null customer leaves the order's match to decide.
bool passes_conditions(ByteView conditions, const DBORRecord& order, const DBCFRecord* customer) {
    if (conditions.empty())
        return true;
    if (!match_record_filter(DBORRecord::archive_code, bytes_of(order), conditions))
        return false;
    return customer == nullptr || match_record_filter(DBCFRecord::archive_code, bytes_of(customer[0]), conditions);
}

// Returns ER_PRINT_CANCELLED when the user stops it, or the first failure to read the orders or
// their rows. Nothing is printed here, since sharing the stock and sorting both need the full
// list.
ErrorCode collect(const CompanyRules& rules, const BatchFulfilmentRun& run, ByteView conditions, ReportPrint& print,
                  Collected& collected) {
    db::Scan<DBORRecord> orders(CustomerOrderKey::by_number);
    // Only the start is set on the scan. It runs on to the last order, and batch_order_selected
    // rejects those outside the selection.
    orders.from(CustomerOrderKey::by_number(Int32(run.selection.from_number)));
    std::int32_t seen = 0;
    std::vector<DBRORow> rows;
    for (const DBORRecord& order : orders) {
        print.progress(++seen);
        if (print.cancelled())
            return ER_PRINT_CANCELLED;
        if (!batch_order_selected(run.selection, run.generation, order))
            continue;
        DBCFRecord customer{};
        // Zero means that there is no customer record to test. That does not stop the run, unlike
        // a failure to read the order's rows below.
        const bool customer_read = db::value_or_reported(db::find(customer, PartyKey::by_code, order.customer)) != 0;
        // A customer that cannot be read passes the zone and its conditions.
        if (!run.zone.is_blank() && customer_read && customer.zone != run.zone)
            continue;
        if (!passes_conditions(conditions, order, customer_read ? &customer : nullptr))
            continue;
        rows.clear();
        TRY(db::read_rows(rows, order.head.number.get()));
        bool kept = false;
        for (const DBRORow& row : rows) {
            // No value means that nothing of the row is due. generate() asks the same question
            // again on the row as it then stands.
            const std::optional<Quantity> due = batch_row_to_deliver(rules, run.selection, row);
            if (!due)
                continue;
            BatchEntry entry;
            entry.order = order.head.number.get();
            entry.row = row.head.number.get();
            entry.delivery = row.expected_delivery;
            entry.order_date = order.date;
            entry.customer = order.customer;
            entry.warehouse = order.exit_warehouse;
            // The entry's title is the order's exit deposit; free_stock() uses it to pick the
            // stock within the warehouse.
            entry.title = order.exit_deposit;
            entry.quantity = *due;
            // Set only when the order says No to partial fulfilment; every other value allows part
            // deliveries.
            entry.whole_only = order.partial_fulfilment.get() == YesNo::No;
            entry.location = Text<20>(std::string(20, ' '));
            if (!is_text_row(row)) {
                DBMGRecord article{};
                // The article is searched in the archive of the order's exit warehouse, so the
                // record id kept in the entry has a meaning only together with entry.warehouse.
                // Later reads pass both.
                const RecordId id = db::value_or_reported(
                    db::find(article, warehouse_of(order.exit_warehouse), ArticleKey::by_code, row.article));
                if (id != 0) {
                    entry.article = static_cast<std::int32_t>(id);
                    entry.location = article.location;
                }
            }
            // -1 stands for no article. report() passes over NotDeliverable rows only, so a
            // NoArticle row is still printed and can still join its group.
            if (entry.article == -1)
                entry.state = BatchState::NoArticle;
            collected.entries.push_back(entry);
            collected.rows[{entry.order, entry.row}] = row;
            kept = true;
        }
        // An order with nothing due is not kept and does not appear in the report.
        if (kept)
            collected.orders[order.head.number.get()] = order;
    }
    // The loop ends the same way at the last order and on a failed read; only the status tells
    // them apart.
    return orders.status();
}

/// The stock of an article in the order's exit warehouse and title, in the selected year; none for an article whose
/// stock is not managed.
std::optional<Quantity> free_stock(const BatchEntry& entry, int year) {
    DBMGRecord article{};
    // A failed read gives the same empty answer as an article without managed stock, not a stock
    // of zero.
    if (db::read(article, static_cast<RecordId>(entry.article), warehouse_of(entry.warehouse)).failed())
        return std::nullopt;
    if (article.is_stocked.get() != YesNo::Yes)
        return std::nullopt;
    return article_title_stock(article, year, entry.title);
}

// Tells whether the order is paid by bank receipt or draft, which can_group_batch_orders takes
// into account. A blank payment term, or one that is not found, counts as false.
bool bank_matters(const DBORRecord& order) {
    TBPGRecord term{};
    if (order.payment_term.is_blank() ||
        db::value_or_reported(db::find(term, PaymentTermKey::by_code, order.payment_term)) == 0)
        return false;
    return term.kind.get() == PaymentKind::BankReceipt || term.kind.get() == PaymentKind::Draft;
}

/// An amount too large for its field counts nothing in the report's totals.
AmountPair value_or_zero(const ErrorOr<AmountPair>& value) { return value.failed() ? AmountPair{} : value.value(); }

// The value counts what goes now, the other four the ordered quantity. With 10 ordered and 4
// going, gross, discount, net and VAT are those of 10 pieces and the value that of 4.
struct Totals {
    AmountPair value, gross, discount, net, vat;
};

void add_pair(const CompanyRules& rules, const AmountPair& operand, AmountPair& target) {
    add_amount_pair(rules, operand, target);
}

void add_totals(const CompanyRules& rules, const Totals& from, Totals& to) {
    add_pair(rules, from.value, to.value);
    add_pair(rules, from.gross, to.gross);
    add_pair(rules, from.discount, to.discount);
    add_pair(rules, from.net, to.net);
    add_pair(rules, from.vat, to.vat);
}

// Charges belong to the order, not to its rows: report() adds them when the walk moves off the
// order, in full even if only some of its rows go now.
AmountPair order_charges(const CompanyRules& rules, const DBORRecord& order) {
    AmountPair sum;
    for (const AmountPair* charge : {&order.packing_charges, &order.transport_charges, &order.collection_charges,
                                     &order.sundry_charges, &order.stamp_duty})
        add_pair(rules, *charge, sum);
    return sum;
}

/// The pending rows of one group, by order as they come.
struct Group {
    // Points into Collected::entries, so that vector must not grow or be sorted while a group is
    // open. Rows printed as not deliverable are left out.
    std::vector<const BatchEntry*> entries;
    std::int32_t last_order = 0;
    Totals totals;
    AmountPair charges;
};

// Keeps references only: the run, the rules, the collected data, the print and the result must all
// outlive it. Build it after the entries are sorted.
class FulfilmentRun {
public:
    FulfilmentRun(const BatchFulfilmentRun& run, const CompanyRules& rules, Collected& collected, ReportPrint& print,
                  BatchFulfilmentResult& result)
        : run_(run), rules_(rules), collected_(collected), print_(print), result_(result) {}

    ErrorCode report();

private:
    bool generating() const { return run_.generation.generating; }
    bool option(FulfilmentOption bit) const { return has(run_.options, bit); }
    const DBORRecord& order(std::int32_t number) const { return collected_.orders.at(number); }
    const DBRORow& row_of(const BatchEntry& entry) const { return collected_.rows.at({entry.order, entry.row}); }

    bool print_group_head(const DBORRecord& head);
    bool print_order_numbers(const DBORRecord& head);
    bool print_row(const BatchEntry& entry, Totals& totals);
    bool print_totals(FourCharCode caption, const Totals& totals, const AmountPair& charges,
                      const AmountPair& document_net);
    AmountPair document_net(const Totals& totals, const AmountPair& charges, std::int32_t last_order) const;
    ErrorCode generate(const Group& group);

    const BatchFulfilmentRun& run_;
    const CompanyRules& rules_;
    Collected& collected_;
    ReportPrint& print_;
    BatchFulfilmentResult& result_;
};

// Prints the customer's band, the RET1 band and the numbers of the first order. The chain stops at
// the first band that fails, and report() treats false as a cancelled print.
bool FulfilmentRun::print_group_head(const DBORRecord& head) {
    bands::evor::Reo1 band{};
    band.customer = head.customer;
    // The customer's name as its card has it now; the order's own when the card cannot be read.
    DBCFRecord customer{};
    band.name =
        db::value_or_reported(db::find(customer, PartyKey::by_code, head.customer)) != 0 ? customer.name : head.name;
    band.currency = head.currency;
    band.destination = head.destination_name;
    band.destination_town = head.destination_town;
    // Any other carrier leaves the field empty, as the band starts zeroed.
    if (head.transport_by.get() == TransportBy::Sender)
        band.transport_by = Text<12>(program_text("MITT"_cc));
    else if (head.transport_by.get() == TransportBy::Recipient)
        band.transport_by = Text<12>(program_text("DEST"_cc));
    return print_.band("REO1"_cc, ConstRecordDescriptor(band)) && print_.print("RET1"_cc) && print_order_numbers(head);
}

// Printed under the group's head and again for each further order that joins the group, so that
// the rows below it can be traced to their order.
bool FulfilmentRun::print_order_numbers(const DBORRecord& head) {
    bands::evor::Ret2 band{};
    band.number = head.head.number.get();
    band.progressive = head.progressive.get();
    return print_.band("RET2"_cc, ConstRecordDescriptor(band));
}

// Adds the row to the totals as well as printing it. That includes the undeliverable rows that the
// AllRows option lets through, though generate() never receives them.
bool FulfilmentRun::print_row(const BatchEntry& entry, Totals& totals) {
    const DBRORow& row = row_of(entry);
    bands::evor::Reo2 band{};
    band.article = row.article;
    band.description = Text<24>(row.description.trimmed());
    band.delivery = row.expected_delivery;
    band.ordered = row.quantity;
    band.now = entry.quantity;
    band.fulfilled = row.delivered;
    add_quantity(rules_, entry.quantity, band.fulfilled);
    // Still open is ordered less fulfilled less not deliverable, where fulfilled already includes
    // what goes now. With 10 ordered, 3 delivered, 1 not deliverable and 4 going now, fulfilled is
    // 7 and 2 stay open.
    band.still_open = row.quantity;
    subtract_quantity(rules_, band.fulfilled, band.still_open);
    subtract_quantity(rules_, row.not_deliverable, band.still_open);
    // The report's gross is on the ordered quantity; what the delivery is worth on what goes now.
    Totals line;
    line.value = value_or_zero(batch_row_value(rules_, row, entry.quantity));
    line.gross = value_or_zero(order_row_total(rules_, row.unit_price, row.quantity));
    line.discount.first = calc_discount_amount(rules_, row.discount.view(), nullptr, line.gross.first);
    line.discount.second = calc_discount_amount2(rules_, row.discount.view(), nullptr, line.gross.second);
    // The discount comes off the gross and VAT is taken on what is left. A gross of 200 with a 10
    // per cent discount gives a net of 180, and 22 per cent VAT on it is 39.60. The order's global
    // discount plays no part here; document_net() applies it.
    line.net = line.gross;
    subtract_amount_pair(rules_, line.discount, line.net);
    if (!row.vat_rate.is_zero()) {
        line.vat.first = calc_percent_of_amount_c1(rules_, row.vat_rate, line.net.first);
        line.vat.second = calc_percent_of_amount_c2(rules_, row.vat_rate, line.net.second);
    }
    band.gross = line.gross;
    band.net = line.net;
    add_totals(rules_, line, totals);
    return print_.band("REO2"_cc, ConstRecordDescriptor(band));
}

/// The group's net less the global discount of its last order, which the document takes, with the group's charges.
AmountPair FulfilmentRun::document_net(const Totals& totals, const AmountPair& charges, std::int32_t last_order) const {
    // The charges are added after the discount and so are not reduced by it: a net of 1000 with a
    // 10 per cent global discount and charges of 50 gives 950.
    AmountPair net = price_less_discount(rules_, totals.net, order(last_order).global_discount.view());
    add_pair(rules_, charges, net);
    return net;
}

bool FulfilmentRun::print_totals(FourCharCode caption, const Totals& totals, const AmountPair& charges,
                                 const AmountPair& document_net) {
    bands::evor::Foeo band{};
    band.caption = Text<24>(program_text(caption));
    band.value = totals.value;
    // Only the value takes the charges in. The grand totals already contain them, so their call
    // passes an empty pair; passing the charges again would count them twice.
    add_pair(rules_, charges, band.value);
    band.discount = totals.discount;
    band.net = totals.net;
    band.vat = totals.vat;
    band.gross = totals.gross;
    band.document_net = document_net;
    return print_.band("FOEO"_cc, ConstRecordDescriptor(band));
}

/// The group's orders are held while their rows are read again and stored: what another workstation delivered
/// meanwhile is not delivered twice, and an order it holds is left and named.
ErrorCode FulfilmentRun::generate(const Group& group) {
    // Each order is listed once, in the order of its first entry, because it must be locked and
    // read once however many rows it has.
    std::vector<std::int32_t> numbers;
    for (const BatchEntry* entry : group.entries)
        if (std::ranges::find(numbers, entry->order) == numbers.end())
            numbers.push_back(entry->order);
    // The locks live until this function returns, so the orders remain held while
    // generate_from_order_rows stores the result.
    std::vector<std::unique_ptr<db::RecordLock>> locks;
    std::set<std::int32_t> held;
    std::map<std::int32_t, DBORRecord> fresh;
    std::map<std::pair<std::int32_t, std::int16_t>, DBRORow> fresh_rows;
    for (const std::int32_t number : numbers) {
        // An order's internal number is also its record id, which is why it serves for both the
        // lock and the read.
        auto lock = std::make_unique<db::RecordLock>(DBORRecord::archive_code, static_cast<RecordId>(number));
        // A held order is noted for the message at the end of the run, and the group goes on with
        // its other orders. Any other lock failure ends the run.
        if (lock->status() == ER_RECORD_LOCKED) {
            result_.locked.push_back(number);
            continue;
        }
        TRY(lock->status());
        DBORRecord head{};
        // The read must follow the lock. Read earlier, the order could still change before it was
        // held, and the quantities below would be out of date.
        TRY(db::read(head, static_cast<RecordId>(number)));
        std::vector<DBRORow> rows;
        TRY(db::read_rows(rows, number));
        for (const DBRORow& row : rows)
            fresh_rows[{number, row.head.number.get()}] = row;
        fresh[number] = head;
        held.insert(number);
        locks.push_back(std::move(lock));
    }
    const GenerationTarget target =
        run_.generation.target == BatchTarget::Document ? GenerationTarget::Document : GenerationTarget::Movement;
    OrderRowsToGenerate made_rows;
    bool goods = false;
    std::int32_t last = 0;
    std::int32_t referenced = 0;
    for (const BatchEntry* entry : group.entries) {
        if (!held.contains(entry->order))
            continue;
        const auto found = fresh_rows.find({entry->order, entry->row});
        // The row has been removed from the order since it was collected.
        if (found == fresh_rows.end())
            continue;
        const DBRORow& row = found->second;
        const DBORRecord& head = fresh.at(entry->order);
        const std::optional<Quantity> due = batch_row_to_deliver(rules_, run_.selection, row);
        if (!due)
            continue;
        // The lesser of what was planned and what is due now. If 10 were planned and 7 have been
        // delivered meanwhile, 3 go; if stock limited the plan to 6 while 10 are due, 6 go.
        Quantity quantity = entry->quantity;
        if (quantity > *due)
            quantity = *due;
        // The order of the last row taken, a text row included. Its head is the one the document
        // or movement is made from, and its number is named if storing is refused.
        last = entry->order;
        if (target == GenerationTarget::Document) {
            // The rows that refer to the order go in front of its goods, at each change of order.
            // Zero means that no order has been referred to yet.
            if (referenced != entry->order) {
                referenced = entry->order;
                (void)append_order_reference_rows(head, made_rows.document);
            }
            append_dbri_row_from_dbro(head, row, quantity, made_rows.document);
        } else {
            if (is_text_row(row))
                continue;
            // An entry without an article holds -1, which is passed on as record id 0.
            append_dbrm_row_from_dbro(head, row, quantity, static_cast<RecordId>(std::max(entry->article, 0)),
                                      made_rows.movement);
        }
        if (!is_text_row(row))
            goods = true;
    }
    // A group left with text rows only makes nothing.
    if (!goods || last == 0)
        return ok;
    const GenerationDates dates{
        .document = run_.document_date, .transport = run_.transport_date, .transport_time = run_.transport_time};
    const ErrorCode stored = generate_from_order_rows(fresh.at(last), dates, target, made_rows);
    if (stored.failed()) {
        // The error ends the whole report, so later groups are not generated; result_.made keeps
        // the count of those already made.
        result_.refused_order = last;
        return stored;
    }
    ++result_.made;
    return ok;
}

// Relies on the entries being sorted, because a group is a run of neighbouring entries. Returns
// ER_PRINT_CANCELLED if a band or page is refused. A cancelled walk leaves its open group without
// a document, while groups already closed keep theirs.
ErrorCode FulfilmentRun::report() {
    std::vector<BatchEntry>& entries = collected_.entries;
    Totals grand;
    Group group;
    Text<6> previous_customer;
    // Zero means that no row has been printed yet; close_group() then does nothing and no grand
    // totals are printed.
    std::int32_t previous_order = 0;
    bool first_group = true;
    std::int32_t printed = 0;
    AmountPair last_document_net;
    const bool transport_export = (program_prefs().feature_flags.get() & feature::customer_labels) != 0;
    // The steps depend on their order: the last order's charges must be in the group before its
    // document net is worked out, and the group must be generated before it is reset. Totals are
    // printed first, so they also appear for a group that is then refused.
    const auto close_group = [&]() -> ErrorCode {
        if (previous_order == 0)
            return ok;
        add_pair(rules_, order_charges(rules_, order(previous_order)), group.charges);
        last_document_net = document_net(group.totals, group.charges, previous_order);
        if (!print_totals("DELO"_cc, group.totals, group.charges, last_document_net))
            return ER_PRINT_CANCELLED;
        Totals with_charges = group.totals;
        add_pair(rules_, group.charges, with_charges.value);
        add_totals(rules_, with_charges, grand);
        // The list is empty when all the group's printed rows were undeliverable.
        if (generating() && !group.entries.empty())
            TRY(generate(group));
        group = Group{};
        return ok;
    };
    for (const BatchEntry& entry : entries) {
        print_.progress(++printed);
        if (print_.cancelled())
            return ER_PRINT_CANCELLED;
        if (entry.state == BatchState::NotDeliverable && !option(FulfilmentOption::AllRows))
            continue;
        const DBORRecord& head = order(entry.order);
        // A change of customer always opens a new group. Only another order of the same customer
        // is put to can_group_batch_orders.
        bool new_group = previous_order == 0 || entry.customer != previous_customer;
        if (!new_group && entry.order != previous_order) {
            const DBORRecord& before = order(previous_order);
            if (can_group_batch_orders(head, before, bank_matters(head), transport_export)) {
                // close_group() adds the charges of the last order only, so those of the order
                // being left must be added here.
                add_pair(rules_, order_charges(rules_, before), group.charges);
                if (!print_order_numbers(head))
                    return ER_PRINT_CANCELLED;
            } else {
                new_group = true;
            }
        }
        if (new_group) {
            // The old group is closed before the page break, which keeps its totals on its own
            // page.
            TRY(close_group());
            if (!first_group && option(FulfilmentOption::PageBreak) && !print_.new_page())
                return ER_PRINT_CANCELLED;
            first_group = false;
            if (!print_group_head(head))
                return ER_PRINT_CANCELLED;
        }
        if (!print_row(entry, group.totals))
            return ER_PRINT_CANCELLED;
        // Labels follow the printed rows, whether or not anything is generated. A row without an
        // article, or whose article cannot be read, gets none and the run goes on.
        if (option(FulfilmentOption::Labels) && entry.article != -1 && label_printer()) {
            DBMGRecord article{};
            if (db::read(article, static_cast<RecordId>(entry.article), warehouse_of(entry.warehouse)).succeeded())
                label_printer()(head, article, entry.quantity);
        }
        // The address is that of the element in Collected::entries, since the loop variable is a
        // reference.
        if (entry.state != BatchState::NotDeliverable)
            group.entries.push_back(&entry);
        group.last_order = entry.order;
        previous_customer = entry.customer;
        previous_order = entry.order;
    }
    TRY(close_group());
    // The grand totals keep the last group's document net.
    if (previous_order != 0 && !print_totals("DEGO"_cc, grand, AmountPair{}, last_document_net))
        return ER_PRINT_CANCELLED;
    return ok;
}

} // namespace

void set_fulfilment_label_printer(FulfilmentLabelPrinter printer) {
    program_registry().to_fill<InstalledLabelPrinter>("the batch fulfilment's label printer").printer =
        std::move(printer);
}

// report() makes the same test, so choosing the labels option without an installed printer simply
// prints none.
bool fulfilment_labels_installed() { return static_cast<bool>(label_printer()); }

// A missing document date ends the run before the print opens. Otherwise the outcome is that of
// the print, Cancelled or Failed, and the result also carries the number of documents made, the
// locked orders and the refused one.
BatchFulfilmentResult run_order_fulfilment(const BatchFulfilmentRun& given, ByteView conditions) {
    BatchFulfilmentResult result;
    // A copy, because generating may be switched off below. The later steps all work on this copy,
    // not on the caller's run.
    BatchFulfilmentRun run = given;
    if (run.generation.generating && !run.document_date.is_set()) {
        (void)show_message_by_code(msg::fulfilment_date_missing);
        return result;
    }
    // Documents made for the transport export need it: until it is there, the run only prints.
    if (run.generation.generating && (program_prefs().feature_flags.get() & feature::customer_labels) != 0) {
        (void)show_message_by_code(msg::fulfilment_transport_export_missing);
        run.generation.generating = false;
    }
    const CompanyRules rules = company_rules();
    // Counts years back from the current one: 1 for the previous fiscal year, otherwise 0.
    const int year = session().fiscal_year == FiscalYear::Previous ? 1 : 0;
    // The report's code is EVAS, while its layout and its error messages go by EVOR. The total is
    // first the number of orders, and at least 1 even for an empty archive.
    ReportPrint print({.report = "EVAS"_cc,
                       .layout = report_code,
                       .total = std::max(1, get_catalog_record_count(DBORRecord::archive_code)),
                       .tab_separated_file = run.tab_separated_file});
    if (!print.started()) {
        result.outcome = print.outcome();
        return result;
    }
    print.header(ConstRecordDescriptor{});
    Collected collected;
    ErrorCode failed = collect(rules, run, conditions, print, collected);
    if (failed.succeeded() && !collected.entries.empty()) {
        // Stock is shared out before the sort, so the entries arrive in the order in which they
        // were collected, by order number. Without this option the states stay as collect() set
        // them.
        if (has(run.options, FulfilmentOption::CheckStock))
            allocate_batch_stock(rules, collected.entries,
                                 [year](const BatchEntry& entry) { return free_stock(entry, year); });
        const bool by_location = (program_prefs().feature_flags.get() & feature::fulfilment_by_location) != 0;
        // The choice by date wins over the program's setting by location, which counts only when
        // the option is off.
        sort_batch_entries(collected.entries, has(run.options, FulfilmentOption::ByDate)
                                                  ? BatchOrder::ByDateCustomerOrder
                                              : by_location ? BatchOrder::ByCustomerLocation
                                                            : BatchOrder::ByCustomerOrder);
        // From here the bar counts entries instead of orders, and report() starts its count again
        // from 1.
        print.set_total(static_cast<std::int32_t>(collected.entries.size()));
        FulfilmentRun fulfilment(run, rules, collected, print, result);
        failed = fulfilment.report();
    }
    if (failed == ER_PRINT_CANCELLED) {
        (void)print.finish_without_footer();
        result.outcome = PrintOutcome::Cancelled;
    } else if (failed.failed()) {
        (void)print.finish_without_footer();
        // The message names the order first; the error itself is reported after it. Zero means
        // that the failure came from elsewhere.
        if (result.refused_order != 0) {
            std::string text = message_text(msg::fulfilment_order_refused) + " " + std::to_string(result.refused_order);
            (void)show_message_box(text, 1, ButtonSet::Error);
        }
        report_error(failed, report_code);
        result.outcome = PrintOutcome::Failed;
    } else {
        result.outcome = print.finish_without_footer();
    }
    // Shown whatever the outcome, since orders may have been skipped before a cancellation or
    // failure too.
    if (!result.locked.empty()) {
        std::string text = message_text(msg::fulfilment_orders_locked);
        // At most 20 numbers are listed: with 25 locked orders the last 5 are not named. Orders 12
        // and 15 give the message, a line break and "12, 15".
        for (std::size_t i = 0; i < result.locked.size() && i < 20; ++i)
            text += (i == 0 ? "\r" : ", ") + std::to_string(result.locked[i]);
        (void)show_message_box(text, 1, ButtonSet::Error);
    }
    return result;
}
