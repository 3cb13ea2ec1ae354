// The rebuild of the parties' VAT-list totals from the journal rows of a range.
#include "app/archives/program_helpers.h"
#include "app/fiscal/account_movements.h"
#include "app/fiscal/date_range.h"
#include "app/fiscal/vat_list/vat_list.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/rules/vat_list.h"
#include "records/tables/tbrv.h"
#include "resources/fiscal/vat_list.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

// Recomputes each party's totals from scratch and stores them. The outer scan goes through the
// parties by code; for each, VatListRebuild walks the journal rows of the current and then the
// previous fiscal year, opens each entry behind them once, and adds the rows that count to a fresh
// VatListFigures. The code tables last for the whole run, while the set of seen entries belongs to
// one party. The company's status is recorded last and only after a complete pass, because the
// print and the file take their year from it.
constexpr FourCharCode update_code = "AECF"_cc;
constexpr FourCharCode entry_missing = "AEC1"_cc;
constexpr FourCharCode causal_missing = "AEC2"_cc;

/// The records of a table by code, each read once a run. A failed read is a failure, never an absent code.
template <class Record, class Key>
class CodeTable {
public:
    explicit CodeTable(Key key) : key_(key) {}

    template <std::size_t N>
    ErrorOr<const Record*> find(const Text<N>& code) {
        const auto known = known_.find(std::string(code.view()));
        // A code already found to be absent is kept as an empty optional, so it too is answered
        // from memory, with null.
        if (known != known_.end())
            return known->second ? &*known->second : nullptr;
        Record record{};
        const ErrorOr<RecordId> found = db::find(record, key_, code);
        // The failure leaves before known_ is touched, so a later call for the same code tries the
        // database again.
        if (found.failed())
            return found.error();
        // The index operator creates an empty slot, which stays empty when the record id is 0;
        // that is how an absent code is remembered.
        auto& kept = known_[std::string(code.view())];
        if (found.value() != 0)
            kept = record;
        return kept ? &*kept : nullptr;
    }

private:
    Key key_;
    // Map nodes do not move when others are inserted, so a pointer returned by find() stays valid
    // as long as the table.
    std::map<std::string, std::optional<Record>> known_;
};

class VatListRebuild {
public:
    VatListRebuild(const VatListUpdate& update, const CompanyRules& rules) : update_(update), rules_(rules) {}

    /// The totals of one party from its rows of both fiscal years.
    ErrorCode party_figures(const DBCFRecord& party, VatListFigures& figures);

private:
    ErrorCode add_rows(const DBCFRecord& party, FiscalYear year, VatListFigures& figures);
    ErrorCode add_entry(const DBCFRecord& party, RecordId number, VatListFigures& figures);

    // Both are references: the update and the rules must outlive the rebuild, as the caller's
    // parameter and local do.
    const VatListUpdate& update_;
    const CompanyRules& rules_;
    CodeTable<TBCCRecord, decltype(AccountingCausalKey::by_code)> causals_{AccountingCausalKey::by_code};
    CodeTable<TBRVRecord, decltype(VatRegisterKey::by_code)> registers_{VatRegisterKey::by_code};
    CodeTable<TBAIRecord, decltype(VatCodeKey::by_code)> vat_codes_{VatCodeKey::by_code};
    // The entries already taken for the party at hand.
    std::set<RecordId> seen_;
    std::vector<DBRNRow> rows_;
};

ErrorCode VatListRebuild::party_figures(const DBCFRecord& party, VatListFigures& figures) {
    figures = {};
    // The set is emptied for each party because one entry may carry rows of several, and each of
    // them has to read it for itself. It is not emptied between the two years, so an entry met in
    // both is added once.
    seen_.clear();
    // The range bounds the rows of either year alike: a registration of the previous fiscal year that falls before
    // the first day is no more taken than one of the current year.
    TRY(add_rows(party, FiscalYear::Current, figures));
    return add_rows(party, FiscalYear::Previous, figures);
}

ErrorCode VatListRebuild::add_rows(const DBCFRecord& party, FiscalYear year, VatListFigures& figures) {
    db::Scan<DBRNRow> rows(JournalRowKey::by_account,
                           account_rows_range(Text<10>(party.code.view()), year, update_.from, update_.to));
    while (const DBRNRow* row = rows.next()) {
        // An entry with several rows on the party is read once.
        if (!seen_.insert(row->head.master).second)
            continue;
        // The scan's row serves only to find the entry: add_entry reads all its rows again. An
        // entry with three rows on the party thus makes one call, not three.
        if (const ErrorCode added = add_entry(party, row->head.master, figures); added.failed()) {
            (void)rows.status();
            return added;
        }
    }
    return rows.status();
}

ErrorCode VatListRebuild::add_entry(const DBCFRecord& party, RecordId number, VatListFigures& figures) {
    DBPNRecord entry;
    const ErrorCode read = db::read(entry, number);
    // A row whose entry is gone is logged and skipped with ok, so it does not stop the run; any
    // other read failure is passed up by the next TRY and ends the rebuild.
    if (read == ER_NO_KEY) {
        QRMAdd_Internal_Err(entry_missing, read, static_cast<std::int32_t>(number));
        return ok;
    }
    TRY(read);
    const TBCCRecord* causal = TRY_VALUE(causals_.find(entry.causal));
    // An absent causal is treated like a missing entry, logged and skipped, whereas a failed
    // lookup has already returned.
    if (!causal) {
        QRMAdd_Internal_Err(causal_missing, ER_NO_KEY, static_cast<std::int32_t>(number));
        return ok;
    }
    // An absent register is no error here: only whether it was found goes into the test of the
    // entry.
    const TBRVRecord* vat_register = TRY_VALUE(registers_.find(entry.vat_register));
    if (!entry_adds_to_vat_lists(entry, *causal, vat_register != nullptr))
        return ok;
    TRY(db::read_rows(rows_, number));
    for (const DBRNRow& row : rows_) {
        // The rows are those of the whole entry, so the ones that name another party, or none, are
        // left out of this party's figures.
        if (!row_counts_in_vat_list(row) || row.party != party.code)
            continue;
        // An absent VAT code is not logged: the null goes on to vat_list_reference, which must
        // accept it.
        const TBAIRecord* code = TRY_VALUE(vat_codes_.find(row.vat_code));
        add_row_to_cf_vat_list(rules_, update_.year, entry, row, vat_list_reference(code), figures);
    }
    return ok;
}

int record_count(FourCharCode archive) {
    const ErrorCode counted = db::count(archive);
    return counted.succeeded() ? static_cast<int>(counted.value()) : 0;
}

/// Only the twelve totals are written, so that what the journal posts to the party meanwhile stays.
ErrorCode write_figures(RecordId id, const VatListFigures& figures) {
    return db::modify<DBCFRecord>(id, [&](DBCFRecord& party) { set_vat_list_figures(party, figures); });
}

void tell_not_written(const DBCFRecord& party, ErrorCode error) {
    // The temporary string lives until the end of the full expression, so its characters are still
    // there when TXFormat reads them.
    QRMAdd_Internal_Err(update_code, error, 0,
                        TXFormat("agg. dati elenco cf - %.6s - error = %d", std::string(party.code.view()).c_str(),
                                 static_cast<int>(error.value())));
    report_error_some(error);
}

/// The company's status records the list's year, the last day analysed and the day of the rebuild.
ErrorCode record_rebuild(const VatListUpdate& update) {
    SystemStatus& status = session().status;
    // The status is refreshed before it is changed because the record is written back whole: a
    // stale copy would undo what others have stored in it since.
    TRY(QRMUpdate_Local_Systatus(status));
    status.vat_lists_year = static_cast<std::int16_t>(update.year);
    status.vat_lists_analysed_to = update.to;
    status.vat_lists_updated = DTToday();
    return QRMWrite_Systatus(status);
}

} // namespace

ErrorCode check_vat_list_update(const VatListUpdate& update) {
    if (update.year <= 0)
        return msg::vat_list_year_missing;
    // Unset days are refused first, so check_date_range compares only days that are set.
    if (!update.from.is_set() || !update.to.is_set())
        return msg::date_range_wrong;
    return check_date_range(update.from, update.to);
}

VatListUpdateOutcome update_cf_vat_list_totals(const VatListUpdate& update) {
    VatListUpdateOutcome outcome;
    // The window makes the same check when a field is left; repeating it here covers every caller,
    // and a refusal returns before the journal or any party is touched.
    if (const ErrorCode refused = check_vat_list_update(update); refused.failed()) {
        (void)show_message_by_code(refused);
        outcome.result = refused;
        return outcome;
    }
    ProgressWindow progress;
    // A progress window that does not start counts as a cancel: the result stays ok, and the flag
    // alone tells the caller that nothing was done.
    if (!progress.start(program_text(update_code), std::max(1, record_count(DBCFRecord::archive_code)))) {
        outcome.cancelled = true;
        return outcome;
    }
    // From here to the closing mark the code leaves the loop with break and never returns, so each
    // start in the journal gets its end.
    QRMAdd2Journal(update_code, journal_start, update.year);
    const CompanyRules rules = company_rules();
    VatListRebuild rebuild(update, rules);
    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    while (const DBCFRecord* party = parties.next()) {
        // The party is counted before the cancel is looked at: a cancel seen at the 41st gives
        // parties = 41 with 40 handled. Totals written before it stay written.
        progress.step(++outcome.parties);
        if (progress.is_cancelled()) {
            outcome.cancelled = true;
            break;
        }
        VatListFigures figures;
        ErrorCode done = rebuild.party_figures(*party, figures);
        // Figures that cannot be computed end the run, since the fault lies in reading the journal
        // or its tables; a failed write below concerns one party, so it is counted and the scan
        // goes on.
        if (done.failed()) {
            outcome.result = done;
            break;
        }
        if (done = write_figures(parties.id(), figures); done.failed()) {
            ++outcome.not_written;
            tell_not_written(*party, done);
        }
    }
    // The status is read however the loop ended, but it does not replace an earlier failure, which
    // is the one to report.
    if (const ErrorCode scanned = parties.status(); scanned.failed() && outcome.result.succeeded())
        outcome.result = scanned;
    // A rebuild that did not reach every party leaves the status as it was, so that no file is written from it.
    if (outcome.result.succeeded() && !outcome.cancelled && outcome.not_written == 0)
        outcome.result = record_rebuild(update);
    progress.finish(outcome.parties);
    QRMAdd2Journal(update_code, journal_end, update.year);
    // A failure is told in place of the number of unwritten parties, each of which
    // tell_not_written has already reported. A plain cancel shows nothing.
    if (outcome.result.failed())
        report_error(outcome.result, update_code);
    else if (outcome.not_written > 0)
        (void)show_message_box(TXFormat(program_text("AECN"_cc), outcome.not_written), 1, ButtonSet::Error);
    return outcome;
}
