// The stock reports on the preset company with a seeded walk of movements over two warehouses and three deposit
// titles: the cards' closing stock, the situations and the stock list agree with each other and with a model of the
// movements, and the LIFO/FIFO list with a computation of its own in Python; the inventory utility run twice leaves
// what it leaves once.
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "app/shell/database_opening.h"
#include "app/shell/session_area.h"
#include "app/warehouse/reports/stock_cards.h"
#include "app/warehouse/reports/stock_reports.h"
#include "app/warehouse/reports/stock_situation.h"
#include "app/warehouse/reports/warehouse_journal.h"
#include "app/warehouse/reports/warehouse_lists.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/files/folders.h"
#include "records/core/syst.h"
#include "records/core/tbma.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/warehouse/stock_reports.h"
#include "tests/app/support/bare_archives.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <cstring>
#include <fstream>
#include <map>
#include <random>

namespace {

// Turns a printed cell into a quantity: blanks at both ends go, the dots that group thousands go,
// and the rest is read with two decimals, so " 1.234,50 " is read from "1234,50". A cell of blanks
// alone is erased whole by the first erase, since a search that finds nothing reaches to the end.
Quantity number(std::string cell) {
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    std::string plain;
    for (const char c : cell)
        if (c != '.')
            plain += c;
    // An empty cell keeps the default value, which the tests count as zero; the reports leave a
    // cell empty where there is nothing to show.
    Quantity value;
    if (!plain.empty())
        must(DNFromText(2, Rounding::Cut, plain, value));
    return value;
}

/// Where the goods are: a warehouse and a deposit title.
using Place = std::pair<std::string, std::string>;

// The tests share this fixture: the program runs under the driver, the walk of movements is stored
// once per test, and stock_ holds what each place should have after it. Helpers print a report to
// a sandbox file and read it back for comparison with the model.
class StockReports : public testing::Test {
protected:
    // The movement archive's handler is added before the database is closed and opened again, and
    // the book is stored in the same call, so a test body starts with a full archive and a full
    // model.
    StockReports() {
        start_on_preset_archive(driver);
        driver.call([this] {
            add_bare_archive_handlers({DBMVRecord::archive_code});
            (void)close_database();
            open_database();
            store_book();
        });
    }

    // Takes year_ from store_book, so it has no meaning before the status is read there. The
    // calendar result is used unchecked: the day must lie from 1 to 31.
    DayNumber march(int day) const { return *day_from_calendar({year_, 3, day}); }

    // Inserts a movement of one row and gives back its id. An empty place leaves that side's codes
    // blank, as a load has no exit and an unload no entry. It does not touch the model: a caller
    // that wants the two to agree must call move as well.
    RecordId store(std::string_view causal, MovementType type, DayNumber day, const Place& from, const Place& to,
                   const Quantity& quantity, const Amount& value, bool third_party = false) {
        db::Request<DBMVRecord> movement;
        movement.record.causal = Text<4>(causal);
        movement.record.type = type;
        movement.record.date = day;
        movement.record.exit_warehouse = Text<2>(from.first);
        movement.record.exit_deposit = Text<2>(from.second);
        movement.record.entry_warehouse = Text<2>(to.first);
        movement.record.entry_deposit = Text<2>(to.second);
        DBRMRow row{};
        row.article = "VITE";
        // Stock and fiscal figures are set alike, so a report may draw on either and still match
        // the model.
        row.quantity = row.fiscal_quantity = quantity;
        row.unit_value.second = row.fiscal_unit_value.second = value;
        // The mark goes on both the head and its row.
        if (third_party) {
            movement.record.flags = MovementFlags::ThirdPartyGoods;
            row.flags = MovementRowFlags::ThirdPartyGoods;
        }
        movement.rows = {row};
        return must(movement.insert());
    }

    // Adds into the model in place. A place seen for the first time starts from zero, and nothing
    // stops the figure from falling below zero when the walk unloads more than is there.
    void move(const Place& place, const Quantity& quantity) {
        Quantity& held = stock_[place];
        must(DNAdd(ScaleRule::Larger, Rounding::Cut, quantity, held));
    }

    /// Purchases, sales, transfers between titles and between warehouses, and goods of third parties, on the days of
    /// March; the model follows each, and the loads and unloads of own goods go to the Python computation, which values
    /// them all together as the LIFO/FIFO list does.
    void store_book() {
        // The year comes first, because march needs it for every date below.
        SystemStatus status;
        must(db::read(status, db::current_company()));
        year_ = status.vat_year.get();
        db::Request<DBMGRecord> article;
        article.record.code = "VITE";
        article.record.description = Text<40>("Vite 4x20");
        article.record.type = ArticleType::Standard;
        article.record.is_stocked = YesNo::Yes;
        must(article.insert());
        // Only "02" is added here; the walk also uses "01" without inserting it.
        db::Request<TBMARecord> warehouse;
        warehouse.record.code = "02";
        warehouse.record.description = Text<40>("Deposito");
        must(warehouse.insert());

        // The seed is fixed and the standard fixes this generator's output, so every run gets the
        // same walk. The draws are taken in the order written, also inside the braces of the
        // place; adding, dropping or moving one changes all the movements after it.
        std::mt19937 random(48);
        const std::string warehouses[] = {"01", "02"};
        const std::string titles[] = {"01", "02"};
        // The stream is local, so the file is flushed and closed when the book is done, before a
        // test hands it to the Python model.
        std::ofstream rows(sandbox_path("righe.txt"));
        // Two movements a day: steps 0 and 1 fall on 1 March, steps 58 and 59 on the 30th. Other
        // tests count on the 60 rows, on the 30th as the last day and on the 31st being free.
        for (int step = 0; step < 60; ++step) {
            const DayNumber day = march(1 + step / 2);
            const Place place{warehouses[random() % 2], titles[random() % 2]};
            // Whole quantities from 1 to 9, and below unit values from 1.00 to 9.99.
            const Quantity quantity = Quantity::from_units(1 + random() % 9, 0);
            const Amount value = Amount::from_units(100 + random() % 900, 2);
            switch (random() % 6) {
                case 0:
                case 1:
                    store("CF", MovementType::Load, day, {}, place, quantity, value);
                    move(place, quantity);
                    // A load is written with its unit value, an unload with its quantity alone, in
                    // the order of the walk, on which the LIFO and FIFO stacks depend.
                    rows << "L " << DNToText(quantity) << " " << DNToText(value) << "\n";
                    break;
                case 2:
                    store("SC", MovementType::Unload, day, place, {}, quantity, value);
                    move(place, -quantity);
                    rows << "U " << DNToText(quantity) << "\n";
                    break;
                case 3: {
                    // The other title of the same warehouse. The warehouse's own total stays as it
                    // was, so nothing goes to the Python rows.
                    const Place other{place.first, place.second == "01" ? "02" : "01"};
                    store("ID", MovementType::DepositTransfer, day, place, other, quantity, value);
                    move(place, -quantity);
                    move(other, quantity);
                    break;
                }
                case 4: {
                    // The other warehouse under the same title: each warehouse's own total
                    // changes, but not the sum of both, so again no Python row.
                    const Place other{place.first == "01" ? "02" : "01", place.second};
                    store("TM", MovementType::WarehouseTransfer, day, place, other, quantity, value);
                    move(place, -quantity);
                    move(other, quantity);
                    break;
                }
                default:
                    // Title "50" is not among the titles drawn above, so it holds goods of third
                    // parties and nothing else, and these never mix with the own stock of "01" and
                    // "02".
                    store("GIT", MovementType::Load, day, {}, {place.first, "50"}, quantity, value, true);
                    move({place.first, "50"}, quantity);
                    break;
            }
        }
    }

    // Not const, since looking up a place the walk never reached adds it with zero.
    Quantity held(const std::string& warehouse, const std::string& title) { return stock_[{warehouse, title}]; }

    // A warehouse's own goods are titles "01" and "02" together; "50" stays out.
    Quantity own(const std::string& warehouse) {
        Quantity sum = held(warehouse, "01");
        must(DNAdd(ScaleRule::Larger, Rounding::Cut, held(warehouse, "02"), sum));
        return sum;
    }

    std::filesystem::path file(std::string_view name) const { return sandbox_path(name); }

    /// The stock that the card ends with: its opening, from the header, with its rows' loads and unloads.
    Quantity card_closing(StockCardSelection selection) {
        // Starts as refused, so a print that never sets the outcome fails the check below.
        PrintOutcome outcome = PrintOutcome::Refused;
        Quantity closing;
        // The print and the opening stock use the same selection, so the opening fits the rows in
        // the file. The opening is put in closing, and the rows are then added to it: an opening
        // of 5 with a load of 3 and an unload of 1 ends at 7.
        driver.call([&] {
            outcome = print_stock_cards(selection, {}, file("scheda.txt").string());
            std::vector<Text<2>> warehouses;
            must(card_warehouses(selection, warehouses));
            must(card_opening_stock(selection, warehouses, "VITE", closing));
        });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        // Lines with fewer than 13 cells are not movement rows and are passed over. Cell 8 is the
        // load and cell 9 the unload.
        for (const TabSeparatedLine& line : read_tab_separated(file("scheda.txt"))) {
            if (line.size() < 13)
                continue;
            must(DNAdd(ScaleRule::Larger, Rounding::Cut, number(line[8]), closing));
            must(DNSubtract(ScaleRule::Larger, Rounding::Cut, number(line[9]), closing));
        }
        return closing;
    }

    // Prints and reads back at once, as each call writes the same file. The outcome must be
    // completed even when the print empties the until day of the selection.
    std::vector<TabSeparatedLine> situation(const StockSituationSelection& selection) {
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_stock_situation(selection, {}, file("situazione.txt").string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return read_tab_separated(file("situazione.txt"));
    }

    Driver driver{moxal_main_proc};
    int year_ = 0;
    // What each place should hold by the walk. Movements that a test stores later through store
    // are not in it.
    std::map<Place, Quantity> stock_;
};

TEST_F(StockReports, CardsSituationsAndListAgreeWithTheMovements) {
    for (const std::string warehouse : {"01", "02"}) {
        SCOPED_TRACE("warehouse " + warehouse);
        const Text<2> code(warehouse);
        // The card from the middle of the month closes where the whole card does: its opening takes the rows before.
        for (const DayNumber from : {DayNumber(), march(15)}) {
            // The unset day gives the whole card. With 15 March the rows of the first 14 days move
            // into the opening, and the sum must not change.
            EXPECT_EQ(card_closing({.from_day = from, .warehouse = code, .goods = CardGoods::Own}), own(warehouse));
            EXPECT_EQ(card_closing({.from_day = from, .warehouse = code, .goods = CardGoods::ThirdParty}),
                      held(warehouse, "50"));
            for (const std::string title : {"01", "02", "50"})
                EXPECT_EQ(card_closing({.from_day = from, .warehouse = code, .deposit = Text<2>(title)}),
                          held(warehouse, title))
                    << "title " << title;
        }
        for (const std::string title : {"01", "02", "50"}) {
            // Zero lines are asked for, so the one line comes out even if the title's stock is nil
            // and the count below holds for every title.
            const std::vector<TabSeparatedLine> lines = situation({.kind = SituationKind::ByDepositTitle,
                                                                   .warehouse = code,
                                                                   .deposit = Text<2>(title),
                                                                   .one_warehouse = true,
                                                                   .one_deposit = true,
                                                                   .with_zero = true});
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(number(lines[0].back()), held(warehouse, title)) << "title " << title;
        }
    }
    // Every warehouse: a line of each with its own goods and those of third parties.
    const std::vector<TabSeparatedLine> by_warehouse = situation({.with_zero = true});
    std::map<std::string, std::pair<Quantity, Quantity>> lines;
    // Full lines have nine cells: the warehouse, the own goods in cell 4 and those of third
    // parties in cell 8. A warehouse missing from the print reads as zero in the map and fails
    // unless the model is zero too.
    for (const TabSeparatedLine& line : by_warehouse)
        if (line.size() == 9)
            lines[trimmed_cell(line[0])] = {number(line[4]), number(line[8])};
    for (const std::string warehouse : {"01", "02"}) {
        EXPECT_EQ(lines[warehouse].first, own(warehouse));
        EXPECT_EQ(lines[warehouse].second, held(warehouse, "50"));
    }
    Quantity all_own = own("01");
    must(DNAdd(ScaleRule::Larger, Rounding::Cut, own("02"), all_own));
    // With no warehouse chosen the card takes both, so transfers between them load and unload the
    // same total.
    EXPECT_EQ(card_closing({.goods = CardGoods::Own}), all_own);

    // The stock list of the reference warehouse; the LIFO/FIFO list of every load and unload, against the Python
    // stacks.
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call(
        [&] { outcome = print_warehouse_list({.kind = ArticleListKind::Stock}, {}, file("giacenze.txt").string()); });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    const std::vector<TabSeparatedLine> stock = read_tab_separated(file("giacenze.txt"));
    ASSERT_EQ(stock.size(), 1u);
    // With the default selection the list shows warehouse "01" alone, without the third parties'
    // goods.
    EXPECT_EQ(number(stock[0][8]), own("01"));

    driver.call([&] {
        outcome = print_warehouse_list_lifo_fifo(
            {.kind = ArticleListKind::Valuation, .method = ValuationMethod::LifoFifo, .with_zero = true}, {},
            file("lifo.txt").string());
    });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    const std::vector<TabSeparatedLine> valued = read_tab_separated(file("lifo.txt"));
    ASSERT_FALSE(valued.empty());
    const TabSeparatedLine& article = valued.front();
    ASSERT_GE(article.size(), 5u);
    // The model reads the rows written by store_book and prints stock, LIFO value and FIFO value
    // in that order, parted by blanks.
    const ProgramResult model =
        run_python("tests/app/warehouse/stock_valuation_model.py", {file("righe.txt").string()});
    ASSERT_EQ(model.exit_code, 0) << model.errors;
    std::istringstream figures(model.output);
    std::string model_stock, model_lifo, model_fifo;
    figures >> model_stock >> model_lifo >> model_fifo;
    // Brings a printed cell to the model's form, "1.234,50" to "1234.50". The two are compared as
    // text, so the number of decimals must agree as well.
    const auto plain = [](std::string cell) {
        cell = trimmed_cell(cell);
        std::string out;
        for (const char c : cell)
            if (c != '.')
                out += c == ',' ? '.' : c;
        return out;
    };
    EXPECT_EQ(plain(article[2]), model_stock);
    // A value below zero shows as nothing.
    EXPECT_EQ(plain(article[3]).empty() ? "0.00" : plain(article[3]), model_lifo);
    EXPECT_EQ(plain(article[4]).empty() ? "0.00" : plain(article[4]), model_fifo);
}

TEST_F(StockReports, TheUtilityRunTwiceLeavesWhatItLeavesOnce) {
    // Reads all inventory records into copies, so the first run's result survives the second run.
    // The scan's status is checked after the loop, because a scan that stops on an error would
    // otherwise pass for one that reached its end.
    const auto inventory = [this] {
        std::vector<DBINRecord> records;
        driver.call([&] {
            db::Scan<DBINRecord> data(InventoryDataKey::by_code);
            for (const DBINRecord& record : data)
                records.push_back(record);
            must(data.status());
        });
        return records;
    };
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call([&] { outcome = run_inventory_utility(true, file("utilita.txt").string()); });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    const std::vector<DBINRecord> once = inventory();
    ASSERT_EQ(once.size(), 1u);
    // Both warehouses' own goods, once.
    Quantity all_own = own("01");
    must(DNAdd(ScaleRule::Larger, Rounding::Cut, own("02"), all_own));
    // The utility's figure takes in both warehouses and leaves out title "50".
    EXPECT_EQ(once[0].years[0].remaining, all_own);
    // The second run finds the row filled with the same stock, and lists nothing.
    driver.call([&] { outcome = run_inventory_utility(true, file("utilita.txt").string()); });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    const std::vector<DBINRecord> twice = inventory();
    ASSERT_EQ(twice.size(), 1u);
    // Compares the whole record, so a change in a field this test does not name shows too.
    EXPECT_EQ(std::memcmp(&once[0], &twice[0], sizeof(DBINRecord)), 0);
    EXPECT_TRUE(read_tab_separated(file("utilita.txt")).empty());
}

/// The article's card from its window: its own goods in the reference warehouse, from the take-over. The customer's
/// card: every row of its movements in the year.
TEST_F(StockReports, TheArticleAndTheCustomerCards) {
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call([&] { outcome = print_article_stock_card("VITE", file("articolo.txt").string()); });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    // The card has no opening to add, so the sum starts from zero and must match the running stock
    // in the last cell at every row: a load of 5 then an unload of 2 must show 5 and then 3.
    Quantity closing;
    for (const TabSeparatedLine& line : read_tab_separated(file("articolo.txt"))) {
        ASSERT_EQ(line.size(), 13u);
        must(DNAdd(ScaleRule::Larger, Rounding::Cut, number(line[8]), closing));
        must(DNSubtract(ScaleRule::Larger, Rounding::Cut, number(line[9]), closing));
        EXPECT_EQ(number(line[12]), closing) << "the running stock";
    }
    EXPECT_EQ(closing, own("01"));

    RecordId sale = 0;
    driver.call([&] {
        // This sale is not followed by move, so it must come after the comparison with the model
        // above. The walk's movements have no party, which leaves this as the customer's single
        // row.
        sale = store("SC", MovementType::Unload, march(31), {"01", "01"}, {}, 2_dec, 9_dec);
        must(db::modify<DBMVRecord>(sale, [](DBMVRecord& head) { head.party = "C99990"; }));
        outcome = print_customer_movement_card("C99990", file("cliente.txt").string());
    });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    const std::vector<TabSeparatedLine> rows = read_tab_separated(file("cliente.txt"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(trimmed_cell(rows[0][4]), "VITE");
    EXPECT_EQ(trimmed_cell(rows[0][5]), "Vite 4x20");
    // The row's value: 2 pieces at 9 each.
    EXPECT_EQ(number(rows[0][9]), 18_dec);
}

/// The journal lists every row in date order, a transfer with its quantity loaded and unloaded; a row whose article is
/// gone shows its code with no description; a reversed range lists nothing.
TEST_F(StockReports, TheJournalShowsEveryRowAndBothSidesOfATransfer) {
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call([&] {
        // Head and row are appended one by one, the row tied to its head by the head's id, to
        // store an article code that is not in the article table.
        DBMVRecord head{};
        head.date = march(31);
        head.causal = "CF";
        head.type = MovementType::Load;
        head.entry_warehouse = "01";
        const RecordId id = must(db::append(head));
        DBRMRow row{};
        row.head.master = id;
        row.article = "GONE";
        row.date = head.date;
        row.fiscal_quantity = 1_dec;
        must(db::append(row));
        outcome = print_warehouse_journal({}, file("giornale.txt").string());
    });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    const std::vector<TabSeparatedLine> lines = read_tab_separated(file("giornale.txt"));
    // The 60 movements of the walk, one row each, and the row just added.
    ASSERT_EQ(lines.size(), 61u);
    int transfers = 0;
    for (TabSeparatedLine line : lines) {
        // The file leaves out the empty cells at a line's end.
        line.resize(12);
        const bool gone = trimmed_cell(line[7]) == "GONE";
        EXPECT_EQ(trimmed_cell(line[8]), gone ? "" : "Vite 4x20");
        const std::string causal = trimmed_cell(line[2]);
        // Both kinds of transfer, between titles and between warehouses, fill the loaded and the
        // unloaded cell alike.
        if (causal == "ID" || causal == "TM") {
            ++transfers;
            EXPECT_EQ(number(line[10]), number(line[11]));
        } else {
            // An unload must leave the loaded cell, 10, at zero; the other causals load and must
            // leave the unloaded cell, 11, at zero.
            EXPECT_TRUE(number(line[causal == "SC" ? 10 : 11]).is_zero()) << causal;
        }
    }
    // Without a transfer in the walk the check of both sides would pass untried; a change of seed
    // must keep at least one.
    EXPECT_GT(transfers, 0);
    // Its day, 31 March, is after the walk's last, so date order puts it at the end.
    EXPECT_EQ(trimmed_cell(lines.back()[7]), "GONE");
    // Prints over the first journal's file, so finding it empty also shows that the old rows are
    // gone.
    driver.call([&] { outcome = print_warehouse_journal({march(20), march(10)}, file("giornale.txt").string()); });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    EXPECT_TRUE(read_tab_separated(file("giornale.txt")).empty());
}

/// The stock list whose from-code begins with "#INFOSCAN" writes the inventory file into the program's folder.
TEST_F(StockReports, TheStockListWritesTheInventoryFile) {
    std::string folder;
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call([&] {
        // The price is set first because the file written below carries it.
        must(db::modify<DBMGRecord>(must(db::find_id(ArticleKey::by_code, Text<16>("VITE"))),
                                    [](DBMGRecord& article) { article.sale_price.second = 12_dec; }));
        must(native_path(program_folder(), folder));
        WarehouseListSelection selection{.kind = ArticleListKind::Stock};
        selection.range.from_code = "#INFOSCAN";
        outcome = print_warehouse_list(selection, {}, file("giacenze.txt").string());
    });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    std::vector<std::filesystem::path> written;
    // The file is found by the end of its name, and there must be exactly one such file in the
    // folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().ends_with("InfoscanINV.txt"))
            written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    std::ifstream in(written[0], std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two records, a heading and the one article, each of 120 characters with a carriage return
    // and line feed: 122 bytes apiece, 244 in all.
    ASSERT_EQ(content.size(), 2 * 122u);
    EXPECT_EQ(content.substr(0, 3), "SGB");
    EXPECT_EQ(content.substr(120, 2), "\r\n");
    EXPECT_EQ(content.substr(122, 5), "2VITE");
    // The price at offset 106 of the second record, six digits in hundredths without a point:
    // 12.00 is 1200, filled with zeros to "001200".
    EXPECT_EQ(content.substr(122 + 106, 6), "001200");
    // The second record's line end: 122 for the first record and 120 characters of its own.
    EXPECT_EQ(content.substr(242, 2), "\r\n");
}

TEST_F(StockReports, AWarehouseOrTitleNotInItsTableIsRefusedBeforeThePrint) {
    // A missing code and an unknown one give different refusals, for the warehouse and for the
    // title. The last case has both codes in their tables, "02" by way of store_book, and must
    // pass.
    const struct {
        StockSituationSelection selection;
        ErrorCode refusal;
    } cases[] = {
        {{.kind = SituationKind::ByDepositTitle, .one_warehouse = true}, msg::warehouse_code_missing},
        {{.kind = SituationKind::ByDepositTitle, .warehouse = "07", .one_warehouse = true}, -2200},
        {{.kind = SituationKind::Availability, .one_deposit = true}, msg::deposit_title_code_missing},
        {{.kind = SituationKind::Availability, .deposit = "77", .one_deposit = true}, msg::deposit_title_unknown},
        {{.kind = SituationKind::Availability,
          .warehouse = "02",
          .deposit = "01",
          .one_warehouse = true,
          .one_deposit = true},
         ok},
    };
    for (const auto& c : cases) {
        ErrorCode refusal = ok;
        driver.call([&] { refusal = check_situation_choice(c.selection); });
        EXPECT_EQ(refusal, c.refusal);
    }
}

TEST_F(StockReports, AListIsDatedAtTheYearsLastMovement) {
    driver.call([&] {
        // The previous year may not be set in the company's rules; then no movement is stored for
        // it and the expectation below changes to today.
        const DayNumber end = company_rules().previous_year.last;
        if (end.is_set()) {
            db::Request<DBMVRecord> movement;
            movement.record.causal = Text<4>("CF");
            movement.record.type = MovementType::Load;
            movement.record.date = end;
            movement.record.entry_warehouse = "01";
            movement.record.entry_deposit = "01";
            movement.record.flags = MovementFlags::PreviousYear;
            must(movement.insert());
        }
        // A copy: clearing the dates here leaves the session's own status as it is. With both
        // empty the day has to come from the movements.
        SystemStatus status = session().status;
        status.last_movement_date = status.last_movement_date_previous_year = DayNumber();
        // The walk's last step, 59, falls on day 1 + 59 / 2 = 30.
        EXPECT_EQ(stock_list_day(status, FiscalYear::Current), march(30)) << "not today, nor the previous year's";
        EXPECT_EQ(stock_list_day(status, FiscalYear::Previous), end.is_set() ? end : DTToday());
        // What the status holds comes first.
        status.last_movement_date = march(31);
        EXPECT_EQ(stock_list_day(status, FiscalYear::Current), march(31));
    });
}

TEST_F(StockReports, TheTitleSituationsEmptyAnUntilDayNotAfterTheTakeOver) {
    driver.call([&] {
        // The take-over day is written to the company's record first, and then the session's
        // status is brought up to date, as the prints below run in that session.
        must(db::modify<SystemStatus>(db::current_company(),
                                      [&](SystemStatus& status) { status.stock_taken_over = march(10); }));
        must(QRMUpdate_Local_Systatus(session().status));
    });
    // The two kinds by title empty an until day up to and including the take-over on 10 March: the
    // 10th goes, the 11th stays. The situation by warehouse keeps even the 5th.
    const struct {
        SituationKind kind;
        int until;
        bool emptied;
    } cases[] = {
        {SituationKind::ByWarehouse, 5, false},
        {SituationKind::ByDepositTitle, 5, true},
        {SituationKind::Availability, 10, true},
        {SituationKind::Availability, 11, false},
    };
    for (const auto& c : cases) {
        bool emptied = false;
        StockSituationSelection selection{.kind = c.kind, .until = march(c.until)};
        // The print calls this back when it empties the day. The flag belongs to this turn of the
        // loop and outlives the print, which ends inside situation.
        selection.clear_until = [&] { emptied = true; };
        situation(selection);
        EXPECT_EQ(emptied, c.emptied) << "kind " << static_cast<int>(c.kind) << ", day " << c.until;
    }
}

} // namespace
