// The row forms of the journal's entry types 1 to 4: what each row field derives when it is committed, how a VAT row
// proposes its VAT, how the head's totals follow the rows, and the checks as the caret leaves the rows.
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/ledger/journal/journal_head_fields.h"
#include "app/ledger/journal/journal_heads.h"
#include "app/ledger/journal/journal_row_costs.h"
#include "app/ledger/journal/journal_row_figures.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/errors.h"
#include "database/posting/ledger/journal_posting.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/causals.h"
#include "records/rules/vat_rates.h"
#include "records/tables/tbai.h"
#include "resources/ledger/journal.h"

namespace {

/// The workstation's preference by which an amount typed before a VAT code includes the VAT.
constexpr std::uint32_t vat_included_amounts = 0x80;

/// What a row procedure works on: the head and rows of the page shown, and the row of the field.
struct RowCall {
    JournalEditState& state;
    EntryType type;
    FormView& head;
    FormView& rows;
    int row = 0;
};

FourCharCode account_field(RowSide side) { return side == RowSide::Debit ? "RNDA"_cc : "RNAV"_cc; }
FourCharCode amount_field(RowSide side) { return side == RowSide::Debit ? "RNID"_cc : "RNIA"_cc; }
RowSide other_side(RowSide side) { return side == RowSide::Debit ? RowSide::Credit : RowSide::Debit; }
int summary_side(RowSide side) { return side == RowSide::Debit ? 0 : 1; }

bool allocates_on(const FormView& head) {
    return cost_centres_on() && is_on_or_after_date(session().status.cost_centres_since, shown_registration_date(head));
}

void gather_flag(JournalEditState& state, EntryFlags flag) { state.gathered_flags = state.gathered_flags | flag; }

/// A card that concerns fixed assets marks the entry, so that the assets follow it once it is stored.
void note_fixed_asset_account(JournalEditState& state, const Text<10>& account) {
    DBSKRecord card;
    if (db::value_or_reported(db::find(card, AccountKey::by_code, account)) != 0 &&
        card.concerns_assets.get() == YesNo::Yes)
        gather_flag(state, EntryFlags::FixedAssets);
}

std::optional<DBPARecord> find_open_item(const Text<10>& party, const Text<12>& reference) {
    DBPARecord item;
    if (db::value_or_reported(db::find(item, OpenItemKey::by_document, Text<6>(party.view().substr(0, 6)),
                                       Text<2>(reference.view().substr(0, 2)),
                                       Text<10>(reference.view().substr(2, 10)))) == 0)
        return std::nullopt;
    return item;
}

// ---- Showing an entry ----

void show_general_rows(RowCall& call) {
    const bool is_new = get_record_state("DBPN"_cc) == record_state::new_record;
    const OpenItemHandling handling = causal_open_item_handling(call.state);
    const bool moves_items = handling == OpenItemHandling::Increases || handling == OpenItemHandling::Decreases;
    set_open_item_column_access(call.rows, is_new || !moves_items, false);
    update_general_totals(call.state, call.head, call.rows);
    show_account_summary(call.state, call.head, row_value<Text<10>>(call.rows, "RNDA"_cc, 0), 0);
    show_account_summary(call.state, call.head, row_value<Text<10>>(call.rows, "RNAV"_cc, 0), 1);
}

/// A stored document's instalments were built for the totals it shows, less the VAT that its customer or supplier
/// is not charged; both VAT document types reload them so.
void show_vat_rows(RowCall& call) {
    update_vat_totals(call.state, call.head, call.rows);
    if (get_record_state("DBPN"_cc) == record_state::stored) {
        const InstalmentTotals totals = instalment_totals(call.state, call.type, call.head, &call.rows);
        call.state.instalments.taxable = totals.taxable;
        call.state.instalments.vat = totals.vat;
    }
    show_account_summary(call.state, call.head, row_value<Text<10>>(call.rows, "RNCP"_cc, 0), 0);
}

void show_rows(RowCall& call) {
    switch (call.type) {
        case EntryType::General: show_general_rows(call); break;
        case EntryType::VatDocument:
        case EntryType::EuDocument: show_vat_rows(call); break;
        case EntryType::Takings: update_takings_total(call.state, call.head, call.rows); break;
        case EntryType::DailyTakings: return;
    }
    call.state.current_row = 0;
    set_number(call.head, "RIGA"_cc, 1);
}

// ---- Leaving the rows ----

/// -2194 for a row that has a counter-account and no VAT code, on any page of rows.
ErrorCode check_vat_codes(RowCall& call) {
    bool missing = false;
    visit_entry_rows(call.state, call.rows, [&](ByteView row) {
        if (!value_in_row<Text<10>>(call.rows, row, "RNCP"_cc).is_blank() &&
            value_in_row<Text<4>>(call.rows, row, "RNCI"_cc).is_blank())
            missing = true;
    });
    return missing ? msg::row_without_vat_code : ok;
}

ErrorCode check_allocations(RowCall& call) {
    return allocates_on(call.head) ? check_row_allocations(call.state, call.head, call.rows) : ok;
}

ErrorCode check_document_total(RowCall& call) {
    const Amount control = field_value<Amount>(call.head, "CHKT"_cc);
    switch (call.type) {
        case EntryType::VatDocument: return check_control_total(control, field_value<Amount>(call.head, "TOFT"_cc));
        case EntryType::EuDocument: {
            // A document in a currency is checked against its total in that currency.
            const bool in_currency = !field_value<Text<2>>(call.head, "MOCV"_cc).is_blank();
            return check_control_total(control, field_value<Amount>(call.head, in_currency ? "TOXT"_cc : "TOFT"_cc));
        }
        case EntryType::Takings: return check_control_total(control, field_value<Amount>(call.head, "TOCO"_cc));
        default: return ok;
    }
}

/// A warning asked where it arises: "Correggi" keeps the caret in the rows, "Prosegui" goes on with the next check.
ErrorCode ask_warning(const std::string& text, ButtonSet buttons = ButtonSet::Warning) {
    return show_message_box(text, 1, buttons) == 0 ? ok : ErrorCode(field_answer::refused);
}

/// The entry that holds the document's number in the sales register, named in the warning; the plain warning when
/// it cannot be found again.
ErrorCode ask_number_in_use(RowCall& call) {
    const DayNumber document = field_value<DayNumber>(call.head, "MODD"_cc);
    const db::SalesNumber wanted{.vat_register = call.state.causal ? call.state.causal->vat_register : Text<2>(),
                                 .document_day = document.is_set() ? document : shown_registration_date(call.head),
                                 .document_number = field_value<Text<10>>(call.head, "MOND"_cc),
                                 .party = Text<6>(field_value<Text<10>>(call.head, "MOCF"_cc).view().substr(0, 6)),
                                 .self = call.state.archive ? call.state.archive->window.record_id : 0,
                                 .is_credit_note = call.state.causal && is_credit_causal_type(call.state.causal->type)};
    std::optional<DBPNRecord> holder;
    if (db::find_sales_number_holder(wanted, holder).failed() || !holder)
        return show_message_by_code(msg::document_number_in_use) > 0 ? ErrorCode(field_answer::refused) : ok;
    // The user goes on with a number in use only by choosing to: Return goes back to correct it.
    return ask_warning(TXFormat(program_text("PNDN"_cc), std::string(wanted.document_number.trimmed()),
                                holder->head.number.get(),
                                DTDateToText(holder->date, DateText::Separators | DateText::FullYear)),
                       ButtonSet::WarningToCorrect);
}

/// What the checking request warns of, asked in turn; its refusals are the form's to show.
ErrorCode ask_request_answer(RowCall& call, ErrorCode checked) {
    if (!is_warning(checked))
        return checked;
    if (checked == msg::document_number_in_use)
        return ask_number_in_use(call);
    return show_message_by_code(checked) > 0 ? ErrorCode(field_answer::refused) : ok;
}

/// A VAT typed over the one that the row's code gives on its taxable, beyond what rounding allows, is asked about,
/// with the figure of the code; the first such row is named.
ErrorCode ask_typed_vat(RowCall& call) {
    int number = 0;
    std::optional<std::string> question;
    const CompanyRules rules = company_rules();
    visit_entry_rows(call.state, call.rows, [&](ByteView row) {
        ++number;
        if (question || value_in_row<Text<10>>(call.rows, row, "RNCP"_cc).is_blank())
            return;
        const Text<4> code = value_in_row<Text<4>>(call.rows, row, "RNCI"_cc);
        const std::optional<TBAIRecord> vat_code = find_vat_code(code);
        if (!vat_code)
            return;
        const Amount typed = value_in_row<Amount>(call.rows, row, "RNIV"_cc);
        if (const std::optional<Amount> computed =
                vat_off_its_rate(rules, value_in_row<Amount>(call.rows, row, "RNIM"_cc), vat_code->rate, typed))
            question = TXFormat(program_text("PNIV"_cc), number, typed, std::string(code.trimmed()), *computed);
    });
    return question ? ask_warning(*question) : ok;
}

/// The checks, the checking request and the checks after it, in order; the first refusal ends them, and each
/// warning is asked in turn. A refusal after the request leaves the caret in the rows, to be corrected before
/// "Accetta" stores the entry.
ErrorCode leave_rows(RowCall& call) {
    if (call.type == EntryType::VatDocument && field_value<Text<10>>(call.head, "MOCF"_cc).is_blank())
        return msg::vat_document_without_party;
    if (call.type != EntryType::General)
        TRY(check_vat_codes(call));
    // The checking request answers what the database would refuse or warn of, for the entry and for what it brings
    // with it; "Accetta" stores. Several warnings are answered at once, a single one by its own question. An answer
    // of "Correggi" is positive, which TRY would pass over.
    std::vector<ErrorCode> warnings;
    const ErrorCode checked = call.state.dialog
                                  ? save_archive_form(call.state.window, *call.state.dialog, "DBPN"_cc, &warnings)
                                  : ER_NOT_FOUND;
    if (is_warning(checked) && warnings.size() > 1) {
        if (show_warnings(warnings) != -1)
            return field_answer::refused;
    } else if (checked.value() != 0) {
        if (const ErrorCode asked = ask_request_answer(call, checked); asked.value() != 0)
            return asked;
    }
    if (call.type == EntryType::VatDocument || call.type == EntryType::EuDocument)
        if (const ErrorCode asked = ask_typed_vat(call); asked.value() != 0)
            return asked;
    switch (call.type) {
        case EntryType::General:
            TRY(check_allocations(call));
            TRY(check_date_in_fiscal_year(shown_registration_date(call.head)));
            break;
        case EntryType::VatDocument:
            TRY(check_document_total(call));
            TRY(check_allocations(call));
            break;
        default:
            TRY(check_allocations(call));
            TRY(check_document_total(call));
            break;
    }
    if (cost_centres_on())
        close_up_row_states(call.state, call.rows);
    return ok;
}

// ---- General rows ----

/// After an account: the open item that the row names, or the only one of the account, with its amount; then the
/// account's summary.
void propose_row_open_item(RowCall& call, RowSide side) {
    const Text<10> account = row_value<Text<10>>(call.rows, account_field(side), call.row);
    const Text<10> other = row_value<Text<10>>(call.rows, account_field(other_side(side)), call.row);
    const Text<12> reference = row_value<Text<12>>(call.rows, "RNAP"_cc, call.row);
    const bool named =
        !reference.is_blank() && (find_open_item(account, reference) || find_open_item(other, reference));
    if (!named) {
        DBPARecord item;
        const std::optional<Text<12>> proposed = propose_open_item(call.state, account, item);
        if (proposed) {
            fill_row_amount(call.state, call.head, call.rows, call.row, item.balance, side);
            const std::string key = open_item_key(account, *proposed);
            link_deferred_vat_item(call.state, call.head, bytes_of(key), false);
        }
        set_row_value(call.rows, "RNAP"_cc, call.row, proposed.value_or(Text<12>()));
    }
    call.state.previous_accounts[summary_side(side)] = account;
    show_account_summary(call.state, call.head, account, summary_side(side));
}

ErrorCode general_account_committed(RowCall& call, RowSide side) {
    const Text<10> account = row_value<Text<10>>(call.rows, account_field(side), call.row);
    if (account.is_blank()) {
        if (cost_centres_on())
            TRY(refresh_row_allocation(call.state, call.rows, call.row, side));
        propose_row_open_item(call, side);
        return ok;
    }
    TRY(check_row_account(account));
    // "#" stands for a side that is not used: it holds no amount.
    if (is_unused_side(account) && !row_value<Amount>(call.rows, amount_field(side), call.row).is_zero()) {
        set_row_value(call.rows, amount_field(side), call.row, Amount{});
        update_general_totals(call.state, call.head, call.rows);
    }
    note_fixed_asset_account(call.state, account);
    if (cost_centres_on()) {
        call.state.allocation_question_answered = false;
        if (allocates_on(call.head))
            TRY(refresh_row_allocation(call.state, call.rows, call.row, side));
    }
    if (is_marked_supplier(account))
        gather_flag(call.state, side == RowSide::Debit ? EntryFlags::WithholdingDebit : EntryFlags::WithholdingCredit);
    TRY(check_account_side(call.state, account, side == RowSide::Debit ? 2 : 3));
    propose_row_open_item(call, side);
    return ok;
}

ErrorCode row_open_item_committed(RowCall& call) {
    const Text<12> reference = row_value<Text<12>>(call.rows, "RNAP"_cc, call.row);
    // An emptied reference names no item.
    if (reference.is_blank())
        return ok;
    const PartyChoice choice = pick_customer_supplier_code(
        row_value<Text<10>>(call.rows, "RNDA"_cc, call.row), row_value<Text<10>>(call.rows, "RNAV"_cc, call.row),
        row_value<Amount>(call.rows, "RNID"_cc, call.row), row_value<Amount>(call.rows, "RNIA"_cc, call.row));
    if (choice.answer < -1)
        return msg::row_has_no_party;
    const Text<10> party(choice.code.view());
    const std::optional<DBPARecord> item = find_open_item(party, reference);
    if (item)
        fill_row_amount(call.state, call.head, call.rows, call.row, item->balance,
                        choice.answer == 1 ? RowSide::Debit : RowSide::Credit);
    const std::string key = open_item_key(party, reference);
    link_deferred_vat_item(call.state, call.head, bytes_of(key), false);
    return item ? ok : msg::open_item_missing;
}

ErrorCode reallocate_side(RowCall& call, RowSide side) {
    if (!cost_centres_on())
        return ok;
    return refresh_row_allocation(call.state, call.rows, call.row, side);
}

ErrorCode debit_amount_committed(RowCall& call) {
    update_general_totals(call.state, call.head, call.rows);
    const std::optional<Amount> credit =
        balancing_credit(field_value<Amount>(call.head, "SBIL"_cc), row_value<Amount>(call.rows, "RNIA"_cc, call.row),
                         row_value<Text<10>>(call.rows, "RNAV"_cc, call.row));
    if (credit) {
        set_row_value(call.rows, "RNIA"_cc, call.row, *credit);
        update_general_totals(call.state, call.head, call.rows);
        TRY(reallocate_side(call, RowSide::Credit));
    }
    return reallocate_side(call, RowSide::Debit);
}

ErrorCode general_field_committed(RowCall& call, FourCharCode field) {
    switch (field) {
        case "RNDA"_cc: return general_account_committed(call, RowSide::Debit);
        case "RNAV"_cc: return general_account_committed(call, RowSide::Credit);
        case "RNAP"_cc: return row_open_item_committed(call);
        case "RNID"_cc: return debit_amount_committed(call);
        case "RNIA"_cc:
            update_general_totals(call.state, call.head, call.rows);
            return reallocate_side(call, RowSide::Credit);
        default: return ok;
    }
}

// ---- VAT and takings rows ----

ErrorCode counter_account_committed(RowCall& call) {
    const Text<10> account = row_value<Text<10>>(call.rows, "RNCP"_cc, call.row);
    ErrorCode result = ok;
    if (account.is_blank()) {
        if (cost_centres_on())
            TRY(refresh_row_allocation(call.state, call.rows, call.row, RowSide::None));
    } else {
        result = check_counter_account(call.state, account);
        if (result.failed() && !is_warning(result))
            return result;
        note_fixed_asset_account(call.state, account);
        if (cost_centres_on()) {
            call.state.allocation_question_answered = false;
            if (allocates_on(call.head))
                TRY(refresh_row_allocation(call.state, call.rows, call.row, RowSide::None));
        }
    }
    call.state.previous_accounts[0] = account;
    if (call.type != EntryType::Takings)
        show_account_summary(call.state, call.head, account, 0);
    return result;
}

/// Type 2: the row's VAT at its code's rate. With the preference on, an amount typed before the code includes its
/// VAT, which the code then splits off. The warning -4040 for a non-deductible share on the sales side.
ErrorCode propose_vat_of_row(RowCall& call, FourCharCode field) {
    TBAIRecord code;
    if (TRY_VALUE(db::find(code, VatCodeKey::by_code, row_value<Text<4>>(call.rows, "RNCI"_cc, call.row))) == 0)
        return ok;
    const ErrorCode noted = !code.non_deductible.is_zero() && causal_register_side(call.state).value_or(0) != 0
                                ? msg::non_deductible_on_sales
                                : ok;
    const bool gross = field == "RNCI"_cc && (program_prefs().feature_flags.get() & vat_included_amounts) != 0 &&
                       row_value<Amount>(call.rows, "RNIV"_cc, call.row).is_zero();
    const RowVat vat =
        propose_row_vat(company_rules(), row_value<Amount>(call.rows, "RNIM"_cc, call.row), code.rate, gross);
    set_row_value(call.rows, "RNIM"_cc, call.row, vat.taxable);
    set_row_value(call.rows, "RNIV"_cc, call.row, vat.vat);
    return noted;
}

ErrorCode reallocate_counter_side(RowCall& call) {
    return cost_centres_on() ? refresh_row_allocation(call.state, call.rows, call.row, RowSide::None) : ok;
}

/// The VAT proposal's warning stands unless the allocation that follows fails.
ErrorCode after_vat_change(RowCall& call, ErrorCode noted) {
    TRY(reallocate_counter_side(call));
    return noted;
}

ErrorCode vat_field_committed(RowCall& call, FourCharCode field) {
    switch (field) {
        case "RNCP"_cc: return counter_account_committed(call);
        case "RNIM"_cc:
        case "RNCI"_cc: {
            const ErrorCode noted = propose_vat_of_row(call, field);
            update_vat_totals(call.state, call.head, call.rows);
            return after_vat_change(call, noted);
        }
        case "RNIV"_cc: update_vat_totals(call.state, call.head, call.rows); return reallocate_counter_side(call);
        default: return ok;
    }
}

ErrorCode eu_field_result(RowCall& call, FourCharCode field) {
    switch (field) {
        case "RNCP"_cc: return counter_account_committed(call);
        case "RNIM"_cc:
        case "RNCI"_cc: return after_vat_change(call, compute_row_vat(call.state, call.rows, call.row));
        case "RNVM"_cc:
            convert_row_amount(call.state, call.head, call.rows, call.row);
            return after_vat_change(call, compute_row_vat(call.state, call.rows, call.row));
        case "RNIV"_cc: return reallocate_counter_side(call);
        default: return ok;
    }
}

ErrorCode eu_field_committed(RowCall& call, FourCharCode field) {
    const ErrorCode result = eu_field_result(call, field);
    update_vat_totals(call.state, call.head, call.rows);
    return result;
}

ErrorCode takings_field_committed(RowCall& call, FourCharCode field) {
    switch (field) {
        case "RNCP"_cc: return counter_account_committed(call);
        case "RNII"_cc:
        case "RNCI"_cc: update_takings_total(call.state, call.head, call.rows); return reallocate_counter_side(call);
        default: return ok;
    }
}

ErrorCode committed_row_field(RowCall& call, FourCharCode field) {
    switch (call.type) {
        case EntryType::General: return general_field_committed(call, field);
        case EntryType::VatDocument: return vat_field_committed(call, field);
        case EntryType::EuDocument: return eu_field_committed(call, field);
        case EntryType::Takings: return takings_field_committed(call, field);
        case EntryType::DailyTakings: return ok;
    }
    return ok;
}

ErrorCode rows_proc(JournalEditState& state, EntryType type, FieldCall& call) {
    FormView* head = journal_head_form(state);
    if (!head)
        return ok;
    RowCall row_call{state, type, *head, call.view};
    switch (call.n) {
        case field_event::reformatted: show_rows(row_call); return ok;
        case field_event::entered:
            track_journal_row(state, type, call.selection[0], call.view, call.code);
            update_allocation_button(state, type);
            return ok;
        case field_event::leaving:
        case field_event::selection: return leave_rows(row_call);
        default:
            row_call.row = row_place(call.n, row_form_columns(type)).row;
            return committed_row_field(row_call, call.code);
    }
}

} // namespace

FieldProc journal_rows_proc(JournalEditState& state, EntryType type) {
    JournalEditState* shared = &state;
    switch (type) {
        case EntryType::General:
        case EntryType::VatDocument:
        case EntryType::EuDocument:
        case EntryType::Takings: return [shared, type](FieldCall& call) { return rows_proc(*shared, type, call); };
        case EntryType::DailyTakings: return {};
    }
    return {};
}
