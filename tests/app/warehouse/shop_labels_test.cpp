// The shop-window labels on the preset company: which articles get one by the label format, the company's printed
// code, kits and the ranges; what a scanner reads back from the PDF of each size; and the labels of a movement's rows.
#include "app/program.h"
#include "app/shell/session_area.h"
#include "app/warehouse/shop/shop_labels.h"
#include "database/database.h"
#include "database/request.h"
#include "records/core/syst.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>

namespace {

class ShopLabels : public testing::Test {
protected:
    ShopLabels() {
        std::filesystem::create_directories(build_path("screenshots"));
        start_on_preset_archive(driver);
        driver.call([] {
            const struct {
                const char* code;
                const char* barcode;
                std::int16_t format;
                ArticleType type;
                const char* supplier;
            } articles[] = {
                {"BORSA", "8012345670420", 1, ArticleType::Standard, "F00001"},
                {"CINTURA", "8001234567897", 2, ArticleType::Standard, "F00002"},
                {"GUANTI", "", 1, ArticleType::Standard, "F00001"},
                {"REGALO", "4006381333931", 1, ArticleType::Kit, ""},
                {"ZAINO", "4006381333931", 3, ArticleType::Standard, ""},
            };
            for (const auto& a : articles) {
                DBMGRecord article{};
                article.code = Text<16>(a.code);
                article.barcode = Text<16>(a.barcode);
                article.description = Text<40>(std::string("Articolo ") + a.code);
                article.label_format = a.format;
                article.type = a.type;
                article.active_supplier = 1;
                article.suppliers[0].code = Text<6>(a.supplier);
                article.price_with_vat = {12.50_dec, 12.50_dec};
                must(db::append(article));
            }
        });
    }

    void print_code(ArticleCodeKind printed) {
        driver.call([&] { session().status.label_code = printed; });
    }

    /// The codes of the articles labelled, from their descriptions in the tab-separated print.
    std::vector<std::string> labelled(const ShopLabelSelection& selection) {
        const std::string file = sandbox_path("etichette.txt").string();
        ShopLabelRun run;
        driver.call(
            [&] { run = print_shop_labels(selection, {}, {.file = file, .file_kind = DiskKind::TabSeparated}); });
        EXPECT_EQ(run.outcome, PrintOutcome::Completed);
        std::vector<std::string> codes;
        for (const TabSeparatedLine& line : read_tab_separated(file))
            codes.push_back(trimmed_cell(line.at(0)).substr(std::string_view("Articolo ").size()));
        EXPECT_EQ(run.labels, static_cast<int>(codes.size()));
        return codes;
    }

    /// What the scanner reads off the pages at 300 dots per inch, a symbol a line.
    static std::vector<std::string> scanned(const std::string& pdf) {
        const std::string stem = pdf.substr(0, pdf.find('.'));
        EXPECT_EQ(
            run_program({"pdftoppm", "-r", "300", "-png", sandbox_path(pdf).string(), sandbox_path(stem).string()})
                .exit_code,
            0);
        std::vector<std::string> symbols;
        for (const auto& entry : std::filesystem::directory_iterator(sandbox_path(".")))
            if (entry.path().filename().string().starts_with(stem + "-") && entry.path().extension() == ".png") {
                std::istringstream lines(run_program({"zbarimg", "-q", entry.path().string()}).output);
                for (std::string line; std::getline(lines, line);)
                    symbols.push_back(line);
            }
        std::sort(symbols.begin(), symbols.end());
        return symbols;
    }

    Driver driver{moxal_main_proc};
};

using Codes = std::vector<std::string>;

TEST_F(ShopLabels, TheFormatTheCodeAndTheRangesChooseTheArticles) {
    const struct {
        const char* name;
        ArticleCodeKind printed;
        ShopLabelSelection selection;
        Codes expected;
    } cases[] = {
        {"small, of the small format, with a bar code", ArticleCodeKind::Barcode, {}, {"BORSA"}},
        {"small, every format", ArticleCodeKind::Barcode, {.every_format = true}, {"BORSA", "CINTURA", "ZAINO"}},
        {"medium", ArticleCodeKind::Barcode, {.type = ShopLabelType::Medium}, {"CINTURA"}},
        {"large", ArticleCodeKind::Barcode, {.type = ShopLabelType::Large}, {"ZAINO"}},
        {"the article's code printed: a blank bar code is no reason",
         ArticleCodeKind::ArticleCode,
         {},
         {"BORSA", "GUANTI"}},
        {"one supplier",
         ArticleCodeKind::ArticleCode,
         {.every_format = true, .from_supplier = "F00001", .to_supplier = "F00001"},
         {"BORSA", "GUANTI"}},
        {"codes in code order",
         ArticleCodeKind::ArticleCode,
         {.every_format = true, .from_code = "C", .to_code = "H"},
         {"CINTURA", "GUANTI"}},
        {"codes in description order",
         ArticleCodeKind::ArticleCode,
         {.order = ShopLabelOrder::Description, .every_format = true, .from_code = "C", .to_code = "H"},
         {"CINTURA", "GUANTI"}},
    };
    for (const auto& c : cases) {
        print_code(c.printed);
        EXPECT_EQ(labelled(c.selection), c.expected) << c.name;
    }
}

TEST_F(ShopLabels, EverySizeIsReadBackFromThePdf) {
    const Codes expected = {"EAN-13:4006381333931", "EAN-13:8001234567897", "EAN-13:8012345670420"};
    for (const ShopLabelType type : {ShopLabelType::Small, ShopLabelType::Medium, ShopLabelType::Large}) {
        const std::string file = "vetrina" + std::to_string(static_cast<int>(type)) + ".pdf";
        ShopLabelRun run;
        driver.call([&] {
            run = print_shop_labels({.type = type, .every_format = true, .label_text = Text<40>("Saldi di stagione")},
                                    {}, {.file = sandbox_path(file).string(), .file_kind = DiskKind::Pdf});
        });
        ASSERT_EQ(run.outcome, PrintOutcome::Completed);
        EXPECT_EQ(run.labels, 3);
        EXPECT_EQ(scanned(file), expected) << file;
        // A sample sheet to look at.
        std::filesystem::copy_file(sandbox_path(file), build_path("screenshots/shop_labels_" + file),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

TEST_F(ShopLabels, AMovementsRowsWithAnArticleGetOneLabelEach) {
    const std::string file = sandbox_path("movimento.pdf").string();
    ShopLabelRun run;
    driver.call([&] {
        run = print_movement_shop_labels({Text<16>("BORSA"), Text<16>(), Text<16>("CINTURA"), Text<16>("SPARITO")},
                                         {.file = file, .file_kind = DiskKind::Pdf});
    });
    EXPECT_EQ(run.outcome, PrintOutcome::Completed);
    EXPECT_EQ(run.labels, 2);
    EXPECT_EQ(scanned("movimento.pdf"), (Codes{"EAN-13:8001234567897", "EAN-13:8012345670420"}));
}

} // namespace
