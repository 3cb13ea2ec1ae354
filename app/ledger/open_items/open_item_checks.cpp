// Unlinking open items from the journal, the check of the automatic open items and the rebuilding of the customers'
// exposure.
#include "app/ledger/open_items/open_item_checks.h"

#include "app/ledger/procedures/balance_rows.h"
#include "app/print/print_front.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "app/textio/operation_log.h"
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_tables.h"
#include "database/record_lock.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbef.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/rules/amounts.h"
#include "records/rules/fiscal_documents.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcc.h"
#include "resources/ledger/procedures.h"
#include "resources/print/lists.h"

#include <algorithm>

namespace {

/// The detail of a failed unlinking write in the database's error log: items, then rows.
constexpr std::int32_t unlink_item_failed = 19000;

// Unlinking

/// Clears the journal link of each record read by `key` whose date (`dated`) falls from `from` to `to`, a failed
/// write or read going to the database's error log; the number of records cleared.
template <class Record, auto dated, class Key>
int unlink_records(Key key, DayNumber from, DayNumber to, ProgressBox* progress) {
    int unlinked = 0, n = 0;
    db::Scan<Record> records(key);
    for (Record& record : records) {
        if (progress)
            progress->step(++n);
        if (record.journal_entry.get() == 0 || record.*dated < from || record.*dated > to)
            continue;
        record.journal_entry = 0;
        if (const ErrorCode written = db::put(record, records.id()); written.failed())
            QRMAdd_Internal_Err(Record::archive_code, written, unlink_item_failed);
        else
            ++unlinked;
    }
    if (const ErrorCode read = records.status(); read.failed())
        QRMAdd_Internal_Err(Record::archive_code, read, unlink_item_failed);
    return unlinked;
}

int unlink_items(DayNumber from, DayNumber to, ProgressBox* progress) {
    return unlink_records<DBPARecord, &DBPARecord::document_date>(OpenItemKey::by_number, from, to, progress);
}

int unlink_rows(DayNumber from, DayNumber to, ProgressBox* progress) {
    return unlink_records<DBRPRow, &DBRPRow::date>(OpenItemRowKey::by_master, from, to, progress);
}

// The automatic open items

/// The item that a row's 12 characters name: the two digits of the year, then the document number.
std::optional<RecordId> find_item(const Text<6>& party, const Text<12>& reference, DBPARecord& item) {
    const std::string_view text = reference.view();
    const RecordId found = db::value_or_reported(
        db::find(item, OpenItemKey::by_document, party, Text<2>(text.substr(0, 2)), Text<10>(text.substr(2))));
    if (found == 0)
        return std::nullopt;
    return found;
}

/// The customer or supplier of a general row: the credit side's when both sides name one.
std::optional<Text<6>> party_of_row(const DBRNRow& row) {
    if (db::is_party_code(row.credit.trimmed()))
        return db::party_of(row.credit);
    if (db::is_party_code(row.debit.trimmed()))
        return db::party_of(row.debit);
    return std::nullopt;
}

bool item_has_row_of(RecordId item, std::int32_t entry) {
    std::vector<DBRPRow> rows;
    if (db::read_rows(rows, item).failed())
        return false;
    return std::ranges::any_of(rows, [entry](const DBRPRow& row) { return row.journal_entry.get() == entry; });
}

using LineSink = std::function<bool(std::string_view line)>;

/// The integration customers of EU purchases, reverse charge and self-invoices keep no open items: the postings make
/// and move none for them, so none is missing.
bool keeps_open_items(const CompanyFixedData& fixed, const Text<6>& party) {
    return !db::is_integration_party(fixed, party);
}

/// The customer or supplier of a VAT document, as its rows carry it.
Text<6> document_party(const std::vector<DBRNRow>& rows) {
    for (const DBRNRow& row : rows)
        if (!row.party.is_blank())
            return row.party;
    return {};
}

/// Tells, through `tell`, each row of a general entry whose open item or automatic row is missing, while `go_on`.
template <class Tell>
ErrorCode check_general_rows(const CompanyFixedData& fixed, const DBPNRecord& entry, const std::vector<DBRNRow>& rows,
                             const Tell& tell, const bool& go_on) {
    const std::int32_t number = entry.head.number;
    for (std::size_t n = 0; n < rows.size() && go_on; ++n) {
        const std::optional<Text<6>> party = party_of_row(rows[n]);
        if (!party || !keeps_open_items(fixed, *party))
            continue;
        DBPARecord item;
        const std::optional<RecordId> found = find_item(*party, rows[n].open_item, item);
        std::string text;
        if (!found)
            text = TXFormat("Partita aperta non trovata, dovrebbe venire movim. da PN numero: %d, riga %d", number,
                            static_cast<int>(n + 1));
        else if (!item_has_row_of(*found, number))
            text = TXFormat("Riga autom. partita aperta non trovata, PN GEN numero: %d, riga %d", number,
                            static_cast<int>(n + 1));
        if (!text.empty())
            tell(text);
    }
    return ok;
}

// The exposure

/// The bills of a customer that are not yet paid, from the bills' archive.
ErrorCode bills_exposure(const CompanyRules& rules, const Text<6>& party, AmountPair& sum) {
    sum = {};
    db::Scan<DBEFRecord> bills(BillKey::by_customer, party);
    for (const DBEFRecord& bill : bills)
        if (!has(bill.state.get(), BillState::Paid))
            add_amount_pair(rules, bill.amount, sum);
    return bills.status();
}
/// The totals of a customer's delivery notes that are still to be invoiced, as the documents' rules count them.
ErrorCode documents_exposure(const CompanyRules& rules, const Text<6>& party, AmountPair& sum) {
    sum = {};
    db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_customer, party);
    for (const DBDFRecord& document : documents)
        if (counts_as_to_be_invoiced(document))
            add_amount_pair(rules, document.total, sum);
    return documents.status();
}

ErrorCode open_items_exposure(const CompanyRules& rules, const Text<6>& party, AmountPair& sum) {
    sum = {};
    db::Scan<DBPARecord> items(OpenItemKey::by_document, party);
    for (const DBPARecord& item : items)
        add_amount_pair(rules, item.balance, sum);
    return items.status();
}

/// A line of the log for an amount that differs: its kind, the code, the stored and the rebuilt amount, in the first
/// currency.
void log_difference(std::string& log, std::string_view kind, const Text<6>& party, const AmountPair& stored,
                    const AmountPair& rebuilt) {
    log += TXFormat("%s: %s - %s - ok: %s\n", std::string(kind), std::string(party.view()), DNToText(stored.first),
                    DNToText(rebuilt.first));
}

/// Rebuilds one customer's three amounts and writes back the customer when one differs, in one transaction, so that
/// nothing posted meanwhile is lost. Whether it was written.
ErrorCode rebuild_exposure(const CompanyRules& rules, RecordId id, std::string& log) {
    db::Transaction transaction;
    DBCFRecord party;
    TRY(db::read(party, id));
    AmountPair items;
    TRY(open_items_exposure(rules, party.code, items));
    AmountPair bills;
    TRY(bills_exposure(rules, party.code, bills));
    AmountPair documents;
    TRY(documents_exposure(rules, party.code, documents));
    bool differs = false;
    const auto compare = [&](std::string_view kind, const AmountPair& stored, const AmountPair& rebuilt) {
        if (stored.first == rebuilt.first && stored.second == rebuilt.second)
            return;
        log_difference(log, kind, party.code, stored, rebuilt);
        differs = true;
    };
    compare("EF", party.bills_falling_due, bills);
    compare("PA", party.open_items_balance, items);
    compare("DF", party.to_be_invoiced, documents);
    if (!differs)
        return 0;
    party.bills_falling_due = bills;
    party.open_items_balance = items;
    party.to_be_invoiced = documents;
    TRY(db::put(party, id));
    TRY(transaction.commit());
    return 1;
}

} // namespace

bool confirm_unlink_open_items(DayNumber from, DayNumber to) {
    if (!from.is_set() || !to.is_set() || from > to)
        return false;
    return show_message_box(program_text("UPD1"_cc), 1, ButtonSet::NoYes) == 0;
}

ErrorCode unlink_open_items(DayNumber from, DayNumber to, ProgressBox* progress) {
    if (!from.is_set() || !to.is_set() || from > to)
        return 0;
    // One transaction for speed: a write that fails undoes only itself, and is logged.
    db::Transaction transaction;
    const int items = unlink_items(from, to, progress);
    if (progress) {
        std::int32_t rows = 0;
        (void)QRMGetDBStatus(DBRPRow::archive_code, 0, rows);
        progress->set_text(program_text("SPRP"_cc));
        progress->set_total(rows > 0 ? rows : 100);
    }
    const int rows = unlink_rows(from, to, progress);
    TRY(transaction.commit());
    return items + rows;
}

ErrorCode find_missing_automatic_open_items(const LineSink& line, const std::function<bool()>& step) {
    SystemStatus status;
    TRY(db::read(status, db::current_company()));
    CompanyFixedData fixed;
    TRY(db::journal_fixed_codes(fixed));
    JournalFacts facts;
    int lines = 0;
    bool go_on = true;
    const auto tell = [&](const std::string& text) {
        ++lines;
        go_on = line(text);
    };
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_number);
    for (const DBPNRecord& entry : entries) {
        if (!go_on || (step && !step()))
            break;
        if (entry.date <= status.open_items_taken_over)
            continue;
        const TBCCRecord* causal = facts.causal(entry.causal);
        if (!causal)
            continue;
        const std::int32_t number = entry.head.number;
        const OpenItemHandling handling = causal->open_item_handling.get();
        if (handling != OpenItemHandling::OpensItem && handling != OpenItemHandling::Increases &&
            handling != OpenItemHandling::Decreases)
            continue;
        std::vector<DBRNRow> rows;
        TRY(db::read_rows(rows, entries.id()));
        const bool general = entry.type.get() == EntryType::General;
        if (!general && !keeps_open_items(fixed, document_party(rows)))
            continue;
        if (handling == OpenItemHandling::OpensItem) {
            if (!TRY_VALUE(db::exists(OpenItemKey::by_journal_entry, number)))
                tell(TXFormat("Partita aperta automatica non trovata PN numero: %d", number));
        } else if (general) {
            TRY(check_general_rows(fixed, entry, rows, tell, go_on));
        } else if (!TRY_VALUE(db::exists(OpenItemRowKey::by_journal_entry, number))) {
            tell(TXFormat("Riga partita aperta automatica non trovata PN IVA numero: %d", number));
        }
    }
    TRY(entries.status());
    return lines;
}

void check_automatic_open_items() {
    const std::int32_t entries = std::max(0, db::count(DBPNRecord::archive_code).value());
    ReportPrint print({.report = "JOUR"_cc, .layout = "VEPA"_cc, .total = entries});
    if (!print.started())
        return;
    (void)QRMUpdate_Local_Systatus(session().status);
    bands::lilg::Hdlg header{};
    // Books whose open items were never taken over are checked from their first entry: the day after no date is
    // no date either.
    const DayNumber taken_over = session().status.open_items_taken_over;
    header.first_day = taken_over.is_set() ? taken_over + 1 : DayNumber{};
    header.last_day = DTToday();
    print.header(header);
    std::int32_t sequence = 0, examined = 0;
    const ErrorCode result = find_missing_automatic_open_items(
        [&](std::string_view text) { return print_log_line(print, text, ++sequence).succeeded(); },
        [&] {
            print.progress(++examined);
            return !print.cancelled();
        });
    if (result.failed())
        report_error(result, "CKPA"_cc);
    (void)print.finish();
}

ErrorCode rebuild_cf_exposure(std::string& log, ProgressBox* progress, int* held_elsewhere) {
    const CompanyRules rules = company_rules();
    int rewritten = 0, n = 0;
    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    for (const DBCFRecord& party : parties) {
        (void)party;
        if (progress)
            progress->step(++n);
        const RecordId id = parties.id();
        // A customer that another workstation holds keeps its amounts; one that this workstation holds, in its
        // window, stays held.
        const db::RecordLock lock(DBCFRecord::archive_code, id);
        if (lock.status().failed()) {
            if (held_elsewhere)
                ++*held_elsewhere;
            continue;
        }
        const ErrorCode result = rebuild_exposure(rules, id, log);
        if (result.failed())
            report_error(result, "PUTR"_cc);
        else
            rewritten += result.value();
    }
    TRY(parties.status());
    return rewritten;
}

void verify_cf_exposure() {
    const std::int32_t parties = std::max(0, db::count(DBCFRecord::archive_code).value());
    std::string log;
    ErrorCode result = ok;
    int held_elsewhere = 0;
    {
        ProgressBox progress(program_text("VRCF"_cc), parties);
        if (result = rebuild_cf_exposure(log, &progress, &held_elsewhere); result.failed())
            report_error(result, "VREC"_cc);
    }
    const FileSpec file = program_folder().with_name("_ver_espCF");
    if (const ErrorCode written =
            write_whole_file(file, ByteView(reinterpret_cast<const std::uint8_t*>(log.data()), log.size()));
        written.failed()) {
        report_error(written, "VREC"_cc);
        return;
    }
    if (result.failed())
        return;
    // The user is told what was found and where the differences are listed.
    std::string path;
    if (native_path(file, path).failed())
        path = "_ver_espCF";
    const std::string shown = from_utf8_lossy(path);
    std::string text = result.value() == 0 ? TXFormat(program_text("VRNO"_cc), shown)
                                           : TXFormat(program_text("VRDI"_cc), result.value(), shown);
    // A customer that another workstation holds was not looked at: the user is not told that all are right.
    if (held_elsewhere > 0)
        text += TXFormat(program_text("VRHE"_cc), held_elsewhere);
    (void)show_message_box(text, 0, ButtonSet::Information);
}

void register_open_item_checks() {
    if (!is_command_registered("CKPA"_cc))
        register_command("CKPA"_cc, [](FourCharCode) { check_automatic_open_items(); });
    if (!is_command_registered("VREC"_cc))
        register_command("VREC"_cc, [](FourCharCode) { verify_cf_exposure(); });
}
