// Window 1630, "Aggiornamento Disposizioni di Pagamento": the instalments that a run would pay, 55 to a page, each
// with its item's payment state, which the user sets to suspended or normal; "Accetta" writes the states chosen.
#include "app/archives/layout_windows.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/payments/payment_orders.h"
#include "app/shell/coded_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"

#include <optional>

namespace {

// Shows the instalments of a payment run page by page and lets the user change their payment
// states. open_payment_update builds the proposals before any window exists and passes them
// through a static channel; the layout event moves them into the window's state. From then on that
// list is the master copy: the form holds only one page of it, edits go into a proposal's chosen
// state, and the totals are added from the whole list. Nothing is stored until the user accepts,
// when the list goes to write_payment_states.
constexpr int window_slot = 256;
constexpr FourCharCode list_form = "FM01"_cc;
constexpr FourCharCode totals_form = "FM02"_cc;
// Each enum numbers the buttons within its own item, so 1 is the previous page in PAGE and cancel
// in buts.
enum PageButton { previous_page = 1, next_page = 2 };
enum Button { cancel_button = 1, accept_button = 2 };
// Must match the number of fields in a row of the list, since rows are worked out from field
// numbers: field 12 is the first of the second row, (12 - 1) / 11 = 1.
constexpr int row_fields = 11;

/// The proposals that the procedure page has built, on their way to the window it opens.
DialogHandOver<std::vector<PaymentProposal>>& hand_over() {
    static DialogHandOver<std::vector<PaymentProposal>> channel;
    return channel;
}

// Lives in the dialog's state, so that each event and field call finds the same list and page.
struct UpdateWindow {
    std::vector<PaymentProposal> proposals;
    // Counted from 1, as shown in the label; proposal_on_row takes the 1 off again.
    int page = 1;
    int pages = 1;
    // Empty until the window is shown, then kept for as long as this state lives.
    std::optional<MenusDisabled> menus;
    // The setting found on opening, put back when the window closes.
    bool shown_second_currency = false;
};

UpdateWindow* window_of(FormView& view) {
    DialogObject* dialog = view.dialog();
    return dialog ? &dialog->state<UpdateWindow>() : nullptr;
}

/// The proposal on a row of the page (from 0); null for a row without one.
PaymentProposal* proposal_on_row(UpdateWindow& window, int row) {
    // With 55 rows to a page, row 3 of page 2 is proposal (2 - 1) * 55 + 3 = 58. The row is
    // checked as well as the index, because row -1 of page 2 would otherwise reach proposal 54,
    // which belongs to page 1.
    const std::size_t index = static_cast<std::size_t>((window.page - 1) * proposals_per_page + row);
    return row >= 0 && row < proposals_per_page && index < window.proposals.size() ? &window.proposals[index] : nullptr;
}

void show_page_label(DialogObject& dialog, const UpdateWindow& window) {
    Item(dialog, "PAGS"_cc).set(TXFormat("%d/%d", window.page, window.pages));
    // With a single page both buttons are off.
    Item(dialog, "PAGE"_cc).enable_button(previous_page, window.page > 1);
    Item(dialog, "PAGE"_cc).enable_button(next_page, window.page < window.pages);
}

void fill_proposals_page(DialogObject& dialog) {
    UpdateWindow& window = dialog.state<UpdateWindow>();
    auto* form = WMGetFormRecord<PaymentProposalsForm>(dialog, list_form);
    if (!form)
        return;
    // Remembers the last supplier looked up, so that neighbouring rows of the same supplier read
    // its card once. It starts empty, which differs from any code, so the first row always looks
    // its name up.
    std::optional<Text<6>> named;
    Text<40> name;
    for (int row = 0; row < proposals_per_page; ++row) {
        PaymentProposalsRow& shown = form->rows[row];
        // Blanked before the test for a proposal, or the unused rows of a short last page would
        // still show the page before.
        shown = {};
        const PaymentProposal* proposal = proposal_on_row(window, row);
        if (!proposal)
            continue;
        if (named != proposal->supplier) {
            DBCFRecord supplier;
            // A supplier that is not found gets a blank name, and the row is shown all the same.
            name = db::value_or_reported(db::find(supplier, PartyKey::by_code, proposal->supplier)) != 0 ? supplier.name
                                                                                                         : Text<40>();
            named = proposal->supplier;
        }
        shown.pasc = proposal->due;
        shown.pacc = proposal->supplier;
        shown.cfde = name.view();
        shown.pand = proposal->document;
        shown.padd = proposal->document_date;
        shown.panr = proposal->item;
        shown.panp = proposal->protocol;
        shown.papa = proposal->payment_term;
        shown.rata = static_cast<std::int16_t>(proposal->instalment);
        shown.paim = proposal->amount;
        // Shows the chosen state, not the stored one, so that a page turned away from and back to
        // still shows the user's changes.
        shown.past = static_cast<std::int16_t>(proposal->chosen);
    }
    WMItemOp(dialog, list_form, WMFORM_MSG_UPDATE_FIELD, 0);
    show_page_label(dialog, window);
}

void show_proposal_totals(DialogObject& dialog) {
    const UpdateWindow& window = dialog.state<UpdateWindow>();
    auto* form = WMGetFormRecord<PaymentProposalTotalsForm>(dialog, totals_form);
    if (!form)
        return;
    const CompanyRules rules = company_rules();
    // Added up afresh over the proposals of all pages. With 100 normal and 40 suspended, TOTE is
    // 100, TOTS 40 and TOTA 140.
    form->tote = form->tots = form->tota = {};
    for (const PaymentProposal& proposal : window.proposals) {
        add_amount_pair(rules, proposal.amount, form->tota);
        add_amount_pair(rules, proposal.amount, proposal.chosen == PaymentState::Suspended ? form->tots : form->tote);
    }
    for (const FourCharCode field : {"TOTE"_cc, "TOTS"_cc, "TOTA"_cc})
        WMItemOp(dialog, totals_form, WMFORM_MSG_UPDATE_FIELD, field);
}

/// The bank of the supplier whose row the caret is on; a row without a proposal blanks it.
void show_proposal_supplier_bank(DialogObject& dialog, const PaymentProposal* proposal) {
    auto* form = WMGetFormRecord<PaymentProposalTotalsForm>(dialog, totals_form);
    if (!form)
        return;
    const SupplierBank supplier = proposal ? supplier_bank(proposal->supplier) : SupplierBank{};
    form->bade = supplier.bank;
    form->baab = supplier.abi;
    form->baca = supplier.cab;
    form->cfcc = supplier.account;
    form->cfii = supplier.check_letter;
    for (const FourCharCode field : {"BADE"_cc, "BAAB"_cc, "BACA"_cc, "CFCC"_cc, "CFII"_cc})
        WMItemOp(dialog, totals_form, WMFORM_MSG_UPDATE_FIELD, field);
}

ErrorCode proposals_field_proc(FieldCall& call) {
    UpdateWindow* window = window_of(call.view);
    if (!window)
        return ok;
    DialogObject& dialog = *call.view.dialog();
    if (call.n == field_event::entered) {
        // Fields count from 1, so field 23 gives 22 / 11 = 2, the third row. The lower bound turns
        // a current field of 0 into the first row.
        const int row = std::max(call.view.current_field() - 1, 0) / row_fields;
        show_proposal_supplier_bank(dialog, proposal_on_row(*window, row));
        return ok;
    }
    // From here on only a positive number, which is a field's position in the list, and only the
    // state column matter.
    if (call.n <= 0 || call.code != "PAST"_cc)
        return ok;
    const int row = (call.n - 1) / row_fields;
    PaymentProposal* proposal = proposal_on_row(*window, row);
    if (!proposal) {
        // A row without an instalment keeps no state.
        if (auto* form = WMGetFormRecord<PaymentProposalsForm>(dialog, list_form))
            form->rows[row].past = 0;
        return field_answer::rerender;
    }
    const std::int16_t chosen = committed(call, std::int16_t{});
    // Any value other than Suspended is taken as Normal. Only this instalment's proposal changes;
    // if another instalment of the same item is changed differently, write_payment_states uses the
    // one further down the list.
    proposal->chosen =
        chosen == static_cast<std::int16_t>(PaymentState::Suspended) ? PaymentState::Suspended : PaymentState::Normal;
    show_proposal_totals(dialog);
    return ok;
}

void window_shown(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    UpdateWindow& window = dialog.state<UpdateWindow>();
    window.menus.emplace();
    // Must be read before the next line turns the setting on, or closing would put back the wrong
    // value.
    window.shown_second_currency = shows_second_currency();
    set_shows_second_currency(true);
    set_form_colors(event.window, dialog, list_form);
    fill_proposals_page(dialog);
    show_proposal_totals(dialog);
    show_proposal_supplier_bank(dialog, nullptr);
    Item(dialog, list_form).accept();
}

void turn_page(DialogObject& dialog, int step) {
    UpdateWindow& window = dialog.state<UpdateWindow>();
    // Turning back from page 1 clamps to page 1 again, and the unchanged page is not filled a
    // second time.
    const int page = std::clamp(window.page + step, 1, window.pages);
    if (page == window.page)
        return;
    // What is typed in the page goes to its proposals before another page is shown.
    if (WMGetSelection(dialog) > 0)
        return;
    window.page = page;
    fill_proposals_page(dialog);
    // The rows now hold other proposals, so the bank shown for the old row is blanked until a
    // field is entered.
    show_proposal_supplier_bank(dialog, nullptr);
}

void accept(DialogObject& dialog) {
    // As when turning a page, a field still being typed must reach its proposal first; a positive
    // answer leaves the window open and writes nothing.
    if (WMGetSelection(dialog) > 0)
        return;
    UpdateWindow& window = dialog.state<UpdateWindow>();
    std::vector<std::string> locked;
    ErrorCode written = ok;
    {
        // The inner block removes the progress box before a message appears. The total is at least
        // 1 even for an empty list.
        ProgressBox progress(program_text("DPAG"_cc), std::max<int>(1, static_cast<int>(window.proposals.size())));
        written = write_payment_states(window.proposals, locked, [&](int walked) { progress.step(walked); });
    }
    // Documents locked elsewhere are listed only if the write succeeded. After a failure the
    // commit did not go through, so a list of exceptions would mislead.
    if (written.failed())
        (void)show_message_by_code(msg::payment_states_not_written);
    else if (!locked.empty()) {
        std::string documents;
        for (const std::string& document : locked)
            documents += document + "\r";
        (void)show_message_box(TXFormat(program_text("DPLK"_cc), documents), 1, ButtonSet::Continue);
    }
    // Closes after a failure or locked documents too; states that were not written have to be
    // chosen again in a new window.
    dialog.request_close();
}

} // namespace

ErrorCode payment_orders_update_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    switch (event.operation) {
        case WLayout: {
            UpdateWindow& window = dialog.state<UpdateWindow>();
            // Stays empty when nothing was handed over, and the window then opens with an empty
            // list.
            std::optional<std::vector<PaymentProposal>> given;
            hand_over().take(given);
            window.proposals = given ? std::move(*given) : std::vector<PaymentProposal>();
            window.pages = proposal_pages(window.proposals.size());
            WMSetFormFieldProc(dialog, list_form, proposals_field_proc);
            return ok;
        }
        case WSet:
            // The event also comes for single items; only the one without an item stands for the
            // whole window.
            if (!event.item)
                window_shown(event);
            return ok;
        case WClose: set_shows_second_currency(dialog.state<UpdateWindow>().shown_second_currency); return ok;
        default: break;
    }
    if (event.pressed("PAGE"_cc, previous_page))
        turn_page(dialog, -1);
    else if (event.pressed("PAGE"_cc, next_page))
        turn_page(dialog, 1);
    else if (event.pressed("buts"_cc, cancel_button))
        dialog.request_close();
    else if (event.pressed("buts"_cc, accept_button))
        accept(dialog);
    return ok;
}

void open_payment_update(const PaymentSelection& selection) {
    std::vector<PaymentProposal> proposals;
    // The error code itself selects the message, and no window opens. An empty list is not an
    // error and still opens the window.
    if (const ErrorCode built = build_payment_proposals(selection, proposals); built.failed()) {
        (void)show_message_by_code(built);
        return;
    }
    (void)hand_over().hand(std::move(proposals),
                           [] { return open_layout_window(members::agdp, windows::payment_orders_update); });
}

void add_payment_orders_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(window_slot, "payment_orders_update_proc", payment_orders_update_proc);
}
