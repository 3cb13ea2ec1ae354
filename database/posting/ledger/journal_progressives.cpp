// The progressive totals that a journal entry moves: those of each card its rows name, of the customers' and
// suppliers' control accounts, the opening amounts, and the customers' and suppliers' VAT-list totals.
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_tables.h"
#include "database/posting/ledger/progressives.h"
#include "database/read_batch.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/causals.h"
#include "records/rules/journal_rows.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <array>
#include <map>

namespace db {

namespace {

/// What a card's slot of one year receives.
struct SlotMove {
    Amount debit;
    Amount credit;
    DayNumber date; ///< the latest of the rows applied; rows taken back leave the date as it is
    bool touched = false;
};

/// A row that goes through the VAT-list totals of its customer or supplier, once.
struct VatListMove {
    const DBRNRow* row;
    const DBPNRecord* entry;
    int count; ///< 1 applies, -1 takes back
};

/// A party's VAT-list blocks: of the VAT year in progress and of the next one.
constexpr int vat_year_in_progress = 0;
constexpr int next_vat_year = 1;

struct CardMove {
    std::array<SlotMove, 2> years; ///< current, previous
    std::array<Amount, 2> opening; ///< net debit into the card's own opening amount
    bool moves_opening = false;
    std::vector<VatListMove> vat_lists;
};

using CardMoves = std::map<Text<10>, CardMove>;

bool moves_a_card(const Text<10>& code) { return !code.is_blank() && code.view().front() != '#'; }

ErrorCode add_side(CardMove& card, int year, const Amount& amount, bool is_debit, DayNumber date, int sign) {
    SlotMove& slot = card.years[year];
    Amount& total = is_debit ? slot.debit : slot.credit;
    TRY(sign > 0 ? add_checked(amount, total) : subtract_checked(amount, total));
    slot.touched = true;
    if (sign > 0 && date > slot.date)
        slot.date = date;
    return ok;
}

ErrorCode gather(const PostingGround& ground, const WholeEntry& entry, int sign, CardMoves& moves) {
    const Text<4>& opening_causal = ground.fixed.opening_causal;
    const bool opens = !opening_causal.is_blank() && entry.record.causal == opening_causal;
    for (const DBRNRow& row : entry.rows) {
        const int year = row.year_mark.get() == previous_year_mark ? previous_year_mark : current_year_mark;
        for (const bool is_debit : {true, false}) {
            const Text<10>& code = is_debit ? row.debit : row.credit;
            if (!moves_a_card(code))
                continue;
            const Amount& amount = is_debit ? row.debit_amount : row.credit_amount;
            CardMove& card = moves[code];
            TRY(add_side(card, year, amount, is_debit, entry.record.date, sign));
            if (opens) {
                card.moves_opening = true;
                TRY((is_debit == (sign > 0) ? add_checked : subtract_checked)(amount, card.opening[year]));
            }
        }
        if (has(row.flags, EntryRowFlags::VatRow) && !has(row.flags, EntryRowFlags::SkipsVatTotals) &&
            !row.party.is_blank())
            moves[side_of(row.party)].vat_lists.push_back({&row, &entry.record, sign});
    }
    return ok;
}

ErrorCode apply_slot(const SlotMove& move, ProgressiveTotals& slot) {
    if (!move.touched)
        return ok;
    TRY(add_checked(move.debit, slot.debit));
    TRY(add_checked(move.credit, slot.credit));
    if (move.date > slot.date)
        slot.date = move.date;
    return ok;
}

ErrorCode apply_slots(const CardMove& move, std::span<YearTotals, 2> totals) {
    for (int year = 0; year < 2; ++year)
        TRY(apply_slot(move.years[year], totals[year].latest));
    const ErrorCode balanced = balance_years(totals);
    return balanced == ER_RANGE ? msg::amount_overflow : balanced;
}

template <class Openings>
ErrorCode apply_openings(const CardMove& move, Openings& openings) {
    if (move.moves_opening)
        for (int year = 0; year < 2; ++year)
            TRY(add_checked(move.opening[year], openings[year].opening));
    return ok;
}

/// The block of the VAT year in progress, of the next year, or none, by the calendar year of the registration.
VatListTotals* vat_list_block(const PostingGround& ground, DBCFRecord& party, DayNumber date) {
    const int year = calendar_date(date).year;
    const int vat_year = ground.status.vat_year.get();
    if (year == vat_year)
        return &party.vat_lists[vat_year_in_progress].latest;
    if (year == vat_year + 1)
        return &party.vat_lists[next_vat_year].latest;
    return nullptr;
}

void apply_vat_list(const PostingGround& ground, const VatListMove& move, DBCFRecord& party) {
    VatListTotals* totals = vat_list_block(ground, party, move.entry->date);
    if (!totals)
        return;
    const std::optional<TBCCRecord> causal = journal_causal(move.entry->causal);
    const std::optional<TBAIRecord> vat_code = journal_vat_code(move.row->vat_code);
    const auto row_flags = static_cast<VatListCausalFlags>(static_cast<std::uint32_t>(move.row->flags.get()));
    accumulate_period_balances(ground.rules_of(*move.entry), move.row->taxable, move.row->vat,
                               document_day(*move.entry), causal ? causal->type.get() : CausalType{}, row_flags,
                               vat_code ? vat_code->list_kind.get() : VatListKind{}, *totals, move.count,
                               calendar_date(move.entry->date).year);
}

/// A customer's or supplier's control account: 1 to 5 of the fixed codes for customers, 6 to 10 for suppliers; a
/// number out of range means the first.
ErrorCode control_account(const PostingGround& ground, const DBCFRecord& party, Text<10>& code) {
    code = fixed_control_account(ground.fixed, control_account_position(party));
    return code.is_blank() ? msg::fixed_account_missing : ok;
}

ErrorCode merge_into_control(const CardMove& move, CardMove& control) {
    for (int year = 0; year < 2; ++year) {
        const SlotMove& from = move.years[year];
        if (!from.touched)
            continue;
        SlotMove& to = control.years[year];
        TRY(add_checked(from.debit, to.debit));
        TRY(add_checked(from.credit, to.credit));
        to.touched = true;
        if (from.date > to.date)
            to.date = from.date;
    }
    return ok;
}

ErrorCode move_party(const PostingGround& ground, const Text<10>& code, const CardMove& move, CardMoves& controls) {
    DBCFRecord party;
    const ErrorCode id = required(find(party, PartyKey::by_code, party_of(code)));
    TRY(id == ER_NO_KEY ? missing_code_error(DBCFRecord::archive_code) : id);
    TRY(apply_slots(move, party.totals));
    TRY(apply_openings(move, party.openings));
    for (const VatListMove& vat_list : move.vat_lists)
        apply_vat_list(ground, vat_list, party);
    if (std::ranges::any_of(move.years, &SlotMove::touched)) {
        Text<10> control;
        TRY(control_account(ground, party, control));
        TRY(merge_into_control(move, controls[control]));
    }
    return ground.only_checks ? ok : put(party, id.value());
}

ErrorCode move_account(const PostingGround& ground, const Text<10>& code, const CardMove& move, bool is_control) {
    DBSKRecord card;
    const ErrorCode id = required(find(card, AccountKey::by_code, code));
    if (id == ER_NO_KEY)
        return is_control ? msg::fixed_account_missing : missing_code_error(DBSKRecord::archive_code);
    TRY(id);
    TRY(apply_slots(move, card.totals));
    TRY(apply_openings(move, card.openings));
    return ground.only_checks ? ok : put(card, id.value());
}

/// The card of a row's side, as the postings and the checks find it.
void queue_card(ReadBatch& cards, const Text<10>& code) {
    if (!moves_a_card(code))
        return;
    const AccountCodeKind kind = classify_account_code(code.view());
    if (kind == AccountCodeKind::Customer || kind == AccountCodeKind::Supplier)
        cards.find(PartyKey::by_code, party_of(code));
    else if (kind == AccountCodeKind::SubAccount)
        cards.find(AccountKey::by_code, code);
}

} // namespace

ErrorCode read_entry_cards(const CompanyFixedData& fixed, const WholeEntry& entry) {
    ReadBatch cards;
    bool has_party = false;
    for (const DBRNRow& row : entry.rows) {
        queue_card(cards, row.debit);
        queue_card(cards, row.credit);
        if (!row.party.is_blank())
            cards.find(PartyKey::by_code, row.party);
        has_party =
            has_party || !row.party.is_blank() || is_party_code(row.debit.view()) || is_party_code(row.credit.view());
    }
    // A party moves one of the control accounts, which is known only once its card is read: all are few.
    constexpr int control_account_positions = 10;
    for (int position = 1; has_party && position <= control_account_positions; ++position)
        queue_card(cards, fixed_control_account(fixed, position));
    return cards.wait();
}

ErrorCode move_progressives(const PostingGround& ground, const WholeEntry* old, const WholeEntry* now) {
    CardMoves moves;
    if (old)
        TRY(gather(ground, *old, -1, moves));
    if (now)
        TRY(gather(ground, *now, 1, moves));

    // Every card is read in one wait, and then the control accounts of the parties in another.
    ReadBatch cards;
    for (const auto& [code, move] : moves)
        queue_card(cards, code);
    TRY(cards.wait());

    // The parties first: their control accounts follow them.
    CardMoves controls;
    for (const auto& [code, move] : moves) {
        const AccountCodeKind kind = classify_account_code(code.view());
        if (kind == AccountCodeKind::Customer || kind == AccountCodeKind::Supplier)
            TRY(move_party(ground, code, move, controls));
        else if (kind != AccountCodeKind::SubAccount)
            return msg::not_an_account_code;
    }
    for (const auto& [code, move] : moves)
        if (classify_account_code(code.view()) == AccountCodeKind::SubAccount && !controls.contains(code))
            TRY(move_account(ground, code, move, false));
    for (const auto& [code, move] : controls)
        cards.find(AccountKey::by_code, code);
    TRY(cards.wait());
    for (auto& [code, move] : controls) {
        // A control account named in a row as well is moved once, with both.
        if (const auto direct = moves.find(code); direct != moves.end()) {
            TRY(merge_into_control(direct->second, move));
            move.opening = direct->second.opening;
            move.moves_opening = direct->second.moves_opening;
        }
        TRY(move_account(ground, code, move, true));
    }
    return ok;
}

} // namespace db
