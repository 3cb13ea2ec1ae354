// The verbs that work the items of the active window. An ITEM is a code, a label or a title.
#include "tests/driver/dialog_driver.h"
#include "tests/driver/scenario.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

using DialogAction = std::function<void(DialogDriver& dialog, const Words& words)>;
using ItemReader = std::function<std::string(DialogDriver& dialog, const std::string& name)>;

Verb::Action on_dialog(DialogAction action) {
    return [action](Workstation& station, const Words& words) {
        DialogDriver dialog(station.driver());
        action(dialog, words);
    };
}

/// `ITEM EXPECTED`
Verb::Action compare(ItemReader read) {
    return [read](Workstation& station, const Words& words) {
        DialogDriver dialog(station.driver());
        expect_equal(station.driver(), words[0], read(dialog, words[0]), words[1]);
    };
}

/// `NAME...`
Verb::Action require(bool (DialogDriver::*state)(std::string_view) const, bool wanted, std::string otherwise) {
    return [=](Workstation& station, const Words& names) {
        const DialogDriver dialog(station.driver());
        for (const std::string& name : names)
            if ((dialog.*state)(name) != wanted)
                station.driver().fail(name + " is " + otherwise);
    };
}

const Verb press("press", "[ITEM] CAPTION", on_dialog([](DialogDriver& dialog, const Words& words) {
                     if (words.size() == 1)
                         dialog.press(words[0]);
                     else
                         dialog.press(words[0], words[1]);
                 }));
const Verb choose("choose", "ITEM ENTRY",
                  on_dialog([](DialogDriver& dialog, const Words& words) { dialog.choose(words[0], words[1]); }));
const Verb enter("enter", "FIELD TEXT",
                 on_dialog([](DialogDriver& dialog, const Words& words) { dialog.enter(words[0], words[1]); }));
/// A row by its number, or the first whose drawn texts hold one equal to the word: a list whose rows move as entries
/// are added elsewhere is named by what it shows.
int row_of(DialogDriver& dialog, const std::string& item, const std::string& word) {
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word.front())))
        return number_in(word);
    for (int row = 1; row <= dialog.maximum(item); ++row) {
        const std::vector<std::string> cells = dialog.row(item, row);
        if (std::ranges::any_of(cells, [&](const std::string& cell) { return bare_caption(cell) == word; }))
            return row;
    }
    throw std::runtime_error(item + " has no row \"" + word + '"');
}

const Verb select_row("select row", "ITEM ROW|TEXT", on_dialog([](DialogDriver& dialog, const Words& words) {
                          dialog.select_row(words[0], row_of(dialog, words[0], words[1]));
                      }));
const Verb open_row("open row", "ITEM ROW", on_dialog([](DialogDriver& dialog, const Words& words) {
                        dialog.open_row(words[0], number_in(words[1]));
                    }));

const Verb expect_item("expect item", "ITEM TEXT",
                       compare([](DialogDriver& dialog, const std::string& name) { return dialog.text(name); }));
const Verb expect_value("expect value", "ITEM NUMBER", compare([](DialogDriver& dialog, const std::string& name) {
                            return std::to_string(dialog.value(name));
                        }));
const Verb expect_rows("expect rows", "ITEM COUNT", compare([](DialogDriver& dialog, const std::string& name) {
                           return std::to_string(dialog.maximum(name));
                       }));
const Verb expect_gauge("expect gauge", "ITEM VALUE/MAXIMUM",
                        compare([](DialogDriver& dialog, const std::string& name) {
                            return std::to_string(dialog.value(name)) + "/" + std::to_string(dialog.maximum(name));
                        }));
/// The cells of a row drawn as one text, as an archive's list draws its columns: the parts between runs of blanks.
Words cells_of(const Words& drawn) {
    if (drawn.size() != 1)
        return drawn;
    Words cells;
    const std::string& text = drawn.front();
    std::size_t at = text.find_first_not_of(' ');
    while (at != std::string::npos) {
        const std::size_t end = text.find("  ", at);
        std::string cell = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        cell.erase(cell.find_last_not_of(' ') + 1);
        cells.push_back(std::move(cell));
        at = end == std::string::npos ? end : text.find_first_not_of(' ', end);
    }
    return cells;
}

const Verb expect_row("expect row", "ITEM ROW TEXT...", [](Workstation& station, const Words& words) {
    const Words cells = cells_of(DialogDriver(station.driver()).row(words[0], number_in(words[1])));
    expect_equal(station.driver(), "row " + words[1], joined(cells, " | "),
                 joined({words.begin() + 2, words.end()}, " | "));
});
/// With a caption, the button of the group that has the focus ring.
const Verb expect_focus("expect focus", "CODE [BUTTON]", [](Workstation& station, const Words& words) {
    const DialogDriver dialog(station.driver());
    expect_equal(station.driver(), "the focus", dialog.focus(), words.at(0));
    if (words.size() > 1)
        expect_equal(station.driver(), "the button with the focus", dialog.focused_button(), words[1]);
});

const Verb expect_visible("expect visible", "NAME...", require(&DialogDriver::is_visible, true, "hidden"));
const Verb expect_hidden("expect hidden", "NAME...", require(&DialogDriver::is_visible, false, "visible"));
const Verb expect_enabled("expect enabled", "NAME...", require(&DialogDriver::is_enabled, true, "disabled"));
const Verb expect_disabled("expect disabled", "NAME...", require(&DialogDriver::is_enabled, false, "enabled"));
const Verb expect_checked("expect checked", "CAPTION...", require(&DialogDriver::is_checked, true, "not checked"));
const Verb expect_unchecked("expect unchecked", "CAPTION...", require(&DialogDriver::is_checked, false, "checked"));
/// The active window has no item of that code at all, hidden or shown.
const Verb expect_no_item("expect no item", "CODE", [](Workstation& station, const Words& words) {
    for (const DialogItem& item : DialogDriver(station.driver()).dialog().items)
        if (item.code == code_from_text(words.at(0)))
            station.driver().fail("the window has the item \"" + words[0] + "\"");
});

/// An item that stands no lower than that many pixels from the top of the window's client area, as one does that
/// hidden items above it leave no room for.
const Verb expect_item_top("expect item top", "ITEM PIXELS", [](Workstation& station, const Words& words) {
    DialogDriver dialog(station.driver());
    const int top = dialog.item(words.at(0)).rect.top;
    if (top > std::stoi(words.at(1)))
        station.driver().fail(words[0] + " stands " + std::to_string(top) + " pixels from the top");
});

} // namespace
