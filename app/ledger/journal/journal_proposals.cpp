// What the journal window proposes while an entry is typed: rows from the causal, amounts from open items, the
// totals of the head, the collection causal and the instalments of a VAT document.
#include "app/archives/amounts.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/ledger/journal/journal_row_costs.h"
#include "app/ledger/journal/journal_state.h"
#include "app/ledger/journal/journal_window.h"
#include "app/ledger/open_items/preset_due_dates.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/core/tbva.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/instalments.h"
#include "records/rules/journal_rows.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "records/tables/tbai.h"
#include "resources/ledger/journal.h"

#include <algorithm>

namespace {

// Upper limit of the loops over a causal's proposals; a form with fewer rows lowers it, so no row
// is filled that the form does not have.
constexpr int causal_proposals = 10;

// The code is trimmed because its field is padded: "#" followed by blanks counts, "#1" does not.
bool is_wildcard(const Text<10>& code) { return code.trimmed() == "#"; }

/// The rows of the store that the row form does not show: the other pages' rows.
template <class Visit>
void for_each_hidden_row(const JournalEditState& state, Visit visit) {
    // Without an archive, a page store or a row collection for the type nothing is visited, and a
    // total over the entry is then that of the form's rows alone.
    ArchiveDesc* archive = state.archive;
    if (!archive || archive->window.page_rows.empty())
        return;
    const std::optional<RowCollection> collection = row_collection_of(state.type);
    if (!collection)
        return;
    for (int row = 0; row < archive->window.page_rows_allocated; ++row) {
        // The callers read the page shown from the form; visiting its stored copy too would count
        // those rows twice. If a page held 10 rows and page 1 were current, rows 10 to 19 would be
        // skipped.
        if (row / rows_per_page == archive->window.current_page)
            continue;
        const ByteSpan bytes = page_row(*archive, row);
        // A stored row shorter than the record ends the walk, since the descriptor below needs the
        // full record size.
        if (bytes.size() < collection->typed.record_size)
            break;
        visit(ConstRecordDescriptor(collection->typed, bytes.first(collection->typed.record_size)));
    }
}

/// A column summed over every row of the entry: those shown and those of the other pages.
Amount column_total(const JournalEditState& state, const FormView& rows, FourCharCode column) {
    Amount total;
    for (int row = 0; row < rows.def().data_rows; ++row)
        add_amount_cur(form_value<Amount>(rows, column, row), total);
    for_each_hidden_row(state,
                        [&](ConstRecordDescriptor row) { add_amount_cur(field_value<Amount>(row, column), total); });
    return total;
}

/// A proposed account fills only an empty field, and says what the head's flags must know of it.
void propose_row_account(JournalEditState& state, FormView& rows, FourCharCode column, int row,
                         const Text<10>& account) {
    // A blank proposal or a field that already holds an account ends here, so flags and cost
    // centres are not touched for an account that was not written.
    if (account.is_blank() || !form_value<Text<10>>(rows, column, row).is_blank())
        return;
    set_form_value(rows, column, account, row);
    // Flags are only added here: an account that does not concern assets leaves a flag gathered
    // from another row as it was.
    DBSKRecord card;
    if (db::value_or_reported(db::find(card, AccountKey::by_code, account)) != 0 &&
        card.concerns_assets.get() == YesNo::Yes)
        state.gathered_flags = state.gathered_flags | EntryFlags::FixedAssets;
    if (state.type == EntryType::General && is_marked_supplier(account))
        state.gathered_flags =
            state.gathered_flags | (column == "RNDA"_cc ? EntryFlags::WithholdingDebit : EntryFlags::WithholdingCredit);
    // The proposed account takes part in the cost centres as a typed one would, from its rule.
    if (cost_centres_on()) {
        // Only a general row has two sides of its own; in the other types one account stands for
        // the whole row and goes by RowSide::None.
        const RowSide side = state.type != EntryType::General ? RowSide::None
                             : column == "RNDA"_cc            ? RowSide::Debit
                                                              : RowSide::Credit;
        if (side == RowSide::None)
            state.previous_accounts[0] = Text<10>();
        (void)refresh_row_allocation(state, rows, row, side);
    }
}

/// The currency of a document, in which a row's amount is typed.
std::optional<TBVARecord> find_currency(const Text<2>& code) {
    // A blank code and a code without a record both give nothing, and convert_row_amount then
    // leaves the row's amount alone.
    TBVARecord currency;
    if (code.is_blank() || db::value_or_reported(db::find(currency, CurrencyKey::by_code, code)) == 0)
        return std::nullopt;
    return currency;
}

bool lists_instalments(const JournalEditState& state) {
    return state.payment_term && state.payment_term->due_day_kind.get() == DueDayKind::Listed;
}

} // namespace

// Finds the part of the VAT that the party does not owe. It first tests whether the handling alone
// decides, and only otherwise goes through the rows. With VAT of 32.00 and one row of 22.00 whose
// code is not charged, it returns 22.00, and open_instalment_window divides the remaining 10.00.
Amount uncharged_vat(const JournalEditState& state, int vat_handling, const Text<10>& party, const Amount& vat) {
    if (state.type != EntryType::VatDocument && state.type != EntryType::EuDocument)
        return {};
    // The rule by which the database decides what it puts on the customer or supplier, with the handling shown;
    // before a causal is chosen, the party's code tells the side.
    TBCCRecord causal = state.causal.value_or(TBCCRecord{});
    // A code that is not a customer's, a blank one included, is taken as a supplier's.
    if (!state.causal)
        causal.type = classify_account_code(party.trimmed()) == AccountCodeKind::Customer ? CausalType::CustomerInvoice
                                                                                          : CausalType::SupplierInvoice;
    causal.vat_handling = static_cast<VatHandling>(vat_handling);
    TBAIRecord ordinary;
    ordinary.needs_reverse_charge = YesNo::No;
    // The rule is asked once without a VAT code and once with an ordinary one that needs no
    // reverse charge. Equal answers are taken to mean that the code does not matter: the VAT is
    // then wholly charged, which gives zero, or wholly kept, which gives all of it.
    const bool charged_for_any = is_vat_charged_to_party(state.type, causal, nullptr);
    if (charged_for_any == is_vat_charged_to_party(state.type, causal, &ordinary))
        return charged_for_any ? Amount{} : vat;
    // Otherwise it depends on each row's VAT code.
    Amount kept;
    // Rows without an account are left out. A VAT code without a record is passed to the rule as a
    // null pointer.
    const auto add_row = [&](const Text<10>& account, const Text<4>& code, const Amount& row_vat) {
        if (account.is_blank())
            return;
        const std::optional<TBAIRecord> record = find_vat_code(code);
        if (!is_vat_charged_to_party(state.type, causal, record ? &*record : nullptr))
            add_amount_cur(row_vat, kept);
    };
    DialogObject* dialog = state.archive ? open_record_window(*state.archive).dialog : nullptr;
    if (const FormView* rows = dialog ? WMGetFormView(*dialog, "FM02"_cc) : nullptr)
        for (int row = 0; row < rows->def().data_rows; ++row)
            add_row(form_value<Text<10>>(*rows, "RNCP"_cc, row), form_value<Text<4>>(*rows, "RNCI"_cc, row),
                    form_value<Amount>(*rows, "RNIV"_cc, row));
    for_each_hidden_row(state, [&](ConstRecordDescriptor row) {
        add_row(field_value<Text<10>>(row, "RNCP"_cc), field_value<Text<4>>(row, "RNCI"_cc),
                field_value<Amount>(row, "RNIV"_cc));
    });
    return kept;
}

void propose_rows_from_causal(JournalEditState& state, FormView& head, FormView& rows) {
    if (!state.causal)
        return;
    const auto& proposals = state.causal->proposals;
    const int count = std::min<int>(causal_proposals, rows.def().data_rows);
    if (state.type == EntryType::General) {
        for (int row = 0; row < count; ++row) {
            propose_row_account(state, rows, "RNDA"_cc, row, proposals[row].debit);
            propose_row_account(state, rows, "RNAV"_cc, row, proposals[row].credit);
        }
        return;
    }
    // A causal without a register side counts as purchases, since the missing value becomes 0.
    const bool sales = causal_register_side(state).value_or(0) != 0;
    if (state.type == EntryType::VatDocument || state.type == EntryType::EuDocument) {
        // The party stands in the first proposal, opposite the counter-accounts: for sales its
        // debit is the customer and the credits fill the rows, for purchases its credit is the
        // supplier and the debits fill them.
        const Text<10>& party = sales ? proposals[0].debit : proposals[0].credit;
        const AccountCodeKind wanted = sales ? AccountCodeKind::Customer : AccountCodeKind::Supplier;
        // The code must be of the expected class, so a sub-account in that place does not reach
        // the head, and a party already typed stays.
        if (classify_account_code(party.trimmed()) == wanted && form_value<Text<10>>(head, "MOCF"_cc).is_blank())
            set_form_value(head, "MOCF"_cc, party);
        for (int row = 0; row < count; ++row)
            propose_row_account(state, rows, "RNCP"_cc, row, sales ? proposals[row].credit : proposals[row].debit);
        return;
    }
    if (state.type == EntryType::Takings)
        for (int row = 0; row < count; ++row)
            propose_row_account(state, rows, "RNCP"_cc, row, proposals[row].credit);
}

void propose_row_description(FormView& rows, std::string_view text) {
    // Only the first row is described, and only while it is blank. The text is cut to the field's
    // 24 characters; one made of padding alone proposes nothing.
    if (form_value<Text<24>>(rows, "RNDE"_cc, 0).is_blank() && !without_padding(text).empty())
        set_form_value(rows, "RNDE"_cc, Text<24>(without_padding(text).substr(0, 24)), 0);
}

void set_open_item_column_access(FormView& rows, bool protect, bool all_rows) {
    // Without all_rows only row 0 changes its access.
    const int last = all_rows ? rows.def().data_rows : 1;
    for (int row = 0; row < last; ++row)
        if (const int field = form_field_number(rows, "RNAP"_cc, row); field > 0)
            (void)rows.set_field_options(field, SlotFlags::Protected | SlotFlags::Hatched, protect);
}

void update_general_totals(const JournalEditState& state, FormView& head, const FormView& rows) {
    // Both sums run over every page: an entry with its debit on one page and its credit on another
    // would otherwise show a false imbalance.
    const Amount debit = column_total(state, rows, "RNID"_cc);
    const Amount credit = column_total(state, rows, "RNIA"_cc);
    set_form_value(head, "TODA"_cc, debit);
    set_form_value(head, "TOAV"_cc, credit);
    set_form_value(head, "SBIL"_cc, diff_amounts(debit, credit));
}

void update_vat_totals(JournalEditState& state, FormView& head, const FormView& rows) {
    const Amount taxable = column_total(state, rows, "RNIM"_cc);
    const Amount vat = column_total(state, rows, "RNIV"_cc);
    set_form_value(head, "MOTM"_cc, taxable);
    set_form_value(head, "MOTV"_cc, vat);
    // The total comes from the two sums just taken: 100.00 taxable and 22.00 VAT show 122.00.
    set_form_value(head, "TOFT"_cc, sum_amounts(taxable, vat));
    if (state.type != EntryType::EuDocument)
        return;
    // Amounts in a foreign currency are added at two decimals.
    Amount in_currency;
    for (int row = 0; row < rows.def().data_rows; ++row)
        add_amount_2dec(form_value<Amount>(rows, "RNVM"_cc, row), in_currency);
    for_each_hidden_row(
        state, [&](ConstRecordDescriptor row) { add_amount_2dec(field_value<Amount>(row, "RNVM"_cc), in_currency); });
    // Both fields take the same figure, because no VAT in the foreign currency is added up here.
    set_form_value(head, "TOXM"_cc, in_currency);
    set_form_value(head, "TOXT"_cc, in_currency);
}

void update_takings_total(const JournalEditState& state, FormView& head, const FormView& rows) {
    set_form_value(head, "TOCO"_cc, column_total(state, rows, "RNII"_cc));
}

void update_collection_causal_field(JournalEditState& state, FormView& head) {
    const bool usable = state.causal && to_underlying(state.causal->open_item_handling.get()) <= 2 &&
                        state.payment_term && state.payment_term->kind.get() == PaymentKind::Cash;
    // The fixed data is refreshed first because the proposal is read from it; a causal already in
    // the field is not overwritten.
    if (usable) {
        (void)QRMUpdate_Local_CoFix(session().fixed_data);
        if (form_value<Text<4>>(head, "MOCN"_cc).is_blank())
            set_form_value(head, "MOCN"_cc, session().fixed_data.collection_causal);
    } else {
        // The field is emptied as well as closed, or a causal proposed under an earlier payment
        // term would stay in it.
        set_form_value(head, "MOCN"_cc, Text<4>());
    }
    (void)head.set_field_options(FMFieldIndex(head, "MOCN"_cc), SlotFlags::Protected | SlotFlags::Hatched, !usable);
    (void)head.update_field(FMFieldIndex(head, "MOCN"_cc));
}

void apply_payment_term(JournalEditState& state, const Text<8>& term, const AmountPair& taxable, const AmountPair& vat,
                        DayNumber date) {
    // The term must be stored first: lists_instalments reads it from the state.
    state.payment_term = find_payment_term(term);
    InstalmentBlock& block = state.instalments;
    // Cleared before the early return, so a term without listed instalments also marks the earlier
    // table as not built, though its entries stay.
    block.built = false;
    if (!lists_instalments(state))
        return;
    // A fresh block drops the old sum and entries. The amounts put in it are what
    // open_instalment_window later compares with the head to decide whether the table still holds.
    block = InstalmentBlock{};
    block.taxable = taxable;
    block.vat = vat;
    const std::vector<InstalmentEntry> computed =
        compute_instalments(company_rules(), date, taxable, vat, *state.payment_term);
    // The copy is bounded by the table's size and by what was computed; places after the last
    // instalment keep their initial value.
    std::copy_n(computed.begin(), std::min(computed.size(), block.table.size()), block.table.begin());
}

void update_instalment_button(JournalEditState& state) {
    if (DialogObject* dialog = state.archive ? open_record_window(*state.archive).dialog : nullptr)
        Item(*dialog, "xbut"_cc).enable(lists_instalments(state));
}

ErrorCode compute_row_vat(JournalEditState& state, FormView& rows, int row) {
    const std::optional<TBAIRecord> code = find_vat_code(form_value<Text<4>>(rows, "RNCI"_cc, row));
    // Without a known code the row's VAT is not touched, so an amount already there survives.
    if (!code)
        return ok;
    const Amount taxable = form_value<Amount>(rows, "RNIM"_cc, row);
    // The VAT is worked out anew and replaces what the row held: a rate of 22 on 100.00 gives
    // 22.00.
    set_form_value(rows, "RNIV"_cc, calc_percent_of_amount_cur(company_rules(), code->rate, taxable), row);
    const bool sales = causal_register_side(state).value_or(0) != 0;
    // The VAT is already written when the message is returned: the answer reports a partly
    // non-deductible code on a sale and does not undo the row.
    return !code->non_deductible.is_zero() && sales ? msg::non_deductible_on_sales : ok;
}

void convert_row_amount(JournalEditState&, FormView& head, FormView& rows, int row) {
    const std::optional<TBVARecord> currency = find_currency(form_value<Text<2>>(head, "MOCV"_cc));
    if (!currency)
        return;
    const Amount amount = form_value<Amount>(rows, "RNVM"_cc, row);
    const int decimals = current_amount_decimals();
    // In euro the amount is divided by the units per euro, otherwise it is multiplied by the lire
    // per unit: 110.00 at 1.10 per euro gives 100.00, and at 1500 lire per unit 165000. A zero
    // euro rate gives zero instead of a division by zero.
    const Amount converted =
        get_selected_year_currency() == AccountCurrency::Euro
            ? (currency->units_per_euro.is_zero() ? Amount{}
                                                  : rounded_quotient(decimals, amount, currency->units_per_euro))
            : rounded_product(decimals, amount, currency->lire_per_unit);
    set_form_value(rows, "RNIM"_cc, converted, row);
}

std::optional<Text<12>> propose_open_item(const JournalEditState& state, const Text<10>& code, DBPARecord& item) {
    if (!state.causal ||
        open_item_kind_class(to_underlying(state.causal->open_item_handling.get())) != OpenItemClass::Moves ||
        !db::is_party_code(code.trimmed()))
        return std::nullopt;
    // Items are looked up by the first six characters of the code. Reading stops at the second
    // one, since only a single item can be proposed without a choice. The caller's item is filled
    // by then, so it counts only when a reference is returned.
    db::Scan<DBPARecord> items(OpenItemKey::by_document, Text<6>(code.view().substr(0, 6)));
    int found = 0;
    for (const DBPARecord& candidate : items) {
        if (++found > 1)
            break;
        item = candidate;
    }
    if (items.status().failed() || found != 1)
        return std::nullopt;
    // The year comes first and the document number after it; open_item_source takes the reference
    // apart in the same way. Year 24 and number 0000000123 give 240000000123.
    return Text<12>(std::string(item.year.view()) + std::string(item.document_number.view()));
}

void fill_row_amount(JournalEditState& state, FormView& head, FormView& rows, int row, const AmountPair& amount,
                     RowSide side) {
    if (side == RowSide::None)
        return;
    const Amount value = selected_half(amount);
    const FourCharCode own = side == RowSide::Debit ? "RNID"_cc : "RNIA"_cc;
    const FourCharCode other = side == RowSide::Debit ? "RNIA"_cc : "RNID"_cc;
    // A side whose account is "#" is not used, and takes no amount.
    const bool own_used = !is_wildcard(form_value<Text<10>>(rows, side == RowSide::Debit ? "RNDA"_cc : "RNAV"_cc, row));
    const bool other_used =
        !is_wildcard(form_value<Text<10>>(rows, side == RowSide::Debit ? "RNAV"_cc : "RNDA"_cc, row));
    // An amount already on the row's own side stops both writes. Otherwise the value goes to each
    // side in use: with "#" as the debit account and side Debit, 100.00 is kept out of RNID but
    // still written to RNIA if that is zero.
    if (form_value<Amount>(rows, own, row).is_zero()) {
        if (own_used)
            set_form_value(rows, own, value, row);
        if (other_used && form_value<Amount>(rows, other, row).is_zero())
            set_form_value(rows, other, value, row);
    }
    // The head's totals are summed from the columns just written, so they come last.
    if (state.type == EntryType::General)
        update_general_totals(state, head, rows);
}

ErrorCode open_instalment_window(JournalEditState& state, FormView& head) {
    if (!state.archive)
        return ok;
    DayNumber date = form_value<DayNumber>(head, "MODD"_cc);
    // Due dates run from the document date, or from the registration date while the document has
    // none.
    if (!date.is_set())
        date = form_value<DayNumber>(head, "MODT"_cc);
    Amount taxable, vat;
    if (state.type == EntryType::VatDocument || state.type == EntryType::EuDocument) {
        taxable = form_value<Amount>(head, "MOTM"_cc);
        vat = form_value<Amount>(head, "MOTV"_cc);
        // Only what the party pays is divided, so VAT that is not charged to it is taken off
        // first.
        subtract_amount_cur(
            uncharged_vat(state, form_value<Int16>(head, "MOGI"_cc).get(), form_value<Text<10>>(head, "MOCF"_cc), vat),
            vat);
    }
    InstalmentBlock& block = state.instalments;
    // With unchanged amounts the block is kept, and with it the dates confirmed earlier. With new
    // ones it is dropped and built again, and without a payment term its table stays empty.
    if (selected_half(block.taxable) != taxable || selected_half(block.vat) != vat) {
        block = InstalmentBlock{};
        block.taxable = fill_amount_pair_from_cur(taxable);
        block.vat = fill_amount_pair_from_cur(vat);
        if (state.payment_term)
            block.table = build_due_date_table(company_rules(), date, block.taxable, block.vat, *state.payment_term);
    }
    block.built = true;
    // The window works on this copy, and the block takes the result in take_confirmed_due_dates.
    // state.due_dates must already point to an object.
    PresetDueDates& shown = *state.due_dates;
    shown.taxable = block.taxable;
    shown.vat = block.vat;
    shown.total = block.sum;
    shown.instalments = block.table;
    shown.imbalance = block.spare;
    return open_preset_due_dates(state.due_dates, *state.archive);
}

void take_confirmed_due_dates(JournalEditState& state) {
    const PresetDueDates& shown = *state.due_dates;
    InstalmentBlock& block = state.instalments;
    block.table = shown.instalments;
    // The sum restarts from zero and is taken from the entries just accepted. The block's taxable
    // and vat stay, so reopening the window with the same amounts shows these dates again.
    block.sum = AmountPair{};
    for (const InstalmentEntry& entry : block.table)
        add_amount_pair(entry.amount, block.sum);
    block.built = true;
}
