// Clearing the progressive figures of the account cards, the customers and suppliers and the VAT summaries. The
// journal is left as it is, so that a balance check afterwards finds the journal's amounts again.
#include "app/ledger/procedures/accounting_resets.h"

#include "app/ledger/journal/procedure_entries.h"
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/print/print_state.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbpi.h"
#include "resources/archives/rules.h"
#include "resources/ledger/year_resets.h"

#include <array>

namespace {

// Zeroes the running figures of up to three archives, and holds the day check and the
// print-then-write sequence used by procedures of this kind. run_accounting_resets asks the user
// and walks the table of archives; for each ticked one reset_archive_progressives picks the record
// type and reset_all rewrites the records. The overloads of is_reset and clear decide which
// records change and which fields are emptied. Each archive has its own transaction, so a failure
// in one does not undo another.
constexpr FourCharCode report_code = "AZZC"_cc;

void clear(DBSKRecord& account) {
    account.totals = {};
    account.openings = {};
}

void clear(DBCFRecord& party) {
    party.totals = {};
    party.openings = {};
    party.vat_lists = {};
}

/// The twelve amounts of the period and of the year; the settlement, the year and the later figures stay.
void clear(TBPIRecord& summary) {
    for (AmountPair* pair : {&summary.period_taxable, &summary.period_vat, &summary.period_non_deductible,
                             &summary.year_taxable, &summary.year_vat, &summary.year_non_deductible,
                             &summary.period_eu_taxable, &summary.year_eu_taxable, &summary.period_eu_self_invoiced,
                             &summary.period_out_of_scope, &summary.year_eu_self_invoiced, &summary.year_out_of_scope})
        *pair = {};
}

/// Only the sub-accounts carry figures of their own: groups and accounts are left as they are.
bool is_reset(const DBSKRecord& account) { return account.level.get() == AccountLevel::SubAccount; }
bool is_reset(const DBCFRecord&) { return true; }
bool is_reset(const TBPIRecord&) { return true; }

template <class Record, class Key>
ErrorCode reset_all(Key key, const std::function<void()>& step) {
    db::Transaction transaction;
    db::Scan<Record> records(key);
    for (Record& record : records) {
        // Called before the level test, because count_reset_records also counts the groups and
        // accounts that are skipped.
        if (step)
            step();
        if (!is_reset(record))
            continue;
        clear(record);
        TRY(db::put(record, records.id()));
    }
    // A scan cut short by an error also leaves the loop, so its status is checked before the
    // commit; otherwise a half-cleared archive would be committed.
    TRY(records.status());
    return transaction.commit();
}

struct ResetArchive {
    std::uint32_t group;
    FourCharCode archive;
};

// The order of this table is the order in which the archives are cleared.
constexpr std::array<ResetArchive, 3> archives = {{
    {reset_groups::account_cards, DBSKRecord::archive_code},
    {reset_groups::parties, DBCFRecord::archive_code},
    {reset_groups::vat_summaries, TBPIRecord::archive_code},
}};

} // namespace

ErrorCode reset_archive_progressives(FourCharCode archive, const std::function<void()>& step) {
    // Returns before the journal calls, so a reset of the VAT summaries leaves no entry there.
    if (archive == TBPIRecord::archive_code)
        return reset_all<TBPIRecord>(VatSummaryKey::by_register, step);
    // Needed because the choice below takes anything other than account cards as customers and
    // suppliers.
    if (archive != DBSKRecord::archive_code && archive != DBCFRecord::archive_code)
        return ER_BAD_CALL;
    const auto code = static_cast<std::int32_t>(code_value(archive));
    QRMAdd2Journal(report_code, journal_start, code);
    const ErrorCode result = archive == DBSKRecord::archive_code ? reset_all<DBSKRecord>(AccountKey::by_code, step)
                                                                 : reset_all<DBCFRecord>(PartyKey::by_code, step);
    // Written on failure too, with the error's value, or 0 after a success. Both entries stand
    // outside the transaction of reset_all.
    QRMAdd2Journal(report_code, journal_end, code, 0, result.failed() ? result.value() : 0);
    return result;
}

std::int32_t count_reset_records(std::uint32_t groups) {
    std::int32_t total = 0;
    for (const ResetArchive& reset : archives)
        if ((groups & reset.group) != 0)
            total += std::max(0, db::count(reset.archive).value());
    return total;
}

ErrorCode run_accounting_resets(std::uint32_t groups) {
    // Without any known bit, such as 0 or 8, the user is not even asked.
    if ((groups & (reset_groups::account_cards | reset_groups::parties | reset_groups::vat_summaries)) == 0)
        return ok;
    // A refusal returns ok, as it is not a failure.
    if (show_message_box(program_text("AZQU"_cc), 1, ButtonSet::NoYes) != 0)
        return ok;
    const std::int32_t total = count_reset_records(groups);
    ErrorCode first = ok;
    {
        ProgressBox progress(program_text("AZZC"_cc), std::max(1, total));
        // Runs on from one archive to the next: after 200 cards, the first of 50 parties is step
        // 201 of 250.
        std::int32_t n = 0;
        for (const ResetArchive& reset : archives) {
            if ((groups & reset.group) == 0)
                continue;
            const ErrorCode result = reset_archive_progressives(reset.archive, [&] { progress.step(++n); });
            if (result.failed()) {
                report_error(result, report_code, code_to_text(reset.archive));
                // Later failures are reported but do not replace the first one, which is the
                // result.
                if (first.succeeded())
                    first = result;
            }
        }
    }
    if (first.failed())
        (void)show_message_by_code(msg::resets_not_complete);
    return first;
}

ErrorCode check_day_in_working_year(const CompanyRules& rules, DayNumber day) {
    const DayRange year = rules.dates_of(rules.selected_year);
    // A day that is not set gets the same answer as one before the year. The first and last days
    // of the year are both accepted.
    if (!day.is_set() || day < year.first)
        return msg::day_before_fiscal_year;
    if (day > year.last)
        return msg::day_after_fiscal_year;
    return ok;
}

ClientStateScope::ClientStateScope(FourCharCode code) : declared_(declare_client_state(code).succeeded()) {}

ClientStateScope::~ClientStateScope() {
    // If the declaration failed, the state belongs to another operation and must not be cleared
    // here.
    if (declared_)
        clear_client_state();
}

ErrorCode write_after_print(FourCharCode report_code, ErrorCode not_written,
                            const std::function<ErrorCode(ProcedureEntryFailure&)>& write) {
    ProcedureEntryFailure failure;
    ErrorCode written = ok;
    {
        const ClientStateScope state(report_code);
        // When the state could not be declared, the write is not run and the result is
        // not_written.
        written = state.declared() ? write(failure) : not_written;
    }
    // Only now that the transaction has ended may a box wait for the user.
    tell_procedure_entry_failure(failure);
    if (written.failed()) {
        // The error itself is reported only if the write left no failure to tell above and did not
        // simply return not_written. The general message follows in every failed case.
        if (failure.code.succeeded() && written != not_written)
            report_error(written, report_code);
        (void)show_message_by_code(not_written);
    }
    return written;
}
