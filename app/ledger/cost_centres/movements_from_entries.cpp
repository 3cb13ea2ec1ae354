/*
 * Builds the cost-centre movement of a stored journal entry, and writes or deletes it.
 * cost_movement_of_entry picks the head and row layouts by the entry's type and hands over to
 * movement_of, which copies the window's bytes, splits each row into its sides, has each cost or
 * revenue side allocated and gathers the shares in a draft. The generate functions write that
 * draft and leave the entry alone if this fails, while store_cost_movement_of_entry returns the
 * error to its caller. The journal descriptor must still hold the entry, with its number in the
 * window's head, because the draft is built from those bytes.
 */
#include "app/ledger/cost_centres/movements_from_entries.h"

#include "app/archives/amounts.h"
#include "app/archives/business_tables.h"
#include "app/archives/percentages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/errors.h"
#include "database/request.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbpn.h"
#include "records/rules/causals.h"
#include "records/tables/tbcc.h"

#include <cstring>
#include <vector>

namespace {

// Only the lowest bit switches cost centres on; the field's other bits are ignored here.
bool keeps_cost_centres() { return (session().status.uses_cost_centres.get() & 1) != 0; }

/// The row's sides with their accounts and amounts: both of a general row, the counter-account's of the others.
std::vector<EntrySide> sides_of(EntryType type, ConstRecordDescriptor row, CausalType causal) {
    // Both sides are returned even when an account is blank, so a caller that needs an account has
    // to test for it, as movement_of does.
    if (type == EntryType::General)
        return {{entry_field<Text<10>>(row, "RNDA"_cc), entry_side_amount(type, row, 1, causal), 1},
                {entry_field<Text<10>>(row, "RNAV"_cc), entry_side_amount(type, row, 2, causal), 2}};
    return {{entry_field<Text<10>>(row, "RNCP"_cc), entry_side_amount(type, row, 1, causal), 1}};
}

// The date that the allocation is asked for. Overloads choose it by head layout, so movement_of
// needs no branch: the document date, or for takings the entry's own date.
DayNumber share_date(const GeneralEntry& head) { return head.document_date; }
DayNumber share_date(const VatEntry& head) { return head.document_date; }
DayNumber share_date(const EuEntry& head) { return head.document_date; }
DayNumber share_date(const TakingsEntry& head) { return head.date; }

void set_protocol(VatEntry& head, std::int32_t protocol) { head.protocol = protocol; }
void set_protocol(EuEntry& head, std::int32_t protocol) { head.protocol = protocol; }
void set_protocol(TakingsEntry& head, std::int32_t protocol) { head.protocol = protocol; }
// Does nothing but has to exist: movement_of is compiled for general entries too, although its
// test on the type never reaches the call for them.
void set_protocol(GeneralEntry&, std::int32_t) {}

template <class Head, class Row>
ErrorCode movement_of(const ArchiveDesc& journal, EntryType type, bool use_row_settings,
                      std::optional<CostMovementDraft>& made) {
    // A record shorter than its layout gives no movement, since the copy below would read past its
    // end.
    if (journal.window.record.size() < sizeof(Head))
        return ok;
    Head head;
    std::memcpy(&head, journal.window.record.data(), sizeof head);
    const std::int32_t number = journal.window.head.number.get();
    // The start of cost-centre keeping is compared with the entry's own date, not with the
    // document date that share_date may give.
    if (!is_on_or_after_date(session().status.cost_centres_since, head.date))
        return ok;
    const std::optional<TBCCRecord> causal = find_tbcc(head.causal);
    const CausalType causal_type = causal ? causal->type.get() : CausalType::General;
    // The server numbers the protocol on insert: the movement takes it from the stored entry.
    if (type != EntryType::General) {
        DBPNRecord stored;
        // An entry not found under its number keeps the protocol of the window's record.
        if (TRY_VALUE(db::find(stored, JournalEntryKey::by_number, Int32(number))) != 0)
            set_protocol(head, stored.protocol.get());
    }

    CostMovementDraft movement;
    bool headed = false;
    // The row count is held to the whole rows in the buffer: with 5 rows in use but bytes for 3
    // and a half, 3 are read.
    const int rows = std::min(journal.window.rows_in_use, static_cast<int>(journal.window.rows.size() / sizeof(Row)));
    for (int position = 1; position <= rows; ++position) {
        const ByteView bytes = ByteView(journal.window.rows).subspan((position - 1) * sizeof(Row), sizeof(Row));
        Row row;
        std::memcpy(&row, bytes.data(), sizeof row);
        for (const EntrySide& side : sides_of(type, ConstRecordDescriptor(Row::layout(), bytes), causal_type)) {
            if (side.account.is_blank())
                continue;
            const AllocationKind kind = account_allocation_kind(side.account);
            if (kind == AllocationKind::None)
                continue;
            AllocationList list;
            // Both sides of a general row are asked with the same rule and preset, as the row has
            // one of each. The preset points into the local copy `row`, which outlives the call.
            const AllocationRequest request{
                .rule = use_row_settings ? row.split_rule : Text<10>(),
                .account = side.account,
                .amount = side.amount,
                .previous_account = side.account,
                .kind = kind,
                .preset = use_row_settings ? &row.allocations : nullptr,
                .date = share_date(head),
            };
            // A side without a rule or centre brings no rows; one whose rule could not be read fails the movement.
            TRY(allocate_to_cost_centres(list, request, {}));
            if (!list)
                continue;
            for (const AllocationEntry& entry : *list) {
                if (entry.cost_centre.is_blank())
                    continue;
                // The head is filled at the first share that names a centre, so an entry whose
                // sides all fall away gets no head and leaves `made` empty.
                if (!headed) {
                    fill_dbmc_head_from_entry(movement.head, ConstRecordDescriptor(Head::layout(), bytes_of(head)),
                                              number, 0, type);
                    headed = true;
                }
                append_dbrb_from_allocation(movement, ConstRecordDescriptor(Row::layout(), bytes), entry, number,
                                            position, type, side.side, causal_type);
            }
        }
    }
    if (!movement.rows.empty())
        made = std::move(movement);
    return ok;
}

// Unlike movement_of, this keeps sides with a blank account or one that takes no cost centre, so
// the result has two sides for each general row and one for each other row, in row order.
template <class Head, class Row>
std::vector<EntrySide> all_sides(const ArchiveDesc& journal) {
    std::vector<EntrySide> sides;
    if (journal.window.record.size() < sizeof(Head))
        return sides;
    Head head;
    std::memcpy(&head, journal.window.record.data(), sizeof head);
    const std::optional<TBCCRecord> causal = find_tbcc(head.causal);
    const int rows = std::min(journal.window.rows_in_use, static_cast<int>(journal.window.rows.size() / sizeof(Row)));
    const auto type = static_cast<EntryType>(journal.window.record_kind);
    for (int position = 0; position < rows; ++position) {
        const ConstRecordDescriptor row(Row::layout(),
                                        ByteView(journal.window.rows).subspan(position * sizeof(Row), sizeof(Row)));
        for (const EntrySide& side : sides_of(type, row, causal ? causal->type.get() : CausalType::General))
            sides.push_back(side);
    }
    return sides;
}

} // namespace

Amount entry_side_amount(EntryType type, ConstRecordDescriptor row, int side, CausalType causal) {
    switch (type) {
        case EntryType::General: return entry_field<Amount>(row, side == 2 ? "RNIA"_cc : "RNID"_cc);
        case EntryType::VatDocument:
        case EntryType::EuDocument: {
            Amount base = entry_field<Amount>(row, "RNIM"_cc);
            // A causal without a register side is an empty optional, which differs from the
            // purchases side: the taxable amount then stays alone. On a purchase of 100 for which
            // calc_vat_amount gives 22, the side amounts to 122.
            if (get_causal_register_side(causal) == std::optional<int>(purchases_register_side))
                add_amount_cur(
                    calc_vat_amount(entry_field<Text<4>>(row, "RNCI"_cc), entry_field<Amount>(row, "RNIV"_cc)), base);
            return base;
        }
        case EntryType::Takings: {
            const Amount gross = entry_field<Amount>(row, "RNII"_cc);
            // A code that is missing gives no rate, and the whole amount.
            const Percent rate = get_vat_rate(entry_field<Text<4>>(row, "RNCI"_cc));
            // Takes out the VAT that the gross amount includes: 122 at a rate of 22% holds 22 and
            // leaves 100.
            return diff_amounts(gross, calc_included_percent(rate, gross, get_selected_year_currency()));
        }
        case EntryType::DailyTakings: break;
    }
    return Amount{};
}

std::vector<EntrySide> entry_cost_sides(const ArchiveDesc& journal) {
    switch (static_cast<EntryType>(journal.window.record_kind)) {
        case EntryType::General: return all_sides<GeneralEntry, GeneralEntryRow>(journal);
        case EntryType::VatDocument: return all_sides<VatEntry, VatEntryRow>(journal);
        case EntryType::EuDocument: return all_sides<EuEntry, EuEntryRow>(journal);
        case EntryType::Takings: return all_sides<TakingsEntry, TakingsEntryRow>(journal);
        default: return {};
    }
}

ErrorCode cost_movement_of_entry(const ArchiveDesc& journal, bool use_row_settings,
                                 std::optional<CostMovementDraft>& movement) {
    // Emptied first, so that a draft left from an earlier call is never taken for this entry's on
    // the early returns.
    movement.reset();
    if (!keeps_cost_centres() || journal.code != DBPNRecord::archive_code)
        return ok;
    const auto type = static_cast<EntryType>(journal.window.record_kind);
    switch (type) {
        case EntryType::General:
            return movement_of<GeneralEntry, GeneralEntryRow>(journal, type, use_row_settings, movement);
        case EntryType::VatDocument:
            return movement_of<VatEntry, VatEntryRow>(journal, type, use_row_settings, movement);
        case EntryType::EuDocument: return movement_of<EuEntry, EuEntryRow>(journal, type, use_row_settings, movement);
        case EntryType::Takings:
            return movement_of<TakingsEntry, TakingsEntryRow>(journal, type, use_row_settings, movement);
        default: return ok;
    }
}

void generate_cost_movement_from_entry(const ArchiveDesc& journal, bool use_row_settings) {
    std::optional<CostMovementDraft> movement;
    // The entry stays stored: what kept it from its movement is told.
    if (const ErrorCode made = cost_movement_of_entry(journal, use_row_settings, movement); made.failed()) {
        // An engine failure is not reported here; whatever the kind of failure, nothing is
        // written.
        if (!is_engine_failure(made))
            report_error(made, "DTRS"_cc);
        return;
    }
    if (movement)
        (void)write_cost_movement(*movement, true, 0);
}

void generate_cost_movement_from_entry_plain(const ArchiveDesc& journal, bool use_row_settings) {
    generate_cost_movement_from_entry(journal, use_row_settings);
}

ErrorCode store_cost_movement_of_entry(const ArchiveDesc& journal, bool use_row_settings, bool* refused) {
    if (refused)
        *refused = false;
    std::optional<CostMovementDraft> movement;
    TRY(cost_movement_of_entry(journal, use_row_settings, movement));
    if (!movement)
        return ok;
    db::Request<DBMCRecord> request;
    request.record = movement->head;
    request.rows = movement->rows;
    // The check runs apart from the insert and before it, so that a refusal can be told from a
    // failed write.
    if (const ErrorCode checked = request.check_insert(); checked.failed()) {
        if (refused)
            *refused = true;
        return checked;
    }
    return request.insert();
}

ErrorCode delete_cost_movement_of_entry(std::int32_t entry) {
    DBMCRecord movement;
    const RecordId id = TRY_VALUE(db::find(movement, CostMovementKey::by_journal_entry, Int32(entry)));
    if (id == 0)
        return ok;
    const ErrorCode removed = db::remove<DBMCRecord>(id);
    // A removal answered with record_in_use is passed over and the caller goes on; other failures
    // are returned.
    return removed == record_in_use ? ok : removed;
}

void create_cost_centre_movements(const ArchiveDesc& journal, bool use_row_settings) {
    generate_cost_movement_from_entry(journal, use_row_settings);
}
