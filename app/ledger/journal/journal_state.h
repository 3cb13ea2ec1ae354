// What the journal window keeps while an entry is shown, and the checks and proposals that its handler and the field
// procedures of its head and row forms share.
#pragma once

#include "app/ledger/cost_centres/allocation.h"
#include "app/ledger/cost_centres/distribution.h"
#include "app/ledger/open_items/preset_due_dates.h"
#include "app/shell/archive_desc.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/text.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbrv.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DialogObject;

/// Rows of a row form; a longer entry goes on in further row pages.
inline constexpr int journal_form_rows = 100;

/// The columns of a general row that mean its debit or its credit side.
enum class RowSide { None, Debit, Credit };

/// What a causal does to open items; a stored entry keeps its class when its causal changes.
enum class OpenItemClass : int { Unknown = 0, Without = 1, Opens = 2, Moves = 3 };

/// The instalment table that a VAT document carries, with the totals for which it was built.
struct InstalmentBlock {
    AmountPair taxable;
    AmountPair vat;
    AmountPair sum; ///< of the instalments' amounts
    std::array<InstalmentEntry, 12> table{};
    AmountPair spare;
    bool built = false;
};

/// How one row of the entry takes part in the cost centres: a general row by each of its two sides, the other types
/// by their counter-account alone.
struct RowCostState {
    /// General rows: 1 the debit side is allocated, 2 the credit side; the other types: 1 the row is.
    std::uint32_t flags = 0;
    AllocationKind debit_kind = AllocationKind::None;
    AllocationKind credit_kind = AllocationKind::None;
    AllocationKind row_kind = AllocationKind::None; ///< the counter-account's, for the types other than general
    AllocationList first_list;                      ///< the debit side, or the only side
    AllocationList second_list;                     ///< the credit side
    /// The account for which each list was built: another account typed in its place asks whether to rebuild it.
    std::array<Text<10>, 2> list_accounts;
};

/// Shared by the handler and the field procedures of one journal window, reset when another entry is started.
struct JournalEditState {
    ArchiveDesc* archive = nullptr;
    WindowId window = WindowId::None;
    DialogObject* dialog = nullptr;

    EntryType type = EntryType::General;
    /// Copies of the causal, register and payment term named by the entry; nullopt when none.
    std::optional<TBCCRecord> causal;
    std::optional<TBRVRecord> register_;
    std::optional<TBPGRecord> payment_term;

    /// Of the causal as the entry was loaded: the class of its open-item handling (open_item_kind_class) and its VAT
    /// handling; nullopt and -1 when it did not exist, Unknown and 0 for a new entry.
    std::optional<OpenItemClass> loaded_open_item_class = OpenItemClass::Unknown;
    int loaded_vat_handling = 0;

    DayNumber working_date;                    ///< proposed as a new entry's registration date
    DayNumber previous_date;                   ///< the registration date before the last change
    DayNumber distribution_date;               ///< handed to the cost-centre distribution
    int current_row = 0;                       ///< from 0, within the row page shown
    int current_column = 0;                    ///< from 1; 0 outside the rows
    std::array<Text<10>, 2> previous_accounts; ///< debit and credit (types 2 to 4: the counter-account first)

    InstalmentBlock instalments;
    /// What the due-dates dialog shows while it is open; shared with the dialog, which may outlive the window.
    std::shared_ptr<PresetDueDates> due_dates = std::make_shared<PresetDueDates>();
    /// The protocol typed before a save, to tell the user when the stored entry took another one.
    std::int32_t typed_protocol = 0;
    /// The head as it was read, in its type's layout: what no form shows goes back with it when the entry is stored.
    ByteVector loaded_record;

    /// The entry's flags as loaded, and those gathered from its rows (fixed assets, withholding on either side).
    EntryFlags loaded_flags = EntryFlags::None;
    EntryFlags gathered_flags = EntryFlags::None;

    /// Whether the user answered "Sì" to replacing a row's allocation since an account or the date was last
    /// committed, and whether the distribution dialog was opened for this entry.
    bool allocation_question_answered = false;
    bool distribution_opened = false;
    /// One for each row of the entry, over all its row pages, in the order of the rows.
    std::vector<RowCostState> row_costs;
    /// What the distribution dialog works on while it is open, and the row side that it divides.
    std::shared_ptr<CostDistribution> distribution;
    int distribution_row = -1;
    RowSide distribution_side = RowSide::None;
    /// The cost-centre movement of the entry loaded; 0 when it has none.
    std::int32_t cost_movement_number = 0;

    /// What a lock reason keeps from being changed (0: editable), with the option shown for it.
    ErrorCode lock_reason = ok;

    bool is_new() const;
    /// The session works on the previous fiscal year.
    bool on_previous_year() const;
};

/// The state of the journal's record window, which goes with the window.
JournalEditState& journal_state(ArchiveDesc& archive);

// Checks (journal_checks.cpp)

/// The class of a causal's open-item handling: none stored (0) or `None` make no item, `OpensItem` opens one,
/// `Increases` and `Decreases` move one; any other value is Unknown.
OpenItemClass open_item_kind_class(int open_item_handling);
/// Form kind 1 general, 2 VAT and EU documents, 3 takings. msg::causal_does_not_fit_form when the causal is missing
/// or does not fit.
ErrorCode check_causal_fits_form(const Text<4>& causal, int form_kind);
ErrorCode check_causal_class_kept(const JournalEditState& state, int open_item_handling);
ErrorCode check_deferred_kind_kept(const JournalEditState& state, int vat_handling);
/// -2043 for a code that is not an account, customer, supplier or "#"; -2044 for a control account.
ErrorCode check_row_account(const Text<10>& code);
/// The warning -4004 when the card posts only on the other side; `expected` 0 means the causal's own side.
ErrorCode check_account_side(const JournalEditState& state, const Text<10>& code, int expected);
/// -2067 unless a customer on the sales side, a supplier on the purchases side.
ErrorCode check_counterparty_kind(const JournalEditState& state, const Text<10>& code);
/// -2068 unless a free sub-account; then check_account_side(code, 0).
ErrorCode check_counter_account(const JournalEditState& state, const Text<10>& code);
/// The customer or supplier of an account code; none for any other code or a missing record.
std::optional<DBCFRecord> find_party(const Text<10>& code);
bool is_marked_supplier(const Text<10>& code);
/// 1 group, 2 account, 3 sub-account; 0 without a card.
int get_card_type(const Text<10>& code);
std::optional<TBRVRecord> read_vat_register(const Text<2>& code);
/// The payment term and the VAT code of that code: none for a blank code or one that is missing.
std::optional<TBPGRecord> find_payment_term(const Text<8>& code);
std::optional<TBAIRecord> find_vat_code(const Text<4>& code);
/// The causal's register side: 0 purchases, non-zero sales and takings; none without a causal.
std::optional<int> causal_register_side(const JournalEditState& state);

// Loading and collecting (journal_entry.cpp)

int next_entry_number();
void remember_entry_causal(JournalEditState& state, const Text<4>& causal);
void load_instalment_table(JournalEditState& state, const std::array<InstalmentEntry, 12>& table);
ErrorCode load_entry_into_forms(JournalEditState& state, ArchiveDesc& archive, bool duplicate);
ErrorCode collect_entry_from_forms(JournalEditState& state, ArchiveDesc& archive);

// Proposals and totals (journal_proposals.cpp); `head` and `rows` are the forms of the page shown.

void propose_rows_from_causal(JournalEditState& state, FormView& head, FormView& rows);
void propose_row_description(FormView& rows, std::string_view text);
void set_open_item_column_access(FormView& rows, bool protect, bool all_rows);
void update_general_totals(const JournalEditState& state, FormView& head, const FormView& rows);
void update_vat_totals(JournalEditState& state, FormView& head, const FormView& rows);
void update_takings_total(const JournalEditState& state, FormView& head, const FormView& rows);
void update_collection_causal_field(JournalEditState& state, FormView& head);
void apply_payment_term(JournalEditState& state, const Text<8>& term, const AmountPair& taxable, const AmountPair& vat,
                        DayNumber date);
void update_instalment_button(JournalEditState& state);
/// Type 3: the VAT of the row's taxable at its code's rate; the warning -4040 as the type-2 row notes it.
ErrorCode compute_row_vat(JournalEditState& state, FormView& rows, int row);
/// Type 3: the taxable in the accounting currency from the amount in the document's.
void convert_row_amount(JournalEditState& state, FormView& head, FormView& rows, int row);
/// The reference of a code's only open item, which is read into `item`; none when it has none or several, or when
/// the causal does not move open items.
std::optional<Text<12>> propose_open_item(const JournalEditState& state, const Text<10>& code, DBPARecord& item);
/// Sets the row's amount on that side from the item's amount, and the other side's when that is zero too.
void fill_row_amount(JournalEditState& state, FormView& head, FormView& rows, int row, const AmountPair& amount,
                     RowSide side);
/// Opens the instalments of a VAT document in the preset due-dates dialog.
ErrorCode open_instalment_window(JournalEditState& state, FormView& head);

// The head and row forms (journal_heads.cpp, journal_rows.cpp)

FieldProc journal_head_proc(JournalEditState& state, EntryType type);
/// None for the daily takings, which have no rows.
FieldProc journal_rows_proc(JournalEditState& state, EntryType type);
/// Shows a code's description and balance in the head: side 0 the debit (or counter-account), 1 the credit.
void show_account_summary(JournalEditState& state, FormView& head, const Text<10>& code, int side);
/// MOFD, and MOTV when asked, open to typing only for a causal that settles deferred VAT.
void set_deferred_vat_access(JournalEditState& state, FormView& head, bool with_amount);
/// Key 2 of the open items, and of the deferred-VAT records: the customer's or supplier's code of six characters, then
/// the reference of twelve (the document's year in two digits, its number).
std::string open_item_key(const Text<10>& party, const Text<12>& reference);
/// Links the deferred-VAT record of an open item's key to the entry, with its balance as MOTV unless number only.
void link_deferred_vat_item(JournalEditState& state, FormView& head, ByteView open_item_key, bool number_only);
