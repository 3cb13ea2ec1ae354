// The orders to suppliers that the purchase order generation and the imports make without a window: the head from the
// supplier, the company, an optional destination and the tables; the rows as given. Such an order is unconfirmed, and
// counts as on order only once confirmed, unless the imports' option numbers and confirms it.
#include "app/orders/builders/order_builders.h"
#include "app/sales/documents/numbering.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/request.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbsc.h"
#include "records/tables/tbtd.h"
#include "records/tables/tbve.h"

namespace {

// Builds one supplier order in memory and inserts it, with no window involved.
// genera_dbaq_from_rowlist reads the document type, the supplier and any destination, then has the
// helpers fill the head one after another. The head is a reference to the request's own record, so
// whatever a helper writes is what gets inserted. The sequence of the helpers matters, because
// several write the same fields and a later one replaces what an earlier one left. Numbering comes
// last, just before the rows are copied, checked and stored.
void copy_supplier(const DBCFRecord& supplier, DBAQRecord& head) {
    head.name = supplier.name;
    head.name_2 = supplier.name_2;
    head.address = supplier.address;
    head.town = supplier.town;
    head.postcode = supplier.postcode;
    head.province = supplier.province;
    head.vat_number = supplier.vat_number;
}

void copy_company_invoicing(const TBUTRecord& company, DBAQRecord& head) {
    head.invoicing_name = company.name;
    head.invoicing_address = company.address;
    head.invoicing_town = company.town;
    head.invoicing_postcode = company.postcode;
    head.invoicing_province = company.province;
}

// A null destination sends the goods to the company's own address; the destination code is then
// not written, only the name and address.
void copy_destination(const DBCFRecord* destination, const TBUTRecord& company, DBAQRecord& head) {
    if (!destination) {
        head.destination_name = company.name;
        head.destination_address = company.address;
        head.destination_town = company.town;
        head.destination_postcode = company.postcode;
        head.destination_province = company.province;
        return;
    }
    head.destination = destination->code;
    head.destination_name = destination->name;
    head.destination_name_2 = destination->name_2;
    head.destination_address = destination->address;
    head.destination_town = destination->town;
    head.destination_postcode = destination->postcode;
    head.destination_province = destination->province;
}

/// The contact, carriage and note of the destination the goods go to.
void take_destination_contact(const DBCFRecord& destination, const SupplierOrderToBuild& order, DBAQRecord& head) {
    // The carrier field takes the contact here. The order's own contact wins only when the option
    // is set and the contact is not blank; otherwise the destination's text is used.
    head.carrier = has(order.options, SupplierOrderOptions::OwnContact) && !order.contact.is_blank()
                       ? Text<50>(order.contact.view())
                       : Text<50>(destination.destination_name.view());
    // The carriage field also takes a text of the destination. take_supplier_transport writes this
    // same field and the carrier, so the caller runs one of the two and never both.
    head.carriage = Text<30>(destination.destination_address.view());
    head.notes = destination_note(destination.reference.view(), destination.destination_name_2.view(),
                                  destination.telephone.view());
}

/// Without a destination's contact: the supplier's carriage terms and carrier.
void take_supplier_transport(const DBCFRecord& supplier, DBAQRecord& head) {
    const std::int16_t carriage = supplier.old_delivery_term.get();
    // 1 gives "Franco" and 2 gives "Assegnato"; another value, such as 0, leaves the carriage
    // blank.
    head.carriage = Text<30>(carriage == 1 ? "Franco" : carriage == 2 ? "Assegnato" : "");
    head.transport_by = TransportBy::Sender;
    // The sender set above stands unless the supplier's carrier code finds a record.
    if (const std::optional<TBVERecord> carrier = db::find_coded(CarrierKey::by_code, supplier.carrier)) {
        head.transport_by = TransportBy::Carrier;
        head.carrier = carrier->description;
    }
}

void take_terms(const DBCFRecord& supplier, SupplierOrderOptions options, DBAQRecord& head) {
    // A supplier whose discount code finds nothing leaves the global discount as it was.
    if (const std::optional<TBSCRecord> discount = db::find_coded(DiscountKey::by_code, supplier.discount))
        head.global_discount = discount->expression;
    head.charges_expenses = supplier.pays_charges;
    head.price_list = supplier.price_list;
    // A payment code marked by the options takes precedence over the supplier's own term.
    head.payment_term = marked_payment_code(options).value_or(supplier.payment_term);
    head.supplier_bank = supplier.bank;
    write_order_category(options, head.second_carrier);
}

void take_causal(const TBTDRecord& type, const Text<2>& deposit, DBAQRecord& head) {
    head.causal = type.stock_causal;
    // The causal's code stays on the head even when its record is not found; only the warehouses
    // and deposits are then left unfilled.
    if (const std::optional<TBCMRecord> causal = db::find_coded(StockCausalKey::by_code, type.stock_causal)) {
        head.exit_warehouse = causal->exit_warehouse;
        head.entry_warehouse = causal->entry_warehouse;
        head.exit_deposit = causal->exit_deposit;
        head.entry_deposit = causal->entry_deposit;
    }
    // This has to follow the causal, whose entry deposit the order's own deposit replaces.
    if (!deposit.is_blank())
        head.entry_deposit = deposit;
}

/// Numbers and confirms the order under the type's lock; the number is used at once, stored or not.
void number_under_lock(const Text<2>& type, DayNumber date, DBAQRecord& head) {
    NumberingLock numbering;
    // Without the lock the head keeps the number and state it came with, and the caller then marks
    // the order as not confirmed. No error is reported.
    if (lock_tbtd_numbering(type, numbering).value() <= 0 || !numbering.held())
        return;
    const std::int32_t number = numbering.next_number();
    head.state = OrderStateFlags::Confirmed;
    head.status = OrderStatus::Confirmed;
    head.progressive = number;
    unlock_tbtd_numbering(numbering, number, date);
}

} // namespace

ErrorCode genera_dbaq_from_rowlist(const SupplierOrderToBuild& order, std::span<const DBRARow> rows,
                                   BuiltRecord* built) {
    db::Request<DBAQRecord> request;
    DBAQRecord& head = request.record;
    TBTDRecord type;
    TRY(db::required(db::find(type, DocumentTypeKey::by_code, order.document_type)));
    head.document_type = order.document_type;
    // With a last number of 41 the order gets 42, read without a lock; Unnumbered gives 0.
    // number_under_lock replaces either value when it obtains the lock.
    head.progressive = has(order.options, SupplierOrderOptions::Unnumbered) ? 0 : type.last_number.get() + 1;
    head.suffix = type.suffix;
    head.date = order.date;
    head.expected_delivery = order.expected_delivery;
    head.supplier = order.supplier;
    if (!order.invoicing.is_blank())
        head.invoicing = order.invoicing;

    DBCFRecord supplier;
    TRY(db::required(db::find(supplier, PartyKey::by_code, order.supplier)));
    copy_supplier(supplier, head);
    const TBUTRecord& company = session().company;
    copy_company_invoicing(company, head);

    std::optional<DBCFRecord> destination;
    if (!order.destination.is_blank()) {
        DBCFRecord found;
        TRY(db::required(db::find(found, PartyKey::by_code, order.destination)));
        destination = found;
    }
    copy_destination(destination ? &*destination : nullptr, company, head);
    // The option alone decides this, not the presence of a destination code. With the option set
    // and no destination, neither the contact nor the supplier's transport is filled in.
    const bool to_destination = has(order.options, SupplierOrderOptions::Destination);
    if (to_destination && destination)
        take_destination_contact(*destination, order, head);
    take_terms(supplier, order.options, head);
    if (!to_destination)
        take_supplier_transport(supplier, head);
    // Runs after the notes may have been written, and blanks only their first four characters.
    if (has(order.options, SupplierOrderOptions::ScanTelva))
        for (std::size_t n = 0; n < 4; ++n)
            head.notes[n] = ' ';
    take_causal(type, order.deposit, head);
    head.currency = supplier.currency;
    head.accounting_causal = type.accounting_causal;
    head.builder_carrier = supplier.carrier;
    if (!order.agreement.is_blank())
        head.agreement = order.agreement;
    if (to_destination)
        number_under_lock(order.document_type, order.date, head);
    // The state is still empty when numbering was not asked for or its lock was not obtained.
    if (head.state.get() == OrderStateFlags{})
        head.status = OrderStatus::NotConfirmed;

    request.rows.assign(rows.begin(), rows.end());
    // Rows are renumbered from 1 in the order given, so three rows become 1, 2 and 3 whatever
    // numbers they carried.
    for (std::size_t n = 0; n < request.rows.size(); ++n)
        request.rows[n].head.number = static_cast<std::int16_t>(n + 1);
    // A warning lets the order through; any other failure is shown, logged and returned before the
    // insert.
    if (const ErrorCode checked = request.check_insert(); checked.failed() && !is_warning(checked)) {
        (void)show_message_by_code(checked);
        QRMAdd_Internal_Err("GENA"_cc, checked, -20028);
        return checked;
    }
    const ErrorCode stored = request.insert();
    // A warning from the insert counts as stored, and the caller receives ok.
    if (stored.failed() && !is_warning(stored))
        return stored;
    // Filled only once the order is stored, so after a failure the caller's record is unchanged.
    if (built)
        *built = {.id = request.id(), .number = head.head.number.get()};
    return ok;
}
