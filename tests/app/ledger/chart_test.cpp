// The chart of accounts: which code each kind of card takes, what an EEC grouping says of a sub-account, and every
// card of the preset chart shown and stored again through its window.
#include "app/archives/archive_decl.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/ledger/chart/card_rules.h"
#include "app/shell/archive_desc.h"
#include "app/shell/commands.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/windows_1252.h"
#include "resources/ledger/accounts.h"
#include "resources/ledger/chart.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <set>
#include <tuple>

namespace {

// Tries the codes of one, two and three parts against all three levels, so that each is accepted
// at its own level and refused at the other two.
TEST(CardCodes, EachKindOfCardTakesItsOwnCode) {
    struct Case {
        std::string_view code;
        AccountLevel level;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"10", AccountLevel::Group, ok},
        {"10", AccountLevel::Account, msg::account_code_wrong_level},
        {"10", AccountLevel::SubAccount, msg::account_code_wrong_level},
        {"10.01", AccountLevel::Account, ok},
        {"10.01", AccountLevel::Group, msg::account_code_wrong_level},
        {"10.01", AccountLevel::SubAccount, msg::account_code_wrong_level},
        {"10.01.001", AccountLevel::SubAccount, ok},
        {"10.01.001", AccountLevel::Account, msg::account_code_wrong_level},
        {"10.01.001", AccountLevel::Group, msg::account_code_wrong_level},
        // A customer's or supplier's code, a wildcard or nothing at all is no card's.
        {"C00001", AccountLevel::Group, msg::account_code_wrong_level},
        {"F00001", AccountLevel::SubAccount, msg::account_code_wrong_level},
        {"#", AccountLevel::Group, msg::account_code_wrong_level},
        {"", AccountLevel::Group, msg::account_code_wrong_level},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_card_code_class(c.code, c.level), c.expected) << c.code << " as " << static_cast<int>(c.level);
}

TEST(CardCodes, AnEecGroupingMustBeADetailOfTheGroupsNature) {
    // Sets the level alone, since the nature is judged from the heading and not from the line
    // itself.
    const auto line = [](EecLevel level) {
        TBXERecord record{};
        record.level = level;
        return record;
    };
    const auto heading = [](AccountNature nature) {
        TBXERecord record{};
        record.level = EecLevel::Group;
        record.nature = nature;
        return record;
    };
    DBSKRecord assets_group{};
    assets_group.nature = AccountNature::Assets;
    const TBXERecord detail = line(EecLevel::Detail), item = line(EecLevel::Item);
    const TBXERecord assets = heading(AccountNature::Assets), costs = heading(AccountNature::Costs);
    struct Case {
        // A null pointer in the next three fields stands for a record that was not found. A
        // missing line is accepted outright, and a missing group or heading leaves out the
        // comparison of natures.
        const char* what;
        const TBXERecord* line;
        const DBSKRecord* group;
        const TBXERecord* heading;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"a grouping the table lacks", nullptr, &assets_group, &assets, ok},
        {"a detail under a heading of the group's nature", &detail, &assets_group, &assets, ok},
        {"an item, not a detail", &item, &assets_group, &assets, msg::eec_grouping_not_detail},
        {"a detail under a heading of another nature", &detail, &assets_group, &costs, msg::eec_nature_differs},
        {"no group card to compare with", &detail, nullptr, &costs, ok},
        {"no heading to compare with", &detail, &assets_group, nullptr, ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(judge_eec_grouping(c.line, c.group, c.heading), c.expected) << c.what;
}

// 150.25 - 50.50 gives 99.75, and the previous year's -20 brings the shown balance to 79.75. The
// previous balance is added with its sign, so a credit balance lowers the result.
TEST(CardCodes, TheBalanceIsDebitMinusCreditWithThePreviousYearBesideIt) {
    const Amount debit = 150.25_dec, credit = 50.5_dec, previous = -20_dec;
    EXPECT_EQ(card_balance(debit, credit).value_or(Amount{}), Amount(99.75_dec));
    EXPECT_EQ(shown_card_balance(debit, credit, previous).value_or(Amount{}), Amount(79.75_dec));
    EXPECT_TRUE(carries_previous_balance(AccountNature::Memorandum));
    EXPECT_FALSE(carries_previous_balance(AccountNature::Revenues));
}

/// Finds a card of `cards()` by its code.
auto code_is(std::string_view code) {
    // Captures the view, not a copy of the text, so the code passed in must outlive the predicate;
    // the tests pass string literals. The card's code is trimmed before it is compared.
    return [code](const std::pair<RecordId, DBSKRecord>& card) { return card.second.code.trimmed() == code; };
}

/// The program after its first start on the preset archive, which brings a whole chart of accounts.
class PresetChart : public testing::Test {
protected:
    // Goes through the first-start wizard with its defaults: seven presses to reach the last page,
    // then the confirmation.
    PresetChart() {
        DialogDriver wizard(*driver);
        for (int page = 1; page < 8; ++page)
            wizard.press("Avanti >>");
        wizard.press("Conferma");
        EXPECT_FALSE(driver->alert());
        // The connection comes some time after the wizard closes. The program's clock is moved on
        // a second at a time, for twenty seconds at most, and the loop ends as soon as the shell
        // is connected.
        for (int i = 0; i < 20 && !shell_state().connected; ++i)
            driver->advance(std::chrono::seconds(1));
    }
    ~PresetChart() override { driver.reset(); }

    // Reads the cards on the program's thread, in order of code, and copies each with its record
    // id so that the list can be used after the scan has ended. Two readings can be compared
    // position by position as long as no code has changed in between.
    std::vector<std::pair<RecordId, DBSKRecord>> cards() {
        std::vector<std::pair<RecordId, DBSKRecord>> all;
        driver->call([&] {
            db::Scan<DBSKRecord> scan(AccountKey::by_code);
            while (const DBSKRecord* card = scan.next())
                all.emplace_back(scan.id(), *card);
            EXPECT_OK(scan.status());
        });
        return all;
    }

    /// Both years open and the previous year's balance shown beside a balance-sheet sub-account's; call it from the
    /// program's thread.
    static void open_two_years() {
        // The flags are added to those already set, so the rest of the session's state is kept.
        SessionArea& area = session();
        area.common.upgrades = area.common.upgrades.get() | DataUpgrades::TwoYearsAllowed;
        area.status.flags = area.status.flags.get() | StatusFlags::TwoYearsOpen;
        area.status.adds_previous_balance = 1;
    }

    // Opens the card for reading; a test that changes it must press "Modifica" first.
    DialogDriver show(RecordId id) {
        return open_table_record_window(*driver, "DBSK"_cc, RecordCommand::ShowRecord, id);
    }

    // Initialised here so that the program is already running when the constructor's body starts
    // to drive the wizard.
    std::optional<Driver> driver{std::in_place, moxal_main_proc};
};

TEST_F(PresetChart, EveryCardOpensInTheFormOfItsKindAndIsStoredAgainUnchanged) {
    const auto before = cards();
    // Without this floor an empty or cut-down chart would pass, since the loops below would have
    // little or nothing to check.
    ASSERT_GT(before.size(), 100U);
    std::set<int> kinds;
    for (const auto& [id, card] : before) {
        const std::string code = to_utf8(card.code.trimmed());
        DialogDriver window = show(id);
        FormDriver form(*driver, window);
        ASSERT_EQ(form.text("Codice"), code);
        EXPECT_TRUE(window.is_checked(card.level == AccountLevel::Group     ? "Mastro"
                                      : card.level == AccountLevel::Account ? "Conto"
                                                                            : "Sottoconto"))
            << code;
        // An account or sub-account must show the group above it, and a sub-account its account as
        // well. A blank here means that the form did not find the parent card.
        if (card.level != AccountLevel::Group) {
            EXPECT_NE(form.text("Mastro"), "") << code;
        }
        if (card.level == AccountLevel::SubAccount) {
            EXPECT_NE(form.text("Conto"), "") << code;
        }
        // The nature is gathered from the groups alone, as it is the group's that decides for the
        // cards beneath it.
        if (card.level == AccountLevel::Group)
            kinds.insert(static_cast<int>(card.nature.get()));
        EXPECT_OK(check_card_code_class(card.code.view(), card.level.get())) << code;
        // The description typed again, as it was, so that the card is stored through all its checks.
        window.press("Modifica");
        form.enter("Descrizione", to_utf8(card.description.trimmed()));
        window.press("Accetta");
        // Stops at the first card refused and gives its code with the text of the alert. The
        // message is built only on failure, so `alert()` is not dereferenced when there is no
        // alert.
        ASSERT_FALSE(driver->alert()) << code << ": " << driver->alert()->text;
    }
    // Groups of every kind, which later tests build on.
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6}));
    const auto after = cards();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The record heads are blanked in both copies to leave them out of the comparison. All the
        // other bytes must match, so a field that the form drops or reformats on saving shows up
        // even if no test names it.
        DBSKRecord stored = after[i].second, read = before[i].second;
        stored.head = read.head = RecordHead{};
        EXPECT_EQ(std::memcmp(&stored, &read, sizeof stored), 0) << before[i].second.code.view();
    }
}

TEST_F(PresetChart, OnlyASubAccountOffersItsLedger) {
    const auto all = cards();
    // Takes the first match without checking that there is one, so the chart must hold a card of
    // the level asked for. As the cards are in order of code, the first sub-account is 01.01.001,
    // which the ledger's window is expected to show.
    const auto first_of = [&](AccountLevel level) {
        return std::ranges::find_if(all, [&](const auto& card) { return card.second.level == level; })->first;
    };
    EXPECT_FALSE(show(first_of(AccountLevel::Group)).is_enabled("xbut"));
    EXPECT_FALSE(show(first_of(AccountLevel::Account)).is_enabled("xbut"));
    DialogDriver window = show(first_of(AccountLevel::SubAccount));
    ASSERT_TRUE(window.is_enabled("xbut"));
    window.press("Partitari");
    // The ledger of that sub-account, on the screen.
    const std::vector<std::string> shown = driver->texts(driver->window("Stampa dei Partitari"));
    EXPECT_THAT(shown, testing::Contains(testing::HasSubstr("01.01.001")));
}

TEST_F(PresetChart, TheShownBalanceAddsThePreviousYearWhichIsNeverStored) {
    // 01.01.001 lies under a group of assets, whose balance goes on from one year to the next.
    const auto all = cards();
    const auto found = std::ranges::find_if(all, code_is("01.01.001"));
    ASSERT_NE(found, all.end());
    const RecordId id = found->first;
    driver->call([&] {
        DBSKRecord card = found->second;
        // The figures are debit, credit, one left empty here, and balance: 300 - 100 = 200.
        // `totals[0]` is the current year and `totals[1]` the previous one, whose 50 - 20 = 30 is
        // added on the form.
        card.totals[0].latest = {300_dec, 100_dec, {}, 200_dec};
        card.totals[1].latest = {50_dec, 20_dec, {}, 30_dec};
        EXPECT_OK(db::put(card, id));
        open_two_years();
    });
    // The second showing is what catches a balance stored by mistake. The form must show 200 + 30
    // = 230 both times; had the first save kept 230, the second would show 260.
    for (int showing = 1; showing <= 2; ++showing) {
        DialogDriver window = show(id);
        FormDriver form(*driver, window);
        EXPECT_EQ(form.text("DAR0"), "300,00") << showing;
        EXPECT_EQ(form.text("PCYD"), "Saldo Es.Prec.") << showing;
        EXPECT_EQ(form.text("PCEP"), "30,00") << showing;
        EXPECT_EQ(form.text("SAL0"), "230,00") << showing;
        window.press("Modifica");
        form.enter("Descrizione", "Costi di impianto");
        // Collects the form into the archive's record buffer without saving, to look at what would
        // be written before the database has any part in it. The buffer holds raw bytes, hence the
        // copy into a typed record.
        driver->call([&] {
            ArchiveDesc& archive = *find_archive_desc("DBSK"_cc);
            ASSERT_OK(collect_record_form(archive, window.window(), window.dialog()));
            DBSKRecord written;
            std::memcpy(&written, archive.window.record.data(), sizeof written);
            EXPECT_EQ(written.totals[0].latest.balance, Amount(200_dec)) << "the previous year's stays out";
        });
        window.press("Accetta");
        ASSERT_FALSE(driver->alert()) << driver->alert()->text;
        // Read back after the save as well: the current balance is still 200 and the previous
        // year's debit, which the form only took into account, is still 50.
        driver->call([&] {
            DBSKRecord stored;
            ASSERT_OK(db::read(stored, id));
            EXPECT_EQ(stored.totals[0].latest.balance, Amount(200_dec));
            EXPECT_EQ(stored.totals[1].latest.debit, Amount(50_dec));
        });
    }
}

TEST_F(PresetChart, ACopyOfASubAccountStartsWithoutFigures) {
    const auto all = cards();
    const auto found = std::ranges::find_if(all, code_is("01.01.001"));
    ASSERT_NE(found, all.end());
    driver->call([&] {
        // Gives the source a debit, a credit and openings of its own, so that blank fields in the
        // copy mean that they were cleared and not that there was nothing to copy.
        DBSKRecord card = found->second;
        card.totals[0].latest = {300_dec, 100_dec, {}, 200_dec};
        card.openings[0] = {10_dec, 20_dec};
        EXPECT_OK(db::put(card, found->first));
    });
    DialogDriver window = show(found->first);
    FormDriver form(*driver, window);
    driver->menu(std::vector<std::string>{"Comp.", "Duplica"});
    EXPECT_EQ(form.text("DAR0"), "");
    EXPECT_EQ(form.text("PCPS"), "");
    form.enter("Codice", "01.01.009");
    // Leaving the code field is what makes the form look up the parent: 01.01.009 belongs to
    // 01.01, so that account's description must appear in place.
    driver->key("Tab");
    EXPECT_EQ(form.text("Conto"), to_utf8(std::ranges::find_if(all, [](const auto& card) {
                                              return card.second.code.trimmed() == "01.01";
                                          })->second.description.trimmed()));
    window.press("Accetta");
    ASSERT_FALSE(driver->alert()) << driver->alert()->text;
    driver->call([&] {
        DBSKRecord copy, source;
        // Zero would mean that no card has this code, so the id must be greater than zero before
        // the copy's fields are worth reading.
        ASSERT_GT(db::required(db::find(copy, AccountKey::by_code, Text<10>("01.01.009"))).value(), 0);
        EXPECT_EQ(copy.description, found->second.description);
        EXPECT_EQ(copy.level, AccountLevel::SubAccount);
        EXPECT_TRUE(copy.totals[0].latest.debit.is_zero());
        EXPECT_TRUE(copy.openings[0].opening.is_zero());
        // The source is read again because clearing the figures must touch the copy alone.
        ASSERT_OK(db::read(source, found->first));
        EXPECT_EQ(source.totals[0].latest.debit, Amount(300_dec));
    });
}

TEST_F(PresetChart, AChoiceBeyondItsListSurvivesASaveThatDoesNotTouchIt) {
    const auto all = cards();
    const auto group = std::ranges::find_if(all, code_is("01"));
    const auto sub_account = std::ranges::find_if(all, code_is("01.01.001"));
    ASSERT_NE(group, all.end());
    ASSERT_NE(sub_account, all.end());
    // Writes the two values straight to the database, since the form's own lists could not produce
    // them: 9 for a group's nature, where the chart uses 1 to 6, and 7 for a sub-account's posting
    // side.
    driver->call([&] {
        DBSKRecord card = group->second;
        card.nature = static_cast<AccountNature>(9);
        EXPECT_OK(db::put(card, group->first));
        card = sub_account->second;
        card.posting_side = static_cast<PostingSide>(7);
        EXPECT_OK(db::put(card, sub_account->first));
    });
    for (const auto& [id, field] : {std::pair{group->first, "Tipologia"}, std::pair{sub_account->first, "PCTM"}}) {
        DialogDriver window = show(id);
        FormDriver form(*driver, window);
        // The list has no entry for the value, so the field is blank. Saving must not take that
        // blank for a choice and overwrite what is stored.
        EXPECT_EQ(form.text(field), "") << field;
        window.press("Modifica");
        form.enter("Descrizione", "Rinominata");
        window.press("Accetta");
        ASSERT_FALSE(driver->alert()) << driver->alert()->text;
    }
    driver->call([&] {
        // Both numbers must come back exactly as written, although each card was saved with a new
        // description.
        DBSKRecord card;
        ASSERT_OK(db::read(card, group->first));
        EXPECT_EQ(static_cast<int>(card.nature.get()), 9);
        ASSERT_OK(db::read(card, sub_account->first));
        EXPECT_EQ(static_cast<int>(card.posting_side.get()), 7);
        // An imported card is found by its code.
        ArchiveDesc& archive = *find_archive_desc("DBSK"_cc);
        EXPECT_EQ(archive.handler(archive, ArchiveEvent::FindKey, {}, bytes_of(card)).value(), sub_account->first);
    });
}

TEST_F(PresetChart, AUsersSettingOfATotalsColumnAppliesToBothGroupsOfTotals) {
    const auto all = cards();
    const auto sub_account =
        std::ranges::find_if(all, [](const auto& card) { return card.second.level == AccountLevel::SubAccount; });
    driver->call([] {
        ArchiveDesc& archive = *find_archive_desc("DBSK"_cc);
        std::vector<UserSetting>& settings = session().user_settings;
        // The archive finds its settings as a range in the session's list, by first index and
        // count. The index is taken before the setting is appended, so that it points at the new
        // one.
        archive.user_setting_first = static_cast<int>(settings.size());
        archive.user_setting_count = 1;
        UserSetting hidden{};
        hidden.code = "DBSK"_cc;
        hidden.flags = code_value("FM01"_cc);
        // Names the column without a year's digit, which is why one setting must reach both DAR0
        // and DAR1.
        hidden.sub_code = "DARE"_cc;
        hidden.value = field_setting_value(3);
        settings.push_back(hidden);
    });
    // The window is opened after the setting is in place, so that the form is built with it.
    DialogDriver window = show(sub_account->first);
    FormView& view = FormDriver(*driver, window).view();
    // `FMFieldIndex` counts from 1 and `is_hidden` from 0, hence the subtraction. AVE0 is the
    // control: it belongs to another column and must stay visible.
    for (const FourCharCode field : {"DAR0"_cc, "DAR1"_cc, "AVE0"_cc})
        EXPECT_EQ(view.is_hidden(FMFieldIndex(view, field) - 1), field != "AVE0"_cc) << code_to_text(field);
}

TEST_F(PresetChart, TheEecGroupingIsCheckedAsItIsTyped) {
    // Fills the table with two headings of different nature and lines beneath them, so that a
    // grouping can fail for its level (B.1 is an item), fail for its nature (B.1.A.1 lies under
    // liabilities) or pass (A.1.A.1).
    driver->call([] {
        for (const auto& [code, level, nature] :
             {std::tuple{"A", EecLevel::Group, AccountNature::Assets},
              std::tuple{"A.1.A.1", EecLevel::Detail, AccountNature::Assets},
              std::tuple{"B", EecLevel::Group, AccountNature::Liabilities},
              std::tuple{"B.1", EecLevel::Item, AccountNature::Liabilities},
              std::tuple{"B.1.A.1", EecLevel::Detail, AccountNature::Liabilities}}) {
            TBXERecord line{};
            line.code = code;
            line.level = level;
            line.nature = nature;
            EXPECT_OK(db::append(line));
        }
    });
    const auto all = cards();
    const auto found = std::ranges::find_if(all, code_is("01.01.001"));
    ASSERT_NE(found, all.end());
    DialogDriver window = show(found->first);
    FormDriver form(*driver, window);
    window.press("Modifica");
    struct Case {
        const char* field;
        const char* grouping;
        const char* alert; ///< empty when accepted
    };
    // 01.01.001 lies under a group of assets. The alternative grouping takes the balance of the other sign, which
    // belongs in the other section.
    const Case cases[] = {{"PCGC", "B.1", "non è un dettaglio"},
                          {"PCGC", "B.1.A.1", "di tipo diverso dalla tipologia del mastro"},
                          {"PCGC", "A.1.A.1", ""},
                          {"PCGC", "E.9.Z.9", ""},
                          {"PCGA", "B.1", "non è un dettaglio"},
                          {"PCGA", "B.1.A.1", ""}};
    // Runs in one open window, each case typing over what the one before left in the field. The
    // accepted E.9.Z.9 is a code that the table lacks, and PCGA takes the liabilities detail that
    // PCGC refuses.
    for (const Case& c : cases) {
        form.enter(c.field, c.grouping);
        // The check runs when the field is left, so without the Tab there would be no alert to
        // look for.
        driver->key("Tab");
        const std::optional<AlertState> alert = driver->alert();
        if (*c.alert == 0) {
            EXPECT_FALSE(alert) << c.field << " " << c.grouping << ": " << alert->text;
            continue;
        }
        ASSERT_TRUE(alert) << c.field << " " << c.grouping;
        EXPECT_THAT(alert->text, testing::HasSubstr(c.alert)) << c.field << " " << c.grouping;
        // The answer closes the alert and returns to the field. The wrong grouping must remain
        // there for the user to correct, not be wiped.
        driver->answer("Correggi");
        EXPECT_EQ(form.text(c.field), c.grouping) << "what was typed stays";
    }
    // The table's list is offered all the same.
    form.click("Raggruppamento CEE");
    driver->key("Ctrl+D");
    // Made without naming a window, so it is compared with the card's own: if the list had not
    // opened, the driver would be on the card and the steps below would act on the wrong window.
    DialogDriver lookup(*driver);
    ASSERT_NE(lookup.window(), window.window());
    const int lines = lookup.maximum("LIST");
    EXPECT_GE(lines, 5);
    // Rows count from 1, so 0 can stand for "not found yet" and also ends the search at the first
    // match. The row is looked for by its text because its position depends on the rest of the
    // table.
    int chosen = 0;
    for (int row = 1; row <= lines && chosen == 0; ++row)
        if (testing::Matches(testing::Contains(testing::HasSubstr("A.1.A.1")))(lookup.row("LIST", row)))
            chosen = row;
    ASSERT_GT(chosen, 0);
    lookup.select_row("LIST", chosen);
    lookup.press("Accetta");
    // The choice made in the list must land in the field from which the list was opened.
    EXPECT_EQ(form.text("PCGC"), "A.1.A.1");
}

TEST_F(PresetChart, CtrlUpOpensTheTotalsAtTheLastRegistrationOnly) {
    const auto all = cards();
    const auto first_of = [&](AccountLevel level) {
        return std::ranges::find_if(all, [&](const auto& card) { return card.second.level == level; })->first;
    };
    DialogDriver sub_account = show(first_of(AccountLevel::SubAccount));
    FormDriver form(*driver, sub_account);
    sub_account.press("Modifica");
    // Checked after "Modifica", to show that opening the card for change is not enough to unlock
    // the totals.
    EXPECT_TRUE(form.is_protected("DAR0"));
    driver->key("Ctrl+Up");
    for (const char* field : {"PXPS", "PCPS", "DAR0", "AVE0", "DAT0"})
        EXPECT_FALSE(form.is_protected(field)) << field;
    // The balance stays locked because it follows from debit and credit; a typed one could
    // contradict them. DAR1 belongs to the other group of totals, which the key leaves alone.
    EXPECT_TRUE(form.is_protected("SAL0"));
    EXPECT_TRUE(form.is_protected("DAR1"));
    // The next card shown has them locked again.
    const auto next = std::ranges::find_if(all, [&](const auto& card) {
        return card.second.level == AccountLevel::SubAccount && card.first != first_of(AccountLevel::SubAccount);
    });
    // Opened while the first card is still unlocked, so a lock state kept in common between cards
    // would show here.
    DialogDriver next_window = show(next->first);
    EXPECT_TRUE(FormDriver(*driver, next_window).is_protected("DAR0"));
}

TEST_F(PresetChart, ACorrectedDebitIsStoredAndWhatWasPostedMeanwhileIsKept) {
    const auto all = cards();
    const auto found = std::ranges::find_if(all, code_is("01.01.001"));
    ASSERT_NE(found, all.end());
    const RecordId id = found->first;
    driver->call([&] {
        DBSKRecord card = found->second;
        card.totals[0].latest = {300_dec, 100_dec, {}, 200_dec};
        // These totals are consistent as well, 250 - 80 = 170, and differ from the latest ones, so
        // a correction written to the wrong group would be noticed.
        card.totals[0].carried_forward = {250_dec, 80_dec, {}, 170_dec};
        EXPECT_OK(db::put(card, id));
    });
    DialogDriver window = show(id);
    FormDriver form(*driver, window);
    window.press("Modifica");
    driver->key("Ctrl+Up");
    // A posting while the card is open for change takes no lock.
    driver->call([&] {
        DBSKRecord card;
        ASSERT_OK(db::read(card, id));
        card.totals[0].latest.credit = 130_dec;
        card.totals[0].latest.balance = 170_dec;
        EXPECT_OK(db::put(card, id));
    });
    form.enter("DAR0", "500");
    driver->key("Tab");
    window.press("Accetta");
    ASSERT_FALSE(driver->alert()) << driver->alert()->text;
    // The save must merge and not overwrite. The debit comes from the form (500), the credit from
    // the database (130), and the balance is worked out from the two: 500 - 130 = 370. Storing the
    // form's own figures would give 500 - 100 = 400 and lose the posting.
    driver->call([&] {
        DBSKRecord stored;
        ASSERT_OK(db::read(stored, id));
        EXPECT_EQ(stored.totals[0].latest.debit, Amount(500_dec)) << "the user's correction";
        EXPECT_EQ(stored.totals[0].latest.credit, Amount(130_dec)) << "what was posted meanwhile";
        EXPECT_EQ(stored.totals[0].latest.balance, Amount(370_dec));
        EXPECT_EQ(stored.totals[0].carried_forward.debit, Amount(250_dec));
        EXPECT_EQ(stored.totals[0].carried_forward.credit, Amount(80_dec));
    });
    // A newly opened window reads the card again, so the user too sees the merged balance and not
    // the one the first form had.
    DialogDriver again = show(id);
    EXPECT_EQ(FormDriver(*driver, again).text("SAL0"), "370,00");
}

TEST_F(PresetChart, TheNotesOfANewCardAreHeadedByWhatItsFormHolds) {
    const auto all = cards();
    DialogDriver window = show(all.front().first);
    // The card is never accepted in this test, so the title cannot come from the database: the
    // handler must take it from the fields being typed.
    window.press("Nuovo");
    FormDriver form(*driver, window);
    form.enter("Codice", "77");
    form.enter("Descrizione", "Conti d'appoggio");
    driver->key("Tab");
    driver->call([&] {
        ArchiveDesc& archive = *find_archive_desc("DBSK"_cc);
        std::array<std::uint8_t, 60> title{};
        // The title is a block of fixed width without a terminator. It starts filled with spaces,
        // and the view is built with an explicit size.
        title.fill(' ');
        EXPECT_OK(archive.handler(archive, ArchiveEvent::NotesTitle, {}, ByteSpan(title)));
        const std::string_view text(reinterpret_cast<const char*>(title.data()), title.size());
        // The code sits at the start, padded with spaces, and the description begins at position
        // 20.
        EXPECT_EQ(text.substr(0, 10), "77        ");
        EXPECT_EQ(text.substr(20, 16), "Conti d'appoggio");
    });
}

TEST_F(PresetChart, InThePreviousYearTheFormShowsAndStoresThatYearsFigures) {
    const auto all = cards();
    const auto found = std::ranges::find_if(all, code_is("01.01.001"));
    ASSERT_NE(found, all.end());
    const RecordId id = found->first;
    driver->call([&] {
        // The two years get different figures, so a form that read the wrong one would show 300,00
        // and not 50,00. The second value of `openings` is the opening balance, shown in PCPS.
        DBSKRecord card = found->second;
        card.totals[0].latest = {300_dec, 100_dec, {}, 200_dec};
        card.totals[1].latest = {50_dec, 20_dec, {}, 30_dec};
        card.openings[1] = {0_dec, 5_dec};
        EXPECT_OK(db::put(card, id));
        open_two_years();
        // Must be set before the window is opened, as the form is filled for the year of the
        // session.
        session().fiscal_year = FiscalYear::Previous;
    });
    DialogDriver window = show(id);
    FormDriver form(*driver, window);
    EXPECT_EQ(form.text("DAR0"), "50,00");
    EXPECT_EQ(form.text("PCPS"), "5,00");
    // The previous year has no year before it to show.
    EXPECT_EQ(form.text("PCEP"), "");
    // The previous year's own balance, 50 - 20 = 30, with nothing added from the current year's
    // 200.
    EXPECT_EQ(form.text("SAL0"), "30,00");
    window.press("Modifica");
    driver->key("Ctrl+Up");
    form.enter("DAR0", "70");
    driver->key("Tab");
    // The balance follows the corrected debit as soon as the field is left: 70 - 20 = 50.
    EXPECT_EQ(form.text("SAL0"), "50,00");
    // What the window writes; the database decides which of the posted figures it takes from it.
    driver->call([&] {
        ArchiveDesc& archive = *find_archive_desc("DBSK"_cc);
        ASSERT_OK(collect_record_form(archive, window.window(), window.dialog()));
        DBSKRecord stored;
        std::memcpy(&stored, archive.window.record.data(), sizeof stored);
        EXPECT_EQ(stored.totals[1].latest.debit, Amount(70_dec));
        EXPECT_EQ(stored.totals[1].latest.balance, Amount(50_dec));
        // The current year's debit must pass through the form untouched, although the form shows
        // no trace of it.
        EXPECT_EQ(stored.totals[0].latest.debit, Amount(300_dec));
        EXPECT_EQ(stored.openings[1].opening, Amount(5_dec));
    });
    window.press("Accetta");
    ASSERT_FALSE(driver->alert()) << driver->alert()->text;
    // After the save the correction is in the previous year alone: 70 and 50 there, with the
    // current year still at 300 and 200.
    driver->call([&] {
        DBSKRecord stored;
        ASSERT_OK(db::read(stored, id));
        EXPECT_EQ(stored.totals[1].latest.debit, Amount(70_dec));
        EXPECT_EQ(stored.totals[1].latest.balance, Amount(50_dec));
        EXPECT_EQ(stored.totals[0].latest.debit, Amount(300_dec));
        EXPECT_EQ(stored.totals[0].latest.balance, Amount(200_dec));
    });
}

} // namespace
