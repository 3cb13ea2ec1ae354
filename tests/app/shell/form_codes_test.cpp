// The customer or supplier that a journal row is about: its debit account when that is one, else its credit account.
#include "app/shell/form_codes.h"
#include "framework/runtime/app_resources.h"
#include "framework/ui/forms/form_def.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/windows/windows.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <cstring>

namespace {

// Checks how the customer or supplier code is read from a form's record of three journal rows,
// each with a debit and a credit account. The fixture opens a view on a made-up list form and
// writes the accounts straight into the view's record. The tests then make a field current and ask
// for the code. Calls on windows and views go through the driver, except the one that reads at a
// fixed place.
constexpr FormField row_fields[] = {
    {"RNDA"_cc, FieldType::Text, 10, 0},
    {"RNAV"_cc, FieldType::Text, 10, 10},
};
constexpr FieldFormat row_formats[] = {FieldFormat(10), FieldFormat(10)};
constexpr FormSlotDef row_slots[] = {
    {.label = "C/Dare", .input_length = 10, .display_length = 10, .visible_length = 10},
    {.label = "C/Avere", .column = 1, .input_length = 10, .display_length = 10, .visible_length = 10},
};

class FormCodes : public testing::Test {
protected:
    FormCodes() {
        register_app_resource(9901, FormDef{.name = "Righe",
                                            .flags = FormFlags::ListForm,
                                            .record_size = 3 * 74,
                                            .data_rows = 3,
                                            .visible_rows = 3,
                                            .row_size = 74,
                                            .fields = row_fields,
                                            .formats = row_formats,
                                            .slots = row_slots});
        driver.call([this] {
            window = WMNewWindow({20, 40, 440, 340}, "Prova", NewWindowFlags::Visible, "TEST"_cc,
                                 [](WindowId, const WindowData&, WindowEvent, Arg, Arg) { return 0; });
            view = FMNewFormView(window, *FMGetFormDef(9901), {});
            // Debit first, then credit: row 0 has its party in debit, row 1 in credit, row 2 in
            // neither.
            const char* accounts[3][2] = {{"C00012", "05.01.001"}, {"05.01.001", "F00077"}, {"05.01.001", "30.01.001"}};
            for (std::size_t row = 0; row < 3; ++row)
                for (std::size_t code = 0; code < 2; ++code) {
                    char* at = reinterpret_cast<char*>(view->record().data()) + row * 74 + code * 10;
                    // The copy below brings no terminator, so the blanks fill the field:
                    // "05.01.001" has nine characters and keeps one blank at its end.
                    std::memset(at, ' ', 10);
                    std::memcpy(at, accounts[row][code], std::strlen(accounts[row][code]));
                }
        });
    }
    ~FormCodes() override {
        driver.call([this] {
            FMDisposeFormView(view);
            WMDisposeWindow(window);
        });
    }

    /// In the field of that row, from 0.
    ErrorCode code_of_row(int row, Text<6>& code) {
        ErrorCode found = ok;
        driver.call([&] {
            (void)view->leave(-1);
            (void)FMEnterForm(*view, row * 2);
            found = get_form_cf_code(*view, PartyPlace::EntryRow, code);
        });
        return found;
    }

    Driver driver;
    WindowId window = WindowId::None;
    std::shared_ptr<FormView> view;
};

TEST_F(FormCodes, TheRowOfTheCurrentFieldNamesItsCustomerOrSupplier) {
    Text<6> code("XXXXXX");
    ASSERT_OK(code_of_row(0, code));
    EXPECT_EQ(code, "C00012");
    ASSERT_OK(code_of_row(1, code));
    EXPECT_EQ(code, "F00077");
    // Two accounts: nothing, and the code stays.
    EXPECT_EQ(code_of_row(2, code), ErrorCode(-1));
    EXPECT_EQ(code, "F00077");
    // Row 2 is still the current one, yet this place reads row 0: its credit account starts at
    // byte 10, and byte 14 begins the last six of "05.01.001 ".
    ASSERT_OK(get_form_cf_code(*view, PartyPlace::At14, code));
    // The last six characters of the first row's credit account.
    EXPECT_EQ(code, "1.001 ");
}

} // namespace
