// The head forms of the journal's five entry types: what a head proposes when an entry is shown, what follows from
// each field committed, and what leaving the head does.
#include "app/ledger/journal/journal_heads.h"

#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/ledger/journal/journal_head_fields.h"
#include "app/ledger/journal/journal_row_costs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "resources/archives/lookups.h"
#include "resources/ledger/journal.h"

namespace {

// Drives the journal's head form for the five entry types through one field procedure. A
// reformatted form goes to show_head, leaving it goes to leave_head, and other events but the
// plain entry into a field go to committed_head_field, which picks the handler by the field's code
// and the entry type. The handlers share JournalEditState: its copy of the causal and of the VAT
// register, the working date, and the previous registration date against which a new one is
// compared. Most of them check before they propose, so a refused value seldom reaches the rest of
// the form.
constexpr std::int16_t no = 1;

// Only these two heads react to the party, the open item and the payment term; the dispatch in
// committed_head_field ignores those fields for the other types.
bool has_vat_document_head(EntryType type) { return type == EntryType::VatDocument || type == EntryType::EuDocument; }
/// The types whose head has a document, its state of payment and a deferred-VAT link.
bool has_document_head(EntryType type) { return type == EntryType::General || has_vat_document_head(type); }

// Tells a new entry, a duplicate and a stored one apart; what is proposed and which checks apply
// depend on it.
int shown_state() { return get_record_state("DBPN"_cc); }

Text<4> shown_causal(const FormView& head) { return field_value<Text<4>>(head, "MOCA"_cc); }
Text<10> shown_party(const FormView& head) { return field_value<Text<10>>(head, "MOCF"_cc); }

bool moves_open_items(const JournalEditState& state) {
    const OpenItemHandling handling = causal_open_item_handling(state);
    return handling == OpenItemHandling::Increases || handling == OpenItemHandling::Decreases;
}

/// The foreign supplier is typed only for the purchases that the company's customs supplier stands for.
void set_foreign_supplier_access(FormView& head) {
    const Text<6> customs = session().fixed_data.customs_supplier;
    const Text<6> party(shown_party(head).view().substr(0, 6));
    // The blank test matters when the company has no customs supplier: a blank party would
    // otherwise match the blank code and open the field.
    set_head_field_open(head, "MOFE"_cc, !customs.is_blank() && party == customs.view());
}

// ---- An entry shown ----

void propose_new_head(JournalEditState& state, EntryType type, FormView& head) {
    set_field_value(head, "MODT"_cc, state.working_date);
    if (has_vat_document_head(type))
        set_field_value(head, "MODD"_cc, state.working_date);
    // Read after MODD has been proposed, so a VAT document starts from the working date. A general
    // entry has no MODD proposed here and takes what the form holds.
    state.distribution_date = type == EntryType::Takings ? state.working_date : field_value<DayNumber>(head, "MODD"_cc);
    if (has_document_head(type))
        set_number(head, "MOSP"_cc, no);
    if (has_vat_document_head(type)) {
        set_number(head, "MOBS"_cc, no);
        set_number(head, "MOVP"_cc, no);
        // No causal has been committed for a new entry yet. causal_committed opens MOAP once one
        // that moves open items is accepted.
        set_head_field_open(head, "MOAP"_cc, false);
        set_head_field_open(head, "MOCN"_cc, false);
    }
    if (type == EntryType::DailyTakings)
        propose_daily_takings_head(state, head, 0);
}

void set_stored_head_access(JournalEditState& state, EntryType type, FormView& head) {
    if (type == EntryType::General) {
        set_deferred_vat_access(state, head, true);
        return;
    }
    if (!has_vat_document_head(type))
        return;
    set_head_field_open(head, "MOAP"_cc, moves_open_items(state));
    // The field opens only when the entry shown already holds a collection causal.
    set_head_field_open(head, "MOCN"_cc, !field_value<Text<4>>(head, "MOCN"_cc).is_blank());
    if (type == EntryType::EuDocument)
        set_foreign_supplier_access(head);
    set_deferred_vat_access(state, head, false);
}

void show_head(JournalEditState& state, EntryType type, FormView& head) {
    SessionArea& area = session();
    (void)QRMUpdate_Local_Systatus(area.status);
    // The daily takings take their causal from the session's fixed data, so that copy is refreshed
    // before anything is proposed from it.
    if (type == EntryType::DailyTakings)
        (void)QRMUpdate_Local_CoFix(area.fixed_data);
    const int shown = shown_state();
    // A duplicate is an entry of its own and needs a number of its own; the other proposals are
    // for a new record only, so the copied fields stay.
    if (shown == record_state::new_record || shown == record_state::duplicate)
        set_number(head, "MOPN"_cc, next_entry_number());
    if (shown == record_state::new_record)
        propose_new_head(state, type, head);
    // Entries stored before the VAT handling was kept show the plain one of their type.
    if (shown == record_state::stored && has_document_head(type) && field_value<Int16>(head, "MOGI"_cc).get() == 0)
        set_number(head, "MOGI"_cc,
                   static_cast<int>(type == EntryType::General ? VatHandling::None : VatHandling::Immediate));
    if (shown == record_state::stored || shown == record_state::duplicate)
        set_stored_head_access(state, type, head);
    if (has_document_head(type))
        remember_entry_causal(state, shown_causal(head));
    // The starting point for the next change of date: follow_registration_date and the
    // reallocation of the rows both compare with it. The daily takings use neither.
    if (type != EntryType::DailyTakings)
        state.previous_date = shown_registration_date(head);
}

// ---- Leaving the head ----

/// The daily takings have no rows: their entry is checked as the caret leaves the head.
ErrorCode leave_daily_takings_head(JournalEditState& state, FormView& head) {
    (void)QRMUpdate_Local_CoFix(session().fixed_data);
    // A mode other than 0 leaves the protocol alone, so a number typed by the user survives, while
    // the causal and register are read afresh.
    propose_daily_takings_head(state, head, -1);
    // Blank here means that the fixed data name no causal for the daily takings, since the call
    // above has just copied it into MOCA.
    if (shown_causal(head).is_blank())
        return msg::no_daily_takings_causal;
    const ErrorCode saved = state.dialog ? save_archive_form(state.window, *state.dialog, "DBPN"_cc) : ER_NOT_FOUND;
    state.working_date = shown_registration_date(head);
    return saved;
}

ErrorCode leave_head(JournalEditState& state, EntryType type, FieldCall& call) {
    FormView& head = call.view;
    if (type == EntryType::DailyTakings)
        return leave_daily_takings_head(state, head);
    // The next new entry proposes this date, so a run of entries for one day needs it typed only
    // once.
    state.working_date = shown_registration_date(head);
    // An entry stored without its causal is refused by the checking request of its rows: the user is sent back to
    // the causal instead, before the rows are asked.
    if (call.n == field_event::selection && shown_causal(head).is_blank()) {
        // Names the field that the caret goes back to. Only the selection event is held up in this
        // way: a plain leaving with a blank causal passes.
        call.reenter = head.field_index("MOCA"_cc);
        return msg::causal_does_not_fit_form;
    }
    return ok;
}

// ---- The registration date ----

/// A new document's date follows its registration date while it holds the day that the registration date held, the
/// one proposed with it: an invoice registered on the 20th was not issued on the day of the entry before. A document
/// date typed apart stays, unless it passes the registration date.
void follow_registration_date(JournalEditState& state, EntryType type, FormView& head, DayNumber registration) {
    const DayNumber document = field_value<DayNumber>(head, "MODD"_cc);
    // Compared with the registration date before this change, so the caller may overwrite
    // previous_date only afterwards. With both dates on the 18th, typing the 20th moves the
    // document to the 20th; a document dated the 15th stays there.
    const bool proposed =
        has_vat_document_head(type) && shown_state() == record_state::new_record && document == state.previous_date;
    // A date that does not follow is still held to the limit set by the registration date.
    if (!proposed || document == registration) {
        clamp_document_date(head, registration, document);
        return;
    }
    set_field_value(head, "MODD"_cc, registration);
    // The distribution date goes with the document date, as it does when the user types MODD.
    state.distribution_date = registration;
}

ErrorCode registration_date_committed(JournalEditState& state, EntryType type, FormView& head) {
    const DayNumber date = shown_registration_date(head);
    // A general entry is checked with the year end open, every other type with it checked.
    ErrorCode result = check_posting_date(date, type == EntryType::General ? YearEnd::Open : YearEnd::Checked);
    if (result.value() == 0) {
        // Has to run before previous_date is replaced below, as it needs the old date to tell a
        // proposed document date from a typed one.
        if (has_document_head(type))
            follow_registration_date(state, type, head, date);
        // The last printed day itself is closed too: a register printed up to the 31st refuses the
        // 31st and accepts the 1st. The other types meet this test when their causal is committed.
        if (type == EntryType::DailyTakings && state.register_ && date <= state.register_->last_printed_date)
            result = msg::register_already_printed;
    }
    // The rest concerns rows, cost centres and the date comparison, none of which the daily
    // takings have.
    if (type == EntryType::DailyTakings)
        return result;
    if (cost_centres_on()) {
        // An answer given for the former date does not hold for the new one.
        state.allocation_question_answered = false;
        if (FormView* rows = journal_rows_form(state))
            reallocate_rows_for_date(state, *rows, state.previous_date, date);
        state.current_column = 0;
        update_allocation_button(state, type);
    }
    // Takings are distributed by their registration date, as in propose_new_head; the types with a
    // document take the document date.
    if (type == EntryType::Takings)
        state.distribution_date = date;
    state.previous_date = date;
    return result;
}

// ---- The causal ----

int causal_form_kind(EntryType type) {
    switch (type) {
        case EntryType::General: return 1;
        case EntryType::Takings: return 3;
        default: return 2;
    }
}

/// The register of the causal: -2066 when it is printed up to the registration date, else its next protocol.
ErrorCode propose_register_of_causal(JournalEditState& state, FormView& head) {
    // The state's register is replaced before the test, so it matches the causal even when the
    // date is refused. Without a causal there is no register, and nothing to refuse.
    state.register_ = state.causal ? read_vat_register(state.causal->vat_register) : std::nullopt;
    if (!state.register_)
        return ok;
    const DayNumber date = shown_registration_date(head);
    if (date <= state.register_->last_printed_date)
        return msg::register_already_printed;
    propose_protocol(head, *state.register_, date);
    return ok;
}

void propose_from_causal(JournalEditState& state, FormView& head) {
    // Needs both the rows form and the state's copy of the causal, so callers store the causal
    // first; if either is missing, nothing is proposed.
    FormView* rows = journal_rows_form(state);
    if (!rows || !state.causal)
        return;
    propose_rows_from_causal(state, head, *rows);
    propose_row_description(*rows, state.causal->journal_description.trimmed());
}

/// What refuses a causal for the entry shown: the register printed up to the registration date, then for a VAT
/// document a customer or supplier on the other side. Only a causal that passes both becomes the state's copy and
/// proposes its register's next protocol.
ErrorCode check_causal_for_entry(JournalEditState& state, EntryType type, FormView& head, const TBCCRecord& causal) {
    const std::optional<TBRVRecord> vat_register = read_vat_register(causal.vat_register);
    const DayNumber date = shown_registration_date(head);
    // Refused before the state is touched, so the causal and the register of the entry stay as
    // they were.
    if (vat_register && date <= vat_register->last_printed_date)
        return msg::register_already_printed;
    const std::optional<TBCCRecord> shown = state.causal;
    // The counterparty check takes its causal from the state, so the new one is put there on trial
    // and the former one restored if the party is on the wrong side. A blank party is not checked:
    // party_committed does so when it is typed.
    state.causal = causal;
    if (has_vat_document_head(type) && !shown_party(head).is_blank())
        if (const ErrorCode kind = check_counterparty_kind(state, shown_party(head)); kind.value() != 0) {
            state.causal = shown;
            return kind;
        }
    // Stored only now that nothing can refuse the causal any more.
    state.register_ = vat_register;
    if (vat_register)
        propose_protocol(head, *vat_register, date);
    return ok;
}

ErrorCode takings_causal_committed(JournalEditState& state, FormView& head, ErrorCode fits) {
    TBCCRecord causal;
    if (fits.value() == 0 && get_tbcc(shown_causal(head), &causal)) {
        // A refusal returns from here, before any row is proposed.
        TRY(check_causal_for_entry(state, EntryType::Takings, head, causal));
        propose_from_causal(state, head);
        return ok;
    }
    // The register follows the causal still shown.
    TRY(propose_register_of_causal(state, head));
    return msg::causal_does_not_fit_form;
}

ErrorCode causal_committed(JournalEditState& state, EntryType type, FormView& head) {
    const ErrorCode fits = check_causal_fits_form(shown_causal(head), causal_form_kind(type));
    if (type == EntryType::Takings)
        return takings_causal_committed(state, head, fits);
    if (fits.failed()) {
        // The collection causal is brought up to date even when the causal is refused; a general
        // entry has none to update.
        if (type != EntryType::General)
            update_collection_causal_field(state, head);
        return msg::causal_does_not_fit_form;
    }
    TBCCRecord causal;
    if (!get_tbcc(shown_causal(head), &causal))
        return msg::causal_does_not_fit_form;
    // A refused causal proposes nothing, and leaves the copy of the one still shown.
    if (shown_state() == record_state::stored) {
        TRY(check_causal_class_kept(state, static_cast<int>(causal.open_item_handling.get())));
        TRY(check_deferred_kind_kept(state, static_cast<int>(causal.vat_handling.get())));
    }
    if (type == EntryType::General) {
        // Stored before the calls below, because the proposals, moves_open_items and
        // set_deferred_vat_access all read the causal from the state. A general entry passes no
        // register or counterparty check.
        state.causal = causal;
        propose_from_causal(state, head);
        set_number(head, "MOGI"_cc, static_cast<int>(causal.vat_handling.get()));
        if (FormView* rows = journal_rows_form(state))
            set_open_item_column_access(*rows, !moves_open_items(state), true);
        set_deferred_vat_access(state, head, true);
        return ok;
    }
    // Puts the causal into the state when it passes, so the calls after it already work with the
    // new one.
    TRY(check_causal_for_entry(state, type, head, causal));
    propose_from_causal(state, head);
    // The handling is kept in the head as well, and instalment_totals reads it from there.
    set_number(head, "MOGI"_cc, static_cast<int>(causal.vat_handling.get()));
    set_deferred_vat_access(state, head, false);
    set_head_field_open(head, "MOAP"_cc, moves_open_items(state));
    update_collection_causal_field(state, head);
    return ok;
}

// ---- The other fields ----

void document_date_committed(JournalEditState& state, EntryType type, FormView& head) {
    const DayNumber date = field_value<DayNumber>(head, "MODD"_cc);
    // Whatever the type, a document date typed by the user becomes the distribution date.
    state.distribution_date = date;
    if (type == EntryType::General)
        FMSetFieldReply(head, settles_deferred_vat(state) ? 7 : 1);
    if (type == EntryType::VatDocument && cost_centres_on())
        if (FormView* rows = journal_rows_form(state))
            move_allocation_periods(state, *rows, date);
}

ErrorCode deferred_vat_committed(FormView& head) {
    const std::int32_t number = field_value<Int32>(head, "MOFD"_cc).get();
    // Zero means no deferred-VAT item is named and is accepted without a lookup. A failed lookup
    // returns its own error, apart from the one for a number not found.
    if (number != 0 && !TRY_VALUE(db::exists(DeferredVatKey::by_number, number)))
        return msg::code_not_found;
    return ok;
}

void apply_shown_payment_term(JournalEditState& state, EntryType type, FormView& head) {
    // Reads the term, the amounts and the VAT handling from the head as it now stands, so a caller
    // sets those fields first. A missing rows form is allowed: the VAT is then charged or not as a
    // whole.
    const InstalmentTotals totals = instalment_totals(state, type, head, journal_rows_form(state));
    apply_payment_term(state, field_value<Text<8>>(head, "MOCP"_cc), totals.taxable, totals.vat,
                       shown_registration_date(head));
}

/// What a customer's or supplier's record proposes: its payment term, agent, withholding, counterpart and currency.
void take_party_record(JournalEditState& state, EntryType type, FormView& head, const DBCFRecord& party) {
    // Has to be shown before the next call, which takes the term from the field and not from the
    // record.
    set_field_value(head, "MOCP"_cc, party.payment_term);
    apply_shown_payment_term(state, type, head);
    set_field_value(head, "PAAG"_cc, party.agent);
    // The flag needs a payee as well as the withholding itself. Flags are only added here:
    // choosing another party does not take one away.
    if (party.has_withholding.get() == YesNo::Yes && !party.payee.is_blank())
        state.gathered_flags = state.gathered_flags | EntryFlags::WithholdingCredit;
    FormView* rows = journal_rows_form(state);
    // The counterpart is proposed for the first row of the page shown and only while that row has
    // none, so an account already typed is never overwritten.
    if (rows && row_value<Text<10>>(*rows, "RNCP"_cc, 0).is_blank() && !party.counterpart_account.is_blank()) {
        set_row_value(*rows, "RNCP"_cc, 0, party.counterpart_account);
        DBSKRecord card;
        // A counterpart account that concerns assets marks the whole entry, not just its row.
        if (db::value_or_reported(db::find(card, AccountKey::by_code, party.counterpart_account)) != 0 &&
            card.concerns_assets.get() == YesNo::Yes)
            state.gathered_flags = state.gathered_flags | EntryFlags::FixedAssets;
        // The account has been put in by the program, so the row's cost-centre allocation is
        // brought into line here.
        if (cost_centres_on())
            (void)refresh_row_allocation(state, *rows, 0, RowSide::None);
    }
    if (type == EntryType::EuDocument)
        set_field_value(head, "MOCV"_cc, party.currency);
}

ErrorCode party_committed(JournalEditState& state, EntryType type, FormView& head) {
    const Text<10> code = shown_party(head);
    // A party of the wrong kind is refused before anything in the head changes.
    TRY(check_counterparty_kind(state, code));
    // A reference belongs to one party, so the former one must not stay beside the new code. It is
    // filled again below if an open item is proposed.
    blank_field(head, "MOAP"_cc);
    DBCFRecord party;
    // A code without a record proposes nothing, but the open item and the buttons are still
    // brought up to date. A failed lookup leaves with its error.
    if (TRY_VALUE(db::find(party, PartyKey::by_code, Text<6>(code.view().substr(0, 6)))) != 0)
        take_party_record(state, type, head, party);
    if (type == EntryType::EuDocument)
        set_foreign_supplier_access(head);
    DBPARecord item;
    const std::optional<Text<12>> reference = propose_open_item(state, code, item);
    if (reference) {
        const std::string key = open_item_key(code, *reference);
        // Only the number is linked: MOTV holds the document's own VAT here and must not be
        // replaced by the item's balance.
        link_deferred_vat_item(state, head, bytes_of(key), true);
        set_field_value(head, "MOAP"_cc, *reference);
    }
    update_instalment_button(state);
    update_collection_causal_field(state, head);
    return ok;
}

ErrorCode open_item_committed(JournalEditState& state, FormView& head) {
    const Text<12> reference = field_value<Text<12>>(head, "MOAP"_cc);
    // An emptied reference names no item.
    if (reference.is_blank())
        return ok;
    const std::string key = open_item_key(shown_party(head), reference);
    const std::string_view text = key;
    // The key is cut at 0, 6 and 8 into the party, a part of two characters and one of ten. With
    // "ABCDEF" and the reference "24INV0000007" these are "ABCDEF", "24" and "INV0000007".
    if (!TRY_VALUE(db::exists(OpenItemKey::by_document, Text<6>(text.substr(0, 6)), Text<2>(text.substr(6, 2)),
                              Text<10>(text.substr(8, 10)))))
        return msg::open_item_missing;
    // Linked only once the open item is known to exist; the link itself does nothing unless the
    // causal settles deferred VAT.
    link_deferred_vat_item(state, head, bytes_of(key), true);
    return ok;
}

ErrorCode collection_causal_committed(FormView& head) {
    const Text<4> causal = field_value<Text<4>>(head, "MOCN"_cc);
    // An emptied collection causal writes no automatic collection.
    if (causal.is_blank())
        return ok;
    // Asks for kind 1, the same that a general entry's causal must fit.
    return check_causal_fits_form(causal, 1).failed() ? msg::causal_does_not_fit_form : ok;
}

ErrorCode committed_head_field(JournalEditState& state, EntryType type, FieldCall& call) {
    FormView& head = call.view;
    switch (call.code) {
        case "MODT"_cc: return registration_date_committed(state, type, head);
        case "MOCA"_cc:
            // The causal of the daily takings comes from the fixed data, so a value committed in
            // the field is not followed up.
            if (type == EntryType::DailyTakings)
                return ok;
            return causal_committed(state, type, head);
        case "MODD"_cc:
            if (has_document_head(type))
                document_date_committed(state, type, head);
            return ok;
        case "MOFD"_cc: return has_document_head(type) ? deferred_vat_committed(head) : ok;
        case "MOCF"_cc: return has_vat_document_head(type) ? party_committed(state, type, head) : ok;
        case "MOAP"_cc: return has_vat_document_head(type) ? open_item_committed(state, head) : ok;
        case "MOCP"_cc:
            if (has_vat_document_head(type)) {
                // The instalments are rebuilt first, so the button and the collection causal are
                // updated for the new term.
                apply_shown_payment_term(state, type, head);
                update_instalment_button(state);
                update_collection_causal_field(state, head);
            }
            return ok;
        case "MONP"_cc:
            if (type != EntryType::General)
                state.register_ = read_vat_register(field_value<Text<2>>(head, "MORI"_cc));
            return ok;
        case "MOCN"_cc:
            if (type == EntryType::Takings || type == EntryType::DailyTakings)
                return collection_causal_committed(head);
            return ok;
        default: return ok;
    }
}

ErrorCode head_proc(JournalEditState& state, EntryType type, FieldCall& call) {
    switch (call.n) {
        case field_event::reformatted: show_head(state, type, call.view); return ok;
        case field_event::entered: return ok;
        case field_event::leaving:
        case field_event::selection: return leave_head(state, type, call);
        // Every remaining event counts as a field committed, so a new kind of event needs its own
        // case above or it would run these handlers.
        default: return committed_head_field(state, type, call);
    }
}

} // namespace

void propose_daily_takings_head(JournalEditState& state, FormView& head, int mode) {
    const Text<4> code = session().fixed_data.apportioned_sale_causal;
    // Written even when blank: leave_daily_takings_head reads this field to learn that there is no
    // causal.
    set_field_value(head, "MOCA"_cc, code);
    TBCCRecord causal;
    if (code.is_blank() || !get_tbcc(code, &causal)) {
        // Without its causal the entry has no register either: none of an entry shown before is checked.
        state.causal.reset();
        state.register_.reset();
        return;
    }
    state.causal = causal;
    // A description already in the head is kept; the causal's fills only a blank one.
    if (field_value<Text<24>>(head, "RNDE"_cc).is_blank())
        set_field_value(head, "RNDE"_cc, Text<24>(causal.journal_description.trimmed()));
    state.register_ = read_vat_register(causal.vat_register);
    if (!state.register_)
        return;
    // Mode 0, used for a new entry, proposes both protocol and register, for the date shown or for
    // today if none is set. Any other mode, as when leaving the head, renews only the register's
    // code, and the protocol stays.
    if (mode == 0) {
        const DayNumber shown = shown_registration_date(head);
        propose_protocol(head, *state.register_, shown.is_set() ? shown : DTToday());
    } else {
        set_field_value(head, "MORI"_cc, state.register_->code);
    }
}

FieldProc journal_head_proc(JournalEditState& state, EntryType type) {
    // The procedure keeps a pointer to the state and no copy, so the state must outlive the form
    // that holds the procedure.
    JournalEditState* shared = &state;
    switch (type) {
        case EntryType::General:
        case EntryType::VatDocument:
        case EntryType::EuDocument:
        case EntryType::Takings:
        case EntryType::DailyTakings: return [shared, type](FieldCall& call) { return head_proc(*shared, type, call); };
    }
    // Reached only by a value outside the five types, which gets an empty procedure; calling that
    // would throw if FieldProc is a std::function, so test it first.
    return {};
}
