// Customer editions read some labels of two forms differently; every other form keeps its own.
#include "app/shell/form_labels.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/app_resources.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/forms/form_def.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/windows/windows.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

namespace {

// Passes label texts through the relabelling of three forms under different program options. The
// fixture registers the forms, opens a view on each in one window, and a test hands a text to the
// view of its choice and compares what comes back. The options sit in the program's shared
// preferences, which a test changes as it goes and the destructor puts back to their defaults, so
// that the next test does not inherit them.
class FormLabels : public testing::Test {
protected:
    FormLabels() {
        for (const int number : {107, 238, 239})
            register_app_resource(number, FormDef{.name = "Prova"});
        driver.call([this] {
            window = WMNewWindow({20, 40, 440, 340}, "Prova", NewWindowFlags::Visible, "TEST"_cc,
                                 [](WindowId, const WindowData&, WindowEvent, Arg, Arg) { return 0; });
            // The order here gives the index that the tests use: 0 is form 107, 1 is 238, 2 is
            // 239.
            for (const int number : {107, 238, 239})
                views.push_back(FMNewFormView(window, *FMGetFormDef(number), {}));
        });
    }
    ~FormLabels() override {
        driver.call([this] {
            for (std::shared_ptr<FormView>& view : views)
                FMDisposeFormView(view);
            WMDisposeWindow(window);
        });
        program_prefs() = default_program_prefs();
    }

    /// The label as the form draws it: documents, other, articles.
    std::string drawn(int view, std::string_view label) {
        std::string text(label);
        // The text is changed in place; a label with no other reading comes back as it went in.
        relabel_form_label(*views[static_cast<std::size_t>(view)], text);
        return text;
    }

    Driver driver;
    WindowId window = WindowId::None;
    std::vector<std::shared_ptr<FormView>> views;
};

TEST_F(FormLabels, EachOptionRenamesTheLabelsOfItsFormKeepingTheirLength) {
    EXPECT_EQ(drawn(2, "Larghezza (cm)"), "Larghezza (cm)");

    program_prefs().feature_flags = feature::customer_labels;
    // Blanks make up the length: nine letters and five blanks for the fourteen characters of the
    // old label.
    EXPECT_EQ(drawn(2, "Larghezza (cm)"), "Vol.Inner     ");
    // The accented letter is a single byte here, so both labels count ten.
    EXPECT_EQ(drawn(2, "Profondit\xe0"), "Qta Master");
    EXPECT_EQ(drawn(2, "Codice VuvoZivi"), "Barcode Master ");
    EXPECT_EQ(drawn(1, "Larghezza"), "Larghezza");
    EXPECT_EQ(drawn(0, "Ticket"), "Ticket");

    // The first option stays on, so the last check shows that the new one leaves form 239's
    // "Ticket" alone.
    program_prefs().client_flags = customer_edition_flag;
    EXPECT_EQ(drawn(0, "Esito Positivo 2?"), "Rich.Collaudo?   ");
    EXPECT_EQ(drawn(0, "Esito Positivo?"), "Sospeso?       ");
    EXPECT_EQ(drawn(0, "Ticket"), "TelRef");
    EXPECT_EQ(drawn(0, "Note"), "Note");
    EXPECT_EQ(drawn(2, "Ticket"), "Ticket");
}

} // namespace
