// The journal's record window as its handler and its functions see it: the numbers of its windows and forms, the
// layouts of each type of entry, and the record's fields reached by their codes.
#pragma once

#include "app/ledger/journal/entry_rules.h"
#include "app/shell/archive_desc.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbpn.h"
#include "resources/declared_archives.h"

#include <cstring>
#include <optional>

class DialogObject;
struct JournalEditState;

namespace journal_layout {
inline constexpr int list_member = declared::archive("DBPN"_cc).list_member;
inline constexpr int record_member = declared::archive("DBPN"_cc).record_member;
inline constexpr int record_window =
    declared::archive("DBPN"_cc).record_layout; ///< its list window's creation record is 2520
inline constexpr int sort_menu = declared::archive("DBPN"_cc).sort_menu;
inline constexpr int first_form = 2519; ///< the head form of type t is 2519 + 2t, its row form the next
/// The widest typed row, that of a general movement: the row store keeps every type's rows at this stride.
inline constexpr int row_stride = 74;
} // namespace journal_layout

/// What differs from one type of entry to another.
struct EntryTypeLayout {
    EntryType type = EntryType::General;
    RecordLayout head; ///< as the entry is sent and read
    RecordLayout row;
    int head_form = 0;
    int row_form = 0;
    FourCharCode first_account = FourCharCode::None; ///< the row's field that says it is filled
    FourCharCode second_account = FourCharCode::None;
};
const EntryTypeLayout& entry_type_layout(EntryType type);
/// From the window's choice or a record's field; anything else is a general movement.
EntryType entry_type_of(int number);
/// How the rows of the type go between its row form and the entry sent; nothing when its form is missing.
std::optional<RowCollection> row_collection_of(EntryType type);

/// A field of a record or form described by its layout; zeros when it has no such field of that size.
template <class Value>
Value field_value(ConstRecordDescriptor record, FourCharCode code) {
    Value value{};
    ConstFieldRef field;
    if (FVFieldRef(field, record, code).succeeded() && field.bytes.size() == sizeof value)
        std::memcpy(&value, field.bytes.data(), sizeof value);
    return value;
}
template <class Value>
void set_field_value(RecordDescriptor record, FourCharCode code, const Value& value) {
    FieldRef field;
    if (FVFieldRef(field, record, code).succeeded() && field.bytes.size() == sizeof value)
        std::memcpy(field.bytes.data(), &value, sizeof value);
}

/// The entry in the descriptor's record buffer, in the layout of its type.
RecordDescriptor entry_head(ArchiveDesc& archive, EntryType type);

/// The value of a form's field, or of a row's (from 0) in a row form.
int form_field_number(const FormView& view, FourCharCode code, int row = -1);
template <class Value>
Value form_value(const FormView& view, FourCharCode code, int row = -1) {
    Value value{};
    if (const int field = form_field_number(view, code, row); field > 0)
        (void)view.get_field(field, writable_bytes_of(value));
    return value;
}
template <class Value>
void set_form_value(FormView& view, FourCharCode code, const Value& value, int row = -1) {
    if (const int field = form_field_number(view, code, row); field > 0)
        (void)FMSetFieldAndUpdate(view, field, ByteView(bytes_of(value)));
}

/// The part of a VAT document's VAT that its customer or supplier is not charged, which its instalments leave out,
/// by the rule that the database posts by: all of it for a split payment, and on the purchase side for a reverse
/// charge, a self-invoice and an EU purchase; that of the rows that the integration entry repeats for a partial
/// reverse charge. Before a causal is chosen, the party's code tells the side.
Amount uncharged_vat(const JournalEditState& state, int vat_handling, const Text<10>& party, const Amount& vat);

/// The instalments that the due-dates dialog gave back once the user accepted them.
void take_confirmed_due_dates(JournalEditState& state);

/// The half of a pair in the currency of the year the session works on.
Amount selected_half(const AmountPair& pair);
