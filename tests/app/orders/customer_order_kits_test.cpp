// The descriptive rows and kits of an order from a customer on its one page of 100 rows: the description dialog's
// lines over the rows it took and below them, a long text split below the current row, one text row in the first
// blank row, a kit's components priced by the kit or sharing the customer's special price; what does not fit the
// page leaves every row as it was.
#include "app/archives/business_tables.h"
#include "app/archives/sub_dialogs.h"
#include "app/orders/customer/customer_order_kits.h"
#include "app/orders/customer/customer_order_state.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/request.h"
#include "records/tables/tbai.h"
#include "records/warehouse/dbcs.h"
#include "resources/sales/document_window.h"
#include "tests/app/support/first_start.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// The rows of an order without its window: the entries that the window keeps beside the page.
class OrderDescriptionRows : public testing::Test {
protected:
    OrderDescriptionRows() {
        archive.code = DBORRecord::archive_code;
        register_customer_order_kits();
    }

    CustomerOrderWindowState& state() { return customer_order_state(archive); }
    CustomerOrderRowEntry& operator[](int row) { return order_row_entry(state(), row); }

    /// Rows `first` to `end` (not included) of goods, "A<row>" each.
    void articles(int first, int end) {
        for (int row = first; row < end; ++row) {
            CustomerOrderRowEntry& entry = (*this)[row];
            entry.shown.roca = Text<16>("A" + std::to_string(row));
            entry.shown.rode = Text<40>("Articolo " + std::to_string(row));
            entry.flags = OrderEntryFlags::InUse | OrderEntryFlags::HasVatCode;
        }
    }

    std::string code(int row) { return std::string((*this)[row].shown.roca.trimmed()); }
    std::string description(int row) { return std::string((*this)[row].shown.rode.trimmed()); }
    std::vector<std::string> codes() {
        std::vector<std::string> all;
        for (int row = 0; row < customer_order_rows; ++row)
            all.push_back(code(row));
        return all;
    }

    /// The description dialog's answer: its lines over the `taken` rows from `current` on.
    ErrorCode write_lines(int current, int taken, const std::vector<std::string>& lines) {
        SubDialogState& shared = sub_dialogs(archive);
        shared.rows.fill(Text<description_width>());
        for (std::size_t n = 0; n < lines.size(); ++n)
            shared.rows[n] = Text<description_width>(lines[n]);
        shared.row_flags.fill(PrintOn::Orders);
        state().current_row = current;
        order_description_dialog_rows(state()) = {.row = current, .taken = taken};
        return insert_order_description_lines(state());
    }

    ArchiveDesc archive;
};

TEST_F(OrderDescriptionRows, MoreLinesMoveTheRowsBelowDownWithinThePage) {
    // 98 rows in use: a description on row 6 made three lines takes the two blank rows at the end.
    articles(0, 98);
    make_order_text_row(state(), 5, "Nota");
    ASSERT_OK(write_lines(5, 1, {"Prima riga", "Seconda riga", "Terza riga"}));
    EXPECT_EQ(code(5), "################");
    EXPECT_EQ(description(5), "Prima riga");
    EXPECT_EQ(description(6), "Seconda riga");
    EXPECT_EQ(description(7), "Terza riga");
    EXPECT_EQ((*this)[7].article_id.get(), -1);
    EXPECT_TRUE((*this)[7].in_use());
    EXPECT_EQ((*this)[7].row_flags.get(), 1) << "the line's print flags";
    EXPECT_EQ(code(8), "A6");
    EXPECT_EQ(code(99), "A97") << "the last row of the page";

    // One more line has no room: nothing changes.
    const std::vector<std::string> before = codes();
    EXPECT_EQ(write_lines(5, 1, {"1", "2", "3"}), msg::rows_not_changed);
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(description(5), "Prima riga");
}

TEST_F(OrderDescriptionRows, FewerLinesBlankTheRowsTheyLeaveInPlace) {
    articles(0, 2);
    for (int row = 2; row < 6; ++row)
        make_order_text_row(state(), row, "Riga " + std::to_string(row));
    articles(6, 7);
    ASSERT_OK(write_lines(2, 4, {"Uno", "Due"}));
    EXPECT_EQ(description(2), "Uno");
    EXPECT_EQ(description(3), "Due");
    EXPECT_EQ(code(4), "");
    EXPECT_EQ(code(5), "");
    EXPECT_EQ(code(6), "A6") << "nothing moves up";

    // An article row that the dialog took keeps its code and takes the line as its description.
    ASSERT_OK(write_lines(6, 1, {"Articolo descritto"}));
    EXPECT_EQ(code(6), "A6");
    EXPECT_EQ(description(6), "Articolo descritto");
    EXPECT_EQ((*this)[6].description, "Articolo descritto");
}

TEST_F(OrderDescriptionRows, ALongTextGoesBelowTheCurrentRowFortyCharactersARow) {
    articles(0, 4);
    state().current_row = 1;
    const std::string text = std::string(40, 'a') + std::string(40, 'b') + "c";
    ASSERT_OK(insert_order_description_rows(state(), text));
    EXPECT_EQ(description(2), std::string(40, 'a'));
    EXPECT_EQ(description(3), std::string(40, 'b'));
    EXPECT_EQ((*this)[4].shown.rode, Text<40>("c")) << "the last holds one character, padded with blanks";
    EXPECT_EQ(code(5), "A2");
    EXPECT_EQ(code(6), "A3");

    // On a page with two blank rows at the end, three rows do not fit: nothing changes.
    articles(7, 98);
    const std::vector<std::string> before = codes();
    EXPECT_EQ(insert_order_description_rows(state(), std::string(81, 'x')), msg::rows_not_changed);
    EXPECT_EQ(codes(), before);
    // After the last row there is no row 101.
    state().current_row = 99;
    EXPECT_EQ(insert_order_description_rows(state(), "x"), msg::rows_not_changed);
}

TEST_F(OrderDescriptionRows, OneTextRowTakesTheFirstBlankRowAfterTheRowItFollows) {
    articles(0, 3);
    articles(4, 5);
    ASSERT_OK(append_order_description_row(state(), 0, "Spedire con corriere"));
    EXPECT_EQ(description(3), "Spedire con corriere");
    EXPECT_EQ(code(3), "################");
    EXPECT_EQ((*this)[3].row_flags.get(), 15);

    // With rows 2 to 100 in use there is no room: an answer, and no row changed.
    articles(1, 100);
    const std::vector<std::string> before = codes();
    EXPECT_EQ(append_order_description_row(state(), 0, "Altro"), msg::rows_not_changed);
    EXPECT_EQ(codes(), before);
}

} // namespace

// The kits, on the company's empty archive: the articles, the kits and the customer's class are stored as each test
// needs them, and the kit is typed on a row of the window's entries.
namespace {

AmountPair euros(std::int64_t cents) { return {{}, Amount::from_units(cents, 2)}; }
Quantity units(int count) { return Quantity::from_units(count, 0); }

DBMGRecord article(std::string_view code, std::int64_t cents, ArticleType type = ArticleType::Standard) {
    DBMGRecord made{};
    made.code = Text<16>(code);
    made.description = Text<40>(std::string("Articolo ") + std::string(code));
    made.unit = Text<4>("PZ");
    made.vat_code = Text<4>("22");
    made.sale_price = euros(cents);
    made.type = type;
    return made;
}

DBMXRow part(std::string_view code, int quantity, std::int64_t cents) {
    DBMXRow made{};
    made.article = Text<16>(code);
    made.quantity = units(quantity);
    made.price = euros(cents);
    return made;
}

class OrderKits : public EmptyArchiveProgram {
protected:
    OrderKits() {
        driver.call([this] {
            archive.code = DBORRecord::archive_code;
            (void)archive.record_of<DBORRecord>();
            TBAIRecord vat{};
            vat.code = Text<4>("22");
            vat.description = Text<40>("Aliquota ordinaria");
            vat.rate = Percent::from_units(22, 0);
            if (get_vat_rate(vat.code).is_zero()) {
                ASSERT_OK(db::append(vat));
            }
            for (const char* code : {"R1", "R2", "A", "B", "C"})
                ASSERT_OK(db::append(article(code, 500)));
        });
    }
    ~OrderKits() override { program_prefs().feature_flags = 0; }

    CustomerOrderWindowState& state() { return customer_order_state(archive); }
    CustomerOrderRowEntry& entry(int row) { return order_row_entry(state(), row); }

    void add_kit(std::string_view code, const std::vector<DBMXRow>& parts, std::string_view alternative = {}) {
        driver.call([&] {
            db::Request<DBMGRecord> kit;
            kit.record = article(code, 0, ArticleType::Kit);
            kit.record.description = Text<40>("Kit di prova");
            kit.record.alternative_code = Text<16>(alternative);
            kit.rows = parts;
            ASSERT_OK(kit.insert());
        });
    }
    void set_status(const std::function<void(SystemStatus&)>& change) {
        driver.call([&] {
            SystemStatus& status = session().status;
            ASSERT_OK(QRMUpdate_Local_Systatus(status));
            change(status);
            ASSERT_OK(QRMWrite_Systatus(status));
        });
    }
    /// The customer's own class, which sells the article at that net price.
    void special_price(std::string_view code, std::int64_t cents) {
        driver.call([&] {
            db::Request<DBCSRecord> own;
            own.record.party = Text<6>("C00001");
            own.record.type = DiscountClassType::OfParty;
            DBRLRow special{};
            special.article = Text<16>(code);
            special.net_price = euros(cents);
            own.rows = {special};
            const ErrorCode stored = own.insert();
            ASSERT_OK(stored);
            state().discount_class = stored.value();
            archive.record_of<DBORRecord>().customer = Text<6>("C00001");
        });
    }
    /// Rows with these codes from row 0, each an article row in use.
    void type_codes(const std::vector<std::string>& codes) {
        for (std::size_t n = 0; n < codes.size(); ++n) {
            CustomerOrderRowEntry& typed = entry(static_cast<int>(n));
            typed.shown.roca = Text<16>(codes[n]);
            typed.flags = OrderEntryFlags::InUse;
        }
    }
    std::vector<std::string> codes(int from, int to) {
        std::vector<std::string> found;
        for (int row = from; row < to; ++row)
            found.emplace_back(entry(row).shown.roca.trimmed());
        return found;
    }
    /// The kit on `row`, and the kit dialog accepted with that many kits.
    ErrorCode expand(int row, int kits) {
        state().current_row = row;
        sub_dialogs(archive).result_quantity = units(kits);
        return expand_order_row_kit(state());
    }
    Amount net(int row) { return entry(row).net.second; }

    ArchiveDesc archive;
};

TEST_F(OrderKits, HeaderRowsThenEachComponentTimesTheKitsAndTheRowsBelowMoveDown) {
    add_kit("KIT", {part("A", 1, 200), part("B", 2, 300), part("C", 3, 50)});
    set_status([](SystemStatus& status) { status.uses_kit_description = 1; });
    driver.call([&] {
        type_codes({"R1", "KIT", "R2"});
        ASSERT_OK(expand(1, 2));
        EXPECT_EQ(codes(0, 8),
                  (std::vector<std::string>{"R1", "#Articolo in Kit", "#Composto da:", "A", "B", "C", "R2", ""}));
        EXPECT_EQ(entry(1).shown.rode, "Kit di prova");
        EXPECT_EQ(entry(2).shown.rode, Text<40>(std::string(40, '#')));
        EXPECT_EQ(entry(3).shown.roqt, units(2));
        EXPECT_EQ(entry(4).shown.roqt, units(4));
        EXPECT_EQ(entry(5).shown.roqv, units(6));
        EXPECT_EQ(entry(4).shown.ropu, euros(300)) << "the kit row's price";
        EXPECT_EQ(net(4), Amount::from_units(1200, 2));
    });
}

// Kits sold as one article: the kit's alternative code's article heads the components at the kit's total, so many as
// the kits, and the components carry no price; an alternative code that the articles lack names the kit on a text row.
TEST_F(OrderKits, AKitSoldAsOneArticleCarriesItsTotalOnTheHeaderRow) {
    driver.call([] { ASSERT_OK(db::append(article("KITART", 0))); });
    add_kit("KIT", {part("A", 1, 6000), part("B", 2, 2000)}, "KITART");
    add_kit("SOLO", {part("A", 1, 6000)}, "NOTHERE");
    driver.call([&] {
        program_prefs().feature_flags = document_option::kit_as_one_article;
        type_codes({"R1", "KIT", "R2"});
        ASSERT_OK(expand(1, 2));
        EXPECT_EQ(codes(0, 6), (std::vector<std::string>{"R1", "KITART", "#Composto da:", "A", "B", "R2"}));
        EXPECT_EQ(entry(1).shown.roqt, units(2));
        EXPECT_EQ(entry(1).shown.ropu, euros(10000));
        EXPECT_EQ(entry(1).shown.rode, "Kit di prova");
        EXPECT_EQ(net(1), Amount::from_units(20000, 2));
        EXPECT_EQ(entry(3).shown.ropu, AmountPair{}) << "the components carry no price";
        EXPECT_EQ(entry(4).shown.ropu, AmountPair{});

        for (int row = 0; row < 10; ++row)
            clear_customer_order_row_entry(entry(row));
        type_codes({"SOLO"});
        ASSERT_OK(expand(0, 1));
        EXPECT_EQ(codes(0, 3), (std::vector<std::string>{"#Articolo N/D", "#Composto da:", "A"}));
        EXPECT_EQ(entry(0).shown.rode, "Kit di prova");
    });
}

// A special price of 90,00 on components worth 60,00 and 40,00 gives rows of 54,00 and 36,00; a kit that
// the page has no room for changes nothing, its own code included.
TEST_F(OrderKits, ASpecialPriceIsSharedByTheComponentsAndAFullPageChangesNothing) {
    add_kit("KIT", {part("A", 1, 6000), part("B", 2, 2000)});
    special_price("KIT", 9000);
    driver.call([&] {
        type_codes({"KIT", "R1"});
        ASSERT_OK(expand(0, 1));
        EXPECT_EQ(codes(0, 3), (std::vector<std::string>{"A", "B", "R1"}));
        EXPECT_EQ(entry(0).shown.ropu, euros(5400));
        EXPECT_EQ(entry(1).shown.ropu, euros(1800)) << "36,00 over two units";
        EXPECT_TRUE(entry(1).shown.rosc.is_blank());
        EXPECT_EQ(net(0), Amount::from_units(5400, 2));
        EXPECT_EQ(net(1), Amount::from_units(3600, 2));

        std::vector<std::string> full(100, "R1");
        full[98] = "KIT";
        type_codes(full);
        const std::vector<std::string> before = codes(0, 100);
        EXPECT_EQ(expand(98, 1), msg::rows_not_changed);
        EXPECT_EQ(codes(0, 100), before);
    });
}

// A kit whose rows are worth nothing (each at a discount of 100) has no share of the special price to give: the
// components keep their kit rows' prices and discounts.
TEST_F(OrderKits, AKitWorthNothingLeavesTheComponentsTheirPrices) {
    DBMXRow free_a = part("A", 1, 6000);
    free_a.discount = Text<12>("100");
    DBMXRow free_b = part("B", 2, 2000);
    free_b.discount = Text<12>("100");
    add_kit("ZERO", {free_a, free_b});
    special_price("ZERO", 9000);
    driver.call([&] {
        type_codes({"ZERO"});
        ASSERT_OK(expand(0, 1));
        EXPECT_EQ(codes(0, 2), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(entry(0).shown.ropu, euros(6000));
        EXPECT_EQ(entry(1).shown.ropu, euros(2000));
        EXPECT_EQ(net(0), Amount{});
    });
}

// A component that the articles lack leaves its row blank, not a copy of a row that moved down; the user is told.
TEST_F(OrderKits, AComponentThatTheArticlesLackLeavesItsRowBlank) {
    add_kit("KIT", {part("A", 1, 100), part("GONE", 1, 100), part("B", 1, 100)});
    driver.call([&] {
        type_codes({"KIT", "R1", "R2"});
        ASSERT_OK(expand(0, 1));
        EXPECT_EQ(codes(0, 5), (std::vector<std::string>{"A", "", "B", "R1", "R2"}));
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_NE(driver.alert()->text.find("GONE"), std::string::npos);
    driver.answer(driver.alert()->buttons.front());
}

} // namespace
