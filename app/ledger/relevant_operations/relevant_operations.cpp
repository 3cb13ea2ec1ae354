#include "app/ledger/relevant_operations/relevant_operations.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/relevant_operations/section_rule.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/core/types.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbil.h"
#include "resources/declared_archives.h"
#include "resources/ledger/relevant_operations.h"

#include <string>

namespace {

constexpr FourCharCode operations = "DBIL"_cc;

void apply_states(FormView& view, const FieldStates& states) {
    for (const auto& [field, editable] : states)
        set_field_editable(view, field, editable);
}

void apply_section(FormView& view, int section, int rental) {
    FieldStates states;
    apply_section_rule(section, states);
    apply_vehicle_rule(rental, states);
    apply_states(view, states);
}

void apply_vehicle(FormView& view, int rental) {
    FieldStates states;
    apply_vehicle_rule(rental, states);
    apply_states(view, states);
}

/// The total of an operation is always its taxable amount and its VAT.
void show_total(FormView& view, const Amount& taxable, const Amount& vat) {
    Amount total = taxable;
    if (DNAdd(ScaleRule::Larger, Rounding::Cut, vat, total).succeeded())
        (void)FMSetFieldAndUpdate(view, "TOOP"_cc, total);
}

void set_small(FormView& view, FourCharCode field, int value) {
    (void)FMSetFieldAndUpdate(view, field, static_cast<std::int16_t>(value));
}

void set_new_operation_defaults(FormView& view) {
    for (const FourCharCode field : {"ILTC"_cc, "ILTQ"_cc, "ILPV"_cc, "ILAP"_cc, "ILVR"_cc, "ILPS"_cc, "ILDR"_cc,
                                     "ILNE"_cc, "ILAF"_cc, "ILRC"_cc, "ILNL"_cc, "ILVE"_cc})
        set_small(view, field, 1);
    set_small(view, "ILGI"_cc, static_cast<int>(VatListKind::Taxable));
    const DayNumber today = DTToday();
    (void)FMSetFieldAndUpdate(view, "ILDT"_cc, today);
    set_small(view, "ILAN"_cc, calendar_date(today).year);
}

/// The number that the next operation stored will get, as the company's status says now.
void propose_number(FormView& view) {
    SystemStatus& status = session().status;
    (void)QRMUpdate_Local_Systatus(status);
    (void)FMSetFieldAndUpdate(view, "ILNR"_cc, static_cast<std::int32_t>(status.last_relevant_operation.get() + 1));
}

/// The total and the fields' states follow what the operation holds.
void show_operation_fields(FormView& view) {
    if (const RelevantOperationForm* form = view.form<RelevantOperationForm>()) {
        show_total(view, form->ilim, form->iliv);
        apply_section(view, form->iltq.get(), form->ilnl.get());
    }
}

/// What the form derives from the operation: a new one's number and defaults, the total and the fields' states.
void refresh_operation_form(FormView& view) {
    const int state = get_record_state(operations);
    // A copy keeps what it copied; it only needs a number of its own.
    if (state != record_state::stored)
        propose_number(view);
    if (state == record_state::new_record)
        set_new_operation_defaults(view);
    show_operation_fields(view);
}

// A record read or copied reaches the form without the form being refreshed.
void show_read_operation(const ArchiveDesc& archive) {
    if (FormView* page = record_form(archive))
        show_operation_fields(*page);
}
void show_copied_operation(const ArchiveDesc& archive) {
    if (FormView* page = record_form(archive)) {
        propose_number(*page);
        show_operation_fields(*page);
    }
}

/// The counterpart's fiscal identity, and for one resident abroad who it is: a person, or a company and its seat.
void fill_from_party(FormView& view, const Text<6>& code) {
    DBCFRecord party{};
    if (code.is_blank() || db::value_or_reported(db::find(party, PartyKey::by_code, code)) == 0)
        return;
    (void)FMSetFieldAndUpdate(view, "ILCF"_cc, party.tax_code);
    (void)FMSetFieldAndUpdate(view, "ILPI"_cc, party.vat_number);
    set_small(view, "ILPV"_cc, static_cast<int>(party.is_private.get()));
    if (party.foreign_state.is_blank())
        return;
    if (party.is_natural_person.get() == YesNo::Yes) {
        (void)FMSetFieldAndUpdate(view, "ILCO"_cc, party.surname);
        (void)FMSetFieldAndUpdate(view, "ILNM"_cc, party.first_name);
        (void)FMSetFieldAndUpdate(view, "ILDN"_cc, party.birth_date);
        (void)FMSetFieldAndUpdate(view, "ILLN"_cc, party.birthplace);
        (void)FMSetFieldAndUpdate(view, "ILPR"_cc, party.birth_province);
        (void)FMSetFieldAndUpdate(view, "ILST"_cc, party.foreign_state);
    } else {
        (void)FMSetFieldAndUpdate(view, "ILDE"_cc, party.name);
        (void)FMSetFieldAndUpdate(view, "ILIN"_cc, party.address);
        (void)FMSetFieldAndUpdate(view, "ILLO"_cc, party.town);
        (void)FMSetFieldAndUpdate(view, "ILSS"_cc, party.foreign_state);
    }
}

void registration_date_changed(FormView& view, DayNumber day) {
    if (day.is_set())
        set_small(view, "ILAN"_cc, calendar_date(day).year);
}

/// The internal number that the form shows; the record's own while the form has none.
std::int32_t shown_number(const ArchiveDesc& archive) {
    if (FormView* page = record_form(archive))
        if (const RelevantOperationForm* form = page->form<RelevantOperationForm>())
            return form->ilnr.get();
    return archive.window.head.number.get();
}

/// An operation goes by the internal number that the program gives it: its notes and an imported record's key too.
class OperationWindows : public CodedArchiveSelectors {
public:
    OperationWindows()
        : CodedArchiveSelectors({.copy_window = "KOIL"_cc, .field_proc = relevant_operations_field_proc}) {}

    ErrorCode load(ArchiveDesc& archive) override {
        show_read_operation(archive);
        return ok;
    }
    ErrorCode duplicated(ArchiveDesc& archive) override {
        show_copied_operation(archive);
        return ok;
    }
    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan title) override {
        fill_notes_title(title, std::to_string(shown_number(archive)), {});
        return ok;
    }
};

} // namespace

ErrorCode relevant_operations_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, operations))
        return *common;
    if (call.n == field_event::reformatted) {
        refresh_operation_form(call.view);
        return ok;
    }
    const RelevantOperationForm* form = call.form<RelevantOperationForm>();
    if (!form)
        return ok;
    switch (call.code) {
        case "ILCC"_cc: fill_from_party(call.view, committed(call, form->ilcc)); return ok;
        case "ILDT"_cc: registration_date_changed(call.view, committed(call, form->ildt)); return ok;
        case "ILIM"_cc: show_total(call.view, committed(call, form->ilim), form->iliv); return ok;
        case "ILIV"_cc: show_total(call.view, form->ilim, committed(call, form->iliv)); return ok;
        case "ILTQ"_cc: apply_section(call.view, committed(call, form->iltq).get(), form->ilnl.get()); return ok;
        case "ILNL"_cc: apply_vehicle(call.view, committed(call, form->ilnl).get()); return ok;
        default: return ok;
    }
}

/// Named by the archive's declaration in resources/ledger/relevant_operations.res, and called when the ledger
/// registers.
void register_relevant_operations() {
    declare_archive_windows(archive_declaration(declared::archive("DBIL"_cc)), std::make_shared<OperationWindows>());
}
