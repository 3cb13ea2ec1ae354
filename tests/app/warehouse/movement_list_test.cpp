// The list of the stock movements on the preset company: which movements it prints, the lines of each, and the
// summary of a movement's values by counter-entry account and VAT code.
#include "app/print/print_state.h"
#include "app/print/print_windows.h"
#include "app/shell/archive_desc.h"
#include "app/shell/commands.h"
#include "app/shell/database_opening.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/prints/movement_list.h"
#include "app/warehouse/prints/movement_prints.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbma.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/bare_archives.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

Amount euro(std::string_view text) {
    Amount amount;
    must(DNFromText(2, Rounding::Cut, text, amount));
    return amount;
}

/// A row of `count` pieces of the article at `value` euro each, with VAT at 22%.
DBRMRow row(std::string_view article, int count, std::string_view value, std::string_view vat_code = "22") {
    DBRMRow row{};
    row.article = Text<16>(article);
    row.quantity = row.fiscal_quantity = Quantity::from_units(count, 0);
    row.unit_value.second = row.fiscal_unit_value.second = euro(value);
    row.vat_code = Text<4>(vat_code);
    row.vat_rate = Percent::from_units(22, 0);
    return row;
}

/// The lines of the print's tab-separated file, each cell without the blanks that pad it.
std::vector<TabSeparatedLine> trimmed_lines(const std::filesystem::path& path) {
    std::vector<TabSeparatedLine> lines = read_tab_separated(path);
    for (TabSeparatedLine& line : lines)
        for (std::string& cell : line) {
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
        }
    return lines;
}

/// Whether the field of the form is drawn hatched, as a field that the window has closed.
bool is_hatched(const FormDriver& form, FourCharCode field) {
    for (const SlotReading& slot : form.view().read())
        if (slot.code == field)
            return has(form.view().slot_flags(slot.field - 1), SlotFlags::Hatched);
    return false;
}

/// The preset company with two articles, a second warehouse and movements of every sort in March: the purchases and
/// the sale of the stock's story, goods of third parties, a transfer between deposit titles, a movement without rows,
/// one whose causal is gone and one of the previous year.
class MovementListProgram : public testing::Test {
protected:
    MovementListProgram() {
        start_on_preset_archive(driver);
        // The movements' window is not there yet: a handler gives the archive a descriptor at the next login.
        driver.call([this] {
            add_bare_archive_handlers({DBMVRecord::archive_code});
            (void)close_database();
            open_database();
            store_book();
        });
    }

    DayNumber march(int day) const { return *day_from_calendar({year_, 3, day}); }

    void store_book() {
        SystemStatus status;
        must(db::read(status, db::current_company()));
        year_ = status.vat_year.get();
        for (const auto& [code, name] : {std::pair{"VITE", "Vite 4x20"}, {"DADO", "Dado M4"}}) {
            db::Request<DBMGRecord> article;
            article.record.code = Text<16>(code);
            article.record.description = Text<40>(name);
            article.record.type = ArticleType::Standard;
            article.record.sales_account = "40.01.001";
            article.record.purchases_account = "60.01.001";
            must(article.insert());
        }
        db::Request<TBMARecord> warehouse;
        warehouse.record.code = "02";
        warehouse.record.description = Text<40>("Deposito");
        must(warehouse.insert());

        purchase_10 = store("CF", MovementType::Load, march(10), {row("VITE", 10, "5.00")});
        purchase_20 = store("CF", MovementType::Load, march(20), {row("VITE", 20, "6.00")});
        sale = store("SC", MovementType::Unload, march(25), {row("VITE", 12, "9.00")});
        third_party = store("GIT", MovementType::Load, march(5), {row("DADO", 4, "1.00")});
        second_warehouse = store("CF", MovementType::Load, march(12), {row("DADO", 2, "2.00")},
                                 [](DBMVRecord& head) { head.entry_warehouse = "02"; });
        transfer = store("ID", MovementType::DepositTransfer, march(15), {row("VITE", 3, "5.00")},
                         [](DBMVRecord& head) { head.entry_deposit = "02"; });
        no_rows = store("CF", MovementType::Load, march(18), {});
        lost_causal = store("CF", MovementType::Load, march(22), {row("DADO", 1, "1.00")});
        must(db::modify<DBMVRecord>(lost_causal, [](DBMVRecord& head) { head.causal = "ZZZ"; }));
        previous_year = store("CF", MovementType::Load, march(28), {row("DADO", 1, "1.00")});
        must(db::modify<DBMVRecord>(
            previous_year, [](DBMVRecord& head) { head.flags = head.flags.get() | MovementFlags::PreviousYear; }));
    }

    template <class Change = void (*)(DBMVRecord&)>
    RecordId store(
        std::string_view causal, MovementType type, DayNumber day, std::vector<DBRMRow> rows,
        Change change = [](DBMVRecord&) {}) {
        db::Request<DBMVRecord> movement;
        movement.record.causal = Text<4>(causal);
        movement.record.type = type;
        movement.record.date = day;
        change(movement.record);
        movement.rows = std::move(rows);
        return must(movement.insert());
    }

    std::filesystem::path list_file() const { return sandbox_path("movimenti.txt"); }

    /// The list as tab-separated text: a line for each movement, for each of its rows and for its total.
    std::vector<TabSeparatedLine> list(const MovementListSelection& selection) {
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_movement_list(selection, {}, list_file().string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return read_tab_separated(list_file());
    }

    /// The numbers of the movements listed, in their order: the lines whose first cell is a number.
    std::vector<RecordId> listed(const MovementListSelection& selection) {
        std::vector<RecordId> numbers;
        for (const TabSeparatedLine& line : list(selection))
            if (!line.empty() && !line[0].empty() && line[0].find_first_not_of(" 0123456789") == std::string::npos)
                numbers.push_back(static_cast<RecordId>(std::stoul(line[0])));
        return numbers;
    }

    /// The cells of each line of one movement, without their padding.
    std::vector<TabSeparatedLine> lines_of(RecordId movement) {
        (void)list(
            {.from_number = static_cast<std::int32_t>(movement), .to_number = static_cast<std::int32_t>(movement)});
        return trimmed_lines(list_file());
    }

    Driver driver{moxal_main_proc};
    int year_ = 0;
    RecordId purchase_10 = 0, purchase_20 = 0, sale = 0, third_party = 0, second_warehouse = 0, transfer = 0,
             no_rows = 0, lost_causal = 0, previous_year = 0;
};

TEST_F(MovementListProgram, TheWindowsChoicesSelectTheMovements) {
    const RecordId a = purchase_10, b = purchase_20, c = sale, d = third_party, e = second_warehouse, f = transfer,
                   g = no_rows, h = lost_causal;
    const auto n = [](RecordId id) { return static_cast<std::int32_t>(id); };
    using Order = MovementListOrder;
    const struct {
        const char* what;
        MovementListSelection selection;
        std::vector<RecordId> movements;
    } cases[] = {
        {"everything of the year, by number", {}, {a, b, c, d, e, f, g, h}},
        {"by date", {.order = Order::ByDate}, {d, a, e, f, g, b, h, c}},
        {"by date from the 12th to the 20th",
         {.order = Order::ByDate, .from_date = march(12), .to_date = march(20)},
         {e, f, g, b}},
        {"by number, from the second purchase to the second warehouse's",
         {.from_number = n(b), .to_number = n(e)},
         {b, c, d, e}},
        {"by number, the days from the 11th to the 21st", {.from_date = march(11), .to_date = march(21)}, {b, e, f, g}},
        {"by date, numbers up to the sale: the walk goes on past it",
         {.order = Order::ByDate, .to_number = n(c)},
         {a, b, c}},
        {"the second warehouse alone", {.warehouse = "02"}, {e}},
        {"the first warehouse: every movement that enters or leaves it", {.warehouse = "01"}, {a, b, c, d, f, g, h}},
        {"the deposit title 02: the transfer that fills it", {.deposit = "02"}, {f}},
        {"only the sales to customers, and the movement whose causal is gone",
         {.causal_kinds = causal_kind_bits[5]},
         {c, h}},
        {"the purchases from suppliers", {.causal_kinds = causal_kind_bits[1]}, {a, b, e, g, h}},
        {"no box: only the movement whose causal is gone", {.causal_kinds = 0}, {h}},
        {"own goods", {.goods = MovementGoods::Own}, {a, b, c, e, f, g, h}},
        {"goods of third parties", {.goods = MovementGoods::ThirdParty}, {d, h}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.selection), c.movements) << c.what;

    driver.call([] { session().fiscal_year = FiscalYear::Previous; });
    EXPECT_EQ(listed({}), std::vector<RecordId>{previous_year}) << "the previous year: its movements alone";
}

TEST_F(MovementListProgram, AMovementIsItsHeadItsRowsWithTheirQuantitiesAndValuesAndItsTotal) {
    const std::string number = std::to_string(purchase_20);
    const std::vector<TabSeparatedLine> lines = lines_of(purchase_20);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0][0], number);
    EXPECT_EQ(lines[0][2], "CF");
    EXPECT_THAT(lines[1], ElementsAre("VITE", "Vite 4x20", "", "20,00", "", "6,00", "120,00"));
    EXPECT_THAT(lines[2], Contains("120,00"));

    // An unload shows its quantity as unloaded; a transfer between deposit titles as both.
    EXPECT_THAT(lines_of(sale)[1], ElementsAre("VITE", "Vite 4x20", "", "", "12,00", "9,00", "108,00"));
    EXPECT_THAT(lines_of(transfer)[1], ElementsAre("VITE", "Vite 4x20", "", "3,00", "3,00", "5,00", "15,00"));
    // A movement without rows is its head's line, with no total.
    EXPECT_EQ(lines_of(no_rows).size(), 1u);
}

TEST_F(MovementListProgram, TheMovementOfTheWindowPrintsItsRowsAndItsSummaryInOneJob) {
    DBMVRecord head{};
    head.head.number = 77;
    head.type = MovementType::Unload;
    head.causal = "SC";
    std::vector<DBRMRow> rows = {row("VITE", 2, "9.00"), row("GONE", 1, "4.00")};
    // Bit 30 of the order number marks a supplier's order: the print shows the number alone.
    rows[0].order = 0x40000000 | 57;
    bool printed = false;
    std::int32_t steps = 0;
    driver.call([&] {
        const std::int32_t before = print_state().progress_counter;
        printed = print_movement_record(head, rows, true, list_file().string());
        steps = print_state().progress_counter - before;
    });
    EXPECT_TRUE(printed);
    EXPECT_EQ(steps, 3) << "the bar moves at each of the two rows, and at the one entry of the summary";
    std::vector<TabSeparatedLine> lines = trimmed_lines(list_file());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0][0], "77");
    EXPECT_THAT(lines[1], ElementsAre("VITE", "Vite 4x20", "", "", "2,00", "9,00", "18,00", "57"));
    // A row whose article is gone prints without the article's fields, and is left out of the summary.
    EXPECT_THAT(lines[2], ElementsAre("GONE", "", "", "", "1,00", "4,00", "4,00"));
    EXPECT_THAT(lines[3], Contains("22,00"));
    EXPECT_THAT(lines[4], ElementsAre("40.01.001", "22", "22,00", "18,00"));
    EXPECT_THAT(lines[5], Contains("18,00"));

    // Where the program's options ask for prices with VAT, the rows show them; the summary keeps the values without.
    rows[0].unit_value_with_vat.second = euro("10.98");
    driver.call([&] {
        program_prefs().vat_inclusive_prints = 1;
        printed = print_movement_record(head, {rows.data(), 1}, true, list_file().string());
        program_prefs().vat_inclusive_prints = 0;
    });
    EXPECT_TRUE(printed);
    lines = trimmed_lines(list_file());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_THAT(lines[1], ElementsAre("VITE", "Vite 4x20", "", "", "2,00", "10,98", "21,96", "57"));
    EXPECT_THAT(lines[3], ElementsAre("40.01.001", "22", "22,00", "18,00"));
}

TEST_F(MovementListProgram, TheSummaryAddsUpTheRowsOfAnAccountAndVatCode) {
    const auto summary = [&](const DBMVRecord& head, const std::vector<DBRMRow>& rows) {
        bool printed = false;
        driver.call([&] { printed = print_movement_counterpart_record(head, rows, list_file().string()); });
        EXPECT_TRUE(printed);
        return trimmed_lines(list_file());
    };
    DBMVRecord head{};
    head.type = MovementType::Unload;
    head.causal = "SC";
    // Two rows of the same sales account and VAT code: one line; another VAT code: a line of its own.
    const std::vector<TabSeparatedLine> lines =
        summary(head, {row("VITE", 10, "1.00"), row("DADO", 1, "5.50"), row("VITE", 1, "2.00", "10")});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], ElementsAre("40.01.001", "10", "22,00", "2,00"));
    EXPECT_THAT(lines[1], ElementsAre("40.01.001", "22", "22,00", "15,50"));
    EXPECT_THAT(lines[2], Contains("17,50"));

    // A load goes to the purchases' account; an article that is not in the archive adds nothing.
    head.type = MovementType::Load;
    const std::vector<TabSeparatedLine> load = summary(head, {row("VITE", 2, "3.00"), row("NESSUNO", 1, "9.00")});
    ASSERT_EQ(load.size(), 2u);
    EXPECT_THAT(load[0], ElementsAre("60.01.001", "22", "22,00", "6,00"));
    // A transfer gives no summary at all.
    head.type = MovementType::DepositTransfer;
    EXPECT_THAT(summary(head, {row("VITE", 2, "3.00")}), IsEmpty());
}

TEST_F(MovementListProgram, ThePdfOfTheListAndOfTheSaleSummaryShowTheStockStory) {
    const auto words_of = [](const std::vector<PdfPage>& pages) {
        std::vector<std::string> words;
        for (const PdfPage& page : pages)
            for (const PdfLine& line : page)
                words.insert(words.end(), line.begin(), line.end());
        return words;
    };
    // The list from its window, by date, of the first warehouse's purchases and sales.
    driver.menu("LIMV"_cc);
    {
        DialogDriver window(driver, driver.window("Stampa dei Movimenti di Magazzino"));
        window.press("Accetta");
        print_to_disk(driver, "PDF", "movimenti");
        window.press("Annulla");
    }
    const std::vector<std::string> list = words_of(pdf_pages(sandbox_path("movimenti.pdf")));
    for (const char* figure : {"5,00", "50,00", "6,00", "120,00", "9,00", "108,00", "Vite", "VITE"})
        EXPECT_THAT(list, Contains(figure));

    DBMVRecord head{};
    std::vector<DBRMRow> rows;
    driver.call([&] {
        must(db::read(head, sale));
        must(db::read_rows(rows, sale));
        (void)print_movement_counterpart_record(head, rows);
    });
    print_to_disk(driver, "PDF", "contropartite");
    const std::vector<std::string> summary = words_of(pdf_pages(sandbox_path("contropartite.pdf")));
    for (const char* figure : {"40.01.001", "22", "108,00", "Totale"})
        EXPECT_THAT(summary, Contains(figure));

    // The summary has no page footer: with no entry, it ends its page as it stands, without a page header over nothing.
    head.type = MovementType::DepositTransfer;
    driver.call([&] { (void)print_movement_counterpart_record(head, rows); });
    print_to_disk(driver, "PDF", "senza");
    EXPECT_THAT(words_of(pdf_pages(sandbox_path("senza.pdf"))), Not(Contains("Movimento")));
}

} // namespace

TEST_F(MovementListProgram, TheMovementsWindowOpensTheWarehouseOnlyWhenOneIsAskedFor) {
    driver.menu("LIMV"_cc);
    DialogDriver window(driver, driver.window("Stampa dei Movimenti di Magazzino"));
    EXPECT_EQ(window.text("SORT"), "Numero");
    EXPECT_EQ(window.text("prte"), "Propria e di Terzi");
    FormDriver form(driver, window);
    EXPECT_TRUE(form.is_protected("MAGA"));
    EXPECT_TRUE(form.is_protected("DEPO"));
    EXPECT_TRUE(is_hatched(form, "MAGA"_cc));
    EXPECT_TRUE(is_hatched(form, "DEPO"_cc));
    window.press("del solo Magazzino");
    EXPECT_FALSE(form.is_protected("MAGA"));
    EXPECT_FALSE(is_hatched(form, "MAGA"_cc));
    EXPECT_TRUE(form.is_protected("DEPO"));
    form.enter("MAGA", "02");
    window.press("Accetta");
    print_to_disk(driver, "Dati", "magazzino");
    std::vector<std::string> firsts;
    for (const TabSeparatedLine& line : read_tab_separated(sandbox_path("magazzino.txt")))
        firsts.push_back(line.empty() ? "" : line[0]);
    EXPECT_THAT(firsts, ElementsAre(std::to_string(second_warehouse), "DADO", "4,00"));

    // All warehouses again: the field closes, and what it holds no longer limits.
    window.press("di tutti i Magazzini");
    EXPECT_TRUE(form.is_protected("MAGA"));
    window.press("Annulla");
}

TEST_F(MovementListProgram, TheArchivesWindowShowsThePageOrderAndGroupOfTheArchiveChosen) {
    driver.menu("ARMG"_cc);
    DialogDriver window(driver, driver.window("Stampa degli Archivi di Magazzino"));
    EXPECT_TRUE(window.is_visible("FM01"));
    EXPECT_TRUE(window.is_visible("TUSC"));
    EXPECT_FALSE(window.is_visible("TUSG"));
    EXPECT_TRUE(FormDriver(driver, window, "FM01").is_protected("CATE"));

    // What is typed on an archive's page stays while the user looks at another archive.
    FormDriver(driver, window, "FM01").enter("DCOD", "VITE");
    driver.key("Tab");
    window.choose("ARCH", "Listini");
    EXPECT_EQ(window.text("SORT"), "Numero") << "the price lists go by their numbers";
    EXPECT_TRUE(window.is_visible("FM05"));
    EXPECT_FALSE(window.is_visible("FM01"));
    EXPECT_EQ(window.focus(), "FM05");
    EXPECT_EQ(FormDriver(driver, window, "FM01").text("DCOD"), "VITE");
    // After a print the page in use has the focus again.
    window.press("Accetta");
    print_to_disk(driver, "Dati", "listini");
    EXPECT_EQ(window.focus(), "FM05");

    window.choose("ARCH", "Clienti");
    EXPECT_EQ(window.text("SORT"), "Codice");
    EXPECT_TRUE(window.is_visible("FM02"));
    EXPECT_TRUE(window.is_visible("RIAC"));
    FormDriver customers(driver, window, "FM02");
    EXPECT_TRUE(customers.is_protected("GRUP"));
    window.choose("TUSG", "Solo del Gruppo");
    EXPECT_FALSE(customers.is_protected("GRUP"));

    window.choose("ARCH", "Banche dell'azienda");
    EXPECT_TRUE(window.is_visible("FM04"));
    EXPECT_FALSE(window.is_enabled("TUSG")) << "the company's banks have no group to choose";
    EXPECT_EQ(window.text("TUSG"), "Tutte");
    window.press("Annulla");

    // The labels' package gives its report, and with it their command.
    bool labels_offered = false;
    driver.call([&] { labels_offered = is_command_registered("ETIC"_cc); });
    EXPECT_TRUE(labels_offered);
}

TEST_F(MovementListProgram, TheProgramKnowsWhichPrintWindowIsActive) {
    const auto active = [&] {
        FourCharCode code = FourCharCode::None;
        driver.call([&] { code = active_print_window(); });
        return code;
    };
    driver.menu("LIMV"_cc);
    DialogDriver movements(driver, driver.window("Stampa dei Movimenti di Magazzino"));
    EXPECT_EQ(active(), "LIMV"_cc);
    driver.menu("ARMG"_cc);
    DialogDriver archives(driver, driver.window("Stampa degli Archivi di Magazzino"));
    EXPECT_EQ(active(), "ARMG"_cc);
    archives.press("Annulla");
    EXPECT_EQ(active(), "LIMV"_cc) << "the window left in front is active again";
    movements.press("Annulla");
    EXPECT_EQ(active(), FourCharCode::None);
}
