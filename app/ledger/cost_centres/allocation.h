// How one side of a journal row is divided among cost centres: the shares of an allocation list, the rules that
// fill it, and the cost-centre movement that the lists of an entry make.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/stored.h"
#include "framework/runtime/text.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbdr.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbcc.h"

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <vector>

/// How a side of a row takes part in the cost centres: not at all, as a cost or a revenue by the kind of its
/// account's group, or as the account card asks (the company's mode "by card").
enum class AllocationKind : int { None = 0, Costs = 1, Revenues = 2, ByCard = 3 };

/// One cost centre's share of a side. Its first 76 bytes are a row of the distribution dialog's row form; the rest
/// keeps the period and flags as first proposed or loaded and as last accepted, and the job.
struct AllocationEntry {
    Text<16> cost_centre;   ///< CRCD
    Text<30> description;   ///< CRDE, of the cost centre
    Text<10> account;       ///< CRSK: blank for the row's own account
    Percent share;          ///< CRPE
    Amount amount;          ///< CRVA
    DayNumber period_start; ///< RBDI
    DayNumber period_end;   ///< RBDF
    Int16 out_of_budget;    ///< RBFB, YesNo
    Int16 repeatable;       ///< RBRI, YesNo
    DayNumber proposed_start;
    DayNumber proposed_end;
    DayNumber accepted_start;
    DayNumber accepted_end;
    Int16 proposed_out_of_budget;
    Int16 accepted_out_of_budget;
    Int16 proposed_repeatable;
    Int16 accepted_repeatable;
    Text<8> loaded_job;
    Text<8> job; ///< RBMM
};
static_assert(sizeof(AllocationEntry) == 108);
/// The part of an entry that the distribution dialog's row form shows.
inline constexpr std::size_t allocation_form_row_size = 76;

/// A side's list: none until the side is first allocated, then its entries in the order of the rule or the dialog.
using AllocationList = std::optional<std::vector<AllocationEntry>>;

/// Code, description and account blank, share and amount zero, no period, out of budget and repeatable "Sì".
void init_allocation_entry(AllocationEntry& entry);

/// The kind that a side's account gives under the company's mode: by the group's nature (costs, revenues) or, in the
/// mode by card, ByCard for a card that says it concerns cost centres. None for a code that is not a sub-account.
AllocationKind account_allocation_kind(const Text<10>& account);

/// The allocation rule of that code (key 2); none when missing or unreadable, a failed read reported.
std::optional<DBDRRecord> find_allocation_rule(const Text<10>& code);
/// The same, telling a failed read, which it returns, from a rule that is missing (`rule` empty).
ErrorCode read_allocation_rule(const Text<10>& code, std::optional<DBDRRecord>& rule);
/// The cost centre's description; none when the centre is missing.
std::optional<Text<40>> cost_centre_description(const Text<16>& code);

/// What `allocate_to_cost_centres` is asked to do for one side.
struct AllocationRequest {
    Text<10> rule;             ///< blank: the account card's rule, or the rule filed under the account's code
    Text<10> account;          ///< the side's account
    Amount amount;             ///< the side amount
    Text<10> previous_account; ///< the account last committed in that column
    AllocationKind kind = AllocationKind::None;
    /// A stored allocation of the row (its 16 centres and amounts), used in place of a rule when its first centre
    /// is filled; null for none.
    const std::array<RowAllocation, 16>* preset = nullptr;
    DayNumber date; ///< the document date kept for the distribution: every share's period
    bool force = false;
    bool append = false;
};
/// Asked before a side's list is rebuilt for another account; true rebuilds it. Empty: rebuilt without asking.
using ReplaceAllocationQuestion = std::function<bool()>;

/// Builds a side's list on its first allocation, or rebuilds it when the account changed (after the question) or
/// when forced; falls back on the company's default rule for the kind; an account without any rule gets an empty
/// list. A failed read of the account, its rule or the rule's rows is returned, not taken for a missing rule.
ErrorCode allocate_to_cost_centres(AllocationList& list, const AllocationRequest& request,
                                   const ReplaceAllocationQuestion& ask);
/// Appends one entry for each row of the rule, the amount divided by its shares; the rounding remainder goes to the
/// largest share (the first of equals). `account` blank for none; every share's period is `date`.
ErrorCode append_rule_allocation(std::vector<AllocationEntry>& list, const DBDRRecord& rule, const Amount& amount,
                                 const Text<10>& account, DayNumber date);
/// Divides the list again over a new amount by its shares; a share whose account is blank takes `counter_account`
/// when that is not blank.
void reapportion_allocation(std::vector<AllocationEntry>& list, const Amount& amount, const Text<10>& counter_account);
/// 0 when the side has no list or its amounts add up to `amount`, else the sign of their sum less `amount`.
int compare_allocation_total(const Amount& amount, const AllocationList& list);

/// The amount at that share, half up at the amounts' decimals; and the share of a part, cut at 2 decimals.
Amount percent_of_amount(const Amount& amount, const Percent& share);
Percent share_of_amount(const Amount& part, const Amount& whole);

/// A field of a record in the layout of an entry's type, by its code; zeros when the layout has no such field.
template <class Value>
Value entry_field(ConstRecordDescriptor record, FourCharCode code) {
    Value value{};
    ConstFieldRef field;
    if (FVFieldRef(field, record, code).succeeded() && field.bytes.size() >= sizeof value)
        std::memcpy(&value, field.bytes.data(), sizeof value);
    return value;
}

/// A cost-centre movement being built from a journal entry: its head and its rows, of any number.
struct CostMovementDraft {
    DBMCRecord head{};
    std::vector<DBRBRow> rows;
};

/// The movement's head from a journal entry's head in the layout of its type.
void fill_dbmc_head_from_entry(DBMCRecord& head, ConstRecordDescriptor entry_head, std::int32_t entry_number,
                               std::int32_t movement_number, EntryType type);
/// Appends the movement row of one share of a side: `journal_row` in the layout of the entry's type, `row_position`
/// from 1, `side` 1 debit and 2 credit (1 for the one side of types 2 to 4).
void append_dbrb_from_allocation(CostMovementDraft& movement, ConstRecordDescriptor journal_row,
                                 const AllocationEntry& entry, std::int32_t entry_number, int row_position,
                                 EntryType type, int side, CausalType causal_type);
/// Writes the movement with its rows, checked first: nothing when it has no rows. A movement that is not new
/// replaces the one of that number, and is written as new when there is none. Shows and returns a refusal.
ErrorCode write_cost_movement(const CostMovementDraft& movement, bool is_new, std::int32_t number);
