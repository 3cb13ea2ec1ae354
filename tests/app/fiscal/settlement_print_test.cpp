// The print of a stored settlement on the preset company: January settled definitively prints again the figures that
// the settlement stored, its registers' totals at each rate and its takings apportioned as the settlement did; a
// definitive print marks it once, and a print that another workstation overtakes marks nothing.
#include "app/fiscal/settlement/settlement_data.h"
#include "app/fiscal/settlement/settlement_print.h"
#include "app/fiscal/settlement/settlement_store.h"
#include "app/print/print_state.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/folders.h"
#include "records/tables/tblq.h"
#include "records/tables/tbrv.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace {

using testing::HasSubstr;
using testing::IsSupersetOf;

// Purchases on this account are the ones whose rates weigh the takings. The fixture enters it
// among the company's apportioned purchase accounts, and rows posted elsewhere count only in their
// register's totals.
const Text<10> resale_account("20.01.009");

// Splits one printed line at its tabs and cuts the padding spaces at the end of each field, so
// that a wanted text can be compared with a whole field. Leading spaces stay. A field of blanks
// becomes empty, because find_last_not_of gives npos and npos + 1 is 0. An empty line gives no
// fields at all.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field.substr(0, field.find_last_not_of(' ') + 1));
    return fields;
}

// One VAT row for write_vat_entry. The amounts are stored as typed, with no check that the VAT
// agrees with the rate, which lets a takings row carry its gross amount as taxable and zero VAT.
struct VatRow {
    const char* code;
    Amount taxable;
    Amount vat;
    // Added to the VatRow flag that each row gets; the takings use it to keep their gross amount
    // out of the VAT totals.
    EntryRowFlags extra = EntryRowFlags::None;
};

// Writes a VAT document straight to the archive, without the entry window: a head, then one row
// per rate. Only VAT rows are written, with no row for the customer or supplier. It needs the
// program's open archive, so the tests run it inside driver.call.
void write_vat_entry(const char* vat_register, DayNumber date, bool sales, std::initializer_list<VatRow> rows,
                     const Text<10>& account = Text<10>("20.01.001")) {
    DBPNRecord head{};
    head.type = EntryType::VatDocument;
    head.date = date;
    head.vat_register = Text<2>(vat_register);
    head.vat_handling = VatHandling::Immediate;
    head.flags = sales ? EntryFlags::VatDocument | EntryFlags::SalesSide : EntryFlags::VatDocument;
    // The head goes first because each row refers to it by the id that the append returns.
    const RecordId id = must(db::append(head));
    std::int16_t number = 0;
    for (const VatRow& typed : rows) {
        DBRNRow row{};
        row.head.master = id;
        // Rows are numbered from 1 in the order they are typed.
        row.head.number = ++number;
        row.date = date;
        row.vat_code = Text<4>(typed.code);
        row.taxable = typed.taxable;
        row.vat = typed.vat;
        // The sales side is flagged on the head and on the rows alike, and it also decides whether
        // the taxable amount is posted to credit or to debit.
        row.flags = EntryRowFlags::VatRow | typed.extra | (sales ? EntryRowFlags::SalesSide : EntryRowFlags::None);
        (sales ? row.credit : row.debit) = account;
        (sales ? row.credit_amount : row.debit_amount) = typed.taxable;
        must(db::append(row));
    }
}

// Starts the program on the preset archive for each test, leaves January as the next period to
// settle, and offers the steps the tests share: settle, print, then read back the printed text or
// the stored record.
class SettlementPrintProgram : public testing::Test {
protected:
    SettlementPrintProgram() {
        start_on_preset_archive(driver);
        // Status and fixed data are changed both in the archive and in the session, because the
        // settlement below takes them from the session; changing one copy alone would leave the
        // two in disagreement.
        driver.call([this] {
            SystemStatus status;
            must(db::read(status, db::current_company()));
            year_ = status.vat_year.get();
            // The last settlement is set to 31 December of the year before the VAT year, so
            // January follows it whatever year the preset archive is on.
            status.last_settlement_date = *day_from_calendar({year_ - 1, 12, 31});
            must(db::put(status, db::current_company()));
            session().status = status;
            CompanyFixedData fixed;
            must(db::read(fixed, db::current_company()));
            fixed.apportioned_purchase_accounts[0] = resale_account;
            must(db::put(fixed, db::current_company()));
            session().fixed_data = fixed;
        });
    }

    // Day first, then month, in the VAT year: day(10, 1) is 10 January. The result is dereferenced
    // unchecked, so the date must exist in the calendar.
    DayNumber day(int d, int month) const { return *day_from_calendar({year_, month, d}); }

    std::filesystem::path list_file() const {
        std::string path;
        must(native_path(program_folder(), path));
        return std::filesystem::path(path) / "liquidazione.txt";
    }

    /// Settles January definitively, as the settlement's window does once the user agrees; its number.
    std::int32_t settle_january() {
        // Stays 0 unless the settlement is stored, which is why the tests check for a number above
        // 0 before they print.
        std::int32_t number = 0;
        driver.call([&] {
            const CompanyRules rules = company_rules();
            SettlementData data;
            const SettlementPeriod period{
                .first_day = day(1, 1), .last_day = day(31, 1), .overdue_cutoff = one_year_before(day(31, 1))};
            // The order matters: the entries are collected into data, the period is settled from
            // data, and the store receives both the result and a pointer to data, which must
            // therefore live until the store returns.
            must(collect_settlement(rules, session().fixed_data, period, year_, data, {}));
            const SystemStatus& status = session().status;
            const PeriodSettlement settled =
                settle_period(rules, session().company, false, data,
                              {.first_period = true, .minimum_payment = status.minimum_vat_payment.second});
            // Kept so that a test can check the settled figures themselves before it looks at
            // their print.
            figures_ = settled.figures;
            number = static_cast<std::int32_t>(must(store_settlement(
                rules, {.record = prepare_settlement_record(rules, status, settled.figures, Text<30>("Gennaio"),
                                                            day(1, 1), day(31, 1)),
                        .data = &data,
                        .figures = settled.figures,
                        .takings = settled.takings,
                        .apportioned_vat = settled.apportioned_vat,
                        .last_settlement_date = status.last_settlement_date,
                        .vat_year = status.vat_year.get()})));
        });
        return number;
    }

    /// The lines of the print as tab-separated text.
    std::vector<std::vector<std::string>> printed_lines() {
        // Lines are cut at the carriage return, and those without fields are dropped. The file is
        // read afresh at each call, so the answer reflects the latest print.
        std::vector<std::vector<std::string>> lines;
        std::istringstream text(read_file(list_file()));
        for (std::string line; std::getline(text, line, '\r');)
            if (auto fields = fields_of(line); !fields.empty())
                lines.push_back(std::move(fields));
        return lines;
    }

    // True when a single line holds all the wanted fields. They must match whole fields, but their
    // order is free and the line may hold others, so a check names only the figures that matter.
    bool printed_has(const std::vector<std::string>& wanted) {
        for (const auto& line : printed_lines())
            if (testing::Value(line, IsSupersetOf(wanted)))
                return true;
        return false;
    }

    /// To a PDF file in the print dialog's diagnostic mode, which lets a print that is not on the printer update.
    void print_in_diagnostic_mode(std::string_view name) {
        // The print must already be waiting in its dialog, so this follows a driver.call that
        // started a print without a tab-separated file.
        DialogDriver dialog(driver, driver.window("Stampa"));
        dialog.press("Disco");
        dialog.choose("DIMO", "PDF");
        // The keys are held only while the print button is pressed, and released before the
        // message and the file choice that follow, so that those are answered normally.
        driver.hold(ModifierKeys::Control | ModifierKeys::Shift);
        dialog.press("Stampa");
        driver.hold(ModifierKeys::None);
        driver.answer("Continua");
        driver.choose_file(sandbox_path(name).string());
    }

    // Reads the settlement from the archive again, so that a test sees what was really written and
    // not a copy held in memory.
    TBLQRecord stored(std::int32_t number) {
        TBLQRecord record;
        driver.call([&] { must(db::find(record, VatSettlementKey::by_number, Int32(number))); });
        return record;
    }

    Driver driver{moxal_main_proc};
    int year_ = 0;
    SettlementFigures figures_;
};

TEST_F(SettlementPrintProgram, ASettlementPrintsTheFiguresItStoredAndItsRegistersAtEachRate) {
    // The entries must be in the archive before January is settled, since the settlement collects
    // them from there.
    driver.call([&] {
        write_vat_entry("V1", day(10, 1), true, {{"22", 10000_dec, 2200_dec}});
        write_vat_entry("A1", day(12, 1), false, {{"22", 4000_dec, 880_dec}});
        // Purchases for resale at two rates, and takings to apportion by them.
        write_vat_entry("A1", day(5, 1), false, {{"22", 1000_dec, 220_dec}, {"10", 1000_dec, 100_dec}}, resale_account);
        // Takings are entered gross: 4,640 with no VAT of its own. The settlement splits it by the
        // resale purchases, whose gross amounts are 1,220 at 22% and 1,100 at 10%, 2,320 in all.
        // That makes 52.586% and 47.414%, or 2,440 and 2,200 of the takings.
        write_vat_entry("C2", day(20, 1), true, {{"22", 4640_dec, 0_dec, EntryRowFlags::SkipsVatTotals}});
        // VAT that earlier takings had apportioned this year.
        SystemStatus status = session().status;
        // Gives the progressive in the footer a starting point: 300 plus the 640 of this
        // settlement must print as 940.
        status.apportioned_takings_vat.second = 300_dec;
        must(db::put(status, db::current_company()));
        session().status = status;
    });
    const std::int32_t number = settle_january();
    ASSERT_GT(number, 0);
    // The sales bring 2,200. The takings bring 440 from 2,440 at 22% and 200 from 2,200 at 10%, so
    // 640 in all on a net 4,000; together 2,840.
    ASSERT_EQ(figures_.vat_payable, 2840_dec);

    SettlementPrintOutcome outcome;
    driver.call([&] {
        // With a file named in the request the print runs through without its dialog, so the
        // outcome can be checked straight after the call.
        outcome = print_periodic_settlement({.settlement = number, .tab_separated_file = list_file().string()});
    });
    ASSERT_EQ(outcome.print, PrintOutcome::Completed);
    EXPECT_FALSE(outcome.marked);
    // The register summary: each rate of each register, and its total.
    EXPECT_TRUE(printed_has({"22", "10.000,00", "2.200,00"}));
    // Both purchase entries fall in the same register and add up by rate: 4,000 and 1,000 at 22%
    // give 5,000 with VAT of 1,100.
    EXPECT_TRUE(printed_has({"22", "5.000,00", "1.100,00"}));
    EXPECT_TRUE(printed_has({"10", "1.000,00", "100,00"}));
    EXPECT_TRUE(printed_has({"6.000,00", "1.200,00"})) << "the purchases register's total";
    // The takings apportioned again as the settlement did, and its figures as it stored them.
    EXPECT_TRUE(printed_has({"22", "52,586"}));
    EXPECT_TRUE(printed_has({"10", "47,414"}));
    EXPECT_TRUE(printed_has({"4.640,00", "640,00", "4.000,00"}));
    EXPECT_TRUE(printed_has({"4.640,00", "640,00", "4.000,00", "940,00"}))
        << "the footer's progressive: the VAT that earlier takings had apportioned, and this one's";
    EXPECT_TRUE(printed_has({"C2", "640,00"}));
    // VAT payable, less the 1,200 of the purchases, leaves 1,640 due.
    EXPECT_TRUE(printed_has({"2.840,00", "1.200,00", "1.640,00"}));
    // The request was not definitive, so the stored settlement must stay unmarked.
    EXPECT_FALSE(has(stored(number).flags.get(), SettlementFlags::PrintedDefinitively));

    // On portrait sheets the same.
    driver.call([&] {
        // The bit is set for this one print and cleared right after it. The cast is needed because
        // the bitwise operation yields an int.
        program_prefs().accounting_print_options =
            static_cast<std::int16_t>(program_prefs().accounting_print_options.get() | 0x2);
        outcome = print_periodic_settlement({.settlement = number, .tab_separated_file = list_file().string()});
        program_prefs().accounting_print_options =
            static_cast<std::int16_t>(program_prefs().accounting_print_options.get() & ~0x2);
    });
    ASSERT_EQ(outcome.print, PrintOutcome::Completed);
    EXPECT_TRUE(printed_has({"22", "10.000,00", "2.200,00"}));
    EXPECT_TRUE(printed_has({"6.000,00", "1.200,00"}));
    EXPECT_TRUE(printed_has({"22", "52,586"}));
    EXPECT_TRUE(printed_has({"2.840,00", "1.200,00", "1.640,00"}));
}

TEST_F(SettlementPrintProgram, ADefinitivePrintMarksTheSettlementOnceAndNothingWhenOvertaken) {
    driver.call([&] { write_vat_entry("V1", day(10, 1), true, {{"22", 10000_dec, 2200_dec}}); });
    const std::int32_t number = settle_january();
    ASSERT_GT(number, 0);
    const SettlementPrintRequest definitive{
        .settlement = number, .definitive = true, .tab_separated_file = list_file().string()};
    SettlementPrintOutcome outcome;

    // A file is not the numbered sheets: nothing is asked nor marked.
    driver.call([&] { outcome = print_periodic_settlement(definitive); });
    EXPECT_FALSE(driver.alert());
    EXPECT_FALSE(outcome.marked);

    // In the print dialog's diagnostic mode it is, once the user says so.
    SettlementPrintRequest on_screen = definitive;
    on_screen.tab_separated_file.clear();
    // The call comes back while the print dialog is still open. The outcome is filled in only when
    // the last message has been answered, so it is checked after that and must outlive the dialog.
    driver.call([&] { outcome = print_periodic_settlement(on_screen); });
    print_in_diagnostic_mode("no");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("La stampa definitiva è terminata correttamente"));
    driver.answer("No");
    // Refusing leaves the settlement as it was, which is why the next print puts the same question
    // again.
    EXPECT_FALSE(outcome.marked);
    EXPECT_FALSE(has(stored(number).flags.get(), SettlementFlags::PrintedDefinitively));
    driver.call([&] { outcome = print_periodic_settlement(on_screen); });
    print_in_diagnostic_mode("si");
    ASSERT_TRUE(driver.alert());
    driver.answer("Sì");
    EXPECT_TRUE(outcome.marked);
    const TBLQRecord marked = stored(number);
    EXPECT_TRUE(has(marked.flags.get(), SettlementFlags::PrintedDefinitively));
    EXPECT_TRUE(marked.printed_on.is_set());

    // Printed again, it asks nothing and marks nothing more.
    driver.call([&] { outcome = print_periodic_settlement(on_screen); });
    print_in_diagnostic_mode("ancora");
    EXPECT_FALSE(driver.alert());
    EXPECT_FALSE(outcome.marked);

    // The summary alone asks again, for the register's page; another workstation prints the register meanwhile.
    SettlementPrintRequest summary = on_screen;
    // The settlement is already marked by now, so what is at stake here is the register's page
    // count and no longer the settlement's own flag.
    summary.content = SettlementPrintContent::SummaryOnly;
    driver.call([&] { outcome = print_periodic_settlement(summary); });
    print_in_diagnostic_mode("riepilogo");
    ASSERT_TRUE(driver.alert());
    TBRVRecord first;
    // Runs while the question is still open. The print already started from the old page count, so
    // raising it by 7 in the archive makes the count differ from the one the print began with when
    // the user says yes.
    driver.call([&] {
        // The first register in code order is the one whose pages the summary uses here, as the
        // request names no numbering register.
        db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
        const TBRVRecord* record = registers.next();
        ASSERT_TRUE(record);
        first = *record;
        // The id is taken while the scan still stands on this record; the changed record is
        // written back under it.
        const RecordId id = registers.id();
        must(registers.status());
        first.last_printed_page = Int32(first.last_printed_page.get() + 7);
        must(db::put(first, id));
    });
    driver.answer("Sì");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Un'altra postazione"));
    driver.answer("Correggi");
    EXPECT_FALSE(outcome.marked);
    driver.call([&] {
        TBRVRecord now;
        must(db::find(now, VatRegisterKey::by_code, first.code));
        // The count must still be the one the other workstation left: the overtaken print has
        // added nothing to it.
        EXPECT_EQ(now.last_printed_page, first.last_printed_page);
        // Where the program numbers the pages, the register goes on from the page after the summary's.
        program_prefs().accounting_print_options =
            static_cast<std::int16_t>(program_prefs().accounting_print_options.get() | 0x10);
    });
    driver.call([&] { outcome = print_periodic_settlement(summary); });
    print_in_diagnostic_mode("pagine");
    ASSERT_TRUE(driver.alert());
    driver.answer("Sì");
    EXPECT_TRUE(outcome.marked);
    driver.call([&] {
        TBRVRecord now;
        must(db::find(now, VatRegisterKey::by_code, first.code));
        // The summary takes one page. If the count was n at first, the other workstation made it n
        // + 7 and this print makes it n + 8.
        EXPECT_EQ(now.last_printed_page.get(), first.last_printed_page.get() + 1);
        program_prefs().accounting_print_options =
            static_cast<std::int16_t>(program_prefs().accounting_print_options.get() & ~0x10);
    });
}

TEST_F(SettlementPrintProgram, ASettlementThatIsMissingOrARegisterThatIsNotThereIsToldBeforeAnyPrint) {
    SettlementPrintOutcome outcome;
    // Nothing has been settled in this test yet, so no settlement has this number. The refusal
    // comes as a message, with no print dialog to go through first.
    driver.call([&] { outcome = print_periodic_settlement({.settlement = 99}); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Non ci sono liquidazioni"));
    driver.answer("Correggi");
    EXPECT_EQ(outcome.print, PrintOutcome::Refused);
    // January is settled without any entries, which is enough here: the settlement now exists, so
    // the next refusal can only concern the register.
    const std::int32_t number = settle_january();
    driver.call([&] { outcome = print_periodic_settlement({.settlement = number, .numbering_register = 40}); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("registro IVA di cui usare"));
    driver.answer("Correggi");
    EXPECT_EQ(outcome.print, PrintOutcome::Refused);
}

} // namespace
