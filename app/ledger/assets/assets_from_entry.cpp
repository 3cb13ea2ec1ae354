// The fixed assets of a journal entry that moves asset accounts: after its save the user chooses to make asset cards
// of its rows, movements of existing assets, or nothing, and reviews the proposals in a list before anything is
// written. An entry saved again lists the cards or movements that it made, to change or delete them.
#include "app/ledger/assets/assets_from_entry.h"

#include "app/archives/amounts.h"
#include "app/archives/layout_windows.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/assets/asset_changes.h"
#include "app/ledger/assets/assets.h"
#include "app/ledger/journal/journal_state.h"
#include "app/shell/coded_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/rules/amounts.h"
#include "records/rules/asset_figures.h"
#include "resources/archives/lookups.h"
#include "resources/ledger/assets.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {

// The capacity of each list. Accounting rows and movements past the hundredth still count in the
// total but get no line.
constexpr int proposal_rows = 100;
constexpr int card_fields = 7;
constexpr int movement_fields = 9;
// The answers of the message box that choose cards or movements; any other leaves the mode at
// None.
constexpr int pnce_generate = 2;
constexpr int pnce_move = 3;

// The New modes turn the rows of an entry just inserted into proposals, and the Entry modes list
// what a saved entry has made. The mode also decides which of the two lists in AssetProposals is
// in use, which form the dialog shows and which mark the entry gets.
enum class ProposalMode { None = 0, NewCards = 1, NewMovements = 2, EntryCards = 3, EntryMovements = 4 };

bool lists_cards(ProposalMode mode) { return mode == ProposalMode::NewCards || mode == ProposalMode::EntryCards; }
bool makes_new(ProposalMode mode) { return mode == ProposalMode::NewCards || mode == ProposalMode::NewMovements; }

/// What the cards and movements take of the entry's head.
struct EntryData {
    std::int32_t number = 0;
    DayNumber document_date; ///< none for takings
    Text<4> causal;
    Text<10> document_number;
    std::int32_t protocol = 0;
};

/// The proposals of one entry, which the dialog shows and "Accetta" applies.
struct AssetProposals {
    ProposalMode mode = ProposalMode::None;
    EntryData entry;
    DayNumber working_date;
    // Only the list that the mode calls for is filled. count covers the lines filled at the start
    // and is not updated for those that the user adds later.
    std::array<AssetCardProposalsRow, proposal_rows> cards{};
    std::array<AssetMovementProposalsRow, proposal_rows> movements{};
    int count = 0;
    AmountPair total; ///< of the entry's fixed-asset rows, or of the movements listed
};

EntryData entry_data_of(const DBPNRecord& entry) {
    const EntryType type = entry.type.get();
    // The other types leave date and number empty, and movement_date then falls back on the
    // working date. So a General entry gives date and number with protocol 0, a VatDocument gives
    // all three, and a type outside these three gives only its protocol.
    const bool has_document =
        type == EntryType::General || type == EntryType::VatDocument || type == EntryType::EuDocument;
    return {.number = entry.head.number.get(),
            .document_date = has_document ? entry.document_date : DayNumber(),
            .causal = entry.causal,
            .document_number = has_document ? entry.document_number : Text<10>(),
            .protocol = type == EntryType::General ? 0 : entry.protocol.get()};
}

// An account that is not found, or whose read fails, counts as no asset account, so its row is
// passed over.
bool is_asset_account(const Text<10>& code) {
    if (code.is_blank())
        return false;
    DBSKRecord account{};
    return db::value_or_reported(db::find(account, AccountKey::by_code, code)) != 0 &&
           account.concerns_assets.get() == YesNo::Yes;
}

/// The fixed-asset side of a stored row: its credit account when that is one (it wins), else its debit account.
struct AssetSide {
    Text<10> account;
    Amount amount;
};
// A row gives one side at most: with asset accounts on both sides and 500 on each, it makes a
// single proposal of 500 on the credit account.
std::optional<AssetSide> asset_side_of(const DBRNRow& row) {
    if (is_asset_account(row.credit))
        return AssetSide{row.credit, row.credit_amount};
    if (is_asset_account(row.debit))
        return AssetSide{row.debit, row.debit_amount};
    return std::nullopt;
}

/// One proposal for each row of the entry that moves a fixed-asset account, and their total.
void propose_from_rows(AssetProposals& proposals, std::span<const DBRNRow> rows, bool with_proposals) {
    const CompanyRules rules = company_rules();
    for (const DBRNRow& row : rows) {
        const std::optional<AssetSide> side = asset_side_of(row);
        if (!side)
            continue;
        // The amount is kept in both currencies, because the dialog can switch between lire and
        // euro and the check compares both halves.
        const AmountPair amount = fill_amount_pair_from_cur(rules, side->amount);
        // Added before the limit is tested, so that a 101st asset row still counts in the total.
        // With with_proposals false the total is all that this function yields.
        add_amount_pair(rules, amount, proposals.total);
        if (!with_proposals || proposals.count >= proposal_rows)
            continue;
        const std::size_t n = static_cast<std::size_t>(proposals.count++);
        if (lists_cards(proposals.mode)) {
            AssetCardProposalsRow& card = proposals.cards[n];
            // The category stays blank here. The user has to fill it in, since
            // apply_asset_proposals passes over a card without one.
            card.tipo = static_cast<std::int16_t>(AssetAction::Create);
            card.code = side->account;
            card.ceva = amount;
            card.ceds = row.description.view();
        } else {
            AssetMovementProposalsRow& movement = proposals.movements[n];
            // The asset number stays 0 until the user names the asset that the movement belongs
            // to; lines still at 0 are not applied.
            movement.tipo = static_cast<std::int16_t>(AssetAction::Create);
            movement.code = side->account;
            movement.ceva = amount;
        }
    }
}

// Lists the cards that carry this entry's number as their journal link. The total is left alone:
// it has already been taken from the entry's rows, so that the cards are checked against the entry
// and not against themselves.
ErrorCode list_entry_cards(AssetProposals& proposals) {
    db::Scan<DBCERecord> cards(AssetKey::by_journal_entry, Stored<std::int32_t>(proposals.entry.number));
    for (const DBCERecord& card : cards) {
        if (proposals.count >= proposal_rows)
            break;
        AssetCardProposalsRow& shown = proposals.cards[static_cast<std::size_t>(proposals.count++)];
        shown.tipo = static_cast<std::int16_t>(AssetAction::Change);
        shown.ceva = card.total_value;
        shown.ceds = card.description.view();
        shown.cect = card.category;
        shown.cegr = card.group;
        shown.cenr = card.head.number.get();
    }
    // A failed read ends the loop just as the last card does, so the status is what tells the
    // caller the difference.
    return cards.status();
}

// Lists the movements that carry this entry's number. Here the total is the sum of those same
// movements, so amounts may be shifted between lines but their sum has to stay.
ErrorCode list_entry_movements(AssetProposals& proposals) {
    const CompanyRules rules = company_rules();
    db::Scan<DBRCRow> rows(AssetRowKey::by_journal_entry, Stored<std::int32_t>(proposals.entry.number));
    for (const DBRCRow& row : rows) {
        add_amount_pair(rules, row.amount, proposals.total);
        // The scan goes on when the list is full, since the remaining movements still belong in
        // the total.
        if (proposals.count >= proposal_rows)
            continue;
        AssetMovementProposalsRow& shown = proposals.movements[static_cast<std::size_t>(proposals.count++)];
        shown.tipo = static_cast<std::int16_t>(AssetAction::Change);
        // The master is the asset's number, by which apply_movement finds the asset again, and the
        // row's own number is its position from 1, which write_asset_change takes.
        shown.cenr = row.head.master.get();
        shown.rcrn = row.head.number.get();
        shown.rcca = static_cast<std::int16_t>(row.movement.get());
        shown.ceva = row.amount;
        shown.rcpn = row.normal_rate;
        shown.rcpa = row.early_rate;
        shown.rcpc = row.accelerated_rate;
    }
    return rows.status();
}

// ---- Applying ----

DayNumber movement_date(const AssetProposals& proposals) {
    // Serves as the acquisition date of a card too, and so also decides from which year's series a
    // new card is numbered.
    return proposals.entry.document_date.is_set() ? proposals.entry.document_date : proposals.working_date;
}

// An unknown number and a failed read look the same to the caller. The record is to be used only
// when an id comes back.
std::optional<RecordId> find_asset(std::int32_t number, DBCERecord& asset) {
    const ErrorOr<RecordId> found = db::find(asset, AssetKey::by_number, Stored<std::int32_t>(number));
    if (found.failed() || found.value() == 0)
        return std::nullopt;
    return found.value();
}

// Turns one line of the list into a write. A new card starts empty, while a changed one starts
// from the stored card, so that the fields which the list does not show survive. Failures are
// reported here and not returned, which lets the next proposal go on.
void apply_card(const AssetProposals& proposals, const AssetCardProposalsRow& proposal) {
    const CompanyRules rules = company_rules();
    const AssetAction action = static_cast<AssetAction>(proposal.tipo.get());
    DBCERecord card{};
    RecordId id = 0;
    if (action != AssetAction::Create) {
        const std::optional<RecordId> found = find_asset(proposal.cenr.get(), card);
        if (!found) {
            report_error(ER_NO_KEY, action == AssetAction::Delete ? "DECE"_cc : "GECE"_cc);
            return;
        }
        id = *found;
    }
    if (action == AssetAction::Delete) {
        // The id alone decides what is deleted. The card is passed because write_asset_change
        // chooses its branch by which pointer is set, and returns -1 when both are null.
        if (const ErrorCode deleted = write_asset_change(&card, nullptr, id, 0, action); deleted.failed())
            report_error(deleted, "DECE"_cc);
        return;
    }
    // Link and state are set only at creation, so that a later change from the entry does not make
    // an asset active again. The link is what list_entry_cards and entry_has_made look for.
    if (action == AssetAction::Create) {
        card.journal_entry = proposals.entry.number;
        card.state = AssetState::Active;
    }
    card.description = proposal.ceds.view();
    card.category = proposal.cect;
    card.group = proposal.cegr;
    const std::optional<TBCBRecord> category = find_asset_category(proposal.cect);
    // Without a known category the card keeps the rates that it has, which are zero for a new one,
    // and the depreciable value below is computed with a zero share.
    if (category) {
        card.fiscal_rate = category->normal_rate;
        card.normal_rate = category->normal_rate;
        card.early_rate = category->early_rate;
        card.accelerated_rate = category->accelerated_rate;
    }
    card.total_value = proposal.ceva;
    card.depreciable_value = deductible_value(rules, proposal.ceva, category ? category->deductible_share : Percent());
    // Only a starting value: write_asset_change works it out again from the depreciable value and
    // the rows before it stores the card.
    card.updated_value = card.depreciable_value;
    card.acquired_on = movement_date(proposals);
    card.causal = proposals.entry.causal;
    card.document_number = proposals.entry.document_number;
    card.vat_protocol = proposals.entry.protocol;
    card.first_year = static_cast<std::int16_t>(calendar_date(rules.dates_of(rules.selected_year).first).year);
    // The number comes after acquired_on is set, because the date chooses the series. A changed
    // card keeps the number it was found by.
    if (action == AssetAction::Create)
        card.head.number = next_asset_number(card.acquired_on);
    if (const ErrorCode written = write_asset_change(&card, nullptr, id, 0, action); written.failed())
        report_error(written, "GECE"_cc);
}

// Turns one line of the list into a change of one row of an asset. The asset must already exist,
// even for a new movement, because the row is stored under its id.
void apply_movement(const AssetProposals& proposals, const AssetMovementProposalsRow& proposal) {
    DBCERecord asset{};
    const std::optional<RecordId> id = find_asset(proposal.cenr.get(), asset);
    if (!id) {
        report_error(ER_NO_KEY, "MVCE"_cc);
        return;
    }
    const AssetAction action = static_cast<AssetAction>(proposal.tipo.get());
    const int position = proposal.rcrn.get();
    DBRCRow row{};
    if (action != AssetAction::Create) {
        // The stored row is read first, so that a change keeps the fields which the list does not
        // carry, and a position outside the rows is reported before any write is tried.
        std::vector<DBRCRow> rows;
        if (const ErrorCode read = db::read_rows(rows, *id); read.failed()) {
            report_error(read, "MVCE"_cc);
            return;
        }
        if (position < 1 || position > static_cast<int>(rows.size())) {
            report_error(ER_NO_SUCH_ASSET_ROW, "MVCE"_cc);
            return;
        }
        row = rows[static_cast<std::size_t>(position - 1)];
    } else {
        // This link is what lets a later save of the entry find the movement again.
        row.journal_entry = proposals.entry.number;
    }
    // A deletion goes by position alone; its row is passed on only because write_asset_change
    // needs one to take the row branch.
    if (action != AssetAction::Delete) {
        row.movement = static_cast<AssetMovement>(proposal.rcca.get());
        row.normal_rate = proposal.rcpn;
        row.early_rate = proposal.rcpa;
        row.accelerated_rate = proposal.rcpc;
        row.amount = proposal.ceva;
        // A changed movement takes the entry's date and document number again, so a correction
        // made in the entry reaches it.
        row.date = movement_date(proposals);
        row.document_number = proposals.entry.document_number;
    }
    if (const ErrorCode written = write_asset_change(nullptr, &row, *id, position, action); written.failed())
        report_error(written, "MVCE"_cc);
}

/// Whether the entry has made anything that is still there: the marks say so only then.
bool entry_has_made(ProposalMode mode, std::int32_t entry) {
    const ErrorOr<bool> found = lists_cards(mode)
                                    ? db::exists(AssetKey::by_journal_entry, Stored<std::int32_t>(entry))
                                    : db::exists(AssetRowKey::by_journal_entry, Stored<std::int32_t>(entry));
    // A failed lookup counts as nothing made, so the mark is then left off.
    return !found.failed() && found.value();
}

/// Each proposal that has what it needs, in order; a failure is reported and the others still go. The entry's marks
/// then say what it has made.
void apply_asset_proposals(const AssetProposals& proposals) {
    if (lists_cards(proposals.mode)) {
        // All 100 lines are gone through and not only the first count, since the user may have
        // filled in more.
        for (const AssetCardProposalsRow& proposal : proposals.cards)
            if (!proposal.cect.is_blank() && proposal.tipo.get() != 0)
                apply_card(proposals, proposal);
    } else {
        for (const AssetMovementProposalsRow& proposal : proposals.movements)
            if (proposal.cenr.get() != 0 && proposal.tipo.get() != 0)
                apply_movement(proposals, proposal);
    }
    // The mark comes from what is in the archives after the writes, not from the number of
    // proposals. If cards are left the entry gets 0x10400; if all were deleted, or none could be
    // made, it gets 0x10000 alone, and the next save asks again.
    const std::uint32_t made = lists_cards(proposals.mode) ? entry_made_asset_cards : entry_made_asset_movements;
    const bool done = entry_has_made(proposals.mode, proposals.entry.number);
    if (const ErrorCode marked = set_entry_asset_flags(proposals.entry.number, entry_moves_assets | (done ? made : 0));
        marked.failed())
        report_error(marked, "SCPN"_cc);
}

// ---- The dialog ----

using Shared = std::shared_ptr<AssetProposals>;

// Carries the proposals from open_asset_proposals to the dialog's own state, which does not exist
// yet when they are handed over.
DialogHandOver<Shared>& hand_over() {
    static DialogHandOver<Shared> channel;
    return channel;
}

// The state of the open dialog. The menus stay disabled while menus holds a value, and
// shown_second_currency is the session's choice to restore at the close.
struct AssetDialogWindow {
    std::optional<MenusDisabled> menus;
    Shared proposals;
    bool shown_second_currency = false;
};

// Use this to reach the state from any event or field procedure. The first call after the
// hand-over takes the proposals; later ones find nothing to take and keep those already there.
AssetDialogWindow& window_of(DialogObject& dialog) {
    AssetDialogWindow& window = dialog.state<AssetDialogWindow>();
    std::optional<Shared> handed;
    hand_over().take(handed);
    if (handed && *handed)
        window.proposals = std::move(*handed);
    return window;
}

/// The amounts of the list, against the total of the entry's fixed-asset rows: -4015 when they differ.
template <class Row>
ErrorCode compare_with_total(std::span<const Row> rows, const AmountPair& total) {
    // With a total of 1000, lines of 600 and 400 pass and 600 alone gives the message. A sum of
    // zero passes too, so that a list with no amounts can be left.
    const CompanyRules rules = company_rules();
    AmountPair sum;
    for (const Row& row : rows)
        add_amount_pair(rules, row.ceva, sum);
    if (!is_amount_pair_nonzero(sum))
        return ok;
    return sum == total ? ok : msg::asset_total_differs;
}

// Null without a dialog or before the proposals have arrived; the list procedures then let the
// event through unchecked.
AssetProposals* dialog_proposals(const FieldCall& call) {
    DialogObject* dialog = call.view.dialog();
    return dialog ? window_of(*dialog).proposals.get() : nullptr;
}

void show_currency(DialogObject& dialog) {
    Item(dialog, "VALU"_cc).set_caption(1, shows_second_currency() ? "Importi in Euro" : "Importi in Lire");
}

void show_total(DialogObject& dialog, const AssetProposals& proposals) {
    // Only the half for the currency shown is printed, while the comparison of the lines always
    // uses the pair.
    const AccountCurrency currency = shows_second_currency() ? AccountCurrency::Euro : AccountCurrency::Lire;
    Item(dialog, "TOTA"_cc).set(TXFormat(program_text("CETO"_cc), half_of(proposals.total, currency)));
}

// Fills the dialog from the proposals. Without them it returns before it touches the menus or the
// currency.
void show_dialog(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    AssetDialogWindow& window = window_of(dialog);
    if (!window.proposals)
        return;
    AssetProposals& proposals = *window.proposals;
    window.menus.emplace();
    // Saved before the next line switches to the currency of the selected year; after it, the
    // user's own choice would be lost and WClose would restore the wrong one.
    window.shown_second_currency = shows_second_currency();
    set_shows_second_currency(get_selected_year_currency() == AccountCurrency::Euro);
    show_currency(dialog);
    const bool cards = lists_cards(proposals.mode);
    Item(dialog, "TITL"_cc).set(TXFormat(program_text(cards ? "GECE"_cc : "MOCE"_cc), proposals.entry.number));
    set_form_colors(event.window, dialog, "FM01"_cc);
    WMItemOp(dialog, "FM01"_cc, WPreset);
    if (cards) {
        if (AssetCardProposalsForm* list = WMGetFormRecord<AssetCardProposalsForm>(dialog, "FM01"_cc)) {
            // The form works on a copy. Edits reach the proposals only in accept, so closing with
            // the other button drops them.
            list->rows = proposals.cards;
            // Every line is marked Create, the empty ones included, because TIPO is locked in
            // these modes and a line that the user adds could not get its action otherwise.
            if (makes_new(proposals.mode))
                for (AssetCardProposalsRow& row : list->rows)
                    row.tipo = static_cast<std::int16_t>(AssetAction::Create);
        }
    } else if (AssetMovementProposalsForm* list = WMGetFormRecord<AssetMovementProposalsForm>(dialog, "FM01"_cc)) {
        list->rows = proposals.movements;
        if (makes_new(proposals.mode))
            for (AssetMovementProposalsRow& row : list->rows)
                row.tipo = static_cast<std::int16_t>(AssetAction::Create);
    }
    if (FormView* view = WMGetFormView(dialog, "FM01"_cc)) {
        // New proposals can only be made; those of a saved entry keep the account they came from.
        if (makes_new(proposals.mode))
            set_field_editable(*view, "TIPO"_cc, false);
        (void)view->update_field(0);
    }
    show_total(dialog, proposals);
    Item(dialog, "FM01"_cc).accept();
}

void toggle_currency(DialogObject& dialog) {
    // Switched before anything is redrawn, since caption and total both read it. The amounts are
    // not converted, as each pair already holds both currencies.
    set_shows_second_currency(!shows_second_currency());
    show_currency(dialog);
    if (const AssetDialogWindow& window = window_of(dialog); window.proposals)
        show_total(dialog, *window.proposals);
    WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
}

// Copies the edited list into the proposals and applies them.
void accept(DialogObject& dialog, AssetDialogWindow& window) {
    // A positive selection result stops here, before anything is copied or written, and the dialog
    // stays open.
    if (!window.proposals || WMGetSelection(dialog) > 0)
        return;
    AssetProposals& proposals = *window.proposals;
    if (lists_cards(proposals.mode)) {
        if (const AssetCardProposalsForm* list = WMGetFormRecord<AssetCardProposalsForm>(dialog, "FM01"_cc))
            proposals.cards = list->rows;
    } else if (const AssetMovementProposalsForm* list =
                   WMGetFormRecord<AssetMovementProposalsForm>(dialog, "FM01"_cc)) {
        proposals.movements = list->rows;
    }
    apply_asset_proposals(proposals);
    // The dialog closes even when a proposal failed: the failure has been reported by then and the
    // others are already written.
    dialog.request_close();
}

// Checks the list of cards: a typed category as soon as it is committed, the list as a whole when
// it is left or on the selection event.
ErrorCode asset_card_list_proc(FieldCall& call) {
    AssetCardProposalsForm* list = call.form<AssetCardProposalsForm>();
    const AssetProposals* proposals = dialog_proposals(call);
    if (!list || !proposals)
        return ok;
    if (call.n == field_event::leaving || call.n == field_event::selection) {
        // An amount without a category would pass the comparison with the total and then be
        // skipped by apply_asset_proposals, so it is refused here.
        for (const AssetCardProposalsRow& row : list->rows)
            if (is_amount_pair_nonzero(row.ceva) && row.cect.is_blank())
                return msg::asset_without_category;
        return compare_with_total<AssetCardProposalsRow>(list->rows, proposals->total);
    }
    if (call.n > 0 && call.code == "CECT"_cc) {
        // A blank code is accepted, so that a line can be emptied again.
        const Text<2> code = committed(call, Text<2>());
        if (!code.is_blank() && !find_asset_category(code))
            return msg::code_not_found;
    }
    return ok;
}

// Checks the list of movements at the same moments as that of the cards, with the asset number in
// place of the category.
ErrorCode asset_movement_list_proc(FieldCall& call) {
    AssetMovementProposalsForm* list = call.form<AssetMovementProposalsForm>();
    const AssetProposals* proposals = dialog_proposals(call);
    if (!list || !proposals)
        return ok;
    if (call.n == field_event::leaving || call.n == field_event::selection) {
        for (const AssetMovementProposalsRow& row : list->rows) {
            const AssetAction action = static_cast<AssetAction>(row.tipo.get());
            // A position means something only within one asset, so a stored movement cannot be
            // changed or deleted without the asset's number.
            if ((action == AssetAction::Change || action == AssetAction::Delete) && row.cenr.get() == 0)
                return msg::movement_without_asset;
        }
        return compare_with_total<AssetMovementProposalsRow>(list->rows, proposals->total);
    }
    if (call.n > 0 && call.code == "CENR"_cc) {
        const std::int32_t number = committed(call, std::int32_t{0});
        DBCERecord asset{};
        // 0 stands for an empty field and is not looked up. The record read is not used; only
        // whether the asset exists matters.
        if (number != 0 && !find_asset(number, asset))
            return msg::code_not_found;
    }
    return ok;
}

ErrorCode fixed_assets_dialog_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    // Taken before the operation is looked at, so that the proposals are already there when
    // WLayout has to choose the form.
    AssetDialogWindow& window = window_of(dialog);
    switch (event.operation) {
        case WLayout:
            // The layout is used as it stands for cards. For movements the form number is changed
            // first, and then the field procedure that belongs to that form is set.
            if (window.proposals && !lists_cards(window.proposals->mode)) {
                WMSetFormNumber(dialog, "FM01"_cc, forms::asset_movement_proposals);
                WMSetFormFieldProc(dialog, "FM01"_cc, asset_movement_list_proc);
            } else {
                WMSetFormFieldProc(dialog, "FM01"_cc, asset_card_list_proc);
            }
            break;
        case WSet:
            // Only the event for the dialog as a whole fills it; those for single items would
            // otherwise load the list again over the user's edits.
            if (!event.item)
                show_dialog(event);
            break;
        case WRowHit: follow_row_scroll_bar(event, "FM01"_cc, "VSFM"_cc); break;
        case WClose:
            // Undoes what show_dialog did to the menus and to the session's currency.
            window.menus.reset();
            set_shows_second_currency(window.shown_second_currency);
            break;
        default: break;
    }
    // Closing this way writes nothing, so the marks of the entry stay as they were.
    if (event.pressed("buts"_cc, 2))
        dialog.request_close();
    if (event.pressed("buts"_cc, 1))
        accept(dialog, window);
    if (event.changed("VALU"_cc))
        toggle_currency(dialog);
    return ok;
}

// Hands the proposals over, opens the dialog and runs the event loop until it is closed.
void open_asset_proposals(std::shared_ptr<AssetProposals> proposals) {
    (void)hand_over().hand(std::move(proposals),
                           [] { return open_layout_window(members::asset_proposals, windows::fixed_assets_dialog); });
    // The dialog runs until it is closed, so that what follows the save comes after it.
    DialogObject* dialog = SHMemberDialog(members::asset_proposals);
    // Without a dialog there is nothing to wait for, and the loop below would have no object to
    // test.
    if (!dialog)
        return;
    // This reference keeps the dialog alive while events run. Closing may release the other
    // owners, and the loop still reads closed afterwards.
    const std::shared_ptr<DialogObject> kept = dialog->shared_from_this();
    (void)SHDispatchUntil([&] { return kept->closed; });
}

} // namespace

// Runs after a journal entry has been saved, with inserted telling a new entry from one saved
// again. It settles the mode from the entry's marks or from the user, gathers the total and the
// lines, and opens the dialog. Every early return leaves the assets as they are.
void prepare_assets_from_entry(ArchiveDesc& journal, bool inserted) {
    const std::int32_t number = journal.window.head.number.get();
    DBPNRecord entry{};
    // The entry is read from the archive, so that the marks tested below are those stored with it.
    // If it cannot be found, nothing is asked.
    const ErrorOr<RecordId> found = db::find(entry, JournalEntryKey::by_number, number);
    if (found.failed() || found.value() == 0)
        return;
    const std::uint32_t flags = static_cast<std::uint32_t>(entry.flags.get());
    if ((flags & entry_moves_assets) == 0)
        return;
    auto proposals = std::make_shared<AssetProposals>();
    proposals->entry = entry_data_of(entry);
    proposals->working_date = journal_state(journal).working_date;
    // What a saved entry has already made settles the mode without a question, cards before
    // movements: 0x10400 lists cards, 0x10800 lists movements, and 0x10000 alone asks. An entry
    // just inserted always asks.
    if (!inserted && (flags & entry_made_asset_cards) != 0) {
        proposals->mode = ProposalMode::EntryCards;
    } else if (!inserted && (flags & entry_made_asset_movements) != 0) {
        proposals->mode = ProposalMode::EntryMovements;
    } else {
        const int answer = show_message_box(program_text("PNCE"_cc), 0, ButtonSet::GenerateMove);
        if (answer == pnce_generate)
            proposals->mode = inserted ? ProposalMode::NewCards : ProposalMode::EntryCards;
        else if (answer == pnce_move)
            proposals->mode = inserted ? ProposalMode::NewMovements : ProposalMode::EntryMovements;
    }
    if (proposals->mode == ProposalMode::None) {
        // Choosing nothing takes away all three marks, 0x10000 too, so a later save returns at the
        // test above unless that mark has been set again.
        if (const ErrorCode cleared = set_entry_asset_flags(number, 0); cleared.failed())
            report_error(cleared, "SCPN"_cc);
        return;
    }
    std::vector<DBRNRow> rows;
    if (const ErrorCode read = db::read_rows(rows, found.value()); read.failed()) {
        report_error(read, "GECE"_cc);
        return;
    }
    ErrorCode listed = ok;
    switch (proposals->mode) {
        case ProposalMode::NewCards:
        case ProposalMode::NewMovements: propose_from_rows(*proposals, rows, true); break;
        case ProposalMode::EntryCards:
            // Only the total is wanted here, as the lines come from the stored cards.
            propose_from_rows(*proposals, rows, false);
            listed = list_entry_cards(*proposals);
            break;
        // The entry's rows are not used for this mode, because the movements bring their own
        // total.
        case ProposalMode::EntryMovements: listed = list_entry_movements(*proposals); break;
        default: break;
    }
    // A list cut short by a failed read is not opened, since its lines and total would be
    // incomplete.
    if (listed.failed()) {
        report_error(listed, lists_cards(proposals->mode) ? "GECE"_cc : "MVCE"_cc);
        return;
    }
    // Returns only when the dialog has closed, and by then the accepted proposals have been
    // written.
    open_asset_proposals(std::move(proposals));
}

void add_assets_procedures(ProcedureTable& procedures) {
    // Ties the procedure to the member that open_asset_proposals opens, so it has to be registered
    // before the first entry is handled.
    procedures.add_window_proc(members::asset_proposals, "fixed_assets_dialog_proc", fixed_assets_dialog_proc);
}
