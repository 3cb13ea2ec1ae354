// How a side of a journal row takes part in the cost centres, how its list is built from a rule or from the row's
// stored allocation, and how the lists of an entry become its cost-centre movement.
#include "app/ledger/cost_centres/allocation.h"

#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/causals.h"

#include <new>

namespace {

bool distributes_by_card() { return session().status.cost_centre_mode.get() == CostCentreMode::Custom; }

std::optional<DBSKRecord> account_card(const Text<10>& account) {
    DBSKRecord card;
    if (account.is_blank() || db::value_or_reported(db::find(card, AccountKey::by_code, account)) == 0)
        return std::nullopt;
    return card;
}

/// The rule of the code, or the default of the side's kind; none when neither exists.
ErrorCode rule_or_default(const Text<10>& key, AllocationKind kind, std::optional<DBDRRecord>& rule) {
    TRY(read_allocation_rule(key, rule));
    if (rule)
        return ok;
    const CompanyFixedData& fixed = session().fixed_data;
    const Text<10> fallback = kind == AllocationKind::Costs ? fixed.costs_split : fixed.revenues_split;
    return read_allocation_rule(fallback, rule);
}

ErrorCode append_from_rule(std::vector<AllocationEntry>& list, const AllocationRequest& request, const Text<10>& key) {
    std::optional<DBDRRecord> rule;
    TRY(rule_or_default(key, request.kind, rule));
    if (!rule)
        return ok;
    // By card, every share goes to the row's own account, whatever the row says.
    const Text<10> account = distributes_by_card() ? Text<10>() : request.account;
    return append_rule_allocation(list, *rule, request.amount, account, request.date);
}

/// The row's own allocation, as stored with it: one share for each centre named.
void append_preset(std::vector<AllocationEntry>& list, const std::array<RowAllocation, 16>& preset,
                   const AllocationRequest& request) {
    for (const RowAllocation& slot : preset) {
        if (slot.cost_centre.is_blank())
            continue;
        AllocationEntry entry;
        init_allocation_entry(entry);
        entry.cost_centre = slot.cost_centre;
        entry.amount = slot.amount;
        entry.account = request.account;
        entry.period_start = request.date;
        entry.period_end = request.date;
        list.push_back(entry);
    }
}

} // namespace

AllocationKind account_allocation_kind(const Text<10>& account) {
    if (classify_account_code(account.trimmed()) != AccountCodeKind::SubAccount)
        return AllocationKind::None;
    if (distributes_by_card()) {
        const std::optional<DBSKRecord> card = account_card(account);
        return card && card->concerns_cost_centres.get() == YesNo::Yes ? AllocationKind::ByCard : AllocationKind::None;
    }
    const std::optional<DBSKRecord> group = account_card(Text<10>(copy_code_level(account.view(), 10, 1)));
    if (!group)
        return AllocationKind::None;
    switch (group->nature.get()) {
        case AccountNature::Costs: return AllocationKind::Costs;
        case AccountNature::Revenues: return AllocationKind::Revenues;
        default: return AllocationKind::None;
    }
}

ErrorCode allocate_to_cost_centres(AllocationList& list, const AllocationRequest& request,
                                   const ReplaceAllocationQuestion& ask) {
    Text<10> rule = request.rule;
    if (rule.is_blank() && !request.account.is_blank()) {
        DBSKRecord card;
        if (TRY_VALUE(db::find(card, AccountKey::by_code, request.account)) != 0)
            rule = card.cost_centre_split;
    }
    // A rule may be filed under the account's own code.
    const Text<10> key = rule.is_blank() ? request.account : rule;

    if (!list) {
        if (request.account.is_blank())
            return ok;
        try {
            list.emplace();
        } catch (const std::bad_alloc&) {
            // Without a list the side counts as covered, as one never allocated does.
            return ok;
        }
        if (request.preset && !(*request.preset)[0].cost_centre.is_blank()) {
            append_preset(*list, *request.preset, request);
            return ok;
        }
        return append_from_rule(*list, request, key);
    }
    if (request.account == request.previous_account && !request.force)
        return ok;
    if (!request.force && ask && !ask())
        return ok;
    if (!request.append)
        list->clear();
    return append_from_rule(*list, request, key);
}

void fill_dbmc_head_from_entry(DBMCRecord& head, ConstRecordDescriptor entry_head, std::int32_t entry_number,
                               std::int32_t movement_number, EntryType type) {
    head = DBMCRecord{};
    head.head.number = movement_number;
    head.journal_entry = entry_number;
    head.date = entry_field<DayNumber>(entry_head, "MODT"_cc);
    head.causal = entry_field<Text<4>>(entry_head, "MOCA"_cc);
    if (type != EntryType::Takings) {
        head.document_date = entry_field<DayNumber>(entry_head, "MODD"_cc);
        head.document_number = entry_field<Text<10>>(entry_head, "MOND"_cc);
    }
    if (type != EntryType::General) {
        head.protocol = entry_field<Int32>(entry_head, "MONP"_cc);
        head.party = entry_field<Text<6>>(entry_head, "MOCF"_cc);
    }
}

void append_dbrb_from_allocation(CostMovementDraft& movement, ConstRecordDescriptor journal_row,
                                 const AllocationEntry& entry, std::int32_t entry_number, int row_position,
                                 EntryType type, int side, CausalType causal_type) {
    DBRBRow row{};
    row.cost_centre = entry.cost_centre;
    row.account = entry.account;
    if (row.account.is_blank()) {
        const FourCharCode own = type != EntryType::General ? "RNCP"_cc : side == 1 ? "RNDA"_cc : "RNAV"_cc;
        row.account = entry_field<Text<10>>(journal_row, own);
    }
    // Costs and revenues go with opposite signs: by the row's side, or by the causal's sign for a document.
    bool negated = false;
    switch (type) {
        case EntryType::General: negated = distributes_by_card() ? side == 2 : side == 1; break;
        case EntryType::VatDocument:
        case EntryType::EuDocument: negated = is_causal_sign_negative(causal_type).value_or(false); break;
        default: break;
    }
    row.amount = negated ? -entry.amount : entry.amount;
    row.description = entry_field<Text<24>>(journal_row, "RNDE"_cc);
    row.journal_entry = entry_number;
    row.journal_row = static_cast<std::int16_t>(row_position);
    row.journal_side = static_cast<std::int16_t>(side);
    row.period_start = entry.period_start;
    row.period_end = entry.period_end;
    row.out_of_budget = static_cast<YesNo>(entry.out_of_budget.get());
    row.repeatable = static_cast<YesNo>(entry.repeatable.get());
    row.job = entry.job;
    try {
        movement.rows.push_back(row);
    } catch (const std::bad_alloc&) {
        // The movement goes without this row rather than not at all.
        report_error(ER_NO_MEMORY, "DTRS"_cc);
    }
}

ErrorCode write_cost_movement(const CostMovementDraft& movement, bool is_new, std::int32_t number) {
    if (movement.rows.empty())
        return ok;
    db::Request<DBMCRecord> request;
    if (!is_new) {
        DBMCRecord stored;
        if (const RecordId id = db::value_or_reported(db::find(stored, CostMovementKey::by_number, Int32(number))))
            TRY(request.load(id));
    }
    const bool replaces = request.id() != 0;
    request.record = movement.head;
    request.rows = movement.rows;
    if (!replaces)
        request.record.head.number = 0;
    // Checked first, so that a refusal leaves the stored movement as it was.
    const ErrorCode checked = replaces ? request.check_update() : request.check_insert();
    if (checked.failed() && !is_warning(checked)) {
        (void)show_message_by_code(checked);
        return checked;
    }
    const ErrorCode written = replaces ? request.update() : request.insert();
    if (written.failed() && !is_warning(written))
        (void)show_message_by_code(written);
    return written;
}
