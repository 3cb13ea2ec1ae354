/*
 * Holds the steps that the head pages of customer and supplier orders share: proposing a number,
 * taking typed marks and discounts, showing a party's addresses and finding its discount class.
 * The functions keep no state of their own: they read the form, the session or the database and
 * write into the form or the caller's variables. When a party changes, party_discount_class finds
 * its class and user_reprices_rows puts the question, both called by the template
 * apply_party_discount_class in the header.
 */
#include "app/orders/order_head.h"

#include "app/archives/articles.h"
#include "app/archives/form_values.h"
#include "app/sales/documents/document_head_rules.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/warehouse/dbcs.h"

#include <array>
#include <optional>

std::int32_t proposed_order_number(const TBTDRecord& type) {
    const FiscalYear year = session().fiscal_year;
    std::optional<TBTDRecord> shared;
    // Stays empty when the type counts for itself or when the shared type is not found;
    // next_document_number then gets a null pointer in its place.
    if (shares_numbering(type, year))
        shared = db::find_coded<TBTDRecord>(DocumentTypeKey::by_code, default_numbering_type(type.kind.get()));
    return next_document_number(type, shared ? &*shared : nullptr, year);
}

ErrorCode commit_transport_mark(TransportBy& by, const FormView& head, const TransportMarkFields& fields,
                                FourCharCode field, TransportBy mark) {
    // The field is read by the type of its mark: a carrier's text is 50 characters wide, an "X"
    // field 2.
    const bool typed_blank =
        mark == TransportBy::Carrier ? shown<Text<50>>(head, field).is_blank() : shown<Text<2>>(head, field).is_blank();
    // The area is blank only when all four fields are, the one just committed included.
    const bool area_blank =
        shown<Text<2>>(head, fields.sender).is_blank() && shown<Text<2>>(head, fields.recipient).is_blank() &&
        shown<Text<50>>(head, fields.carrier).is_blank() && shown<Text<50>>(head, fields.second_carrier).is_blank();
    const TransportAnswer answer = transport_after_mark(by, mark, typed_blank, area_blank);
    // A refusal returns here, before the assignment, so the caller's `by` keeps its earlier value.
    TRY(answer.answer);
    by = answer.by;
    return ok;
}

ErrorCode commit_global_discount(FormView& head, FourCharCode field,
                                 const std::function<void(const DiscountText&)>& take) {
    DiscountText taken;
    bool rerender = false;
    // A faulty expression returns here: the field stays as typed and `take` is not called.
    TRY(normalise_global_discount(company_rules(), shown<DiscountText>(head, field), taken, rerender));
    if (rerender)
        show(head, field, taken);
    take(taken);
    return rerender ? ErrorCode(field_answer::rerender) : ok;
}

std::optional<DBCFRecord> find_party(const Text<6>& code) {
    return db::find_coded<DBCFRecord>(PartyKey::by_code, code);
}

void blank_fields(FormView& head, std::span<const FourCharCode> fields) {
    for (const FourCharCode field : fields)
        (void)FMSetFieldAndUpdate(head, field, nullptr);
}

void show_party_address(FormView& head, const AddressFields& fields, const DBCFRecord& party) {
    show(head, fields.name, party.name);
    show(head, fields.name_2, party.name_2);
    show(head, fields.address, party.address);
    show(head, fields.town, party.town);
    show(head, fields.postcode, party.postcode);
    show(head, fields.province, party.province);
    if (fields.vat_number != FourCharCode::None)
        show(head, fields.vat_number, party.vat_number);
}

void blank_address(FormView& head, const AddressFields& fields) {
    blank_fields(head,
                 std::array{fields.name, fields.name_2, fields.address, fields.town, fields.postcode, fields.province});
    if (fields.vat_number != FourCharCode::None)
        (void)FMSetFieldAndUpdate(head, fields.vat_number, nullptr);
}

void show_delivery_address(FormView& head, const AddressFields& fields, const DBCFRecord& party) {
    // The delivery name alone decides for all six fields, so two addresses never mix: with a
    // delivery name but no delivery town, the town shows blank and not the party's own.
    const bool delivery = !party.destination_name.is_blank();
    show(head, fields.name, delivery ? party.destination_name : party.name);
    show(head, fields.name_2, delivery ? party.destination_name_2 : party.name_2);
    show(head, fields.address, delivery ? party.destination_address : party.address);
    show(head, fields.town, delivery ? party.destination_town : party.town);
    show(head, fields.postcode, delivery ? party.destination_postcode : party.postcode);
    show(head, fields.province, delivery ? party.destination_province : party.province);
}

std::int32_t party_discount_class(const DBCFRecord& party) {
    DBCSRecord discount_class;
    // The group's class is looked up only when the party's own lookup gives 0. Whatever is not
    // above 0 in the end becomes -1, which apply_party_discount_class takes as no class.
    RecordId id = db::value_or_reported(db::find(discount_class, DiscountClassKey::by_party, party.code));
    if (id == 0 && get_dbcs_by_code(party.group, discount_class).succeeded())
        id = discount_class.head.number.get();
    return id > 0 ? static_cast<std::int32_t>(id) : -1;
}

bool user_reprices_rows(RepriceOn on) {
    const int answer = show_message_box(program_text("CSCH"_cc), 1, ButtonSet::NoYes);
    constexpr int yes = 0;
    constexpr int no = 1;
    // The two modes differ only for an answer that is neither button: a 2, for instance, reprices
    // under AnyButNo and does not under Yes.
    return on == RepriceOn::Yes ? answer == yes : answer != no;
}
