/*
 * Checks the fixed-width text that an inventory export is made of, first one record at a time and
 * then as a whole file. One sample article feeds both tests, and each variation starts from a
 * fresh copy of it. A record is either complete or absent: the file skips an absent one and keeps
 * the article's code for the caller.
 */
#include "app/warehouse/reports/inventory_file.h"
#include "framework/runtime/files/file_spec.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <fstream>
#include <sstream>

namespace {

InventoryArticle screw() {
    return {.code = "A001",
            .barcode = "8001234567890",
            .description = "Vite a testa piatta",
            .unit = "PZ",
            .maker = "Ferramenta Alfa Srl",
            .stock = 20_dec,
            .price = 12_dec,
            .vat_rate = Percent(22_dec)};
}

TEST(InventoryFile, RecordsAre120CharactersWithPricesInHundredths) {
    const std::optional<std::string> record = inventory_article_record(screw());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size(), inventory_record_length);
    EXPECT_EQ(record->substr(0, 16), "2A001           ");
    EXPECT_EQ(record->substr(16, 13), "8001234567890");
    EXPECT_EQ(record->substr(69, 9), "PZ0000000");
    EXPECT_EQ(record->substr(78, 22), "Ferramenta Alfa Srl   ");
    EXPECT_EQ(record->substr(100, 14), "00002000120022");

    struct Case {
        const char* what;
        Quantity stock;
        Amount price;
        const char* columns; ///< 100-113, or none when the article is left out
    };
    // The fourteen columns are six digits of stock in whole units, six of price in hundredths and
    // two of VAT rate: 20 pieces at 12.50 give 000020, 001250 and 22.
    const Case cases[] = {
        {"a price with cents", 20_dec, 12.5_dec, "00002000125022"},
        {"half a unit rounds up", 7.5_dec, 0.005_dec, "00000800000122"},
        {"the largest that fits", 999999_dec, 9999.99_dec, "99999999999922"},
        {"a stock too long", 1000000_dec, 12_dec, nullptr},
        {"a price too long", 1_dec, 10000_dec, nullptr},
        {"a stock below zero", -3_dec, 12_dec, nullptr},
        {"a price below zero", 3_dec, -1_dec, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InventoryArticle article = screw();
        article.stock = c.stock;
        article.price = c.price;
        const std::optional<std::string> line = inventory_article_record(article);
        if (c.columns == nullptr) {
            EXPECT_FALSE(line);
            continue;
        }
        ASSERT_TRUE(line);
        EXPECT_EQ(line->substr(100, 14), c.columns);
    }

    // An article without a bar code or a VAT rate is still written: zeros fill both places, so the
    // columns after them do not shift.
    InventoryArticle plain = screw();
    plain.barcode = "                ";
    plain.vat_rate.reset();
    EXPECT_EQ(inventory_article_record(plain)->substr(16, 13), "0000000000000");
    EXPECT_EQ(inventory_article_record(plain)->substr(112, 2), "00");
}

TEST(InventoryFile, TheFileEndsEachRecordWithCrLfAndLeavesOutWhatDoesNotFit) {
    EXPECT_EQ(inventory_file_name({DTDayFromYMD(2025, 3, 31), UInt32(DTMillisFromHMS(9, 5, 7))}),
              "090507310325InfoscanINV.txt");
    const std::filesystem::path path = sandbox_path("inventario.txt");
    InventoryFile file;
    ASSERT_OK(
        file.open(spec_from_native_path(path.string()),
                  {.name = "Ditta Prova Srl", .town = "Milano", .province = "MI", .day = DTDayFromYMD(2025, 3, 31)}));
    file.write(screw());
    InventoryArticle huge = screw();
    huge.code = "B002";
    // Seven digits cannot go into the six columns of stock, so this article must leave no line.
    huge.stock = 1234567_dec;
    file.write(huge);
    ASSERT_OK(file.finish());
    EXPECT_EQ(file.left_out(), std::vector<std::string>{"B002"});

    // Binary mode keeps each CR LF as it is; a text stream may turn it into a single LF, and the
    // size and positions below would shift.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    // Two lines of 120 characters with their CR LF make 244 bytes: the heading and the one article
    // that fits.
    ASSERT_EQ(content.size(), 2 * (inventory_record_length + 2));
    EXPECT_EQ(content.substr(0, 31), "SGBDitta Prova Srl     31032025");
    EXPECT_EQ(content.substr(108, 4), "01  ");
    EXPECT_EQ(content.substr(120, 2), "\r\n");
    EXPECT_EQ(content.substr(122 + 106, 6), "001200");
    EXPECT_EQ(content.substr(242, 2), "\r\n");
}

} // namespace
