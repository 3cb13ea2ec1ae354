// The communication of the VAT-relevant operations from its procedure page, on books of seven sales invoices and one
// purchase invoice entered in the journal: the update and its log, the control print, the analytic file read back on
// its own by relevant_operations_file.py with its receipt, and the file refused or kept when it cannot be written.
#include "app/fiscal/relevant_operations/relevant_operations.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/sales/dbsn.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/form_driver.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;

// Works the procedure page as a user would, through menus, buttons and dialogs, and then looks at
// the printed text, the generated file or the stored operations. The fixture makes an empty
// archive and fills it with a small book; update() turns that book into operations, which later
// steps print or write to a file. Tests that need unusual operations append them directly and skip
// the update. The order of the dialogs matters throughout: a print, a save dialog or an alert must
// be dealt with before the next press.
Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

/// The words of each line of a text print.
std::vector<std::string> lines_of(const std::string& text) {
    // Runs of blanks shrink to one space and empty lines disappear, so expectations do not depend
    // on column widths.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '\n');) {
        std::istringstream words(line);
        std::string joined;
        for (std::string word; words >> word;)
            joined += (joined.empty() ? "" : " ") + word;
        if (!joined.empty())
            lines.push_back(joined);
    }
    return lines;
}

// Looks for the part anywhere within a line; a short text may therefore match more than was meant.
bool has_line(const std::vector<std::string>& lines, std::string_view part) {
    return std::ranges::any_of(lines, [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

class RelevantOperations : public testing::Test {
protected:
    // The wizard has to finish first, since the book needs a company record to change and a VAT
    // year for its dates.
    RelevantOperations() {
        make_empty_archive_with_wizard(driver);
        driver.call([this] { store_book(); });
    }

    void store_book() {
        year = session().status.vat_year.get();
        TBUTRecord company{};
        must(db::read(company, db::current_company()));
        company.tax_code = "01234567890";
        company.vat_number = "01234567890";
        must(db::put(company, db::current_company()));
        // The session holds a company record of its own, so the new codes are set there as well as
        // in the archive.
        session().company = company;
        TBAIRecord rate{};
        // The rows written below name this code, and its list kind is what marks their amounts as
        // taxable.
        rate.code = "22";
        rate.description = "IVA 22%";
        rate.list_kind = VatListKind::Taxable;
        must(db::append(rate));
        for (const auto& [code, type] :
             {std::pair{"FV", CausalType::CustomerInvoice}, std::pair{"FA", CausalType::SupplierInvoice}}) {
            TBCCRecord causal{};
            causal.code = Text<4>(code);
            causal.description = "Fattura";
            causal.type = type;
            causal.vat_handling = VatHandling::Immediate;
            must(db::append(causal));
        }
        // The last digit of the VAT number equals the party's number, so C00007 has 01234567897
        // and an expected line can be read back to its customer.
        for (int n = 1; n <= 8; ++n) {
            DBCFRecord party{};
            party.code = Text<6>("C0000" + std::to_string(n));
            party.name = Text<40>("Cliente " + std::to_string(n));
            party.vat_number = Text<12>("0123456789" + std::to_string(n));
            party.is_private = YesNo::No;
            must(db::append(party));
        }
        // Seven sales to as many customers, the last the largest; one purchase from the eighth.
        const char* taxables[] = {"100.00", "200.00", "300.00", "400.00", "500.00", "600.00", "1234.99"};
        // Sale n goes to customer n + 1 on day n + 1 of March. The seventh amount, 1234.99, has
        // decimals that rounding would carry to 1235, which tells a cut from a rounding.
        for (int n = 0; n < 7; ++n)
            write_entry("FV", n + 1, taxables[n], "27.17", 1 + n);
        write_entry("FA", 8, "800.00", "176.00", 20);
    }

    // Stores the entry row by row: the counterpart, the taxable row with its VAT, and the VAT
    // alone under a flag of its own. The day also serves as document number and protocol, so it
    // must differ between entries that should be told apart.
    void write_entry(std::string_view causal, int party, std::string_view taxable, std::string_view vat, int day) {
        DBPNRecord head{};
        head.type = EntryType::VatDocument;
        head.date = *day_from_calendar({year, 3, day});
        head.document_date = head.date;
        head.causal = Text<4>(causal);
        head.document_number = Text<10>(std::to_string(day));
        head.protocol = day;
        // The head goes in first because its id is what ties the rows to it.
        const RecordId id = must(db::append(head));
        std::vector<DBRNRow> rows(3);
        rows[0].party = Text<6>("C0000" + std::to_string(party));
        rows[1].taxable = money(taxable);
        rows[1].vat = money(vat);
        rows[1].vat_code = "22";
        rows[1].flags = EntryRowFlags::VatRow;
        rows[1].party = rows[0].party;
        rows[2].vat = money(vat);
        rows[2].flags = EntryRowFlags::SkipsVatTotals;
        std::int16_t number = 0;
        for (DBRNRow& row : rows) {
            row.head.master = id;
            row.head.number = ++number;
            row.date = head.date;
            must(db::append(row));
        }
    }

    /// Opens the procedure page, lets `choose` set it, and presses "Accetta".
    DialogDriver accept(const std::function<void(DialogDriver&)>& choose) {
        // Returns the window still open, since the caller has to deal with whatever "Accetta"
        // starts and then close the page with "Annulla".
        driver.menu("COOR"_cc);
        DialogDriver window(driver, driver.window("Comunicazione Operazioni IVA Rilevanti"));
        choose(window);
        window.press("Accetta");
        return window;
    }

    // Expects the print to be waiting for its destination; it goes to a text file of this name in
    // the sandbox, which is then read back.
    std::vector<std::string> printed(const std::string& name) {
        print_to_disk(driver, "Testo", name);
        return lines_of(read_file(sandbox_path(name + ".txt")));
    }

    // Chooses nothing on the page, because the update from the journal is what it does by default.
    // The log must count eight operations, so a book that was not taken in whole stops being a
    // hidden cause of later failures.
    void update() {
        DialogDriver window = accept([](DialogDriver&) {});
        const std::vector<std::string> log = printed("aggiornamento");
        EXPECT_TRUE(has_line(log, "Aggiornamento terminato con successo. Create 8 schede."))
            << testing::PrintToString(log);
        window.press("Annulla");
    }

    /// "Continua" in the progress window, which asks before the file is named.
    void go_on() { DialogDriver(driver, driver.window("Elaborazione")).press("Continua"); }

    /// The file named in the save dialog, as the reader finds it, with the frontispiece's fields asked.
    std::vector<std::string> read_back(const std::filesystem::path& file, std::vector<std::string> fields = {}) {
        // The file's content is handed to a reader written separately from the program. Each asked
        // field is an offset and a length, so "117,11" comes back as a line like "B 117
        // [00011000000]".
        const ProgramResult read = run_python("tests/app/fiscal/relevant_operations_file.py", fields, read_file(file));
        EXPECT_EQ(read.exit_code, 0) << read.errors;
        std::vector<std::string> lines;
        std::istringstream in(read.output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    Driver driver{moxal_main_proc};
    int year = 0;
};

TEST_F(RelevantOperations, EightEntriesMakeEightRecordsThatTheFileTheControlPrintAndTheReceiptCountAlike) {
    update();
    // A set drops duplicates, so eight elements mean eight different numbers and not just eight
    // records.
    std::set<std::int32_t> numbers;
    driver.call([&] {
        db::Scan<DBILRecord> scan(RelevantOperationKey::by_number);
        for (const DBILRecord& record : scan)
            numbers.insert(record.head.number.get());
        // A read error would end the loop early and look like a shorter archive; the status tells
        // the two apart.
        must(scan.status());
    });
    EXPECT_EQ(numbers.size(), 8u) << "each operation has a number of its own";

    // The control print numbers the seventh invoice as row 1 of module 2, as the file does.
    {
        // The print is opened and closed in a block of its own, before the page is opened again
        // for the file.
        DialogDriver window = accept([](DialogDriver& page) { page.press("Stampa di controllo"); });
        const std::vector<std::string> print = printed("controllo");
        EXPECT_TRUE(has_line(print, "FE - Fatture emesse"));
        // Six invoices fill module 1, so the seventh starts module 2; the purchase is the first of
        // its own quadro and stays in module 1.
        EXPECT_TRUE(has_line(print, "2 1 C00007 01234567897")) << testing::PrintToString(print);
        EXPECT_TRUE(has_line(print, "1 1 C00008 01234567898"));
        window.press("Annulla");
    }

    const std::filesystem::path file = sandbox_path("operazioni.nsp");
    {
        DialogDriver window = accept([](DialogDriver& page) { page.press("Generazione File"); });
        // The progress window waits for this press before the save dialog appears.
        go_on();
        const std::optional<std::string> title = driver.file_dialog();
        ASSERT_TRUE(title);
        EXPECT_EQ(*title, "Nomina il file da generare");
        driver.choose_file(file.string());
        const std::vector<std::string> receipt = printed("ricevuta");
        EXPECT_TRUE(has_line(receipt, "FE - Fatture emesse 7")) << testing::PrintToString(receipt);
        EXPECT_TRUE(has_line(receipt, "FR - Fatture ricevute 1"));
        EXPECT_TRUE(has_line(receipt, "Quadri compilati FE FR"));
        window.press("Annulla");
    }
    // Six records of 1900 characters.
    EXPECT_EQ(std::filesystem::file_size(file), 11400u);
    const std::vector<std::string> read = read_back(file, {"115,2", "117,11", "375,4", "73,11"});
    ASSERT_FALSE(read.empty());
    // Two D records: the first holds six sales and the purchase, the second the seventh sale.
    EXPECT_EQ(read[0], "ABDDEZ");
    const auto has = [&](const std::string& line) { return std::ranges::count(read, line) == 1; };
    EXPECT_TRUE(has("D 2 FE001001 01234567897")) << testing::PrintToString(read);
    EXPECT_TRUE(has("D 2 FE001010 1234")) << "the taxable amount is cut to whole units";
    EXPECT_TRUE(has("D 1 FE006001 01234567896"));
    EXPECT_TRUE(has("D 1 FR001001 01234567898"));
    EXPECT_TRUE(has("D 1 FR001008 800"));
    EXPECT_TRUE(has("E 1 TA004001 7"));
    EXPECT_TRUE(has("E 1 TA005001 1"));
    EXPECT_TRUE(has("B 115 [01]"));
    // The fourth and fifth flags stand for the two quadri that the receipt names, FE and FR.
    EXPECT_TRUE(has("B 117 [00011000000]"));
    EXPECT_TRUE(has("B 375 [" + std::to_string(year) + "]"));
    EXPECT_TRUE(has("B 73 [00000000000]")) << "the producer's code is eleven zeros until one is set";
}

TEST_F(RelevantOperations, TheAggregatedControlPrintHasALineForEachCounterpartAndTotalsOfWholeUnits) {
    update();
    DialogDriver window = accept([this](DialogDriver& page) {
        page.press("Stampa di controllo");
        FormDriver(driver, page).enter("Formato Comunicazione", "Aggregato");
    });
    const std::vector<std::string> print = printed("aggregato");
    EXPECT_TRUE(has_line(print, "FA - Con Fattura (aggr.)")) << testing::PrintToString(print);
    // The aggregated layout puts three counterparts in a module, so the seventh customer comes to
    // module 3, row 1, where the analytic print shows module 2.
    EXPECT_TRUE(has_line(print, "FA 3 1 C00007 01234567897 1 0 No")) << testing::PrintToString(print);
    EXPECT_TRUE(has_line(print, "1.234,99")) << "a line shows its decimals";
    // 100 + 200 + ... + 600 + 1234 of the sales, cut to whole units before they add up.
    EXPECT_TRUE(has_line(print, "Totale documenti 7 1")) << testing::PrintToString(print);
    // 2100 for the first six sales and 1234 for the seventh; with its decimals the sum would be
    // 3334.99.
    EXPECT_TRUE(has_line(print, "3.334,00"));
    EXPECT_FALSE(has_line(print, "FE - Fatture emesse")) << "the aggregated format prints no analytic quadro";
    window.press("Annulla");
}

TEST_F(RelevantOperations, TillReceiptsCountFrom3600AndOnlyThoseNeedAKnownCustomer) {
    // The journal's operations go first, as the page asks.
    update();
    driver.call([this] {
        // The four cases pair a known and an unknown customer with amounts on both sides of the
        // limit. 3600.00 is taken and 3599.99 is not; the unknown customer is reported at 5000.00
        // but passed over in silence at 3599.99.
        const struct {
            const char* customer;
            const char* amount;
        } receipts[] = {{"C00001", "3600.00"}, {"C00002", "3599.99"}, {"ZZZZZZ", "3599.99"}, {"ZZZZZZ", "5000.00"}};
        std::int16_t number = 0;
        for (const auto& r : receipts) {
            DBSNRecord receipt{};
            receipt.date = *day_from_calendar({year, 4, 2});
            receipt.receipt_number = ++number;
            receipt.customer = Text<6>(r.customer);
            const RecordId id = must(db::append(receipt));
            // Two rows, so that the receipt's total is theirs.
            for (const char* part : {"1000.00", ""}) {
                DBRSRow row{};
                row.head.master = id;
                row.head.number = part[0] ? 1 : 2;
                // DNSubtract takes the first amount from the last, so the second row of the first
                // receipt is 3600.00 - 1000.00 = 2600.00. Neither row reaches the limit alone,
                // which shows that the receipt's total is what counts.
                Amount amount = money(r.amount);
                if (part[0])
                    amount = money(part);
                else
                    must(DNSubtract(ScaleRule::Larger, Rounding::Cut, money("1000.00"), amount));
                row.amount_with_vat.second = amount;
                must(db::append(row));
            }
        }
    });
    DialogDriver window = accept([](DialogDriver& page) {
        page.press("Da Scontrini");
        // Removes the eight operations that the update made, after a confirmation. Without it the
        // final list would hold them beside the one from the receipts.
        page.press("Elimina le schede prima dell'aggiornamento");
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Eliminare tutte le schede"));
    driver.answer("Sì");
    const std::vector<std::string> log = printed("scontrini");
    EXPECT_TRUE(has_line(log, "Codice cli-for non trovato (ZZZZZZ) num. int. 4")) << testing::PrintToString(log);
    // The third receipt is below the limit, so its unknown customer must not be reported.
    EXPECT_FALSE(has_line(log, "num. int. 3"));
    EXPECT_TRUE(has_line(log, "Aggiornamento terminato con 1 ERRORE. Creata 1 scheda."));
    // The alert about errors comes after the log has been printed, so the log must be dealt with
    // first.
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("ha incontrato degli errori"));
    driver.answer(driver.alert()->buttons.front());
    std::vector<std::string> parties;
    driver.call([&] {
        db::Scan<DBILRecord> scan(RelevantOperationKey::by_number);
        for (const DBILRecord& record : scan)
            parties.push_back(std::string(record.party.trimmed()) + " " +
                              std::to_string(record.section.get() == OperationSection::WithoutInvoice));
        must(scan.status());
    });
    EXPECT_EQ(parties, (std::vector<std::string>{"C00001 1"}));
    window.press("Annulla");
}

TEST_F(RelevantOperations, AWriteThatFailsHalfWayLeavesTheEarlierFileAsItWas) {
    update();
    const std::filesystem::path file = sandbox_path("operazioni.nsp");
    {
        // The stream is closed at the end of this block, so the earlier content is on disk before
        // the program touches the file.
        std::ofstream earlier(file, std::ios::binary);
        earlier << "precedente";
    }
    DialogDriver window = accept([](DialogDriver& page) { page.press("Generazione File"); });
    go_on();
    ASSERT_TRUE(driver.file_dialog());
    bool told = false;
    {
        // The disk fills up after two of the six records.
        const FileSizeLimit full(4000);
        // 4000 bytes leave room for two records, 3800 in all, but not for a third, which would end
        // at 5700.
        driver.choose_file(file.string());
        // Answers whatever is asked, in any order: "Sì" to the request to replace the file, the
        // first button otherwise. The failure message is remembered on the way, and the limit is
        // lifted only after the last alert.
        while (driver.alert()) {
            told = told || driver.alert()->text.find("non è stato scritto") != std::string::npos;
            driver.answer(
                driver.alert()->text.find("sostituire") != std::string::npos ? "Sì" : driver.alert()->buttons.front());
        }
    }
    EXPECT_TRUE(told);
    // The old content must be intact to the byte, so a failed write may neither truncate the file
    // nor leave part of the new one in it.
    EXPECT_EQ(read_file(file), "precedente");
    window.press("Annulla");
}

TEST_F(RelevantOperations, TheSubjectOfWindow1645FillsTheFrontispieceUntilItsFiscalCodeIsBlanked) {
    update();
    // Sets the subject, generates the file and closes the page, all in one go. It does not use
    // accept(), because the subject's window must be filled and accepted before the page is.
    const auto file_with_subject = [this](std::string_view tax_code, const std::string& name) {
        driver.menu("COOR"_cc);
        DialogDriver page(driver, driver.window("Comunicazione Operazioni IVA Rilevanti"));
        page.press("Soggetto");
        DialogDriver subject(driver, driver.window("Soggetto tenuto alla comunicazione"));
        FormDriver form(driver, subject);
        form.enter("Cod. Fiscale", tax_code);
        form.enter("Denominazione", "Studio Bianchi");
        subject.press("Accetta");
        page.press("Generazione File");
        // Turns the receipt off. With it on, a print would follow the save dialog, as in the test
        // of the eight entries, and would have to be answered before the page could close.
        page.press("Stampa ricevuta");
        page.press("Accetta");
        go_on();
        ASSERT_TRUE(driver.file_dialog());
        driver.choose_file(sandbox_path(name).string());
        page.press("Annulla");
    };
    file_with_subject("BNCGNN60A01F205Z", "con_soggetto.nsp");
    std::vector<std::string> read = read_back(sandbox_path("con_soggetto.nsp"), {"381,16", "510,14"});
    EXPECT_THAT(read, testing::Contains("B 381 [BNCGNN60A01F205Z]"));
    EXPECT_THAT(read, testing::Contains("B 510 [Studio Bianchi]"));
    // The name is typed in again and only the fiscal code is blank, so the blank name field below
    // shows that the code alone decides whether there is a subject.
    file_with_subject("", "senza_soggetto.nsp");
    read = read_back(sandbox_path("senza_soggetto.nsp"), {"381,16", "510,14"});
    EXPECT_THAT(read, testing::Contains("B 381 [" + std::string(16, ' ') + "]"));
    EXPECT_THAT(read, testing::Contains("B 510 [" + std::string(14, ' ') + "]"));
}

TEST_F(RelevantOperations, AFolderThatCannotBeWrittenIsTold) {
    update();
    // The receipt is turned off so that the alert is the one thing that can follow the choice of
    // the file.
    DialogDriver window = accept([](DialogDriver& page) {
        page.press("Generazione File");
        page.press("Stampa ricevuta");
    });
    go_on();
    ASSERT_TRUE(driver.file_dialog());
    // Not even the superuser writes into this folder.
    driver.choose_file("/proc/operazioni.nsp");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non è stato scritto"));
    driver.answer(driver.alert()->buttons.front());
    EXPECT_FALSE(std::filesystem::exists("/proc/operazioni.nsp"));
    window.press("Annulla");
}

TEST_F(RelevantOperations, AnOperationThatCannotBeReadBackLeavesNoFile) {
    update();
    int damaged = 0;
    driver.call([&] {
        // Damages the stored record of one operation, picked by its length and by the customer
        // code within its data. The update has to come first, as it creates that record.
        damaged =
            cut_stored_records(sandbox_path(), 20, "length(data) = 450 AND instr(data, CAST('C00003' AS BLOB)) > 0");
    });
    // The condition must hit one record and no more; with none the test would prove nothing, and
    // with several the single report expected below would not hold.
    ASSERT_EQ(damaged, 1);
    DialogDriver window = accept([](DialogDriver& page) {
        page.press("Generazione File");
        page.press("Stampa ricevuta");
    });
    go_on();
    ASSERT_TRUE(driver.file_dialog());
    std::vector<FourCharCode> reported;
    // The reporter is replaced only while the file is generated. It writes into a local vector by
    // reference, so the previous one must be put back before the test ends.
    const ErrorReporter previous =
        set_error_reporter([&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
    driver.choose_file(sandbox_path("incompleto.nsp").string());
    set_error_reporter(previous);
    EXPECT_EQ(reported.size(), 1u) << "the database tells what it could not read, once";
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non è stato generato"));
    driver.answer(driver.alert()->buttons.front());
    // The operations that could still be read are not written either: no partial file is left.
    EXPECT_FALSE(std::filesystem::exists(sandbox_path("incompleto.nsp")));
    window.press("Annulla");
}

TEST_F(RelevantOperations, AReplacementWithoutItsProtocolIsRefusedBeforeTheSaveDialog) {
    // No update is made first, since the refusal does not depend on there being any operations.
    DialogDriver window = accept([this](DialogDriver& page) {
        page.press("Generazione File");
        FormDriver form(driver, page);
        form.enter("Tip. invio", "Sostitutiva");
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("protocollo telematico"));
    driver.answer(driver.alert()->buttons.front());
    // The refusal must come before a file is asked for, so no dialog may be open behind the alert.
    EXPECT_FALSE(driver.file_dialog());
    window.press("Annulla");
}

TEST_F(RelevantOperations, TheAggregatedControlPrintNamesAForeignPersonByBirthAndACompanyByItsSeat) {
    driver.call([this] {
        // Appends one operation with the details of either a person or a company. Tax code, birth
        // and foreign state are filled for the first, seat and address for the second, so a line
        // built from the wrong set would come out blank.
        const auto foreign = [this](int day, OperationSection section, std::string_view code, bool person) {
            DBILRecord record{};
            record.year = static_cast<std::int16_t>(year);
            record.section = section;
            record.party = Text<6>(code);
            record.vat_number = "CHE123456";
            record.is_private = person ? YesNo::Yes : YesNo::No;
            if (person) {
                record.tax_code = "MLLHNS60E04Z133X";
                record.surname = "Muller";
                record.first_name = "Hans";
                record.birth_date = *day_from_calendar({1960, 5, 4});
                record.birthplace = "Zurigo";
                record.birth_province = "EE";
                record.foreign_state = "071";
            } else {
                record.company_name = "Alpen Handels AG";
                record.seat_town = "Basilea";
                record.seat_state = "072";
                record.seat_address = "Rheinweg 12";
            }
            record.registered_on = *day_from_calendar({year, 5, day});
            record.taxable = money("1500.75");
            record.side = person ? OperationSide::Active : OperationSide::Passive;
            record.is_variation_note = YesNo::No;
            record.vat_list_reference = VatListKind::Taxable;
            // A rental shows the kind of vehicle whole; without one the kind is not shown.
            record.is_rental = section == OperationSection::Tourism && person ? YesNo::Yes : YesNo::No;
            // Set on all four records, the ones that are not rentals included. C00095 can
            // therefore show that the print goes by the rental mark and not by the kind being
            // there.
            record.vehicle_kind = VehicleKind::Boat;
            must(db::append(record));
        };
        foreign(1, OperationSection::BlackList, "F00091", false);
        foreign(2, OperationSection::NonResidents, "C00092", true);
        foreign(3, OperationSection::Tourism, "C00094", true);
        foreign(4, OperationSection::Tourism, "C00095", false);
    });
    DialogDriver window = accept([this](DialogDriver& page) {
        page.press("Stampa di controllo");
        FormDriver(driver, page).enter("Formato Comunicazione", "Aggregato");
    });
    const std::vector<std::string> print = printed("esteri");
    // Gives the index of the first line that holds the text, or the number of lines when none
    // does. A result must be compared with the size before it is used as an index.
    const auto at = [&](std::string_view part) {
        return std::ranges::find_if(print,
                                    [&](const std::string& line) { return line.find(part) != std::string::npos; }) -
               print.begin();
    };
    // Black-list and non-resident counterparts share the quadro BL and are numbered in one
    // sequence, here 1 and 2.
    const std::ptrdiff_t company = at("BL 1 F00091 CHE123456 Black list Alpen Handels AG");
    const std::ptrdiff_t person = at("BL 2 C00092 CHE123456 Non residente Muller Hans");
    ASSERT_LT(person, std::ssize(print)) << testing::PrintToString(print);
    ASSERT_LT(company, std::ssize(print));
    // The details stand on the line that follows the counterpart's own.
    EXPECT_EQ(print[static_cast<std::size_t>(person + 1)], "04/05/1960 Zurigo EE 071");
    EXPECT_EQ(print[static_cast<std::size_t>(company + 1)], "Basilea 072 Rheinweg 12");
    EXPECT_GT(at("Quadro TU - Turismo"), person) << "tourism closes the print in both formats";
    // The rented vehicle's kind, whole, in the text file's Windows-1252.
    EXPECT_THAT(print[static_cast<std::size_t>(at("1 1 C00094"))], testing::EndsWith("1.500,75 Unit\xE0 da diporto"));
    EXPECT_THAT(print[static_cast<std::size_t>(at("1 2 C00095"))], testing::EndsWith("1.500,75"));
    window.press("Annulla");
}

TEST_F(RelevantOperations, AnOperationWithoutInvoiceOrFiscalCodeIsLeftOutOfSaAndTheUserIsTold) {
    driver.call([this] {
        // Two operations alike but for the fiscal code: the first belongs in the quadro, the
        // second is the one the alert must count.
        for (const std::string_view tax_code : {"RSSMRA80A01H501U", ""}) {
            DBILRecord record{};
            record.year = static_cast<std::int16_t>(year);
            record.section = OperationSection::WithoutInvoice;
            record.party = "C00001";
            record.is_private = YesNo::Yes;
            record.tax_code = Text<16>(tax_code);
            record.registered_on = *day_from_calendar({year, 4, 2});
            record.taxable = money("4000.00");
            must(db::append(record));
        }
    });
    // Checks the alert and closes it. It is called once for the print and once for the file, since
    // both leave the operation out and both must say so.
    const auto told = [this] {
        ASSERT_TRUE(driver.alert());
        EXPECT_THAT(driver.alert()->text,
                    HasSubstr("1 operazione senza fattura non ha il codice fiscale e non è compresa nel quadro SA"));
        driver.answer(driver.alert()->buttons.front());
    };
    DialogDriver window = accept([this](DialogDriver& page) {
        page.press("Stampa di controllo");
        FormDriver(driver, page).enter("Formato Comunicazione", "Aggregato");
    });
    // Called directly because the text of this print is not looked at; it only has to finish for
    // the alert to appear.
    print_to_disk(driver, "Testo", "senza_fattura");
    told();
    // The same page is used again, now for the file, so the aggregated format chosen above still
    // holds.
    window.press("Generazione File");
    window.press("Stampa ricevuta");
    window.press("Accetta");
    go_on();
    ASSERT_TRUE(driver.file_dialog());
    driver.choose_file(sandbox_path("senza_fattura.nsp").string());
    told();
    const std::vector<std::string> read = read_back(sandbox_path("senza_fattura.nsp"));
    // The file counts one operation where two are stored.
    EXPECT_THAT(read, testing::Contains("E 1 TA002001 1")) << testing::PrintToString(read);
    window.press("Annulla");
}

TEST_F(RelevantOperations, TheAggregatedControlPrintShowsGroupsAndTotalsOfMillionsWhole) {
    driver.call([this] {
        // Amounts and side are chosen by the caller, while the rest stays equal, so the printed
        // lines differ only by what is being tested.
        const auto large = [this](OperationSection section, std::string_view code, OperationSide side,
                                  std::string_view taxable, std::string_view vat) {
            DBILRecord record{};
            record.year = static_cast<std::int16_t>(year);
            record.section = section;
            record.party = Text<6>(code);
            record.vat_number = "01234567891";
            record.is_private = YesNo::No;
            record.registered_on = *day_from_calendar({year, 4, 2});
            record.taxable = money(taxable);
            record.vat = money(vat);
            record.side = side;
            record.is_variation_note = YesNo::No;
            record.vat_list_reference = VatListKind::Taxable;
            must(db::append(record));
        };
        // An active and a passive group in different quadri, both in the millions and both with
        // decimals. The group lines must show 1.234.567,89 and 3.000.000,50 in full, and the
        // totals the same amounts cut to 1.234.567,00 and 3.000.000,00.
        large(OperationSection::IssuedInvoices, "C00001", OperationSide::Active, "1234567.89", "271604.94");
        large(OperationSection::BlackList, "F00091", OperationSide::Passive, "3000000.50", "0");
    });
    DialogDriver window = accept([this](DialogDriver& page) {
        page.press("Stampa di controllo");
        FormDriver(driver, page).enter("Formato Comunicazione", "Aggregato");
    });
    const std::vector<std::string> print = printed("milioni");
    // Each group's amounts on a line for its active operations and one for its passive ones; totals in whole units.
    for (const char* line : {"Attive 1.234.567,89 271.604,94", "Attive 1.234.567,00 271.604,00 0,00 0,00 0,00",
                             "Passive 3.000.000,50", "Passive 3.000.000,00 0,00 0,00 0,00 0,00"})
        EXPECT_TRUE(has_line(print, line)) << line << testing::PrintToString(print);
    // An asterisk anywhere in the print would stand for an amount that did not fit, so the whole
    // text is searched and not just the lines above.
    EXPECT_FALSE(has_line(print, "*")) << "no amount too wide for its column";
    window.press("Annulla");
}

} // namespace
