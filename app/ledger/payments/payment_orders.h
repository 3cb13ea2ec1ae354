// The payment orders to suppliers ("Disposizioni di Pagamento"): the open instalments of supplier items due in a
// range, printed as a list or as an order to the bank, paid by one credit transfer to each supplier in the bank
// file and posted to the journal; and the proposals of window 1630, where items are suspended or made payable again.
#pragma once

#include "app/ledger/open_item_prints/open_item_prints.h"
#include "app/ledger/payments/cbi_transfers.h"
#include "framework/runtime/bytes.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/rules/company_rules.h"
#include "records/rules/due_list.h"
#include "records/tables/tbpg.h"
#include "resources/ledger/payments.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class ArchiveDesc;
class ProcedureTable;
struct DialogEvent;

/// Which payment types a run takes, against the one chosen in the pop-up `TIPO`.
enum class PaymentTypeMode : std::uint8_t { OnlyType = 1, ExceptType, AllTypes };
enum class PaymentForm : std::uint8_t { List = 1, Order };

/// The payment type of a term that the pop-up's entry (from 1) stands for; Cash for an entry outside it.
PaymentKind payment_kind_of_choice(int choice);
/// The state flags of the choice `STAT`: one keeps normal items, the other suspended ones; none passes every item,
/// both pass none.
namespace payment_state_flags {
inline constexpr std::uint32_t normal = 0x1;
inline constexpr std::uint32_t suspended = 0x2;
} // namespace payment_state_flags
bool passes_payment_state(std::uint32_t flags, PaymentState state);

/// The page's choices and its selection block, with the open ends closed.
struct PaymentSelection : DueRange {
    PaymentTypeMode mode = PaymentTypeMode::OnlyType;
    PaymentKind kind = PaymentKind::BankTransfer;
    std::uint32_t states = payment_state_flags::normal;
    bool cbi_file = false;
    bool entries = false;
    PaymentForm form = PaymentForm::List;
    Text<8> payment_term; ///< blank: any
    Text<6> company_bank;
    DayNumber execution;
    DayNumber value_date;
    DayNumber entry_date;
    ByteView conditions;

    bool passes_kind(PaymentKind term_kind) const;
};

PaymentSelection read_payment_selection(const PaymentOrdersData& data, const PaymentOrdersSelectionForm& block,
                                        ByteView conditions);

/// Adds to the list every supplier item that the selection takes, with its open instalments; `step` hears each item
/// read and stops the scan with false.
ErrorCode select_payment_items(const CompanyRules& rules, const PaymentSelection& selection, PaymentTerms& terms,
                               DueList& dues, const std::function<bool()>& step = {});

/// A supplier's name, account and branch, as the bands and window 1630 show them; blank what could not be found.
struct SupplierBank {
    Text<6> code;
    Text<40> name;
    Text<40> bank;
    Text<6> abi;
    Text<6> cab;
    Text<20> account;
    Text<1> check_letter;
};
SupplierBank supplier_bank(const Text<6>& code);

// What a run pays

/// One instalment printed, in print order.
struct PaymentLine {
    AmountPair amount; ///< what is still open on it
    Text<6> supplier;
    Text<2> year;
    Text<10> document;
    PaymentKind kind = PaymentKind::Cash; ///< of the item's payment term
    DayNumber document_date;
    Text<40> traceability;
};

/// A line with what the print shows of its instalment.
struct PaymentDueLine {
    PaymentLine line;
    DayNumber due;
    int instalment = 0;
    AmountPair instalment_amount;
    Text<8> payment_term;
};

/// The list read in due-date order within the selection's dates, each instalment with its item.
ErrorCode collect_payment_lines(DueList& dues, const PaymentSelection& selection, PaymentTerms& terms,
                                std::vector<PaymentDueLine>& lines);

inline constexpr std::size_t payment_description_length = 450;

/// The lines made into transfers: consecutive lines of one supplier are one transfer, stored only when its total is
/// positive. The lines of a transfer that is not stored are left out of what is paid when `pays_only_transfers`
/// (the bank file or the order to the bank), and their suppliers named.
struct PaymentTransfers {
    std::vector<CbiTransferEntry> entries;
    std::vector<PaymentLine> paid;
    std::vector<Text<6>> left_out;
};
PaymentTransfers group_payment_transfers(std::span<const PaymentLine> lines, bool pays_only_transfers);

/// What the entries are made with.
struct PaymentPostingGround {
    DayNumber date;
    Text<4> causal;
    Text<30> causal_description; ///< blank when the causal is missing
    Text<10> bank_account;
    bool previous_year = false;
    AccountCurrency currency = AccountCurrency::Euro; ///< of the year the entries go to
    int decimals = 2;                                 ///< of that currency's amounts
    /// The charges, when due: their causal, account and amount in that currency.
    Text<4> charges_causal;
    Text<10> charges_account;
    Amount charges;
};

struct PaymentEntry {
    DBPNRecord head{};
    std::vector<DBRNRow> rows;
};

/// The journal row's description: the causal's, cut to five characters when longer, the document number and its
/// date, in 24 characters.
Text<24> payment_row_description(std::string_view causal, const Text<10>& document, DayNumber date);
/// The payment entry: the supplier debited for each line against the bank for their sum.
PaymentEntry build_payment_entry(const PaymentPostingGround& ground, std::span<const PaymentLine> lines);
/// The charges entry, or none when no charges are due.
std::optional<PaymentEntry> build_charges_entry(const PaymentPostingGround& ground);

/// Writes the payment and its charges in one transaction: both or neither. A refusal has been shown, once the
/// transaction has ended.
ErrorCode post_payment_entries(const ArchiveDesc& journal, const PaymentEntry& payment,
                               const std::optional<PaymentEntry>& charges);

/// The entries of what the transfers pay, in the selected year's currency: the supplier rows against the company
/// bank's account for transfers (else the payments account), and the bank's charge for each transfer. A refusal
/// has been shown; nothing is then posted.
ErrorCode post_payment_orders(const CompanyRules& rules, const CompanyFixedData& fixed,
                              const PaymentSelection& selection, const PaymentTransfers& transfers);

/// The procedure page's "Accetta": prints, writes the file and posts, as the page's choices say.
void run_payment_orders(const PaymentOrdersData& data, const PaymentOrdersSelectionForm& block, ByteView conditions);

// Window 1630

/// One instalment that a run would pay, with the state its item has and the one the user chose.
struct PaymentProposal {
    std::int32_t item = 0; ///< its record id
    DayNumber due;
    Text<6> supplier;
    Text<10> document;
    DayNumber document_date;
    std::int32_t protocol = 0;
    Text<4> causal;
    Text<8> payment_term;
    int instalment = 0;
    AmountPair amount;
    PaymentState state = PaymentState::Normal;
    PaymentState chosen = PaymentState::Normal;
};

inline constexpr int proposals_per_page = 55;
/// As the window counts them: one more than the whole pages, so that 55 proposals make two.
inline int proposal_pages(std::size_t count) { return static_cast<int>(count) / proposals_per_page + 1; }

/// The due-date list read in due-date order, within the selection's dates, each instalment with its item's states.
ErrorCode collect_payment_proposals(DueList& dues, const PaymentSelection& selection,
                                    std::vector<PaymentProposal>& proposals);
/// The selection of a run, without printing, under a progress box.
ErrorCode build_payment_proposals(const PaymentSelection& selection, std::vector<PaymentProposal>& proposals);

/// The chosen state of each proposal that differs from the state read goes to its item and to the journal entry
/// that made it, both locked, in one transaction. An item or entry held by another workstation is left as it is and
/// its document named in `locked`. The number of items changed. `step` hears each proposal walked, from 1.
ErrorCode write_payment_states(std::span<const PaymentProposal> proposals, std::vector<std::string>& locked,
                               const std::function<void(int)>& step = {});

/// The page's "Aggiorna": builds the proposals and opens window 1630 on them.
void open_payment_update(const PaymentSelection& selection);
ErrorCode payment_orders_update_proc(const DialogEvent& event);

/// The procedure page `DPAG` and window 1630.
void register_payment_orders();
void add_payment_orders_procedures(ProcedureTable& procedures);
