// The company's accounting tables in the real program: their forms, what they store and read back, and their rules.
#include "app/archives/archive_decl.h"
#include "app/archives/discounts.h"
#include "app/archives/record_window.h"
#include "app/archives/tables/accounting_tables.h"
#include "app/print/window_prints.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/tbut.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbcr.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbqc.h"
#include "records/tables/tbrg.h"
#include "records/tables/tbsc.h"
#include "records/tables/tbxe.h"
#include "resources/tables/accounting.h"
#include "tests/app/archives/table_records.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

// Unpacks eight stored words into the form's three choices, then packs the unpacked result again.
// The return trip shows that no two of these words are confused with each other and that none is
// lost when a term is shown and saved.
TEST(PaymentCalculations, EveryStoredWordSplitsIntoTheFormsChoicesAndBack) {
    struct Case {
        InstalmentSplit word;
        PaymentCalculation shown;
    };
    // Equal and ByShares leave no choice for the VAT and the taxable, yet both read as 1 and not
    // 0, so the form has a valid entry to show even in its protected fields.
    for (const Case& c :
         {Case{InstalmentSplit::Equal, {1, 1, 1}}, Case{InstalmentSplit::VatFirstEqual, {2, 1, 1}},
          Case{InstalmentSplit::VatHalvedEqual, {2, 2, 1}}, Case{InstalmentSplit::VatFirstEqualFromSecond, {2, 1, 2}},
          Case{InstalmentSplit::VatHalvedEqualFromSecond, {2, 2, 2}},
          Case{InstalmentSplit::VatFirstByShares, {2, 1, 3}}, Case{InstalmentSplit::VatHalvedByShares, {2, 2, 3}},
          Case{InstalmentSplit::ByShares, {3, 1, 1}}}) {
        const PaymentCalculation shown = unpack_payment_calc_type(c.word);
        EXPECT_EQ(shown.kind, c.shown.kind) << static_cast<int>(c.word);
        EXPECT_EQ(shown.vat, c.shown.vat) << static_cast<int>(c.word);
        EXPECT_EQ(shown.taxable, c.shown.taxable) << static_cast<int>(c.word);
        EXPECT_EQ(pack_payment_calc_type(shown), c.word);
    }
    // A record that was never given a word reads as equal parts; choices left at 0 count as the first.
    EXPECT_EQ(unpack_payment_calc_type(static_cast<InstalmentSplit>(0)).kind, 1);
    EXPECT_EQ(pack_payment_calc_type({2, 0, 0}), InstalmentSplit::VatFirstEqual);
}

// Calendar months count as soon as one day falls in them. From 31 July 2016 to 1 June 2018 there
// are 6 + 12 + 6 = 24, which passes. From 1 January 2016 to 1 January 2018 there are 12 + 12 + 1 =
// 25, which is refused for a single day.
TEST(FiscalYears, AYearMayTouchAtMostTwentyFourCalendarMonths) {
    struct Case {
        DayNumber start, end;
        ErrorCode answer;
    };
    // The last two cases leave one of the dates empty. The check has to let them pass, or a form
    // with only one date filled in would already be refused.
    for (const Case& c :
         {Case{DTDayFromYMD(2016, 1, 1), DTDayFromYMD(2017, 12, 31), ok},
          Case{DTDayFromYMD(2016, 1, 1), DTDayFromYMD(2018, 1, 1), msg::fiscal_year_too_long},
          Case{DTDayFromYMD(2016, 7, 31), DTDayFromYMD(2018, 6, 1), ok},
          Case{DTDayFromYMD(2026, 12, 31), DTDayFromYMD(2026, 1, 1), msg::fiscal_year_ends_before_start},
          Case{DTDayFromYMD(2026, 1, 1), DayNumber{}, ok}, Case{DayNumber{}, DTDayFromYMD(2026, 1, 1), ok}})
        EXPECT_EQ(check_fiscal_year_span(c.start, c.end), c.answer);
}

// The helpers act as a control does when it commits: they put the value in the view, wrap the same
// bytes in a FieldCall and hand it to the table's field procedure. commit_causal returns the
// procedure's answer so that refusals can be tested, while the two choose helpers require success.
// Whatever touches the view runs inside driver.call.
class AccountingTables : public EmptyArchiveProgram {
protected:
    // Copies the form out of the view's record, so the caller compares a snapshot and keeps no
    // pointer into the window. The page must be showing a payment term, as the bytes are taken for
    // a PaymentTermForm whatever they are.
    PaymentTermForm shown_term(FormDriver& page) {
        PaymentTermForm form{};
        driver.call([&] { std::memcpy(&form, page.view().record().data(), sizeof form); });
        return form;
    }
    /// What the causal's procedure answers to a committed field.
    ErrorCode commit_causal(FormDriver& page, FourCharCode field, std::string_view text) {
        // A failed ASSERT_OK leaves just the lambda. The helper then returns this initial ok, with
        // the failure recorded by the test.
        ErrorCode answer = ok;
        driver.call([&] {
            FormView& view = page.view();
            // The procedure receives the text padded with blanks to ten bytes: 18 is followed by
            // eight blanks. A longer text is cut to ten.
            ByteVector bytes(10, ' ');
            std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
            ASSERT_OK(view.set_field(field, text));
            // The call's field number is one more than the view's index.
            FieldCall call{
                .view = view, .record = view.record(), .code = field, .n = view.field_index(field) + 1, .value = bytes};
            answer = accounting_causals_field_proc(call);
        });
        return answer;
    }
    // The enum is narrowed to two bytes once, and the same value goes to the view and to the
    // procedure. The procedure has to hear it because the tests go on to check the VAT handling
    // that it proposes for the type.
    void choose_causal_type(FormDriver& page, CausalType type) {
        driver.call([&] {
            FormView& view = page.view();
            const auto value = static_cast<std::int16_t>(type);
            ASSERT_OK(view.set_field("CATI"_cc, value));
            ByteVector bytes(sizeof value);
            std::memcpy(bytes.data(), &value, sizeof value);
            FieldCall call{.view = view,
                           .record = view.record(),
                           .code = "CATI"_cc,
                           .n = view.field_index("CATI"_cc) + 1,
                           .value = bytes};
            ASSERT_OK(accounting_causals_field_proc(call));
        });
    }
    // Fit for the payment terms' page only, since the field goes to payment_terms_field_proc
    // whichever table is open.
    void choose(FormDriver& page, FourCharCode field, std::int16_t value) {
        // As the drop-down commits a choice: the value is stored and the table's procedure hears the field.
        driver.call([&] {
            FormView& view = page.view();
            ASSERT_OK(view.set_field(field, value));
            ByteVector bytes(sizeof value);
            std::memcpy(bytes.data(), &value, sizeof value);
            FieldCall call{
                .view = view, .record = view.record(), .code = field, .n = view.field_index(field) + 1, .value = bytes};
            ASSERT_OK(payment_terms_field_proc(call));
        });
    }
};

// Zero days is a real value for the first instalment, not an empty row. The term is followed
// through entry, storage, the computing of due dates and a second showing, because a row dropped
// for its zero would move the later days away from their percentages.
TEST_F(AccountingTables, ATermWhoseFirstInstalmentFallsAtZeroDaysKeepsEveryRowInItsPlace) {
    DialogDriver window = open_table("TBPG"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    // A new term: regular instalments, no fixed day, no month excluded, the total in equal parts.
    EXPECT_EQ(page.text("Tipo di scadenze"), "A intervalli regolari");
    EXPECT_EQ(page.text("Mesi Esclusi"), "Nessuno");
    // Regular instalments need only the first one and the interval, so the listed days in CPI1 are
    // closed, and a total in equal parts needs no percentages in CPQ1. The choices below turn both
    // around.
    EXPECT_TRUE(page.is_protected("Giorno fisso"));
    EXPECT_TRUE(page.is_protected("CPI1"));
    EXPECT_TRUE(page.is_protected("CPQ1"));
    EXPECT_FALSE(page.is_protected("Prima rata"));

    page.enter("Codice", "RB3");
    page.enter("Descrizione", "Metà a vista, il resto a 30 e 60 giorni");
    page.enter("Numero di rate", "3");
    // These two choices open the CPI and CPQ rows, so they must come before the loop that fills
    // them.
    choose(page, "CPTI"_cc, static_cast<std::int16_t>(DueDayKind::Listed));
    choose(page, "CPTC"_cc, 3);
    EXPECT_TRUE(page.is_protected("Prima rata"));
    EXPECT_FALSE(page.is_protected("CPI1"));
    EXPECT_FALSE(page.is_protected("CPQ1"));
    // Choice 3 shares out the whole total by percentages, which leaves no separate question of
    // where the VAT goes.
    EXPECT_TRUE(page.is_protected("Importo IVA"));
    // Each number of days counts from the instalment before it: 0, 30 and 30 put the instalments
    // at 0, 30 and 60 days.
    const char* days[] = {"0", "30", "30"};
    const char* shares[] = {"50", "25", "25"};
    for (int i = 0; i < 3; ++i) {
        page.enter("CPI" + std::to_string(i + 1), days[i]);
        page.enter("CPQ" + std::to_string(i + 1), shares[i]);
    }
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());

    const RecordId id = db::required(db::find_id(PaymentTermKey::by_code, Text<8>("RB3"))).value();
    // Without a stored term there is no id to read, so the test stops here.
    ASSERT_GT(id, 0);
    TBPGRecord term;
    ASSERT_OK(db::read(term, id));
    EXPECT_EQ(term.due_day_kind, DueDayKind::Listed);
    // The form's choice 3 is the word ByShares in the record, the same pair that the packing test
    // holds as {3, 1, 1}.
    EXPECT_EQ(term.split, InstalmentSplit::ByShares);
    EXPECT_EQ(term.intervals[0].get(), 0);
    EXPECT_EQ(term.intervals[1].get(), 30);
    EXPECT_EQ(term.intervals[2].get(), 30);
    EXPECT_EQ(term.shares[0], Percent(50_dec));
    EXPECT_EQ(term.shares[1], Percent(25_dec));
    EXPECT_EQ(term.shares[2], Percent(25_dec));

    std::vector<InstalmentEntry> instalments;
    driver.call([&] { instalments = compute_instalments(DTDayFromYMD(2026, 1, 15), {1000_dec, 1000_dec}, {}, term); });
    ASSERT_EQ(instalments.size(), 3u);
    // Thirty days count as a month here. From 15 January they lead to 15 February and then 15
    // March, where plain days would give 14 February and 16 March.
    const DayNumber due[] = {DTDayFromYMD(2026, 1, 15), DTDayFromYMD(2026, 2, 15), DTDayFromYMD(2026, 3, 15)};
    // 50, 25 and 25 percent of 1000.
    const Amount amounts[] = {500_dec, 250_dec, 250_dec};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(instalments[i].due, due[i]) << i;
        EXPECT_EQ(instalments[i].amount.first, amounts[i]) << i;
    }

    // Shown again: the same rows, and the fields that the kinds leave open.
    show_table_record(driver, "TBPG"_cc, id);
    window.press("Modifica");
    const PaymentTermForm form = shown_term(page);
    EXPECT_EQ(form.cpti.get(), static_cast<std::int16_t>(DueDayKind::Listed));
    EXPECT_EQ(form.cptc.get(), 3);
    EXPECT_EQ(form.cpi1.get(), 0);
    EXPECT_EQ(form.cpi2.get(), 30);
    EXPECT_EQ(form.cpi3.get(), 30);
    EXPECT_EQ(form.cpq1, Percent(50_dec));
    EXPECT_EQ(form.cpq3, Percent(25_dec));
    EXPECT_FALSE(page.is_protected("CPQ1"));
    // The code could be typed while the term was new; once the term exists it is closed, even when
    // editing.
    EXPECT_TRUE(page.is_protected("Codice"));
}

// Covers the other branch of the form: a regular schedule, with the VAT and the taxable split by
// different rules. It also checks that a discount can be fetched from its table by code.
TEST_F(AccountingTables, ARegularTermStoresItsFirstInstalmentAndIntervalAndSplitsTheVatAsChosen) {
    // The discount must be stored before its code is entered, because the field looks it up when
    // it is committed.
    TBSCRecord discount{};
    discount.code = "A1";
    discount.expression = "10+5";
    ASSERT_OK(db::append(discount));
    DialogDriver window = open_table("TBPG"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "RB60");
    // A discount of the table is written out as the table has it; one that the table lacks is refused.
    page.enter("Sconto abbinato", "/ZZ");
    // Leaving the field commits it, and only then is the code after the slash looked up.
    driver.key("Tab");
    ASSERT_TRUE(driver.alert());
    // The alert has to be answered before the page takes another entry.
    driver.answer("Correggi");
    page.enter("Sconto abbinato", "/A1");
    driver.key("Tab");
    EXPECT_FALSE(driver.alert());
    EXPECT_EQ(page.text("Sconto abbinato"), "10+5");
    page.enter("Numero di rate", "2");
    page.enter("Prima rata", "30");
    page.enter("Intervallo", "30");
    // Kind 2, VAT 2 and taxable 3 pack into VatHalvedByShares, which the stored record is checked
    // for below.
    choose(page, "CPTC"_cc, 2);
    choose(page, "CPIV"_cc, 2);
    choose(page, "CPIM"_cc, 3);
    EXPECT_FALSE(page.is_protected("Importo IVA"));
    EXPECT_FALSE(page.is_protected("CPQ1")) << "the taxable goes by the percentages";
    // Only the split was changed. The schedule is still regular, so the listed days stay closed
    // although the percentages are open.
    EXPECT_TRUE(page.is_protected("CPI1"));
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    TBPGRecord term;
    ASSERT_GT(db::required(db::find(term, PaymentTermKey::by_code, "RB60")).value(), 0);
    EXPECT_EQ(term.split, InstalmentSplit::VatHalvedByShares);
    // The term holds the expression 10+5 itself, not the code A1 that fetched it.
    EXPECT_EQ(term.discount.trimmed(), "10+5");
    EXPECT_EQ(term.due_day_kind, DueDayKind::Regular);
    // In a regular term intervals[0] is the days to the first instalment and intervals[1] the
    // distance between the following ones. The third has no meaning there and stays 0.
    EXPECT_EQ(term.intervals[0].get(), 30);
    EXPECT_EQ(term.intervals[1].get(), 30);
    EXPECT_EQ(term.intervals[2].get(), 0);
}

// A schedule that the form cannot show must survive an edit of something else. If saving wrote the
// empty choice back, or cleared the days as not belonging to it, an existing term would change
// without the user having touched it.
TEST_F(AccountingTables, ATermOfAScheduleOutsideTheListKeepsItAndItsDaysWhenAnotherFieldIsSaved) {
    TBPGRecord odd{};
    odd.code = "X";
    odd.description = "Vecchia";
    odd.instalment_count = 2;
    // The cast puts in a value that the form's list does not offer. For the same reason the term
    // is appended straight to the database and not typed into the window.
    odd.due_day_kind = static_cast<DueDayKind>(3);
    odd.split = static_cast<InstalmentSplit>(1);
    odd.intervals[0] = 10;
    odd.intervals[1] = 20;
    ASSERT_OK(db::append(odd));
    const RecordId id = db::required(db::find_id(PaymentTermKey::by_code, Text<8>("X"))).value();
    DialogDriver window = open_table("TBPG"_cc, RecordCommand::ShowRecord, id);
    FormDriver page(driver, window);
    // No entry of the list matches, so the choice is shown empty and not as the nearest or the
    // first one.
    EXPECT_EQ(page.text("Tipo di scadenze"), "");
    window.press("Modifica");
    // Only the description is typed, so a change in the schedule or its days could only come from
    // the form's own writing back.
    page.enter("Descrizione", "Nuova");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    TBPGRecord term;
    ASSERT_OK(db::read(term, id));
    EXPECT_EQ(term.description.trimmed(), "Nuova");
    EXPECT_EQ(static_cast<int>(term.due_day_kind.get()), 3);
    EXPECT_EQ(term.intervals[0].get(), 10);
    EXPECT_EQ(term.intervals[1].get(), 20);
}

// Opens a term over its list and compares the texts of the two windows, to catch drawing that ends
// up in the window behind.
TEST_F(AccountingTables, ATermOpenedFromTheListDrawsItsProtectedFieldsInItsOwnWindowOnly) {
    TBPGRecord term{};
    term.code = "BB30";
    term.description = "Bonifico";
    term.instalment_count = 1;
    term.intervals[0] = 30;
    ASSERT_OK(db::append(term));
    driver.menu("TPAG"_cc);
    DialogDriver list(driver);
    list.open_row("INDX", 1);
    const WindowId record = driver.active_window();
    // The two windows must differ, otherwise the checks below would ask the same window both to
    // show the text and not to show it.
    ASSERT_NE(record, list.window());
    EXPECT_THAT(driver.texts(record), testing::Contains(testing::HasSubstr("Sulla prima")));
    // Loading the term protects the VAT's and the taxable's split, which the list behind it must not show.
    EXPECT_THAT(driver.texts(list.window()), testing::Each(testing::Not(testing::HasSubstr("Sulla prima"))));
}

// With one activity there is nothing to choose and the field is closed. With several it opens, and
// it takes the company's own codes or a blank.
TEST_F(AccountingTables, ARegistersActivityIsOneOfTheCompanysAndOnlyWhenItHasSeveral) {
    const RecordId company = session().company_number();
    DialogDriver window = open_table("TBRV"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    EXPECT_TRUE(page.is_protected("Codice attività")) << "a company of one activity";
    window.press("Annulla");

    ASSERT_OK(db::modify<TBUTRecord>(company, [](TBUTRecord& record) {
        // Places 0 and 2 are filled and place 1 is not touched, so a search that stopped at the
        // first gap would miss 561010.
        record.has_several_activities = YesNo::Yes;
        record.activity_codes[0] = "471100";
        record.activity_codes[2] = "561010";
    }));
    // A new window is opened because the first one was set up while the company still had a single
    // activity.
    DialogDriver second = open_table("TBRV"_cc, RecordCommand::New);
    FormDriver again(driver, second);
    EXPECT_FALSE(again.is_protected("Codice attività"));
    struct Case {
        std::string_view code;
        ErrorCode answer;
    };
    // A blank code is accepted as well, so a register need not name an activity.
    for (const Case& c :
         {Case{"561010", ok}, Case{"471100", ok}, Case{"", ok}, Case{"999999", msg::activity_code_unknown}}) {
        ErrorCode answer = ok;
        driver.call([&] {
            FormView& view = again.view();
            ByteVector bytes(10, ' ');
            // The copy takes the whole code, so each code in the cases has to fit the ten bytes.
            std::memcpy(bytes.data(), c.code.data(), c.code.size());
            FieldCall call{.view = view,
                           .record = view.record(),
                           .code = "RVCA"_cc,
                           .n = view.field_index("RVCA"_cc) + 1,
                           .value = bytes};
            answer = vat_registers_field_proc(call);
        });
        EXPECT_EQ(answer, c.answer) << c.code;
    }
}

// Follows one company through the fields that open others, the bank's code that fills in further
// fields, and a save with a second activity. The bank's card is stored first, since its data must
// be there when the code is committed.
TEST_F(AccountingTables, TheCompanyKeepsItsActivitiesAndTakesItsBanksDataFromTheBanksCard) {
    DBCFRecord bank{};
    bank.code = "B01";
    bank.name = "Banca Alfa";
    bank.address = "Via Roma 1";
    bank.town = "Milano";
    bank.postcode = "20100";
    bank.province = "MI";
    ASSERT_OK(db::append(bank));
    const RecordId id = session().company_number();
    DialogDriver window = open_table("TBUT"_cc, RecordCommand::ShowRecord, id);
    FormDriver page(driver, window);
    window.press("Modifica");
    EXPECT_TRUE(page.is_protected("Codice"));
    EXPECT_TRUE(page.is_protected("Cognome")) << "not a natural person";
    EXPECT_TRUE(page.is_protected("UTC2")) << "one VAT activity";

    // Unlike the fixture's helpers, this one asks the procedure first and stores the value only if
    // it was accepted. A refused value, such as the date below, therefore never reaches the form
    // that is saved at the end.
    const auto commit = [&](FourCharCode field, ByteVector bytes) {
        ErrorCode answer = ok;
        driver.call([&] {
            FormView& view = page.view();
            FieldCall call{
                .view = view, .record = view.record(), .code = field, .n = view.field_index(field) + 1, .value = bytes};
            answer = companies_field_proc(call);
            if (answer == ok) {
                EXPECT_OK(view.set_field(field, ByteView(bytes)));
            }
        });
        return answer;
    };
    // The two shapes in which values are handed over: a two-byte integer for choices and dates,
    // and a text padded with blanks to the size of its field.
    const auto word = [](std::int16_t value) {
        ByteVector bytes(2);
        std::memcpy(bytes.data(), &value, 2);
        return bytes;
    };
    const auto text = [](std::string_view value, std::size_t size) {
        ByteVector bytes(size, ' ');
        std::memcpy(bytes.data(), value.data(), value.size());
        return bytes;
    };
    // Choice 2 makes the company a natural person, which opens the surname that was closed above.
    ASSERT_OK(commit("UTPF"_cc, word(2)));
    EXPECT_FALSE(page.is_protected("Cognome"));
    // In the same way, choice 2 says that there are several VAT activities and opens the fields of
    // the second one. The entries in UTC2 further down depend on it.
    ASSERT_OK(commit("UTAI"_cc, word(2)));
    EXPECT_FALSE(page.is_protected("UTC2"));
    // The day number travels as a two-byte word. Together with the year's start that the company
    // already has, this end touches more than 24 calendar months.
    EXPECT_EQ(commit("UTFC"_cc, word(static_cast<std::int16_t>(DTDayFromYMD(2028, 1, 1).value()))),
              msg::fiscal_year_too_long);

    // None of the three bank codes is refused: a known one copies the card's data, an unknown one
    // leaves the fields alone and a blank one clears them. The order matters, because the last two
    // need data already in place to show that it was kept or cleared.
    ASSERT_OK(commit("UTKD"_cc, text("B01", 6)));
    EXPECT_EQ(page.text("UTD1"), "Banca Alfa");
    EXPECT_EQ(page.text("UTLD"), "Milano");
    EXPECT_EQ(page.text("UTPD"), "MI");
    ASSERT_OK(commit("UTKD"_cc, text("ZZZ", 6)));
    EXPECT_EQ(page.text("UTD1"), "Banca Alfa") << "an unknown code leaves the data";
    ASSERT_OK(commit("UTKD"_cc, text("", 6)));
    EXPECT_EQ(page.text("UTD1"), "");
    EXPECT_EQ(page.text("UTCD"), "");

    // The second activity of the form is index 1 in the record's arrays. Its code, description and
    // percentage must all land there together.
    page.enter("UTC2", "561010");
    page.enter("UTA2", "Ristorazione");
    page.enter("UTR2", "40");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    TBUTRecord company;
    ASSERT_OK(db::read(company, id));
    EXPECT_EQ(company.has_several_activities, YesNo::Yes);
    EXPECT_EQ(company.activity_codes[1].trimmed(), "561010");
    EXPECT_EQ(company.activity_descriptions[1].trimmed(), "Ristorazione");
    EXPECT_EQ(company.activity_pro_rata[1], Percent(40_dec));

    // Shows the stored company again, so the texts below come from the record and not from what
    // was typed.
    show_table_record(driver, "TBUT"_cc, id);
    EXPECT_EQ(page.text("UTC2"), "561010");
    EXPECT_EQ(page.text("UTA2"), "Ristorazione");
}

// The list's position is also the stored number, so an entry inserted or moved would give existing
// companies another country. Checking each of the 28 codes in turn catches such a shift.
TEST_F(AccountingTables, TheCompanysCountryIsShownByTheNumberThatEveryNationHasInTheProgram) {
    DialogDriver window = open_table("TBUT"_cc, RecordCommand::ShowRecord, session().company_number());
    FormDriver page(driver, window);
    // Entry n of the list is nation n: 1 to 28 with their country codes, 30 outside the Union, 31 Croatia.
    const std::vector<std::string> codes = {"BE", "DE", "DK", "EL", "ES", "FR", "GB", "IE", "IT", "LU",
                                            "NL", "PT", "AT", "FI", "SE", "SM", "CY", "EE", "LV", "LT",
                                            "MT", "PL", "SK", "SI", "CZ", "HU", "BG", "RO"};
    // Puts the number straight into the view and reads the text back, without the field's
    // procedure and without saving, as only the wording of the choice matters here.
    const auto shown = [&](int nation) {
        driver.call([&] {
            ASSERT_OK(page.view().set_field("UTCI"_cc, static_cast<std::int16_t>(nation)));
            (void)page.view().update_field("UTCI"_cc);
        });
        return page.text("Codice ISO");
    };
    // The vector counts from 0 and the nations from 1: IT at index 8 is nation 9, whose full name
    // is checked after the loop.
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_THAT(shown(static_cast<int>(i + 1)), testing::EndsWith("(" + codes[i] + ")")) << i + 1;
    EXPECT_EQ(shown(9), "Italia (IT)");
    EXPECT_EQ(shown(30), "Paese fuori dall'Unione Europea");
    EXPECT_EQ(shown(31), "Croazia (HR)");
}

TEST_F(AccountingTables, ACausalKeepsItsProposalsInTheirRowsAndRefusesAccountsThatCannotBePosted) {
    // The two accounts differ in their posting side: the first may be proposed in debit and in
    // credit, the second in credit only. The refusals below turn on that difference.
    DBSKRecord bank{};
    bank.code = "18.01.001";
    bank.posting_side = PostingSide::Either;
    DBSKRecord revenue{};
    revenue.code = "70.01.001";
    revenue.posting_side = PostingSide::Credit;
    ASSERT_OK(db::append(bank));
    ASSERT_OK(db::append(revenue));

    DialogDriver window = open_table("TBCC"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("Tipo di Causale Contabile"), "Movimento Generico");
    EXPECT_EQ(page.text("Tipo di Gestione IVA"), "Nessuna");
    page.enter("Codice", "FV");
    page.enter("Descrizione", "Fattura di vendita");

    // A sales invoice records its VAT, of immediate VAT until told otherwise; a general entry none.
    choose_causal_type(page, CausalType::CustomerInvoice);
    EXPECT_EQ(page.text("Tipo di Gestione IVA"), "Esigibilità immediata");
    // Going back to a general entry must take the VAT handling away again, which shows that it
    // follows the type at each change. The invoice is then chosen once more because it is the type
    // to be saved.
    choose_causal_type(page, CausalType::General);
    EXPECT_EQ(page.text("Tipo di Gestione IVA"), "Nessuna");
    choose_causal_type(page, CausalType::CustomerInvoice);

    struct Case {
        FourCharCode field;
        std::string_view code;
        ErrorCode answer;
    };
    // CAD fields are debits and CAA fields credits. 18 and 18.01 stop short of a full account, and
    // 70.01.001 is refused in debit but accepted in credit. C1 and # pass although the test stored
    // no such accounts.
    for (const Case& c :
         {Case{"CAD1"_cc, "18", msg::proposal_not_sub_account}, Case{"CAD1"_cc, "18.01", msg::proposal_not_sub_account},
          Case{"CAD1"_cc, "70.01.001", msg::proposal_on_wrong_side}, Case{"CAA1"_cc, "70.01.001", ok},
          Case{"CAD1"_cc, "18.01.001", ok}, Case{"CAA0"_cc, "18.01.001", ok}, Case{"CAD0"_cc, "C1", ok},
          Case{"CAD2"_cc, "#", ok}})
        EXPECT_EQ(commit_causal(page, c.field, c.code), c.answer) << code_to_text(c.field) << " " << c.code;
    // commit_causal stores a code before the procedure judges it, so the cases leave their last
    // codes in the form. The rows to be saved are set anew here, and the second debit loses its #.
    ASSERT_OK(commit_causal(page, "CAD1"_cc, "18.01.001"));
    ASSERT_OK(commit_causal(page, "CAA1"_cc, "70.01.001"));
    ASSERT_OK(commit_causal(page, "CAD2"_cc, ""));
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());

    TBCCRecord causal;
    const RecordId id = db::required(db::find(causal, AccountingCausalKey::by_code, "FV")).value();
    ASSERT_GT(id, 0);
    EXPECT_EQ(causal.type, CausalType::CustomerInvoice);
    EXPECT_EQ(causal.vat_handling, VatHandling::Immediate);
    EXPECT_EQ(causal.proposals[0].debit.trimmed(), "18.01.001");
    EXPECT_EQ(causal.proposals[0].credit.trimmed(), "70.01.001");
    EXPECT_TRUE(causal.proposals[1].debit.is_blank());
    // The digit 0 in the field names stands for the tenth row: CAD0 is proposals[9], while CAD1 is
    // proposals[0].
    EXPECT_EQ(causal.proposals[9].debit.trimmed(), "C1");
    EXPECT_EQ(causal.proposals[9].credit.trimmed(), "18.01.001");

    // Reading the form again checks the way back as well, where the tenth row has to return to the
    // fields ending in 0.
    show_table_record(driver, "TBCC"_cc, id);
    EXPECT_EQ(page.text("CAD1"), "18.01.001");
    EXPECT_EQ(page.text("CAA1"), "70.01.001");
    EXPECT_EQ(page.text("CAD0"), "C1");
    EXPECT_EQ(page.text("CAA0"), "18.01.001");
}

} // namespace

namespace {

class AccountingCodes : public EmptyArchiveProgram {};

// Each table is given one record and then tried with that record's code and with a free one. The
// same window also shows the values that a new element starts with.
TEST_F(AccountingCodes, EachTableRefusesACodeItHasAndGivesANewElementItsDefaults) {
    TBQCRecord causal{};
    causal.code = "A";
    ASSERT_OK(db::append(causal));
    TBCRRecord centre{};
    centre.code = "PROD";
    ASSERT_OK(db::append(centre));
    struct Case {
        FourCharCode table;
        std::string_view code_field;
        std::string_view code;
        bool taken;
    };
    for (const Case& c : {Case{"TBQC"_cc, "QCCD", "A", true}, Case{"TBQC"_cc, "QCCD", "B", false},
                          Case{"TBCR"_cc, "CRCD", "PROD", true}, Case{"TBCR"_cc, "CRCD", "VEND", false}}) {
        DialogDriver window = open_table(c.table, RecordCommand::New);
        FormDriver page(driver, window);
        page.enter(c.code_field, c.code);
        driver.key("Tab");
        // An alert must come exactly when the code is taken, so this one line covers both the
        // refusal and the acceptance.
        EXPECT_EQ(driver.alert().has_value(), c.taken) << c.code;
        if (driver.alert())
            driver.answer("Correggi");
        // The starting values are read in both outcomes, so a refused code must leave them in
        // place too.
        if (c.table == "TBQC"_cc) {
            EXPECT_EQ(page.text("% Imponibile"), "100,00");
            EXPECT_EQ(page.text("Gestione INPS"), "No");
            EXPECT_EQ(page.text("% Imponibile INPS"), "95,00");
            // No INPS handling is proposed, so its contribution percentage is closed, although the
            // taxable percentage beside it already shows 95.
            EXPECT_TRUE(page.is_protected("% Contributo INPS"));
        } else {
            EXPECT_EQ(page.text("Tipo"), "Diretto");
        }
        window.press("Annulla");
        // Cancelling may ask about the code that was typed. The question is answered if it comes,
        // so that the next case starts without an alert.
        if (driver.alert())
            driver.answer("Continua");
    }
}

} // namespace

namespace {

class AccountingPrints : public EmptyArchiveProgram {
protected:
    /// The table's print, as a text file.
    std::string print_to_text(FourCharCode table, std::string_view name) {
        // Stays empty until print_table_list has returned, so the comparison with Completed also
        // fails for a print that never ended.
        std::optional<PrintOutcome> outcome;
        driver.call([&] {
            ArchiveDesc& archive = *find_archive_desc(table);
            // The records were appended directly to the database and not through a window, so the
            // archive is counted before it is printed.
            ASSERT_OK(count_archive_records(archive));
            outcome = print_table_list(archive);
        });
        DialogDriver dialog(driver, driver.window("Stampa"));
        dialog.press("Disco");
        dialog.choose("DIMO", "Testo");
        dialog.press("Stampa");
        EXPECT_TRUE(driver.file_dialog());
        driver.choose_file(sandbox_path(name).string());
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        // The name given to the file dialog has no extension. The text print adds .txt, and the
        // file has to be read under that name.
        return read_file(sandbox_path(std::string(name) + ".txt"));
    }
};

// Prints two terms that differ in schedule, split and fixed day, then a causal with gaps between
// its pairs. Both lists are read as text, which makes the columns of a row checkable with
// patterns.
TEST_F(AccountingPrints, ATermPrintsItsInstalmentsAndACausalItsProposedPairs) {
    TBPGRecord listed{};
    listed.code = "RB3";
    listed.description = "Tre rate";
    listed.instalment_count = 3;
    listed.due_day_kind = DueDayKind::Listed;
    listed.split = InstalmentSplit::ByShares;
    listed.fixed_day_kind = FixedDayKind::DayOfMonth;
    listed.fixed_day = 10;
    // Days and percentages differ from row to row, so a value printed beside the wrong instalment
    // number would break the patterns below.
    listed.intervals[0] = 0;
    listed.intervals[1] = 45;
    listed.intervals[2] = 30;
    listed.shares[0] = Percent(50_dec);
    listed.shares[1] = Percent(30_dec);
    listed.shares[2] = Percent(20_dec);
    ASSERT_OK(db::append(listed));
    TBPGRecord cash{};
    cash.code = "RD";
    cash.description = "Rimessa diretta";
    cash.instalment_count = 1;
    cash.due_day_kind = DueDayKind::Regular;
    cash.split = InstalmentSplit::VatHalvedEqual;
    cash.intervals[0] = 60;
    // A day left from before the term went to the end of the month.
    cash.fixed_day_kind = FixedDayKind::EndOfMonth;
    cash.fixed_day = 27;
    ASSERT_OK(db::append(cash));
    const std::string terms = print_to_text("TBPG"_cc, "terms");
    // MatchesRegex has to match the whole text, so each pattern allows any characters, line breaks
    // included, on both sides. The blanks between columns may be of any number.
    EXPECT_THAT(terms, testing::MatchesRegex("(.|\n)*Giorno fisso +10(.|\n)*"));
    EXPECT_THAT(terms, testing::HasSubstr("Fine mese"));
    // This holds only while no other printed value contains 27, so keep that in mind when changing
    // the terms above.
    EXPECT_THAT(terms, testing::Not(testing::HasSubstr("27"))) << terms;
    EXPECT_THAT(terms, testing::HasSubstr("Tre rate"));
    EXPECT_THAT(terms, testing::HasSubstr("Secondo le percentuali"));
    EXPECT_THAT(terms, testing::HasSubstr("Sulle prime due rate")) << "the regular term's VAT";
    // The instalment's number, its days and its percentage, in one printed row.
    EXPECT_THAT(terms, testing::MatchesRegex("(.|\n)*2 +45 +30,00(.|\n)*"));
    EXPECT_THAT(terms, testing::MatchesRegex("(.|\n)*3 +30 +20,00(.|\n)*"));

    TBCCRecord causal{};
    causal.code = "FV";
    causal.description = "Fattura di vendita";
    causal.proposals[0].debit = "C1";
    causal.proposals[0].credit = "70.01.001";
    // The fifth pair has a credit but no debit, and the three pairs before it are empty. It must
    // be printed all the same, which the last check of this test confirms.
    causal.proposals[4].credit = "26.01.001";
    ASSERT_OK(db::append(causal));
    const std::string causals = print_to_text("TBCC"_cc, "causals");
    EXPECT_THAT(causals, testing::HasSubstr("Fattura di vendita"));
    EXPECT_THAT(causals, testing::MatchesRegex("(.|\n)*C1 +70\\.01\\.001(.|\n)*"));
    EXPECT_THAT(causals, testing::HasSubstr("26.01.001"));
}

// A formula too long for one printed line is cut every sixty characters, without regard to its
// terms. Each piece must appear whole.
TEST_F(AccountingPrints, AComputedEecLinePrintsItsFormulaInPiecesOfSixty) {
    std::string formula;
    for (int i = 1; i <= 20; ++i)
        formula += (i > 1 ? "+" : "") + std::string("A.") + std::to_string(i) + ".a";
    // Nine terms of 5 characters, eleven of 6 and nineteen plus signs make 130, so the formula
    // needs three pieces, of 60, 60 and 10. It still fits the 200 characters of the field.
    ASSERT_GT(formula.size(), 120u);
    TBXERecord line{};
    line.code = "Z";
    line.description = "Totale calcolato";
    line.is_computed = YesNo::Yes;
    line.formula = Text<200>(formula);
    ASSERT_OK(db::append(line));
    const std::string text = print_to_text("TBXE"_cc, "eec");
    EXPECT_THAT(text, testing::HasSubstr("Totale calcolato"));
    // The pieces are searched for one by one, because the print puts other text or line breaks
    // between them.
    for (std::size_t at = 0; at < formula.size(); at += 60)
        EXPECT_THAT(text, testing::HasSubstr(formula.substr(at, std::min<std::size_t>(60, formula.size() - at))));
}

} // namespace

namespace {

class PartyGroups : public EmptyArchiveProgram {};

// The code of a subgroup carries its group in front: ABCD belongs to AB. The group is therefore
// saved first, and the same window then goes on to the subgroup.
TEST_F(PartyGroups, ASubgroupNamesAGroupThatExistsByItsFirstTwoCharacters) {
    DialogDriver window = open_table("TBRG"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "AB");
    page.enter("Descrizione", "Clienti del Nord");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    TBRGRecord group;
    ASSERT_GT(db::required(db::find(group, PartyGroupKey::by_code, "AB")).value(), 0);
    // No level was chosen, so this is also the check that a new record starts as a group.
    EXPECT_EQ(group.level, PartyGroupLevel::Group);

    window.choose("TIPO", "Sottogruppo");
    if (driver.alert())
        driver.answer("Continua");
    // The page is taken anew after the change of level, as the earlier driver was made for the
    // group's form.
    FormDriver sub(driver, window);
    struct Case {
        std::string_view code;
        std::string_view refusal; ///< empty when accepted
    };
    // AB exists but is only a group's length, and XYCD has the right length but no group XY. The
    // accepted ABCD comes last because it has to stay in the form for the save below.
    for (const Case& c : {Case{"AB", "troppo corto"}, Case{"XYCD", "non esiste"}, Case{"ABCD", ""}}) {
        sub.enter("Codice", c.code);
        driver.key("Tab");
        if (c.refusal.empty()) {
            EXPECT_FALSE(driver.alert()) << c.code;
        } else {
            // The test must stop here without an alert, since the next line reads the alert's
            // text.
            ASSERT_TRUE(driver.alert()) << c.code;
            EXPECT_THAT(driver.alert()->text, testing::HasSubstr(std::string(c.refusal)));
            driver.answer("Correggi");
        }
    }
    // Nobody typed this name: it is the description of AB, found through the first two characters
    // of the code.
    EXPECT_EQ(sub.text("Gruppo"), "Clienti del Nord");
    sub.enter("Descrizione", "Lombardia");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    TBRGRecord subgroup;
    const RecordId id = db::required(db::find(subgroup, PartyGroupKey::by_code, "ABCD")).value();
    ASSERT_GT(id, 0);
    EXPECT_EQ(subgroup.level, PartyGroupLevel::SubGroup);
    EXPECT_EQ(subgroup.description.trimmed(), "Lombardia");

    show_table_record(driver, "TBRG"_cc, id);
    FormDriver shown(driver, window);
    EXPECT_EQ(shown.text("Gruppo"), "Clienti del Nord");
    EXPECT_EQ(shown.text("Codice"), "ABCD");
}

} // namespace

namespace {

class EecGroupings : public EmptyArchiveProgram {};

// Points separate the levels: A is a group, A.1 an item, A.1.a a subitem. A parent must be stored
// before its child is accepted, so the test saves A, then A.1, and only then tries A.1.a.
TEST_F(EecGroupings, ACodeHasAsManyLevelsAsItsKindAndEachParentExists) {
    DialogDriver window = open_table("TBXE"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("Da stampare?"), "Sì");
    EXPECT_EQ(page.text("Calcolato?"), "No");
    // The line is not computed at first, so there is no formula to enter.
    EXPECT_TRUE(page.is_protected("Formula"));
    page.enter("Codice", "A");
    page.enter("Descrizione", "Crediti verso soci");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());

    // Changes the level, tries the codes in turn and returns the name of the group that the form
    // then shows. The accepted code has to be last, both for that name to be its own and for the
    // caller to save it.
    const auto refusals =
        [&](int type, std::initializer_list<std::pair<std::string_view, std::string_view>> cases) -> std::string {
        window.choose("TIPO", type == 2 ? "Voce" : "Sottovoce");
        if (driver.alert())
            driver.answer("Continua");
        FormDriver form(driver, window);
        for (const auto& [code, refusal] : cases) {
            form.enter("Codice", code);
            driver.key("Tab");
            if (refusal.empty()) {
                EXPECT_FALSE(driver.alert()) << code;
            } else {
                EXPECT_TRUE(driver.alert()) << code;
                // ASSERT_TRUE cannot be used in a lambda that returns a string, so the missing
                // alert is recorded above and its text is read only if there is one.
                if (driver.alert()) {
                    EXPECT_THAT(driver.alert()->text, testing::HasSubstr(std::string(refusal))) << code;
                    driver.answer("Correggi");
                }
            }
        }
        return form.text("Gruppo");
    };
    // A.1. ends in a point, B.1 has no parent B, and A.1.a has three levels where an item has two.
    // A has the wrong number of levels as well, but is reported as already present. A.1 passes,
    // and the form shows the description of A.
    EXPECT_EQ(refusals(2, {{"A.1.", "finire con un punto"},
                           {"B.1", "livello superiore"},
                           {"A", "già presente"},
                           {"A.1.a", "numero di livelli"},
                           {"A.1", ""}}),
              "Crediti verso soci");
    FormDriver item(driver, window);
    item.enter("Descrizione", "Parte richiamata");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    TBXERecord stored;
    ASSERT_GT(db::required(db::find(stored, EecGroupingKey::by_code, "A.1")).value(), 0);
    EXPECT_EQ(stored.level, EecLevel::Item);
    // Nothing was chosen for printing, so the Sì that a new line proposes is what gets stored.
    EXPECT_EQ(stored.is_printed, YesNo::Yes);

    (void)refusals(3, {{"A.2.a", "livello superiore"}, {"A.1.a", ""}});
    // A.2.a was refused because A.2 does not exist. With A.1.a in the form, the item shown is A.1,
    // under the description saved above.
    EXPECT_EQ(FormDriver(driver, window).text("Voce"), "Parte richiamata");
}

} // namespace
