// The payee that a supplier's data make: its code, its link, what it copies and what it leaves blank.
#include "app/ledger/payees/payees.h"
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
