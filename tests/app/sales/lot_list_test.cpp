// The lot lists: the lots in stock in their order, with those of zero stock when asked; the extended file, which
// follows each lot movement to its customer and to the delivery note of its number and day; an article's lots with
// their totals; and a lot's card with the balance after each movement.
#include "app/sales/lots_credit/lots_credit.h"
#include "records/ledger/dbcf.h"
#include "records/sales/dbdf.h"
#include "tests/app/sales/lot_report_fixture.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;

// Prints the lot reports from one small set of lots, movements and documents, and reads the files
// back as tab-separated fields. The fixture stores the lots before the movements, whose rows need
// the lot numbers, and the sale carries the number and day by which its delivery note is looked
// up. This day is shared by the sale, its note and an invoice, so that only the kind of document
// tells the last two apart. Every report but the extended file goes to the same path, so a test
// reads each one before it prints the next.
const DayNumber note_day = DTDayFromYMD(2026, 3, 10);

class LotListProgram : public testing::Test {
protected:
    LotListProgram() {
        start_on_preset_archive(driver);
        driver.call([this] { store(); });
    }

    /// L1 of A1 loaded 10 and sent 4 to C00001 with delivery note 15; L0 of A1 sold out; L2 of A2; the note's day has
    /// an invoice with the same number, and another day a delivery note with it.
    void store() {
        DBCFRecord customer{};
        customer.code = "C00001";
        // The tab is deliberate: written as it is, it would split the name in two and shift every
        // later field of the line.
        customer.name = Text<40>("Ferramenta\tAlfa");
        customer.town = Text<40>("Monza");
        must(db::append(customer));
        l1 = store_lot("A1", "L1", 10, 4);
        // Loaded 3 and unloaded 3, so its stock is 0 and its mark blank; it is stored after L1
        // though its identifier comes before it.
        l0 = store_lot("A1", "L0", 3, 3);
        l2 = store_lot("A2", "L2", 5, 0);
        LotMovementFixture load;
        load.head.direction = LotDirection::In;
        load.head.date = DTDayFromYMD(2026, 3, 1);
        load.row(l1, 10).row(l0, 3).row(l2, 5).put();
        LotMovementFixture sale;
        sale.head.direction = LotDirection::Out;
        sale.head.date = note_day;
        // The movement holds no record number of the document: this text and the day on the next
        // line are all that lead to the note.
        sale.head.delivery_note = Text<10>("15");
        sale.head.delivery_note_date = note_day;
        sale.head.party = "C00001";
        sale.row(l1, 4).row(l0, 3).put();
        document(DocumentKind::DeliveryNote, 15, note_day, "Cantiere Nord");
        // Differs from the right note by its kind alone, and the document after it by its day
        // alone, so a lookup that ignores either can pick a wrong destination.
        document(DocumentKind::Invoice, 15, note_day, "Fattura sbagliata");
        document(DocumentKind::DeliveryNote, 15, DTDayFromYMD(2026, 3, 11), "Altro giorno");
    }

    static void document(DocumentKind kind, std::int32_t number, DayNumber day, std::string_view destination) {
        DBDFRecord made{};
        made.kind = kind;
        made.number = number;
        made.date = day;
        made.customer = "C00001";
        made.destination = "D00001";
        made.destination_name = Text<40>(destination);
        made.reference_1 = Text<40>("Rif. 7");
        const RecordId id = must(db::append(made));
        // The record's number is known only once it is appended, so the record is put a second
        // time with the number in its head.
        made.head.number = id;
        must(db::put(made, id));
    }

    std::vector<std::vector<std::string>> list(const LotListOptions& options) {
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = list_lots(options, program_folder(), file().string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return split_trimmed_tab_separated(read_file(file()));
    }

    /// The identifiers in the order the lines give them.
    static std::vector<std::string> identifiers(const std::vector<std::vector<std::string>>& lines) {
        std::vector<std::string> found;
        for (const auto& line : lines)
            for (const std::string& field : line)
                if (field.size() == 2 && field[0] == 'L' && std::isdigit(static_cast<unsigned char>(field[1])))
                    found.push_back(field);
        return found;
    }

    std::filesystem::path file() const { return report_folder() / "lotti.txt"; }

    Driver driver{moxal_main_proc};
    std::int32_t l1 = 0, l0 = 0, l2 = 0;
};

TEST_F(LotListProgram, TheListLeavesOutTheLotsOfZeroStockUnlessAskedAndKeepsToTheArticles) {
    EXPECT_THAT(identifiers(list({})), ElementsAre("L1", "L2"));
    // L0 comes before L1 although it was stored after it, so the default order is not the order of
    // storing.
    EXPECT_THAT(identifiers(list({.zero_stock = true})), ElementsAre("L0", "L1", "L2"));
    EXPECT_THAT(identifiers(list({.zero_stock = true, .from_article = Text<16>("A2")})), ElementsAre("L2"));
    // Both limits work together: A2 is beyond the last article, which drops L2, and L0 is dropped
    // because zero stock is not asked for.
    EXPECT_THAT(identifiers(list({.order = LotListOrder::InternalNumber, .to_article = Text<16>("A1")})),
                ElementsAre("L1"));
}

TEST_F(LotListProgram, TheExtendedFileTakesTheDeliveryNoteOfThatNumberAndDay) {
    driver.call([this] { (void)list_lots({.extended_file = true}, program_folder(), file().string()); });
    std::vector<std::filesystem::path> made;
    // The file is found by the start of its name, as the call does not tell the test the rest.
    for (const auto& entry : std::filesystem::directory_iterator(report_folder()))
        if (entry.path().filename().string().starts_with("lotti_"))
            made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1U);
    const std::string text = read_file(made[0]);
    // Removed once read, since a file left in the folder would break the count of one for a later
    // run there.
    std::filesystem::remove(made[0]);
    const auto lines = split_trimmed_tab_separated(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].size(), 21U);
    EXPECT_EQ(lines[0][17], "Localita dest.'");
    const auto sold = lines_with(lines, "L1");
    ASSERT_EQ(sold.size(), 2U) << "the load and the sale";
    // The lines follow the movements in the order they were put: the load is at 0 and the sale at
    // 1.
    const auto& sale = sold[1];
    ASSERT_EQ(sale.size(), 21U);
    EXPECT_EQ(sale[2], "15");
    EXPECT_EQ(sale[3], "10/03/2026");
    EXPECT_EQ(sale[4], "C00001");
    EXPECT_EQ(sale[5], "Ferramenta Alfa") << "a tab within a field becomes a blank";
    EXPECT_EQ(sale[8], "Monza");
    EXPECT_EQ(sale[13], "D00001");
    EXPECT_EQ(sale[14], "Cantiere Nord");
    EXPECT_EQ(sale[19], "Rif. 7");
    const auto& load = sold[0];
    EXPECT_EQ(load[4], "") << "a movement without a customer";
    EXPECT_EQ(load[14], "") << "a movement without a delivery note names none";
    // Searched in the whole text and not in one line, so a wrong document is noticed whichever
    // movement it was joined to.
    EXPECT_THAT(text, testing::Not(HasSubstr("Fattura sbagliata")));
    EXPECT_THAT(text, testing::Not(HasSubstr("Altro giorno")));
}

TEST_F(LotListProgram, AnExtendedFileThatCannotBeWrittenIsToldAndLeavesNothing) {
    const std::string list = file().string();
    driver.call(
        [list] { (void)list_lots({.extended_file = true}, spec_from_native_path("/proc/no-such-folder/x"), list); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non è stato scritto"));
    driver.answer(driver.alert()->buttons.front());
    EXPECT_FALSE(std::filesystem::exists("/proc/no-such-folder"));
    EXPECT_THAT(identifiers(split_trimmed_tab_separated(read_file(file()))), ElementsAre("L1", "L2"))
        << "the list itself prints";
}

TEST_F(LotListProgram, ADeliveryNoteIsFoundByItsNumberAndDayOnly) {
    // The lambda returns the name of the first case that fails, and an empty text when all of them
    // hold.
    driver.call_checked([] {
        DBDFRecord found;
        // A null destination means that no note may be found. Leading zeros do not change the
        // number, while an empty number, one with a letter and a blank day each find nothing.
        const struct {
            const char* number;
            DayNumber day;
            const char* destination;
        } cases[] = {
            {"15", note_day, "Cantiere Nord"},
            {"0000000015", note_day, "Cantiere Nord"},
            {"15", DTDayFromYMD(2026, 3, 11), "Altro giorno"},
            {"15", DTDayFromYMD(2026, 3, 12), nullptr},
            {"", note_day, nullptr},
            {"15A", note_day, nullptr},
            {"15", DayNumber(), nullptr},
        };
        for (const auto& c : cases) {
            const bool there = must(find_delivery_note(Text<10>(c.number), c.day, found));
            // The order of the tests matters: a note found where none is expected returns on the
            // first one, so the string_view is never built from a null pointer.
            if (there != (c.destination != nullptr) ||
                (there && found.destination_name.trimmed() != std::string_view(c.destination)))
                return std::string("delivery note ") + c.number;
        }
        return std::string();
    });
}

TEST_F(LotListProgram, AnArticlesLotsAreThoseInStockWithTheirTotals) {
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call([&] { outcome = list_article_lots(Text<16>("A1"), 16, file().string()); });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    const auto lines = split_trimmed_tab_separated(read_file(file()));
    EXPECT_THAT(identifiers(lines), ElementsAre("L1"));
    // Loaded 10, unloaded 4 and 6 left; L0 belongs to the same article but has no stock.
    EXPECT_THAT(lines_with(lines, "L1")[0], IsSupersetOf({"10,00", "4,00", "6,00"}));
    driver.call([&] { outcome = list_article_lots(Text<16>("B9"), 16, file().string()); });
    // The path still held the A1 list before this call, so finding no L1 also shows that the file
    // was written anew.
    EXPECT_TRUE(identifiers(split_trimmed_tab_separated(read_file(file()))).empty());
}

TEST_F(LotListProgram, TheCardRunsTheBalanceThroughTheLoadsAndUnloads) {
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call([&] { outcome = print_lot_card(l1, file().string()); });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    const auto lines = split_trimmed_tab_separated(read_file(file()));
    // Only the sale has a party, so the customer's code picks out its line and leaves the load
    // aside.
    const auto sale = lines_with(lines, "C00001");
    ASSERT_EQ(sale.size(), 1U);
    // The balance after the sale is the 10 of the load less these 4, which gives 6; 15 is the
    // delivery note.
    EXPECT_THAT(sale[0], IsSupersetOf({"15", "4,00", "6,00"}));
    EXPECT_THAT(sale[0], testing::Contains(HasSubstr("Ferramenta")));
}

} // namespace
