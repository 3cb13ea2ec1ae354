#include "tests/driver/random_walk.h"

#include "framework/runtime/text.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/menus/menu_bar.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace {

/// The command that ends the program: the walk would end with it.
constexpr FourCharCode quit_command = "QUIT"_cc;

// What the walk types. Every text is UTF-8 and has a counterpart in Windows-1252, so that a scenario can hold it; the
// characters that have none are typed alone, by `try type code point`.

constexpr std::string_view odd_texts[] = {
    "",
    " ",
    "     ",
    "Società Cooperativa a r.l.",
    "Perché però così più è già",
    "ÀÈÉÌÒÙ àèéìòù çñ ÄÖÜß",
    "€ ‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
    "\u0081\u008D\u008F\u0090\u009D",
    "ÿÿÿÿÿÿ",
    "\u00A0\u00AD°§£¥©®±µ¶·¿×÷",
    "12345678901",
    "00000000000000000000",
    "-1",
    "-0,00",
    "0",
    "1.234.567,89",
    "1,234,567.89",
    "12a,5",
    "1e308",
    "99999999999999999999999999",
    "-99999999999999999999999999",
    "3,14159265358979323846",
    ",",
    "--",
    "31/02/2025",
    "29/02/2025",
    "29/02/2024",
    "00/00/0000",
    "31122025",
    "32/13/2025",
    "1/1/1",
    "31/12/9999",
    "01/01/1900",
    "14/03/2025",
    "01012025",
    "100",
    "122,00",
    "1000",
    "C00001",
    "F00001",
    "001",
    "A",
    "*",
    "%",
    "?",
    "_",
    "'",
    "\"",
    "\\",
    "' OR '1'='1",
    "'; DROP TABLE facts; --",
    "$$$$$$",
    "../../../etc/passwd",
    "%s%s%s%n",
    "IT60X0542811101000000123456",
    "RSSMRA80A01H501U",
};

constexpr std::string_view pool[] = {
    "a", "b",  "z", "A", "Q", "Z", "0", "1", "5", "9", " ", " ", ".",  ",", "-",      "+",      "/",      "*",
    "'", "\"", "%", "&", "#", "@", "(", ")", ":", ";", "=", "?", "\\", "|", "<",      ">",      "[",      "]",
    "{", "}",  "~", "^", "`", "_", "$", "!", "à", "è", "é", "ì", "ò",  "ù", "À",      "É",      "ç",      "ñ",
    "ß", "°",  "§", "£", "€", "‚", "ƒ", "„", "…", "†", "‡", "ˆ", "‰",  "Š", "‹",      "Œ",      "Ž",      "‘",
    "’", "“",  "”", "•", "–", "—", "˜", "™", "š", "›", "œ", "ž", "Ÿ",  "ÿ", "\u00A0", "\u00AD", "\u0081", "\u009D"};

/// Some pasted texts hold what no key types.
constexpr std::string_view pasted_only[] = {"\t", "\n", "\r\n", "\x01", "\x1B", "\x7F"};

constexpr char32_t foreign_characters[] = {0x142, 0x3A9, 0x416, 0x4E2D, 0x200B, 0x2028, 0xFEFF, 0xFFFD, 0x1F600};

constexpr std::string_view key_names[] = {
    "Tab",   "Tab",  "Tab", "Return", "Return",   "Enter", "Escape", "Escape", "Backspace", "Delete",
    "Space", "Home", "End", "PageUp", "PageDown", "Left",  "Right",  "Up",     "Down",      "Down",
    "F4",    "F6",   "a",   "c",      "v",        "x",     "z",      "n",      "s",         "p",
    "f",     "1",    "*",   "+",      "-",        "/",     "."};

/// Names in the folder that the dialog shows, which stays the test's: a folder's name would take the dialog there.
constexpr std::string_view file_names[] = {"walk.txt", "walk", "Società €.txt", "", "cartella/assente.txt", "walk.pdf",
                                           "walk.csv", "   ",  "walk.txt.tmp"};

class Walker {
public:
    Walker(Workstation& station, const WalkSettings& settings)
        : station_(station), driver_(station.driver()), settings_(settings), random_(settings.seed) {}

    void run();

private:
    /// The words of a line, and how many of them name the verb.
    struct Step {
        Words words;
        std::size_t verb_words = 1;
    };

    std::size_t below(std::size_t count) { return count == 0 ? 0 : random_() % count; }
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }
    template <class Range>
    const auto& pick(const Range& range) {
        return *(std::begin(range) + below(std::size(range)));
    }

    Step next_step();
    Step answer_alert(const AlertState& alert);
    Step answer_file_dialog();
    Step answer_pop_up(const std::vector<MenuItemState>& entries);
    Step step_in_window();
    std::optional<Step> menu_command();
    std::optional<Step> fill_field(DialogObject& dialog);
    std::optional<Step> press_button(DialogObject& dialog);
    std::optional<Step> click_item(DialogObject& dialog, bool twice);
    std::optional<Step> activate_another();
    std::optional<Step> resize_window(WindowId window);
    Step key_step();
    std::string odd_text();
    std::string pasted_text();
    /// Keeps the words that the window shows, the codes, dates and amounts of the books among them: typed back into
    /// fields, they let entries and records through that odd text never would.
    void remember_words(WindowId window);

    void perform(const Step& step, int number);
    [[noreturn]] void fail(int number, const std::string& reason);

    Workstation& station_;
    Driver& driver_;
    const WalkSettings& settings_;
    std::mt19937_64 random_;
    std::ofstream replay_;
    std::optional<Step> pending_;
    std::vector<std::string> seen_words_;
};

bool shows(DialogObject& dialog, const DialogItem& item) {
    const DialogItem* parent = dialog.find(item.parent);
    return !item.is_hidden() && (!parent || shows(dialog, *parent));
}

std::string code_word(FourCharCode code) { return to_utf8(without_padding(code_to_text(code))); }

bool is_addressable(FourCharCode code) {
    const std::string text = code_to_text(code);
    return code != FourCharCode::None && text.front() != ' ' && text.find('\0') == std::string::npos;
}

/// The dialog of the active window, if it has one.
std::shared_ptr<DialogObject> active_dialog() {
    const WindowId window = WMGetActiveWindow();
    if (window == WindowId::None || !WMIsWindowVisible(window))
        return nullptr;
    DialogObject* dialog = WMGetWindowData(window).value_or(WindowData{}).user_value.get_if<DialogObject>();
    return dialog && !dialog->closed ? dialog->shared_from_this() : nullptr;
}

/// Whether the middle of a rectangle of the item shows in the window, so that a click reaches it.
bool is_in_view(DialogObject& dialog, const DialogItem& item, const Rect& rect) {
    const Rect in_window = WMItemRectToWindow(dialog, item.number, rect);
    return !in_window.is_empty() && WMGetClientRect(dialog.window).contains(in_window.center());
}

/// The commands that the menus offer now, but the one that ends the program.
std::vector<FourCharCode> offered_commands() {
    const MenuBar* bar = shell_globals().menu_bar.get();
    std::vector<FourCharCode> commands;
    if (!bar)
        return commands;
    for (const Menu& menu : bar->menus)
        for (const MenuItem& item : menu.items)
            if (item.code != menu_separator && item.sub_menu == 0 && item.code != quit_command &&
                is_addressable(item.code) && is_command_available(*bar, item.number))
                commands.push_back(item.code);
    return commands;
}

std::string number_word(std::int64_t number) { return std::to_string(number); }

std::string hex_word(char32_t code_point) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(code_point));
    return text;
}

void Walker::run() {
    std::filesystem::create_directories(settings_.replay.parent_path());
    replay_.open(settings_.replay, std::ios::trunc);
    replay_ << "# The steps of the walk with the seed " << settings_.seed << ", to replay it.\n";
    for (const std::string& line : settings_.opening)
        replay_ << line << '\n';
    std::fprintf(stderr, "walk %llu: its steps go to %s\n", static_cast<unsigned long long>(settings_.seed),
                 settings_.replay.c_str());
    for (int number = 1; number <= settings_.steps; ++number) {
        const bool checks = settings_.check_every > 0 && number % settings_.check_every == 0;
        if (checks && settings_.has_books && !settings_.has_books() && !driver_.alert() && !driver_.file_dialog() &&
            driver_.popup_entries().empty())
            perform({{"open", "books"}, 2}, number);
        std::optional<Step> step;
        try {
            step = checks ? Step{{"expect", "books", "clean"}, 3} : next_step();
        } catch (const std::exception& failure) {
            fail(number, failure.what());
        }
        perform(*step, number);
        if (driver_.exit_code()) {
            if (*driver_.exit_code() != 0)
                fail(number, "the program has ended with code " + std::to_string(*driver_.exit_code()));
            std::fprintf(stderr, "walk %llu: the program ended at step %d\n",
                         static_cast<unsigned long long>(settings_.seed), number);
            return;
        }
    }
    // What is in front is answered, so that the checks and the end find the program waiting in its windows.
    int number = settings_.steps;
    for (int left = 20; left > 0 && !driver_.exit_code(); --left) {
        if (const std::optional<AlertState> alert = driver_.alert(); alert && !alert->buttons.empty())
            perform({{"answer", alert->buttons.back()}}, ++number);
        else if (alert)
            perform({{"try", "key", "Escape"}, 2}, ++number);
        else if (driver_.file_dialog())
            perform({{"cancel", "file"}, 2}, ++number);
        else if (!driver_.popup_entries().empty())
            perform({{"try", "key", "Escape"}, 2}, ++number);
        else
            break;
    }
    perform({{"expect", "books", "clean"}, 3}, ++number);
}

void Walker::perform(const Step& step, int number) {
    replay_ << scenario_line(step.words, step.verb_words) << '\n' << std::flush;
    try {
        bind_verb(step.words)(station_);
    } catch (const std::exception& failure) {
        fail(number, failure.what());
    }
}

void Walker::fail(int number, const std::string& reason) {
    replay_.close();
    // A short walk's scenario is printed whole; a long one's stays in its file.
    constexpr int printed_lines = 500;
    if (number <= printed_lines) {
        std::ifstream replay(settings_.replay);
        std::fprintf(stderr, "the scenario that replays the walk:\n%s\n",
                     std::string(std::istreambuf_iterator<char>(replay), {}).c_str());
    }
    throw std::runtime_error("the walk with the seed " + std::to_string(settings_.seed) + " failed at its step " +
                             std::to_string(number) + ": " + reason +
                             "\nthe scenario that replays it: " + settings_.replay.string());
}

Walker::Step Walker::next_step() {
    if (pending_)
        return *std::exchange(pending_, std::nullopt);
    if (const std::optional<AlertState> alert = driver_.alert())
        return answer_alert(*alert);
    if (driver_.file_dialog())
        return answer_file_dialog();
    if (const std::vector<MenuItemState> entries = driver_.popup_entries(); !entries.empty())
        return answer_pop_up(entries);
    return step_in_window();
}

Walker::Step Walker::answer_alert(const AlertState& alert) {
    if (alert.buttons.empty() || chance(10))
        return {{"try", "key",
                 std::string(pick(std::initializer_list<std::string_view>{"Escape", "Return", "Tab", "Space"}))},
                2};
    return {{"answer", pick(alert.buttons)}};
}

Walker::Step Walker::answer_file_dialog() {
    if (chance(40))
        return {{"cancel", "file"}, 2};
    return {{"choose", "file", std::string(pick(file_names))}, 2};
}

Walker::Step Walker::answer_pop_up(const std::vector<MenuItemState>& entries) {
    std::vector<std::string> enabled;
    for (const MenuItemState& entry : entries)
        if (entry.enabled)
            enabled.push_back(entry.text);
    if (enabled.empty() || chance(10))
        return {{"try", "key", "Escape"}, 2};
    return {{"choose", "entry", pick(enabled)}, 2};
}

Walker::Step Walker::step_in_window() {
    const std::shared_ptr<DialogObject> dialog = active_dialog();
    // The step that fails on it, so that the replay fails there too.
    if (is_stuck(driver_))
        return {{"expect", "a", "way", "out"}, 4};
    for (;;) {
        const std::size_t roll = below(100);
        std::optional<Step> step;
        if (roll < (dialog ? 10 : 45))
            step = menu_command();
        else if (!dialog && roll < 70)
            step = key_step();
        else if (!dialog && roll < 80)
            step = activate_another();
        else if (!dialog && roll < 90 && WMGetActiveWindow() != WindowId::None)
            step = Step{{"close"}};
        else if (!dialog)
            step = Step{{"wait", "1"}};
        else if (roll < 34)
            step = fill_field(*dialog);
        else if (roll < 48)
            step = press_button(*dialog);
        else if (roll < 58)
            step = click_item(*dialog, false);
        else if (roll < 61)
            step = click_item(*dialog, true);
        else if (roll < 75)
            step = key_step();
        else if (roll < 81)
            step = Step{{"try", "type", odd_text()}, 2};
        else if (roll < 83)
            step = Step{{"try", "type", "code", "point", hex_word(pick(foreign_characters))}, 4};
        else if (roll < 86) {
            step = Step{{"clipboard", pasted_text()}};
            pending_ = Step{{"try", "key", "Ctrl+v"}, 2};
        } else if (roll < 90)
            step = Step{{"close"}};
        else if (roll < 93)
            step = activate_another();
        else if (roll < 95)
            step = resize_window(dialog->window);
        else if (roll < 97) {
            const Rect client = WMGetClientRect(dialog->window);
            step = Step{{"wheel", "at", number_word(client.left + below(std::max(client.width(), 1))),
                         number_word(client.top + below(std::max(client.height(), 1))),
                         number_word(static_cast<int>(below(7)) - 3)},
                        2};
        } else
            step = Step{{"wait", number_word(1 + below(3))}};
        if (step)
            return *step;
    }
}

std::optional<Walker::Step> Walker::menu_command() {
    const std::vector<FourCharCode> commands = offered_commands();
    if (commands.empty())
        return std::nullopt;
    return Step{{"try", "menu", code_word(pick(commands))}, 2};
}

std::optional<Walker::Step> Walker::fill_field(DialogObject& dialog) {
    struct Field {
        std::string code;
        int row;
    };
    std::vector<Field> fields;
    for (DialogItem& item : dialog.items) {
        if (item.def.kind != ItemKindNumber::Form || !shows(dialog, item))
            continue;
        FormView* view = WMGetFormView(dialog, item.number);
        if (!view)
            continue;
        for (const SlotReading& slot : view->read())
            if (is_addressable(slot.code) && (!slot.is_protected || chance(10)) && is_in_view(dialog, item, slot.rect))
                fields.push_back({code_word(slot.code), (slot.field - 1) / std::max(view->fields_per_row(), 1) + 1});
    }
    if (fields.empty())
        return std::nullopt;
    const Field& field = pick(fields);
    remember_words(dialog.window);
    const std::string text = !seen_words_.empty() && chance(30) ? seen_words_[below(seen_words_.size())] : odd_text();
    if (field.row > 1)
        return Step{{"try", "fill", "row", number_word(field.row), field.code, text}, 4};
    return Step{{"try", "fill", field.code, text}, 2};
}

std::optional<Walker::Step> Walker::press_button(DialogObject& dialog) {
    std::vector<Step> presses;
    for (DialogItem& item : dialog.items) {
        if (item.def.kind != ItemKindNumber::Buttons || !shows(dialog, item) || item.is_disabled() ||
            !is_addressable(item.code))
            continue;
        for (const ItemPart& part : item.kind->read().parts) {
            if (!part.enabled || !is_in_view(dialog, item, part.rect))
                continue;
            if (part.caption.empty())
                presses.push_back({{"press", code_word(item.code)}});
            else
                presses.push_back({{"press", code_word(item.code), to_utf8(part.caption)}});
        }
    }
    if (presses.empty())
        return std::nullopt;
    return pick(presses);
}

std::optional<Walker::Step> Walker::click_item(DialogObject& dialog, bool twice) {
    std::vector<Point> points;
    for (DialogItem& item : dialog.items) {
        if (!shows(dialog, item) || item.def.kind == ItemKindNumber::Null)
            continue;
        std::vector<Rect> rects{item.body()};
        for (const ItemPart& part : item.kind->read().parts)
            if (!part.rect.is_empty())
                rects.push_back(part.rect);
        for (const Rect& rect : rects)
            if (is_in_view(dialog, item, rect))
                points.push_back(WMItemRectToWindow(dialog, item.number, rect).center());
    }
    if (points.empty())
        return std::nullopt;
    const Point where = pick(points);
    if (twice)
        return Step{{"try", "double", "click", "at", number_word(where.x), number_word(where.y)}, 4};
    return Step{{"click", "at", number_word(where.x), number_word(where.y)}, 2};
}

std::optional<Walker::Step> Walker::activate_another() {
    std::vector<std::string> titles;
    const std::vector<std::string> all = driver_.titles();
    for (const WindowId window : driver_.windows()) {
        const std::string title = driver_.title(window);
        if (window != WMGetActiveWindow() && !title.empty() && std::ranges::count(all, title) == 1 &&
            !has(WMGetWindowFlags(window), WindowFlags::Floating))
            titles.push_back(title);
    }
    if (titles.empty())
        return std::nullopt;
    return Step{{"activate", pick(titles)}};
}

std::optional<Walker::Step> Walker::resize_window(WindowId window) {
    if (!has(WMGetWindowFlags(window), WindowFlags::Resizable))
        return std::nullopt;
    return Step{{"resize", number_word(40 + below(1300)), number_word(30 + below(700))}};
}

Walker::Step Walker::key_step() {
    std::string name(pick(key_names));
    const MenuBar* bar = shell_globals().menu_bar.get();
    const MenuLocation quit = bar ? MNFindItem(*bar, quit_command) : MenuLocation();
    std::string modifiers;
    if (chance(15))
        modifiers += "Ctrl+";
    if (chance(15))
        modifiers += "Shift+";
    if (chance(4) && name != "F4")
        modifiers += "Alt+";
    const bool quits = quit.item && modifiers.starts_with("Ctrl+") && name.size() == 1 &&
                       std::tolower(static_cast<unsigned char>(quit.item->shortcut)) == name[0];
    return {{"try", "key", quits ? name : modifiers + name}, 2};
}

std::string Walker::odd_text() {
    const std::size_t kind = below(10);
    if (kind < 5)
        return std::string(pick(odd_texts));
    std::string text;
    const std::size_t length = kind < 9 ? 1 + below(40) : 200 + below(800);
    while (text.size() < length)
        text += pick(pool);
    return text;
}

void Walker::remember_words(WindowId window) {
    constexpr std::size_t kept_words = 400;
    for (const std::string& text : driver_.texts(window)) {
        std::size_t at = 0;
        while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
            // The cells of a list are drawn as one text, parted by runs of blanks.
            const std::size_t end = text.find("  ", at);
            std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end;
            word.erase(word.find_last_not_of(' ') + 1);
            if (word.empty() || word.size() > 40 || std::ranges::find(seen_words_, word) != seen_words_.end())
                continue;
            if (seen_words_.size() < kept_words)
                seen_words_.push_back(std::move(word));
            else
                seen_words_[below(kept_words)] = std::move(word);
        }
    }
}

std::string Walker::pasted_text() {
    std::string text = odd_text();
    for (std::size_t count = below(3); count > 0; --count)
        text.insert(below(text.size() + 1), pick(pasted_only));
    // A character split by the insertion is mended by the lossy conversion when the line is written.
    return to_utf8(from_utf8_lossy(text));
}

} // namespace

bool is_stuck(const Driver& driver) { return driver.windows().empty() && offered_commands().empty(); }

void random_walk(Workstation& station, const WalkSettings& settings) { Walker(station, settings).run(); }
