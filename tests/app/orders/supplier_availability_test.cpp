// The supplier's availability for the articles of an order, in the preview: each article row is asked for and
// answered "ok" or "NON DISPONIBILE"; text rows and missing articles are not asked; a service that fails says so once.
#include "app/orders/supplier/supplier_order_print_job.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_hooks.h"
#include "database/database.h"
#include "framework/runtime/program_registry.h"
#include "resources/warehouse/messages.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// An article row with a whole quantity, so 5 shows as "5,00". The description is built from the
// code, which lets a test spell out the expected line of the preview.
DBRARow row_of(std::string_view code, int quantity) {
    DBRARow row{};
    row.article = Text<16>(code);
    row.description = Text<40>(std::string("Descrizione di ") + std::string(code));
    row.unit = Text<4>("PZ");
    row.quantity = Quantity::from_units(quantity, 0);
    return row;
}

class SupplierAvailabilityCheck : public testing::Test {
protected:
    SupplierAvailabilityCheck() {
        start_on_preset_archive(driver);
        driver.call([this] {
            for (const auto& [code, alternative] : {std::pair{"VITE", "V-100"}, std::pair{"DADO", "D-200"}}) {
                DBMGRecord article{};
                article.code = Text<16>(code);
                article.alternative_code = Text<16>(alternative);
                ASSERT_OK(db::append(article));
            }
            // What the supplier's service would answer: 5 screws now and 9 later, 4 nuts now.
            program_registry().part<ArticleHooks>().availability = [this](const Text<16>& code,
                                                                          SupplierAvailability& answer) -> ErrorCode {
                // Noted before the failure is decided, so a request that fails still counts as
                // asked.
                asked.emplace_back(code.trimmed());
                if (failing)
                    return ER_NOT_FOUND;
                // The service can be asked by either code of an article, and both must give the
                // same stock: "VITE" and "V-100" give 5, the other article 4.
                answer.stock = Quantity::from_units(code == "VITE" || code == "V-100" ? 5 : 4, 0);
                answer.future_stock = Quantity::from_units(9, 0);
                return ok;
            };
        });
    }
    ~SupplierAvailabilityCheck() override {
        // The hook sits in the program's registry and holds a pointer to this fixture, so it is
        // emptied before asked and failing are destroyed.
        driver.call([] { program_registry().part<ArticleHooks>().availability = {}; });
    }

    /// The texts of the preview, and the service's failure.
    std::pair<std::string, ErrorCode> checked(const std::vector<DBRARow>& rows) {
        // Starts as an error, so that EXPECT_OK passes only if the check itself has returned ok.
        ErrorCode failure = ER_PARAM;
        driver.call([&] { failure = print_supplier_availability_check(DBAQRecord{}, rows); });
        std::string shown;
        const WindowId preview = driver.window("Stampa a Video");
        for (const std::string& text : driver.texts(preview))
            shown += text + '\n';
        // Closed here because the preview is found by its title: a second call in the same test
        // must not meet the window of the first.
        driver.close(preview);
        return {shown, failure};
    }

    Driver driver{moxal_main_proc};
    std::vector<std::string> asked;
    bool failing = false;
};

TEST_F(SupplierAvailabilityCheck, EachArticleRowIsAnsweredOkOrNotAvailable) {
    DBRARow text = row_of("################", 0);
    // An article, a text row, an article, a code that is not in the archive and an empty row: only
    // the first and the third reach the service.
    const auto [shown, failure] = checked({row_of("VITE", 5), text, row_of("DADO", 5), row_of("NESSUNO", 1), {}});
    EXPECT_OK(failure);
    EXPECT_EQ(asked, (std::vector<std::string>{"VITE", "DADO"})) << "text rows and missing articles are not asked";
    // Code, supplier's code, description, unit, ordered, there now, there later, outcome.
    EXPECT_NE(shown.find("VITE\nV-100\nDescrizione di VITE\nPZ\n5,00\n5,00\n9,00\nok\n"), std::string::npos)
        << "5 ordered, 5 there: " << shown;
    // The 9 pieces to come do not help: 4 there now are fewer than the 5 ordered.
    EXPECT_NE(shown.find("DADO\nD-200\nDescrizione di DADO\nPZ\n5,00\n4,00\n9,00\nNON DISPONIBILE\n"),
              std::string::npos)
        << "5 ordered, 4 there: " << shown;
    EXPECT_EQ(shown.find("NESSUNO"), std::string::npos) << shown;
}

TEST_F(SupplierAvailabilityCheck, ACompanyThatNumbersItsArticlesAsksByTheSuppliersCode) {
    // The rows still carry the company's own codes; with this flag the check asks by the
    // alternative code stored with the article.
    driver.call([] { session().status.auto_article_codes = AutoArticleCodeFlags::Code; });
    (void)checked({row_of("VITE", 5), row_of("DADO", 1)});
    EXPECT_EQ(asked, (std::vector<std::string>{"V-100", "D-200"}));
}

TEST_F(SupplierAvailabilityCheck, AFailingServiceIsToldOnceAndAMissingOneAsksNoFurther) {
    failing = true;
    const auto [shown, failure] = checked({row_of("VITE", 5), row_of("DADO", 1)});
    EXPECT_EQ(failure, ER_NOT_FOUND);
    EXPECT_EQ(asked.size(), 2u) << "every row is still asked";
    // A row whose request failed is left out of the preview, and the one error returned stands for
    // both rows.
    EXPECT_EQ(shown.find("VITE"), std::string::npos) << shown;

    asked.clear();
    // An empty function means that no service is set up, which has its own error, distinct from
    // one that a service returns.
    driver.call([] { program_registry().part<ArticleHooks>().availability = {}; });
    EXPECT_EQ(checked({row_of("VITE", 5), row_of("DADO", 1)}).second, msg::availability_not_configured);
}

} // namespace
