// The sales utilities: the option windows of the sales statistics, of the generation and the deletion of the agents'
// commissions, of the assignment of bills to a company bank and of the check of the lots, each starting its run on
// "Accetta"; and the assignment of bills itself. The statistics, the commissions and the check of the lots come with
// later packages, through the hooks below: until one is installed, its window's command is not offered.
#pragma once

#include "app/ledger/bills/bill_prints.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbef.h"
#include "records/rules/company_rules.h"
#include "resources/sales/sales_utilities.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct DialogEvent;
class ProcedureTable;
struct RecordDescriptor;

// ---- The hooks of the later packages ----

/// A run of the sales statistics: the window's choices (groupings, ranking, detail, warehouse mode, goods, movement
/// kinds and document types), its selection form and the packed conditions of "Altre Opzioni" (empty: none).
using SalesStatisticsRun = std::function<void(const SalesStatisticsData& choices,
                                              const SalesStatisticsSelectionForm& selection, ByteView conditions)>;
/// The statistics of one level run while the second grouping is "Nessuno", those of two levels otherwise. Installing
/// them offers the command `STVE`.
void set_sales_statistics(SalesStatisticsRun one_level, SalesStatisticsRun two_level);

/// Where a generation of commissions takes the rates from (`FONT`).
enum class CommissionRateSource : std::uint8_t {
    Documents = 1, ///< "Doc.Fiscali": the rows' own rates
    Agents = 2,    ///< "Agenti": the document's agent's
    Articles = 4,  ///< "Articoli": the row's article's
};

struct CommissionGeneration {
    CommissionRateSource source = CommissionRateSource::Documents;
    DayNumber from{};
    DayNumber to{}; ///< none: open
};
using CommissionGenerationRun = std::function<void(const CommissionGeneration& generation)>;
/// Also offers the command `GEPR`, whose window proposes the day after the last generation's end.
void set_commission_generation(CommissionGenerationRun run);

/// Deletes the commissions dated up to the day.
using CommissionDeletionRun = std::function<void(DayNumber through)>;
/// Also offers the command `CLPR`, whose window proposes the day of the last definitive commissions list.
void set_commission_deletion(CommissionDeletionRun run);

/// Compares the lots' quantities with their movements, and in a definitive run writes the right ones.
using LotCheckRun = std::function<void(bool definitive)>;
/// Also offers the command `VERL`.
void set_lot_check(LotCheckRun run);

// ---- The assignment of bills to a company bank ----

/// The window's choices (`QTIP`, `TIEL`) and its form: the company bank, the presentation, the maximum amount and the
/// ranges of due date, number and customer.
struct BillAssignmentRequest {
    std::uint32_t kinds = all_bill_kinds;
    bool definitive = false;
    BillAssignmentForm form{};
    /// Straight to this tab-separated file, without the print dialog: unattended runs.
    std::string tab_separated_file;
};

/// A bill taken for the list, in the order it prints.
struct BillEntry {
    BillKind kind{};
    DayNumber due_date{};
    std::int32_t number = 0;
};
/// By kind, then due date, then number.
bool compare_bill_entries(const BillEntry& a, const BillEntry& b);

/// The bills a run takes, met in due-date order: open (neither paid nor unpaid), with no company bank yet, in the
/// ranges of the form, of the chosen kinds and passing the user's conditions. With a maximum, a bill that would take
/// the total past it is left out and the next ones are still looked at.
class BillAssignmentChoice {
public:
    /// The amounts are the halves of the selected year's currency.
    BillAssignmentChoice(const BillAssignmentRequest& request, ByteView conditions, const CompanyRules& rules)
        : request_(request), conditions_(conditions), rules_(rules) {}
    /// Whether the bill lies within the ranges, kinds, state and conditions, the maximum apart.
    bool matches(const DBEFRecord& bill) const;
    /// matches(), and the bill keeps the total within the maximum; a bill taken adds to the total.
    bool take(const DBEFRecord& bill);
    const Amount& total() const { return total_; }

private:
    const BillAssignmentRequest& request_;
    ByteView conditions_;
    const CompanyRules& rules_;
    Amount total_{};
};

/// What a definitive assignment did.
struct BillAssignment {
    std::vector<std::int32_t> assigned;
    /// Bills that changed, went or are held by another workstation since they were listed: left as they are.
    std::vector<BillNotUpdated> skipped;
};

/// Writes the company bank, today and the presentation of the form into each bill as it was listed, in one
/// transaction: a bill that is not as listed any more is skipped and named; a failure to write undoes them all.
ErrorOr<BillAssignment> assign_listed_bills(std::span<const DBEFRecord> listed, const BillAssignmentForm& form);

/// The whole command `ASEF`: the list of the bills taken, and in a definitive run, once the list has printed whole and
/// the user confirms, their assignment.
void assign_bills_to_bank(const BillAssignmentRequest& request, ByteView conditions);

/// Copy into the band the fields that it shares with the company bank, or the bank branch, of the code; nothing when
/// there is none.
void copy_company_bank_to_band(const Text<6>& code, RecordDescriptor band);
void copy_bank_branch_to_band(const Text<6>& code, RecordDescriptor band);

// ---- The windows ----

/// The one procedure of the five windows: the print windows' own.
ErrorCode sales_utilities_proc(const DialogEvent& event);

/// The window of the bills' assignment, and the others as their packages install them.
void register_sales_utilities();
void add_sales_utilities_procedures(ProcedureTable& procedures);
