// The fees paid to payees: the fee forms' calculation, the number of the next fee, and the fees that a journal entry
// makes or dates.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbpm.h"
#include "records/rules/fee_calculation.h"
#include "records/tables/tbqc.h"

#include <cstdint>
#include <optional>
#include <vector>

struct DialogEvent;
class ProcedureTable;

/// The field procedures of a fee's instalment in the fees' window (form 2561) and of the fee that a journal entry
/// makes (form 2555): one calculation, which the two forms' rules set apart.
ErrorCode fee_field_proc(FieldCall& call);
ErrorCode gen_fee_field_proc(FieldCall& call);

/// The last fee number of the company's status, refreshed from the server, plus one.
std::int32_t next_fee_number();

/// The withholding causal and rate of those codes, and what the calculation takes of a causal; none for a blank code
/// or one that is missing.
std::optional<TBQCRecord> find_causal(const Text<4>& code);
std::optional<FeeCausalTerms> terms_of(const std::optional<TBQCRecord>& causal);
std::optional<Percent> find_rate(const Text<4>& code);

/// The INPS percentages that a fee's form shows, its causal's; nothing when the causal is missing.
void show_causal_inps_shares(FormView& view, const Text<4>& causal);

/// One fee of a payee as the payment dialog lists it: the date typed goes in when `pays` is set.
struct FeeToDate {
    Text<6> payee;
    std::int32_t number = 0;
    Text<10> document_number;
    DayNumber document_date;
    DayNumber payment_date;
    bool pays = false;
};

/// What the fees dialog works on: a fee to register, instalment by instalment, from a supplier's invoice; or the
/// payment dates of the payee's fees that a payment settles.
struct FeeGeneration {
    enum class Mode { Generate = 1, Pay = 2 };
    Mode mode = Mode::Generate;
    std::int32_t entry = 0;        ///< the journal entry's number
    std::uint32_t entry_flags = 0; ///< the withholding flag that the entry keeps once the dialog is accepted
    DBPMRecord fee{};              ///< the fee to register, with its payment term in `term`
    Text<8> term;
    AmountPair paid_amount;      ///< of a payment: what the entry's row pays
    std::vector<FeeToDate> fees; ///< of a payment: the payee's fees that have no payment date
};

/// Opens the fees dialog and waits until it is closed.
void run_fee_generation_dialog(const FeeGeneration& input);

/// Writes one fee registration for each instalment of the fee's payment term (one without a term), each through the
/// archive's check and store; a failure is reported and the next instalment follows. Then sets the entry's flags.
ErrorCode generate_fee_records(const DBPMRecord& fee, const Text<8>& term, std::int32_t entry, std::uint32_t flags);
/// Writes the payment date of each fee marked to be paid; then sets the entry's flags.
ErrorCode date_paid_fees(const std::vector<FeeToDate>& fees, std::int32_t entry, std::uint32_t flags);
/// The journal entry's withholding flags replaced by those given.
ErrorCode set_entry_fee_flags(std::int32_t entry, std::uint32_t flags);

/// The window procedure of the fees dialog, and its place in the procedure table.
ErrorCode fee_generation_dialog_proc(const DialogEvent& event);
void add_fees_procedures(ProcedureTable& procedures);
