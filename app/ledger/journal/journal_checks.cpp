// The checks that the journal's head and row forms make of causals and account codes as they are typed.
#include "app/archives/business_tables.h"
#include "app/ledger/journal/entry_rules.h"
#include "app/ledger/journal/journal_state.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/causals.h"
#include "records/tables/tbai.h"
#include "resources/archives/rules.h"
#include "resources/ledger/journal.h"
#include "resources/tables/accounting.h"

namespace {

bool is_party_code(AccountCodeKind kind) {
    return kind == AccountCodeKind::Customer || kind == AccountCodeKind::Supplier;
}

/// The control accounts of customers and suppliers, which move only through the cards they summarise.
bool is_control_account(const Text<10>& code) { return find_fixed_account(session().fixed_data, code) != 0; }

// A blank code returns nothing without a search, and a code that finds no card does the same, so
// callers treat both as "no card".
std::optional<DBSKRecord> find_card(const Text<10>& code) {
    DBSKRecord card;
    if (code.is_blank() || db::value_or_reported(db::find(card, AccountKey::by_code, code)) == 0)
        return std::nullopt;
    return card;
}

} // namespace

OpenItemClass open_item_kind_class(int open_item_handling) {
    // A causal stored before it had an open-item handling makes no item.
    if (open_item_handling == 0)
        return OpenItemClass::Without;
    // The cast takes whatever number the causal holds, so a value that names none of the four
    // cases leaves the switch and ends as Unknown. Increases and Decreases share one class: a
    // stored entry may pass from one to the other without failing check_causal_class_kept.
    switch (static_cast<OpenItemHandling>(open_item_handling)) {
        case OpenItemHandling::None: return OpenItemClass::Without;
        case OpenItemHandling::OpensItem: return OpenItemClass::Opens;
        case OpenItemHandling::Increases:
        case OpenItemHandling::Decreases: return OpenItemClass::Moves;
    }
    return OpenItemClass::Unknown;
}

// A causal missing from its table gets the same refusal as one whose type does not fit the form.
ErrorCode check_causal_fits_form(const Text<4>& causal, int form_kind) {
    const std::optional<TBCCRecord> record = find_tbcc(causal);
    if (!record)
        return msg::causal_does_not_fit_form;
    return causal_type_fits_form(record->type.get(), form_kind) ? ok : msg::causal_does_not_fit_form;
}

ErrorCode check_causal_class_kept(const JournalEditState& state, int open_item_handling) {
    // A new entry keeps nothing yet; a stored entry whose causal has gone takes any causal, or it could not be saved.
    if (state.is_new() || !state.loaded_open_item_class)
        return ok;
    return open_item_kind_class(open_item_handling) == state.loaded_open_item_class ? ok : msg::causal_class_changed;
}

ErrorCode check_deferred_kind_kept(const JournalEditState& state, int vat_handling) {
    if (state.is_new())
        return ok;
    const int loaded = state.loaded_vat_handling;
    // Only a loaded handling of 3, 4, 8 or 9 binds the entry, and then to that very number: loaded
    // 3 refuses 4, while loaded 1 accepts 3. The -1 that remember_entry_causal leaves for a causal
    // that has gone is outside the four, so it binds nothing.
    const bool deferred = loaded == 3 || loaded == 4 || loaded == 8 || loaded == 9;
    return deferred && vat_handling != loaded ? msg::deferred_kind_changed : ok;
}

ErrorCode check_row_account(const Text<10>& code) {
    const AccountCodeKind kind = classify_account_code(code.trimmed());
    if (!is_party_code(kind) && kind != AccountCodeKind::SubAccount && kind != AccountCodeKind::Wildcard)
        return msg::not_an_account_code;
    return is_control_account(code) ? msg::control_account_in_row : ok;
}

// An unknown code passes, since this check judges only the side of a card that exists. A card
// whose side is 0 or 1 fits either way.
ErrorCode check_account_side(const JournalEditState& state, const Text<10>& code, int expected) {
    const std::optional<DBSKRecord> card = find_card(code);
    if (!card)
        return ok;
    const int side = static_cast<int>(card->posting_side.get());
    if (side <= 1)
        return ok;
    // An expected side of 0 asks for the causal's own: 3 when its register side is not zero, 2
    // when it is zero or there is no causal. A card of side 3 under a causal of register side 0 is
    // therefore refused, because 3 is compared with 2.
    if (expected == 0)
        expected = causal_register_side(state).value_or(0) != 0 ? 3 : 2;
    return side == expected ? ok : msg::proposal_on_wrong_side;
}

// A causal without a register side sets no demand on the party. Otherwise side 0 wants a supplier
// and any other side a customer.
ErrorCode check_counterparty_kind(const JournalEditState& state, const Text<10>& code) {
    const std::optional<int> side = causal_register_side(state);
    if (!side)
        return ok;
    const AccountCodeKind wanted = *side != 0 ? AccountCodeKind::Customer : AccountCodeKind::Supplier;
    return classify_account_code(code.trimmed()) == wanted ? ok : msg::party_on_wrong_side;
}

ErrorCode check_counter_account(const JournalEditState& state, const Text<10>& code) {
    // The code must first pass as a free subaccount, and that error is the one returned. The 0
    // passed below lets the causal decide the side.
    if (const ErrorCode free = check_free_subaccount(session().fixed_data, code); free != ok)
        return free;
    return check_account_side(state, code, 0);
}

std::optional<DBCFRecord> find_party(const Text<10>& code) {
    const AccountCodeKind kind = classify_account_code(code.trimmed());
    if (kind != AccountCodeKind::Customer && kind != AccountCodeKind::Supplier)
        return std::nullopt;
    DBCFRecord party;
    // Parties are keyed by the first six characters of the ten-character account code, so the last
    // four play no part in the search.
    if (db::value_or_reported(db::find(party, PartyKey::by_code, Text<6>(code.view().substr(0, 6)))) == 0)
        return std::nullopt;
    return party;
}

bool is_marked_supplier(const Text<10>& code) {
    // The kind is tested before the search, so a customer's code never costs a read of the party
    // archive.
    if (classify_account_code(code.trimmed()) != AccountCodeKind::Supplier)
        return false;
    const std::optional<DBCFRecord> supplier = find_party(code);
    return supplier && supplier->has_withholding.get() == YesNo::Yes;
}

// Returns 0 when the code is blank or has no card, otherwise the level stored on the card.
int get_card_type(const Text<10>& code) {
    const std::optional<DBSKRecord> card = find_card(code);
    return card ? static_cast<int>(card->level.get()) : 0;
}

std::optional<TBRVRecord> read_vat_register(const Text<2>& code) {
    TBRVRecord record;
    if (code.is_blank() || db::value_or_reported(db::find(record, VatRegisterKey::by_code, code)) == 0)
        return std::nullopt;
    return record;
}

std::optional<TBPGRecord> find_payment_term(const Text<8>& code) {
    TBPGRecord term;
    if (code.is_blank() || db::value_or_reported(db::find(term, PaymentTermKey::by_code, code)) == 0)
        return std::nullopt;
    return term;
}

std::optional<TBAIRecord> find_vat_code(const Text<4>& code) {
    TBAIRecord record;
    if (code.is_blank() || db::value_or_reported(db::find(record, VatCodeKey::by_code, code)) == 0)
        return std::nullopt;
    return record;
}

// No causal gives nullopt, which is not the same as side 0: check_counterparty_kind skips its test
// on the first and wants a supplier on the second.
std::optional<int> causal_register_side(const JournalEditState& state) {
    if (!state.causal)
        return std::nullopt;
    return get_causal_register_side(state.causal->type.get());
}
