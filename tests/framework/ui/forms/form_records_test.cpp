// A form's record is reached only as the struct of its own form, or of a form whose fields it begins with; any other
// struct gets nothing, and the program hears of the fault.
#include "framework/runtime/error_report.h"
#include "framework/ui/forms/form_view.h"
#include "tests/framework/ui/forms/resources/forms.h"
#include "tests/framework/ui/forms/resources/resources.h"
#include "tests/support/testing.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class FormRecords : public testing::Test {
protected:
    FormRecords() {
        register_forms_resources();
        previous_ = set_error_reporter([this](ErrorCode code, FourCharCode tag, std::string_view text, Severity) {
            EXPECT_EQ(code, ER_REALITY_CHECK);
            EXPECT_EQ(tag, "FORM"_cc);
            reported.emplace_back(text);
        });
    }
    ~FormRecords() override { set_error_reporter(std::move(previous_)); }

    static std::unique_ptr<FormView> view_of(int form) {
        const FormDef* def = FMGetFormDef(form);
        EXPECT_NE(def, nullptr) << form;
        return std::make_unique<FormView>(*def, nullptr, WindowId::None, FourCharCode::None, FieldProc{});
    }

    std::vector<std::string> reported;

private:
    ErrorReporter previous_;
};

TEST_F(FormRecords, AStructReadsItsOwnFormAndAFormThatBeginsWithItsFields) {
    const std::unique_ptr<FormView> page = view_of(forms::demo_page);
    ASSERT_EQ(page->form<DemoPageForm>(), static_cast<void*>(page->record().data()));
    EXPECT_TRUE(page->shows<DemoPageForm>());
    EXPECT_FALSE(page->shows<DemoHeadForm>());
    // The head's two fields are the page's first two, in the same places.
    DemoHeadForm* head = page->form<DemoHeadForm>();
    ASSERT_NE(head, nullptr);
    head->code = "C00001";
    EXPECT_EQ(page->form<DemoPageForm>()->code, Text<6>("C00001"));

    FieldCall call{*page, page->record()};
    EXPECT_NE(call.form<const DemoPageForm>(), nullptr);
    EXPECT_TRUE(reported.empty()) << reported.front();
}

TEST_F(FormRecords, AStructOfAnotherFormGetsNothingAndIsReported) {
    const std::unique_ptr<FormView> page = view_of(forms::demo_page);
    const std::unique_ptr<FormView> head = view_of(forms::demo_head);
    // Of the same size, with the fields in other places: the fault that a size check alone lets through.
    static_assert(sizeof(DemoTwinForm) == sizeof(DemoHeadForm));
    EXPECT_EQ(head->form<DemoTwinForm>(), nullptr);
    const FieldCall call{*head, head->record()};
    EXPECT_EQ(call.form<DemoTwinForm>(), nullptr);
    // A struct longer than the record would read past it.
    EXPECT_EQ(head->form<DemoPageForm>(), nullptr);
    EXPECT_EQ(page->form<DemoRowsForm>(), nullptr);
    // Bytes that the caller says are of a form: the struct must be that form's.
    EXPECT_EQ(FMFormRecord<DemoHeadForm>(head->record(), forms::demo_twin), nullptr);

    ASSERT_EQ(reported.size(), 5u);
    EXPECT_EQ(reported[0], "Reality Check: the record of form 30010 (46 bytes) read as form 30011 (46 bytes)");
}

} // namespace
