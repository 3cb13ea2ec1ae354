// The prints of the bills portfolio: the list of bills and what it is run for (forms, bank files, payment), the
// situation of the company banks, and the presentation list; with the choice of the bills each takes and the marking
// of the bills a confirmed run went through.
#pragma once

#include "database/record_lock.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbef.h"
#include "records/rules/company_rules.h"
#include "resources/ledger/bill_prints.h"

#include <string>
#include <vector>

class DialogObject;
class ReportPrint;
struct FieldCall;

/// What a run of the portfolio window is for (`TIPO`).
enum class PortfolioKind : std::uint8_t {
    List = 1,         ///< "Lista Effetti"
    BankReceipts,     ///< "Stampa R.B.": the bank-receipt forms
    Drafts,           ///< "Stampa Tratte": the bill-of-exchange forms
    BankReceiptsFile, ///< "Generazione RiBa"
    Payment,          ///< "Pagamento Effetti": the bills to be marked as paid
    BanksSituation,   ///< "Sit.Banche Azienda"
    DirectDebitsFile, ///< "Generazione RID"
};

/// The order of the list of bills (`SORT`); the forms and files go by due date.
enum class BillOrder : std::uint8_t {
    Number = 1, ///< "Numero"
    DueDate,    ///< "Data di Scadenza"
    Customer,   ///< "Cliente"
};

/// The kinds of bills a run takes (`QTIP`), one bit for each `BillKind`.
constexpr std::uint32_t bill_kind_bit(BillKind kind) { return 1u << (static_cast<int>(kind) - 1); }
inline constexpr std::uint32_t all_bill_kinds = 15;

/// The portfolio window's options and its selection form.
struct PortfolioRunRequest {
    PortfolioRunData options{};
    PortfolioSelectionForm selection{};

    PortfolioKind kind() const { return static_cast<PortfolioKind>(options.kind); }
    BillOrder order() const { return static_cast<BillOrder>(options.order); }
};

/// The presentation window's kinds of bills and its form.
struct PresentationListRequest {
    std::uint32_t bills = all_bill_kinds;
    PresentationListForm list{};
};

// Which bills a run takes

/// Whether a run takes the bill by its ranges, company bank, state and kind. In the print dialog's diagnostic mode the
/// forms and the bank files also take bills already issued.
bool portfolio_takes_bill(const PortfolioRunRequest& request, const DBEFRecord& bill, bool diagnostic);
/// For the bank files: whether the bill's bank is of the chosen group, when one is given.
bool in_bank_group(const PortfolioRunRequest& request, const DBBARecord& bank);

/// The bills of a presentation list, in number order: issued, not yet presented, due by the last date, of the chosen
/// kinds and company bank. A bill that would take the list past its maximum is left out and the next are still
/// looked at.
class PresentationChoice {
public:
    /// The amounts are the halves of the selected year's currency.
    PresentationChoice(const PresentationListRequest& request, const CompanyRules& rules)
        : request_(request), rules_(rules) {}
    bool take(const DBEFRecord& bill);
    const Amount& total() const { return total_; }

private:
    const PresentationListRequest& request_;
    const CompanyRules& rules_;
    Amount total_{};
};

// The runs

void print_bills_portfolio(const PortfolioRunRequest& request);
void print_presentation_list(const PresentationListRequest& request);
/// The company banks with their credit lines, on the page the print is at; false when the user cancelled.
[[nodiscard]] bool print_company_banks_situation(ReportPrint& print);

/// The form band of a bill (`ROE2` for bank receipts, `ROE3` for bills of exchange), filled from the bill, its
/// customer, its bank and the company, with the amount in words.
void fill_bill_form(ReportPrint& print, FourCharCode band, const DBEFRecord& bill, const DBBARecord& bank,
                    const Text<25>& place_and_date);

/// The amount in words as the forms split it: two lines of 44 and 43 characters, the first ended by "-" when the text
/// goes on, the last by "#", which both forms print; and the whole text, up to 89 on a bank receipt and 52 on a bill
/// of exchange. Each ends with "#".
struct AmountWordLines {
    std::string first;
    std::string second;
    std::string whole;
};
AmountWordLines bank_receipt_word_lines(std::string_view words);
std::string draft_word_line(std::string_view words);

// Marking the bills

enum class BillUpdate { SetState, Delete };

/// A bill that kept its state, and why.
struct BillNotUpdated {
    std::int32_t number = 0;
    std::string reason;
};

/// Sets the flag on each bill, or deletes it, through the archive's rules, so that its customer's figures follow.
/// A bill that has gone is passed over; one that another workstation holds, or that could not be written, is left as
/// it was and named in the result.
std::vector<BillNotUpdated> update_selected_bills(const std::vector<std::int32_t>& numbers, BillState flag,
                                                  BillUpdate update);
/// Why a bill that the lock could not take was passed over: the workstation that holds it, when it is known.
std::string holder_of(const db::RecordLock& lock);
/// Tells the user of the bills that kept their state.
void tell_bills_not_updated(const std::vector<BillNotUpdated>& bills);

/// The field procedure of the presentation window's form: the company bank fills its description, presentation type
/// and town.
ErrorCode dist_form_proc(FieldCall& call);

void register_bill_prints();
