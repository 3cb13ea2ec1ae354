// The fees that a journal entry makes: a supplier's invoice registers its payee's fee, one record for each instalment
// of its payment term; a payment to the supplier dates the payee's fees that it pays. The dialog that shows either
// runs until it is closed, and its outcome sets the entry's withholding flags.
#include "app/archives/amounts.h"
#include "app/archives/form_values.h"
#include "app/archives/layout_windows.h"
#include "app/archives/program_helpers.h"
#include "app/archives/record_window_access.h"
#include "app/ledger/journal/journal_state.h"
#include "app/ledger/payees/fees.h"
#include "app/ledger/payees/fees_from_entry.h"
#include "app/shell/coded_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/request.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_def.h"
#include "framework/ui/members/members.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/windows.h"
#include "records/ledger/dbpe.h"
#include "records/ledger/dbpn.h"
#include "records/rules/amounts.h"
#include "records/rules/fee_calculation.h"
#include "records/rules/instalments.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbqa.h"
#include "records/tables/tbqc.h"
#include "resources/ledger/fees.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Mask of the two flags that the dialog's outcome may change. set_entry_fee_flags clears both
// before setting any, so a flags argument of 0 removes them and bits outside the mask are ignored.
constexpr std::uint32_t withholding_flags =
    static_cast<std::uint32_t>(EntryFlags::WithholdingDebit | EntryFlags::WithholdingCredit);
constexpr int accept_button = 1;
constexpr int cancel_button = 2;
constexpr int second_currency_picture = 1103;
constexpr int first_currency_picture = 1104;
// Value of TIPO in a payment row that marks its fee as paid by the entry. Rows that don't pay are
// written as 1, and on reading back anything other than 2 counts as not paying.
constexpr std::int16_t pays_operation = 2;

// ---- The figures of a fee record ----

FeeFigures figures_of(const DBPMRecord& fee) {
    // The contribution base and rate aren't filled here: they belong to the causal, and
    // apply_causal adds them. The record's paid amount isn't read either, though store_figures
    // writes it.
    FeeFigures figures{.fee = fee.fee,
                       .expenses = fee.expenses,
                       .taxable = fee.taxable,
                       .non_taxable = fee.non_taxable,
                       .withholding = fee.withholding,
                       .enasarco = fee.enasarco};
    figures.inps_managed = fee.manages_inps.get() == YesNo::Yes;
    figures.inps_taxable = fee.inps_taxable;
    figures.inps_payee = fee.inps_payee;
    figures.inps_company = fee.inps_company;
    figures.inail_managed = fee.manages_inail.get() == YesNo::Yes;
    figures.inail_taxable_share = fee.inail_taxable_share;
    figures.inail_rate = fee.inail_rate;
    figures.inail_payee_share = fee.inail_payee_share;
    figures.inail_taxable = fee.inail_taxable;
    figures.inail_payee = fee.inail_payee;
    figures.inail_company = fee.inail_company;
    return figures;
}

// Writes back only the calculated amounts. The INPS and INAIL switches, the INAIL rate and its
// shares stay as the record has them, so a caller that changes a switch must set it in the record
// too.
void store_figures(const FeeFigures& figures, DBPMRecord& fee) {
    fee.fee = figures.fee;
    fee.expenses = figures.expenses;
    fee.taxable = figures.taxable;
    fee.non_taxable = figures.non_taxable;
    fee.withholding = figures.withholding;
    fee.enasarco = figures.enasarco;
    fee.inps_taxable = figures.inps_taxable;
    fee.inps_payee = figures.inps_payee;
    fee.inps_company = figures.inps_company;
    fee.inail_taxable = figures.inail_taxable;
    fee.inail_payee = figures.inail_payee;
    fee.inail_company = figures.inail_company;
    fee.paid = figures.to_pay;
}

// Gives no term for a blank code, without searching, and none when the search yields 0. Callers
// then treat the fee as a single instalment.
std::optional<TBPGRecord> find_term(const Text<8>& code) {
    TBPGRecord term{};
    if (code.is_blank() || db::value_or_reported(db::find(term, PaymentTermKey::by_code, code)) == 0)
        return std::nullopt;
    return term;
}

// An unset day gives 0, because the calendar is asked only about a set one: 15 March 2024 gives
// 2024, an empty date gives 0.
std::int16_t year_of(DayNumber day) { return static_cast<std::int16_t>(day.is_set() ? calendar_date(day).year : 0); }

/// A fee's figures as its causal and rate give them, for the dialog to show complete.
void apply_causal(DBPMRecord& fee) {
    const std::optional<TBQCRecord> causal = find_causal(fee.causal);
    const CompanyRules rules = company_rules();
    FeeFigures figures = figures_of(fee);
    // Without a causal the record keeps its own rate, tax code and contribution switch, and the
    // calculations below still run on them.
    if (causal) {
        fee.causal_choice = causal->fee_class.get();
        fee.rate = causal->rate_code;
        fee.tax_code = causal->tax_code;
        fee.manages_inps = causal->has_contributions.get();
        // The figures were read before the record's switch changed, so the switch is set here a
        // second time; otherwise the contributions would be calculated on the old value.
        figures.inps_managed = causal->has_contributions.get() == YesNo::Yes;
        if (figures.inps_managed) {
            figures.inps_taxable_share = causal->contribution_base;
            figures.inps_rate = causal->contribution_rate;
        }
    }
    // The calculations work in turn on the same figures: the split of the fee comes first, the
    // totals come after withholding and contributions, and the record receives the result only at
    // the end.
    split_fee(rules, terms_of(causal), figures);
    // By now fee.rate holds the causal's rate code if a causal was found, so this looks up the new
    // rate and not the one the record came with.
    compute_withholding(rules, find_rate(fee.rate), figures);
    compute_inps_taxable(rules, figures);
    compute_inps_contributions(rules, terms_of(causal), figures);
    compute_fee_totals(rules, figures);
    store_figures(figures, fee);
}

// ---- The dialog ----

DialogHandOver<FeeGeneration>& hand_over() {
    // One channel for the whole program: run_fee_generation_dialog puts the input in, and
    // window_of takes it out into the state of the dialog being opened.
    static DialogHandOver<FeeGeneration> channel;
    return channel;
}

// State that lasts as long as the dialog. The input stays empty until it is taken from the
// channel, and functions that need it return early without it.
struct FeeDialogWindow {
    std::optional<FeeGeneration> input;
    // Filled when the dialog opens and reset when it closes, so it also tells whether the dialog
    // is between those two moments.
    std::optional<MenusDisabled> menus;
    // The program's currency setting as it was before opening, put back on closing. The next field
    // is the currency the dialog itself is showing.
    bool shown_second_currency = false;
    bool shows_second = false;
};

// Use this rather than the dialog's state directly: each call first tries to collect the handed
// input, so whichever event comes first finds it in place.
FeeDialogWindow& window_of(DialogObject& dialog) {
    FeeDialogWindow& window = dialog.state<FeeDialogWindow>();
    hand_over().take(window.input);
    return window;
}

// False also when there is no input, in which case the window is laid out as the single fee's
// form.
bool is_payment(const FeeDialogWindow& window) {
    return window.input && window.input->mode == FeeGeneration::Mode::Pay;
}

// The descriptor lies over the view's own record, so values set through it land in the form. An
// unknown form gives an empty descriptor.
RecordDescriptor form_record(FormView& view, int form) {
    const FormDef* definition = FMGetFormDef(form);
    return definition ? RecordDescriptor(definition->fields, view.record()) : RecordDescriptor();
}

/// The rows of the payment form, each over its own bytes.
RecordDescriptor list_row(FormView& view, int row) {
    const FormDef* definition = FMGetFormDef(forms::fees_to_date);
    if (!definition || row < 0 || row >= definition->data_rows)
        return {};
    // Rows lie one after another in the view's record. With a row size of 40, row 2 starts at byte
    // 80 and needs the record to hold at least 120 bytes; a shorter record gives an empty
    // descriptor.
    const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(definition->row_size);
    if (at + static_cast<std::size_t>(definition->row_size) > view.record().size())
        return {};
    return RecordDescriptor(definition->fields, view.record().subspan(at, definition->row_size));
}

// Changes the program's currency setting and the picture of the currency item together, so that
// the picture matches the amounts drawn next.
void show_currency(DialogObject& dialog, bool second) {
    set_shows_second_currency(second);
    Item(dialog, "VALU"_cc).set_picture(second ? second_currency_picture : first_currency_picture);
}

void lay_out(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    FeeDialogWindow& window = window_of(dialog);
    if (!is_payment(window)) {
        WMSetFormFieldProc(dialog, "FM01"_cc, gen_fee_field_proc);
        // The fee's form is followed by the buttons, with no empty band where a payment's fees would be.
        for (const FourCharCode item : {"FM02"_cc, "VSFM"_cc})
            (void)WMSetItemLaidOut(dialog, item, false);
        return;
    }
    // For a payment the first form becomes the amount paid. fill_fee_list describes the view's
    // record with this same form number, so the two must change together.
    WMSetFormNumber(dialog, "FM01"_cc, forms::fee_payment_amount);
    // These forms are only displayed or typed into: their field procedures answer ok to every call
    // and calculate nothing, unlike the one given to the fee's form.
    WMSetFormFieldProc(dialog, "FM01"_cc, [](FieldCall&) { return ok; });
    WMSetFormFieldProc(dialog, "FM02"_cc, [](FieldCall&) { return ok; });
    Item(dialog, "FM02"_cc).show();
    Item(dialog, "VSFM"_cc).show();
    WMSetTitle(event.window, program_text("GEPE"_cc));
}

void fill_fee_form(FormView& view, const FeeGeneration& input) {
    const RecordDescriptor form = form_record(view, forms::fee_from_entry);
    FVCopyMatchingFields(ConstRecordDescriptor(input.fee), form);
    // The term is a value of the input, not of the fee record, so the copy of matching fields
    // can't supply it. accept reads it back from the same field.
    set_value_by_code(form, "PMPA"_cc, input.term);
    // The contribution base and rate are looked up in the causal again, since the fee record
    // doesn't carry them. Without a causal these two fields aren't set here.
    if (const std::optional<TBQCRecord> causal = find_causal(input.fee.causal); causal) {
        set_value_by_code(form, "QCPI"_cc, causal->contribution_base);
        set_value_by_code(form, "QCPP"_cc, causal->contribution_rate);
    }
}

void fill_fee_list(FormView& view, const FeeGeneration& input) {
    const RecordDescriptor amount = form_record(view, forms::fee_payment_amount);
    set_value_by_code(amount, "PMCO"_cc, input.paid_amount);
}

// Row n shows fee n of the input, and rows_typed relies on that order to join what was typed to
// its fee. fees_of_payment collects no more fees than the form has rows.
void fill_fee_rows(FormView& rows, const FeeGeneration& input) {
    for (std::size_t n = 0; n < input.fees.size(); ++n) {
        const RecordDescriptor row = list_row(rows, static_cast<int>(n));
        const FeeToDate& fee = input.fees[n];
        set_value_by_code(row, "PMCD"_cc, fee.payee);
        set_value_by_code(row, "PMNR"_cc, Int32(fee.number));
        set_value_by_code(row, "PMND"_cc, fee.document_number);
        set_value_by_code(row, "PMDD"_cc, fee.document_date);
        set_value_by_code(row, "PMDP"_cc, fee.payment_date);
        set_value_by_code(row, "TIPO"_cc, Int16(static_cast<std::int16_t>(fee.pays ? pays_operation : 1)));
    }
}

void open_dialog(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    FeeDialogWindow& window = window_of(dialog);
    window.menus.emplace();
    // Must be read before show_currency changes the setting, or closing would restore the dialog's
    // currency instead of the earlier one.
    window.shown_second_currency = shows_second_currency();
    // The dialog starts in the second currency when the selected year is kept in euro, whatever
    // the program was showing before.
    window.shows_second = get_selected_year_currency() == AccountCurrency::Euro;
    show_currency(dialog, window.shows_second);
    set_form_colors(event.window, dialog, "FM01"_cc);
    // The form is preset before it is filled, so that the input's values are the last ones written
    // into it.
    WMItemOp(dialog, "FM01"_cc, WPreset);
    FormView* head = WMGetFormView(dialog, "FM01"_cc);
    if (!head || !window.input)
        return;
    if (is_payment(window)) {
        fill_fee_list(*head, *window.input);
        WMItemOp(dialog, "FM02"_cc, WPreset);
        if (FormView* rows = WMGetFormView(dialog, "FM02"_cc)) {
            fill_fee_rows(*rows, *window.input);
            rows->redraw_all();
        }
    } else {
        fill_fee_form(*head, *window.input);
    }
    head->redraw_all();
    Item(dialog, "FM01"_cc).accept();
}

std::vector<FeeToDate> rows_typed(FormView& rows, const std::vector<FeeToDate>& given) {
    // Starts from the fees as they were given and takes only the payment date and the operation
    // from the rows. The fee numbers that decide which records are updated therefore never come
    // from the form.
    std::vector<FeeToDate> typed = given;
    for (std::size_t n = 0; n < typed.size(); ++n) {
        const RecordDescriptor row = list_row(rows, static_cast<int>(n));
        typed[n].payment_date = value_by_code<DayNumber>(row, "PMDP"_cc);
        typed[n].pays = value_by_code<Int16>(row, "TIPO"_cc).get() == pays_operation;
    }
    return typed;
}

// Acts on the input's mode: a payment dates the fees marked in the rows, an invoice writes the
// records of its fee. The window is closed by the caller afterwards, whatever the result.
void accept(DialogObject& dialog) {
    FeeDialogWindow& window = window_of(dialog);
    if (!window.input)
        return;
    const FeeGeneration& input = *window.input;
    FormView* head = WMGetFormView(dialog, "FM01"_cc);
    if (!head)
        return;
    if (is_payment(window)) {
        if (FormView* rows = WMGetFormView(dialog, "FM02"_cc))
            (void)date_paid_fees(rows_typed(*rows, input.fees), input.entry, input.entry_flags);
        return;
    }
    // Begins with the input's fee and lays the form's matching fields over it, so values that the
    // form doesn't show, such as any it lacks a field for, are kept.
    DBPMRecord fee = input.fee;
    const RecordDescriptor form = form_record(*head, forms::fee_from_entry);
    FVCopyMatchingFields(ConstRecordDescriptor(form), RecordDescriptor(fee));
    (void)generate_fee_records(fee, value_by_code<Text<8>>(form, "PMPA"_cc), input.entry, input.entry_flags);
}

// Refusing the fees clears both withholding flags of the entry and writes no fee record. The entry
// itself stays stored.
void cancel(DialogObject& dialog) {
    const FeeDialogWindow& window = window_of(dialog);
    if (!window.input)
        return;
    if (const ErrorCode result = set_entry_fee_flags(window.input->entry, 0); result.failed())
        report_error(result, "SCPN"_cc);
}

// ---- What the journal entry gives ----

std::optional<DBPERecord> payee_of(const DBCFRecord& supplier) {
    // As with find_term, a blank code is not searched for, and a supplier without a payee simply
    // gives nothing, which leaves the entry without a fee dialog.
    DBPERecord payee{};
    if (supplier.payee.is_blank() || db::value_or_reported(db::find(payee, PayeeKey::by_code, supplier.payee)) == 0)
        return std::nullopt;
    return payee;
}

/// A supplier's invoice: its payee's fee, on the taxable total, with the payee's usual causal.
std::optional<FeeGeneration> fee_of_invoice(const DBPNRecord& entry, const Text<10>& supplier_code) {
    const std::optional<DBCFRecord> supplier = find_party(supplier_code);
    if (!supplier)
        return std::nullopt;
    const std::optional<DBPERecord> payee = payee_of(*supplier);
    if (!payee)
        return std::nullopt;
    // The flag is what the entry will keep if the dialog is accepted: the credit one for an
    // invoice. Its debit counterpart is cleared at the same time.
    FeeGeneration input{.mode = FeeGeneration::Mode::Generate,
                        .entry = entry.head.number.get(),
                        .entry_flags = static_cast<std::uint32_t>(EntryFlags::WithholdingCredit)};
    DBPMRecord& fee = input.fee;
    fee.record_type = FeeRecordType::Registration;
    fee.causal = payee->fee_causal;
    fee.payee = payee->code;
    fee.document_number = entry.document_number;
    fee.document_date = entry.document_date;
    fee.reference_year = year_of(entry.document_date);
    fee.registered_on = entry.date;
    fee.vat_protocol = entry.protocol.get();
    fee.fee = fill_amount_pair_from_cur(company_rules(), entry.taxable);
    fee.final_tax = YesNo::No;
    // A starting value that apply_causal replaces with the causal's. The INAIL switch below isn't
    // touched there, so it stays No.
    fee.manages_inps = YesNo::No;
    fee.manages_inail = YesNo::No;
    fee.instalment = 1;
    input.term = entry.payment_term;
    const std::optional<TBPGRecord> term = find_term(entry.payment_term);
    // At least one instalment: a term that counts 0 gives 1, one that counts 3 gives 3, and no
    // term gives 1.
    fee.instalments = static_cast<std::int16_t>(term ? std::max<int>(term->instalment_count.get(), 1) : 1);
    // Comes after the causal and the fee's amount are set, because the figures are read from the
    // record at this point.
    apply_causal(fee);
    return input;
}

/// A payment to a supplier: what its first row pays the supplier, and the payee's fees that have no payment date yet.
std::optional<FeeGeneration> fees_of_payment(const DBPNRecord& entry, RecordId id) {
    std::vector<DBRNRow> rows;
    if (db::read_rows(rows, id).failed())
        return std::nullopt;
    // Stops at the first row that debits a marked supplier with a known payee. Rows of other
    // accounts, or of suppliers without a payee, are passed over, and later suppliers in the same
    // entry aren't considered.
    for (const DBRNRow& row : rows) {
        if (!is_marked_supplier(row.debit))
            continue;
        const std::optional<DBCFRecord> supplier = find_party(row.debit);
        const std::optional<DBPERecord> payee = supplier ? payee_of(*supplier) : std::nullopt;
        if (!payee)
            continue;
        FeeGeneration input{.mode = FeeGeneration::Mode::Pay,
                            .entry = entry.head.number.get(),
                            .entry_flags = static_cast<std::uint32_t>(EntryFlags::WithholdingDebit)};
        input.paid_amount = fill_amount_pair_from_cur(company_rules(), row.debit_amount);
        db::Scan<DBPMRecord> unpaid(FeeKey::by_payee, payee->code, DayNumber());
        // The loop tests the type and the payment date of each record itself, so only
        // registrations still without a date are collected.
        for (const DBPMRecord& fee : unpaid) {
            if (fee.record_type.get() != FeeRecordType::Registration || fee.payment_date.is_set())
                continue;
            // The payment form has a fixed number of rows and list_row has no place beyond them,
            // so collecting ends there: with 10 rows, an eleventh unpaid fee isn't offered.
            if (input.fees.size() == static_cast<std::size_t>(FMGetFormDef(forms::fees_to_date)->data_rows))
                break;
            // The entry's own date is proposed as the payment date; it can be changed in the row
            // before accepting.
            input.fees.push_back({.payee = fee.payee,
                                  .number = fee.head.number.get(),
                                  .document_number = fee.document_number,
                                  .document_date = fee.document_date,
                                  .payment_date = entry.date});
        }
        // A scan that breaks off is reported, but the fees found so far are still offered. The
        // input is also returned when no fee was found, so the dialog can open with an empty list.
        if (const ErrorCode scanned = unpaid.status(); scanned.failed())
            report_error(scanned, "GEPE"_cc);
        return input;
    }
    return std::nullopt;
}

constexpr int fee_dialog_slot = 188;

} // namespace

// The switch handles the window's life, while changes of the currency item and presses of the
// buttons are tested after it, for every event.
ErrorCode fee_generation_dialog_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    FeeDialogWindow& window = window_of(dialog);
    switch (event.operation) {
        case WLayout: lay_out(event); break;
        case WSet:
            if (!event.item)
                open_dialog(event);
            break;
        case WRowHit: follow_row_scroll_bar(event, "FM02"_cc, "VSFM"_cc); break;
        case WActivate:
            // Back in front, the amounts show again in the currency that the dialog shows.
            restore_cursor_on_activate(event.b ? 1 : 0);
            // The menus are held only from opening to closing, so activation outside that span
            // leaves the program's currency setting alone.
            if (event.b && window.menus)
                set_shows_second_currency(window.shows_second);
            break;
        case WClose:
            // Closing undoes what opening did: the menus are released and the currency setting
            // from before the dialog returns. This holds for either button.
            window.menus.reset();
            set_shows_second_currency(window.shown_second_currency);
            break;
        default: break;
    }
    if (event.changed("VALU"_cc)) {
        // Each change of the item flips the currency. Only the display follows: the first form's
        // fields are told to update after the setting has changed.
        window.shows_second = !window.shows_second;
        show_currency(dialog, window.shows_second);
        WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
    }
    if (event.pressed("buts"_cc, cancel_button)) {
        cancel(dialog);
        dialog.request_close();
    }
    if (event.pressed("buts"_cc, accept_button) && WMGetSelection(dialog) <= 0) {
        accept(dialog);
        dialog.request_close();
    }
    return ok;
}

void run_fee_generation_dialog(const FeeGeneration& input) {
    // The input is handed over together with the call that opens the window, so it is already
    // available to events that arrive during opening. A result of 0 means no window, and nothing
    // is run.
    const int opened =
        hand_over().hand(input, [] { return open_layout_window(members::gcom, windows::fee_generation); });
    if (opened == 0)
        return;
    DialogObject* dialog = SHMemberDialog(members::gcom);
    if (!dialog)
        return;
    // Holds the dialog object beyond the closing of its window; without it the condition below
    // could read the closed mark of an object already destroyed.
    const std::shared_ptr<DialogObject> kept = dialog->shared_from_this();
    // Doesn't return until the dialog has closed, so by then the fees have been written or refused
    // and the entry's flags set.
    SHDispatchUntil([&] { return kept->closed; });
}

ErrorCode set_entry_fee_flags(std::int32_t entry, std::uint32_t flags) {
    DBPNRecord stored;
    const RecordId id = TRY_VALUE(db::find(stored, JournalEntryKey::by_number, entry));
    if (id == 0)
        return ER_NOT_FOUND;
    // Only the flag word changes: the entry's postings stay as they are.
    return db::modify<DBPNRecord>(id, [flags](DBPNRecord& record) {
        // Both withholding bits are removed first and the requested ones added after. An entry
        // that had the debit flag and is given the credit one ends with credit alone, its other
        // flags unchanged.
        const std::uint32_t kept = static_cast<std::uint32_t>(record.flags.get()) & ~withholding_flags;
        record.flags = static_cast<EntryFlags>(kept | (flags & withholding_flags));
    });
}

ErrorCode generate_fee_records(const DBPMRecord& fee, const Text<8>& term_code, std::int32_t entry,
                               std::uint32_t flags) {
    const CompanyRules rules = company_rules();
    const std::optional<TBQCRecord> causal = find_causal(fee.causal);
    std::vector<AmountPair> amounts;
    if (const std::optional<TBPGRecord> term = find_term(term_code)) {
        // The term divides the fee's amount from the document date. Each amount leads to a record:
        // three amounts give instalments 1, 2 and 3, while without a term the whole fee is one
        // amount.
        for (const InstalmentEntry& instalment : compute_instalments(rules, fee.document_date, fee.fee, {}, *term))
            amounts.push_back(instalment.amount);
    } else {
        amounts.push_back(fee.fee);
    }
    FeeFigures whole = figures_of(fee);
    // The totals are calculated anew because the fee comes from the form, where its figures may
    // have been changed, and figures_of doesn't read the amount to pay.
    compute_fee_totals(rules, whole);
    // The causal's rate has precedence over the fee's. The loop stores the same code in each
    // record, so the rate kept is the one used for the calculation.
    const std::optional<Percent> rate = find_rate(causal ? causal->rate_code : fee.rate);
    const std::vector<FeeFigures> parts = spread_fee_over_instalments(rules, whole, amounts, terms_of(causal), rate);
    for (std::size_t n = 0; n < parts.size(); ++n) {
        db::Request<DBPMRecord> request;
        DBPMRecord& record = request.record;
        record = fee;
        // Each record starts as a copy of the whole fee, so its head is emptied to make it a new
        // record rather than one with the source's identity.
        record.head = RecordHead{};
        record.record_type = FeeRecordType::Registration;
        record.instalment = static_cast<std::int16_t>(n + 1);
        // A positive count already in the fee is kept; otherwise the number of parts is used, so 0
        // with three parts becomes 3.
        if (record.instalments.get() <= 0)
            record.instalments = static_cast<std::int16_t>(parts.size());
        // An unset payment date is what marks the instalment as unpaid: fees_of_payment looks for
        // it when a payment is entered later.
        record.payment_date = DayNumber();
        if (causal) {
            record.rate = causal->rate_code;
            record.tax_code = causal->tax_code;
        }
        // Replaces the whole fee's figures, copied above, with this instalment's share.
        store_figures(parts[n], record);
        ErrorCode written = request.check_insert();
        if (is_ok_or_warning(written) == 0)
            written = request.insert();
        if (written.failed())
            report_error(written, "GEPM"_cc);
    }
    return set_entry_fee_flags(entry, flags);
}

ErrorCode date_paid_fees(const std::vector<FeeToDate>& fees, std::int32_t entry, std::uint32_t flags) {
    for (const FeeToDate& paid : fees) {
        // A row without a fee number or not marked as paying leaves its record untouched, even if
        // a date was typed in it.
        if (paid.number == 0 || !paid.pays)
            continue;
        DBPMRecord stored;
        const ErrorOr<RecordId> found = db::find(stored, FeeKey::by_number, paid.number);
        // A failure concerns this fee alone: it is reported and the next one is tried. A fee no
        // longer found is passed over without a message.
        if (found.failed()) {
            report_error(found.error(), "GEPE"_cc);
            continue;
        }
        if (found.value() == 0)
            continue;
        db::Request<DBPMRecord> request;
        // The record is loaded afresh, so the update changes just the payment date and the
        // certificate year and keeps the rest as stored.
        ErrorCode written = request.load(found.value());
        if (written.succeeded()) {
            request.record.payment_date = paid.payment_date;
            // The year follows the payment date, not the document's: an invoice of December 2023
            // paid in January 2024 gets 2024. An empty date gives 0.
            request.record.certificate_year = year_of(paid.payment_date);
            written = request.check_update();
            if (is_ok_or_warning(written) == 0)
                written = request.update();
        }
        if (written.failed())
            report_error(written, "GEPE"_cc);
    }
    return set_entry_fee_flags(entry, flags);
}

// Only a newly inserted entry offers fees; changing an existing one does not, which avoids
// registering the same fee again.
void offer_fee_records(ArchiveDesc& journal, bool inserted) {
    if (!inserted)
        return;
    DBPNRecord entry;
    // Reads the entry back by its number, so what follows uses the stored flags, type and amounts
    // rather than those in the window.
    const RecordId id =
        db::value_or_reported(db::find(entry, JournalEntryKey::by_number, journal.window.head.number.get()));
    if (id == 0)
        return;
    const EntryFlags flags = entry.flags.get();
    std::optional<FeeGeneration> input;
    // The credit flag counts only on a VAT document. An entry that fails this test is still
    // examined for the debit flag, which is accepted on any type.
    if (has(flags, EntryFlags::WithholdingCredit) && entry.type.get() == EntryType::VatDocument) {
        // The supplier is the head's: the stored entry keeps it only in its rows.
        if (const FormView* head = record_form(journal))
            input = fee_of_invoice(entry, shown<Text<10>>(*head, "MOCF"_cc));
    } else if (has(flags, EntryFlags::WithholdingDebit)) {
        input = fees_of_payment(entry, id);
    }
    if (input)
        run_fee_generation_dialog(*input);
}

void add_fees_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(fee_dialog_slot, "fee_generation_dialog_proc", fee_generation_dialog_proc);
}
