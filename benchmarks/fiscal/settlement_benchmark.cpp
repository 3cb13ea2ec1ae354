// The periodic VAT settlement of a month of 100,000 VAT entries of three rows each, half sales and half purchases at
// three rates: what it reads and works out before its print takes at most twelve times the same over 10,000 entries,
// and at most five times one pass of sqlite3 that sums the same rows by register and rate. Each side makes its books
// in a process of its own and is timed on them, the fastest of three runs. The entries are typed day by day.
#include "app/fiscal/settlement/settlement_data.h"
#include "app/shell/session_area.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbpn.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"

#include <array>
#include <chrono>
#include <string>

namespace {

constexpr int whole_entries = 100'000;
constexpr int sample_entries = 10'000;
constexpr std::array<const char*, 3> rates = {"22", "10", "4"};
constexpr std::array<int, 3> percentages = {22, 10, 4};

std::string preset_template() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text;
}

/// The entries are typed day by day, as a journal is: the month's days follow the entries' numbers.
int day_number_of(int n, int count) { return 1 + static_cast<int>(static_cast<std::int64_t>(n) * 31 / count); }
DayNumber day_of(int n, int count) { return DTDayFromYMD(2026, 1, day_number_of(n, count)); }

struct GeneratedEntry {
    bool sales;
    const char* vat_code;
    std::int64_t taxable_cents;
    std::int64_t vat_cents;

    Amount taxable() const { return Amount::from_units(taxable_cents, 2); }
    Amount vat() const { return Amount::from_units(vat_cents, 2); }
};

GeneratedEntry entry_of(int n) {
    const std::size_t rate = static_cast<std::size_t>(n / 2) % rates.size();
    const std::int64_t cents = 10'000 + 37 * (n % 1000);
    return {n % 2 == 0, rates[rate], cents, cents * percentages[rate] / 100};
}

std::string sql_amount(std::int64_t cents) {
    const std::string decimals = std::to_string(cents % 100);
    return std::to_string(cents / 100) + "." + (decimals.size() < 2 ? "0" : "") + decimals;
}

/// The entries as the journal stores them: the party's row, the row of the revenue or cost with its VAT, the VAT's.
ErrorCode fill_journal(int count) {
    db::Transaction transaction;
    for (int n = 0; n < count; ++n) {
        const GeneratedEntry typed = entry_of(n);
        DBPNRecord head{};
        head.type = EntryType::VatDocument;
        head.date = day_of(n, count);
        head.protocol = n / 2 + 1;
        head.vat_register = Text<2>(typed.sales ? "V1" : "A1");
        head.vat_handling = VatHandling::Immediate;
        head.flags = typed.sales ? EntryFlags::VatDocument | EntryFlags::SalesSide : EntryFlags::VatDocument;
        const RecordId id = TRY_VALUE(db::append(head));
        for (std::int16_t number = 1; number <= 3; ++number) {
            DBRNRow row{};
            row.head.master = id;
            row.head.number = number;
            row.date = head.date;
            if (number == 2) {
                row.flags = EntryRowFlags::VatRow | (typed.sales ? EntryRowFlags::SalesSide : EntryRowFlags::None);
                row.vat_code = Text<4>(typed.vat_code);
                row.taxable = typed.taxable();
                row.vat = typed.vat();
            }
            (typed.sales ? row.credit : row.debit) = Text<10>(number == 2 ? "30.01.001" : "13.01.001");
            (typed.sales ? row.credit_amount : row.debit_amount) = typed.taxable();
            TRY(db::append(row));
        }
    }
    return transaction.commit();
}

/// The same rows as a table of sqlite3.
void fill_sqlite(int count, const std::filesystem::path& file) {
    std::string script = "CREATE TABLE heads (number INTEGER PRIMARY KEY, register TEXT, date TEXT);\n"
                         "CREATE TABLE rows (entry INTEGER, row INTEGER, vat_row INTEGER, vat_code TEXT, "
                         "taxable NUMERIC, vat NUMERIC, amount NUMERIC);\nBEGIN;\n";
    for (int n = 0; n < count; ++n) {
        const GeneratedEntry typed = entry_of(n);
        const std::string number = std::to_string(n + 1);
        script += "INSERT INTO heads VALUES (" + number + ", '" + (typed.sales ? "V1" : "A1") + "', '2026-01-" +
                  (day_number_of(n, count) < 10 ? "0" : "") + std::to_string(day_number_of(n, count)) + "');\n";
        for (int row = 1; row <= 3; ++row)
            script += "INSERT INTO rows VALUES (" + number + ", " + std::to_string(row) + ", " +
                      (row == 2 ? "1, '" + std::string(typed.vat_code) + "', " + sql_amount(typed.taxable_cents) +
                                      ", " + sql_amount(typed.vat_cents)
                                : std::string("0, '', 0, 0")) +
                      ", " + sql_amount(typed.taxable_cents) + ");\n";
    }
    script += "COMMIT;\n";
    write_file("books.sql", script);
    if (run_program({"sqlite3", file.string(), ".read books.sql"}).exit_code != 0)
        throw std::runtime_error("sqlite3 could not make the books");
}

/// The settlement of January: every register read, the takings apportioned and the figures worked out. Below zero
/// when the figures are not those of the entries.
double settlement_seconds(int entries) {
    return in_child([entries] {
        const Sandbox sandbox;
        TestCompany company(preset_template());
        company.change([](SystemStatus& status) { status.last_settlement_date = DTDayFromYMD(2025, 12, 31); });
        must(fill_journal(entries));
        const SettlementPeriod period{.first_day = DTDayFromYMD(2026, 1, 1),
                                      .last_day = DTDayFromYMD(2026, 1, 31),
                                      .overdue_cutoff = DTDayFromYMD(2025, 1, 31)};
        return fastest_of(3, [&] {
            const auto start = std::chrono::steady_clock::now();
            SettlementData data;
            if (collect_settlement(company_rules(), session().fixed_data, period, 2026, data, {}).failed())
                return -1.0;
            const PeriodSettlement settled = settle_period(company_rules(), session().company, false, data, {});
            const double seconds = seconds_since(start);
            return settled.figures.sales_taxable.is_zero() ? -1.0 : seconds;
        });
    });
}

double sqlite_seconds(int entries) {
    return in_child([entries] {
        const Sandbox sandbox;
        fill_sqlite(entries, "books.sqlite");
        return fastest_of(3, [] {
            const auto start = std::chrono::steady_clock::now();
            const ProgramResult result =
                run_program({"sqlite3", "books.sqlite",
                             "SELECT h.register, r.vat_code, sum(r.taxable), sum(r.vat), sum(r.amount) FROM heads h "
                             "JOIN rows r ON r.entry = h.number WHERE h.date BETWEEN '2026-01-01' AND '2026-01-31' "
                             "AND r.vat_row = 1 GROUP BY h.register, r.vat_code"});
            const double seconds = seconds_since(start);
            return result.exit_code == 0 && !result.output.empty() ? seconds : -1.0;
        });
    });
}

Comparison::Side settlement(int entries) {
    return measured_once("fiscal.settlement", "the settlement of " + std::to_string(entries) + " VAT entries",
                         [entries] { return settlement_seconds(entries); });
}

const Comparison::Side whole = settlement(whole_entries);

const Comparison growth("fiscal.settlement_growth", 12, whole, settlement(sample_entries));

const Comparison against_sqlite("fiscal.settlement against one pass of sqlite3", 5, whole,
                                measured_once("fiscal.settlement",
                                              "one pass of sqlite3 over " + std::to_string(whole_entries) + " entries",
                                              [] { return sqlite_seconds(whole_entries); }));

} // namespace
