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
    if (code.is_blank() || find(vat_register, VatRegisterKey::by_code, code).failed())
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

ErrorCode take(std::map<RecordId, DeferralInHand>& records, RecordId id, DeferralInHand*& hand) {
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

} // namespace

ErrorCode move_deferred_vat(const PostingGround& ground, const WholeEntry* old, const WholeEntry* now) {
    const std::int32_t number = (now ? now : old)->record.head.number.get();
    std::map<RecordId, DeferralInHand> records;

    if (!old && !(makes_record(now->record) || settles_record(now->record)))
        return ok;
    // What the stored entry made: its record, and its rows in others.
    RecordId linked = 0;
    if (old) {
        Scan<DBFDRecord> own(DeferredVatKey::by_journal_entry, number);
        if (own.next())
            linked = own.id();
        TRY(own.status());
    }
    std::vector<RecordId> masters;
    if (old) {
        Scan<DBRDRow> rows(DeferredVatRowKey::by_journal_entry, number);
        for (const DBRDRow& row : rows)
            masters.push_back(row.head.master.get());
        TRY(rows.status());
    }
    if (!linked && masters.empty() && !(now && (makes_record(now->record) || settles_record(now->record))))
        return ok;
    DeferralInHand* hand = nullptr;
    if (linked)
        TRY(take(records, linked, hand));
    for (const RecordId master : masters) {
        TRY(take(records, master, hand));
        std::erase_if(hand->deferral.rows, [&](const DBRDRow& row) { return row.journal_entry.get() == number; });
        hand->changed = true;
    }

    bool keeps_linked = false;
    if (now && makes_record(now->record)) {
        DBFDRecord wanted;
        if (linked) {
            DeferralInHand& own = records[linked];
            wanted = own.deferral.record;
            TRY(fill_record(ground, *now, wanted));
            if (!same_key(wanted, own.deferral.record) && !own.deferral.rows.empty())
                return msg::linked_record_has_other_rows;
            own.deferral.record = wanted;
            own.changed = keeps_linked = true;
        } else if (!(old && makes_record(old->record))) {
            // A record that the user unlinked from the stored entry stays his, and is not made again.
            TRY(fill_record(ground, *now, wanted));
            records[-1].deferral.record = wanted;
            records[-1].changed = true;
        }
    }
    if (linked && !keeps_linked && !records[linked].deferral.rows.empty())
        return msg::linked_record_has_other_rows;

    const bool had_rows = !masters.empty();
    if (now && settles_record(now->record) && !(old && settles_record(old->record) && !had_rows)) {
        const Amount vat = settled_vat(*now);
        if (!vat.is_zero()) {
            TRY(take(records, now->record.deferred_vat.get(), hand));
            DBRDRow& row = hand->deferral.rows.emplace_back();
            row.journal_entry = number;
            row.due_date = now->record.date;
            row.document_date = document_day(now->record);
            row.document_number = now->record.document_number;
            row.causal = now->record.causal;
            row.vat = fill_amount_pair_from_cur(ground.rules_of(now->record), vat);
            row.register_type = hand->deferral.record.register_type;
            hand->changed = true;
        }
    }

    for (auto& [id, in_hand] : records) {
        if (id == linked && !keeps_linked) {
            TRY(QRMKillArchFromRecID(DBFDRecord::archive_code, id));
            continue;
        }
        if (!in_hand.changed)
            continue;
        Request<DBFDRecord> request;
        request.options = journal_posting_options();
        static_cast<WholeDeferral&>(request) = in_hand.deferral;
        TRY(id < 0 ? request.insert() : request.update(id));
    }
    return ok;
}

} // namespace db
