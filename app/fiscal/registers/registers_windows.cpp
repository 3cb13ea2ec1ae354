// The windows of the registers: the journal register, the VAT registers and the headings of the numbered sheets.
#include "app/fiscal/date_range.h"
#include "app/fiscal/registers/register_prints.h"
#include "app/print/print_windows.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/members/procedure_table.h"
#include "records/tables/tbrv.h"
#include "resources/fiscal/registers.h"

#include <cstring>

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
/// The slot of the procedure of the headings' window.
constexpr int reg_header_slot = 28;

/// The kind of print (`TIST`).
enum class RegisterPrintKind : std::uint8_t {
    // Only the value 2 prints definitively; the run functions take any other as provisional.
    Provisional = 1, ///< "Provvisoria"
    Definitive,      ///< "Definitiva"
};

/// A missing or reversed range is refused before the print.
ErrorCode check_whole_range(DayNumber from, DayNumber to) {
    // A missing end is refused first, so the comparison below gets two set days.
    if (!from.is_set() || !to.is_set())
        return msg::date_range_wrong;
    return check_date_range(from, to);
}

/// The day after `day`, or the first of the selected year when none.
DayNumber day_after(DayNumber day) {
    // 31/01/2025 gives 01/02/2025; without an earlier definitive print the range begins with the
    // fiscal year.
    if (day.is_set())
        return day + 1;
    const CompanyRules rules = company_rules();
    return rules.dates_of(rules.selected_year).first;
}

// The journal register

/// The last definitive print is shown as it stands now, and the range proposed from the day after it.
ErrorCode journal_fields(FieldCall& call) {
    // Leaving the form checks the range, reformatting it fills the dates, and any other event
    // passes as ok.
    auto* range = call.form<JournalRegisterRangeForm>();
    if (!range)
        return ok;
    if (call.n == field_event::leaving)
        return check_whole_range(range->ddat, range->adat);
    if (call.n != field_event::reformatted)
        return ok;
    // Another workstation may have printed since the session's status was read. If this read
    // fails, the session's older copy is shown without a message.
    SystemStatus status;
    if (db::read(status, db::current_company()).succeeded())
        session().status = status;
    range->data = session().status.last_closed_day;
    // A from date already entered is kept; only an empty one gets the proposal.
    if (!range->ddat.is_set())
        range->ddat = day_after(range->data);
    // The lines above change the form's record; these calls bring the two fields of the view up to
    // it.
    for (const FourCharCode field : {"DATA"_cc, "DDAT"_cc})
        (void)call.view.update_field(field);
    return ok;
}

void run_journal_register(DialogObject& dialog, ByteView) {
    const auto* range = WMGetFormRecord<JournalRegisterRangeForm>(dialog, form_item);
    if (range == nullptr)
        return;
    // The test made on leaving the form is repeated, so that this path cannot start a print with a
    // missing or reversed range.
    if (const ErrorCode refused = check_whole_range(range->ddat, range->adat); refused.failed()) {
        show_message_by_code(refused);
        return;
    }
    const JournalRegisterPrintData& data = dialog.data<JournalRegisterPrintData>();
    (void)print_journal_register(
        {.definitive = data.kind.get() == static_cast<std::uint32_t>(RegisterPrintKind::Definitive),
         .from = range->ddat,
         .to = range->adat});
    // The print leaves the new closed day in the session, so it is shown without another read. The
    // from date stays as the user left it.
    if (FormView* view = WMGetFormView(dialog, form_item); view && view->form<JournalRegisterRangeForm>()) {
        view->form<JournalRegisterRangeForm>()->data = session().status.last_closed_day;
        (void)view->update_field("DATA"_cc);
    }
}

// The VAT registers

ErrorOr<RecordId> find_register(const Text<2>& code, TBRVRecord& vat_register) {
    // Record 0 stands for no register, so a blank code ends like a code that was not found,
    // without a search.
    if (code.is_blank())
        return RecordId(0);
    return db::find(vat_register, VatRegisterKey::by_code, code);
}

/// Shows the register's last definitive print and proposes the range from the day after it.
void show_register_print(FieldCall& call, VatRegisterRangeForm& range, const Text<2>& code, bool new_range) {
    TBRVRecord vat_register;
    // With no such register the form keeps what it shows.
    if (db::value_or_reported(find_register(code, vat_register)) == 0)
        return;
    range.data = vat_register.last_printed_date;
    // Choosing another register replaces the from date that is there; a mere reformatting fills it
    // only when empty.
    if (new_range || !range.ddat.is_set())
        range.ddat = day_after(range.data);
    for (const FourCharCode field : {"DATA"_cc, "DDAT"_cc})
        (void)call.view.update_field(field);
}

/// The first register is proposed; the last definitive print is the chosen register's.
ErrorCode vat_register_fields(FieldCall& call) {
    auto* range = call.form<VatRegisterRangeForm>();
    if (!range)
        return ok;
    if (call.n == field_event::leaving) {
        TBRVRecord vat_register;
        // The register is checked before the dates, since a range means nothing without one.
        if (db::value_or_reported(find_register(range->regi, vat_register)) == 0)
            return msg::vat_register_missing;
        return check_whole_range(range->ddat, range->adat);
    }
    if (call.n == field_event::reformatted) {
        if (range->regi.is_blank()) {
            db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
            // Without registers the code stays blank, and show_register_print() below then does
            // nothing.
            if (const TBRVRecord* first = registers.next())
                range->regi = first->code;
            (void)registers.status();
            (void)call.view.update_field("REGI"_cc);
        }
        show_register_print(call, *range, range->regi, false);
        return ok;
    }
    // The new choice is taken from the call's value, not from range->regi. The size test comes
    // first because the copy below reads the full length of a code.
    if (call.n > 0 && call.code == "REGI"_cc && call.value.size() >= sizeof(Text<2>)) {
        Text<2> code;
        std::memcpy(&code, call.value.data(), sizeof(code));
        show_register_print(call, *range, code, true);
    }
    return ok;
}

void run_vat_register(DialogObject& dialog, ByteView) {
    const auto* range = WMGetFormRecord<VatRegisterRangeForm>(dialog, form_item);
    if (range == nullptr)
        return;
    const VatRegisterPrintData& data = dialog.data<VatRegisterPrintData>();
    (void)print_vat_register(
        {.definitive = data.kind.get() == static_cast<std::uint32_t>(RegisterPrintKind::Definitive),
         .vat_register = range->regi,
         .from = range->ddat,
         .to = range->adat});
    // What a definitive print stored shows at once.
    if (FormView* view = WMGetFormView(dialog, form_item)) {
        // The record is read again, as a definitive print may have moved the register's last day
        // meanwhile.
        TBRVRecord vat_register;
        auto* shown = view->form<VatRegisterRangeForm>();
        if (shown && db::value_or_reported(find_register(shown->regi, vat_register)) != 0) {
            shown->data = vat_register.last_printed_date;
            (void)view->update_field("DATA"_cc);
        }
    }
}

// The headings

ErrorCode heading_fields(FieldCall& call) {
    auto* pages = call.form<RegisterHeadingPagesForm>();
    if (!pages)
        return ok;
    // Pages 5 to 5 make one sheet; 0 to 3 and 5 to 4 are refused.
    if (call.n == field_event::leaving)
        return pages->dpag.get() < 1 || pages->apag.get() < pages->dpag.get() ? ErrorCode(msg::register_pages_wrong)
                                                                              : ErrorCode(ok);
    // A year other than 0 shows that the form was filled before, and its values are left alone.
    if (call.n != field_event::reformatted || pages->anno.get() != 0)
        return ok;
    const CompanyRules rules = company_rules();
    // The year of the first day, as in fill_register_heading(); print_register_headings() later
    // writes the year of this form over that one.
    pages->anno = Int16(static_cast<std::int16_t>(calendar_date(rules.dates_of(rules.selected_year).first).year));
    pages->dpag = Int32(1);
    pages->apag = Int32(1);
    for (const FourCharCode field : {"ANNO"_cc, "DPAG"_cc, "APAG"_cc})
        (void)call.view.update_field(field);
    return ok;
}

void run_headings(DialogObject& dialog, ByteView) {
    const auto* pages = WMGetFormRecord<RegisterHeadingPagesForm>(dialog, form_item);
    if (pages == nullptr)
        return;
    // The same rule as on leaving the form: print_register_headings() would otherwise loop over no
    // page at all or over numbers below 1.
    if (pages->dpag.get() < 1 || pages->apag.get() < pages->dpag.get()) {
        show_message_by_code(msg::register_pages_wrong);
        return;
    }
    (void)print_register_headings(pages->anno.get(), pages->dpag.get(), pages->apag.get());
}

/// The window of the headings is a print window of its own procedure.
ErrorCode reg_header_proc(const DialogEvent& event) { return acc_prints_proc(event); }

// The windows open on the kind that stores nothing, so a definitive print takes a deliberate
// choice.
constexpr std::uint32_t provisional = static_cast<std::uint32_t>(RegisterPrintKind::Provisional);

} // namespace

void register_registers() {
    add_print_window({
        .code = "GIOR"_cc,
        .member = members::gior,
        .window = windows::journal_register_print,
        .defaults = [](DialogObject& dialog) { dialog.data<JournalRegisterPrintData>().kind = provisional; },
        .form_fields = journal_fields,
        .report = run_journal_register,
    });
    add_print_window({
        .code = "REGV"_cc,
        .member = members::regv,
        .window = windows::vat_register_print,
        .defaults = [](DialogObject& dialog) { dialog.data<VatRegisterPrintData>().kind = provisional; },
        .form_fields = vat_register_fields,
        .report = run_vat_register,
    });
    // The headings have no kind of print to preset, so no defaults are given.
    add_print_window({
        .code = "INTE"_cc,
        .member = members::inte,
        .window = windows::register_headings,
        .form_fields = heading_fields,
        .report = run_headings,
    });
}

void add_registers_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(reg_header_slot, "reg_header_proc", reg_header_proc);
}
