// The definitive closing of a year over books of 5,000 customers with a balance each and 100,000 entries: at most
// twice the posting, in one transaction, of as many one-row entries as the closing writes. Each measurement makes the
// books anew in a process of its own, since a closing leaves its year closed. Beside the times, how often each side
// waited for the server, which the machine's load does not disturb.
#include "app/ledger/journal/procedure_entries.h"
#include "app/ledger/procedures/year_closing.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/company_templates.h"
#include "database/connection.h"
#include "database/database.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"

#include <chrono>

namespace {

constexpr int customers = 5'000;
constexpr int entries = 100'000;
/// Each customer's closing and opening, the revenues' closing, the result and its closing and opening, the cash's.
constexpr int written_entries = 2 * customers + 6;

std::string preset_template() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text;
}

ErrorCode add_to_card(std::string_view code, const Amount& debit, const Amount& credit) {
    DBSKRecord account;
    const RecordId id = TRY_VALUE(db::required(db::find(account, AccountKey::by_code, Text<10>(code))));
    ProgressiveTotals& totals = account.totals[1].latest;
    totals.debit = debit;
    totals.credit = credit;
    return db::put(account, id);
}

/// The previous year as posting leaves it, written straight: the entries' heads, each customer owing a little more
/// than the one before, their control account and the revenues that match, and the cash.
ErrorCode fill_books() {
    db::Transaction transaction;
    for (int n = 0; n < entries; ++n) {
        DBPNRecord head{};
        head.type = EntryType::General;
        head.date = head.document_date = DTDayFromYMD(2026, 1 + n % 12, 1 + n % 28);
        head.causal = "GIR";
        head.flags = EntryFlags::General | EntryFlags::PreviousYear;
        TRY(db::append(head));
    }
    Amount owed;
    for (int n = 0; n < customers; ++n) {
        DBCFRecord party{};
        party.code = Text<6>("C" + std::string(5 - std::to_string(n + 1).size(), '0') + std::to_string(n + 1));
        party.name = Text<40>("Cliente " + std::to_string(n + 1));
        party.summary_account = 1;
        const Amount debit = Amount::from_units(10'000 + n, 2);
        party.totals[1].latest.debit = debit;
        TRY(DNAdd(2, Rounding::HalfUp, debit, owed));
        TRY(db::append(party));
    }
    const Amount cash = Amount::from_units(50'000, 2);
    Amount revenues = owed;
    TRY(DNAdd(2, Rounding::HalfUp, cash, revenues));
    TRY(add_to_card("03.01.001", owed, {}));
    TRY(add_to_card("05.01.001", cash, {}));
    TRY(add_to_card("30.01.001", {}, revenues));
    return transaction.commit();
}

enum class Side { Closing, Posting };
enum class Figure { Seconds, Waits };

/// The closing's work once its print is done, or the posting of as many entries of one row between the customers and
/// the balance sheet account, on new books.
double one_run(Side side, Figure figure) {
    return in_child([&] {
        const Sandbox sandbox;
        TestCompany company(preset_template());
        must(open_data_dictionary());
        company.set_year(2027);
        company.select_year(FiscalYear::Previous);
        must(fill_books());
        const CompanyRules rules = company_rules();
        const std::uint64_t before = company.database.connection.server_waits();
        const auto start = std::chrono::steady_clock::now();
        if (side == Side::Closing) {
            YearClosingOutcome outcome;
            const YearClosingDays days{.closing = DTDayFromYMD(2026, 12, 31), .opening = DTDayFromYMD(2027, 1, 1)};
            if (generate_closing_entries(rules, days, outcome).failed() ||
                outcome.closing_entries + outcome.opening_entries != written_entries)
                return -1.0;
        } else {
            ArchiveDesc journal;
            journal.code = DBPNRecord::archive_code;
            ProcedureEntryFailure failure;
            db::Transaction transaction;
            for (int n = 0; n < written_entries; ++n) {
                DBPNRecord head{};
                head.type = EntryType::General;
                head.date = head.document_date = DTDayFromYMD(2026, 12, 31);
                head.causal = "CHP";
                head.flags = EntryFlags::General | EntryFlags::ByProcedure | EntryFlags::PreviousYear;
                head.payment_state = PaymentState::Normal;
                DBRNRow row{};
                row.date = head.date;
                // Each customer's closing and opening, as the closing posts them.
                const int customer = n / 2 % customers + 1;
                const Text<10> party("C" + std::string(5 - std::to_string(customer).size(), '0') +
                                     std::to_string(customer));
                row.debit = n % 2 == 0 ? Text<10>("99.01.001") : party;
                row.credit = n % 2 == 0 ? party : Text<10>("99.01.001");
                row.debit_amount = row.credit_amount = Amount::from_units(100 + n, 2);
                row.flags = EntryRowFlags::General | EntryRowFlags::PreviousYear;
                if (store_procedure_entry(journal, head, std::span(&row, 1), failure).failed())
                    return -1.0;
            }
            if (transaction.commit().failed())
                return -1.0;
        }
        const double seconds = seconds_since(start);
        const auto waits = static_cast<double>(company.database.connection.server_waits() - before);
        close_data_dictionary();
        return figure == Figure::Seconds ? seconds : waits;
    });
}

Comparison::Side run_time(Side side) {
    const std::string what = side == Side::Closing
                                 ? "the definitive closing over " + std::to_string(customers) + " customers and " +
                                       std::to_string(entries) + " entries"
                                 : "posting " + std::to_string(written_entries) + " one-row entries in one transaction";
    return measured_once("ledger.year_closing", what,
                         [side] { return fastest_of(3, [side] { return one_run(side, Figure::Seconds); }); });
}

Comparison::Side run_waits(Side side) {
    const std::string what =
        side == Side::Closing ? "the server waits of the definitive closing" : "the server waits of the posting";
    return measured_once(
        "ledger.year_closing", what, [side] { return one_run(side, Figure::Waits); }, FigureUnit::Waits);
}

const Comparison closing("ledger.year_closing", 2, run_time(Side::Closing), run_time(Side::Posting));

const Comparison closing_waits("ledger.year_closing_waits", 2, run_waits(Side::Closing), run_waits(Side::Posting));

} // namespace
