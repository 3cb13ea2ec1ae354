// What the login takes for the session besides the records it reads: the workstation's cash register.
#include "app/shell/program_prefs.h"
#include "app/shell/session.h"
#include "database/database.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <cstring>

namespace {

TEST(Session, TheCashRegisterOfTheWorkstationOrOneMadeFromTheFixedCodes) {
    TestCompany company;
    company.change([](CompanyFixedData& fixed) {
        fixed.counter_customer = "C00099";
        fixed.counter_sale_causal = "VB";
    });
    TBMFRecord till;
    till.code = "0003";
    till.description = "Cassa 3";
    till.counter_customer = "C00003";
    ASSERT_OK(db::append(till));

    load_fiscal_register(3);
    EXPECT_EQ(session().fiscal_meter.description, "Cassa 3");
    EXPECT_EQ(get_fiscal_register_number(), 3);

    std::memcpy(program_prefs().fiscal_register.data(), "0003", 4);
    load_fiscal_register(0);
    EXPECT_EQ(session().fiscal_meter.counter_customer, "C00003");

    // A register that is not in the table sells at the counter as the fixed codes say.
    load_fiscal_register(7);
    EXPECT_EQ(session().fiscal_meter.code, "1");
    EXPECT_EQ(session().fiscal_meter.counter_customer, "C00099");
    EXPECT_EQ(session().fiscal_meter.counter_sale_causal, "VB");
    EXPECT_EQ(get_fiscal_register_number(), 1);
    program_prefs() = default_program_prefs();
}

} // namespace
