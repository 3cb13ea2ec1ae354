// What the head pages of both kinds of order decide alike: the number a type proposes, who carries the goods after a
// mark, the global discount as typed, and the rows priced again by a new party's discount class.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbor.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

/// The number that the next order of the type would get in the session's year, from its own counter or the one it
/// shares: only a proposal, since the number is the type's once the order is confirmed.
std::int32_t proposed_order_number(const TBTDRecord& type);

/// The head's fields where who carries the goods is marked: the sender's and the recipient's "X", then the two
/// carriers' texts.
struct TransportMarkFields {
    FourCharCode sender;
    FourCharCode recipient;
    FourCharCode carrier;
    FourCharCode second_carrier;
};

/// A mark of who carries the goods committed in `field`: the sender's or the recipient's "X", or a carrier's text.
/// `by` follows it; a mark that another holds the transport against is refused.
ErrorCode commit_transport_mark(TransportBy& by, const FormView& head, const TransportMarkFields& fields,
                                FourCharCode field, TransportBy mark);

/// The global discount committed in `field`: `take` gets it in its normal form, which is written back into the field
/// when it reads otherwise, and the answer is then field_answer::rerender. A faulty expression gives its failure.
ErrorCode commit_global_discount(FormView& head, FourCharCode field,
                                 const std::function<void(const DiscountText&)>& take);

/// The customer or supplier of the code; none for a blank code, a missing one or a failed lookup, which is reported.
std::optional<DBCFRecord> find_party(const Text<6>& code);

/// Empties the head's fields.
void blank_fields(FormView& head, std::span<const FourCharCode> fields);

/// Where a head page shows a party's name and address, and its VAT number where the page shows one beside them.
struct AddressFields {
    FourCharCode name, name_2, address, town, postcode, province;
    FourCharCode vat_number = FourCharCode::None;
};

/// The party's name and address, and its VAT number where the page has a field for it, in the page's fields for them.
void show_party_address(FormView& head, const AddressFields& fields, const DBCFRecord& party);
/// Empties the page's fields of a name and address, and the VAT number's.
void blank_address(FormView& head, const AddressFields& fields);
/// The place of delivery from a customer: its delivery address when it has one, else its name and address.
void show_delivery_address(FormView& head, const AddressFields& fields, const DBCFRecord& party);

/// The party's discount class (its internal number): its own, else that of its group; -1 when it has none.
std::int32_t party_discount_class(const DBCFRecord& party);

/// The answers to "CSCH" that price the rows again: any but "No", or only "Sì".
enum class RepriceOn { AnyButNo, Yes };

/// Asks "CSCH" whether to price the order's rows again by the party's discount class; whether the answer is one of
/// `on`.
bool user_reprices_rows(RepriceOn on);

/// After the party changed: its discount class into `state.discount_class`. When that is not the class the rows were
/// priced by and the order has rows (`has_rows()`), the user is asked, and on an answer of `Side::reprices_on` the rows
/// are priced again by `reprice(has_class)`. The class is then the applied one even when declined, so that a change
/// back asks again.
template <class Side, class State, class HasRows, class Reprice>
void apply_party_discount_class(State& state, const DBCFRecord& party, HasRows&& has_rows, Reprice&& reprice) {
    const std::int32_t found = party_discount_class(party);
    state.discount_class = found;
    const bool changed = found >= 0 ? found != state.applied_discount_class : state.applied_discount_class >= 0;
    if (!changed)
        return;
    if (has_rows() && user_reprices_rows(Side::reprices_on))
        reprice(found >= 0);
    state.applied_discount_class = found;
}
