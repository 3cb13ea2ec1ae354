/*
 * Changes entries of a form's colour table and checks both the value handed back and the pixels
 * that reach the screen. Colours are set inside the window's port, as its procedures would do it,
 * and then read from the middle of the fields. A field counts as shown in its colours when the
 * background holds most of its pixels and the text colour appears among them.
 */
#include "framework/platform/graphics/style.h"
#include "framework/ui/graphics/colors.h"
#include "tests/framework/ui/forms/form_fixture.h"
#include "tests/support/sandbox.h"

#include <filesystem>

namespace {

class Colors : public FormFixture {
protected:
    // Opened while the fixture is constructed, so each test begins with a new form and unchanged
    // colours.
    FormDriver form = open(windows::page);

    /// The pixels inside the field, clear of its frame.
    std::vector<Color> pixels_of(std::string_view label) {
        Rect rect;
        for (const SlotReading& slot : form.view().read())
            if (slot.label == label)
                rect = slot.rect;
        // The slot's rectangle supplies only the size; the position in the window comes from here.
        const Point middle = form.reach(label);
        std::vector<Color> pixels;
        // Three pixels are left out at each side: a height of 20 gives 14 rows, from 7 above the
        // middle to 6 below it.
        for (int y = middle.y - rect.height() / 2 + 3; y < middle.y + rect.height() / 2 - 3; ++y)
            for (int x = middle.x - rect.width() / 2 + 3; x < middle.x + rect.width() / 2 - 3; ++x)
                pixels.push_back(driver.pixel(form.window().window(), {x, y}));
        return pixels;
    }
    /// Most of the field shows its background, and some of it its text.
    bool shows(std::string_view label, std::optional<Color> text, Color back) {
        const std::vector<Color> pixels = pixels_of(label);
        const auto count = [&](Color color) { return std::ranges::count(pixels, color); };
        // The background needs more than half of the pixels, the text colour a single exact match.
        // Without a text colour only the background counts.
        return 2 * count(back) > std::ssize(pixels) && (!text || count(*text) > 0);
    }
    // An empty `color` changes nothing and only reads the entry into `old`.
    ErrorCode set(int entry, std::optional<Color> color, Color* old = nullptr) {
        ErrorCode result = ok;
        // As the window's procedures call it, in the window's port.
        driver.call([&] {
            const PortScope port(form.window().window());
            result = FMSetColor(form.view(), entry, color, old);
        });
        return result;
    }
};

TEST_F(Colors, EntriesUpTo14ChangeAndGiveTheirOldColour) {
    Color old{};
    ASSERT_OK(set(0, {}, &old));
    EXPECT_EQ(old, system_color(SystemColor::Text)) << "fields keep the system's look";
    ASSERT_OK(set(7, {}, &old));
    EXPECT_EQ(old, system_color(SystemColor::Field));
    ASSERT_OK(set(11, {}, &old));
    EXPECT_EQ(old, GXGetColor(ColorNumber::MediumGrey));

    for (const int entry : {-1, 15, 16, 255}) {
        // Set to a known colour so that a refused call which wrote to `old` would show.
        old = black_color;
        EXPECT_EQ(set(entry, white_color, &old), ER_PARAM) << entry;
        EXPECT_EQ(old, black_color) << entry;
    }
    ASSERT_OK(set(14, GXGetColor(ColorNumber::Yellow), &old));
    EXPECT_EQ(old, white_color);
    ASSERT_OK(set(14, GXGetColor(ColorNumber::Blue), &old));
    EXPECT_EQ(old, GXGetColor(ColorNumber::Yellow));
    ASSERT_OK(set(14, {}, &old));
    // The second read still gives blue, so the first did not reset the entry.
    ASSERT_OK(set(14, {}, &old));
    EXPECT_EQ(old, GXGetColor(ColorNumber::Blue)) << "none only reads";
}

TEST_F(Colors, AChangedEntryReachesTheFieldsThatNameIt) {
    const Color field = system_color(SystemColor::Field);
    const Color text = system_color(SystemColor::Text);
    const Color grey = GXGetColor(ColorNumber::MediumGrey);
    const Color blue = GXGetColor(ColorNumber::Blue);
    form.enter("Codice", "WWW");
    form.enter("Importo", "888");
    // Moves the editing away from the two filled fields, so that they are checked as closed ones.
    form.click("Ragione sociale");
    EXPECT_TRUE(shows("Codice", text, field));
    EXPECT_TRUE(shows("Importo", blue, grey)) << "a slot of its own entries";
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/form-colors-default.png").string(), form.window().window());

    const Color yellow = GXGetColor(ColorNumber::Yellow);
    const Color red = GXGetColor(ColorNumber::Red);
    // Entries 0 and 7 are the text and background of the ordinary fields; "Importo" names others
    // and must stay as it is.
    ASSERT_OK(set(0, red));
    ASSERT_OK(set(7, yellow));
    EXPECT_TRUE(shows("Codice", red, yellow));
    // Nothing was typed here, so there is no text colour to look for.
    EXPECT_TRUE(shows("Ragione sociale", {}, yellow)) << "the open field as well";
    EXPECT_TRUE(shows("Importo", blue, grey));
    form.click("Codice");
    EXPECT_TRUE(shows("Codice", red, yellow)) << "and the field opened after";

    const Color green = GXGetColor(ColorNumber::Green);
    ASSERT_OK(set(11, green));
    EXPECT_TRUE(shows("Importo", blue, green));
    driver.screenshot(build_path("screenshots/form-colors-changed.png").string(), form.window().window());
}

} // namespace
