/*
 * Runs the shared field procedure behind the record forms of the code tables and binds it to four
 * tables that need little of their own. Each call arrives at a table's small procedure, which
 * passes its constant rules to table_family_proc; that function picks the step by the call's
 * number: refresh, save, code check or the table's own field rule. The rules are only read, so the
 * state lives in the form and in the table's open window. Saving needs that window, found anew on
 * each save.
 */
#include "app/archives/tables/table_forms.h"

#include "app/archives/archive_windows.h"
#include "database/qrm.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/core/types.h"
#include "records/tables/tbai.h"
#include "resources/database/messages.h"

namespace {

/// The form's first field, the element's code: fields count from 1.
constexpr int code_field = 1;

// The key is the first key_length bytes of the call's record, looked up in the table's key 1. With
// a length of 2, a record of one byte is accepted without a lookup, since first(2) needs at least
// two bytes.
ErrorCode check_code_is_new(const TableFormRules& rules, const FieldCall& call) {
    const auto length = static_cast<std::size_t>(rules.key_length);
    if (call.record.size() < length)
        return ok;
    return QRMKeyExists(rules.table, 1, call.record.first(length)) ? msg::table_code_exists : ok;
}

void vat_rate_defaults(FormView& view) {
    (void)FMSetFieldAndUpdate(view, "AIRF"_cc, static_cast<std::int16_t>(VatListKind::NotListed));
    (void)FMSetFieldAndUpdate(view, "AIIC"_cc, static_cast<std::int16_t>(YesNo::No));
}

const TableFormRules vat_rates{.table = "TBAI"_cc, .key_length = 4, .defaults = vat_rate_defaults};
const TableFormRules zones{.table = "TBZO"_cc, .key_length = 2};
const TableFormRules product_types{.table = "TBTP"_cc, .key_length = 2};
const TableFormRules carriers{.table = "TBVE"_cc, .key_length = 2};

} // namespace

// The read's result is discarded, so the zero set beforehand is what the caller gets when the
// field yields nothing.
int shown_int16(const FormView& view, FourCharCode field) {
    std::int16_t value = 0;
    (void)view.get_field(field, ByteSpan(reinterpret_cast<std::uint8_t*>(&value), sizeof value));
    return value;
}

// The options are switched on by the negated flag: editable false sets both Protected and Hatched,
// true clears both. The update then redraws the field with them.
void set_field_editable(FormView& view, FourCharCode field, bool editable) {
    (void)view.set_field_options(field, SlotFlags::Protected | SlotFlags::Hatched, !editable);
    (void)view.update_field(field);
}

FormView* table_form_page(DialogObject& dialog) { return WMGetFormView(dialog, "FM01"_cc); }

ErrorCode save_table_form(FourCharCode table) {
    const TableWindowSlot slot = table_window_slot(table);
    if (!slot.dialog)
        return ER_NOT_FOUND;
    return save_archive_form(slot.window, *slot.dialog, table);
}

ErrorCode table_family_proc(const TableFormRules& rules, FieldCall& call) {
    switch (call.n) {
        case field_event::reformatted:
            // A duplicate keeps the values it was copied with.
            if (rules.defaults && get_record_state(rules.table) == record_state::new_record)
                rules.defaults(call.view);
            // Runs for existing records and duplicates too, and after the defaults, so it sees the
            // values a new element has just been given.
            if (rules.refreshed)
                rules.refreshed(call.view);
            return ok;
        case field_event::entered: return ok;
        case field_event::leaving:
        // A table's final_check replaces the save completely: save_table_form is not called after
        // it, so such a check has to do any saving itself.
        case field_event::selection: return rules.final_check ? rules.final_check(call) : save_table_form(rules.table);
        case code_field:
            // Only a new element's code can change, and it must not be taken.
            if (rules.key_length > 0)
                TRY(check_code_is_new(rules, call));
            [[fallthrough]];
        default: return rules.field ? rules.field(call) : ok;
    }
}

// The returned procedure owns its rules, moved into the closure, so it can outlive the caller's
// copy.
TableFieldProc make_table_field_proc(TableFormRules rules) {
    return [rules = std::move(rules)](FieldCall& call) { return table_family_proc(rules, call); };
}

ErrorCode vat_rates_field_proc(FieldCall& call) { return table_family_proc(vat_rates, call); }
ErrorCode zones_field_proc(FieldCall& call) { return table_family_proc(zones, call); }
ErrorCode product_types_field_proc(FieldCall& call) { return table_family_proc(product_types, call); }
ErrorCode carriers_field_proc(FieldCall& call) { return table_family_proc(carriers, call); }

void register_table_forms() {
    register_table_field_proc("TBAI"_cc, 0, vat_rates_field_proc);
    register_table_field_proc("TBZO"_cc, 0, zones_field_proc);
    register_table_field_proc("TBTP"_cc, 0, product_types_field_proc);
    register_table_field_proc("TBVE"_cc, 0, carriers_field_proc);
}
