// The verbs for menus, keys, windows, alerts, files and time.

#include "framework/runtime/windows_1252.h"
#include "tests/driver/scenario.h"
#include "tests/scenarios/verbs/server_books.h"
#include "tests/support/sandbox.h"

#include <algorithm>

namespace {

using DriverAction = std::function<void(Driver& driver, const Words& words)>;

// Fits an action that needs only the driver to the form that a verb calls, which passes the
// workstation. The action is captured by copy, so the verb does not depend on the argument's
// lifetime.
Verb::Action driving(DriverAction action) {
    return [action](Workstation& station, const Words& words) { action(station.driver(), words); };
}

// The value paired with the word. The caller's values are all worked out before the search starts,
// so each of them must be valid to compute whichever word was given. An unknown word throws, with
// the names it could have been.
template <class Value>
Value choice_in(const std::string& word, std::initializer_list<std::pair<std::string_view, Value>> choices) {
    Words names;
    for (const auto& [name, value] : choices) {
        if (name == word)
            return value;
        names.emplace_back(name);
    }
    throw std::runtime_error('"' + word + "\" is none of: " + joined(names, ", "));
}

void expect_part(Driver& driver, const std::string& what, const std::string& whole, const std::string& part) {
    if (whole.find(part) == std::string::npos)
        driver.fail(what + " lacks \"" + part + "\"; it reads:\n" + whole);
}

/// One word is a code, unless a menu has it as its title; several are captions.
std::optional<FourCharCode> code_in(const Driver& driver, const Words& path) {
    // The menus are asked first, so a caption of four letters that a menu has as its title is
    // taken as a caption and not read as a code.
    if (path.size() != 1 || driver.menu_state(path))
        return std::nullopt;
    // A code counts bytes, and an accented letter takes two in UTF-8 but one in Windows-1252,
    // hence the conversion before the code is read.
    return code_from_text(from_utf8_lossy(path[0]));
}

void choose_command(Driver& driver, const Words& path) {
    if (const std::optional<FourCharCode> code = code_in(driver, path))
        driver.menu(*code);
    else
        driver.menu(path);
}

void expect_menu(Driver& driver, const Words& words) {
    const Words path(words.begin() + 1, words.end());
    const std::optional<FourCharCode> code = code_in(driver, path);
    const std::optional<MenuItemState> item = code ? driver.menu_state(*code) : driver.menu_state(path);
    // Every state is computed before one is chosen, so each tests the item before reading it. An
    // item that is not there satisfies "absent" alone: it counts neither as disabled nor as
    // unchecked.
    const bool holds = choice_in<bool>(words[0], {{"absent", !item},
                                                  {"enabled", item && item->enabled},
                                                  {"disabled", item && !item->enabled},
                                                  {"checked", item && item->checked},
                                                  {"unchecked", item && !item->checked}});
    if (!holds)
        driver.fail(joined(path, " > ") + " is not " + words[0]);
}

// The set is built anew from None on each call, so `hold Shift` after `hold Ctrl` passes Shift
// alone, and `hold` without names passes no key at all.
void hold_keys(Driver& driver, const Words& names) {
    using enum ModifierKeys;
    ModifierKeys keys = None;
    for (const std::string& name : names)
        keys |= choice_in<ModifierKeys>(name, {{"Ctrl", Control}, {"Shift", Shift}, {"Alt", Alt}});
    driver.hold(keys);
}

void strike_keys(Driver& driver, const Words& names) {
    for (const std::string& name : names)
        driver.key(name);
}

// Each part is looked for by itself, so their order in the alert does not matter. The code after
// the first test relies on fail() not returning, since it reads the alert.
void expect_alert(Driver& driver, const Words& parts) {
    const std::optional<AlertState> alert = driver.alert();
    if (!alert)
        driver.fail("no alert is open");
    for (const std::string& part : parts)
        expect_part(driver, "the alert", alert->text, part);
}

std::string shown_text(const Driver& driver) { return joined(driver.texts(driver.active_window())); }

// The window's texts are read again for each part, and the parts may stand in any order.
void expect_shown(Driver& driver, const Words& parts) {
    for (const std::string& part : parts)
        expect_part(driver, "the window", shown_text(driver), part);
}

void expect_not_shown(Driver& driver, const Words& words) {
    if (shown_text(driver).find(words[0]) != std::string::npos)
        driver.fail("the window shows \"" + words[0] + '"');
}

void expect_window(Driver& driver, const Words& words) {
    if (driver.window(words[0]) != WMGetActiveWindow())
        driver.fail("the active window is \"" + driver.title(driver.active_window()) + '"');
}

// Uses find_window() because here a window that is not found is the result wanted.
void expect_no_window(Driver& driver, const Words& words) {
    if (driver.find_window(words[0]))
        driver.fail("the window \"" + words[0] + "\" is open");
}

// The codes are compared as text, so the scenario must write 0 and not 00. A program that has not
// ended shows as "none yet", which differs from any number.
void expect_exit(Driver& driver, const Words& words) {
    const std::optional<int> code = driver.exit_code();
    expect_equal(driver, "the exit code", code ? std::to_string(*code) : "none yet", words[0]);
}

// Without parts this checks only that the file exists, which is how `expect file size` uses it.
void expect_file(Driver& driver, const Words& words) {
    if (!std::filesystem::exists(words[0]))
        driver.fail("there is no file " + words[0]);
    // The file's bytes are taken as Windows-1252 and turned to UTF-8, the encoding of the
    // scenario's words, before the search.
    for (const std::string& part : std::span(words).subspan(1))
        expect_part(driver, words[0], to_utf8(read_file(words[0])), part);
}

/// A databases.cnf that names the books by their file names them on the server in a run there.
void write_lines(Workstation& station, const Words& words) {
    // Only a file named exactly databases.cnf has its lines looked up on the server. The
    // replacement comes before the conversion to Windows-1252, so it works on the line as the
    // scenario wrote it. With no lines the content is empty.
    const std::filesystem::path path = words[0];
    std::string content;
    for (const std::string& line : std::span(words).subspan(1))
        content += from_utf8_lossy(path.filename() == "databases.cnf" ? with_server_books(station, path, line) : line) +
                   "\r\n";
    write_file(path, content);
}

// The words are joined first, so the date and the hour may come as two words or as one. All five
// numbers must be read: "31/12/2025" alone gives three and throws. The scenario writes the day
// first, while the driver takes the year first.
void set_clock(Driver& driver, const Words& words) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    if (std::sscanf(joined(words).c_str(), "%d/%d/%d %d:%d", &day, &month, &year, &hour, &minute) != 5)
        throw std::runtime_error("write the time as 31/12/2025 17:30");
    driver.set_clock(year, month, day, hour, minute);
}

// The clock goes forward in steps of one second rather than in one leap: `wait 3` calls advance()
// three times. Zero or less does nothing.
void wait_seconds(Driver& driver, const Words& words) {
    for (int second = number_in(words[0]); second > 0; --second)
        driver.advance(std::chrono::seconds(1));
}

void take_screenshot(Driver& driver, const Words& words) {
    // The name may hold folders, which are made as needed: "orders/new" goes to orders/new.png
    // under the screenshots folder. Without a second word the picture is of the frame.
    const std::filesystem::path path = build_path("screenshots") / (words[0] + ".png");
    std::filesystem::create_directories(path.parent_path());
    driver.screenshot(path, words.size() > 1 ? driver.window(words[1]) : WindowId::Frame);
}

Point point_in(const Words& words) { return {number_in(words[0]), number_in(words[1])}; }

// Each entry has the words that call the verb, its arguments and its action; brackets mark
// arguments that may be left out, dots those that may repeat. Most actions go through driving().
// write_lines stands without it because it needs the workstation to look up the server's books.
const Verb verbs[] = {
    {"menu", "CAPTION_OR_CODE...", driving(choose_command)},
    {"expect menu", "STATE CAPTION_OR_CODE...", driving(expect_menu)},

    {"type", "TEXT", driving([](Driver& driver, const Words& words) { driver.type(words[0]); })},
    {"key", "KEY...", driving(strike_keys)},
    {"hold", "[MODIFIER...]", driving(hold_keys)},
    {"click at", "X Y",
     driving([](Driver& driver, const Words& words) { driver.click(driver.active_window(), point_in(words)); })},

    {"activate", "WINDOW",
     driving([](Driver& driver, const Words& words) { driver.activate(driver.window(words[0])); })},
    {"close", "[WINDOW]", driving([](Driver& driver, const Words& words) {
         driver.close(words.empty() ? driver.active_window() : driver.window(words[0]));
     })},
    {"resize", "WIDTH HEIGHT", driving([](Driver& driver, const Words& words) {
         driver.resize(driver.active_window(), number_in(words[0]), number_in(words[1]));
     })},
    {"quit", "", driving([](Driver& driver, const Words&) { driver.close(WindowId::Frame); })},
    {"expect window", "WINDOW", driving(expect_window)},
    {"expect no window", "WINDOW", driving(expect_no_window)},
    {"expect shown", "TEXT...", driving(expect_shown)},
    {"expect not shown", "TEXT", driving(expect_not_shown)},
    {"expect exit", "CODE", driving(expect_exit)},
    {"screenshot", "NAME [WINDOW]", driving(take_screenshot)},

    {"expect alert", "TEXT...", driving(expect_alert)},
    {"answer", "BUTTON", driving([](Driver& driver, const Words& words) { driver.answer(words[0]); })},
    {"expect beeps", "COUNT", driving([](Driver& driver, const Words& words) {
         expect_equal(driver, "the number of beeps", std::to_string(driver.take_beeps()), words[0]);
     })},

    {"choose file", "PATH", driving([](Driver& driver, const Words& words) { driver.choose_file(words[0]); })},
    {"cancel file", "", driving([](Driver& driver, const Words&) { driver.cancel_file_dialog(); })},
    {"write file", "PATH [LINE...]", write_lines},
    {"expect file", "PATH [TEXT...]", driving(expect_file)},
    {"expect file size", "PATH BYTES", driving([](Driver& driver, const Words& words) {
         // Checks that the file is there before reading it. The size is that of the raw bytes,
         // before any conversion to UTF-8.
         expect_file(driver, {words[0]});
         expect_equal(driver, "the size of " + words[0], std::to_string(read_file(words[0]).size()), words[1]);
     })},

    {"clipboard", "TEXT", driving([](Driver& driver, const Words& words) { driver.set_clipboard(words[0]); })},
    {"expect clipboard", "TEXT", driving([](Driver& driver, const Words& words) {
         expect_equal(driver, "the clipboard", driver.clipboard(), words[0]);
     })},

    {"clock", "DD/MM/YYYY HH:MM", driving(set_clock)},
    {"wait", "SECONDS", driving(wait_seconds)},
    {"pause at flush", "COUNT",
     driving([](Driver& driver, const Words& words) { driver.pause_at_flush(number_in(words[0])); })},
};

} // namespace
