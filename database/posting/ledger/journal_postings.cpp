// The rules that carry a stored journal entry into the other archives, check what storing it would refuse, and keep
// the cards that the journal names; with the facts of an entry that the parts of the posting share.
#include "database/database.h"
#include "database/posting/ledger/accounts.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_rules.h"
#include "database/posting/ledger/journal_tables.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/journal_rows.h"
#include "resources/ledger/journal.h"

namespace db {

namespace {

constexpr std::string_view posting_mark = "PNPOST";

/// Ties a journal entry's postings to the request that stores or deletes it. The automatic collection is taken back
/// before its parent moves and made again after, so that it finds the parent's new open item.
ErrorCode post_entry(const RuleContext&, const WholeEntry* old, const WholeEntry* now) {
    PostingGround ground;
    TRY(load_posting_ground(ground));
    if (old)
        TRY(take_back_collection(ground, *old));
    TRY(move_entry(ground, old, now));
    return now ? make_collection(ground, *now) : ok;
}

/// The question before a deletion refuses what taking the entry back would: an open item or deferred VAT record that
/// holds the rows of others, or a card or control account that can no longer be found.
ErrorCode keep_entry_with_others_rows(const RuleContext&, const WholeEntry& stored) {
    PostingGround ground;
    TRY(load_posting_ground(ground));
    ground.only_checks = true;
    ground.collection_taken_back = collection_of(stored.record);
    return move_entry(ground, &stored, nullptr);
}

/// 1 when a company that sees the card has journal rows on its code or, for a customer or supplier, open items.
ErrorCode card_in_journal(FourCharCode archive, const Text<10>& code, bool with_items) {
    std::vector<int> companies;
    TRY(companies_seeing(archive, DBRNRow::archive_code, companies));
    const auto row_key = JournalRowKey::by_account(code);
    const auto item_key = OpenItemKey::by_document(party_of(code));
    for (const int company : companies) {
        for (const bool items : {false, true}) {
            if (items && !with_items)
                continue;
            ByteScan found(items ? DBPARecord::archive_code : DBRNRow::archive_code, 2,
                           items ? ByteView(item_key) : ByteView(row_key), Warehouse::Reference, company);
            ByteVector record(sizeof(DBPARecord));
            const bool is_used = found.next(record);
            TRY(found.status());
            if (is_used)
                return 1;
        }
    }
    return 0;
}

ErrorCode keep_party_in_journal(const RuleContext&, const WithRows<DBCFRecord>& party) {
    const int used = TRY_VALUE(card_in_journal(DBCFRecord::archive_code, side_of(party.record.code), true));
    return used ? msg::card_in_journal : ok;
}

ErrorCode keep_account_in_journal(const RuleContext&, const WithRows<DBSKRecord>& card) {
    if (card.record.level != AccountLevel::SubAccount)
        return ok;
    const int used = TRY_VALUE(card_in_journal(DBSKRecord::archive_code, card.record.code, false));
    return used ? msg::card_in_journal : ok;
}

} // namespace

ErrorCode record_has_movements(FourCharCode archive, RecordId id) {
    if (archive == DBCFRecord::archive_code) {
        DBCFRecord party;
        TRY(read(party, id));
        return card_in_journal(archive, side_of(party.code), true);
    }
    if (archive == DBSKRecord::archive_code) {
        DBSKRecord card;
        TRY(read(card, id));
        return card.level == AccountLevel::SubAccount ? card_in_journal(archive, card.code, false) : ErrorCode(0);
    }
    return 0;
}

void add_card_deletion_rules(Rules& rules) {
    rules.may_delete(keep_party_in_journal);
    rules.may_delete(keep_account_in_journal);
}

CompanyRules PostingGround::rules_of(const DBPNRecord& entry) const {
    CompanyRules of_entry = rules;
    of_entry.selected_year = year_of_entry(entry.flags.get());
    return of_entry;
}

ErrorCode load_posting_ground(PostingGround& ground) {
    TRY(journal_company_rules(ground.rules));
    // A company without fixed codes has none of their accounts, and an entry that needs one is refused for it.
    if (const ErrorCode fixed = journal_fixed_codes(ground.fixed); fixed != ER_NO_KEY)
        TRY(fixed);
    return read(ground.status, current_company());
}

RequestOptions journal_posting_options() { return marked_options(posting_mark); }

bool is_journal_posting(const RuleContext& context) { return context.carries(posting_mark); }

ErrorCode add_checked(DecimalView amount, Amount& total) {
    const ErrorCode result = DNAdd(ScaleRule::Larger, Rounding::Cut, amount, total);
    return result == ER_RANGE ? msg::amount_overflow : result;
}

ErrorCode subtract_checked(DecimalView amount, Amount& total) {
    const ErrorCode result = DNSubtract(ScaleRule::Larger, Rounding::Cut, amount, total);
    return result == ER_RANGE ? msg::amount_overflow : result;
}

Text<6> party_of(const Text<10>& side) { return Text<6>(side.trimmed()); }

Text<10> side_of(const Text<6>& party) { return Text<10>(party.trimmed()); }

DayNumber document_day(const DBPNRecord& entry) {
    return entry.document_date.is_set() ? entry.document_date : entry.date;
}

Text<2> short_year(DayNumber day) { return two_digit_year(day); }

ErrorCode net_debit(const WholeEntry& entry, const Text<10>& code, Amount& net) {
    net = {};
    for (const DBRNRow& row : entry.rows) {
        if (row.debit == code)
            TRY(add_checked(row.debit_amount, net));
        if (row.credit == code)
            TRY(subtract_checked(row.credit_amount, net));
    }
    return ok;
}

Amount owed_on(const Text<6>& party, const Amount& net_debit) {
    return classify_account_code(party.view()) == AccountCodeKind::Supplier ? -net_debit : net_debit;
}

Text<6> entry_party(const WholeEntry& entry) {
    for (const DBRNRow& row : entry.rows)
        if (!row.party.is_blank())
            return row.party;
    return {};
}

Text<12> entry_open_item(const WholeEntry& entry, const Text<6>& party) {
    const Text<10> side = side_of(party);
    for (const DBRNRow& row : entry.rows)
        if ((row.debit == side || row.credit == side) && !row.open_item.is_blank())
            return row.open_item;
    return {};
}

bool is_integration_party(const CompanyFixedData& fixed, const Text<6>& party) {
    for (const Text<6>& code : {fixed.eu_customer, fixed.reverse_charge_customer, fixed.self_invoice_customer})
        if (!code.is_blank() && code == party)
            return true;
    return false;
}

ErrorCode entry_taxable(const WholeEntry& entry, Amount& taxable) {
    taxable = {};
    for (const DBRNRow& row : entry.rows)
        if (has(row.flags, EntryRowFlags::VatRow))
            TRY(add_checked(row.taxable, taxable));
    return ok;
}

Amount entry_deductible_vat(const WholeEntry& entry) {
    const bool sales = has(entry.record.flags, EntryFlags::SalesSide);
    for (const DBRNRow& row : entry.rows)
        if (has(row.flags, EntryRowFlags::SkipsVatTotals) && !has(row.flags, EntryRowFlags::VatRow))
            return sales ? row.credit_amount : row.debit_amount;
    return {};
}

ErrorCode check_entry_postings(const PostingGround& loaded, const WholeEntry* old, const WholeEntry& sent) {
    PostingGround ground = loaded;
    ground.only_checks = true;
    if (old)
        ground.collection_taken_back = collection_of(old->record);
    WholeEntry now = sent;
    TRY(complete_entry_fields(now));
    // Nothing is written, so the parts run in the order in which their refusals are told.
    TRY(move_open_items(ground, old, &now));
    TRY(move_deferred_vat(ground, old, &now));
    TRY(move_progressives(ground, old, &now));
    return check_collection(ground, now);
}

ErrorCode move_entry(const PostingGround& ground, const WholeEntry* old, const WholeEntry* now) {
    TRY(move_progressives(ground, old, now));
    TRY(move_open_items(ground, old, now));
    return move_deferred_vat(ground, old, now);
}

void add_journal_postings(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::JournalPostings);
    rules.may_delete(keep_entry_with_others_rows);
    rules.post(post_entry);
    add_open_item_rules(rules);
    add_card_deletion_rules(rules);
}

} // namespace db
