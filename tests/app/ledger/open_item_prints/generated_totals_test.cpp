// A generated book of customers' open items, with credit notes, overpayments and instalments due on either side of
// today, printed to PDF as the schedule, the schedule by date, the ageing summary and the schedule by agent: each
// report's totals, read back with pdftotext, come to the sum of the customers' exposure that the archive's rules kept,
// and the summary's columns to the ageing that generated_ageing.py works out with decimal arithmetic from the same
// items. The schedule by date written as tab-separated text has a line for each open instalment, with its item's
// document.
#include "app/ledger/open_item_prints/schedule_print.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/rules/amounts.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/preset_start.h"
#include "tests/database/support/data_text.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>

namespace {

using Cents = std::int64_t;

constexpr int customer_count = 36;
constexpr int item_count = 320;
constexpr const char* agents[] = {"", "A1", "A2", "A3"};
constexpr const char* groups[] = {"", "NORD", "SUD", "EST"};

struct Instalment {
    DayNumber due;
    Cents amount;
};

struct GeneratedItem {
    int customer;
    DayNumber date;
    std::vector<Instalment> instalments; ///< preset; one due on the document date when the term is "RD"
    bool on_term = false;                ///< "RD" works out its one instalment
    Cents total = 0;
    std::vector<Cents> rows; ///< below zero decreases the item (a collection), above zero increases it
    Cents balance() const {
        Cents balance = total;
        for (const Cents row : rows)
            balance += row;
        return balance;
    }
};

std::string code_of(int customer) {
    char text[16];
    std::snprintf(text, sizeof text, "C%05d", customer + 1);
    return text;
}

/// As the prints show a date.
std::string shown_date(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
    return text;
}

/// "1.234,56", "-0,50" as the prints show them, or "1234.56" as the script writes them; nothing for another word.
std::optional<Cents> cents_in(std::string_view word) {
    std::string digits;
    bool negative = false, after_point = false;
    int decimals = 0;
    for (const char c : word) {
        if (c == '-' && digits.empty() && !negative)
            negative = true;
        else if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            decimals += after_point ? 1 : 0;
        } else if ((c == ',' || (c == '.' && word.find(',') == std::string_view::npos)) && !after_point)
            after_point = true;
        else if (c != '.')
            return std::nullopt;
    }
    if (digits.empty() || decimals != 2)
        return std::nullopt;
    const Cents value = std::stoll(digits);
    return negative ? -value : value;
}

/// Seeded: the same items on every run, relative to today.
std::vector<GeneratedItem> generate(DayNumber today) {
    std::mt19937 random(1403);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<GeneratedItem> items;
    for (int n = 0; n < item_count; ++n) {
        GeneratedItem item{.customer = pick(customer_count)};
        const int count = 1 + pick(3);
        // The first due between 140 days ago and 60 days ahead, the next ones a month apart; some exactly today.
        DayNumber due = pick(12) == 0 ? today : today - 140 + pick(200);
        item.date = due - pick(40);
        const Cents each = 500 + pick(300'000);
        for (int k = 0; k < count; ++k, due = due + 30 + pick(5))
            item.instalments.push_back({due, each + (k == 0 ? pick(100) : 0)});
        const int kind = pick(100);
        if (kind < 10) {
            // A credit note, at times partly offset by a refund.
            item.instalments.resize(1);
            item.instalments[0].amount = -item.instalments[0].amount;
            if (pick(2) == 0)
                item.rows.push_back(-item.instalments[0].amount / 3);
        } else if (kind < 20) {
            item.instalments = {{item.date, each}};
            item.on_term = true;
        }
        for (const Instalment& instalment : item.instalments)
            item.total += instalment.amount;
        if (kind >= 10 && kind < 18) {
            item.rows.push_back(-(item.total + 100 + pick(20'000))); // collected beyond its total
        } else if (kind >= 20 && kind < 60) {
            const Cents paid = item.total * (1 + pick(9)) / 10;
            item.rows.push_back(-paid / 2);
            item.rows.push_back(-(paid - paid / 2));
        } else if (kind >= 60 && kind < 64) {
            item.rows.push_back(-item.total); // settled: in no report
        }
        items.push_back(std::move(item));
    }
    return items;
}

/// The items as the script reads them.
std::string script_input(const std::vector<GeneratedItem>& items, DayNumber today) {
    std::string json = "{\"today\": \"" + iso_date(today) + "\", \"items\": [";
    for (std::size_t n = 0; n < items.size(); ++n) {
        const GeneratedItem& item = items[n];
        json += std::string(n == 0 ? "" : ", ") + "{\"group\": \"" + groups[item.customer % 4] + "\", \"total\": \"" +
                cents_text(item.total) + "\", \"balance\": \"" + cents_text(item.balance()) + "\", \"instalments\": [";
        for (std::size_t k = 0; k < item.instalments.size(); ++k)
            json += std::string(k == 0 ? "" : ", ") + "[\"" + iso_date(item.instalments[k].due) + "\", \"" +
                    cents_text(item.instalments[k].amount) + "\"]";
        json += "]}";
    }
    return json + "]}";
}

/// What the script works out: the eight columns of each group, the totals and the count of open instalments.
struct Ageing {
    std::map<std::string, std::vector<Cents>> groups;
    Cents overdue = 0, not_due = 0;
    std::size_t records = 0;
};

Ageing read_ageing(const std::string& output) {
    Ageing ageing;
    std::istringstream lines(output);
    std::string word;
    while (lines >> word) {
        if (word == "group") {
            std::string code;
            lines >> code;
            for (int k = 0; k < 8 && lines >> word; ++k)
                ageing.groups[code].push_back(cents_in(word).value_or(-1));
        } else if (word == "overdue" && lines >> word) {
            ageing.overdue = cents_in(word).value_or(-1);
        } else if (word == "not_due" && lines >> word) {
            ageing.not_due = cents_in(word).value_or(-1);
        } else if (word == "records") {
            lines >> ageing.records;
        }
    }
    return ageing;
}

using PageLines = PdfPage;

/// The amount that follows the last line beginning with these words, anywhere in the print.
std::optional<Cents> last_amount_after(const std::vector<PageLines>& pages, const std::vector<std::string>& label) {
    std::optional<Cents> found;
    for (const PageLines& page : pages)
        for (const std::vector<std::string>& line : page)
            if (line.size() > label.size() && std::equal(label.begin(), label.end(), line.begin()))
                found = cents_in(line[label.size()]);
    return found;
}

/// The summary's page: each group's five amounts (four columns and their sum) and the total line's.
std::map<std::string, std::vector<Cents>> summary_rows(const PageLines& page) {
    std::map<std::string, std::vector<Cents>> rows;
    for (const std::vector<std::string>& line : page) {
        if (line.size() != 6)
            continue;
        std::vector<Cents> amounts;
        for (std::size_t k = 1; k < 6; ++k)
            if (const std::optional<Cents> amount = cents_in(line[k]))
                amounts.push_back(*amount);
        if (amounts.size() == 5)
            rows[line[0]] = amounts;
    }
    return rows;
}

class GeneratedSchedules : public testing::Test {
protected:
    GeneratedSchedules() {
        // The new-company wizard's preset archive for this year.
        start_on_preset_archive(driver);
        driver.call([this] { store_book(); });
    }

    void store_book() {
        today = DTToday();
        items = generate(today);
        const CompanyRules rules = company_rules();
        const auto pair = [&](Cents cents) { return fill_amount_pair_from_cur(rules, Amount::from_units(cents, 2)); };
        for (int customer = 0; customer < customer_count; ++customer) {
            DBCFRecord card{};
            card.code = Text<6>(code_of(customer));
            card.name = Text<40>("Cliente " + std::to_string(customer + 1) + " Srl");
            card.agent = Text<4>(agents[customer % 4]);
            card.summary_account = 1;
            ASSERT_OK(db::append(card));
        }
        int document = 0;
        for (const GeneratedItem& generated : items) {
            db::Request<DBPARecord> item;
            DBPARecord& record = item.record;
            record.party = Text<6>(code_of(generated.customer));
            record.year = Text<2>(iso_date(generated.date).substr(2, 2));
            record.document_number = Text<10>(std::to_string(++document));
            record.document_date = generated.date;
            record.group = Text<4>(groups[generated.customer % 4]);
            record.agent = Text<4>(agents[generated.customer % 4]);
            record.taxable = pair(generated.total);
            record.payment_state = PaymentState::Normal;
            if (generated.on_term) {
                record.payment_term = "RD";
                record.due_date_source = DueDateSource::Computed;
            } else {
                record.due_date_source = DueDateSource::Preset;
                for (std::size_t k = 0; k < generated.instalments.size(); ++k)
                    record.instalments[k] = {generated.instalments[k].due, pair(generated.instalments[k].amount)};
            }
            for (const Cents moved : generated.rows) {
                DBRPRow row{};
                row.date = today;
                row.document_number = record.document_number;
                row.amount = pair(moved < 0 ? -moved : moved);
                row.flags = moved < 0 ? OpenItemRowFlags::Decreases : OpenItemRowFlags{};
                item.rows.push_back(row);
            }
            ASSERT_OK(item.insert());
        }
    }

    /// What the customers' exposure comes to, as the rules kept it.
    Cents exposure() {
        Cents sum = 0;
        driver.call([&] {
            const CompanyRules rules = company_rules();
            db::Scan<DBCFRecord> cards(PartyKey::by_code);
            for (const DBCFRecord& card : cards)
                sum += cents_in(DNToText(balance_half(rules, card.open_items_balance))).value_or(0);
            ASSERT_OK(cards.status());
        });
        return sum;
    }

    /// The window's kind printed to a PDF file through the print dialog, read back page by page.
    std::vector<PageLines> printed(OpenItemsReport kind, const std::string& name) {
        driver.call([kind] {
            OpenItemsSelection selection;
            selection.kind = kind;
            print_open_items(selection);
        });
        print_to_disk(driver, "PDF", name);
        return pdf_pages(sandbox_path(name + ".pdf"));
    }

    Driver driver{moxal_main_proc};
    DayNumber today;
    std::vector<GeneratedItem> items;
};

TEST_F(GeneratedSchedules, EveryReportComesToTheExposureAndTheSummaryToTheAgeingOfItsItems) {
    const ProgramResult script =
        run_python("tests/app/ledger/open_item_prints/generated_ageing.py", {}, script_input(items, today));
    ASSERT_EQ(script.exit_code, 0) << script.errors;
    const Ageing ageing = read_ageing(script.output);
    const Cents owed = exposure();
    ASSERT_EQ(ageing.overdue + ageing.not_due, owed) << "the script and the rules see the same items";
    ASSERT_EQ(ageing.groups.size(), 4u);

    const struct {
        OpenItemsReport kind;
        const char* name;
    } schedules[] = {
        {OpenItemsReport::CustomerSchedule, "scadenzario"},
        {OpenItemsReport::CustomerScheduleByDate, "per-data"},
        {OpenItemsReport::CustomerScheduleByAgent, "per-agente"},
    };
    for (const auto& schedule : schedules) {
        const std::vector<PageLines> pages = printed(schedule.kind, schedule.name);
        EXPECT_EQ(last_amount_after(pages, {"Totale", "generale"}), owed) << schedule.name;
        EXPECT_EQ(last_amount_after(pages, {"Totale", "scaduto"}), ageing.overdue) << schedule.name;
        EXPECT_EQ(last_amount_after(pages, {"Totale", "a", "scadere"}), ageing.not_due) << schedule.name;
    }

    // The summary: what is overdue on the first page, what is not yet due on the second.
    const std::vector<PageLines> summary = printed(OpenItemsReport::CustomerSummary, "riepilogo");
    ASSERT_EQ(summary.size(), 2u);
    Cents both_pages = 0;
    for (std::size_t page = 0; page < 2; ++page) {
        std::map<std::string, std::vector<Cents>> rows = summary_rows(summary[page]);
        ASSERT_TRUE(rows.contains("Totale")) << "page " << page + 1;
        both_pages += rows["Totale"][4];
        for (const auto& [group, columns] : ageing.groups) {
            const std::vector<Cents> expected(columns.begin() + 4 * page, columns.begin() + 4 * page + 4);
            ASSERT_TRUE(rows.contains(group)) << group << " on page " << page + 1;
            EXPECT_EQ(std::vector<Cents>(rows[group].begin(), rows[group].begin() + 4), expected)
                << group << " on page " << page + 1;
        }
    }
    EXPECT_EQ(both_pages, owed);
}

TEST_F(GeneratedSchedules, TheScheduleByDateAsTabSeparatedTextHasALineForEachOpenInstalment) {
    const ProgramResult script =
        run_python("tests/app/ledger/open_item_prints/generated_ageing.py", {}, script_input(items, today));
    ASSERT_EQ(script.exit_code, 0) << script.errors;
    const std::filesystem::path file = sandbox_path("per-data.txt");
    std::optional<PrintOutcome> outcome;
    driver.call([&] {
        OpenItemsSelection selection;
        selection.kind = OpenItemsReport::CustomerScheduleByDate;
        outcome = print_due_schedule_to_file(selection, {}, 'C', ScheduleMode::ByDate, file.string());
    });
    EXPECT_EQ(outcome, PrintOutcome::Completed);
    std::size_t lines = 0;
    Cents open = 0;
    const std::string text = read_file(file);
    for (std::string_view line : split_dump_lines(text)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        ++lines;
        // Due date, instalment, its amount, what is still open on it, ...
        std::vector<std::string_view> fields;
        for (std::size_t start = 0, tab; start <= line.size(); start = tab + 1) {
            tab = std::min(line.find('\t', start), line.size());
            fields.push_back(line.substr(start, tab - start));
        }
        ASSERT_EQ(fields.size(), 8u) << line;
        open += cents_in(fields[3]).value_or(0);
        // The document is the one of the line's item, with its date: documents are numbered in the items' order.
        const std::size_t document = std::stoul(std::string(fields[6]));
        ASSERT_TRUE(document >= 1 && document <= items.size()) << line;
        EXPECT_EQ(fields[4], code_of(items[document - 1].customer)) << line;
        EXPECT_EQ(fields[7], shown_date(items[document - 1].date)) << line;
    }
    EXPECT_EQ(lines, read_ageing(script.output).records);
    EXPECT_EQ(open, exposure());
}

} // namespace
