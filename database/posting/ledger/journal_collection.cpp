// The automatic collection: a document whose head names a collection causal is settled at once by a second entry,
// which moves what the document put on its customer or supplier (takings: on the cash) to or from the account of
// automatic collections. The two entries name each other, and the collection changes only with its document.
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_tables.h"
#include "records/ledger/dbsk.h"
#include "records/rules/journal_rows.h"
#include "resources/ledger/journal.h"

namespace db {

namespace {

bool may_have_collection(const DBPNRecord& entry) { return entry.type.get() != EntryType::General; }

/// The code on which the collection moves the document's amount.
Text<10> collected_code(const WholeEntry& entry) {
    const EntryType type = entry.record.type;
    if (type == EntryType::Takings || type == EntryType::DailyTakings)
        return entry.rows.empty() ? Text<10>() : entry.rows.front().debit;
    const Text<6> party = entry_party(entry);
    return party.is_blank() ? Text<10>() : side_of(party);
}

/// The item that the collection settles: the one the document made, else the one its rows name.
ErrorCode collected_item(const WholeEntry& entry, const Text<6>& party, Text<12>& reference) {
    Scan<DBPARecord> items(OpenItemKey::by_journal_entry, entry.record.head.number.get());
    for (const DBPARecord& item : items)
        if (item.party == party) {
            reference = open_item_reference(item.year, item.document_number);
            return items.status();
        }
    TRY(items.status());
    reference = entry_open_item(entry, party);
    return ok;
}

ErrorCode set_link(RecordId id, std::int32_t linked) {
    DBPNRecord entry;
    TRY(read(entry, id));
    if (entry.linked_entry.get() == linked)
        return ok;
    entry.linked_entry = linked;
    return put(entry, id);
}

/// What the document put on the collected code; zero when it has no collection.
ErrorCode collected_amount(const WholeEntry& parent, Text<10>& code, Amount& net) {
    net = {};
    code = collected_code(parent);
    if (!may_have_collection(parent.record) || parent.record.collection_causal.is_blank() || code.is_blank())
        return ok;
    return net_debit(parent, code, net);
}

ErrorCode check_collection_account(const PostingGround& ground) {
    const Text<10>& account = ground.fixed.collection_account;
    return account.is_blank() || !TRY_VALUE(exists(AccountKey::by_code, account)) ? msg::fixed_account_missing : ok;
}

} // namespace

std::int32_t collection_of(const DBPNRecord& entry) {
    return may_have_collection(entry) ? entry.linked_entry.get() : 0;
}

ErrorCode check_collection(const PostingGround& ground, const WholeEntry& parent) {
    Text<10> code;
    Amount net;
    TRY(collected_amount(parent, code, net));
    if (net.is_zero())
        return ok;
    // The collection is a general entry, which storing refuses without a causal of that type.
    const std::optional<TBCCRecord> causal = journal_causal(parent.record.collection_causal);
    if (!causal || !causal_fits_entry(EntryType::General, causal->type))
        return msg::causal_does_not_fit_form;
    return check_collection_account(ground);
}

ErrorCode take_back_collection(const PostingGround& ground, const WholeEntry& parent) {
    const std::int32_t id = parent.record.linked_entry.get();
    if (!may_have_collection(parent.record) || id == 0)
        return ok;
    Request<DBPNRecord> collection;
    const ErrorCode loaded = collection.load(id);
    if (loaded == ER_NO_KEY)
        return ok;
    TRY(loaded);
    if (collection.record.linked_entry.get() != parent.record.head.number.get())
        return ok;
    TRY(QRMKillArchFromRecID(DBPNRecord::archive_code, id));
    return move_entry(ground, &collection, nullptr);
}

ErrorCode make_collection(const PostingGround& ground, const WholeEntry& parent) {
    if (!may_have_collection(parent.record))
        return ok;
    const RecordId parent_id = parent.record.head.number.get();
    Text<10> code;
    Amount net;
    TRY(collected_amount(parent, code, net));
    if (net.is_zero())
        return parent.record.linked_entry.get() == 0 ? ok : set_link(parent_id, 0);
    TRY(check_collection_account(ground));
    const Text<10>& account = ground.fixed.collection_account;

    Request<DBPNRecord> collection;
    DBPNRecord& head = collection.record;
    head.type = EntryType::General;
    head.date = parent.record.date;
    head.causal = parent.record.collection_causal;
    head.document_number = parent.record.document_number;
    head.document_date = parent.record.document_date;
    head.flags = EntryFlags::General | EntryFlags::ByProcedure | (parent.record.flags.get() & EntryFlags::PreviousYear);
    // The number of the collection that an update took back is given to the one made again.
    if (const std::int32_t before = parent.record.linked_entry.get();
        before != 0 && !TRY_VALUE(exists(JournalEntryKey::by_number, before))) {
        head.head.number = before;
        collection.options.number = NumberChoice::Keep;
    }

    DBRNRow& row = collection.rows.emplace_back();
    // The books give the row its date, its year and the bits that it repeats from the head.
    row.debit = net.is_positive() ? account : code;
    row.credit = net.is_positive() ? code : account;
    row.debit_amount = row.credit_amount = net.abs();
    if (const std::optional<TBCCRecord> causal = journal_causal(head.causal))
        row.description = Text<24>(causal->journal_description.trimmed());
    if (is_party_code(code.view())) {
        row.party = party_of(code);
        TRY(collected_item(parent, row.party, row.open_item));
    }

    const RecordId id = TRY_VALUE(collection.insert());
    TRY(set_link(id, static_cast<std::int32_t>(parent_id)));
    return set_link(parent_id, static_cast<std::int32_t>(id));
}

} // namespace db
