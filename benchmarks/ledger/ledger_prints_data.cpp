/*
 * Builds a repeatable year of balanced entries and renders it in three forms that have to agree.
 * generate() draws the entries; store(), text_journal() and sqlite_script() only read the finished
 * set, so their order among themselves is free. Account codes tie the parts together:
 * company_template() and generate() get them from the same two code functions, so a change there
 * reaches both. Amounts travel as signed cents, which store() and sqlite_script() split into a
 * debit and a credit, while text_journal() keeps the sign.
 */
#include "benchmarks/ledger/ledger_prints_data.h"

#include "benchmarks/ledger/generated_chart.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "records/ledger/dbpn.h"
#include "tests/database/support/data_text.h"
#include "tests/database/support/test_database.h"

#include <cstdio>
#include <random>

namespace prints_data {
namespace {

constexpr const char* sales_vat = "13.01.001";
constexpr const char* purchases_vat = "04.01.001";

DayNumber date_of(int year, int day) { return DTDayFromYMD(year, 1, 1) + day; }

/// Costs under group 40, revenues under group 41, each in accounts of a hundred sub-accounts.
std::string sub_account_code(int account) {
    // Account 0 gives 40.01.001, 249 gives 40.03.050 and 250 gives 41.01.051: the middle part
    // counts within the half but the last within the whole range, so each group 41 block starts at
    // 051 and the codes still stay distinct.
    const int half = sub_account_count / 2;
    char code[16];
    std::snprintf(code, sizeof code, "%02d.%02d.%03d", account < half ? 40 : 41, account % half / 100 + 1,
                  account % 100 + 1);
    return code;
}

std::string party_code(char kind, int number) {
    // Numbers count from 0 and codes from 1, so 'C' with 999 gives C01000. summary_of() tells
    // parties from sub-accounts by the leading letter.
    char code[16];
    std::snprintf(code, sizeof code, "%c%05d", kind, number + 1);
    return code;
}

/// What the parties stand under, in the journal and in the table.
std::string summary_of(const std::string& code) {
    return code.starts_with('C') ? customers_account : code.starts_with('F') ? suppliers_account : code;
}

} // namespace

DataSet generate(int count, int year) {
    // The fixed seed and the plain remainder give the same draws with any standard library, which
    // std::uniform_int_distribution would not promise. Adding, dropping or reordering a pick()
    // changes all the entries after it.
    std::mt19937_64 random(20'261'229);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
    const int half = sub_account_count / 2;
    DataSet set{year, {}};
    set.entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Entry& entry = set.entries.emplace_back();
        // Widened to 64 bits before multiplying, as i * 365 leaves the int range near 5.9 million
        // entries. Days rise from 0 to at most 364: with 100,000 entries the last is 99,999 * 365
        // / 100,000 = 364. A count of zero never gets here.
        entry.day = static_cast<int>(std::int64_t{i} * 365 / count);
        const Cents taxable = 1'000 + pick(500'000);
        // VAT at 22%, rounded half up to the cent: 1,025 gives (22,550 + 50) / 100 = 226.
        const Cents vat = (taxable * 22 + 50) / 100;
        switch (i % 3) {
            case 0:
                entry.causal = "GVE";
                // In each of the three cases the rows must add up to zero; here the customer owes
                // taxable plus VAT, and the revenue and the VAT take the same sum in credit.
                entry.rows[0] = {party_code('C', pick(customer_count)), taxable + vat};
                entry.rows[1] = {sub_account_code(half + pick(half)), -taxable};
                entry.rows[2] = {sales_vat, -vat};
                break;
            case 1:
                entry.causal = "GAC";
                entry.rows[0] = {sub_account_code(pick(half)), taxable};
                entry.rows[1] = {purchases_vat, vat};
                entry.rows[2] = {party_code('F', pick(supplier_count)), -(taxable + vat)};
                break;
            default: {
                // A supplier paid and a small expense, out of the cash three times in five, else out of the bank.
                const Cents expense = 100 + pick(10'000);
                entry.causal = "GPA";
                entry.rows[0] = {party_code('F', pick(supplier_count)), taxable};
                entry.rows[1] = {sub_account_code(pick(half)), expense};
                // i / 3 numbers the payments: entries 2, 5 and 8 use the cash, 11 and 14 the bank,
                // and 17 starts the cycle again.
                entry.rows[2] = {i / 3 % 5 < 3 ? cash : bank, -(taxable + expense)};
            }
        }
    }
    return set;
}

std::string company_template() {
    std::string lines = preset_with_sub_accounts(sub_account_count, sub_account_code);
    // The first three characters are the code and the text from the fifth on is the description,
    // so a causal added here needs a three-letter code and one space.
    for (const char* causal : {"GVE Vendita", "GAC Acquisto", "GPA Pagamento"})
        lines += "TBCC code=" + std::string(causal, 3) + " description=" + std::string(causal + 4) +
                 " type=1 open_item_handling=1 adds_to_vat_lists=1 vat_handling=1\n";
    for (int number = 0; number < customer_count; ++number)
        lines += "DBCF code=" + party_code('C', number) + " name=\"Cliente " + std::to_string(number + 1) +
                 " Srl\" summary_account=1\n";
    for (int number = 0; number < supplier_count; ++number)
        lines += "DBCF code=" + party_code('F', number) + " name=\"Fornitore " + std::to_string(number + 1) +
                 " Spa\" summary_account=6\n";
    return lines;
}

// Needs an open company that already has the accounts and parties of company_template(). The
// commit is reached only after all the inserts and both status changes have succeeded.
ErrorCode store(const DataSet& set) {
    db::Transaction transaction;
    for (const Entry& entry : set.entries) {
        db::Request<DBPNRecord> request;
        request.record.type = EntryType::General;
        request.record.date = date_of(set.year, entry.day);
        request.record.causal = Text<4>(entry.causal);
        request.record.flags = EntryFlags::General;
        for (const Posting& posting : entry.rows) {
            DBRNRow& row = request.rows.emplace_back();
            row.date = request.record.date;
            // The sign picks the side and the amount is stored positive: -12,345 becomes 123.45 in
            // credit, with "#" as the debit account.
            const Amount amount = Amount::from_units(posting.amount < 0 ? -posting.amount : posting.amount, 2);
            (posting.amount < 0 ? row.credit : row.debit) = Text<10>(posting.account);
            (posting.amount < 0 ? row.debit : row.credit) = Text<10>("#");
            (posting.amount < 0 ? row.credit_amount : row.debit_amount) = amount;
            row.flags = EntryRowFlags::General;
        }
        TRY(request.insert());
    }
    // Made as the wizard makes a company, which settles the questions of the first login: the accounting's
    // integration and the balance-sheet groupings.
    TRY(db::modify<SystemStatus>(db::current_company(), [](SystemStatus& status) {
        status.flags = status.flags.get() | StatusFlags::FirstLoginDone;
    }));
    TRY(db::modify<CommonData>(
        1, [](CommonData& common) { common.upgrades = common.upgrades.get() | DataUpgrades::GroupingsOffered; }));
    return transaction.commit();
}

std::string text_journal(const DataSet& set) {
    std::string journal;
    journal.reserve(set.entries.size() * 120);
    for (std::size_t n = 0; n < set.entries.size(); ++n) {
        const Entry& entry = set.entries[n];
        journal += iso_date(date_of(set.year, entry.day)) + " " + entry.causal + " " + std::to_string(n + 1) + "\n";
        for (const Posting& posting : entry.rows) {
            const std::string summary = summary_of(posting.account);
            // A party goes under its reserved account, as in 03.01.001:C00001, while other
            // accounts stand alone. The two spaces are needed: they end the account name in this
            // format.
            journal += "    " + (summary == posting.account ? summary : summary + ":" + posting.account) + "  " +
                       cents_text(posting.amount) + "\n";
        }
        journal += "\n";
    }
    return journal;
}

std::string sqlite_script(const DataSet& set) {
    std::string script = "PRAGMA journal_mode = OFF;\nBEGIN;\n"
                         "CREATE TABLE heads (number INTEGER PRIMARY KEY, date TEXT, causal TEXT);\n"
                         "CREATE TABLE rows (entry INTEGER, row INTEGER, date TEXT, account TEXT, summary TEXT, "
                         "debit INTEGER, credit INTEGER, PRIMARY KEY (entry, row));\n";
    for (std::size_t n = 0; n < set.entries.size(); ++n) {
        const Entry& entry = set.entries[n];
        const std::string number = std::to_string(n + 1);
        const std::string date = "'" + iso_date(date_of(set.year, entry.day)) + "'";
        script += "INSERT INTO heads VALUES (" + number + ", " + date + ", '" + entry.causal + "');\n";
        for (int row = 0; row < 3; ++row) {
            const Posting& posting = entry.rows[row];
            script += "INSERT INTO rows VALUES (" + number + ", " + std::to_string(row + 1) + ", " + date + ", '" +
                      posting.account + "', '" + summary_of(posting.account) + "', " +
                      std::to_string(posting.amount > 0 ? posting.amount : 0) + ", " +
                      std::to_string(posting.amount < 0 ? -posting.amount : 0) + ");\n";
        }
    }
    // Indexing after the inserts builds each index once over the full table instead of updating it
    // row by row.
    script += "CREATE INDEX rows_by_account ON rows (account, date, entry);\n"
              "CREATE INDEX rows_by_summary ON rows (summary, date);\nCOMMIT;\n";
    return script;
}

} // namespace prints_data
