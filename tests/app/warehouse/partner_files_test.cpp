// The inventory report and the product master that the discount-class window writes for its customer: their records
// and numbers, the configuration of the product master, and the refusals that leave no file.
#include "app/archives/row_pages.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "database/database.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/resource_file.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/warehouse/dbcs.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;

// One row to store in a class. The price is a single amount, which add_class puts in the second
// half of the stored pair.
struct ClassRow {
    const char* article;
    Amount net_price;
};

// Fixture that fills an empty archive with one customer, two articles and a kit. A test then sets
// the location numbers, stores a class, presses a button of its window and reads back the file,
// the status record and the customer. Archive work goes through driver.call, while press drives
// the window from outside.
class PartnerFiles : public EmptyArchiveProgram {
protected:
    PartnerFiles() {
        // The inventory report's first record carries this moment as 202612301705, so its expected
        // text changes with the clock.
        driver.set_clock(2026, 12, 30, 17, 5);
        driver.call([] {
            DBCFRecord customer{};
            customer.code = "C00001";
            customer.name = "Ferramenta Alfa Srl";
            customer.alternative_code = "PARTNER-77";
            customer.reference = "8000000000048";
            // The product master draws its message number from this count: 5 here makes the first
            // written file carry 6 and the next 7.
            customer.message_count = 5;
            ASSERT_OK(db::append(customer));
            add_article("A001", ArticleType::Standard);
            add_article("B001", ArticleType::Standard);
            // B001's companion kit: its first component other than B001 adds 1,50.
            const RecordId kit = add_article("B001K", ArticleType::Kit);
            // The row for B001 itself comes first, at 7,00, and must be skipped. With a net price
            // of 8,00 the right sum is 9,50; taking the first component blindly would give 15,00.
            for (const auto& [code, price] : {std::pair{"B001", Amount(7_dec)}, std::pair{"X001", Amount(1.5_dec)}}) {
                DBMXRow part{};
                part.head.master = static_cast<std::int32_t>(kit);
                part.article = Text<16>(code);
                part.price.second = price;
                ASSERT_OK(db::append(part));
            }
            ASSERT_OK(db::modify<SystemStatus>(db::current_company(), [](SystemStatus& status) {
                // Last number used by the inventory report; the next file is therefore
                // INVRPF0000042.txt.
                status.exported_ad = 41;
                // Despite its name, this counter numbers the product master. It starts at the
                // highest seven-digit value, so the next draw must wrap to 1.
                status.exported_deferred_vat = 9'999'999;
            }));
        });
        // The two path files name the same folder, one line ending with LF and the other with CR
        // LF, so both endings have to be accepted.
        write_file(home() / "invrpt-path.txt", "scambio\n");
        write_file(home() / "ANPROD-PATH.TXT", "scambio\r\n");
    }

    // Appends straight to the archive, so it must be called from within driver.call, as the
    // constructor does. The returned id is what ties a kit's component rows to it.
    static RecordId add_article(const char* code, ArticleType type) {
        DBMGRecord article{};
        article.code = Text<16>(code);
        article.description = Text<40>(std::string("Raccordo ") + code);
        article.barcode = "8012345670420";
        article.type = type;
        article.weight = 0.25_dec;
        return db::append(article).value();
    }

    // Replaces all three location strings at once. Empty strings are allowed here: the product
    // master test fills in the sender alone and still gets its file.
    void set_locations(const char* sender, const char* receiver, const char* buyer) {
        driver.call([&] {
            ResFile prefs;
            ASSERT_OK(open_prefs_file(prefs));
            ASSERT_OK(put_pref_string(prefs, pref_string::sender_location, sender));
            ASSERT_OK(put_pref_string(prefs, pref_string::receiver_location, receiver));
            ASSERT_OK(put_pref_string(prefs, pref_string::buyer_location, buyer));
            ASSERT_OK(RFCloseFile(prefs));
        });
    }

    // Stores the class with its rows in the given order, which matters because a refusal names the
    // row by its position.
    RecordId add_class(const std::vector<ClassRow>& rows, DiscountClassType type = DiscountClassType::OfParty) {
        RecordId id = 0;
        driver.call([&] {
            db::Request<DBCSRecord> request;
            // Party and group exclude each other: a class of a group is stored with no customer,
            // and that is what its refusal rests on.
            request.record.party = type == DiscountClassType::OfParty ? "C00001" : "";
            request.record.group = type == DiscountClassType::OfGroup ? "GR01" : "";
            request.record.type = type;
            for (const ClassRow& row : rows) {
                DBRLRow line{};
                line.article = Text<16>(row.article);
                line.net_price.second = row.net_price;
                request.rows.push_back(line);
            }
            ASSERT_OK(request.insert());
            // Read after the insert, from the request's own record; press needs this number to
            // open the class.
            id = request.record.head.number.get();
        });
        return id;
    }

    /// Presses the button on the class and gives the text of the box it answers, with the box closed.
    std::string press(RecordId id, const char* button, const std::string& shot = {}) {
        DialogDriver window = open_table("DBCS"_cc, RecordCommand::ShowRecord, id);
        window.press("xbut", button);
        std::string said;
        // With no box the result stays empty, so a comparison with an expected message fails
        // instead of reading a missing alert.
        if (driver.alert()) {
            said = driver.alert()->text;
            // The picture has to be taken before the answer below closes the box.
            if (!shot.empty()) {
                std::filesystem::create_directories(build_path("screenshots"));
                driver.screenshot(build_path("screenshots/" + shot + ".png").string());
            }
            driver.answer(driver.alert()->buttons.front());
        }
        driver.close(window.window());
        return said;
    }

    std::filesystem::path home() {
        std::string path;
        driver.call([&] { ASSERT_OK(native_path(program_folder(), path)); });
        return path;
    }

    // Splits at CR LF: "AB\r\nCD\r\n" gives AB and CD, with no empty record after the last ending.
    // An unfinished last record fails the test and is left out.
    std::vector<std::string> records(const std::string& name) {
        const std::string text = read_file(home() / "scambio" / name);
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "every record ends with CR LF";
            if (end == std::string::npos)
                break;
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    SystemStatus status() {
        SystemStatus read;
        driver.call([&] { ASSERT_OK(db::read(read, db::current_company())); });
        return read;
    }

    DBCFRecord customer() {
        DBCFRecord read;
        // ASSERT_GT returns from its function without a value, so it can stand in this lambda but
        // not directly in customer().
        driver.call([&] { ASSERT_GT(db::find(read, PartyKey::by_code, Text<6>("C00001")).value(), 0); });
        return read;
    }
};

// Comparing all lengths at once also checks the number of records, so the indexing and the substr
// calls that follow stay within bounds.
std::vector<std::size_t> lengths(const std::vector<std::string>& records) {
    std::vector<std::size_t> sizes;
    for (const std::string& record : records)
        sizes.push_back(record.size());
    return sizes;
}

// Two refusals precede the success. The final count of 42 shows that the second refusal drew no
// number either.
TEST_F(PartnerFiles, TheInventoryReportListsTheClassAtItsNetPricesUnderTheNextNumber) {
    const RecordId id = add_class({{"A001", 12.5_dec}, {"B001", 8_dec}});
    EXPECT_THAT(press(id, "Exp INVRPT"), HasSubstr("GLN")) << "no location numbers yet";
    EXPECT_EQ(status().exported_ad.get(), 41) << "refused before any number is drawn";
    set_locations("8000000000017", "8000000000024", "800000000003");
    EXPECT_THAT(press(id, "Exp INVRPT"), HasSubstr("GLN")) << "a buyer of 12 digits";

    set_locations("8000000000017", "8000000000024", "8000000000031");
    EXPECT_EQ(press(id, "Exp INVRPT"), "Generato il file INVRPF0000042.txt");
    const std::vector<std::string> file = records("INVRPF0000042.txt");
    ASSERT_EQ(lengths(file), (std::vector<std::size_t>{171, 564, 305, 305, 27, 227, 227, 18}));
    // The number fills 35 characters, 33 zeros and 42, followed by the 12 digits of date and time:
    // 47 in all.
    EXPECT_EQ(file[0].substr(115, 47), std::string(33, '0') + "42" + "202612301705");
    EXPECT_EQ(file[3].substr(0, 13), "NADPARTNER-77");
    EXPECT_EQ(file[5].substr(117, 13), "Raccordo A001");
    // Prices take 15 digits, the last three being decimals: 12,50 becomes 12500 behind zeros.
    EXPECT_EQ(file[5].substr(209, 15), "000000000012500");
    EXPECT_EQ(file[6].substr(209, 15), "000000000009500") << "8,00 and the companion's 1,50";
    EXPECT_EQ(file[7], "CNT000000000002000");
    EXPECT_EQ(status().exported_ad.get(), 42);
}

// Unlike missing location numbers, these refusals come after the number is drawn: three reports
// move 41 to 44.
TEST_F(PartnerFiles, AClassThatNamesNoArticleOrNoCustomerLeavesNoFileAndUsesUpItsNumber) {
    set_locations("8000000000017", "8000000000024", "8000000000031");
    // Z999 was never added to the archive, so the message must name it and its row, the second.
    const RecordId deleted = add_class({{"A001", 1_dec}, {"Z999", 1_dec}});
    const std::string said = press(deleted, "Exp INVRPT", "partner-file-missing-article");
    EXPECT_THAT(said, HasSubstr("riga 2"));
    EXPECT_THAT(said, HasSubstr("Z999"));
    const RecordId group = add_class({{"A001", 1_dec}}, DiscountClassType::OfGroup);
    EXPECT_THAT(press(group, "Exp INVRPT"), HasSubstr("per gruppo"));
    // With three decimals this price needs 16 digits, one more than the field holds.
    const RecordId too_wide = add_class({{"A001", 1'000'000'000'000_dec}});
    EXPECT_THAT(press(too_wide, "Exp INVRPT"), HasSubstr("A001"));
    EXPECT_THAT(press(deleted, "Exp ANPROD"), HasSubstr("Z999"));

    EXPECT_EQ(status().exported_ad.get(), 44);
    EXPECT_EQ(status().exported_deferred_vat.get(), 1) << "after 9,999,999";
    EXPECT_EQ(customer().message_count.get(), 5) << "no message was sent";
    std::error_code absent;
    // With an error code, is_empty gives false for a missing folder instead of throwing, so the
    // folder must exist and hold nothing.
    EXPECT_TRUE(std::filesystem::is_empty(home() / "scambio", absent)) << "no partial file is left";
}

TEST_F(PartnerFiles, TheProductMasterFollowsTheCustomersConfigurationAndNumbersItsMessages) {
    set_locations("8000000000017", "", "");
    // The first line of a customer decides; the file may end its lines with LF alone.
    write_file(home() / "anprod-config.txt", "# cliente\tprezzi a zero\tcompagno\nC00001\tn\tS\nC00001\tS\tn\n");
    const RecordId id = add_class({{"A001", 12.5_dec}, {"B001", 8_dec}});
    // The deciding line says n and S: real prices, companion included. Had the later line won, the
    // prices would be zeros.
    EXPECT_EQ(press(id, "Exp ANPROD", "partner-file-written"), "Generato il file ANPROD0000001.txt");
    std::vector<std::string> file = records("ANPROD0000001.txt");
    ASSERT_EQ(lengths(file), (std::vector<std::size_t>{174, 219, 630, 630}));
    EXPECT_EQ(file[0].substr(56, 37), "8000000000048" + std::string(22, ' ') + "14");
    // The message number fills 35 digits after ANPROD; 6 is the customer's count of 5 plus one.
    EXPECT_EQ(file[0].substr(109, 41), "ANPROD" + std::string(34, '0') + "6");
    EXPECT_EQ(file[2].substr(304, 15), "000000000012500");
    // A flag and seven digits with three decimals: A001 has no companion, while B001 below gives Y
    // and 1,50 as 0001500.
    EXPECT_EQ(file[2].substr(622, 8), "N0000000");
    EXPECT_EQ(file[3].substr(304, 15), "000000000009500") << "the companion added";
    EXPECT_EQ(file[3].substr(622, 8), "Y0001500");
    EXPECT_EQ(customer().message_count.get(), 6);

    // The new configuration must count at the next press, without a restart; lower-case s means
    // yes just as S does.
    write_file(home() / "anprod-config.txt", "C00001\ts\ts\r\n");
    EXPECT_EQ(press(id, "Exp ANPROD"), "Generato il file ANPROD0000002.txt");
    file = records("ANPROD0000002.txt");
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file[0].substr(109, 41), "ANPROD" + std::string(34, '0') + "7");
    EXPECT_EQ(file[3].substr(304, 15), std::string(15, '0')) << "prices as zeros";
    EXPECT_EQ(file[3].substr(622, 8), "Y0001500") << "the companion is still told";
    EXPECT_EQ(customer().message_count.get(), 7);
}

} // namespace
