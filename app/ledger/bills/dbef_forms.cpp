// The pages of the bills' record window: the head, with the customer's banks and the direct-debit check, and the
// invoices that the bill collects, whose instalments add up to its amount; the moves between pages and record.
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/bills/dbef_window.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "resources/archives/rules.h"

#include <algorithm>

namespace {

constexpr int row_fields = 4;

BillInvoicesRow row_of(const BillInvoice& invoice) {
    return {.efnx = invoice.number, .efdx = invoice.date, .eftx = invoice.total, .efix = invoice.instalment};
}

BillInvoice invoice_of(const BillInvoicesRow& row) {
    return {.number = row.efnx, .date = row.efdx, .total = row.eftx, .instalment = row.efix};
}

/// A row is kept when it names an invoice or collects an amount.
bool is_in_use(const BillInvoicesRow& row) { return !row.efnx.is_blank() || is_amount_pair_nonzero(row.efix); }

/// The rows in use, in page order, from the first reference; the references after them are empty.
std::array<BillInvoice, 30> pack_invoices(std::span<const BillInvoicesRow> rows) {
    std::array<BillInvoice, 30> invoices{};
    std::size_t next = 0;
    for (const BillInvoicesRow& row : rows)
        if (is_in_use(row) && next < invoices.size())
            invoices[next++] = invoice_of(row);
    return invoices;
}

void redraw(FourCharCode page) {
    if (FormView* view = bill_window().page(page))
        (void)view->update_field(0);
}

void show_state_options(BillState state) {
    if (DialogObject* dialog = bill_window().dialog())
        Item(*dialog, "STAT"_cc).set(static_cast<std::uint32_t>(to_underlying(state)));
}

/// A direct debit is drawn only on a customer that has allowed it.
ErrorCode check_direct_debit(BillKind kind, const Text<6>& customer) {
    if (kind != BillKind::DirectDebit || customer.is_blank())
        return ok;
    DBCFRecord party;
    if (TRY_VALUE(db::find(party, PartyKey::by_code, customer)) == 0)
        return ok;
    return party.allows_direct_debit.get() == YesNo::Yes ? ok : msg::customer_not_enabled_for_direct_debit;
}

/// A new bill, or a copy, is numbered as the next one and starts as a bank receipt.
void number_new_bill(FormView& view) {
    BillHeadForm* head = bill_window().head();
    if (!head)
        return;
    head->efnr = next_bill_number();
    head->eftp = static_cast<std::int16_t>(BillKind::BankReceipt);
    (void)view.update_field("EFNR"_cc);
    (void)view.update_field("EFTP"_cc);
}

void head_shown(FormView& view) {
    if (get_record_state("DBEF"_cc) != record_state::stored)
        number_new_bill(view);
}

/// The customer's bank and the company bank assigned to it fill what the bill leaves empty.
ErrorCode customer_chosen(FormView& view, BillHeadForm& head, const Text<6>& code) {
    DBCFRecord party;
    if (code.is_blank() || TRY_VALUE(db::find(party, PartyKey::by_code, code)) == 0)
        return ok;
    TRY(check_direct_debit(static_cast<BillKind>(head.eftp.get()), code));
    if (head.efcb.is_blank() && !party.bank.is_blank())
        (void)FMSetFieldAndUpdate(view, "EFCB"_cc, ByteView(bytes_of(party.bank)));
    if (head.efba.is_blank() && !party.company_bank.is_blank())
        (void)FMSetFieldAndUpdate(view, "EFBA"_cc, ByteView(bytes_of(party.company_bank)));
    return ok;
}

} // namespace

BillWindow& bill_window() { return window_state<BillWindow>(described_archive("DBEF"_cc)); }

DBEFRecord& bill_record(ArchiveDesc& archive) { return archive.record_of<DBEFRecord>(); }

int next_bill_number() { return next_status_number(&SystemStatus::last_bill); }

void load_dbef_record(ArchiveDesc& archive, bool duplicate) {
    BillWindow& state = bill_window();
    DBEFRecord& record = bill_record(archive);
    // A copy is a new bill: nothing has yet happened to it.
    if (duplicate)
        record.state = BillState::None;
    state.pending = record.state.get();
    const std::span<BillInvoicesRow> rows = state.invoices();
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = row_of(record.invoices[i]);
    redraw("FM02"_cc);
    show_state_options(state.pending);
    if (FormView* view = state.page("FM01"_cc); view && duplicate)
        number_new_bill(*view);
}

ErrorCode collect_dbef_record(ArchiveDesc& archive) {
    BillWindow& state = bill_window();
    DBEFRecord& record = bill_record(archive);
    record.state = state.pending | state.marking;
    if (!state.invoices().empty())
        record.invoices = pack_invoices(state.invoices());
    return ok;
}

DBEFRecord shown_bill() {
    DBEFRecord bill{};
    if (const BillHeadForm* head = bill_window().head()) {
        bill.head.number = head->efnr;
        bill.customer = head->efcl;
        bill.due_date = head->efdt;
        bill.kind = static_cast<BillKind>(head->eftp.get());
    }
    bill.invoices = pack_invoices(bill_window().invoices());
    return bill;
}

void compute_dbef_total() {
    BillWindow& state = bill_window();
    BillHeadForm* head = state.head();
    if (!head)
        return;
    AmountPair total{};
    for (const BillInvoicesRow& row : state.invoices())
        add_amount_pair(company_rules(), row.efix, total);
    head->efim = total;
    if (FormView* view = state.page("FM01"_cc))
        (void)view->update_field("EFIM"_cc);
}

ErrorCode dbef_head_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBEF"_cc))
        return *common;
    BillHeadForm* head = bill_window().head();
    if (!head)
        return ok;
    if (call.n == field_event::reformatted) {
        head_shown(call.view);
        return ok;
    }
    switch (call.code) {
        case "EFCL"_cc: return customer_chosen(call.view, *head, committed(call, head->efcl));
        case "EFTP"_cc: return check_direct_debit(static_cast<BillKind>(committed(call, head->eftp).get()), head->efcl);
        default: return ok;
    }
}

ErrorCode dbef_rows_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBEF"_cc))
        return *common;
    const std::span<BillInvoicesRow> rows = bill_window().invoices();
    if (call.n <= 0 || rows.empty())
        return ok;
    const int row = (call.n - 1) / row_fields;
    if (row >= static_cast<int>(rows.size()))
        return ok;
    BillInvoicesRow& entry = rows[row];
    switch (call.code) {
        case "EFTX"_cc:
            // The form takes the new value only after this call: it is laid in first, so that the sum sees it.
            entry.eftx = committed(call, entry.eftx);
            if (!is_amount_pair_nonzero(entry.efix)) {
                entry.efix = entry.eftx;
                (void)call.view.update_field(FMRowField(call.view, "EFIX"_cc, row + 1).value());
            }
            compute_dbef_total();
            return ok;
        case "EFIX"_cc:
            entry.efix = committed(call, entry.efix);
            compute_dbef_total();
            return ok;
        default: return ok;
    }
}
