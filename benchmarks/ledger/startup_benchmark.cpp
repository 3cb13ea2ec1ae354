// The program's start on books of a million journal entries: from starting it to a usable status window (the frame up,
// the user logged in, the status window showing the company, where a user first types a command) takes at most 1.2
// times the same start on the same company with an empty journal.
//
// The books are made once a run, as the new-company wizard makes them, and the entries are appended as stored heads
// and rows in one transaction, with no rule: the start reads no balance that the rules would move, and posting a
// million entries through them would take far longer than the start it measures. Each start is a process of its own,
// as a workstation's would be; the fastest of ten, after one that warms the file's pages, is the figure: a start takes
// about a tenth of a second, which the other work of a busy machine easily stretches by a third.
// MOXAL_STARTUP_ARTICLES=N gives the larger books N articles besides (none by default), to see that the start reads
// no more of a large article file than of a large journal.
#include "app/program.h"
#include "app/shell/wizard.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/harness/run_folder.h"
#include "database/connection.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/file_spec.h"
#include "records/core/syst.h"
#include "records/ledger/dbpn.h"
#include "records/warehouse/dbmg.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

constexpr int million = 1'000'000;
constexpr const char* company_name = "Alfa Srl";
constexpr int measured_starts = 10;

/// The accounts of the preset chart that the entries move, in turn: a sale into the cash, a purchase paid from the
/// bank.
constexpr const char* debit_accounts[] = {"05.01.001", "20.01.001"};
constexpr const char* credit_accounts[] = {"30.01.001", "05.02.001"};

const RunFolder folder("moxal-startup-");

/// A head and its two rows, dated through the year, numbered from 1.
ErrorCode append_entries(int count, int year) {
    const DayNumber first_day = DTDayFromYMD(year, 1, 1);
    for (int n = 0; n < count; ++n) {
        DBPNRecord head{};
        head.type = EntryType::General;
        head.date = first_day + static_cast<int>(std::int64_t{n} * 365 / count);
        head.causal = "GIR";
        head.flags = EntryFlags::General;
        const RecordId id = TRY_VALUE(db::append(head));
        const Amount amount = Amount::from_units(1'000 + n % 100'000, 2);
        for (std::int16_t side = 0; side < 2; ++side) {
            DBRNRow row{};
            row.head.master = id;
            row.head.number = static_cast<std::int16_t>(side + 1);
            row.date = head.date;
            row.debit = Text<10>(side == 0 ? debit_accounts[n % 2] : "#");
            row.credit = Text<10>(side == 0 ? "#" : credit_accounts[n % 2]);
            (side == 0 ? row.debit_amount : row.credit_amount) = amount;
            row.flags = EntryRowFlags::General;
            TRY(db::append(row));
        }
    }
    // The journal's counter, as the rules leave it.
    return db::modify<SystemStatus>(db::current_company(),
                                    [count](SystemStatus& status) { status.last_journal_entry = count; });
}

/// The articles that the larger books get besides their entries, from MOXAL_STARTUP_ARTICLES.
int extra_articles() {
    const char* wanted = std::getenv("MOXAL_STARTUP_ARTICLES");
    return wanted == nullptr ? 0 : std::max(0, std::atoi(wanted));
}

ErrorCode append_articles(int count) {
    for (int n = 0; n < count; ++n) {
        char code[17];
        std::snprintf(code, sizeof code, "ART%07d", n);
        DBMGRecord article{};
        article.code = Text<16>(code);
        article.description = Text<40>("Articolo " + std::to_string(n));
        article.unit = "PZ";
        article.vat_code = "22";
        article.type = ArticleType::Standard;
        article.is_stocked = YesNo::Yes;
        TRY(db::append(article));
    }
    return ok;
}

/// The books of each size, made at their first use.
const std::string& books_with(int entries, int articles) {
    static std::map<std::pair<int, int>, std::string> made;
    if (const auto found = made.find({entries, articles}); found != made.end())
        return found->second;
    const int year = calendar_date(DTToday()).year;
    WizardSettings settings = default_wizard_settings(year);
    settings.company.name = Text<40>(company_name);
    const std::filesystem::path books = folder / (std::to_string(entries) + "-" + std::to_string(articles));
    std::filesystem::create_directories(books);
    db::Location location;
    must(create_company_archive(settings, spec_from_native_path(books.string() + "/"), location));
    {
        db::Connection connection(db::program_definition());
        must(connection.open(location));
        must(QRMClientSetCurrentAzienda(1));
        db::Transaction transaction;
        must(append_entries(entries, year));
        must(append_articles(articles));
        must(transaction.commit());
    }
    // The gigabytes just written would otherwise still be going to the disk while the first starts write their own
    // few pages and wait for them.
    ::sync();
    return made[{entries, articles}] = location.address;
}

/// True when the status window is up, shows the company and no question waits for an answer.
bool status_window_ready(const Driver& driver) {
    const std::optional<WindowId> status = driver.find_window("Azienda");
    if (!status || driver.alert())
        return false;
    const std::vector<std::string> texts = driver.texts(*status);
    return std::ranges::any_of(texts, [](const std::string& text) { return text.find(company_name) != text.npos; });
}

/// One start of the program on the books, in a process of its own, until it first waits for the user; below zero
/// when it then shows no status window with the company.
double one_start(const std::string& database) {
    return in_child([&] {
        const auto start = std::chrono::steady_clock::now();
        Driver driver(moxal_main_proc, {database});
        const double seconds = seconds_since(start);
        if (status_window_ready(driver))
            return seconds;
        std::fprintf(stderr, "the program started on %s shows no status window with the company\n", database.c_str());
        return -1.0;
    });
}

Comparison::Side starting_on(int entries, int articles) {
    std::string what = "a start on " + std::to_string(entries) + " journal entries";
    if (articles > 0)
        what += " and " + std::to_string(articles) + " articles";
    return measured_once("ledger.startup", what, [entries, articles] {
        // Made here, before any start is forked, and kept for every start on them.
        const std::string& database = books_with(entries, articles);
        if (one_start(database) < 0)
            return -1.0;
        return fastest_of(measured_starts, [&] { return one_start(database); });
    });
}

const Comparison startup("ledger.startup on a million journal entries against none", 1.2,
                         starting_on(million, extra_articles()), starting_on(0, 0));

} // namespace
