// What the database keeps true of open items and deferred VAT, whoever writes them: an item's total and balance
// follow from its head and rows, and its customer's or supplier's exposure from the balances; a deferred-VAT record's
// balance follows from its rows. What a journal entry made is removed only with it.
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_tables.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/journal_rows.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <deque>
#include <map>

namespace db {

namespace {

/// The rows made by journal entries that a window's save leaves out (it did not see them, or they were past its last
/// row) stay: only their entry takes them away.
template <class Whole>
void keep_linked_rows(const Whole& stored, Whole& now) {
    std::map<std::int32_t, int> sent;
    for (const auto& row : now.rows)
        if (row.journal_entry.get() != 0)
            ++sent[row.journal_entry.get()];
    for (const auto& row : stored.rows) {
        const std::int32_t entry = row.journal_entry.get();
        if (entry == 0)
            continue;
        if (int& count = sent[entry]; count > 0)
            --count;
        else
            now.rows.push_back(row);
    }
}

/// An item's rows made by journal entries cannot be changed by hand, so a window's copy of one may only be older than
/// what its entry posted since: each such row is stored as posted, in the place the window gives it, and a row that
/// its entry took back meanwhile does not come back.
void keep_posted_item_rows(const WholeItem& stored, WholeItem& now) {
    std::map<std::int32_t, std::deque<DBRPRow>> posted;
    for (const DBRPRow& row : stored.rows)
        if (row.journal_entry.get() != 0)
            posted[row.journal_entry.get()].push_back(row);
    std::vector<DBRPRow> rows;
    for (const DBRPRow& row : now.rows) {
        const std::int32_t entry = row.journal_entry.get();
        if (entry == 0) {
            rows.push_back(row);
            continue;
        }
        const auto found = posted.find(entry);
        if (found == posted.end() || found->second.empty())
            continue;
        rows.push_back(found->second.front());
        found->second.pop_front();
    }
    for (const auto& [entry, left] : posted)
        rows.insert(rows.end(), left.begin(), left.end());
    now.rows = std::move(rows);
}

ErrorCode keep_item_rows(const RuleContext& context, const WholeItem* old, WholeItem& now) {
    if (old && !is_journal_posting(context))
        keep_posted_item_rows(*old, now);
    return ok;
}

ErrorCode keep_deferral_rows(const RuleContext& context, const WholeDeferral* old, WholeDeferral& now) {
    if (old && !is_journal_posting(context))
        keep_linked_rows(*old, now);
    return ok;
}

ErrorCode balance_item(const RuleContext&, const WholeItem*, WholeItem& now) {
    CompanyRules rules;
    TRY(journal_company_rules(rules));
    compute_item_balance(rules, now);
    return ok;
}

ErrorCode balance_deferral(const RuleContext&, const WholeDeferral*, WholeDeferral& now) {
    CompanyRules rules;
    TRY(journal_company_rules(rules));
    compute_deferral_balance(rules, now);
    return ok;
}

ErrorCode follow_exposure(const RuleContext&, const WholeItem* old, const WholeItem* now) {
    if (old && now && old->record.party == now->record.party) {
        CompanyRules rules;
        TRY(journal_company_rules(rules));
        AmountPair change = now->record.balance;
        subtract_amount_pair(rules, old->record.balance, change);
        return move_exposure(now->record.party, change, true);
    }
    if (old)
        TRY(move_exposure(old->record.party, old->record.balance, false));
    return now ? move_exposure(now->record.party, now->record.balance, true) : ok;
}

/// A request whose amounts are not decimals is refused before any total is worked out from them.
ErrorCode check_item_amounts(const RuleContext&, const WholeItem*, const WholeItem& now) {
    const DBPARecord& head = now.record;
    const bool is_sound =
        is_well_formed(head.taxable) && is_well_formed(head.vat) && is_well_formed(head.total) &&
        is_well_formed(head.balance) &&
        std::ranges::all_of(head.instalments, [](const InstalmentEntry& due) { return is_well_formed(due.amount); }) &&
        std::ranges::all_of(now.rows, [](const DBRPRow& row) { return is_well_formed(row.amount); });
    return is_sound ? ok : ER_BAD_CALL;
}

ErrorCode check_deferral_amounts(const RuleContext&, const WholeDeferral*, const WholeDeferral& now) {
    const DBFDRecord& head = now.record;
    const bool is_sound = is_well_formed(head.taxable) && is_well_formed(head.vat) && is_well_formed(head.balance) &&
                          std::ranges::all_of(now.rows, [](const DBRDRow& row) { return is_well_formed(row.vat); });
    return is_sound ? ok : ER_BAD_CALL;
}

ErrorCode keep_linked_item(const RuleContext&, const WholeItem& item) {
    return item.record.journal_entry.get() != 0 ? msg::record_made_by_journal : ok;
}

ErrorCode keep_linked_deferral(const RuleContext&, const WholeDeferral& deferral) {
    return deferral.record.journal_entry.get() != 0 ? msg::record_made_by_journal : ok;
}

} // namespace

void compute_item_balance(const CompanyRules& rules, WholeItem& item) {
    DBPARecord& head = item.record;
    head.total = head.taxable;
    add_amount_pair(rules, head.vat, head.total);
    head.balance = head.total;
    for (const DBRPRow& row : item.rows) {
        if (has(row.flags.get(), OpenItemRowFlags::Decreases))
            subtract_amount_pair(rules, row.amount, head.balance);
        else
            add_amount_pair(rules, row.amount, head.balance);
    }
}

void compute_deferral_balance(const CompanyRules& rules, WholeDeferral& deferral) {
    deferral.record.balance = deferral.record.vat;
    for (const DBRDRow& row : deferral.rows)
        subtract_amount_pair(rules, row.vat, deferral.record.balance);
}

ErrorCode move_party_figure(const Text<6>& party, AmountPair DBCFRecord::*figure, const AmountPair& amount, bool adds) {
    if (!is_amount_pair_nonzero(amount))
        return ok;
    DBCFRecord card;
    const ErrorCode id = required(find(card, PartyKey::by_code, party));
    // An item or a bill entered by hand may name a code that has no card: there is no figure to keep.
    if (id == ER_NO_KEY)
        return ok;
    TRY(id);
    CompanyRules rules;
    TRY(journal_company_rules(rules));
    if (adds)
        add_amount_pair(rules, amount, card.*figure);
    else
        subtract_amount_pair(rules, amount, card.*figure);
    return put(card, id.value());
}

ErrorCode remove_item(RecordId id, const WholeItem& item) {
    TRY(QRMKillArchFromRecID(DBPARecord::archive_code, id));
    return move_exposure(item.record.party, item.record.balance, false);
}

void add_open_item_rules(Rules& rules) {
    rules.check(check_item_amounts);
    rules.check(check_deferral_amounts);
    rules.prepare(keep_item_rows);
    rules.prepare(balance_item);
    rules.post(follow_exposure);
    rules.may_delete(keep_linked_item);
    rules.prepare(keep_deferral_rows);
    rules.prepare(balance_deferral);
    rules.may_delete(keep_linked_deferral);
}

} // namespace db
