// The payee that a supplier's data make: its code, its link, what it copies and what it leaves blank.
#include "app/archives/archive_windows.h"
#include "app/ledger/payees/payees.h"
#include "database/database.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

namespace {

DBCFRecord studio() {
    DBCFRecord supplier{};
    supplier.code = "F00007";
    supplier.name = "Studio Bianchi";
    supplier.name_2 = "Associati";
    supplier.address = "Via Verdi 3";
    supplier.town = "Brescia";
    supplier.postcode = "25121";
    supplier.province = "BS";
    supplier.iso_country = IsoCountry::FR;
    supplier.vat_number = "01234567890";
    supplier.is_natural_person = YesNo::Yes;
    supplier.tax_code = "BNCLRA70A01B157X";
    supplier.telephone = "030 1234567 - 030 7654321 - 335 1234567";
    supplier.fax = "030 7654321 - 030 1111111";
    supplier.bank = "B00042";
    supplier.bank_account = "00000012345678901234";
    // What a payee has no place for.
    supplier.email = "studio@bianchi.it";
    supplier.foreign_state = "Z110";
    return supplier;
}

TEST(PayeeOfSupplier, TakesTheSuppliersDataCutToItsFieldsAndLeavesTheRestBlank) {
    const DBPERecord payee = payee_for_supplier(studio());
    EXPECT_EQ(payee.code, Text<6>("P00007"));
    EXPECT_EQ(payee.supplier, Text<6>("F00007"));
    EXPECT_EQ(payee.name, Text<40>("Studio Bianchi"));
    EXPECT_EQ(payee.first_name, Text<40>("Associati"));
    EXPECT_EQ(payee.address, Text<40>("Via Verdi 3"));
    EXPECT_EQ(payee.town, Text<40>("Brescia"));
    EXPECT_EQ(payee.postcode, Text<6>("25121"));
    EXPECT_EQ(payee.province, Text<2>("BS"));
    EXPECT_EQ(payee.iso_country.get(), IsoCountry::FR);
    EXPECT_EQ(payee.vat_number, Text<12>("01234567890"));
    EXPECT_EQ(payee.is_natural_person.get(), YesNo::Yes);
    EXPECT_EQ(payee.tax_code, Text<16>("BNCLRA70A01B157X"));
    EXPECT_EQ(payee.telephone, Text<30>("030 1234567 - 030 7654321 - 33"));
    EXPECT_EQ(payee.fax, Text<20>("030 7654321 - 030 11"));
    EXPECT_EQ(payee.bank, Text<6>("B00042"));
    EXPECT_EQ(payee.bank_account, Text<16>("0000001234567890"));
    EXPECT_EQ(payee.lives_abroad.get(), YesNo::No);
    EXPECT_EQ(payee.certification.get(), 1);

    // The rest is as a new record clears it: the foreign state is the payee's own, never the supplier's.
    EXPECT_TRUE(payee.foreign_state.is_blank());
    EXPECT_TRUE(payee.foreign_state_code.is_blank());
    EXPECT_TRUE(payee.title.is_blank());
    EXPECT_TRUE(payee.fee_causal.is_blank());
    EXPECT_FALSE(payee.birth_date.is_set());
    EXPECT_EQ(payee.head.number.get(), 0);
}

} // namespace

namespace {

/// A code field that names a payee opens it by its code, as the customers' field of the payee does: the payees have
/// no command of their own.
class PayeeByCode : public EmptyArchiveProgram {};

TEST_F(PayeeByCode, ACodeOpensThePayeesWindowOnItAndAnUnknownCodeOpensNothing) {
    driver.call([] {
        DBPERecord payee = payee_for_supplier(studio());
        ASSERT_OK(db::append(payee));
    });
    int shown = 0;
    int unknown = 0;
    driver.call([&] {
        unknown = open_archive_record_by_key("DBPE"_cc, 1, bytes_of(std::string_view("P00099")));
        shown = open_archive_record_by_key("DBPE"_cc, 1, bytes_of(std::string_view("P00007")));
    });
    EXPECT_NE(unknown, -1);
    ASSERT_EQ(shown, -1);
    const ArchiveDesc* archive = find_archive_desc("DBPE"_cc);
    ASSERT_NE(archive, nullptr);
    const DialogDriver window(driver, SHMemberEntry(archive->record_window)->window);
    const FormDriver form(driver, window);
    EXPECT_EQ(form.text("PECD"), "P00007");
    EXPECT_EQ(form.text("PECO"), "Studio Bianchi");
}

} // namespace
