// The one procedure that the forms of the code tables share, and the tables that use it as it is.
#pragma once

#include "app/archives/tables_handler.h"

#include <cstring>
#include <functional>

/// What sets one table's form apart: its code field's key, its defaults and the rules of its other fields.
struct TableFormRules {
    FourCharCode table;
    int key_length = 0;                      ///< of the code field, the form's first; 0 when the code is not checked
    std::function<void(FormView&)> defaults; ///< of a new element, not of a duplicate
    std::function<void(FormView&)> refreshed = {};         ///< on every refresh, after the defaults
    std::function<ErrorCode(FieldCall&)> field = {};       ///< a committed field other than the code
    std::function<ErrorCode(FieldCall&)> final_check = {}; ///< in place of saving through the form
};

/// The 16-bit value that the form shows in a field; 0 when it has none.
int shown_int16(const FormView& view, FourCharCode field);

/// The value that the call commits, or `shown` when the call carries too few bytes for one.
template <class Value>
Value committed(const FieldCall& call, Value shown) {
    if (call.value.size() < sizeof(Value))
        return shown;
    Value value;
    std::memcpy(&value, call.value.data(), sizeof value);
    return value;
}

/// A field open to typing, or protected and hatched, and drawn again as it now is.
void set_field_editable(FormView& view, FourCharCode field, bool editable);

/// The form of a record window's first page, as its item gives it; null when the window has none.
FormView* table_form_page(DialogObject& dialog);

/// Saves the table's record window through its form; ER_NOT_FOUND while the window is closed.
ErrorCode save_table_form(FourCharCode table);

/// Defaults on a refreshed new element, then the table's own refresh; the code's key refused with -2018 when it exists;
/// the save on the final check; the table's own rules for the other fields.
ErrorCode table_family_proc(const TableFormRules& rules, FieldCall& call);
/// The field procedure of a table whose form needs nothing beyond the family's rules.
TableFieldProc make_table_field_proc(TableFormRules rules);

ErrorCode vat_rates_field_proc(FieldCall& call);
ErrorCode zones_field_proc(FieldCall& call);
ErrorCode product_types_field_proc(FieldCall& call);
ErrorCode carriers_field_proc(FieldCall& call);

/// The procedures above, each for its table.
void register_table_forms();
