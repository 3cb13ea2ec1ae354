// The price lists' window: after a save, a list that follows a reference price hands it to the change of its prices,
// once that is installed, and a list without a reference hands nothing.
#include "app/warehouse/articles/price_list_change.h"
#include "database/database.h"
#include "framework/runtime/program_registry.h"
#include "records/warehouse/dbli.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <vector>

namespace {

class PriceListWindow : public EmptyArchiveProgram {
protected:
    PriceListWindow() {
        driver.call([] {
            DBLIRecord base{};
            base.number = std::int16_t{1};
            base.long_description = "Listino base";
            ASSERT_OK(db::append(base));
        });
    }

    void install_change() {
        driver.call([this] {
            program_registry().amend([this] {
                set_price_list_change([this](const PriceListChangeRequest& request) {
                    requests.push_back(request);
                    return ok;
                });
            });
        });
    }

    /// A new list typed in the record window and saved.
    void save_list(std::string_view number, std::string_view reference, std::string_view deviation) {
        DialogDriver window = open_table(DBLIRecord::archive_code, RecordCommand::New);
        FormDriver form(driver, window);
        form.enter("LINR", number);
        form.enter("LIDE", "Nuovo");
        if (!reference.empty()) {
            form.enter("LITR", reference);
            driver.key("Tab");
            form.enter("LILR", "1");
            form.enter("LISC", deviation);
        }
        window.press("Accetta");
        ASSERT_FALSE(driver.alert()) << driver.alert()->text;
        driver.key("Escape");
    }

    std::vector<PriceListChangeRequest> requests;
};

TEST_F(PriceListWindow, AListWithAReferenceOpensTheChangeOfItsPricesAndOneWithoutDoesNot) {
    // Without the change installed a list with a reference is stored all the same.
    save_list("4", "Listino Numero", "10");
    install_change();
    save_list("5", "Listino Numero", "10+5");
    save_list("6", "", "");
    ASSERT_EQ(requests.size(), 1u);
    const PriceListChangeRequest& request = requests.front();
    EXPECT_EQ(request.list, 5);
    EXPECT_EQ(request.reference, PriceReference::OtherList);
    EXPECT_EQ(request.reference_list, 1);
    EXPECT_EQ(request.deviation, Text<12>("10+5"));
    EXPECT_EQ(request.selection_kind, 2);
    EXPECT_EQ(request.operation, 4);
    int lists = 0;
    driver.call([&] { lists = db::count(DBLIRecord::archive_code).value(); });
    EXPECT_EQ(lists, 4);
}

} // namespace
