// The prints of the VAT returns: a periodic return and a yearly communication print with their taxpayer and figures.
#include "app/fiscal/vat_models/vat_models.h"
#include "app/ledger/procedures/vat_communication.h"
#include "database/database.h"
#include "framework/runtime/files/folders.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using testing::HasSubstr;

class VatModelsProgram : public testing::Test {
protected:
    // The driver is declared last in the class, but as a member it is built before this body runs,
    // so it can be used here.
    VatModelsProgram() { start_on_preset_archive(driver); }

    // The program gives its folder in its own form of path, which must be turned into a native one
    // before the test can open the file.
    std::filesystem::path list_file() const {
        std::string path;
        must(native_path(program_folder(), path));
        return std::filesystem::path(path) / "modello.txt";
    }

    // The write runs inside the driver's call, and the number it assigns comes back through the
    // pointer. The prints later find the return by that number.
    std::int32_t store(const TBDPRecord& model) {
        std::int32_t number = 0;
        driver.call([&] { must(write_vat_model_record(model, &number)); });
        return number;
    }

    Driver driver{moxal_main_proc};
};

TEST_F(VatModelsProgram, EachReturnPrintsItsTaxpayerAndItsFigures) {
    TBDPRecord periodic{};
    periodic.kind = VatReturnKind::Periodic;
    periodic.name = Text<60>("Ferramenta Alfa Srl");
    periodic.tax_code = Text<16>("01234567890");
    periodic.year = 2025;
    periodic.month = 1;
    // The figures agree with each other: 2200 payable less 880 deducted leaves a debit of 1320.
    periodic.vat_payable = 2200_dec;
    periodic.vat_deducted = 880_dec;
    periodic.period_debit = 1320_dec;
    periodic.amount_to_pay = 1320_dec;
    const std::int32_t first = store(periodic);

    TBDPRecord yearly{};
    yearly.kind = VatReturnKind::Yearly;
    yearly.name = Text<60>("Ferramenta Alfa Srl");
    yearly.year = 2025;
    yearly.activity_code = Text<10>("46.74.1");
    yearly.sales = 10000_dec;
    yearly.exempt_sales = 500_dec;
    yearly.vat_payable = 2200_dec;
    yearly.period_debit = 1320_dec;
    const std::int32_t second = store(yearly);
    // The numbers must differ, since each print is given nothing but a number to tell the two
    // returns apart.
    ASSERT_NE(first, second);

    // Both prints have the same signature, so a plain function pointer lets one loop serve them.
    struct Case {
        std::int32_t number;
        PrintOutcome (*print)(std::int32_t, const std::string&);
        std::vector<std::string> wanted;
    };
    const Case cases[] = {
        {first,
         print_vat_settlements_communication,
         {"Ferramenta Alfa Srl", "01234567890", "2025", "2.200,00", "880,00", "1.320,00"}},
        {second, print_vat_communication, {"Ferramenta Alfa Srl", "46.74.1", "10.000,00", "500,00", "1.320,00"}},
    };
    for (const Case& c : cases) {
        // Starting from a refusal means that a print which never sets the outcome fails the check
        // below.
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = c.print(c.number, list_file().string()); });
        ASSERT_EQ(outcome, PrintOutcome::Completed);
        // Read only after a completed print. The amounts are expected in Italian form, 2200 as
        // 2.200,00.
        const std::string text = read_file(list_file());
        for (const std::string& wanted : c.wanted)
            EXPECT_THAT(text, HasSubstr(wanted)) << c.number;
    }
}

} // namespace
