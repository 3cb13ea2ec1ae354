// The deferred VAT of a journal entry: an invoice with deferred or cash-basis VAT makes its record, and a collection
// or payment that settles it adds a row that takes its VAT off the record's balance.
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "records/rules/amounts.h"
#include "records/tables/tbrv.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/journal_postings.h"

#include <map>

namespace db {

namespace {

bool makes_record(const DBPNRecord& entry) {
    const EntryType type = entry.type;
    const VatHandling handling = entry.vat_handling;
    return (type == EntryType::VatDocument || type == EntryType::EuDocument) &&
           (handling == VatHandling::Deferred || handling == VatHandling::CashBasis);
}

bool settles_record(const DBPNRecord& entry) {
    const EntryType type = entry.type;
    const VatHandling handling = entry.vat_handling;
    return (type == EntryType::General || type == EntryType::VatDocument || type == EntryType::EuDocument) &&
           (handling == VatHandling::DeferredSettlement || handling == VatHandling::CashBasisSettlement) &&
           entry.deferred_vat.get() != 0;
}

/// The VAT that a settling entry takes off the record: a collection's own VAT, or, for a VAT document, minus what it
/// posts on the VAT account, so that a credit note lowers the balance and nets to zero in the settlement.
Amount settled_vat(const WholeEntry& entry) {
    return entry.record.type.get() == EntryType::General ? Amount(entry.record.vat) : -entry_deductible_vat(entry);
}

RegisterType register_type_of(const Text<2>& code) {
    TBRVRecord vat_register;
    if (code.is_blank() || value_or_reported(find(vat_register, VatRegisterKey::by_code, code)) == 0)
        return RegisterType{};
    return vat_register.type;
}

ErrorCode fill_record(const PostingGround& ground, const WholeEntry& entry, DBFDRecord& record) {
    const CompanyRules rules = ground.rules_of(entry.record);
    const DayNumber day = document_day(entry.record);
    record.party = entry_party(entry);
    record.year = short_year(day);
    record.document_number = entry.record.document_number;
    record.document_date = day;
    record.vat_date = entry.record.date;
    record.causal = entry.record.causal;
    record.vat_register = entry.record.vat_register;
    record.register_type = register_type_of(entry.record.vat_register);
    Amount taxable;
    TRY(entry_taxable(entry, taxable));
    record.taxable = fill_amount_pair_from_cur(rules, taxable);
    record.vat = fill_amount_pair_from_cur(rules, entry_deductible_vat(entry));
    record.journal_entry = entry.record.head.number.get();
    record.protocol = entry.record.protocol;
    record.kind =
        entry.record.vat_handling.get() == VatHandling::CashBasis ? DeferralKind::CashBasis : DeferralKind::Deferred;
    return ok;
}

bool same_key(const DBFDRecord& a, const DBFDRecord& b) {
    return a.party == b.party && a.year == b.year && a.document_number == b.document_number;
}

struct DeferralInHand {
    WholeDeferral deferral;
    bool changed = false;
};

/// The records in hand while the entry's postings are worked out, written once at the end; a new one is under
/// `new_record`.
using Deferrals = std::map<RecordId, DeferralInHand>;
constexpr RecordId new_record = -1;

ErrorCode take(Deferrals& records, RecordId id, DeferralInHand*& hand) {
    if (const auto found = records.find(id); found != records.end())
        return (hand = &found->second), ok;
    Request<DBFDRecord> request;
    const ErrorCode loaded = request.load(id);
    if (loaded == ER_NO_KEY)
        return msg::deferred_vat_missing;
    TRY(loaded);
    hand = &records[id];
    hand->deferral = request;
    return ok;
}

/// What the stored entry made: its own record, and its rows in others.
struct StoredLinks {
    RecordId own = 0;
    std::vector<RecordId> masters;
};

ErrorCode load_links(std::int32_t number, StoredLinks& links) {
    Scan<DBFDRecord> own(DeferredVatKey::by_journal_entry, number);
    if (own.next())
        links.own = own.id();
    TRY(own.status());
    Scan<DBRDRow> rows(DeferredVatRowKey::by_journal_entry, number);
    for (const DBRDRow& row : rows)
        links.masters.push_back(row.head.master.get());
    return rows.status();
}

/// Takes the linked records in hand, those that hold the entry's rows without those rows.
ErrorCode take_linked(const StoredLinks& links, std::int32_t number, Deferrals& records) {
    DeferralInHand* hand = nullptr;
    if (links.own)
        TRY(take(records, links.own, hand));
    for (const RecordId master : links.masters) {
        TRY(take(records, master, hand));
        std::erase_if(hand->deferral.rows, [&](const DBRDRow& row) { return row.journal_entry.get() == number; });
        hand->changed = true;
    }
    return ok;
}

/// The record of an entry that makes one: its own record filled again, or else a new one. `keeps_own` says whether
/// the own record stays.
ErrorCode place_record(const PostingGround& ground, const WholeEntry* old, const WholeEntry& now, RecordId own,
                       Deferrals& records, bool& keeps_own) {
    DBFDRecord wanted;
    if (own) {
        DeferralInHand& hand = records[own];
        wanted = hand.deferral.record;
        TRY(fill_record(ground, now, wanted));
        if (!same_key(wanted, hand.deferral.record) && !hand.deferral.rows.empty())
            return msg::linked_record_has_other_rows;
        hand.deferral.record = wanted;
        hand.changed = keeps_own = true;
        return ok;
    }
    // A record that the user unlinked from the stored entry stays his, and is not made again.
    if (old && makes_record(old->record))
        return ok;
    TRY(fill_record(ground, now, wanted));
    DeferralInHand& made = records[new_record];
    made.deferral.record = wanted;
    made.changed = true;
    return ok;
}

/// The row of a settling entry in the record that it settles; none for no VAT.
ErrorCode add_settling_row(const PostingGround& ground, const WholeEntry& now, std::int32_t number,
                           Deferrals& records) {
    const Amount vat = settled_vat(now);
    if (vat.is_zero())
        return ok;
    DeferralInHand* hand = nullptr;
    TRY(take(records, now.record.deferred_vat.get(), hand));
    DBRDRow& row = hand->deferral.rows.emplace_back();
    row.journal_entry = number;
    row.due_date = now.record.date;
    row.document_date = document_day(now.record);
    row.document_number = now.record.document_number;
    row.causal = now.record.causal;
    row.vat = fill_amount_pair_from_cur(ground.rules_of(now.record), vat);
    row.register_type = hand->deferral.record.register_type;
    hand->changed = true;
    return ok;
}

/// Removes the own record that the entry no longer makes, and writes the records that changed.
ErrorCode write_records(const Deferrals& records, RecordId own, bool keeps_own) {
    for (const auto& [id, in_hand] : records) {
        if (id == own && !keeps_own) {
            TRY(QRMKillArchFromRecID(DBFDRecord::archive_code, id));
            continue;
        }
        if (in_hand.changed)
            TRY(store_posted<DBFDRecord>(id, in_hand.deferral));
    }
    return ok;
}

} // namespace

ErrorCode move_deferred_vat(const PostingGround& ground, const WholeEntry* old, const WholeEntry* now) {
    const bool now_moves = now && (makes_record(now->record) || settles_record(now->record));
    if (!old && !now_moves)
        return ok;
    const std::int32_t number = (now ? now : old)->record.head.number.get();
    StoredLinks links;
    if (old)
        TRY(load_links(number, links));
    if (!links.own && links.masters.empty() && !now_moves)
        return ok;
    Deferrals records;
    TRY(take_linked(links, number, records));

    bool keeps_own = false;
    if (now && makes_record(now->record))
        TRY(place_record(ground, old, *now, links.own, records, keeps_own));
    if (links.own && !keeps_own && !records[links.own].deferral.rows.empty())
        return msg::linked_record_has_other_rows;
    // A row that the user unlinked from the stored entry stays unlinked, and none is added in its place.
    const bool row_unlinked = old && settles_record(old->record) && links.masters.empty();
    if (now && settles_record(now->record) && !row_unlinked)
        TRY(add_settling_row(ground, *now, number, records));

    return ground.only_checks ? ok : write_records(records, links.own, keeps_own);
}

} // namespace db
