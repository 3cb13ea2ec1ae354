// How the journal's head and row procedures read and set the fields of the page shown: a head field by its code, a
// row field by its code and its row (from 0, within the rows page), and the two forms of the page.
#pragma once

#include "app/archives/form_values.h"
#include "app/ledger/journal/journal_state.h"
#include "framework/runtime/bytes.h"

#include <cstdint>
#include <cstring>
#include <functional>

/// The value a field shows; zeros or blanks when the form has no such field.
template <class Value>
Value field_value(const FormView& view, FourCharCode field) {
    return shown<Value>(view, field);
}
template <class Value>
void set_field_value(FormView& view, FourCharCode field, const Value& value) {
    show(view, field, value);
}
inline void set_number(FormView& view, FourCharCode field, std::int32_t value) {
    (void)FMSetFieldAndUpdate(view, field, value);
}
inline void blank_field(FormView& view, FourCharCode field) { (void)FMSetFieldAndUpdate(view, field, nullptr); }

/// The field of a row, numbered across the rows; 0 when the form has no such field or row.
inline int row_field(const FormView& rows, FourCharCode field, int row) {
    const ErrorCode number = FMRowField(rows, field, row + 1);
    return number.failed() ? 0 : number.value();
}
template <class Value>
Value row_value(const FormView& rows, FourCharCode field, int row) {
    Value value{};
    if (const int number = row_field(rows, field, row))
        (void)rows.get_field(number, writable_bytes_of(value));
    return value;
}
template <class Value>
void set_row_value(FormView& rows, FourCharCode field, int row, const Value& value) {
    if (const int number = row_field(rows, field, row))
        (void)FMSetFieldAndUpdate(rows, number, ByteView(bytes_of(value)));
}

/// The forms of the journal window's page; null while the window is closed or shows no such form.
FormView* journal_head_form(const JournalEditState& state);
FormView* journal_rows_form(const JournalEditState& state);

/// A head field open to typing, or protected (the caret no longer enters it) and hatched.
void set_head_field_open(FormView& view, FourCharCode field, bool open);

/// The causal's VAT handling and open-item handling as the state's copy holds them; none without a causal.
VatHandling causal_vat_handling(const JournalEditState& state);
OpenItemHandling causal_open_item_handling(const JournalEditState& state);
/// The causal settles deferred or cash-basis VAT: a collection or payment that names its deferred-VAT record.
bool settles_deferred_vat(const JournalEditState& state);

/// The entry's registration and document date as the head shows them.
DayNumber shown_registration_date(const FormView& head);

/// MONP, the protocol that follows the register's last one of the day's fiscal year, and MORI, the register's code.
void propose_protocol(FormView& head, const TBRVRecord& vat_register, DayNumber day);

/// Calls `visit` with the bytes of every row of the entry: the rows page shown as the form holds it, the other pages
/// from the window's store of rows.
void visit_entry_rows(const JournalEditState& state, FormView& rows, const std::function<void(ByteView row)>& visit);
/// A row field's value in the bytes of one row of that form.
template <class Value>
Value value_in_row(const FormView& rows, ByteView row, FourCharCode field) {
    Value value{};
    const int index = rows.field_index(field);
    if (index < 0)
        return value;
    const FormField& entry = rows.descriptor_entry(index);
    const std::size_t offset = entry.offset.get();
    if (entry.size.get() >= sizeof value && offset + sizeof value <= row.size())
        std::memcpy(&value, row.data() + offset, sizeof value);
    return value;
}

/// The taxable and the VAT of a VAT document as its instalments share them out: the VAT only as far as the customer
/// or supplier is charged it.
struct InstalmentTotals {
    AmountPair taxable;
    AmountPair vat;
};
InstalmentTotals instalment_totals(const JournalEditState& state, EntryType type, FormView& head, FormView* rows);
