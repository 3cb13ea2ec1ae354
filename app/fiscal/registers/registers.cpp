/*
 * Holds the checks and updates that the fiscal register prints share. Before the pages are
 * printed, the journal's balance and the VAT registers are checked; each check raises the caller's
 * problem flag before it asks the user, so going on leaves a trace that register_update_allowed()
 * later judges. After a definitive print, store_definitive_print() asks for consent and runs the
 * caller's store function, which for the journal unlinks the open items from the printed entries
 * and moves the status record on.
 */
#include "app/fiscal/registers/registers.h"

#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "database/sums.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbrv.h"
#include "resources/fiscal/registers.h"

#include <algorithm>

namespace {

constexpr FourCharCode firm_name_field = "UTRS"_cc;
constexpr FourCharCode province_field = "UTPR"_cc;
constexpr FourCharCode heading_firm_field = "RGDI"_cc;
constexpr FourCharCode heading_title_field = "RGTI"_cc;
constexpr FourCharCode heading_year_field = "RGAN"_cc;

/// The key range of the days from `from` to `to`; an empty bound is no limit.
template <class Key>
db::KeyRange day_range(Key key, DayNumber from, DayNumber to) {
    // A key without a day stands for the open end.
    return {from.is_set() ? key(from) : key(), to.is_set() ? key(to) : key()};
}

/// "Prosegui" goes on, "Correggi" stops.
ErrorCode warn(std::string_view text) { return show_message_box(text, 1, ButtonSet::Warning) == 0 ? ok : ER_CANCELLED; }

/// Clears the link to the entry of each record that the entry made; a record once unlinked leaves the key's range.
template <class Record, class Key>
ErrorCode unlink_from_entry(Key key, Int32 entry) {
    std::vector<RecordId> linked;
    db::Scan<Record> records(key, entry);
    while (records.next())
        linked.push_back(records.id());
    // Nothing is written unless the scan went through to its end.
    TRY(records.status());
    for (const RecordId id : linked) {
        Record record;
        TRY(db::read(record, id));
        record.journal_entry = Int32(0);
        TRY(db::put(record, id));
    }
    return ok;
}

} // namespace

FiscalPrintOption fiscal_print_options() {
    return static_cast<FiscalPrintOption>(static_cast<std::uint16_t>(program_prefs().accounting_print_options.get()));
}

void fill_register_heading(RecordDescriptor band, std::string_view title) {
    std::string firm(value_by_code<Text<40>>(band, firm_name_field).trimmed());
    const Text<2> province = value_by_code<Text<2>>(band, province_field);
    // ALFA with MI becomes "ALFA - MI"; the longest text, 40 + 3 + 2 = 45 characters, fits the 46
    // of the field.
    if (!firm.empty() && !province.is_blank())
        firm += " - " + std::string(province.view());
    set_value_by_code(band, heading_firm_field, Text<46>(firm));
    set_value_by_code(band, heading_title_field, Text<60>(title));
    const CompanyRules rules = company_rules();
    // The year is that of the first day: a fiscal year from 01/07/2024 to 30/06/2025 is headed
    // 2024.
    const DayNumber start = rules.dates_of(rules.selected_year).first;
    set_value_by_code(band, heading_year_field, Int16(static_cast<std::int16_t>(calendar_date(start).year)));
}

bool register_update_allowed(bool problem) { return !problem || print_state().diagnostic; }

bool is_printer_destination(PrintDestination destinations) { return has(destinations, PrintDestination::Printer); }

bool find_account_in_list(std::span<const Text<10>> list, const Text<10>& code) {
    return !code.is_blank() &&
           std::ranges::any_of(list, [&](const Text<10>& listed) { return !listed.is_blank() && listed == code; });
}

ErrorCode check_journal_balance(DayNumber from, DayNumber to, bool& problem) {
    // The key files each row once: the debit and the credit are two sums of it.
    Amount sides[2];
    for (int side = 0; side < 2; ++side) {
        const db::RangeSum<DBRNRow, EntryRowFlags, DayNumber> sum{
            .amounts = {side == 0 ? &DBRNRow::debit_amount : &DBRNRow::credit_amount}, .last = &DBRNRow::date};
        db::RangeTotals<DayNumber> totals;
        TRY(db::sum_range(JournalRowKey::by_date, day_range(JournalRowKey::by_date, from, to), sum, totals));
        // A range that yields no sum leaves a side at its initial value; with neither side summed
        // the two are equal and count as balanced.
        if (!totals.amounts.empty())
            sides[side] = totals.amounts[0];
    }
    if (sides[0] == sides[1])
        return ok;
    problem = true;
    return warn(program_text("NSB4"_cc));
}

ErrorCode check_vat_registers_for_journal(DayNumber from, DayNumber to, bool& problem) {
    db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
    for (const TBRVRecord& vat_register : registers) {
        // The register's first entry of the range that lies after its last definitive print.
        DayNumber first = from;
        // With the register printed to 31/01 and a range from 01/01 the search starts at 01/02; a
        // range from 10/02 keeps its own start.
        if (vat_register.last_printed_date.is_set() && vat_register.last_printed_date >= first)
            first = vat_register.last_printed_date + 1;
        db::Scan<DBPNRecord> entries(JournalEntryKey::by_register, vat_register.code);
        entries.from(JournalEntryKey::by_register(vat_register.code, first));
        // The key orders a register's entries by date, so the first one settles it: with none, or
        // one after the range, nothing is left to print.
        const DBPNRecord* entry = entries.next();
        TRY(entries.status());
        if (entry == nullptr || (to.is_set() && entry->date > to))
            continue;
        (void)registers.status();
        // The first register found ends the check, so the warning names one even when several lag
        // behind.
        problem = true;
        return warn(TXFormat(program_text("NSB6"_cc), std::string(vat_register.description.trimmed())));
    }
    return registers.status();
}

ErrorCode update_open_items_to_date(DayNumber from, DayNumber to, int total) {
    // The total only scales the box and may exceed the entries of the range, as the journal passes
    // that of the archive; 0 is raised to 1.
    ProgressBox progress(program_text("UPPA"_cc), std::max(1, total));
    db::Transaction transaction;
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_date, day_range(JournalEntryKey::by_date, from, to));
    int n = 0;
    for (const DBPNRecord& entry : entries) {
        progress.step(++n);
        const Int32 number(entry.head.number.get());
        TRY(unlink_from_entry<DBPARecord>(OpenItemKey::by_journal_entry, number));
        TRY(unlink_from_entry<DBRPRow>(OpenItemRowKey::by_journal_entry, number));
    }
    TRY(entries.status());
    SystemStatus status;
    // Read only now, so that the write carries the record's other fields as they stand after the
    // unlinking.
    TRY(QRMUpdate_Local_Systatus(status));
    // Stored even when the range has no entries.
    status.open_items_taken_over = to;
    TRY(QRMWrite_Systatus(status));
    TRY(transaction.commit());
    // Inside the caller's transaction the session learns of it once that one has ended.
    if (!db::is_in_transaction())
        session().status = status;
    return ok;
}

bool store_definitive_print(FourCharCode question, ErrorCode printed_meanwhile,
                            const std::function<ErrorCode()>& store) {
    // Answer 0 is the one that stores; after any other the print has been made, but nothing
    // records how far it went.
    if (show_message_box(program_text(question), 1, ButtonSet::NoYes) != 0)
        return false;
    if (const ErrorCode stored = store(); stored.failed()) {
        (void)show_message_by_code(stored == printed_meanwhile ? stored : ErrorCode(msg::register_update_failed));
        return false;
    }
    return true;
}
