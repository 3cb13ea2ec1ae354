// The payment of withheld tax: its head and rows, "Proponi" with the month's unpaid fees and "Stampa" with the voucher
// that marks them paid.
#include "app/ledger/payees/withholding_payments.h"

#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/payees/fees.h"
#include "app/ledger/payees/payment_voucher.h"
#include "app/ledger/payees/withholding_payments_figures.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/posting/ledger/fee_payments.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/dialog_object.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr FourCharCode fees_archive = "DBPM"_cc;
constexpr FourCharCode head_page = "FM01"_cc;
constexpr int row_fields = 5;
constexpr int fee_number_column = withholding_payment_rows_fields::renv - 1;
constexpr int interest_column = withholding_payment_rows_fields::rein - 1;

void show_text(FourCharCode code) { (void)show_message_box(program_text(code), 1, ButtonSet::Continue); }

/// The other page of the open payment window; null while it is closed or shows a fee registration.
FormView* window_page(FourCharCode page) {
    ArchiveDesc* archive = find_archive_desc(fees_archive);
    return archive ? RecordWindowPages{archive}.page(page) : nullptr;
}

// ---- The rows of every page ----

/// The rows of all the payment's pages, in order: the page shown as its form holds it, the others as the window keeps
/// them. Without pages of its own (no window), the rows shown are all.
struct PaymentRows {
    std::vector<WithholdingPaymentRowsRow> rows;
    std::size_t shown_from = 0; ///< the first row of the page shown
};

bool has_other_pages(const ArchiveDesc* archive) {
    return archive && archive->window.page_count > 1 &&
           archive->window.page_rows_allocated >= archive->window.page_count * rows_per_page;
}

PaymentRows payment_rows(ArchiveDesc* archive, const WithholdingPaymentRowsForm& shown) {
    PaymentRows all;
    if (!has_other_pages(archive)) {
        all.rows.assign(shown.rows.begin(), shown.rows.end());
        return all;
    }
    const int pages = archive->window.page_count;
    all.shown_from = static_cast<std::size_t>(archive->window.current_page) * rows_per_page;
    all.rows.resize(static_cast<std::size_t>(pages) * rows_per_page);
    for (std::size_t n = 0; n < all.rows.size(); ++n) {
        if (n >= all.shown_from && n < all.shown_from + shown.rows.size())
            all.rows[n] = shown.rows[n - all.shown_from];
        else if (const ByteSpan stored = page_row(*archive, static_cast<int>(n)); !stored.empty())
            std::memcpy(&all.rows[n], stored.data(), std::min(stored.size(), sizeof(WithholdingPaymentRowsRow)));
    }
    return all;
}

/// The rows back: the page shown into its form, the others into the window's pages.
void put_payment_rows(ArchiveDesc* archive, const PaymentRows& all, WithholdingPaymentRowsForm& shown) {
    for (std::size_t n = 0; n < all.rows.size(); ++n) {
        if (n >= all.shown_from && n < all.shown_from + shown.rows.size())
            shown.rows[n - all.shown_from] = all.rows[n];
        else if (archive)
            if (const ByteSpan stored = page_row(*archive, static_cast<int>(n)); !stored.empty())
                std::memcpy(stored.data(), &all.rows[n], std::min(stored.size(), sizeof(WithholdingPaymentRowsRow)));
    }
}

// ---- The head ----

/// A new payment is for the month before today's, paid by bank delegation at the treasury.
void set_new_payment_defaults(WithholdingPaymentHeadForm& head) {
    CalendarDate month = calendar_date(DTToday());
    if (--month.month == 0) {
        month.month = 12;
        --month.year;
    }
    head.pmme = static_cast<std::int16_t>(month.month);
    head.pmac = static_cast<std::int16_t>(month.year);
    head.pmlv = static_cast<std::int16_t>(WithholdingPaymentPlace::Treasury);
    head.pmtv = static_cast<std::int16_t>(WithholdingPaymentMethod::Delegate);
}

/// The slots of the rows of every page into the head, without a word: the head shows again what the rows said.
void put_rows_summary(WithholdingPaymentHeadForm& head) {
    const FormView* rows_view = window_page("FM02"_cc);
    const WithholdingPaymentRowsForm* rows = rows_view ? rows_view->form<WithholdingPaymentRowsForm>() : nullptr;
    if (!rows)
        return;
    const CompanyRules rules = company_rules();
    put_slots(rules, summarise_payment_rows(rules, payment_rows(find_archive_desc(fees_archive), *rows).rows).slots,
              head);
}

void head_shown(FormView& view, WithholdingPaymentHeadForm& head) {
    // The summary is not stored: a stored payment's is worked out again from its rows.
    const int state = get_record_state(fees_archive);
    if (state == record_state::stored) {
        put_rows_summary(head);
        (void)view.update_field(0);
        return;
    }
    head.pmnr = next_fee_number();
    // The form shows its record again when the currency changes: a month already typed stays.
    if (state != record_state::duplicate && head.pmme.get() == 0)
        set_new_payment_defaults(head);
    (void)view.update_field(0);
}

// ---- The rows ----

/// A filled row's fee gave its payee, code and withholding: only another fee number or the interest may be typed.
void protect_filled_row(FormView& view, const WithholdingPaymentRowsForm& rows) {
    const int index = std::max(view.current_field() - 1, 0);
    const std::size_t row = static_cast<std::size_t>(index / row_fields);
    const int column = index % row_fields;
    const bool filled = row < rows.rows.size() && rows.rows[row].renv.get() != 0;
    const bool fixed = filled && column != fee_number_column && column != interest_column;
    (void)FMSetReadOnly(view, fixed ? static_cast<std::int16_t>(msg::payment_row_is_filled.value()) : 0);
}

void show_row(FormView& view, std::size_t row) {
    for (int field = 1; field <= row_fields; ++field)
        if (const ErrorCode at = FMRowField(view, field, static_cast<int>(row) + 1); at.succeeded())
            (void)view.update_field(at.value());
}

/// The six slots rebuilt from the rows of every page, with PMIM, and shown; a row whose code finds no slot is said once
/// each.
void show_payment_summary(FormView& head, const WithholdingPaymentRowsForm& rows) {
    WithholdingPaymentHeadForm* form = head.form<WithholdingPaymentHeadForm>();
    if (!form)
        return;
    const CompanyRules rules = company_rules();
    const PaymentSummary summary =
        summarise_payment_rows(rules, payment_rows(find_archive_desc(fees_archive), rows).rows);
    for (std::size_t left = 0; left < summary.left_out.size(); ++left)
        show_text("ONL6"_cc);
    put_slots(rules, summary.slots, *form);
    (void)head.update_field(0);
}

/// The rows' summary into the head, when the payment window shows both.
void rebuild_summary(const WithholdingPaymentRowsForm& rows) {
    if (FormView* head = window_page(head_page))
        show_payment_summary(*head, rows);
}

ErrorCode fee_number_committed(FieldCall& call, WithholdingPaymentRowsForm& rows, std::size_t row) {
    const std::int32_t number = committed(call, rows.rows[row].renv).get();
    if (number == 0) {
        rows.rows[row] = WithholdingPaymentRowsRow{};
    } else {
        const FormView* head_view = window_page(head_page);
        const WithholdingPaymentHeadForm* head = head_view ? head_view->form<WithholdingPaymentHeadForm>() : nullptr;
        WithholdingPaymentHeadForm blank{};
        // A fee stands in one row of the payment, whichever page holds the other.
        ArchiveDesc* archive = find_archive_desc(fees_archive);
        PaymentRows all = payment_rows(archive, rows);
        TRY(take_row_fee(head ? *head : blank, all.rows, all.shown_from + row, number));
        rows.rows[row] = all.rows[all.shown_from + row];
    }
    show_row(call.view, row);
    rebuild_summary(rows);
    return ok;
}

} // namespace

void show_stored_payment_summary() {
    FormView* view = window_page(head_page);
    WithholdingPaymentHeadForm* head = view ? view->form<WithholdingPaymentHeadForm>() : nullptr;
    if (!head)
        return;
    put_rows_summary(*head);
    (void)view->update_field(0);
}

ErrorCode payment_head_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, fees_archive))
        return *common;
    if (call.n != field_event::reformatted)
        return ok;
    if (WithholdingPaymentHeadForm* head = call.form<WithholdingPaymentHeadForm>())
        head_shown(call.view, *head);
    return ok;
}

ErrorCode payment_rows_field_proc(FieldCall& call) {
    WithholdingPaymentRowsForm* rows = call.form<WithholdingPaymentRowsForm>();
    if (!rows)
        return ok;
    if (call.n == field_event::entered) {
        protect_filled_row(call.view, *rows);
        return ok;
    }
    if (const std::optional<ErrorCode> common = record_page_event(call, fees_archive))
        return *common;
    if (call.n == field_event::reformatted) {
        rebuild_summary(*rows);
        return ok;
    }
    if (call.n <= 0)
        return ok;
    const std::size_t row = static_cast<std::size_t>((call.n - 1) / row_fields);
    if (row >= rows->rows.size())
        return ok;
    // The form takes the new value only after this call: it is laid in first, so that the summary sees it.
    WithholdingPaymentRowsRow& entry = rows->rows[row];
    switch (call.code) {
        case "RENV"_cc: return fee_number_committed(call, *rows, row);
        case "RECT"_cc: entry.rect = committed(call, entry.rect); break;
        case "REIM"_cc: entry.reim = committed(call, entry.reim); break;
        case "REIN"_cc: entry.rein = committed(call, entry.rein); break;
        default: return ok;
    }
    rebuild_summary(*rows);
    return ok;
}

ErrorCode propose_fees_for_payment(ArchiveDesc& fees, FormView& head, FormView& rows) {
    WithholdingPaymentHeadForm* head_form = head.form<WithholdingPaymentHeadForm>();
    WithholdingPaymentRowsForm* rows_form = rows.form<WithholdingPaymentRowsForm>();
    if (!head_form || !rows_form)
        return ok;
    // After the last filled row of every page, not only of the page shown.
    PaymentRows all = payment_rows(&fees, *rows_form);
    FeeProposal proposal;
    if (const ErrorCode proposed = propose_month_fees(company_rules(), *head_form, all.rows, proposal);
        proposed.failed()) {
        report_error(proposed, fees_archive);
        return proposed;
    }
    put_payment_rows(&fees, all, *rows_form);
    (void)rows.update_field(0);
    (void)head.update_field(0);
    if (proposal.written > 0)
        if (DialogObject* dialog = rows.dialog())
            (void)WMSetModified(*dialog, WMGetModified(*dialog) | Modified::Form);
    if (proposal.codes_full)
        show_text("ONL6"_cc);
    if (proposal.rows_full)
        show_text("VEPR"_cc);
    if (proposal.written == 0 && !proposal.rows_full)
        show_text("NOPM"_cc);
    return ok;
}

ErrorCode print_withholding_payment(ArchiveDesc& fees, FormView& head, FormView&) {
    const WithholdingPaymentHeadForm* form = head.form<WithholdingPaymentHeadForm>();
    if (!form)
        return ok;
    TRY(print_withholding_payment_slip(*form));
    if (show_message_box(program_text("VEDE"_cc), 1, ButtonSet::NoYes) != 0)
        return ok;
    // The payment as it was saved before the print: its rows' fees and its printed flag in one request, so that a
    // failure leaves both as they were.
    const RecordId payment = fees.window.record_id;
    if (payment == 0)
        return no_current_record;
    if (const ErrorCode marked = mark_payment_fees(payment); marked.failed()) {
        show_save_failure(marked);
        return marked;
    }
    send_record_command(fees, RecordCommand::ShowRecord, payment);
    return ok;
}
