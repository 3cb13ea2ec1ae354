/*
 * Works out the answers the document head needs about numbering, dates, customer credit, transport
 * marks, orders and global discount. Each function judges only the records and values passed to it
 * and writes none of those records back, so storing a new number or showing an error is left to
 * the caller. The numbering functions all read their counters through one year switch, where -1 in
 * place of a last number means that another type's counter is used. Refusals come back as message
 * codes, and ok means the input stands.
 */
#include "app/sales/documents/document_head_rules.h"

#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "resources/sales/document_head.h"

namespace {

bool previous(FiscalYear year) { return year == FiscalYear::Previous; }

std::int32_t last_number(const TBTDRecord& type, FiscalYear year) {
    return previous(year) ? type.last_number_previous_year.get() : type.last_number.get();
}

} // namespace

Text<2> default_numbering_type(DocumentKind kind) { return Text<2>(kind == DocumentKind::DeliveryNote ? "01" : "02"); }

// The mark is read per year, so a type may share its numbering in one year and count for itself in
// the other.
bool shares_numbering(const TBTDRecord& type, FiscalYear year) { return last_number(type, year) == -1; }

// Gives the number after the last one used: 41 gives 42. With -1 in the type and 41 in the shared
// record the answer is also 42. 0 means no number can be given. The counter itself is not advanced
// here.
std::int32_t next_document_number(const TBTDRecord& type, const TBTDRecord* shared, FiscalYear year) {
    if (!shares_numbering(type, year))
        return last_number(type, year) + 1;
    // A shared counter that itself says -1 gives no number: nothing would count it.
    if (!shared || shares_numbering(*shared, year))
        return 0;
    return last_number(*shared, year) + 1;
}

DayNumber last_numbered_date(const TBTDRecord& type, FiscalYear year) {
    return previous(year) ? type.last_date_previous_year : type.last_date;
}

// An unset date passes, and so does the very day of the last number; only an earlier day is
// refused.
ErrorCode check_document_date(const TBTDRecord& type, DayNumber date, FiscalYear year) {
    return date.is_set() && date < last_numbered_date(type, year) ? msg::date_before_last_number : ok;
}

// The order of the tests matters: a chosen state stands whatever the figures, and a customer
// marked NoCredit is over even with room left. With a limit of 1000, 600 open, 200 in bills and
// 100 to be invoiced, a total of 100 leaves 0 and is within; 101 is over.
OrderCreditState compute_credit_state(const CompanyRules& rules, OrderCreditState current, const DBCFRecord* customer,
                                      const AmountPair& total, bool second_currency) {
    if (current == OrderCreditState::Chosen)
        return current;
    if (!customer)
        return OrderCreditState::WithinCredit;
    if (customer->reliability.get() == Reliability::NoCredit)
        return OrderCreditState::OverCredit;
    // All five figures must come from the same half of their pairs, or amounts in two currencies
    // would be mixed.
    const auto half = [second_currency](const AmountPair& pair) { return second_currency ? pair.second : pair.first; };
    Amount left = half(customer->credit_limit);
    subtract_amount_cur(rules, half(customer->open_items_balance), left);
    subtract_amount_cur(rules, half(customer->bills_falling_due), left);
    subtract_amount_cur(rules, half(customer->to_be_invoiced), left);
    subtract_amount_cur(rules, half(total), left);
    return left.is_negative() ? OrderCreditState::OverCredit : OrderCreditState::WithinCredit;
}

// A blank area wins over everything and clears the choice. Otherwise a mark can only fill an empty
// choice: with Sender set, marking Recipient keeps Sender and returns the conflict.
TransportAnswer transport_after_mark(TransportBy current, TransportBy mark, bool typed_blank, bool area_blank) {
    if (area_blank)
        return {TransportBy::None, ok};
    if (typed_blank || current == mark)
        return {current, ok};
    if (current == TransportBy::None)
        return {mark, ok};
    return {current, msg::transport_marks_conflict};
}

std::vector<FourCharCode> order_head_differences(const DBDFRecord& head, HeadTransport transport,
                                                 const DBORRecord& order) {
    std::vector<FourCharCode> codes;
    const auto differs = [&codes](bool different, FourCharCode code) {
        if (different)
            codes.push_back(code);
    };
    differs(head.destination != order.destination, "ORKD"_cc);
    differs(head.causal != order.causal, "ORCA"_cc);
    differs(head.transport_reason != order.transport_reason, "ORCT"_cc);
    differs(head.exit_warehouse != order.exit_warehouse, "ORMU"_cc);
    differs(head.exit_deposit != order.exit_deposit, "ORDU"_cc);
    differs(head.entry_warehouse != order.entry_warehouse, "ORME"_cc);
    differs(head.entry_deposit != order.entry_deposit, "ORDE"_cc);
    differs(head.agent != order.agent, "ORAG"_cc);
    differs(head.reference != order.reference, "ORRO"_cc);
    differs(head.payment_term != order.payment_term, "ORPG"_cc);
    differs(head.customer_bank != order.customer_bank, "ORCB"_cc);
    differs(head.company_bank != order.company_bank, "ORBA"_cc);
    differs(head.price_list.get() != order.price_list.get(), "ORLS"_cc);
    differs(head.currency != order.currency, "ORVA"_cc);
    differs(head.global_discount != order.global_discount, "ORCS"_cc);
    differs(head.charges_expenses.get() != order.charges_expenses.get(), "ORAS"_cc);
    differs(head.groups_delivery_notes.get() != order.groups_delivery_notes.get(), "ORRG"_cc);
    differs(head.to_invoice.get() != order.notes_to_invoice.get(), "ORBF"_cc);
    // The order holds one value where the head has two marks, so each mark is compared by itself.
    // Sender against Recipient fails both tests and lists ORCM twice.
    const TransportBy by = order.transport_by.get();
    differs(transport.sender != (by == TransportBy::Sender), "ORCM"_cc);
    differs(transport.recipient != (by == TransportBy::Recipient), "ORCM"_cc);
    differs(head.carrier != order.carrier, "ORVT"_cc);
    differs(head.second_carrier != order.second_carrier, "ORV2"_cc);
    differs(head.carriage != order.carriage, "ORPT"_cc);
    // Not a comparison with the head: an order that refuses grouping is listed even when all else
    // agrees.
    differs(order.groups_orders.get() == YesNo::No, "ORGO"_cc);
    return codes;
}

std::vector<std::string> order_reference_texts(OrderReferenceFlags flags, const DBORRecord& order) {
    std::vector<std::string> rows;
    if (!has(flags, OrderReferenceFlags::Enabled))
        return rows;
    std::string text = "Ordine";
    const bool internal = has(flags, OrderReferenceFlags::InternalNumber);
    const bool progressive = has(flags, OrderReferenceFlags::ProgressiveNumber);
    if (internal || progressive) {
        text += " Nr.";
        if (internal)
            text += std::to_string(order.head.number.get());
        // The slash appears only between two numbers; a progressive number alone follows "Nr."
        // directly.
        if (progressive)
            text += (internal ? "/" : "") + std::to_string(order.progressive.get());
    }
    if (has(flags, OrderReferenceFlags::OrderDate)) {
        // "Ordine Nr.12/345" has 16 characters and keeps the date on its row; "Ordine Nr.123/4567"
        // has 18, so the date starts a second row.
        if (text.size() > 17) {
            rows.push_back(text);
            text.clear();
        }
        text += " del " + DTDateToText(order.date);
    }
    rows.push_back(text.substr(0, 40));
    if (has(flags, OrderReferenceFlags::CustomerReference)) {
        const std::string reference(order.reference.trimmed());
        // Up to 23 characters the prefix fits in a row of 30; a longer reference goes without it
        // and untrimmed.
        rows.push_back(reference.size() > 23 ? std::string(order.reference.view()) : "Vs Rif " + reference);
    }
    return rows;
}

// The parser's result carries both errors and the kind of expression, so TRY has to let the kinds
// through to the tests below. On a refusal, taken and rewritten keep their old values.
ErrorCode normalise_global_discount(const CompanyRules& rules, const DiscountText& typed, DiscountText& taken,
                                    bool& rewritten) {
    Amount value;
    DiscountText normalised = typed;
    const ErrorCode kind = parse_discount_expression(rules, typed.view(), value, &normalised);
    TRY(kind);
    if (kind == discount_kind::value_per_unit)
        return msg::discount_expression_invalid;
    // Only a percentage from the table replaces what was typed, and only if its text differs.
    rewritten = kind == discount_kind::percentage_from_table && normalised != typed;
    taken = rewritten ? normalised : typed;
    return ok;
}
