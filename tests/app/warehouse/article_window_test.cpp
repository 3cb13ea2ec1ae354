// A new article in the article window: the codes that the company numbers, which a code typed or scanned over its
// proposal does not give way to; what a category, a producer or a kit takes of them; what the modules light; the
// fields that a new standard article starts with; the figures that the form works out as quantities are typed; the
// list price of a size of a group head. And a stored article: the zeroing of its last stock take-over, and the buttons
// that each type of article lights.
#include "app/archives/form_values.h"
#include "app/program.h"
#include "app/shell/config_saving.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "app/warehouse/articles/article_hooks.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/program_registry.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "records/tables/tbct.h"
#include "records/tables/tbde.h"
#include "records/tables/tbsc.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

/// The modules that offer associated articles and prices by weight, and the one that asks the distributor.
constexpr std::uint32_t associated_module = 0x80;
constexpr std::uint32_t lots_module = 0x800;
constexpr std::int32_t distributor_codes_feature = 0x10;

// Fixture for a new article on the preset archive. A test first sets counters, modules or tables
// inside driver.call, then opens the window, types through a FormDriver, and reads back either the
// form's text or what the save stored.
class NewArticle : public testing::Test {
protected:
    // The driver's member initialiser runs before this body, so the program is already there to be
    // started on the archive.
    NewArticle() { start_on_preset_archive(driver); }

    /// Article codes and barcodes numbered by the company, from counters at 41; distributor's codes from 7.
    void number_codes(bool distributor_codes = false) {
        // ASSERT_OK inside a lambda leaves the lambda alone, not the test, so a failure here is
        // reported while the test goes on.
        driver.call([&] {
            SystemStatus status = session().status;
            status.auto_article_codes = AutoArticleCodeFlags::Code | AutoArticleCodeFlags::Barcode;
            // A proposed barcode is these nine digits, the next number on three digits and the
            // EAN-13 check digit: 801234567, 042 and 0 give 8012345670420.
            status.barcode_mask = "801234567";
            status.barcode_progressive = 41;
            status.distributor_progressive = 7;
            ASSERT_OK(write_company_status(status));
            // The counter holds the last number used, so the first article proposed is 41 + 1,
            // shown as 000042.
            ASSERT_OK(QRMUpdateULXX(41, AutomaticCode::Articles));
            // The session keeps its own copy of the common data; it is read again here so that it
            // agrees with the counter just written.
            ASSERT_OK(QRMUpdate_Local_CmmnData(session().common));
            if (distributor_codes)
                program_prefs().feature_flags = program_prefs().feature_flags.get() | distributor_codes_feature;
        });
    }

    DialogDriver new_article() { return open_table_record_window(driver, "DBMG"_cc, RecordCommand::New); }

    // The Tab leaves the field, so that the form reacts to the text as it does when a user moves
    // on.
    void enter(FormDriver& form, std::string_view field, std::string_view text) {
        form.enter(field, text);
        driver.key("Tab");
    }

    /// The article's codes as stored, and the counters after it.
    std::tuple<std::string, std::string, std::string> stored_codes(std::string_view description) {
        // Stays three empty strings when no article has the description; if several had it, the
        // last one met would win. Each test therefore gives its articles descriptions of their
        // own.
        std::tuple<std::string, std::string, std::string> codes;
        driver.call([&] {
            db::Scan<DBMGRecord> articles(ArticleKey::by_description);
            for (const DBMGRecord& article : articles)
                if (article.description.trimmed() == description)
                    codes = {std::string(article.code.trimmed()), std::string(article.barcode.trimmed()),
                             std::string(article.distributor_code.trimmed())};
        });
        return codes;
    }

    // Reads the status into a fresh record instead of looking at the session's copy, so a test
    // compares what the save left in the counters.
    SystemStatus counters() {
        SystemStatus status;
        driver.call([&] { ASSERT_OK(QRMUpdate_Local_Systatus(status)); });
        return status;
    }

    Driver driver{moxal_main_proc};
};

// Two articles are saved one after the other, because the second shows what the first did to the
// counters: a number that was proposed but typed over must be proposed again.
TEST_F(NewArticle, ACodeScannedOverItsProposalIsStoredAsScannedAndACategoryRebuildsOnlyTheArticleCode) {
    number_codes();
    driver.call([] {
        // The category has to be stored before its code is typed in the form.
        TBCTRecord category{};
        category.code = "FERR01";
        category.description = "Ferramenta";
        ASSERT_GT(db::append(category).value(), 0);
    });
    DialogDriver window = new_article();
    FormDriver form(driver, window);
    EXPECT_EQ(form.text("MGCD"), "000042");
    EXPECT_EQ(form.text("MGBC"), "8012345670420");
    // A product of the company's own, labelled long ago: its code has the counter's shape and an earlier number.
    enter(form, "MGBC", "8012345670017");
    // Choosing a category makes the form build the article code again. The barcode was scanned by
    // then, and must not go back to the proposal.
    enter(form, "MGCT", "FERR01");
    EXPECT_EQ(form.text("MGBC"), "8012345670017");
    EXPECT_EQ(form.text("MGCD"), "000042");
    enter(form, "MGDE", "Chiave inglese");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert().has_value()) << "no code was taken by another workstation";
    EXPECT_EQ(stored_codes("Chiave inglese"), std::tuple("000042", "8012345670017", ""));
    // The proposal 042 was not used, so the counter stays at 41 and the next article is offered
    // the same barcode.
    EXPECT_EQ(counters().barcode_progressive, 41);

    // A code typed in the counter's shape is the user's too.
    DialogDriver next = new_article();
    FormDriver typed(driver, next);
    // The mirror case: here the article code is typed, lower than the counter, while the barcode
    // is left as proposed. The save keeps 000005, takes 8012345670420 and moves the barcode
    // counter from 41 to 42.
    enter(typed, "MGCD", "000005");
    enter(typed, "MGDE", "Chiave a tubo");
    next.press("Accetta");
    EXPECT_FALSE(driver.alert().has_value());
    EXPECT_EQ(stored_codes("Chiave a tubo"), std::tuple("000005", "8012345670420", ""));
    EXPECT_EQ(counters().barcode_progressive, 42);
}

// Distributor's codes are switched on too, so that every numbering a standard article could draw
// on is active when the kit is saved.
TEST_F(NewArticle, AKitTakesNoneOfTheStandardArticlesNumbers) {
    number_codes(true);
    DialogDriver window = new_article();
    // The type is chosen before the FormDriver is made, so that the driver works on the kit's form
    // and not on the one the window opened with.
    window.choose("TIPO", "Kit");
    FormDriver head(driver, window);
    enter(head, "MGCD", "KIT-COLLA");
    enter(head, "MGDE", "Kit della colla");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert().has_value());
    // The kit keeps the typed code, and its barcode and distributor's code stay empty.
    EXPECT_EQ(stored_codes("Kit della colla"), std::tuple("KIT-COLLA", "", ""));
    const SystemStatus status = counters();
    // Both counters stand where number_codes put them. The values are taken out with get() so that
    // plain integers are compared.
    EXPECT_EQ(std::tuple(status.barcode_progressive.get(), status.distributor_progressive.get()),
              std::tuple(std::int16_t{41}, 7));
}

/// While another company shares the articles, their last number is the one the companies keep in common.
TEST_F(NewArticle, SharedArticlesAreProposedTheNumberAfterTheSharedOne) {
    // Leaves the company's own counter at 41, so that a proposal taken from it would read 000042
    // and could not be mistaken for 000071.
    number_codes();
    driver.call([] {
        SystemStatus status = session().status;
        // With no separation flag set, the company's articles are shared.
        status.separation = SeparationFlags{};
        ASSERT_OK(write_company_status(status));
        CommonData common;
        // The common data is read, changed in one field and written back, so that its other fields
        // keep their values.
        ASSERT_OK(QRMUpdate_Local_CmmnData(common));
        common.last_article_number = 70;
        ASSERT_OK(QRMWrite_CmmnData(common));
    });
    DialogDriver window = new_article();
    EXPECT_EQ(FormDriver(driver, window).text("MGCD"), "000071");
}

TEST_F(NewArticle, PricesByWeightFollowTheirOwnModule) {
    // One module that must open the field and one that must not.
    const struct {
        std::uint32_t modules;
        bool editable;
    } cases[] = {{associated_module, true}, {lots_module, false}};
    for (const auto& [modules, editable] : cases) {
        // The low bits are the same in both passes, so the module under test is the only
        // difference. They are set before the window opens, and each pass opens a new one.
        driver.call([modules] { shell_state().modules = modules | 0x7; });
        DialogDriver window = new_article();
        window.choose("PAGE", "Gestione");
        EXPECT_EQ(FormDriver(driver, window).is_protected("MGPP"), !editable) << modules;
    }
}

TEST_F(NewArticle, StartsWithItsDepositTitlesAndWritesOutATableDiscount) {
    driver.call([] {
        // The description is longer than the title's place on the form: 28 characters against 20.
        ASSERT_OK(
            db::modify<TBDERecord>(db::find_id(DepositTitleKey::by_code, Text<2>("01")).value(),
                                   [](TBDERecord& title) { title.description = "Magazzino centrale di Verona"; }));
        // A row of the discount table, which the form reaches when its code is typed after a
        // slash.
        TBSCRecord discount{};
        discount.code = "A1";
        discount.expression = "10+5";
        ASSERT_GT(db::append(discount).value(), 0);
    });
    DialogDriver window = new_article();
    FormDriver form(driver, window);
    window.choose("PAGE", "Titoli di deposito");
    // Cut after twenty characters, the title ends in the first letter of "di".
    driver.call([&] { EXPECT_EQ(shown<Text<20>>(form.view(), "DT01"_cc), "Magazzino centrale d"); });
    window.choose("PAGE", "Prezzi e fornitore");
    enter(form, "MGLI", "100");
    // The form replaces /A1 with the expression of that row. Its discounts apply one after the
    // other: 100 less 10% is 90, and 90 less 5% is 85,50, not the 85 that a single 15% would give.
    enter(form, "MGSA", "/A1");
    EXPECT_EQ(form.text("MGSA"), "10+5");
    EXPECT_EQ(form.text("MGA1"), "85,50");
}

// Gives a deposit title the wanted state whether or not the archive already has it: an id of zero
// means that the code was not found, and the title is then added.
void set_title_state(const char* code, GoodsState state) {
    const std::int64_t id = db::find_id(DepositTitleKey::by_code, Text<2>(code)).value();
    if (id > 0) {
        ASSERT_OK(db::modify<TBDERecord>(id, [state](TBDERecord& title) { title.state = state; }));
        return;
    }
    TBDERecord title{};
    title.code = code;
    title.description = "Titolo di prova";
    title.state = state;
    ASSERT_GT(db::append(title).value(), 0);
}

/// A zero quantity shows blank.
TEST_F(NewArticle, TypedQuantitiesGiveTheDepositTotalsTheAvailabilityAndThePermanenceIndex) {
    // The titles get their states before the window opens. 01 to 04 are the company's own
    // deposits, 50 to 52 hold third parties' goods, and each group has one title of each class; 04
    // has none.
    driver.call([] {
        for (const auto& [code, state] :
             {std::pair{"01", GoodsState::Available}, std::pair{"02", GoodsState::Committed},
              std::pair{"03", GoodsState::AtThirdParties}, std::pair{"04", GoodsState::Unset},
              std::pair{"50", GoodsState::Available}, std::pair{"51", GoodsState::Committed},
              std::pair{"52", GoodsState::AtThirdParties}})
            set_title_state(code, state);
    });
    DialogDriver window = new_article();
    FormDriver form(driver, window);
    // One quantity typed on a page, and the figures that must then be shown. An empty text stands
    // for a zero.
    struct Step {
        const char* page;
        const char* field;
        const char* typed;
        std::vector<std::pair<const char*, const char*>> shown;
    };
    // The steps build on one another in a single form, so their order matters. Own stock reaches
    // 10 + 5 = 15 available; MGQI then takes 6 off MGGL, leaving 9, and MGQO adds 4 to MGGF alone,
    // giving 13. Third parties' goods add up to 7 + 1 + 4 = 12 in MGGT. MGXP is 30 / 4 = 7,50, and
    // is blank while its divisor is zero.
    const Step steps[] = {
        {"Titoli di deposito", "DQ01", "10", {{"MGPD", "10,00"}, {"MGGL", "10,00"}, {"MGGF", "10,00"}}},
        // A title of no class counts as available.
        {"Titoli di deposito", "DQ04", "5", {{"MGPD", "15,00"}, {"MGPI", ""}, {"MGGL", "15,00"}}},
        {"Titoli di deposito", "DQ02", "3", {{"MGPD", "15,00"}, {"MGPI", "3,00"}, {"MGPT", ""}}},
        {"Titoli di deposito", "DQ03", "2", {{"MGPT", "2,00"}, {"MGGT", ""}, {"MGTD", ""}}},
        // Third parties' goods count apart, and leave the availability as it was.
        {"Titoli di deposito", "DQ50", "7", {{"MGTD", "7,00"}, {"MGGT", "7,00"}, {"MGPD", "15,00"}, {"MGGL", "15,00"}}},
        {"Titoli di deposito", "DQ51", "1", {{"MGTI", "1,00"}, {"MGGT", "8,00"}}},
        {"Titoli di deposito", "DQ52", "4", {{"MGTT", "4,00"}, {"MGGT", "12,00"}}},
        {"Progressivi", "MGQI", "6", {{"MGGL", "9,00"}, {"MGGF", "9,00"}}},
        {"Progressivi", "MGQO", "4", {{"MGGL", "9,00"}, {"MGGF", "13,00"}}},
        {"Progressivi", "MGFI", "30", {{"MGXP", ""}}},
        {"Progressivi", "MGRO", "4", {{"MGXP", "7,50"}}},
        {"Progressivi", "MGRO", "0", {{"MGXP", ""}}},
    };
    for (const Step& step : steps) {
        window.choose("PAGE", step.page);
        enter(form, step.field, step.typed);
        // The results are read on this page, whichever page the quantity was typed on.
        window.choose("PAGE", "Progressivi");
        for (const auto& [field, text] : step.shown)
            EXPECT_EQ(form.text(field), text) << step.field << " " << step.typed << ": " << field;
    }
}

TEST_F(NewArticle, ASizeOfAGroupHeadTakesTheShareOfItsListPriceThatItsSurfaceOrVolumeIs) {
    // A head of 2 x 1 m at 80 euros; the size is 1 x 0,5 m.
    const struct {
        // The surface share is (100 x 50) / (200 x 100) = 1/4, so 80 gives 20. A head with no
        // depth is compared by surface, and the size's own depth is ignored. With a head 10 deep
        // the volume counts: a depth of 20 doubles the share to 1/2, giving 40, and a depth of 5
        // halves it to 1/8, giving 10.
        const char* head_depth;
        const char* own_depth;
        const char* list_price;
    } cases[] = {{"0", "0", "20,00"}, {"0", "20", "20,00"}, {"10", "20", "40,00"}, {"10", "5", "10,00"}};
    int n = 0;
    for (const auto& [head_depth, own_depth, list_price] : cases) {
        // The heads stay in the archive from one pass to the next, so each needs a code of its
        // own.
        const std::string head = "LASTRA" + std::to_string(++n);
        driver.call([&] {
            DBMGRecord article{};
            article.code = Text<16>(head);
            article.description = Text<40>("Lastra intera " + head);
            article.type = ArticleType::Standard;
            article.height = Quantity::from_units(200, 0);
            article.width = Quantity::from_units(100, 0);
            article.depth = Quantity::from_units(std::stoi(head_depth), 0);
            article.list_price = {Amount::from_units(154904, 0), Amount::from_units(8000, 2)};
            ASSERT_GT(db::append(article).value(), 0);
        });
        DialogDriver window = new_article();
        FormDriver form(driver, window);
        window.choose("PAGE", "Logistica");
        // The measures are typed before the head's code, so that they are there when the head is
        // named and the price is worked out.
        enter(form, "MGDH", "100");
        enter(form, "MGDL", "50");
        enter(form, "MGDP", own_depth);
        window.choose("PAGE", "Gestione");
        enter(form, "MGCG", head);
        window.choose("PAGE", "Prezzi e fornitore");
        EXPECT_EQ(form.text("MGLI"), list_price) << head_depth << " " << own_depth;
        // Gives up the new article. Annulla asks about the fields typed, and the answer closes the
        // question before the next pass opens its window.
        window.press("Annulla");
        driver.answer("Continua");
    }
}

// Adds articles that are already in the archive, with stock figures for both years. A test keeps
// the record as read before the window opened and compares it with the one read after a save.
class StoredArticle : public NewArticle {
protected:
    // The seed shifts every figure by hundredths, so that no two blocks of a record are alike and
    // a block copied or cleared in the wrong place shows.
    static ProgressiveBlock block_of(int seed) {
        ProgressiveBlock block{};
        block.opening_stock.quantity = Quantity::from_units(1000 + seed, 2);
        block.purchases.quantity = Quantity::from_units(2000 + seed, 2);
        block.in_deposit[0] = Quantity::from_units(300 + seed, 2);
        block.own_goods = Quantity::from_units(2300 + seed, 2);
        return block;
    }

    RecordId store(const char* code, ArticleType type) {
        RecordId id = 0;
        driver.call([&] {
            DBMGRecord article{};
            article.code = Text<16>(code);
            article.description = Text<40>(std::string("Articolo ") + code);
            article.type = type;
            // An associated article names its primary one, so BASE has to be stored before it.
            if (type == ArticleType::Associated)
                article.primary_article = Text<16>("BASE");
            ASSERT_OK(db::append(article));
            id = db::find_id(ArticleKey::by_code, article.code).value();
            // The figures are put in by a second write, on the record found again by its code.
            // Index 0 is the current year and 1 the previous one; the seeds are 0 and 10 for the
            // latest blocks, 5 and 15 for those taken over.
            ASSERT_OK(db::modify<DBMGRecord>(id, [](DBMGRecord& stored) {
                for (int year = 0; year < 2; ++year) {
                    stored.stock[year].latest = block_of(10 * year);
                    stored.stock[year].taken_over = block_of(10 * year + 5);
                }
            }));
        });
        return id;
    }

    // Reads from the archive, not from the window, so changes that are still unsaved do not
    // appear.
    DBMGRecord read_back(RecordId id) {
        DBMGRecord read{};
        driver.call([&] { ASSERT_OK(db::read(read, id)); });
        return read;
    }

    DialogDriver show_article(RecordId id) {
        return open_table_record_window(driver, "DBMG"_cc, RecordCommand::ShowRecord, id);
    }
};

template <class T>
bool same_bytes(const T& a, const T& b) {
    // Compares the whole storage of the two values, including bytes that no check names. It suits
    // plain records only.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST_F(StoredArticle, ZeroingTheLastTakeOverInThePreviousYearClearsItsBlockAtTheSave) {
    const RecordId id = store("VITE", ArticleType::Standard);
    const DBMGRecord before = read_back(id);
    // Set before the window opens, so that the window works on the previous year, stock[1].
    driver.call([] { session().fiscal_year = FiscalYear::Previous; });
    DialogDriver window = show_article(id);
    window.press("Modifica");
    // The shortcut asks for confirmation first; the block is zeroed only after the answer.
    driver.key("Ctrl+/");
    ASSERT_TRUE(driver.alert().has_value());
    driver.answer("Sì");
    // The save button lights at the window's next idle turn.
    driver.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(same_bytes(read_back(id).stock[1].taken_over, before.stock[1].taken_over)) << "until the save";
    window.press("Accetta");
    // The text is read only when the assertion fails, which is when an alert is there to give it.
    ASSERT_FALSE(driver.alert().has_value()) << driver.alert()->text;
    // Of the four blocks one alone may be emptied: the take-over of the year the window worked in.
    // The current year's two must come back byte for byte.
    const DBMGRecord after = read_back(id);
    EXPECT_TRUE(same_bytes(after.stock[1].taken_over, ProgressiveBlock{}));
    EXPECT_TRUE(same_bytes(after.stock[0].taken_over, before.stock[0].taken_over));
    EXPECT_TRUE(same_bytes(after.stock[0].latest, before.stock[0].latest));
    EXPECT_TRUE(after.stock[1].latest.in_deposit[0] == before.stock[1].latest.in_deposit[0]);

    // Answered no, nothing is zeroed.
    window.press("Modifica");
    driver.key("Ctrl+/");
    driver.answer("No");
    // Gives the window the same idle turn as before, so that the save button would have had time
    // to light if anything had changed.
    driver.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(window.is_enabled("Accetta"));
    window.press("Annulla");
    EXPECT_TRUE(same_bytes(read_back(id).stock[0].taken_over, before.stock[0].taken_over));
}

TEST_F(StoredArticle, OnlyAStandardArticleLightsTheExtraButtonsAndTheRotationIndex) {
    driver.call([] {
        // Procedures that do nothing, so that the buttons have something to call. The test looks
        // at whether they light and does not press them.
        program_registry().amend([] {
            const ArticleAction nothing = [](const Text<16>&) { return ErrorCode(ok); };
            set_article_lots_list(nothing);
            set_article_order_situations(nothing, nothing);
            set_article_price_sheet(nothing);
            set_article_card(nothing);
            set_rotation_index_calculation([](const Text<16>&, FiscalYear, const std::function<void(int, int)>&,
                                              RotationIndex&) { return ErrorCode(ok); });
        });
        // Adds the module to those already on, so that the rest of the window stays as the preset
        // has it.
        shell_state().modules = shell_state().modules | associated_module;
    });
    const char* const buttons[] = {"Lotti", "Sit.Ord.Cli", "Sit.Ord.For", "Forn.Attivo", "Listini", "Prezzi", "Scheda"};
    // BASE comes first because the associated article, stored in the last pass, names it as its
    // primary.
    const struct {
        const char* code;
        ArticleType type;
    } cases[] = {{"BASE", ArticleType::Standard}, {"KIT", ArticleType::Kit}, {"BASE-ASS", ArticleType::Associated}};
    for (const auto& [code, type] : cases) {
        const bool standard = type == ArticleType::Standard;
        DialogDriver window = show_article(store(code, type));
        // Forn.Attivo is the exception: it stays dark while the record is only shown, and lights
        // for a standard article once Modifica has locked it. The other buttons light in both
        // states.
        for (const char* button : buttons)
            EXPECT_EQ(window.is_enabled(button), standard && std::strcmp(button, "Forn.Attivo") != 0)
                << code << " shown: " << button;
        EXPECT_EQ(window.is_enabled("RIRO"), standard) << code;
        window.press("Modifica");
        for (const char* button : buttons)
            EXPECT_EQ(window.is_enabled(button), standard) << code << " locked: " << button;
        // The rotation index goes the other way: offered while the article is shown, dark for
        // every type while it is being changed.
        EXPECT_FALSE(window.is_enabled("RIRO")) << code;
        window.press("Annulla");
    }
}

} // namespace
