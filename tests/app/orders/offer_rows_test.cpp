// The rows of an offer as its rows page works on them, without the window: descriptive rows and codes that no article
// has kept as typed, linked articles followed to the one they stand for (a ring refused), the record id of a typed
// article, the rate of a typed VAT code, and the totals under the global discount.
#include "app/orders/offers/offer_state.h"
#include "app/program.h"
#include "database/database.h"
#include "framework/ui/forms/form_def.h"
#include "resources/orders/offers.h"
#include "resources/warehouse/messages.h"
#include "tests/app/orders/order_rows_fixture.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// An offer's descriptor and state without its window, on the preset company, and a rows form that the field
/// procedure is handed as the window would hand it.
class OfferRows : public testing::Test {
protected:
    OfferRows() {
        start_on_preset_archive(driver);
        driver.call([this] {
            archive.code = DBOFRecord::archive_code;
            rows_view = FMNewFormView(WindowId::None, *FMLoadForm(forms::offer_rows), {});
        });
    }
    ~OfferRows() override {
        driver.call([this] { FMDisposeFormView(rows_view); });
    }

    OfferWindowState& state() { return offer_state(archive); }
    OfferRowEntry& entry(int row) { return offer_row_entry(state(), row); }
    std::string code(int row) { return text_of(entry(row).shown.ryca); }

    RecordId add(const DBMGRecord& made) {
        RecordId id = 0;
        driver.call([&] {
            const ErrorCode added = db::append(made);
            ASSERT_OK(added);
            id = added.value();
        });
        return id;
    }

    /// Types into a field of a row; the answer of the procedure. Called from inside the program.
    ErrorCode type_into(int row, FourCharCode field, const auto& value) {
        OfferRowsForm* form = rows_view->form<OfferRowsForm>();
        if (!form)
            return ER_PARAM;
        form->rows[static_cast<std::size_t>(row)] = entry(row).shown;
        const int number = row * offer_row_fields + FMFieldIndex(*rows_view, field);
        TRY(FMSetFieldText(*rows_view, number, ByteView(bytes_of(value))));
        FieldCall call{*rows_view, rows_view->record(), field, number, {}};
        return offer_rows_field_proc(state())(call);
    }
    ErrorCode type_article(int row, std::string_view code) { return type_into(row, "RYCA"_cc, Text<16>(code)); }

    Driver driver{moxal_main_proc};
    ArchiveDesc archive;
    std::shared_ptr<FormView> rows_view;
};

TEST_F(OfferRows, CodesAreKeptAsTypedUnlessAnArticleHasThemAndARingOfLinkedArticlesIsRefused) {
    DBMGRecord first = article("ASS1", ArticleType::Associated);
    first.primary_article = Text<16>("ASS2");
    add(first);
    DBMGRecord second = article("ASS2", ArticleType::Associated);
    second.primary_article = Text<16>("ASS1");
    add(second);
    DBMGRecord screw = article("VITE");
    screw.alternative_code = Text<16>("ALT-VITE");
    const RecordId screw_id = add(screw);
    DBMGRecord link = article("ASS3", ArticleType::Associated);
    link.primary_article = Text<16>("VITE");
    add(link);
    driver.call([&] {
        ASSERT_OK(type_article(0, "#Nota"));
        EXPECT_EQ(code(0), "#Nota") << "a descriptive row looks nothing up";
        EXPECT_TRUE(entry(0).in_use());

        ASSERT_OK(type_article(1, "NESSUNO"));
        EXPECT_EQ(code(1), "NESSUNO") << "a code of the user's own stays as typed";
        EXPECT_EQ(entry(1).article_id.get(), 0);

        EXPECT_EQ(type_article(2, "ASS1"), msg::linked_article_unreadable) << "linked articles in a ring";

        ASSERT_OK(type_article(3, "ASS3"));
        EXPECT_EQ(code(3), "VITE") << "a linked article stands for the one it names";
        EXPECT_EQ(entry(3).article_id.get(), screw_id);
        EXPECT_TRUE(entry(3).shown.ryde.is_blank()) << "nothing of the article comes into the row";

        ASSERT_OK(type_article(4, "ALT-VITE"));
        EXPECT_EQ(code(4), "VITE");
        EXPECT_EQ(entry(4).article_id.get(), screw_id);
        EXPECT_EQ(text_of(entry(4).alternative_code), "ALT-VITE");
        // The row typed over with a code of no article forgets the article it had.
        ASSERT_OK(type_article(4, "NESSUNO"));
        EXPECT_EQ(entry(4).article_id.get(), 0);
        EXPECT_TRUE(entry(4).alternative_code.is_blank());
    });
}

/// The rate comes from the VAT code typed, and the global discount reaches the rows' net prices and the summary.
TEST_F(OfferRows, ATypedVatCodeGivesItsRateAndTheGlobalDiscountReachesTheTotals) {
    driver.call([&] {
        state().global_discount = DiscountText("10");
        ASSERT_OK(type_article(0, "VITE"));
        ASSERT_OK(type_into(0, "RYQT"_cc, pieces(2)));
        ASSERT_OK(type_into(0, "RYPU"_cc, euros(100)));
        ASSERT_OK(type_into(0, "RYCI"_cc, Text<4>("22")));
        EXPECT_EQ(entry(0).vat_rate, Percent::from_units(2200, 2));
        EXPECT_EQ(entry(0).net_unit_price.second, Amount::from_units(9000, 2)) << "less the global 10%";

        const ErrorOr<OrderFigures> figures = compute_offer_figures(state());
        ASSERT_OK(figures.error());
        EXPECT_EQ(figures.value().taxable.second, Amount::from_units(18000, 2));
        EXPECT_EQ(figures.value().vat.second, Amount::from_units(3960, 2));
        EXPECT_EQ(figures.value().total.second, Amount::from_units(21960, 2));

        // Without a VAT code the row stays outside the summary.
        ASSERT_OK(type_into(0, "RYCI"_cc, Text<4>()));
        EXPECT_FALSE(entry(0).has_vat_code());
        EXPECT_TRUE(compute_offer_figures(state()).value().total.second.is_zero());
    });
}

} // namespace
