// The window of the batch fulfilment opens what to generate only with "Genera:", and the type and the transport's
// start only for fiscal documents.
#include "app/orders/batch_fulfilment/batch_fulfilment.h"
#include "app/procedures.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "resources/resources.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

namespace {

// Opens the batch fulfilment window by its command and presses its controls one after another,
// checking after each step which fields are protected. The steps build on each other: generation
// is switched on first, then a single document type is chosen, then the target changes to stock
// movements. The fixture prepares the forms and the dictionary that the window needs.
ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

class BatchFulfilmentWindow : public testing::Test {
protected:
    BatchFulfilmentWindow() {
        driver.call([] {
            FMInit(field_form_application, field_form_expression_hook);
            must(open_data_dictionary());
        });
    }
    ~BatchFulfilmentWindow() override {
        // Closed through the driver, which is still alive while the destructor's body runs.
        driver.call([] { close_data_dictionary(); });
    }

    TestCompany company;
    Driver driver{dialog_main_proc(registered_procedures())};
};

TEST_F(BatchFulfilmentWindow, MovementsTakeNeitherADocumentTypeNorATransportStart) {
    driver.call([] {
        register_batch_fulfilment();
        run_command("EVAS"_cc);
    });
    DialogDriver window(driver);
    FormDriver form(driver, window);
    for (const char* field : {"DEVA", "DITR", "OITR", "DFTX"})
        EXPECT_TRUE(form.is_protected(field)) << field << " without Genera:";
    window.press("GENE", "Genera:");
    EXPECT_FALSE(form.is_protected("DEVA"));
    EXPECT_FALSE(form.is_protected("DITR"));
    EXPECT_FALSE(form.is_protected("OITR"));
    EXPECT_TRUE(form.is_protected("DFTX")) << "every type";
    window.press("WHDF", "Solo il Tipo");
    EXPECT_FALSE(form.is_protected("DFTX"));
    // Puts the caret in a field that the next choice protects, so that the check at the end can
    // see it move elsewhere.
    form.click("OITR");
    window.press("WHDC", "Mov. di Magazzino");
    EXPECT_FALSE(form.is_protected("DEVA"));
    for (const char* field : {"DITR", "OITR", "DFTX"})
        EXPECT_TRUE(form.is_protected(field)) << field << " for movements";
    EXPECT_NE(form.current(), "OITR") << "the caret leaves a field that closes";
    window.press("Annulla");
}

} // namespace
