// "Inserimento Centri di Costo": one side of a journal row divided among cost centres by hand, by percentage, by value
// or by a rule, with what is left to assign shown as the rows are typed; the list goes back to the journal on
// "Accetta".
#include "app/ledger/cost_centres/distribution_dialog.h"

#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/sub_dialogs.h"
#include "app/ledger/cost_centres/allocation.h"
#include "app/ledger/cost_centres/distribution.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "records/ledger/dbsk.h"
#include "records/rules/amounts.h"
#include "resources/archives/lookups.h"
#include "resources/ledger/cost_distribution.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace {

constexpr FourCharCode dialog_code = "CORI"_cc;
constexpr int clear_button = 1;
constexpr int cancel_button = 2;
constexpr int accept_button = 3;
constexpr int row_fields = 9;
constexpr std::size_t shown_rows = std::tuple_size_v<decltype(CostDistributionRowsForm::rows)>;
constexpr Percent whole_share = 100_dec;

static_assert(sizeof(CostDistributionRowsRow) == allocation_form_row_size);
static_assert(offsetof(CostDistributionRowsRow, crpe) == offsetof(AllocationEntry, share));
static_assert(offsetof(CostDistributionRowsRow, rbri) == offsetof(AllocationEntry, repeatable));

/// Who opened the dialog, and the side that it divides.
struct Opener {
    std::weak_ptr<ArchiveDesc> owner;
    std::shared_ptr<CostDistribution> distribution;
};

DialogHandOver<Opener>& hand_over() {
    static DialogHandOver<Opener> channel;
    return channel;
}

struct CostDistributionWindow {
    std::optional<MenusDisabled> menus;
    std::optional<Opener> opener;
    /// The side's list while the dialog is open: a rule typed in the head refills it, and "Accetta" rebuilds it from
    /// the rows. The opener's list changes only on "Accetta", so that "Annulla" leaves the side as it was.
    std::vector<AllocationEntry> working;
};

CostDistributionWindow& window_of(DialogObject& dialog) {
    CostDistributionWindow& window = dialog.state<CostDistributionWindow>();
    hand_over().take(window.opener);
    return window;
}

const CostDistribution& distribution_of(const CostDistributionWindow& window) {
    static const CostDistribution none;
    return window.opener && window.opener->distribution ? *window.opener->distribution : none;
}

// ---- Rows and entries ----

CostDistributionRowsRow row_of(const AllocationEntry& entry) {
    return {.crcd = entry.cost_centre,
            .crde = entry.description,
            .crsk = entry.account,
            .crpe = entry.share,
            .crva = entry.amount,
            .rbdi = entry.period_start,
            .rbdf = entry.period_end,
            .rbfb = entry.out_of_budget,
            .rbri = entry.repeatable};
}

/// The row's fields over the first part of the entry, which is the same.
void put_row(const CostDistributionRowsRow& row, AllocationEntry& entry) {
    entry.cost_centre = row.crcd;
    entry.description = row.crde;
    entry.account = row.crsk;
    entry.share = row.crpe;
    entry.amount = row.crva;
    entry.period_start = row.rbdi;
    entry.period_end = row.rbdf;
    entry.out_of_budget = row.rbfb;
    entry.repeatable = row.rbri;
}

/// A row without a centre shows nothing; it takes the flags of a new entry when a centre is typed into it.
CostDistributionRowsRow cleared_row() { return CostDistributionRowsRow{}; }

void start_row(CostDistributionRowsRow& row) {
    AllocationEntry entry;
    init_allocation_entry(entry);
    if (row.rbfb.get() == 0)
        row.rbfb = entry.out_of_budget;
    if (row.rbri.get() == 0)
        row.rbri = entry.repeatable;
}

bool is_filled(const CostDistributionRowsRow& row) { return !row.crcd.is_blank(); }

/// The entries of a list longer than the rows: they stay the side's, and count in the totals.
std::span<AllocationEntry> entries_past_rows(std::vector<AllocationEntry>& list) {
    return list.size() > shown_rows ? std::span(list).subspan(shown_rows) : std::span<AllocationEntry>();
}

/// The share of the n-th entry as the dialog shows it: in its row, or in the list past the rows.
Percent& shown_share(CostDistributionRowsForm& rows, std::vector<AllocationEntry>& list, std::size_t n) {
    return n < shown_rows ? rows.rows[n].crpe : list[n].share;
}

Text<6> kind_caption(AllocationKind kind) {
    static constexpr Text<6> costs("Costi"), revenues("Ricavi"), others("Altri");
    switch (kind) {
        case AllocationKind::Costs: return costs;
        case AllocationKind::Revenues: return revenues;
        default: return others;
    }
}

// ---- Totals ----

/// Totale and Da Assegnare, as percentages and as values, over the filled rows and the entries past them.
void update_dialog_totals(DialogObject& dialog, CostDistributionWindow& window) {
    CostDistributionHeadForm* head = WMGetFormRecord<CostDistributionHeadForm>(dialog, "FM01"_cc);
    const CostDistributionRowsForm* rows = WMGetFormRecord<CostDistributionRowsForm>(dialog, "FM02"_cc);
    if (!head || !rows)
        return;
    Percent shares;
    Amount values;
    const auto add = [&](const Percent& share, const Amount& value) {
        add_percent_2dec(share, shares);
        add_amount_cur(company_rules(), value, values);
    };
    for (const CostDistributionRowsRow& row : rows->rows)
        if (is_filled(row))
            add(row.crpe, row.crva);
    for (const AllocationEntry& entry : entries_past_rows(window.working))
        if (!entry.cost_centre.is_blank())
            add(entry.share, entry.amount);
    head->totp = shares;
    head->totv = values;
    head->pdas = whole_share;
    sub_percent_2dec(shares, head->pdas);
    head->vdas = head->dapn;
    subtract_amount_cur(company_rules(), values, head->vdas);
    if (FormView* view = WMGetFormView(dialog, "FM01"_cc))
        for (const FourCharCode field : {"TOTP"_cc, "TOTV"_cc, "PDAS"_cc, "VDAS"_cc})
            (void)view->update_field(field);
}

void redraw_rows(DialogObject& dialog) {
    if (FormView* view = WMGetFormView(dialog, "FM02"_cc))
        (void)view->update_field(0);
}

/// The rows from the working list. Shares of a list that gives the side's amount whole but not 100% between them
/// (rounded on the way) are made whole on the greatest share, the first of equals.
void load_dialog_rows(DialogObject& dialog, CostDistributionWindow& window) {
    CostDistributionRowsForm* rows = WMGetFormRecord<CostDistributionRowsForm>(dialog, "FM02"_cc);
    if (!rows)
        return;
    std::vector<AllocationEntry>& list = window.working;
    for (std::size_t n = 0; n < shown_rows; ++n)
        rows->rows[n] = n < list.size() ? row_of(list[n]) : cleared_row();
    Percent shares;
    Amount values;
    std::size_t greatest = 0;
    Percent greatest_share;
    for (std::size_t n = 0; n < list.size(); ++n) {
        add_percent_2dec(list[n].share, shares);
        add_amount_cur(company_rules(), list[n].amount, values);
        if (DNCompare(list[n].share, greatest_share) > 0) {
            greatest_share = list[n].share;
            greatest = n;
        }
    }
    if (!list.empty() && values == distribution_of(window).amount && shares != whole_share) {
        Percent missing = whole_share;
        sub_percent_2dec(shares, missing);
        add_percent_2dec(missing, shown_share(*rows, list, greatest));
    }
    redraw_rows(dialog);
    update_dialog_totals(dialog, window);
}

/// The working list from the rows, at "Accetta": each filled row in order with what its entry of the same place was
/// first proposed or loaded with, the row's period and flags as the accepted ones, and the head's job.
void store_dialog_allocation(const CostDistributionHeadForm& head, const CostDistributionRowsForm& rows,
                             std::vector<AllocationEntry>& list) {
    std::vector<AllocationEntry> stored;
    for (std::size_t n = 0; n < shown_rows; ++n) {
        const CostDistributionRowsRow& row = rows.rows[n];
        if (!is_filled(row))
            continue;
        AllocationEntry entry{};
        if (n < list.size()) {
            const AllocationEntry& before = list[n];
            entry.proposed_start = before.proposed_start;
            entry.proposed_end = before.proposed_end;
            entry.proposed_out_of_budget = before.proposed_out_of_budget;
            entry.proposed_repeatable = before.proposed_repeatable;
            entry.loaded_job = before.loaded_job;
        } else {
            entry.proposed_out_of_budget = 1;
            entry.proposed_repeatable = 1;
        }
        put_row(row, entry);
        entry.accepted_start = row.rbdi;
        entry.accepted_end = row.rbdf;
        entry.accepted_out_of_budget = row.rbfb;
        entry.accepted_repeatable = row.rbri;
        entry.job = head.rbmm;
        stored.push_back(entry);
    }
    for (AllocationEntry& entry : entries_past_rows(list))
        if (!entry.cost_centre.is_blank()) {
            entry.job = head.rbmm;
            stored.push_back(entry);
        }
    list = std::move(stored);
}

// ---- The head ----

/// A rule typed in the head takes the place of the list: its shares of the side's amount fill the rows.
ErrorCode apply_rule(DialogObject& dialog, CostDistributionWindow& window, const CostDistributionHeadForm& head) {
    const std::optional<DBDRRecord> rule = find_allocation_rule(head.stru);
    if (!rule)
        return ok;
    // A rule whose shares cannot be read leaves the rows as they were, and the caret on its code.
    std::vector<AllocationEntry> list;
    TRY(append_rule_allocation(list, *rule, head.dapn, Text<10>(), distribution_of(window).document_date));
    window.working = std::move(list);
    load_dialog_rows(dialog, window);
    return ok;
}

// ---- The rows ----

struct RowCall {
    DialogObject& dialog;
    CostDistributionWindow& window;
    CostDistributionHeadForm& head;
    CostDistributionRowsRow& row;
    FormView& view;
};

void show_row(RowCall& at) {
    (void)at.view.update_field(0);
    update_dialog_totals(at.dialog, at.window);
}

ErrorCode cost_centre_typed(RowCall& at) {
    if (at.row.crcd.is_blank()) {
        at.row = cleared_row();
        show_row(at);
        return ok;
    }
    const std::optional<Text<40>> description = cost_centre_description(at.row.crcd);
    if (!description)
        return msg::code_not_found;
    at.row.crde = Text<30>(description->view());
    start_row(at.row);
    show_row(at);
    return ok;
}

/// An account of the chart. In the mode by card, one whose card names a rule proposes the rule's first cost centre.
ErrorCode account_typed(RowCall& at) {
    if (at.row.crsk.is_blank())
        return ok;
    DBSKRecord card;
    if (TRY_VALUE(db::find(card, AccountKey::by_code, at.row.crsk)) == 0)
        return msg::code_not_found;
    if (session().status.cost_centre_mode.get() != CostCentreMode::Custom)
        return ok;
    const std::optional<DBDRRecord> rule = find_allocation_rule(card.cost_centre_split);
    if (!rule)
        return ok;
    std::vector<DBRHRow> shares;
    TRY(db::read_rows(shares, rule->head.number.get()));
    if (shares.empty())
        return ok;
    at.row.crcd = shares.front().cost_centre;
    at.row.crde = Text<30>(cost_centre_description(at.row.crcd).value_or(Text<40>()).view());
    start_row(at.row);
    show_row(at);
    return ok;
}

/// The value follows the percentage; the last share that makes 100% takes the value still to assign.
ErrorCode share_typed(RowCall& at) {
    at.row.crva = percent_of_amount(at.head.dapn, at.row.crpe);
    show_row(at);
    if (at.head.pdas.is_zero() && !at.head.vdas.is_zero()) {
        add_amount_cur(company_rules(), at.head.vdas, at.row.crva);
        show_row(at);
    }
    return ok;
}

/// The percentage follows the value; the last value that makes the amount takes the percentage still to assign.
ErrorCode value_typed(RowCall& at) {
    at.row.crpe = share_of_amount(at.row.crva, at.head.dapn);
    show_row(at);
    if (at.head.vdas.is_zero() && !at.head.pdas.is_zero()) {
        add_percent_2dec(at.head.pdas, at.row.crpe);
        show_row(at);
    }
    return ok;
}

// ---- The window ----

void show_dialog(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    CostDistributionWindow& window = window_of(dialog);
    const CostDistribution& distribution = distribution_of(window);
    window.menus.emplace();
    window.working = distribution.list;
    set_form_colors(event.window, dialog, "FM01"_cc);
    set_form_colors(event.window, dialog, "FM02"_cc);
    WMItemOp(dialog, "FM01"_cc, WPreset);
    WMItemOp(dialog, "FM02"_cc, WPreset);
    if (CostDistributionHeadForm* head = WMGetFormRecord<CostDistributionHeadForm>(dialog, "FM01"_cc)) {
        head->pccd = distribution.account;
        head->pcde = distribution.description;
        head->tipo = kind_caption(distribution.kind);
        head->dapn = distribution.amount;
        // The job that the side's shares carry stays theirs unless another is typed.
        if (!distribution.list.empty())
            head->rbmm = distribution.list.front().job;
        if (FormView* view = WMGetFormView(dialog, "FM01"_cc))
            (void)view->update_field(0);
    }
    load_dialog_rows(dialog, window);
    Item(dialog, "FM02"_cc).accept();
}

void clear_all_rows(DialogObject& dialog, CostDistributionWindow& window) {
    CostDistributionRowsForm* rows = WMGetFormRecord<CostDistributionRowsForm>(dialog, "FM02"_cc);
    if (!rows)
        return;
    for (CostDistributionRowsRow& row : rows->rows)
        if (is_filled(row))
            row = cleared_row();
    if (window.working.size() > shown_rows)
        window.working.resize(shown_rows);
    redraw_rows(dialog);
    update_dialog_totals(dialog, window);
}

void accept(DialogObject& dialog, CostDistributionWindow& window) {
    if (WMGetSelection(dialog) > 0 || !window.opener)
        return;
    const CostDistributionHeadForm* head = WMGetFormRecord<CostDistributionHeadForm>(dialog, "FM01"_cc);
    const CostDistributionRowsForm* rows = WMGetFormRecord<CostDistributionRowsForm>(dialog, "FM02"_cc);
    if (!head || !rows)
        return;
    // What is left to assign is the user's to see on the row's mark: the rows are stored all the same.
    if (!head->vdas.is_zero())
        for (int beep = 0; beep < 3; ++beep)
            SHBeep();
    store_dialog_allocation(*head, *rows, window.working);
    if (window.opener->distribution) {
        window.opener->distribution->list = window.working;
        window.opener->distribution->unassigned = head->vdas;
    }
    tell_sub_dialog_owner(window.opener->owner, true, dialog_code);
    dialog.request_close();
}

} // namespace

ErrorCode cost_centre_head_proc(FieldCall& call) {
    DialogObject* dialog = call.view.dialog();
    CostDistributionHeadForm* head = call.form<CostDistributionHeadForm>();
    if (!dialog || !head || call.n <= 0 || call.code != "STRU"_cc)
        return ok;
    return apply_rule(*dialog, window_of(*dialog), *head);
}

ErrorCode cost_centre_rows_proc(FieldCall& call) {
    DialogObject* dialog = call.view.dialog();
    CostDistributionRowsForm* rows = call.form<CostDistributionRowsForm>();
    if (!dialog || !rows || call.n <= 0)
        return ok;
    CostDistributionHeadForm* head = WMGetFormRecord<CostDistributionHeadForm>(*dialog, "FM01"_cc);
    const std::size_t index = static_cast<std::size_t>((call.n - 1) / row_fields);
    if (!head || index >= shown_rows)
        return ok;
    RowCall at{*dialog, window_of(*dialog), *head, rows->rows[index], call.view};
    switch (call.code) {
        case "CRCD"_cc: return cost_centre_typed(at);
        case "CRSK"_cc: return account_typed(at);
        case "CRPE"_cc: return share_typed(at);
        case "CRVA"_cc: return value_typed(at);
        default: return ok;
    }
}

ErrorCode cost_centre_dialog_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    CostDistributionWindow& window = window_of(dialog);
    switch (event.operation) {
        case WLayout:
            WMSetFormFieldProc(dialog, "FM01"_cc, cost_centre_head_proc);
            WMSetFormFieldProc(dialog, "FM02"_cc, cost_centre_rows_proc);
            break;
        case WSet:
            if (!event.item)
                show_dialog(event);
            break;
        case WRowHit: follow_row_scroll_bar(event, "FM02"_cc, "VSFM"_cc); break;
        case WClose: window.menus.reset(); break;
        default: break;
    }
    if (event.pressed("buts"_cc, clear_button))
        clear_all_rows(dialog, window);
    if (event.pressed("buts"_cc, cancel_button)) {
        if (window.opener)
            tell_sub_dialog_owner(window.opener->owner, false, dialog_code);
        dialog.request_close();
    }
    if (event.pressed("buts"_cc, accept_button))
        accept(dialog, window);
    return ok;
}

ErrorCode open_cost_centre_dialog(ArchiveDesc& journal, std::shared_ptr<CostDistribution> distribution) {
    if (!distribution)
        return ER_PARAM;
    Opener handed{.owner = keep_archive_desc(&journal), .distribution = std::move(distribution)};
    const int opened = hand_over().hand(std::move(handed),
                                        [] { return open_layout_window(members::cori, windows::cost_distribution); });
    return opened != 0 ? ok : ER_NOT_FOUND;
}

void add_cost_distribution_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(members::cori, "cost_centre_dialog_proc", cost_centre_dialog_proc);
}
