// What the head of a fiscal document decides from its values alone: the number a type would give, the date it may
// have, the customer's credit, who carries the goods, how an order differs from the head and the rows that name it.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbor.h"
#include "records/rules/company_rules.h"
#include "records/rules/discounts.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <string>
#include <vector>

/// The type whose counter a type without one of its own (last number -1) uses: "01" for a delivery note, "02" for
/// every other kind.
Text<2> default_numbering_type(DocumentKind kind);
/// Whether the type counts on another's counter in that year.
bool shares_numbering(const TBTDRecord& type, FiscalYear year);
/// The number that the next definitive document of the type would get in that year: the last number plus one, of the
/// type or, when it shares one, of `shared`; 0 when it shares and `shared` is none.
std::int32_t next_document_number(const TBTDRecord& type, const TBTDRecord* shared, FiscalYear year);
/// The day of the type's last numbered document in that year.
DayNumber last_numbered_date(const TBTDRecord& type, FiscalYear year);
/// msg::date_before_last_number when the date is set and earlier than that day.
ErrorCode check_document_date(const TBTDRecord& type, DayNumber date, FiscalYear year);

/// A global discount of a head (a document's, an order's) as typed, in its normal form: one taken from the table of
/// discounts is written out, and `rewritten` says so; an amount for each unit is refused
/// (msg::discount_expression_invalid), and a faulty expression gives its failure.
ErrorCode normalise_global_discount(const CompanyRules& rules, const DiscountText& typed, DiscountText& taken,
                                    bool& rewritten);

/// The customer's credit state with the document: a state chosen by hand stays; none without a customer; over credit
/// for a customer who has none, or whose credit line, less the exposure and the document's total, is below zero. The
/// figures are those of the company's second currency when `second_currency`.
OrderCreditState compute_credit_state(const CompanyRules& rules, OrderCreditState current, const DBCFRecord* customer,
                                      const AmountPair& total, bool second_currency);

/// Who carries the goods after one of the marks was typed: the sender's and the recipient's "X", the carriers' texts.
struct TransportAnswer {
    TransportBy by = TransportBy::None;
    ErrorCode answer = ok;
};
/// A blank area (the marks and both carriers) carries nothing; a mark typed takes the transport while nobody has it,
/// and is refused with msg::transport_marks_conflict while another has it.
TransportAnswer transport_after_mark(TransportBy current, TransportBy mark, bool typed_blank, bool area_blank);

/// The fields of an order that differ from the head, by the order's field codes, in the order of the message.
struct HeadTransport {
    bool sender = false;    ///< DFMI holds a mark
    bool recipient = false; ///< DFDN holds a mark
};
std::vector<FourCharCode> order_head_differences(const DBDFRecord& head, HeadTransport transport,
                                                 const DBORRecord& order);

/// The texts of the rows that name an order before its rows, 40 characters at most each, as the company asks for
/// them; none when it does not.
std::vector<std::string> order_reference_texts(OrderReferenceFlags flags, const DBORRecord& order);
