/*
 * Walks the customer or supplier orders that a selection admits and prints them, either as a list
 * with bands for head, rows and foot or as order forms. print_order_list picks the kind;
 * OrderList::run opens the print and hands walk a callback, list_order or print_form, that deals
 * with one order at a time. CustomerOrders and SupplierOrders supply the types, layouts and
 * functions in which the kinds differ. Caches, counts and the flags of messages already told live
 * in the OrderList object, which serves a single run. A fulfilled order is purged, when the
 * selection asks for it, only after its own print.
 */
#include "app/orders/order_lists/order_list.h"

#include "app/fiscal/date_range.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_print.h"
#include "app/orders/order_numbers.h"
#include "app/orders/order_vat_summary.h"
#include "app/orders/supplier/supplier_order_print.h"
#include "app/orders/supplier/supplier_order_sending.h"
#include "app/print/print_front.h"
#include "app/shell/archive_desc.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/popup_lists.h"
#include "app/shell/program_prefs.h"
#include "app/shell/record_io.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/posting/orders/order_purge.h"
#include "database/posting/orders/order_state.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/core/tbva.h"
#include "records/ledger/dbcf.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/rules/document_totals.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "resources/orders/order_lists.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>

namespace {

/// What tells the list of the orders from customers apart from that of the orders to suppliers.
struct CustomerOrders {
    using Head = DBORRecord;
    using Row = DBRORow;
    using Key = CustomerOrderKey;
    using HeadBand = bands::lord::Telo;
    using RowBand = bands::lord::Rilo;
    using FootBand = bands::lord::Folo;
    using FormJob = CustomerOrderPrintJob;

    static constexpr FourCharCode report = "LIOR"_cc;
    static constexpr FourCharCode list_layout = "LORD"_cc;
    static constexpr FourCharCode head_band = "TELO"_cc;
    static constexpr FourCharCode row_band = "RILO"_cc;
    static constexpr FourCharCode foot_band = "FOLO"_cc;
    static constexpr FourCharCode types_list = "l_to"_cc;
    static constexpr db::OrderPurgeKind purge_kind = db::OrderPurgeKind::Customer;
    static constexpr OrderSend exchange = OrderSend::ConsignmentFiles;
    static constexpr std::string_view name = "Ordine cliente ";

    static const Text<6>& party(const Head& head) { return head.customer; }
    static std::int32_t number(const Head& head) { return customer_order_number(head); }
    // Both bounds are included and a blank one is open. An order without an agent sorts before any
    // code, so it passes an upper bound alone but not a lower one.
    static bool agent_selected(const OrderListSelection& selection, const Head& head) {
        const std::string_view agent = head.agent.view();
        return (selection.from_agent.is_blank() || agent >= selection.from_agent.view()) &&
               (selection.to_agent.is_blank() || agent <= selection.to_agent.view());
    }
    // Asked once, when the print job is made, so all the forms of a run share one layout.
    static FourCharCode form_layout() {
        return (program_prefs().feature_flags.get() & prints_order_vat_lines) != 0 ? customer_order_vat_layout
                                                                                   : "ORD1"_cc;
    }
    static ErrorCode print_form(FormJob& job, const Head& head, std::span<const Row> rows, int copies) {
        return print_customer_order(job, {.head = head, .rows = rows}, copies);
    }
    // A failure of the totals is handed on to list_order, which then leaves the foot's figures
    // empty.
    static ErrorOr<OrderFigures> figures(const Head& head, std::span<const Row> rows) {
        return TRY_VALUE(customer_order_totals(head, rows)).figures;
    }
    static ErrorCode send(ArchiveDesc& holder, const Head&) { return cdep_crea_e_trasmetti_file_zozuvezud(holder); }
};

// Carries the same member names as CustomerOrders, because OrderList is compiled against either. A
// member that OrderList uses outside an `if constexpr` has to exist in both.
struct SupplierOrders {
    using Head = DBAQRecord;
    using Row = DBRARow;
    using Key = SupplierOrderKey;
    using HeadBand = bands::lacq::Tela;
    using RowBand = bands::lacq::Rila;
    using FootBand = bands::lacq::Fola;
    using FormJob = SupplierOrderPrintJob;

    static constexpr FourCharCode report = "LIAQ"_cc;
    static constexpr FourCharCode list_layout = "LACQ"_cc;
    static constexpr FourCharCode head_band = "TELA"_cc;
    static constexpr FourCharCode row_band = "RILA"_cc;
    static constexpr FourCharCode foot_band = "FOLA"_cc;
    static constexpr FourCharCode types_list = "l_ta"_cc;
    static constexpr db::OrderPurgeKind purge_kind = db::OrderPurgeKind::Supplier;
    static constexpr OrderSend exchange = OrderSend::DistributorFiles;
    static constexpr std::string_view name = "Ordine fornitore ";

    static const Text<6>& party(const Head& head) { return head.supplier; }
    static std::int32_t number(const Head& head) { return supplier_order_number(head); }
    // The agent bounds of the selection have no effect on orders to suppliers.
    static bool agent_selected(const OrderListSelection&, const Head&) { return true; }
    static FourCharCode form_layout() { return "AQD1"_cc; }
    static ErrorCode print_form(FormJob& job, const Head& head, std::span<const Row> rows, int copies) {
        return print_supplier_order(job, {.head = head, .rows = rows}, copies);
    }
    static ErrorOr<OrderFigures> figures(const Head& head, std::span<const Row> rows) {
        return TRY_VALUE(supplier_order_totals(head, rows)).figures;
    }
    // Unlike the customers' operation, this one needs the head: the order's notes and agreement
    // decide the transmit mode.
    static ErrorCode send(ArchiveDesc& holder, const Head& head) {
        return crea_e_trasmetti_file_zozuvezud(holder, order_transmit_mode(head.notes.trimmed(), head.agreement))
            .error();
    }
};

/// What an order's print answers when it left the order out, so that the walk goes on without it.
constexpr ErrorCode not_printed = ErrorCode(1);

template <std::size_t N, std::size_t M>
bool code_within(const Text<N>& code, const Text<M>& from, const Text<M>& to) {
    // The code is cut to the width of the bounds before it is compared. With bounds of two
    // characters "AB12" counts as "AB", so an upper bound of "AB" admits it; compared whole, it
    // would sort after the bound and drop out.
    const std::string_view value = code.view().substr(0, M);
    return (from.is_blank() || value >= from.view()) && (to.is_blank() || value <= to.view());
}

/// Records read by their code once a run; a code that is not found is remembered as missing too.
template <class Record, class Key>
class CodeCache {
public:
    explicit CodeCache(Key key) : key_(key) {}

    template <std::size_t N>
    const Record* operator()(const Text<N>& code) {
        // A blank code is answered without a read and leaves no entry in the map.
        if (code.is_blank())
            return nullptr;
        // The entry goes in empty before the read, and only a record that is found fills it. A
        // second call with the same code finds the entry present and reads nothing, whether the
        // first one found a record, found none or failed.
        const auto [place, added] = known_.try_emplace(std::string(code.view()));
        if (added) {
            Record record{};
            if (db::value_or_reported(db::find(record, key_, code)) > 0)
                place->second = record;
        }
        // The pointer stays good as long as the cache does: a std::map does not move its elements
        // when others are added, and no entry is erased.
        return place->second ? &*place->second : nullptr;
    }

private:
    Key key_;
    std::map<std::string, std::optional<Record>> known_;
};

// One object makes one run. The result, the caches and the flags are not reset between calls, so a
// second run on the same object would go on from the first one's counts.
template <class Kind>
class OrderList {
    using Head = typename Kind::Head;
    using Row = typename Kind::Row;

public:
    OrderList(const OrderListSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), rules_(company_rules()), parties_(PartyKey::by_code),
          articles_(ArticleKey::by_code), currencies_(CurrencyKey::by_code), types_(DocumentTypeKey::by_code) {}

    OrderListResult run(const std::string& tab_separated_file);

private:
    using PrintOne = std::function<ErrorCode(const Head& head, RecordId id)>;

    /// ok at the end of the orders, ER_PRINT_CANCELLED, or the failure of a read.
    ErrorCode walk(ReportPrint& print, const PrintOne& print_one);
    void open_scan(std::optional<db::Scan<Head>>& scan) const;
    // Not const, since looking up the party may add to the cache.
    bool selected(const Head& head);

    ErrorCode list_order(ReportPrint& print, const Head& head, RecordId id);
    ErrorCode print_form(typename Kind::FormJob& job, const Head& head, RecordId id);
    void write_exchange_files(const Head& head, RecordId id);
    void purge(const Head& head, RecordId id);

    AmountPair charges(const Head& head) const { return order_charges(rules_, head); }

    // Held by reference, so the caller's selection has to outlive the object.
    const OrderListSelection& selection_;
    ByteView conditions_;
    // Taken once at construction, so that every order of the run is reckoned by the same rules.
    CompanyRules rules_;
    CodeCache<DBCFRecord, decltype(PartyKey::by_code)> parties_;
    CodeCache<DBMGRecord, decltype(ArticleKey::by_code)> articles_;
    CodeCache<TBVARecord, decltype(CurrencyKey::by_code)> currencies_;
    CodeCache<TBTDRecord, decltype(DocumentTypeKey::by_code)> types_;
    // This flag and the next two turn true with the first message of their kind, so that a run
    // over hundreds of orders does not stop at the same message for each.
    bool exchange_told_ = false;
    bool figures_told_ = false;
    bool purge_failure_told_ = false;
    OrderListResult result_;
};

template <class Kind>
OrderListResult OrderList<Kind>::run(const std::string& tab_separated_file) {
    // The right to delete is checked before the print is opened: without it a run that should
    // purge does not print either, and the result goes back as it was initialised.
    if (selection_.purge && get_command_right(Head::archive_code, Right::Delete) == 0) {
        (void)show_message_by_code(msg::order_list_purge_refused);
        return result_;
    }
    // The total of the whole archive and not of the selection, which matches walk's count of every
    // order it reads.
    const std::int32_t total = db::progress_total(Head::archive_code);
    ErrorCode walked = ok;
    if (selection_.print == OrderListPrint::List) {
        ReportPrint print({.report = Kind::report,
                           .layout = Kind::list_layout,
                           .total = total,
                           .tab_separated_file = tab_separated_file});
        // A print that did not start gives its own outcome, and no order is read or purged.
        if (!print.started()) {
            result_.outcome = print.outcome();
            return result_;
        }
        print.header();
        walked = walk(print, [&](const Head& head, RecordId id) { return list_order(print, head, id); });
        // A cancelled print counts as failed() too, hence the second test: the user's own
        // cancellation is not reported as an error.
        if (walked.failed() && walked != ER_PRINT_CANCELLED)
            report_error(walked, Kind::report);
        // finish() closes the print after a complete or a cancelled walk; after a failure it is
        // not called and the outcome is Failed.
        result_.outcome = walked.failed() && walked != ER_PRINT_CANCELLED ? PrintOutcome::Failed : print.finish();
    } else {
        // A single job serves all the forms of the run; it is opened before the walk and finished
        // after the last order.
        typename Kind::FormJob job(ReportRequest{.report = Kind::report,
                                                 .layout = Kind::form_layout(),
                                                 .total = total,
                                                 .tab_separated_file = tab_separated_file});
        if (!job.started()) {
            result_.outcome = job.outcome();
            return result_;
        }
        // The walk uses the job's report only for progress and cancellation; the forms themselves
        // go through the job.
        walked = walk(job.report(), [&](const Head& head, RecordId id) { return print_form(job, head, id); });
        if (walked.failed() && walked != ER_PRINT_CANCELLED)
            report_error(walked, Kind::report);
        result_.outcome = walked.failed() && walked != ER_PRINT_CANCELLED ? PrintOutcome::Failed : job.finish();
    }
    // A cancellation seen by the walk corrects only an outcome of Completed; any other answer of
    // finish() stands.
    if (walked == ER_PRINT_CANCELLED && result_.outcome == PrintOutcome::Completed)
        result_.outcome = PrintOutcome::Cancelled;
    if (!result_.not_purged.empty()) {
        std::string text = message_text(msg::order_list_not_purged);
        // At most 20 orders are named, to keep the message box readable: of 25 that were not
        // purged the last 5 go unnamed. The first follows a carriage return, the others a comma.
        for (std::size_t i = 0; i < result_.not_purged.size() && i < 20; ++i)
            text += (i == 0 ? "\r" : ", ") + result_.not_purged[i];
        (void)show_message_box(text, 1, ButtonSet::Error);
    }
    return result_;
}

template <class Kind>
ErrorCode OrderList<Kind>::walk(ReportPrint& print, const PrintOne& print_one) {
    std::optional<db::Scan<Head>> scan;
    open_scan(scan);
    std::int32_t read = 0;
    ErrorCode failure = ok;
    // next() gives null both at the end of the orders and when a read fails; status() tells the
    // two apart after the loop.
    while (const Head* found = scan->next()) {
        // Counts the orders left out by the selection as well, so that the progress reaches the
        // total when few are selected.
        print.progress(++read);
        if (print.cancelled())
            break;
        // Printing and purging work on a copy of the order, which stays the same whatever they
        // read or delete in the meantime.
        const Head head = *found;
        if (!selected(head))
            continue;
        const RecordId id = scan->id();
        failure = print_one(head, id);
        // A failure, a cancelled band included, ends the walk before the order is counted or
        // purged.
        if (failure.failed())
            break;
        // An order left out is neither counted nor purged, and its code is cleared so that the
        // walk does not end by returning it. The test relies on not_printed being a code that
        // failed() does not take for a failure.
        if (failure == not_printed) {
            failure = ok;
            continue;
        }
        ++result_.listed;
        // An order goes only once it has printed: a print cancelled meanwhile deletes none.
        if (selection_.purge && has(head.state.get(), OrderStateFlags::Fulfilled) && !print.cancelled())
            purge(head, id);
    }
    // A failed read counts only when no order failed before it, so the first failure is the one
    // returned.
    if (const ErrorCode status = scan->status(); status.failed() && failure.succeeded())
        failure = status;
    // Covers the break at the top of the loop and also a cancellation that came during the last
    // order, which no later turn would notice.
    if (failure.succeeded() && print.cancelled())
        failure = ER_PRINT_CANCELLED;
    return failure;
}

/// The walk starts at the lower bound of its own key. The number of keys 1 and 2 bounds the walk only when it is the
/// number that the orders are compared by: the progressive one where the company shows it, else the internal one.
template <class Kind>
void OrderList<Kind>::open_scan(std::optional<db::Scan<Head>>& scan) const {
    using Key = typename Kind::Key;
    const bool by_progressive = [] {
        if constexpr (std::is_same_v<Kind, CustomerOrders>)
            return customer_orders_by_progressive();
        else
            return supplier_orders_by_progressive();
    }();
    // Only the start of the walk is set here. Nothing stops it at an upper bound, and selected()
    // tests every bound again, so a start that is left out costs reads but does not change which
    // orders are listed.
    switch (selection_.key) {
        case 2:
            scan.emplace(Key::by_progressive);
            // If orders are compared by the progressive number and the selection starts at 100,
            // key 2 starts there. Key 1 under the same selection has to start at its first order,
            // since an internal number below 100 may belong to a progressive one above it.
            if (by_progressive && selection_.from_number > 0)
                scan->from(Key::by_progressive(Int32(selection_.from_number)));
            return;
        case 3:
            scan.emplace(Key::by_date);
            if (selection_.from_date.is_set())
                scan->from(Key::by_date(selection_.from_date));
            return;
        case 4:
            if constexpr (std::is_same_v<Kind, CustomerOrders>)
                scan.emplace(Key::by_customer);
            else
                scan.emplace(Key::by_supplier);
            // A blank party leaves the walk at the first order of the key.
            if (!selection_.from_party.is_blank()) {
                if constexpr (std::is_same_v<Kind, CustomerOrders>)
                    scan->from(Key::by_customer(selection_.from_party));
                else
                    scan->from(Key::by_supplier(selection_.from_party));
            }
            return;
        // Keys 5 and 6 are walked from their first order: the lower bounds of the selection are
        // left to selected().
        case 5: scan.emplace(Key::by_name); return;
        // The same key number means the destination for customers and the invoicing party for
        // suppliers.
        case 6:
            if constexpr (std::is_same_v<Kind, CustomerOrders>)
                scan.emplace(Key::by_destination);
            else
                scan.emplace(Key::by_invoicing);
            return;
        // Key 7 exists for suppliers alone; for customers it falls through to the order by number,
        // like any unknown key.
        case 7:
            if constexpr (std::is_same_v<Kind, SupplierOrders>) {
                scan.emplace(Key::by_destination);
                return;
            }
            [[fallthrough]];
        default:
            scan.emplace(Key::by_number);
            if (!by_progressive && selection_.from_number > 0)
                scan->from(Key::by_number(Int32(selection_.from_number)));
            return;
    }
}

template <class Kind>
bool OrderList<Kind>::selected(const Head& head) {
    // The tests that need only the order come first, so a party is looked up just for the orders
    // that pass them.
    if (!within(head.date, selection_.from_date, selection_.to_date) ||
        !within(Kind::number(head), selection_.from_number, selection_.to_number) ||
        !within(head.expected_delivery, selection_.from_delivery, selection_.to_delivery) ||
        !Kind::agent_selected(selection_, head) ||
        !code_within(Kind::party(head), selection_.from_party, selection_.to_party))
        return false;
    // A party that is not on file passes its zone and its group.
    if (const DBCFRecord* party = parties_(Kind::party(head))) {
        // exchange_zone as the upper zone is a signal to write the exchange files, not a zone to
        // compare by, so it is replaced by a blank, open bound. The lower zone still applies.
        const Text<2> to_zone = selection_.to_zone == exchange_zone ? Text<2>() : selection_.to_zone;
        if (!code_within(party->zone, selection_.from_zone, to_zone))
            return false;
        // The group has to be equal, unlike the zone, which is a range; a blank group admits all.
        if (!selection_.group.is_blank() && party->group != selection_.group)
            return false;
        // The same conditions are matched twice, against the party here and against the order
        // below, each time under the archive code of the record concerned.
        if (!match_record_filter(DBCFRecord::archive_code, bytes_of(*party), conditions_))
            return false;
    }
    return match_record_filter(Head::archive_code, bytes_of(head), conditions_);
}

template <class Kind>
ErrorCode OrderList<Kind>::list_order(ReportPrint& print, const Head& head, RecordId id) {
    const DBCFRecord* party = parties_(Kind::party(head));
    const TBVARecord* currency = currencies_(head.currency);

    // The band starts value-initialised, so whatever no copy or assignment fills stays empty, as
    // for an order whose party or currency is not on file.
    typename Kind::HeadBand head_line{};
    FVCopyMatchingFields(ConstRecordDescriptor(head), RecordDescriptor(head_line));
    head_line.internal_number = head.head.number;
    // An answer below 0 from the list becomes position 0.
    head_line.type_position =
        static_cast<std::int16_t>(std::max(0, find_code_in_list(Kind::types_list, head.document_type.view())));
    const TransportBy by = head.transport_by.get();
    // Only a carrier is printed by name, cut to the 20 characters of the column; a value other
    // than these three leaves it blank.
    head_line.transport = by == TransportBy::Sender      ? Text<20>(program_text("LOMI"_cc))
                          : by == TransportBy::Recipient ? Text<20>(program_text("LODE"_cc))
                          : by == TransportBy::Carrier   ? Text<20>(head.carrier.view().substr(0, 20))
                                                         : Text<20>();
    head_line.charges = charges(head);
    if (party)
        FVCopyMatchingFields(ConstRecordDescriptor(*party), RecordDescriptor(head_line));
    if (currency)
        FVCopyMatchingFields(ConstRecordDescriptor(*currency), RecordDescriptor(head_line));
    // A band that is refused means a cancelled print, here and below; the order then stays
    // uncounted and is not purged.
    if (!print.band(Kind::head_band, head_line))
        return ER_PRINT_CANCELLED;

    std::vector<Row> rows;
    // A failed read ends the whole walk, with this order's head already printed. The rows are kept
    // together because the foot's figures need them all.
    TRY(db::read_rows(rows, id));
    for (const Row& row : rows) {
        typename Kind::RowBand line{};
        FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(line));
        // A description row has no article to look up. A row whose article is not on file prints
        // with its own fields alone.
        if (!is_description_row(row.article))
            if (const DBMGRecord* article = articles_(row.article))
                FVCopyMatchingFields(ConstRecordDescriptor(*article), RecordDescriptor(line));
        // Set after the copies from the row and the article, so that neither can overwrite it.
        line.remaining = db::open_quantity(row.quantity, row.delivered, row.not_deliverable);
        if (!print.band(Kind::row_band, line))
            return ER_PRINT_CANCELLED;
    }

    typename Kind::FootBand foot{};
    FVCopyMatchingFields(ConstRecordDescriptor(head), RecordDescriptor(foot));
    if (party)
        FVCopyMatchingFields(ConstRecordDescriptor(*party), RecordDescriptor(foot));
    if (currency)
        FVCopyMatchingFields(ConstRecordDescriptor(*currency), RecordDescriptor(foot));
    // The totals as the order's window computes them; an order whose figures cannot be made prints none.
    const ErrorOr<OrderFigures> figures = Kind::figures(head, rows);
    // Without figures the foot is still printed, with its totals at their initial values, and the
    // order counts as listed.
    if (figures.succeeded()) {
        foot.taxable = figures.value().taxable;
        foot.vat = figures.value().vat;
        foot.total = figures.value().total;
        if constexpr (std::is_same_v<Kind, CustomerOrders>) {
            // The advance invoices already issued, and the deposit, are not to pay again.
            AmountPair advances = head.first_advance_taxable;
            // With advances of 100 + 22 and 50 + 11, a deposit of 17 and a total of 500, the
            // advances come to 183 and 500 - 183 - 17 leaves 300 to pay. The deposit is subtracted
            // but not shown among the advances.
            for (const AmountPair* part :
                 {&head.first_advance_vat, &head.second_advance_taxable, &head.second_advance_vat})
                add_amount_pair(rules_, *part, advances);
            foot.advances = advances;
            foot.to_pay = foot.total;
            subtract_amount_pair(rules_, advances, foot.to_pay);
            subtract_amount_pair(rules_, head.deposit, foot.to_pay);
        }
    } else if (!std::exchange(figures_told_, true)) {
        report_error(document_figures_message(figures.error()), Kind::report);
    }
    return print.band(Kind::foot_band, foot) ? ok : ER_PRINT_CANCELLED;
}

template <class Kind>
ErrorCode OrderList<Kind>::print_form(typename Kind::FormJob& job, const Head& head, RecordId id) {
    std::vector<Row> rows;
    // A failed read of the rows ends the walk, while a form that fails further down only leaves
    // its order out.
    TRY(db::read_rows(rows, id));
    const TBTDRecord* type = types_(head.document_type);
    // A document type that is not on file gives one copy.
    const int copies = type ? type->copies.get() : 1;
    // The files are written before the form is printed, so an order whose form is then cancelled
    // or fails has already been through the exchange.
    if (selection_.to_zone == exchange_zone)
        write_exchange_files(head, id);
    const ErrorCode printed = Kind::print_form(job, head, rows, copies);
    // Success and cancellation go back to the walk unchanged. Any other failure is reported for
    // each order concerned, with no flag to limit it to the first.
    if (printed == ER_PRINT_CANCELLED || printed.succeeded())
        return printed;
    // An order whose figures cannot be made is told, and the others print; it is not purged unprinted.
    report_error(document_figures_message(printed), Kind::report);
    return not_printed;
}

/// The files of the exchange with the partners, through the operations that the data exchange installs; while it
/// installs none the user is told once.
template <class Kind>
void OrderList<Kind>::write_exchange_files(const Head& head, RecordId id) {
    ArchiveDesc* orders = find_archive_desc(Head::archive_code);
    // Both are needed: an installed operation for this kind of exchange and the archive's
    // descriptor to copy.
    if (!has_order_send_operation(Kind::exchange) || orders == nullptr) {
        if (!std::exchange(exchange_told_, true))
            (void)show_message_box(message_text(msg::order_list_exchange_not_configured), 1, ButtonSet::Continue);
        return;
    }
    // A descriptor of its own, so that an order window open meanwhile keeps the order it shows.
    ArchiveDesc holder = *orders;
    // The copy drops the window state and the cached list that it took over from the shared
    // descriptor.
    holder.window = RecordWindowState{};
    holder.list = ArchiveListCache{};
    // The operations work from a descriptor, so the order is read again into the copy by its id.
    // If that read fails nothing is sent, and the answer of the sending does not affect the print.
    if (read_archive_record(holder, id).succeeded())
        (void)Kind::send(holder, head);
}

template <class Kind>
void OrderList<Kind>::purge(const Head& head, RecordId id) {
    db::OrderPurgeResult purged;
    const ErrorCode failure = db::purge_fulfilled_order(Kind::purge_kind, id, purged);
    // A failure is told once a run and does not stop the walk; the order is neither counted as
    // purged nor named at the end.
    if (failure.failed()) {
        if (!std::exchange(purge_failure_told_, true))
            report_error(failure, Kind::report);
        return;
    }
    // A locked order is named for run's closing message with its holder, if known: supplier order
    // 12 held by "PC2" reads "Ordine fornitore 12 (PC2)". Any other outcome leaves the result as
    // it is.
    if (purged.outcome == db::OrderPurgeResult::Outcome::Purged)
        ++result_.purged;
    else if (purged.outcome == db::OrderPurgeResult::Outcome::Locked)
        result_.not_purged.push_back(std::string(Kind::name) + std::to_string(Kind::number(head)) +
                                     (purged.holder.empty() ? std::string() : " (" + purged.holder + ")"));
}

} // namespace

OrderListResult print_order_list(const OrderListSelection& selection, ByteView conditions,
                                 const std::string& tab_separated_file) {
    // Any kind other than Supplier is listed as customer orders.
    if (selection.kind == OrderListKind::Supplier)
        return OrderList<SupplierOrders>(selection, conditions).run(tab_separated_file);
    return OrderList<CustomerOrders>(selection, conditions).run(tab_separated_file);
}
