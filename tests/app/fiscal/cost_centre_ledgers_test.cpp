// The cost-centre ledgers on movements stored through the database, printed from their window as text: rows grouped
// by centre with the running balance that each centre's own earlier rows carry in, each account on its page, the
// account's total of its centres; the window's refusal of a to date before the from date, a damaged movement head or
// row, a cancel while the print runs; and the window offered only while the movements and aggregations have their
// archives.
#include "app/fiscal/cost_centre_ledgers/cost_centre_ledgers.h"
#include "app/print/selection_conditions.h"
#include "app/shell/archive_desc.h"
#include "app/shell/commands.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item_kind.h"
#include "records/core/syst.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbcr.h"
#include "tests/app/support/bare_archives.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace {

DayNumber day(int d, int m) { return DTDayFromYMD(2026, m, d); }

/// Bare handlers of the movements and of the aggregations, as their archives will have, before the program starts.
struct CostCentreArchives {
    CostCentreArchives() { add_bare_archive_handlers({"DBMC"_cc, "DBCA"_cc}); }
};

struct Row {
    const char* account;
    const char* centre;
    Amount amount;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Text files end their lines with CR LF, data files with CR alone.
    for (std::string line; std::getline(in, line, '\r');) {
        if (line.starts_with('\n'))
            line.erase(0, 1);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

/// The words of a line, blanks between them squeezed to one.
std::string words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::string joined;
    for (std::string word; in >> word;)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

class CostCentreLedgers : public testing::Test {
protected:
    CostCentreLedgers() {
        make_empty_archive_with_wizard(driver);
        driver.call([this] { store_chart(); });
    }

    void store_chart() {
        const struct {
            const char* code;
            const char* name;
            AccountLevel level;
            AccountNature nature;
        } cards[] = {
            {"10", "Immobilizzazioni", AccountLevel::Group, AccountNature::Assets},
            {"10.01", "Impianti", AccountLevel::Account, {}},
            {"10.01.001", "Macchinari", AccountLevel::SubAccount, {}},
            {"60", "Costi della produzione", AccountLevel::Group, AccountNature::Costs},
            {"60.01", "Servizi", AccountLevel::Account, {}},
            {"60.01.001", "Consulenze", AccountLevel::SubAccount, {}},
            {"70", "Ricavi", AccountLevel::Group, AccountNature::Revenues},
            {"70.01", "Vendite", AccountLevel::Account, {}},
            {"70.01.001", "Vendite prodotti", AccountLevel::SubAccount, {}},
        };
        for (const auto& c : cards) {
            DBSKRecord card{};
            card.code = Text<10>(c.code);
            card.description = Text<40>(c.name);
            card.level = c.level;
            card.nature = c.nature;
            ASSERT_OK(db::append(card));
        }
        for (const auto& [code, name] : {std::pair{"PROD", "Produzione"}, {"VEND", "Vendite"}, {"ZETA", "Zeta"}}) {
            TBCRRecord centre{};
            centre.code = Text<16>(code);
            centre.description = Text<40>(name);
            centre.kind = CostKind::Direct;
            ASSERT_OK(db::append(centre));
        }
    }

    /// A movement of that day, from a journal entry unless it is 0, with its rows.
    void movement(DayNumber date, int journal_entry, std::initializer_list<Row> rows) {
        driver.call([&] {
            db::Request<DBMCRecord> request;
            request.record.date = date;
            request.record.document_date = date;
            request.record.journal_entry = journal_entry;
            request.record.causal = "FA";
            request.record.document_number = Text<10>("D" + std::to_string(++documents));
            for (const Row& r : rows) {
                DBRBRow row{};
                row.account = Text<10>(r.account);
                row.cost_centre = Text<16>(r.centre);
                row.amount = r.amount;
                row.description = Text<24>(std::string("Riga ") + r.centre);
                request.rows.push_back(row);
            }
            ASSERT_OK(request.insert());
        });
    }

    /// The book that every test prints: the first centre of the cost account with a row before the period, the
    /// second with rows only outside it, the third with one row in it.
    void store_book() {
        movement(day(10, 1), 1, {{"60.01.001", "PROD", -100_dec}});
        movement(day(15, 1), 2, {{"60.01.001", "VEND", -300_dec}});
        movement(day(5, 2), 3, {{"60.01.001", "PROD", -600_dec}, {"70.01.001", "PROD", 1000_dec}});
        movement(day(8, 2), 4, {{"10.01.001", "PROD", -5_dec}});
        movement(day(12, 2), 0, {{"60.01.001", "ZETA", -25_dec}});
        movement(day(20, 2), 5, {{"60.01.001", "PROD", -50_dec}});
        movement(day(10, 4), 6, {{"60.01.001", "VEND", -70_dec}});
    }

    /// The window's print to a file of that kind of the print dialog ("Testo", "Dati"): `choose` sets the window's
    /// options before "Accetta".
    std::string print_to_file(const std::string& name, std::string_view kind,
                              const std::function<void(DialogDriver&)>& choose) {
        driver.menu("PACR"_cc);
        DialogDriver window(driver, driver.window("Partitari Centri di Costo"));
        choose(window);
        window.press("Accetta");
        print_to_disk(driver, kind, name);
        window.press("Annulla");
        return read_file(sandbox_path(name + ".txt"));
    }

    std::vector<std::string> printed(const std::string& name, const std::function<void(DialogDriver&)>& choose) {
        return lines_of(print_to_file(name, "Testo", choose));
    }

    /// The print as tab-separated data: the description, amount and running balance of each row printed.
    std::vector<std::string> printed_rows(const std::string& name, const std::function<void(DialogDriver&)>& choose) {
        std::vector<std::string> rows;
        for (const std::string& line : lines_of(print_to_file(name, "Dati", choose))) {
            std::vector<std::string> fields;
            for (std::size_t start = 0, tab; start <= line.size(); start = tab + 1) {
                tab = std::min(line.find('\t', start), line.size());
                fields.push_back(words(std::string_view(line).substr(start, tab - start)));
            }
            if (fields.size() == 9)
                rows.push_back(fields[6] + " " + fields[7] + " " + fields[8]);
        }
        return rows;
    }

    /// Each page's lines, their words squeezed: the heading's below the line of the page number down to the column
    /// headings, then the body's without its rules.
    struct Page {
        std::vector<std::string> heading, body;
    };
    static std::vector<Page> pages_of(const std::vector<std::string>& lines) {
        std::vector<Page> pages;
        bool in_body = false;
        for (const std::string& line : lines) {
            if (line.find("Pag.") != std::string::npos) {
                pages.emplace_back();
                in_body = false;
            } else if (line.starts_with("-----")) {
                in_body = true;
            } else if (!pages.empty() && !line.empty()) {
                (in_body ? pages.back().body : pages.back().heading).push_back(words(line));
            }
        }
        return pages;
    }

    /// The period of the book: February and March.
    void february_and_march(DialogDriver& window) {
        FormDriver form(driver, window);
        form.enter("Dalla Data", "01/02/2026");
        form.enter("alla Data", "31/03/2026");
    }

    CostCentreArchives archives;
    Driver driver{moxal_main_proc};
    int documents = 0;
};

TEST_F(CostCentreLedgers, EachCentreRunsFromItsOwnEarlierRowsAndAnAccountTotalsTheCentresItPrinted) {
    store_book();
    const std::vector<Page> pages =
        pages_of(printed("partitari", [this](DialogDriver& window) { february_and_march(window); }));
    ASSERT_EQ(pages.size(), 2u) << "the cost account, then the revenue account on its own page; no asset account";

    EXPECT_EQ(pages[0].heading, (std::vector<std::string>{
                                    "Partitari Centri di Costo",
                                    "Dalla data 01/02/2026 alla data 31/03/2026",
                                    "Sottoconto 60.01.001 Consulenze",
                                    "Centro di Costo PROD Produzione Saldo al 10/01/2026 -100,00",
                                    "Data Mov. Caus. Documento Data doc. Prima N. Descrizione Importo Saldo",
                                }));
    // VEND has rows before and after the period only: it prints nothing, and its -300.00 reaches no other centre.
    EXPECT_EQ(pages[0].body, (std::vector<std::string>{
                                 "05/02/2026 3 FA D3 05/02/2026 3 Riga PROD -600,00 -700,00",
                                 "20/02/2026 6 FA D6 20/02/2026 5 Riga PROD -50,00 -750,00",
                                 "Saldo Centro di Costo -750,00",
                                 "Centro di Costo ZETA Zeta Saldo precedente 0,00",
                                 "12/02/2026 5 FA D5 12/02/2026 Riga ZETA -25,00 -25,00",
                                 "Saldo Centro di Costo -25,00",
                                 "Totale del Sottoconto -775,00",
                             }));
    ASSERT_EQ(pages[1].heading.size(), 5u);
    EXPECT_EQ(pages[1].heading[2], "Sottoconto 70.01.001 Vendite prodotti");
    EXPECT_EQ(pages[1].heading[3], "Centro di Costo PROD Produzione");
    EXPECT_EQ(pages[1].body, (std::vector<std::string>{
                                 "05/02/2026 3 FA D3 05/02/2026 3 Riga PROD 1.000,00 1.000,00",
                                 "Saldo Centro di Costo 1.000,00",
                                 "Totale del Sottoconto 1.000,00",
                             }));
}

TEST_F(CostCentreLedgers, TheOptionsPickCentresMovementsAccountsAndDays) {
    store_book();
    using Choose = std::function<void(DialogDriver&)>;
    const auto form = [this](std::initializer_list<std::pair<const char*, const char*>> given) -> Choose {
        // The list's own array ends with the call that names it: the form keeps a copy.
        return [this, fields = std::vector(given)](DialogDriver& window) {
            FormDriver entries(driver, window);
            for (const auto& [field, text] : fields)
                entries.enter(field, text);
        };
    };
    const auto with = [](Choose first, Choose then) -> Choose {
        return [first, then](DialogDriver& window) {
            first(window);
            then(window);
        };
    };
    // What "Altre Opzioni" would store: a text for a field of the cards (page 0) or of the movements (page 1).
    const auto condition = [this](std::size_t page, FourCharCode field, std::string text) -> Choose {
        return [this, page, field, text](DialogDriver&) {
            driver.call([&] {
                SelectionQuery query;
                ASSERT_GE(sel_find_query("PACR"_cc, query), 0);
                SelectionArchive& archive = query.archives.at(page);
                const auto place = std::ranges::find(archive.fields, field);
                ASSERT_NE(place, archive.fields.end());
                std::ranges::copy(text,
                                  archive.texts->begin() + (place - archive.fields.begin()) * selection_text_length);
                ASSERT_OK(sel_compile_conditions(query));
                ASSERT_GE(sel_update_query(query), 0);
            });
        };
    };
    const Choose period = form({{"Dalla Data", "01/02/2026"}, {"alla Data", "31/03/2026"}});
    const struct {
        const char* what;
        Choose choose;
        bool every_nature;
        std::vector<std::string> rows;
    } cases[] = {
        {"the period",
         period,
         false,
         {"Riga PROD -600,00 -700,00", "Riga PROD -50,00 -750,00", "Riga ZETA -25,00 -25,00",
          "Riga PROD 1.000,00 1.000,00"}},
        {"totals limited to the period",
         with(period, [](DialogDriver& window) { window.press("Totali limitati al periodo"); }),
         false,
         {"Riga PROD -600,00 -600,00", "Riga PROD -50,00 -650,00", "Riga ZETA -25,00 -25,00",
          "Riga PROD 1.000,00 1.000,00"}},
        {"March: rows only before or after it",
         form({{"Dalla Data", "01/03/2026"}, {"alla Data", "31/03/2026"}}),
         false,
         {}},
        {"no to date: no limit",
         form({{"Dalla Data", "01/02/2026"}}),
         false,
         {"Riga PROD -600,00 -700,00", "Riga PROD -50,00 -750,00", "Riga VEND -70,00 -370,00",
          "Riga ZETA -25,00 -25,00", "Riga PROD 1.000,00 1.000,00"}},
        {"only the centre ZETA",
         with(period,
              [&](DialogDriver& window) {
                  window.choose("QUCR", "Solo il Centro di Costo");
                  form({{"Centro di Costo", "ZETA"}})(window);
              }),
         false,
         {"Riga ZETA -25,00 -25,00"}},
        {"every centre from VEND on",
         with(period, form({{"Centro di Costo", "VEND"}})),
         false,
         {"Riga ZETA -25,00 -25,00"}},
        {"only movements from the journal",
         with(period, [](DialogDriver& window) { window.press("Solo i movimenti da Prima Nota"); }),
         false,
         {"Riga PROD -600,00 -700,00", "Riga PROD -50,00 -750,00", "Riga PROD 1.000,00 1.000,00"}},
        {"accounts from 61", with(period, form({{"Da Codice", "61"}})), false, {"Riga PROD 1.000,00 1.000,00"}},
        {"accounts up to 60.01.001",
         with(period, form({{"a Codice", "60.01.001"}})),
         false,
         {"Riga PROD -600,00 -700,00", "Riga PROD -50,00 -750,00", "Riga ZETA -25,00 -25,00"}},
        {"a condition on the movements",
         with(period, condition(1, "MCND"_cc, "D3")),
         false,
         {"Riga PROD -600,00 -700,00", "Riga PROD 1.000,00 1.000,00"}},
        {"a condition on the accounts",
         with(period, condition(0, "PCCD"_cc, "70.01.001")),
         false,
         {"Riga PROD 1.000,00 1.000,00"}},
        {"every nature of account, customised",
         period,
         true,
         {"Riga PROD -5,00 -5,00", "Riga PROD -600,00 -700,00", "Riga PROD -50,00 -750,00", "Riga ZETA -25,00 -25,00",
          "Riga PROD 1.000,00 1.000,00"}},
    };
    int run = 0;
    for (const auto& c : cases) {
        driver.call([&] {
            ASSERT_OK(db::modify<SystemStatus>(db::current_company(), [&](SystemStatus& status) {
                status.cost_centre_mode = c.every_nature ? CostCentreMode::Custom : CostCentreMode::CostsAndRevenues;
            }));
        });
        EXPECT_EQ(printed_rows("righe" + std::to_string(++run), c.choose), c.rows) << c.what;
    }
}

TEST_F(CostCentreLedgers, APageThatGoesOnWithACentreShowsItAndItsBalanceInTheHeading) {
    for (int n = 1; n <= 80; ++n)
        movement(day(1 + n % 28, 2 + n / 28), n, {{"60.01.001", "PROD", Amount::from_units(-100 * n, 2)}});
    const std::vector<Page> pages = pages_of(printed(
        "lungo", [this](DialogDriver& window) { FormDriver(driver, window).enter("Dalla Data", "01/02/2026"); }));
    ASSERT_GE(pages.size(), 2u);
    // The last row of the first page: "... Riga PROD -n,00 balance".
    const std::string& last = pages[0].body.back();
    const std::string balance = last.substr(last.rfind(' ') + 1);
    const std::string date = last.substr(0, 10);
    ASSERT_EQ(pages[1].heading.size(), 5u);
    EXPECT_EQ(pages[1].heading[2], "Sottoconto 60.01.001 Consulenze");
    EXPECT_EQ(pages[1].heading[3], "Centro di Costo PROD Produzione Saldo al " + date + " " + balance);
    EXPECT_EQ(pages.back().body.back(), "Totale del Sottoconto -3.240,00");
}

/// Cents of an amount as printed: "-1.234,50" is -123450.
long cents(std::string printed) {
    std::erase(printed, '.');
    std::erase(printed, ',');
    return std::stol(printed);
}

TEST_F(CostCentreLedgers, ACentreThatBeginsAPageStandsInItsHeadingWithWhatItCarries) {
    // Accounts of 30 to 69 rows of one centre, then two of another that carries -7.00 in: the second centre begins
    // at every place of a page, at its top too, and near its bottom, where its heading and first row do not fit.
    driver.call([] {
        for (int n = 30; n < 70; ++n) {
            DBSKRecord card{};
            card.code = Text<10>("60.01.2" + std::to_string(n));
            card.level = AccountLevel::SubAccount;
            ASSERT_OK(db::append(card));
        }
    });
    for (int n = 30; n < 70; ++n) {
        const std::string account = "60.01.2" + std::to_string(n);
        movement(day(10, 1), 1, {{account.c_str(), "ZETA", -7_dec}});
        driver.call([&] {
            db::Request<DBMCRecord> request;
            request.record.date = day(2, 2);
            for (int row = 0; row < n + 2; ++row) {
                DBRBRow line{};
                line.account = Text<10>(account);
                line.cost_centre = Text<16>(row < n ? "PROD" : "ZETA");
                line.amount = -1_dec;
                line.description = Text<24>(row < n ? "Riga PROD" : "Riga ZETA");
                request.rows.push_back(line);
            }
            ASSERT_OK(request.insert());
        });
    }
    const std::vector<Page> pages = pages_of(printed(
        "centri", [this](DialogDriver& window) { FormDriver(driver, window).enter("Dalla Data", "01/02/2026"); }));
    int zeta_on_top = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const std::vector<std::string>& body = pages[p].body;
        ASSERT_FALSE(body.empty());
        ASSERT_EQ(pages[p].heading.size(), 5u);
        EXPECT_FALSE(body.front().starts_with("Centro di Costo")) << "the first centre of a page is in its heading";
        EXPECT_FALSE(body.back().starts_with("Centro di Costo")) << "a centre's heading goes with its first row";
        if (body.front().find("Riga ZETA") == std::string::npos)
            continue;
        ++zeta_on_top;
        // "... Riga ZETA -1,00 -8,00": the heading shows the balance before the row.
        const std::string& row = body.front();
        const std::size_t last = row.rfind(' ');
        const long balance = cents(row.substr(last + 1));
        const std::size_t amount = row.rfind(' ', last - 1);
        const long before = balance - cents(row.substr(amount + 1, last - amount - 1));
        const std::string& heading = pages[p].heading[3];
        EXPECT_TRUE(heading.starts_with("Centro di Costo ZETA Zeta Saldo al ")) << heading;
        EXPECT_EQ(cents(heading.substr(heading.rfind(' ') + 1)), before) << heading;
    }
    EXPECT_GE(zeta_on_top, 2) << "the second centre begins at the top of some pages";
}

TEST_F(CostCentreLedgers, APrintGivenUpInThePrintDialogLeavesTheNextOneFree) {
    store_book();
    driver.menu("PACR"_cc);
    DialogDriver window(driver, driver.window("Partitari Centri di Costo"));
    window.press("Accetta");
    DialogDriver(driver, driver.window("Stampa")).press("Annulla");
    window.press("Annulla");
    EXPECT_EQ(printed_rows("dopo", [this](DialogDriver& window) { february_and_march(window); }).size(), 4u);
}

TEST_F(CostCentreLedgers, AToDateBeforeTheFromDateIsRefusedAndKeepsWhatWasTyped) {
    // The to date typed after the from date is refused as it is left; a from date moved past the to date, on
    // "Accetta".
    const struct {
        const char* what;
        const char* first_field;
        const char* first;
        const char* second_field;
        const char* second;
        bool leave_by_tab;
    } cases[] = {
        {"to date typed last", "Dalla Data", "10/02/2026", "alla Data", "01/02/2026", true},
        {"from date typed last", "alla Data", "01/02/2026", "Dalla Data", "10/02/2026", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver.menu("PACR"_cc);
        DialogDriver window(driver, driver.window("Partitari Centri di Costo"));
        FormDriver form(driver, window);
        form.enter(c.first_field, c.first);
        form.enter(c.second_field, c.second);
        if (c.leave_by_tab)
            driver.key("Tab");
        else
            window.press("Accetta");
        ASSERT_TRUE(driver.alert());
        EXPECT_THAT(driver.alert()->text, testing::HasSubstr("data iniziale"));
        driver.answer("Correggi");
        EXPECT_FALSE(driver.find_window("Stampa")) << "nothing prints";
        std::string typed = c.second;
        std::erase(typed, '/');
        EXPECT_EQ(form.text(c.second_field), typed) << "as typed, with the caret in it";
        // "Accetta" gets no further while the dates stay as they are; "Annulla" closes the window all the same.
        window.press("Accetta");
        ASSERT_TRUE(driver.alert());
        driver.answer("Correggi");
        EXPECT_FALSE(driver.find_window("Stampa"));
        window.press("Annulla");
        EXPECT_FALSE(driver.alert());
        EXPECT_FALSE(driver.find_window("Partitari Centri di Costo"));
    }
}

TEST_F(CostCentreLedgers, ADamagedHeadIsToldAndLeftOutADamagedRowStopsThePrint) {
    store_book();
    movement(day(6, 2), 7,
             {{"60.01.001", "PROD", -1_dec}, {"60.01.001", "VEND", -2_dec}, {"70.01.001", "PROD", 3_dec}});
    /// Cuts the records of the archive's file that hold the text and are of that length, as a damaged file leaves them.
    const auto damage = [this](int length, const std::string& text) {
        int damaged = 0;
        driver.call([&] {
            damaged = cut_stored_records(sandbox_path(), 20,
                                         "length(data) = " + std::to_string(length) + " AND instr(data, CAST('" + text +
                                             "' AS BLOB)) > 0");
        });
        ASSERT_EQ(damaged, 1);
    };
    const auto print = [this](const std::string& name) {
        driver.menu("PACR"_cc);
        DialogDriver window(driver, driver.window("Partitari Centri di Costo"));
        february_and_march(window);
        window.press("Accetta");
        DialogDriver dialog(driver, driver.window("Stampa"));
        dialog.press("Disco");
        dialog.choose("DIMO", "Dati");
        dialog.press("Stampa");
        EXPECT_TRUE(driver.file_dialog());
        std::vector<FourCharCode> reported;
        const ErrorReporter previous = set_error_reporter(
            [&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
        driver.choose_file(sandbox_path(name).string());
        set_error_reporter(previous);
        window.press("Annulla");
        return reported;
    };

    // The head of the movement of 6 February, with its document number, of 60 bytes.
    damage(60, "D8        ");
    EXPECT_EQ(std::ranges::count(print("senza-testata"), "SOME"_cc), 1)
        << "told once for its rows in two centres and two accounts, as the other archive reads tell it";
    const std::string text = read_file(sandbox_path("senza-testata.txt"));
    EXPECT_THAT(text, testing::HasSubstr("-750,00")) << "the other rows print";
    for (const char* left_out : {"-1,00", "-2,00", "3,00"})
        EXPECT_THAT(text, testing::Not(testing::HasSubstr(left_out)));

    // The row of the centre ZETA, of 132 bytes: what follows it cannot be read, and a short print is no print.
    damage(132, "Riga ZETA");
    EXPECT_EQ(std::ranges::count(print("riga-guasta"), "PACR"_cc), 1);
    EXPECT_FALSE(std::filesystem::exists(sandbox_path("riga-guasta.txt")));
}

TEST_F(CostCentreLedgers, ACancelInMidPrintStopsItLeavesNoFileAndTheNextPrintStarts) {
    // Enough sub-accounts for the print to let the dialog's buttons work while it runs.
    driver.call([] {
        for (int n = 100; n < 140; ++n) {
            DBSKRecord card{};
            card.code = Text<10>("60.01." + std::to_string(n));
            card.description = Text<40>("Costo " + std::to_string(n));
            card.level = AccountLevel::SubAccount;
            ASSERT_OK(db::append(card));
        }
    });
    for (int n = 100; n < 140; ++n)
        movement(day(2, 2), n, {{("60.01." + std::to_string(n)).c_str(), "PROD", -1_dec}});

    driver.menu("PACR"_cc);
    DialogDriver window(driver, driver.window("Partitari Centri di Costo"));
    window.press("Accetta");
    const WindowId print_dialog = driver.window("Stampa");
    DialogDriver dialog(driver, print_dialog);
    const DialogItem& buttons = dialog.item("butt");
    // While the print runs the buttons are clicked where they were: looking for them would let it run on.
    const Point cancel =
        WMItemRectToWindow(dialog.dialog(), buttons.number, buttons.kind->read().parts.at(1).rect).center();
    dialog.press("Disco");
    dialog.choose("DIMO", "Testo");
    dialog.press("Stampa");
    ASSERT_TRUE(driver.file_dialog());
    driver.pause_at_flush(1);
    driver.choose_file(sandbox_path("interrotto").string());
    ASSERT_TRUE(driver.find_window("Stampa")) << "the print runs";
    driver.click(print_dialog, cancel);
    EXPECT_FALSE(driver.find_window("Stampa"));
    EXPECT_FALSE(driver.alert());
    EXPECT_FALSE(std::filesystem::exists(sandbox_path("interrotto.txt"))) << "a cancelled print keeps no file";
    window.press("Annulla");

    EXPECT_EQ(printed_rows("dopo", [](DialogDriver&) {}).size(), 40u);
}

// The movements and aggregations have their windows: a new company is offered the ledgers at once.
TEST(CostCentreLedgersWindow, IsOfferedByTheProgramsOwnArchivesOfTheMovementsAndAggregations) {
    {
        Driver driver{moxal_main_proc};
        make_empty_archive_with_wizard(driver);
        EXPECT_TRUE(driver.menu_state("PACR"_cc));
    }
}

TEST_F(CostCentreLedgers, IsOfferedWithTheArchivesOfTheMovementsAndAggregations) {
    EXPECT_TRUE(driver.menu_state("PACR"_cc));
}

} // namespace
