// The open items that a journal entry makes (causal handling 2) or moves (handling 3 and 4). An update keeps the
// entry's items and the rows that others added to them; what the user unlinked is left alone and not made again.
#include "database/database.h"
#include "database/posting/common/stamped_code_cache.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_tables.h"
#include "records/rules/amounts.h"
#include "records/rules/instalments.h"
#include "records/rules/journal_rows.h"
#include "records/tables/tbpg.h"
#include "resources/ledger/journal.h"

#include <map>

namespace db {

namespace {

struct ItemKey {
    Text<6> party;
    Text<2> year;
    Text<10> document;

    friend auto operator<=>(const ItemKey&, const ItemKey&) = default;
};

ItemKey key_of(const DBPARecord& item) { return {item.party, item.year, item.document_number}; }

ItemKey key_of(const Text<6>& party, const Text<12>& reference) {
    const OpenItemReference split = split_open_item_reference(reference);
    return {party, split.year, split.document};
}

/// An item that the entry makes, with what it owes: a customer's net debit, a supplier's net credit.
struct WantedItem {
    ItemKey key;
    Amount owed;
    Amount taxable;
};

/// A row that the entry adds to an item: `owed` goes onto the item's balance.
struct WantedRow {
    ItemKey key;
    Amount owed;
    Text<24> description;
};

struct ItemPlan {
    std::vector<WantedItem> items;
    std::vector<WantedRow> rows;
    bool decreases = false; ///< handling 4: the rows are "-" rows
};

/// The row's side that names a customer or supplier: the credit when both do.
std::optional<bool> party_side(const DBRNRow& row) {
    if (is_party_code(row.credit.view()))
        return false;
    if (is_party_code(row.debit.view()))
        return true;
    return std::nullopt;
}

ErrorCode plan_general(const PostingGround& ground, const WholeEntry& entry, OpenItemHandling handling,
                       ItemPlan& plan) {
    const Text<2> year = short_year(document_day(entry.record));
    if (handling == OpenItemHandling::OpensItem) {
        std::map<Text<6>, Amount> owed;
        for (const DBRNRow& row : entry.rows)
            for (const Text<10>& side : {row.debit, row.credit})
                if (is_party_code(side.view()) && !is_integration_party(ground.fixed, party_of(side)))
                    owed.try_emplace(party_of(side));
        if (owed.empty())
            return msg::open_item_exists;
        for (auto& [party, amount] : owed) {
            Amount net;
            TRY(net_debit(entry, side_of(party), net));
            amount = owed_on(party, net);
            plan.items.push_back({{party, year, entry.record.document_number}, amount, amount});
        }
        return ok;
    }
    for (const DBRNRow& row : entry.rows) {
        const std::optional<bool> on_debit = party_side(row);
        if (!on_debit)
            continue;
        const Text<6> party = party_of(*on_debit ? row.debit : row.credit);
        if (is_integration_party(ground.fixed, party))
            continue;
        const Amount net = *on_debit ? row.debit_amount : -row.credit_amount;
        plan.rows.push_back({key_of(party, row.open_item), owed_on(party, net), row.description});
    }
    return ok;
}

ErrorCode plan_document(const PostingGround& ground, const WholeEntry& entry, OpenItemHandling handling,
                        ItemPlan& plan) {
    const Text<6> party = entry_party(entry);
    if (party.is_blank() || !is_party_code(party.view()))
        return handling == OpenItemHandling::OpensItem ? msg::open_item_exists : ok;
    if (is_integration_party(ground.fixed, party))
        return ok;
    Amount net;
    TRY(net_debit(entry, side_of(party), net));
    const Amount owed = owed_on(party, net);
    if (handling == OpenItemHandling::OpensItem) {
        Amount taxable;
        TRY(entry_taxable(entry, taxable));
        plan.items.push_back(
            {{party, short_year(document_day(entry.record)), entry.record.document_number}, owed, taxable});
        return ok;
    }
    const Text<24> description = entry.rows.empty() ? Text<24>() : entry.rows.front().description;
    plan.rows.push_back({key_of(party, entry_open_item(entry, party)), owed, description});
    return ok;
}

/// What the entry's causal does to open items today; only entries after the last take-over of open items make any.
ErrorCode plan_items(const PostingGround& ground, const WholeEntry& entry, ItemPlan& plan) {
    const DayNumber taken_over = ground.status.open_items_taken_over;
    if (taken_over.is_set() && entry.record.date <= taken_over)
        return ok;
    const std::optional<TBCCRecord> causal = journal_causal(entry.record.causal);
    if (!causal)
        return ok;
    const OpenItemHandling handling = causal->open_item_handling;
    if (handling != OpenItemHandling::OpensItem && handling != OpenItemHandling::Increases &&
        handling != OpenItemHandling::Decreases)
        return ok;
    plan.decreases = handling == OpenItemHandling::Decreases;
    return entry.record.type.get() == EntryType::General ? plan_general(ground, entry, handling, plan)
                                                         : plan_document(ground, entry, handling, plan);
}

/// An item in hand while the entry's postings are worked out, written once at the end.
struct ItemInHand {
    WholeItem item;
    bool is_linked = false; ///< made by this entry
    bool is_wanted = false; ///< made by the entry as it is now
    bool changed = false;
};

class ItemBook {
public:
    ItemBook(const PostingGround& ground, std::int32_t entry) : ground_(ground), entry_(entry) {}

    /// Rows of this entry, or of the collection that storing takes back before it.
    bool is_ours(const DBRPRow& row) const {
        const std::int32_t entry = row.journal_entry.get();
        return entry == entry_ || (ground_.collection_taken_back != 0 && entry == ground_.collection_taken_back);
    }

    /// The entry's own items and the items that hold its rows, without those rows.
    ErrorCode load_linked() {
        Scan<DBPARecord> items(OpenItemKey::by_journal_entry, entry_);
        while (items.next())
            TRY(take(items.id()).status);
        TRY(items.status());
        std::vector<RecordId> masters;
        for (const std::int32_t entry : {entry_, ground_.collection_taken_back}) {
            if (entry == 0)
                continue;
            Scan<DBRPRow> rows(OpenItemRowKey::by_journal_entry, entry);
            for (const DBRPRow& row : rows)
                masters.push_back(row.head.master.get());
            TRY(rows.status());
        }
        found_rows_ = !masters.empty();
        for (const RecordId master : masters) {
            const Taken taken = take(master);
            TRY(taken.status);
            ItemInHand& hand = *taken.hand;
            std::erase_if(hand.item.rows, [&](const DBRPRow& row) {
                const bool ours = is_ours(row);
                hand.changed |= ours;
                return ours;
            });
        }
        for (auto& [id, hand] : items_)
            hand.is_linked = hand.item.record.journal_entry.get() == entry_;
        return ok;
    }

    bool found_rows() const { return found_rows_; }

    ErrorCode make_items(const DBPNRecord& entry, const std::vector<WantedItem>& wanted, const ItemPlan* before) {
        // Each item keeps its identity: first the one of the same customer or supplier, then any other of the entry.
        std::vector<ItemInHand*> matched(wanted.size(), nullptr);
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if ((matched[i] = linked_of(wanted[i].key.party, true)))
                matched[i]->is_wanted = true;
        for (ItemInHand*& hand : matched)
            if (!hand && (hand = linked_of({}, false)))
                hand->is_wanted = true;
        // Items that the user unlinked from the stored entry stay his, and are not made again.
        std::ptrdiff_t unlinked = before ? std::ssize(before->items) - linked_count() : 0;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const WantedItem& item = wanted[i];
            ItemInHand* hand = matched[i];
            if (!hand) {
                if (unlinked-- > 0)
                    continue;
                TRY(refuse_taken_key(item.key, 0));
                hand = &items_[--next_new_];
            } else if (key_of(hand->item.record) != item.key) {
                if (has_other_rows(*hand))
                    return msg::linked_record_has_other_rows;
                TRY(refuse_taken_key(item.key, hand->item.record.head.number.get()));
            }
            hand->is_wanted = hand->changed = true;
            TRY(fill(entry, item, hand->item.record));
        }
        for (auto& [id, hand] : items_)
            if (hand.is_linked && !hand.is_wanted && has_other_rows(hand))
                return msg::linked_record_has_other_rows;
        return ok;
    }

    ErrorCode add_rows(const DBPNRecord& entry, const ItemPlan& plan) {
        const CompanyRules rules = ground_.rules_of(entry);
        for (const WantedRow& wanted : plan.rows) {
            ItemInHand* hand = nullptr;
            TRY(find_item(wanted.key, hand));
            DBRPRow& row = hand->item.rows.emplace_back();
            row.journal_entry = entry_;
            row.date = document_day(entry);
            row.document_number = entry.document_number;
            row.causal = entry.causal;
            row.amount = fill_amount_pair_from_cur(rules, plan.decreases ? -wanted.owed : wanted.owed);
            row.description = wanted.description;
            row.flags = plan.decreases ? OpenItemRowFlags::Decreases : OpenItemRowFlags{};
            hand->changed = true;
        }
        return ok;
    }

    ErrorCode write() {
        if (ground_.only_checks)
            return ok;
        for (auto& [id, hand] : items_) {
            if (hand.is_linked && !hand.is_wanted) {
                TRY(remove_item(id, hand.item));
                continue;
            }
            if (hand.changed)
                TRY(store_posted<DBPARecord>(id, hand.item));
        }
        return ok;
    }

private:
    struct Taken {
        ItemInHand* hand;
        ErrorCode status;
    };

    Taken take(RecordId id) {
        if (const auto found = items_.find(id); found != items_.end())
            return {&found->second, ok};
        Request<DBPARecord> request;
        const ErrorCode loaded = request.load(id);
        if (loaded.failed())
            return {nullptr, loaded};
        ItemInHand& hand = items_[id];
        hand.item = request;
        return {&hand, ok};
    }

    ItemInHand* linked_of(const Text<6>& party, bool same_party) {
        for (auto& [id, hand] : items_)
            if (hand.is_linked && !hand.is_wanted && (!same_party || hand.item.record.party == party))
                return &hand;
        return nullptr;
    }

    std::ptrdiff_t linked_count() const {
        return std::ranges::count_if(items_, [](const auto& item) { return item.second.is_linked; });
    }

    bool has_other_rows(const ItemInHand& hand) const { return !hand.item.rows.empty(); }

    ErrorCode refuse_taken_key(const ItemKey& key, RecordId own) {
        for (const auto& [id, hand] : items_)
            if (id != own && hand.is_wanted && key_of(hand.item.record) == key)
                return msg::open_item_exists;
        Scan<DBPARecord> same(OpenItemKey::by_document, key.party, key.year, key.document);
        while (same.next()) {
            const auto hand = items_.find(same.id());
            // An item of this entry that goes away, or takes another key, leaves its key free.
            if (same.id() != own && (hand == items_.end() || !hand->second.is_linked))
                return msg::open_item_exists;
        }
        return same.status();
    }

    ErrorCode find_item(const ItemKey& key, ItemInHand*& found) {
        for (auto& [id, hand] : items_)
            if ((hand.is_wanted || !hand.is_linked) && key_of(hand.item.record) == key)
                return (found = &hand), ok;
        DBPARecord item;
        const ErrorCode id = required(find(item, OpenItemKey::by_document, key.party, key.year, key.document));
        TRY(id == ER_NO_KEY ? msg::open_item_missing : id);
        const Taken taken = take(id.value());
        TRY(taken.status);
        found = taken.hand;
        return ok;
    }

    ErrorCode fill(const DBPNRecord& entry, const WantedItem& wanted, DBPARecord& item) const;

    const PostingGround& ground_;
    std::int32_t entry_;
    std::map<RecordId, ItemInHand> items_; ///< new items under negative ids
    RecordId next_new_ = 0;
    bool found_rows_ = false;
};

/// The due dates of a term with preset dates: the entry's own table, signed like the item, or else the term's.
void fill_instalments(const CompanyRules& rules, const DBPNRecord& entry, const TBPGRecord& term, DBPARecord& item) {
    const AccountCurrency currency = get_selected_year_currency(rules);
    const Amount owed = half_of(item.total, currency);
    Amount typed;
    for (const InstalmentEntry& instalment : entry.instalments)
        if (instalment.due.is_set())
            typed = sum_amounts(rules, typed, half_of(instalment.amount, currency));
    InstalmentTable table{};
    if (typed == owed || typed == -owed) {
        std::ranges::copy(entry.instalments, table.begin());
        if (typed != owed)
            for (InstalmentEntry& instalment : table)
                negate_amount_pair(instalment.amount);
    } else {
        const bool negative = owed.is_negative();
        AmountPair taxable = item.taxable, vat = item.vat;
        if (negative) {
            negate_amount_pair(taxable);
            negate_amount_pair(vat);
        }
        table = build_due_date_table(rules, item.document_date, taxable, vat, term);
        if (negative)
            for (InstalmentEntry& instalment : table)
                negate_amount_pair(instalment.amount);
    }
    // A slot without a due day is empty, whatever the table held there.
    for (InstalmentEntry& instalment : table)
        if (!instalment.due.is_set())
            instalment = {};
    std::ranges::copy(table, item.instalments.begin());
}

ErrorCode ItemBook::fill(const DBPNRecord& entry, const WantedItem& wanted, DBPARecord& item) const {
    const CompanyRules rules = ground_.rules_of(entry);
    item.party = wanted.key.party;
    item.year = wanted.key.year;
    item.document_number = wanted.key.document;
    item.document_date = document_day(entry);
    item.causal = entry.causal;
    item.payment_term = entry.payment_term;
    item.total = fill_amount_pair_from_cur(rules, wanted.owed);
    item.taxable = fill_amount_pair_from_cur(rules, wanted.taxable);
    item.vat = item.total;
    subtract_amount_pair(rules, item.taxable, item.vat);
    item.journal_entry = entry_;
    item.vat_protocol = entry.protocol;
    item.agent = entry.agent;
    item.payment_state = entry.payment_state.get() == PaymentState{} ? PaymentState::Normal : entry.payment_state.get();
    item.traceability = entry.traceability;
    item.due_date_source = DueDateSource::Computed;
    item.instalments = {};
    if (entry.payment_term.is_blank())
        return ok;
    // A failed read is not taken for an absent term.
    ErrorCode read_failure = ok;
    const std::optional<TBPGRecord> found =
        cached_code<TBPGRecord>(entry.payment_term.view(), [&]() -> std::optional<TBPGRecord> {
            TBPGRecord term;
            const ErrorOr<RecordId> id = db::find(term, PaymentTermKey::by_code, entry.payment_term);
            if (id.failed())
                read_failure = id.error();
            return id.succeeded() && id.value() != 0 ? std::optional(term) : std::nullopt;
        });
    TRY(read_failure);
    if (!found)
        return reads_status();
    const TBPGRecord& term = *found;
    item.due_date_source = due_date_source_of(term);
    if (item.due_date_source == DueDateSource::Preset) {
        fill_instalments(rules, entry, term, item);
    }
    return ok;
}

} // namespace

ErrorCode check_named_items(const PostingGround& ground, const WholeEntry& entry) {
    ItemPlan plan;
    const ErrorCode planned = plan_items(ground, entry, plan);
    // An item that cannot be made is refused later, in its own place.
    if (planned == msg::open_item_exists)
        return ok;
    TRY(planned);
    for (const WantedRow& row : plan.rows)
        if (!TRY_VALUE(exists(OpenItemKey::by_document, row.key.party, row.key.year, row.key.document)))
            return msg::open_item_missing;
    return ok;
}

ErrorCode move_open_items(const PostingGround& ground, const WholeEntry* old, const WholeEntry* now) {
    const WholeEntry& any = now ? *now : *old;
    ItemPlan before, after;
    // What the stored entry would make today only tells which of its items the user unlinked; it refuses nothing.
    if (old && plan_items(ground, *old, before).failed())
        before = {};
    if (now)
        TRY(plan_items(ground, *now, after));
    if (!old && after.items.empty() && after.rows.empty())
        return ok;
    ItemBook book(ground, any.record.head.number.get());
    // A new entry has made nothing yet.
    if (old)
        TRY(book.load_linked());
    if (now) {
        TRY(book.make_items(now->record, after.items, old ? &before : nullptr));
        // Rows that the user unlinked from the stored entry stay his, and none are added in their place.
        if (!(old && !before.rows.empty() && !book.found_rows()))
            TRY(book.add_rows(now->record, after));
    } else {
        TRY(book.make_items(any.record, {}, nullptr));
    }
    return book.write();
}

} // namespace db
