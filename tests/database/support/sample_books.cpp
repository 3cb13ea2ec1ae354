/*
 * Defines the rules of the sample archives and registers them in one definition, beside helpers
 * that build an entry and read a balance. An entry must have rows and a description, its rows take
 * its date, and posting moves each row's amount from the credit account to the debit account.
 * Transfers are converted to entries of kind 1 and back.
 */
#include "tests/database/support/sample_books.h"

#include "tests/database/support/sample/schema.h"

namespace sample {
namespace {

using db::RuleContext;
using WholeEntry = db::WithRows<Entry>;
using Movements = std::map<Text<10>, Amount>;

ErrorCode check_entry(const RuleContext&, const WholeEntry*, const WholeEntry& entry) {
    if (entry.rows.empty())
        return entry_has_no_rows;
    return entry.record.description.is_blank() ? entry_has_no_description : ok;
}

ErrorCode date_rows(const RuleContext&, const WholeEntry*, WholeEntry& entry) {
    for (EntryRow& row : entry.rows)
        row.date = entry.record.date;
    return ok;
}

ErrorCode move(DecimalView amount, Amount& from, Amount& to) {
    TRY(DNSubtract(ScaleRule::Larger, Rounding::Cut, amount, from));
    return DNAdd(ScaleRule::Larger, Rounding::Cut, amount, to);
}

// Takes the old rows back and applies the new ones, where a null side counts as no rows. Raising a
// row from 10 to 15 nets to 5 more on the debit account and 5 less on the credit account.
ErrorCode post_entry(const RuleContext&, const WholeEntry* old, const WholeEntry* now) {
    // Move gets two references into this map; std::map keeps the first valid when the second
    // lookup inserts.
    Movements movements;
    for (const EntryRow& row : old ? old->rows : std::span<const EntryRow>())
        TRY(move(row.amount, movements[row.debit], movements[row.credit]));
    for (const EntryRow& row : now ? now->rows : std::span<const EntryRow>())
        TRY(move(row.amount, movements[row.credit], movements[row.debit]));

    // Amounts are netted per code first, so each account is read and written once and its limit is
    // tested against the final balance.
    for (const auto& [code, amount] : movements) {
        Account account;
        const ErrorCode id = db::required(db::find(account, AccountKey::by_code, code));
        // An unknown code is reported as a missing code of the account archive, other errors as
        // they are.
        TRY(id == ER_NO_KEY ? missing_code_error(Account::archive_code) : id);
        TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, amount, account.balance));
        TRY(db::put(account, id.value()));
        // A zero limit means none, and a balance equal to the limit passes.
        if (!account.limit.is_zero() && account.balance > account.limit)
            return limit_exceeded;
    }
    return ok;
}

ErrorCode keep_if_moved(const RuleContext&, const db::WithRows<Account>& account) {
    return must(db::exists(EntryRowKey::by_account, account.record.code)) ? record_in_use : ok;
}

ErrorCode keep_if_not_settled(const RuleContext&, const db::WithRows<Account>& account) {
    return account.record.balance.is_zero() ? ok : account_has_balance;
}

ErrorCode transfer_to_entry(const RuleContext&, const db::WithRows<Transfer>& transfer, WholeEntry& entry) {
    entry.record.head = transfer.record.head;
    // The same kind under which the two conversions are registered.
    entry.record.kind = 1;
    entry.record.date = transfer.record.date;
    EntryRow& row = entry.rows.emplace_back();
    row.debit = transfer.record.debit;
    row.credit = transfer.record.credit;
    row.amount = transfer.record.amount;
    return ok;
}

ErrorCode entry_to_transfer(const RuleContext&, const WholeEntry& entry, db::WithRows<Transfer>& transfer) {
    // Needs at least one row, which check_entry demands of an entry; only the first row reaches
    // the transfer.
    const EntryRow& row = entry.rows.front();
    transfer.record = {entry.record.head, entry.record.date, row.debit, row.credit, row.amount};
    return ok;
}

} // namespace

db::Definition definition_with_rules() {
    db::Definition books{schema()};
    books.rules.check(check_entry);
    books.rules.prepare(date_rows);
    books.rules.post(post_entry);
    books.rules.convert(1, transfer_to_entry, entry_to_transfer);
    books.rules.may_delete(keep_if_moved);
    books.rules.may_delete(keep_if_not_settled);
    return books;
}

const db::Definition& definition() {
    // Built on the first call and shared by later ones.
    static const db::Definition books = definition_with_rules();
    return books;
}

db::Request<Entry> withdrawal(DecimalView amount, DayNumber date) {
    db::Request<Entry> entry;
    entry.record.date = date;
    entry.record.description = "Prelievo";
    EntryRow row;
    row.debit = "CASSA";
    row.credit = "BANCA";
    must(DNAdd(ScaleRule::Larger, Rounding::Cut, amount, row.amount));
    // The amount is per row, so a withdrawal of 100 moves 300 in all.
    entry.rows.assign(3, row);
    return entry;
}

Amount balance_of(std::string_view code) {
    Account account;
    must(db::required(db::find(account, AccountKey::by_code, code)));
    return account.balance;
}

} // namespace sample
