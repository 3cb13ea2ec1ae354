// The bank branches as the customers' window and the reports reach them: a free code for a new branch, the branch
// that an IBAN names, the IBAN dialog, and the credit left on a company bank account.
#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/banks/company_banks.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/rules/codes.h"
#include "resources/resources.h"
#include "tests/app/support/sub_dialog_test.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <filesystem>

namespace {

/// Two branches share ABI and CAB in two countries; the codes near B00042 and the last ones are taken.
constexpr std::string_view branches =
    R"(DBBA code=B00042 description="Banca di Alba" abi=05428 cab=11101 iban_country=IT
DBBA code=SMB001 description="Banca di San Marino" abi=05428 cab=11101 iban_country=SM
DBBA code=B00043 description="Banca di Alba - Ag. 2" abi=05428 cab=11102 iban_country=IT
DBBA code=B0004Z description="Banca Zeta" abi=03069 cab=09606 iban_country=IT
DBBA code=B0009Z description="Banca Nove" abi=03069 cab=09607 iban_country=IT
DBBA code=BZZZZZ description="Banca Ultima" abi=01005 cab=03200 iban_country=IT
)";

TEST(NextFreeBankCode, RaisesTheLastCharacterBelowZAndLeavesTheOnesAfterIt) {
    const TestCompany company(branches);
    DBBARecord accented;
    accented.code = "B0004\xC0";
    ASSERT_OK(db::append(accented));
    const struct {
        std::string_view proposed;
        bool found;
        std::string_view code;
    } cases[] = {
        {"B00041", true, "B00041"},                                    // free: kept
        {"B00042", true, "B00044"},                                    // B00043 is taken too
        {"B0004Z", true, "B0005Z"},                                    // the last character stays "Z"
        {"B0009Z", true, "B000:Z"},                                    // after "9" comes ":" in character order
        {"BZZZZZ", false, "BZZZZZ"}, {"B0004\xC0", true, "B0005\xC0"}, // an accented capital is past "Z"
    };
    for (const auto& test : cases) {
        Text<6> code(test.proposed);
        EXPECT_EQ(next_free_bank_code(code), test.found) << test.proposed;
        EXPECT_EQ(code.view(), test.code) << test.proposed;
    }
}

TEST(FindBankOfIban, MatchesAbiCabAndCountryOfAWholeIban) {
    const TestCompany company(branches);
    const struct {
        std::string_view iban;
        std::string_view branch; ///< empty when none is found
    } cases[] = {
        {"IT60X0542811101000000123456", "B00042"},
        {"SM60X0542811101000000123456", "SMB001"},
        {"IT60X0542811102000000123456", "B00043"},
        {"FR60X0542811101000000123456", ""},        // same ABI and CAB, another country
        {"IT60X0542811103000000123456", ""},        // a CAB that no branch of the ABI has
        {"IT60X054281110100000012345", ""},         // 26 characters are never looked for
        {"IT60X0542811101000000123456 ", "B00042"}, // trailing blanks do not count
        {"IT60X0100503200000000123456", "BZZZZZ"},  // the ABI's first branch in the key
        {"", ""},
    };
    for (const auto& test : cases) {
        DBBARecord found;
        found.code = "KEEP";
        EXPECT_EQ(find_bank_of_iban(test.iban, found), !test.branch.empty()) << test.iban;
        EXPECT_EQ(found.code.trimmed(), test.branch.empty() ? "KEEP" : test.branch) << test.iban;
    }
}

TEST(CompanyBankAccount, BuildsTheCinAndTheIbanFromItsParts) {
    const struct {
        std::string_view abi, cab, account, check_digits;
        char cin;
        bool iban_passes;
    } cases[] = {
        {"03069", "09606", "000000012345", "67", 'P', true},
        {"03069", "09606", "000000012346", "67", 'Q', true},
        {"03069", "09606", "000000012345", "00", 'P', true}, // the check digits are not looked at
        {"03069", "09606", "12345", "67", ' ', false},       // the blanks of a short account have no letter
        {"", "", "", "", ' ', false},
    };
    for (const auto& test : cases) {
        IbanParts parts{.country = "IT",
                        .check_digits = test.check_digits,
                        .abi = test.abi,
                        .cab = test.cab,
                        .account = test.account};
        const char cin = compute_cin_letter(bank_coordinates(parts));
        EXPECT_EQ(cin, test.cin) << test.account;
        const std::string letter(1, cin);
        parts.cin = letter;
        const std::string iban = compose_iban(parts);
        EXPECT_EQ(iban.size(), 27u);
        EXPECT_EQ(check_iban(iban), test.iban_passes) << iban;
    }
    EXPECT_EQ(compose_iban({.country = "IT",
                            .check_digits = "67",
                            .cin = "P",
                            .abi = "03069 ",
                            .cab = "09606",
                            .account = "000000012345XXXXXXXX"}),
              "IT67P0306909606000000012345");
}

TEST(CompanyBankAccount, AvailableCreditIsGrantedLessUsedInEachCurrencyAtItsDecimals) {
    const TestCompany company;
    const CompanyRules rules = company_rules();
    // Lire first, with no decimals; euro second, with two.
    const struct {
        AmountPair granted, used, available;
    } cases[] = {
        {{1936270_dec, 1000.00_dec}, {2323524_dec, 1200.00_dec}, {-387254_dec, -200.00_dec}},
        {{9681350_dec, 5000.00_dec}, {2421307_dec, 1250.50_dec}, {7260043_dec, 3749.50_dec}},
        {{}, {}, {}},
    };
    for (const auto& test : cases) {
        const AmountPair available = available_credit(rules, test.granted, test.used);
        EXPECT_EQ(available.first, test.available.first);
        EXPECT_EQ(available.second, test.available.second);
    }
}

TEST(PrintedBranch, FillsTheBandsFieldsOfAKnownBranchAndLeavesTheBandOtherwise) {
    const TestCompany company(branches);
    // A branch stored without a code is no bank of the customers that have none.
    DBBARecord uncoded;
    uncoded.description = "Senza codice";
    ASSERT_OK(db::append(uncoded));
    const std::array<FormField, 2> fields{{{.id = "BADE"_cc, .type = FieldType::Text, .size = 40, .offset = 0},
                                           {.id = "BAAB"_cc, .type = FieldType::Text, .size = 6, .offset = 40}}};
    Text<46> band("unchanged");
    for (const std::string_view code : {"NONE", ""}) {
        prn_fill_dbba_fields(Text<6>(code), RecordDescriptor(fields, writable_bytes_of(band)));
        EXPECT_EQ(band.trimmed(), "unchanged") << code;
    }
    prn_fill_dbba_fields(Text<6>("B00042"), RecordDescriptor(fields, writable_bytes_of(band)));
    EXPECT_EQ(band.view(), std::string("Banca di Alba") + std::string(27, ' ') + "05428 ");
}

ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

class IbanDialog : public SubDialogTest {
protected:
    IbanDialog() : SubDialogTest("DBCF"_cc, branches) {
        driver.call([] { must(open_data_dictionary()); });
    }
    ~IbanDialog() override { close_data_dictionary(); }

    DialogDriver open(std::string_view proposed) {
        driver.call([&] { EXPECT_OK(open_iban_dialog(owner, result, Text<6>(proposed))); });
        return DialogDriver(driver);
    }

    /// The IBAN typed and left, as the user does.
    void type_iban(FormDriver& form, std::string_view iban) {
        form.enter("IBAN", iban);
        driver.key("Tab");
    }

    std::shared_ptr<IbanDialogRecord> result = std::make_shared<IbanDialogRecord>();
    Driver driver{dialog_main_proc(registered_procedures())};
};

TEST_F(IbanDialog, ProposesAFreeCodeAndTakesTheBranchThatTheIbanNames) {
    DialogDriver dialog = open("B00042");
    FormDriver form(driver, dialog);
    // B00042 and B00043 are taken.
    EXPECT_EQ(form.text("BACD"), "B00044");
    EXPECT_EQ(form.text("BADE"), "Banca B00044");
    EXPECT_FALSE(dialog.is_enabled("Accetta"));

    type_iban(form, "SM60X0542811101000000123456");
    EXPECT_EQ(form.text("BACD"), "SMB001");
    EXPECT_EQ(form.text("BADE"), "Banca di San Marino");
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/iban-dialog.png").string(), dialog.window()); // for looking at
    // An IBAN that names no branch proposes a new one again, from the code shown.
    type_iban(form, "IT60X0542811103000000123456");
    EXPECT_EQ(form.text("BACD"), "SMB002");
    EXPECT_EQ(form.text("BADE"), "Banca SMB002");
    // "Accetta" with the caret still in the IBAN looks it up first.
    form.enter("IBAN", "IT60X0542811101000000123456");
    dialog.press("Accetta");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogConfirmed, "IBAN"_cc}}));
    EXPECT_TRUE(has(owner.flags, ArchiveFlags::ChangedBySubDialog));
    EXPECT_EQ(result->iban.trimmed(), "IT60X0542811101000000123456");
    EXPECT_EQ(result->bank_code.trimmed(), "B00042");
    EXPECT_EQ(result->description.trimmed(), "Banca di Alba");
}

TEST_F(IbanDialog, AShortIbanProposesANewBranchAndAnnullaChangesNothing) {
    DialogDriver dialog = open("B00050");
    FormDriver form(driver, dialog);
    EXPECT_EQ(form.text("BACD"), "B00050");
    type_iban(form, "IT60X054281110100000012345");
    EXPECT_EQ(form.text("BACD"), "B00050");
    EXPECT_EQ(form.text("BADE"), "Banca B00050");
    dialog.press("Annulla");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogCancelled, "IBAN"_cc}}));
    EXPECT_FALSE(has(owner.flags, ArchiveFlags::ChangedBySubDialog));
    EXPECT_TRUE(result->bank_code.is_blank());
}

} // namespace
