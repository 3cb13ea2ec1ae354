#include "tests/driver/random_walk.h"

#include "framework/runtime/dates.h"
#include "framework/runtime/text.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/forms/form_def.h"
#include "framework/ui/menus/menu_bar.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>

namespace {

/// The command that ends the program: the walk would end with it.
constexpr FourCharCode quit_command = "QUIT"_cc;

/// Commands that the walk leaves alone. "Scollega Partite" takes the open items of a period off the journal on
/// purpose, after a warning, and the check of the books would then find the entries that it unlinked. "Configura
/// Azienda" changes the currency and the decimals in which the year's books are kept, which the entries already made
/// do not follow: the check of the balances would then round them to the new decimals. "Azzeramenti" of the warehouse
/// and "Azzeramenti Contabili" empty the articles' stock totals and the accounts' progressives on purpose, after a
/// warning, and the checks would then find them apart from the movements and the journal.
constexpr FourCharCode left_alone[] = {quit_command, "UPAP"_cc, "XAZI"_cc, "AZZM"_cc, "AZZC"_cc};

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
    "f",     "1",    "2",   "*",      "+",        "-",     "/",      "."};

/// Names in the folder that the dialog shows, which stays the test's: a folder's name would take the dialog there.
constexpr std::string_view file_names[] = {"walk.txt", "walk", "Società €.txt", "", "cartella/assente.txt", "walk.pdf",
                                           "walk.csv", "   ",  "walk.txt.tmp"};

// What a user types who means it: names, places and addresses that the checks take.

constexpr std::string_view names[] = {"Ferramenta Rossi",   "Studio Bianchi",  "Mobili Verdi",   "Trasporti Neri",
                                      "Panificio Esposito", "Edilizia Romano", "Ottica Colombo", "Bar Ricci"};
constexpr std::string_view postcodes[] = {"20121", "00184", "10121", "40121", "80133", "50123", "30121"};
constexpr std::string_view provinces[] = {"MI", "RM", "TO", "BO", "NA", "FI", "VE"};

/// Eleven digits whose last is the check digit of an Italian VAT number.
std::string vat_number(std::mt19937_64& random) {
    std::string digits;
    int sum = 0;
    for (int place = 0; place < 10; ++place) {
        const int digit = static_cast<int>(random() % 10);
        digits += static_cast<char>('0' + digit);
        sum += place % 2 == 0 ? digit : (2 * digit > 9 ? 2 * digit - 9 : 2 * digit);
    }
    return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool label_has(std::string_view label, std::string_view word) {
    std::string lower;
    for (const char c : label)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}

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

    /// A record filled as a user fills it: the fields of the active window in their order, most of them with a value
    /// that their lookup or check takes, and then the button that stores it.
    struct Filling {
        struct Field {
            int item = 0;
            int index = 0; ///< in the form, from 0
            std::string code;
            int row = 1;
            /// A coded field or an amount that a row of a list cannot do without, typed as one who means it.
            bool needed = false;
            /// An amount on one side of a row, which takes the record's amount so that the sides balance.
            bool balances = false;
            /// A field of a row below those filled that still holds what was typed before: it is emptied.
            bool clears = false;
        };
        WindowId window = WindowId::None;
        std::vector<Field> fields;
        std::size_t next = 0;
    };
    std::optional<Step> start_filling(DialogObject& dialog);
    /// The open field, which a message sent the user back to, given a value that it takes or emptied.
    std::optional<Step> correct_field(DialogObject& dialog);
    std::optional<Step> go_on_filling(DialogObject& dialog);
    std::optional<Step> save_step(DialogObject& dialog);
    std::optional<std::string> plausible_text(FormView& view, int index, bool balances = false);
    std::string amount_text(std::int64_t cents, int decimals) const;
    std::string shaped_code(DialogObject& dialog, int length);
    /// The code with other digits in its last part.
    std::string with_new_digits(std::string code);
    /// The fields of one row of a list form that a user fills, in the form's order.
    std::vector<Filling::Field> row_to_fill(FormView& view, const std::vector<Filling::Field>& row);

    /// What the walk has learnt of a field of a window: the values that it took and those that it refused, so that a
    /// walk soon types the causal that fits the page and leaves alone a field that refuses whatever it is given.
    struct FieldMemory {
        std::vector<std::string> taken;
        std::vector<std::string> refused;
        int typed = 0;
        int refusals = 0;
    };
    /// A field as the walk remembers it: the window's title, the form and the field's code.
    std::string field_key(const FormView& view, int index) const;
    /// How willing the walk is to fill a field that a record can do without, in percent: less, the more it refused.
    int willingness(const std::string& key) const;
    /// What the walk typed into a field; only a plausible text is one to type again once the field took it.
    void typed_into(const std::string& key, const std::string& text, bool plausible);
    void remember_taken(const std::string& key);
    void remember_refused(const std::string& key);

    void perform(const Step& step, int number);
    /// The program is in the middle of a long operation with its progress in front: its "Annulla" is clicked, once.
    void cancel_long_run(int number);
    [[noreturn]] void fail(int number, const std::string& reason);

    Workstation& station_;
    Driver& driver_;
    const WalkSettings& settings_;
    std::mt19937_64 random_;
    std::ofstream replay_;
    std::optional<Step> pending_;
    std::vector<std::string> seen_words_;
    std::optional<Filling> filling_;
    /// The window in which a filling begins at the next step, once its button has shown an empty record.
    WindowId fill_next_ = WindowId::None;
    /// Whether the empty record gets another page first, as a journal entry of another type does.
    bool choose_page_ = false;
    bool correcting_ = false;
    /// The corrections since the filling began.
    int corrections_ = 0;
    /// The amount that the amounts of the record filled last take most often, so that its sides can balance.
    std::int64_t cents_ = 0;
    std::map<std::string, FieldMemory> memory_;
    /// How many times the walk took each menu command.
    std::map<FourCharCode, int> commands_taken_;
    /// The text that the walk typed last into each field, by its key, and whether it was a plausible one.
    std::map<std::string, std::pair<std::string, bool>> typed_;
    /// The field that the filling typed into last: its check runs when the caret leaves it.
    std::string last_filled_;
    /// The field whose check ran in the step just taken: with no message in front after it, it took its value.
    std::string checked_;
    /// The window whose record the step just taken stored, when nothing came up: a user who types a batch of
    /// entries goes on with the next one.
    WindowId saved_in_ = WindowId::None;
    WindowId fill_again_ = WindowId::None;
    /// The window that was active at the last step in a window, and how many steps in a row it was.
    WindowId staying_in_ = WindowId::None;
    int steps_staying_ = 0;
};

bool shows(DialogObject& dialog, const DialogItem& item) {
    const DialogItem* parent = dialog.find(item.parent);
    return !item.is_hidden() && (!parent || shows(dialog, *parent));
}

/// The gauge that the dialog shows, if it shows one: the progress of a long operation.
DialogItem* shown_gauge(DialogObject& dialog) {
    const auto gauge = std::ranges::find_if(dialog.items, [&](const DialogItem& item) {
        return item.def.kind == ItemKindNumber::Gauge && shows(dialog, item);
    });
    return gauge == dialog.items.end() ? nullptr : &*gauge;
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

/// The commands that the menus offer now, but those that the walk leaves alone; of the first menu alone, if asked.
std::vector<FourCharCode> offered_commands(bool first_menu_only = false) {
    const MenuBar* bar = shell_globals().menu_bar.get();
    std::vector<FourCharCode> commands;
    if (!bar)
        return commands;
    for (const Menu& menu : bar->menus)
        for (const MenuItem& item :
             first_menu_only&&& menu != &bar->menus.front() ? std::span<const MenuItem>() : std::span(menu.items))
            if (item.code != menu_separator && item.sub_menu == 0 &&
                std::ranges::find(left_alone, item.code) == std::end(left_alone) && is_addressable(item.code) &&
                is_command_available(*bar, item.number))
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
    // Before the first step, so that the walk's numbers stay those of the seed.
    perform({{"pause", "long", "runs", "after", number_word(seconds_before_cancelling)}, 4}, 0);
    for (int number = 1; number <= settings_.steps; ++number) {
        cancel_long_run(number);
        const bool checks = settings_.check_every > 0 && number % settings_.check_every == 0;
        if (checks && settings_.has_books && !settings_.has_books() && !driver_.alert() && !driver_.file_dialog() &&
            !driver_.menu_open())
            perform({{"open", "books"}, 2}, number);
        // The books are checked with the program waiting for input, not half-way through an operation.
        if (checks)
            cancel_long_run(number);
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
        cancel_long_run(number);
        if (const std::optional<AlertState> alert = driver_.alert(); alert && !alert->buttons.empty())
            perform({{"try", "answer", alert->buttons.back()}, 2}, ++number);
        else if (alert)
            perform({{"try", "key", "Escape"}, 2}, ++number);
        else if (driver_.file_dialog())
            perform({{"cancel", "file"}, 2}, ++number);
        else if (driver_.menu_open())
            perform({{"try", "key", "Escape"}, 2}, ++number);
        else
            break;
    }
    cancel_long_run(number);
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

void Walker::cancel_long_run(int number) {
    if (!driver_.is_paused())
        return;
    replay_ << "# The step has kept the program busy for " << seconds_before_cancelling
            << " seconds: its progress is cancelled.\n";
    std::fprintf(stderr, "walk %llu: step %d kept the program busy for %d seconds; its progress is cancelled\n",
                 static_cast<unsigned long long>(settings_.seed), number, seconds_before_cancelling);
    perform({{"cancel", "long", "run"}, 3}, number);
    if (driver_.is_paused())
        fail(number, "the program did not come back to wait for input, though its progress was cancelled");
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
    if (const std::string checked = std::exchange(checked_, {}); !checked.empty() && !driver_.alert())
        remember_taken(checked);
    if (const WindowId saved = std::exchange(saved_in_, WindowId::None); saved != WindowId::None && !driver_.alert())
        fill_again_ = chance(60) ? saved : WindowId::None;
    if (const std::optional<AlertState> alert = driver_.alert()) {
        // What the program said stays in the replay, for whoever reads it.
        std::string said = alert->text.substr(0, 200);
        std::ranges::replace(said, '\n', ' ');
        replay_ << "# " << to_utf8(from_utf8_lossy(said)) << '\n';
        return answer_alert(*alert);
    }
    if (driver_.file_dialog())
        return answer_file_dialog();
    // A pop-up whose entries are all separators offers nothing to choose, and Escape closes it.
    if (driver_.menu_open())
        return answer_pop_up(driver_.popup_entries());
    return step_in_window();
}

Walker::Step Walker::answer_alert(const AlertState& alert) {
    if (alert.buttons.empty() || chance(10))
        return {{"try", "key",
                 std::string(pick(std::initializer_list<std::string_view>{"Escape", "Return", "Tab", "Space"}))},
                2};
    const std::string& button = pick(alert.buttons);
    // Who is sent back to correct a field corrects it, most often.
    correcting_ = button == "Correggi" && chance(85);
    return {{"try", "answer", button}, 2};
}

std::optional<Walker::Step> Walker::correct_field(DialogObject& dialog) {
    for (DialogItem& item : dialog.items) {
        if (item.def.kind != ItemKindNumber::Form || !shows(dialog, item))
            continue;
        FormView* view = WMGetFormView(dialog, item.number);
        if (!view || !view->is_open() || view->current_field() <= 0)
            continue;
        const int index = view->current_field() - 1;
        const FourCharCode code = view->descriptor_entry(index).id.get();
        if (!is_addressable(code))
            return std::nullopt;
        const std::string key = field_key(*view, index);
        remember_refused(key);
        // The message names the list of what the field takes: Ctrl+D opens it.
        const FormSlotDef& slot = view->slot_def(index);
        if ((slot.extra_kind == ExtraKind::Lookup || slot.extra_kind == ExtraKind::Table) && chance(35))
            return Step{{"try", "key", "Ctrl+d"}, 2};
        // A field that refuses most of what it is given is emptied, most often, unless it refused to be empty.
        const FieldMemory& known = memory_[key];
        const bool may_empty = std::ranges::find(known.refused, std::string()) == known.refused.end();
        // An amount of a list's row goes back to the record's amount, so that its sides balance again.
        const bool balances = view->def().is_list() && view->descriptor_entry(index).type.get() == FieldType::Decimal;
        const std::string text = may_empty && chance((100 - willingness(key)) * 4 / 5)
                                     ? std::string()
                                     : plausible_text(*view, index, balances).value_or("");
        typed_into(key, text, true);
        // The record is stored again once the field is corrected, unless it has been refused too often in a row.
        constexpr int corrections_before_giving_up = 4;
        last_filled_ = key;
        if (++corrections_ <= corrections_before_giving_up)
            filling_ = Filling{.window = dialog.window};
        const int row = index / std::max(view->fields_per_row(), 1) + 1;
        if (row > 1)
            return Step{{"try", "fill", "row", number_word(row), code_word(code), text}, 4};
        return Step{{"try", "fill", code_word(code), text}, 2};
    }
    return std::nullopt;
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
    if (filling_ && (!dialog || filling_->window != dialog->window))
        filling_.reset();
    // A user who has spent a while in a window goes on to another, the longer the likelier, even from a record half
    // filled: a long walk reaches every window that the menus offer, not only those that keep it busiest.
    const WindowId active = WMGetActiveWindow();
    steps_staying_ = active == staying_in_ ? steps_staying_ + 1 : 0;
    staying_in_ = active;
    constexpr int steps_per_percent = 3, most_percent = 40;
    if (dialog && chance(std::min(most_percent, steps_staying_ / steps_per_percent))) {
        filling_.reset();
        correcting_ = false;
        if (std::optional<Step> step = chance(60) ? menu_command() : std::nullopt)
            return *step;
        return Step{{"close"}};
    }
    if (dialog && std::exchange(correcting_, false))
        if (std::optional<Step> step = correct_field(*dialog))
            return *step;
    if (dialog && filling_)
        if (std::optional<Step> step = go_on_filling(*dialog))
            return *step;
    const bool again = dialog && std::exchange(fill_again_, WindowId::None) == dialog->window;
    if (dialog && !filling_ && (again || fill_next_ == dialog->window || chance(35)))
        if (std::optional<Step> step = start_filling(*dialog))
            return *step;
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
    if (chance(25)) {
        std::vector<FourCharCode> daily = offered_commands();
        std::erase_if(daily, [&](FourCharCode code) {
            return std::ranges::find(settings_.daily_commands, code) == settings_.daily_commands.end();
        });
        if (!daily.empty())
            return Step{{"try", "menu", code_word(pick(daily))}, 2};
    }
    // The first menu holds the archives that a bookkeeper opens most: the journal, the customers, the chart.
    std::vector<FourCharCode> commands = chance(40) ? offered_commands(true) : std::vector<FourCharCode>();
    if (commands.empty())
        commands = offered_commands();
    if (commands.empty())
        return std::nullopt;
    // Often the command taken least so far, so that a long walk reaches every window that the menus offer.
    if (chance(35)) {
        int fewest = std::numeric_limits<int>::max();
        for (const FourCharCode code : commands)
            fewest = std::min(fewest, commands_taken_[code]);
        std::erase_if(commands, [&](FourCharCode code) { return commands_taken_[code] > fewest; });
    }
    const FourCharCode command = pick(commands);
    ++commands_taken_[command];
    return Step{{"try", "menu", code_word(command)}, 2};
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

/// The button that stores what the window holds: "Accetta" or "Registra", as the window offers it.
struct SaveButton {
    std::string item;
    std::string caption;
    bool enabled = false;
};

std::optional<SaveButton> button_captioned(DialogObject& dialog, std::string_view wanted) {
    for (DialogItem& item : dialog.items) {
        if (item.def.kind != ItemKindNumber::Buttons || !shows(dialog, item) || !is_addressable(item.code))
            continue;
        for (const ItemPart& part : item.kind->read().parts)
            if (const std::string caption = to_utf8(part.caption); caption == wanted)
                return SaveButton{code_word(item.code), caption,
                                  part.enabled && !item.is_disabled() && is_in_view(dialog, item, part.rect)};
    }
    return std::nullopt;
}

std::optional<SaveButton> save_button(DialogObject& dialog) {
    const std::optional<SaveButton> accept = button_captioned(dialog, "Accetta");
    return accept ? accept : button_captioned(dialog, "Registra");
}

std::optional<Walker::Step> Walker::start_filling(DialogObject& dialog) {
    const std::optional<SaveButton> save = save_button(dialog);
    if (!save) {
        // A list window adds a record in a record window of its own.
        if (const std::optional<SaveButton> add = button_captioned(dialog, "Aggiungi"); add && add->enabled)
            return Step{{"try", "press", add->item, add->caption}, 2};
        return std::nullopt;
    }
    // A stored record shows until "Nuovo" brings an empty one or "Modifica" opens it to changes; the filling begins
    // at the next step.
    if (fill_next_ != dialog.window) {
        std::vector<SaveButton> ways;
        for (const char* caption : {"Nuovo", "Nuovo", "Nuovo", "Modifica"})
            if (const std::optional<SaveButton> button = button_captioned(dialog, caption); button && button->enabled)
                ways.push_back(*button);
        if (!ways.empty()) {
            fill_next_ = dialog.window;
            choose_page_ = chance(30);
            const SaveButton& way = pick(ways);
            return Step{{"try", "press", way.item, way.caption}, 2};
        }
    }
    // Ctrl and a digit choose the type of a journal entry, or a page of a card.
    if (std::exchange(choose_page_, false))
        return Step{{"try", "key", "Ctrl+" + number_word(1 + static_cast<std::int64_t>(below(3)))}, 2};
    fill_next_ = WindowId::None;
    last_filled_.clear();
    corrections_ = 0;
    cents_ = static_cast<std::int64_t>(100 + below(200000));
    Filling filling{.window = dialog.window};
    for (DialogItem& item : dialog.items) {
        if (item.def.kind != ItemKindNumber::Form || !shows(dialog, item))
            continue;
        FormView* view = WMGetFormView(dialog, item.number);
        if (!view)
            continue;
        // A list form is filled in its first rows, as most records have one or two.
        const int rows = chance(75) ? 2 : 1 + static_cast<int>(2 * below(2));
        const int per_row = std::max(view->fields_per_row(), 1);
        std::vector<std::vector<Filling::Field>> row_fields(static_cast<std::size_t>(rows) + 1);
        int taken = 0;
        std::vector<Filling::Field> cleared;
        for (const SlotReading& slot : view->read()) {
            const int row = (slot.field - 1) / per_row + 1;
            if (!is_addressable(slot.code) || slot.is_protected || !is_in_view(dialog, item, slot.rect))
                continue;
            const Filling::Field field{item.number, slot.field - 1, code_word(slot.code), row};
            if (view->def().is_list() && row > rows) {
                if (slot.text.find_first_not_of(' ') != std::string::npos) {
                    cleared.push_back(field);
                    cleared.back().clears = true;
                }
                continue;
            }
            if (view->def().is_list()) {
                row_fields[static_cast<std::size_t>(row)].push_back(field);
                continue;
            }
            // The first fields of a form are those that a record cannot do without, its code and its name; of the
            // others, those that refused less are filled more.
            if (taken++ < 4 || chance(45 * willingness(field_key(*view, field.index)) / 100))
                filling.fields.push_back(field);
        }
        for (const std::vector<Filling::Field>& row : row_fields)
            for (const Filling::Field& field : row_to_fill(*view, row))
                filling.fields.push_back(field);
        filling.fields.insert(filling.fields.end(), cleared.begin(), cleared.end());
    }
    if (filling.fields.empty())
        return std::nullopt;
    for (const WindowId window : driver_.windows())
        remember_words(window);
    filling_ = std::move(filling);
    return go_on_filling(dialog);
}

std::vector<Walker::Filling::Field> Walker::row_to_fill(FormView& view, const std::vector<Filling::Field>& row) {
    // Coded fields that look up the same archives are a row's two sides, "C/Dare" and "C/Avere": a row takes one of
    // them and one of its amounts, the first side on the first row, the second on the next, so that the rows of an
    // entry can balance. A row whose coded fields are all different, an account and a VAT code, takes each of them
    // and its first amount. A lookup that depends on another field of the row, an open item of the row's account,
    // is seldom needed.
    std::map<std::vector<FourCharCode>, std::vector<std::size_t>> sides;
    std::vector<std::size_t> amounts;
    std::vector<bool> others(row.size(), false);
    for (std::size_t at = 0; at < row.size(); ++at) {
        const FormSlotDef& slot = view.slot_def(row[at].index);
        if (slot.extra_kind == ExtraKind::Lookup || slot.extra_kind == ExtraKind::Table) {
            std::vector<FourCharCode> archives(slot.archives.begin(), slot.archives.end());
            if (archives.empty())
                archives.push_back(slot.extra_code);
            sides[archives].push_back(at);
        } else if (view.descriptor_entry(row[at].index).type.get() == FieldType::Decimal) {
            amounts.push_back(at);
        } else {
            others[at] = true;
        }
    }
    const bool sided = std::ranges::any_of(sides, [](const auto& side) { return side.second.size() > 1; });
    const std::size_t turn = row.empty() ? 0 : static_cast<std::size_t>(row.front().row - 1);
    std::vector<bool> chosen(row.size(), false);
    for (const auto& [archives, fields] : sides) {
        const bool depends =
            std::ranges::any_of(archives, [&](FourCharCode code) { return view.field_index(code) >= 0; });
        if (fields.size() > 1)
            chosen[fields[turn % fields.size()]] = true;
        else
            chosen[fields.front()] = !depends || chance(25);
    }
    std::optional<std::size_t> balancing;
    if (!amounts.empty()) {
        const std::size_t amount = sided ? amounts[turn % amounts.size()] : amounts.front();
        chosen[amount] = true;
        if (sided)
            balancing = amount;
    }
    std::vector<Filling::Field> fields;
    for (std::size_t at = 0; at < row.size(); ++at)
        if (chosen[at] || (others[at] && chance(25 * willingness(field_key(view, row[at].index)) / 100))) {
            fields.push_back(row[at]);
            fields.back().needed = chosen[at];
            fields.back().balances = balancing == at;
        }
    return fields;
}

std::optional<Walker::Step> Walker::go_on_filling(DialogObject& dialog) {
    Filling& filling = *filling_;
    while (filling.next < filling.fields.size()) {
        const Filling::Field& field = filling.fields[filling.next++];
        FormView* view = WMGetFormView(dialog, field.item);
        if (!view || field.index >= view->total_fields() || view->is_protected(field.index) ||
            view->is_hidden(field.index))
            continue;
        std::optional<std::string> text;
        const std::size_t roll = below(100);
        const bool plausible = roll < (field.needed ? 95 : 82);
        if (field.clears)
            text = std::string();
        else if (plausible)
            text = plausible_text(*view, field.index, field.balances);
        else if (roll < 90 && !seen_words_.empty())
            text = seen_words_[below(seen_words_.size())];
        else if (roll < 95)
            text = odd_text();
        if (!text)
            continue;
        const std::string key = field_key(*view, field.index);
        typed_into(key, *text, plausible && !field.clears);
        // Leaving the field before checks it.
        checked_ = std::exchange(last_filled_, key);
        if (field.row > 1)
            return Step{{"try", "fill", "row", number_word(field.row), field.code, *text}, 4};
        return Step{{"try", "fill", field.code, *text}, 2};
    }
    filling_.reset();
    return save_step(dialog);
}

std::optional<Walker::Step> Walker::save_step(DialogObject& dialog) {
    checked_ = std::exchange(last_filled_, {});
    saved_in_ = dialog.window;
    const std::optional<SaveButton> button = save_button(dialog);
    if (button && button->enabled && chance(60))
        return Step{{"try", "press", button->item, button->caption}, 2};
    // Ctrl+Return takes the caret to the buttons; the Return after it stores.
    pending_ = Step{{"try", "key", "Return"}, 2};
    return Step{{"try", "key", "Ctrl+Return"}, 2};
}

std::string Walker::field_key(const FormView& view, int index) const {
    const std::string window = view.dialog() ? driver_.title(view.dialog()->window) : std::string();
    return window + '|' + std::to_string(view.def().number) + '|' + code_word(view.descriptor_entry(index).id.get());
}

int Walker::willingness(const std::string& key) const {
    const auto known = memory_.find(key);
    if (known == memory_.end())
        return 100;
    const FieldMemory& field = known->second;
    return std::max(10, 100 * (1 + field.typed - field.refusals) / (1 + field.typed));
}

void Walker::typed_into(const std::string& key, const std::string& text, bool plausible) {
    typed_[key] = {text, plausible};
    ++memory_[key].typed;
}

void Walker::remember_taken(const std::string& key) {
    constexpr std::size_t kept = 20;
    const auto typed = typed_.find(key);
    if (typed == typed_.end() || !typed->second.second)
        return;
    const std::string& text = typed->second.first;
    FieldMemory& field = memory_[key];
    if (std::ranges::find(field.taken, text) != field.taken.end())
        return;
    if (field.taken.size() < kept)
        field.taken.push_back(text);
    else
        field.taken[below(kept)] = text;
}

void Walker::remember_refused(const std::string& key) {
    constexpr std::size_t kept = 60;
    const auto typed = typed_.find(key);
    if (typed == typed_.end())
        return;
    const std::string& text = typed->second.first;
    FieldMemory& field = memory_[key];
    ++field.refusals;
    std::erase(field.taken, text);
    if (std::ranges::find(field.refused, text) != field.refused.end())
        return;
    if (field.refused.size() < kept)
        field.refused.push_back(text);
    else
        field.refused[below(kept)] = text;
}

std::string Walker::amount_text(std::int64_t cents, int decimals) const {
    std::string text = std::to_string(cents / 100);
    if (decimals > 0) {
        std::string fraction = std::to_string(100 + cents % 100).substr(1);
        fraction.resize(static_cast<std::size_t>(decimals), '0');
        text += ',' + fraction;
    }
    return text;
}

std::string Walker::shaped_code(DialogObject& dialog, int length) {
    // A code in the shape of one that the window's archive holds, or that the windows showed, with other digits: a
    // new one, most often.
    std::vector<std::string> stored;
    if (settings_.archive_of && settings_.stored_codes)
        if (const FourCharCode archive = settings_.archive_of(dialog); archive != FourCharCode::None)
            stored = settings_.stored_codes(archive);
    std::erase_if(stored, [&](const std::string& code) { return static_cast<int>(code.size()) > length; });
    std::vector<const std::string*> shapes;
    for (const std::string& word : stored.empty() || chance(10) ? seen_words_ : stored)
        if (static_cast<int>(word.size()) <= length && word.find_first_of("0123456789") != std::string::npos &&
            std::ranges::none_of(word, [](char c) { return c == ' ' || std::islower(static_cast<unsigned char>(c)); }))
            shapes.push_back(&word);
    if (shapes.empty())
        return with_new_digits("W" + std::string(static_cast<std::size_t>(std::clamp(length - 1, 0, 5)), '0'));
    return with_new_digits(*shapes[below(shapes.size())]);
}

std::string Walker::with_new_digits(std::string code) {
    // The parts before the last point, slash or dash are the code's parents, which stay: a new sub-account of an
    // account that exists.
    const std::size_t last_part = code.find_last_of("./-");
    for (std::size_t at = last_part == std::string::npos ? 0 : last_part + 1; at < code.size(); ++at)
        if (std::isdigit(static_cast<unsigned char>(code[at])))
            code[at] = static_cast<char>('0' + below(10));
    return code;
}

std::optional<std::string> Walker::plausible_text(FormView& view, int index, bool balances) {
    const FormSlotDef& slot = view.slot_def(index);
    for (const SlotFlags choice : {SlotFlags::PopUp, SlotFlags::DropDown, SlotFlags::CheckBox, SlotFlags::Password})
        if (has(slot.flags, choice))
            return std::nullopt;
    std::vector<FourCharCode> archives(slot.archives.begin(), slot.archives.end());
    if (archives.empty() && slot.extra_code != FourCharCode::None &&
        (slot.extra_kind == ExtraKind::Lookup || slot.extra_kind == ExtraKind::Table))
        archives.push_back(slot.extra_code);
    const auto known = memory_.find(field_key(view, index));
    const bool has_taken = known != memory_.end() && !known->second.taken.empty();
    if (!archives.empty()) {
        if (has_taken && chance(70))
            return pick(known->second.taken);
        if (!settings_.stored_codes)
            return std::nullopt;
        std::vector<std::string> codes = settings_.stored_codes(pick(archives));
        if (known != memory_.end()) {
            std::vector<std::string> untried = codes;
            std::erase_if(untried, [&](const std::string& code) {
                return std::ranges::find(known->second.refused, code) != known->second.refused.end();
            });
            if (!untried.empty())
                codes = std::move(untried);
        }
        // The longest codes are most often those that a field takes: the sub-accounts of a chart, not its masters.
        if (chance(75)) {
            std::size_t longest = 0;
            for (const std::string& code : codes)
                longest = std::max(longest, code.size());
            std::erase_if(codes, [&](const std::string& code) { return code.size() < longest; });
        }
        if (codes.empty())
            return std::nullopt;
        return codes[below(codes.size())];
    }
    const int length = slot.input_length > 0 ? slot.input_length : 10;
    const FieldFormat format = view.format_of(index);
    switch (view.descriptor_entry(index).type.get()) {
        case FieldType::Date: {
            if (!settings_.open_days)
                return std::nullopt;
            const auto [first, last] = settings_.open_days();
            const CalendarDate date =
                calendar_date(first + static_cast<int>(below(static_cast<std::size_t>(std::max(last - first, 0) + 1))));
            char text[16];
            std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
            return std::string(text);
        }
        case FieldType::Decimal: {
            const int decimals = format.has(FormatFlag::AnyPreset) ? 2 : format.explicit_decimals();
            if (balances && chance(95))
                return amount_text(cents_, decimals);
            std::int64_t cents = filling_ && chance(70) ? cents_ : static_cast<std::int64_t>(1 + below(500000));
            // A narrow field takes a rate or a quantity.
            if (length <= 7)
                cents = static_cast<std::int64_t>(100 * (1 + below(30)));
            return amount_text(cents, decimals);
        }
        case FieldType::Integer: return number_word(1 + static_cast<std::int64_t>(below(length <= 2 ? 9 : 99)));
        case FieldType::Time: return std::string("09:30");
        default: break;
    }
    const std::string_view label = slot.label;
    if (label_has(label, "cap") && length >= 5)
        return std::string(pick(postcodes));
    if (label_has(label, "prov") && length >= 2)
        return std::string(pick(provinces));
    if (label_has(label, "mail"))
        return std::string("ufficio@esempio.it").substr(0, static_cast<std::size_t>(length));
    if (label_has(label, "partita iva") && length >= 11)
        return vat_number(random_);
    if (label_has(label, "sconto") || label_has(label, "sconti") || label_has(label, "%"))
        return number_word(5 * static_cast<std::int64_t>(1 + below(6)));
    if (label_has(label, "fiscale") || label_has(label, "iban"))
        return std::nullopt;
    if (label_has(label, "telefono") || label_has(label, "fax"))
        return std::string("02 4567890").substr(0, static_cast<std::size_t>(length));
    // The login takes the name of a user who may open the books.
    if (label == "Utente" && !settings_.user_name.empty())
        return settings_.user_name;
    if (has(slot.flags, SlotFlags::UpperCase) || length <= 8 || label_has(label, "codice"))
        return has_taken && chance(70) ? with_new_digits(pick(known->second.taken))
                                       : shaped_code(*view.dialog(), length);
    std::string name = std::string(pick(names)) + " " + number_word(1 + static_cast<std::int64_t>(below(999)));
    return name.substr(0, static_cast<std::size_t>(length));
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
                presses.push_back({{"try", "press", code_word(item.code)}, 2});
            else
                presses.push_back({{"try", "press", code_word(item.code), to_utf8(part.caption)}, 2});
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

std::optional<Point> progress_cancel_point() {
    const std::shared_ptr<DialogObject> dialog = active_dialog();
    if (!dialog || !shown_gauge(*dialog))
        return std::nullopt;
    for (DialogItem& item : dialog->items) {
        if (item.def.kind != ItemKindNumber::Buttons || !shows(*dialog, item) || item.is_disabled())
            continue;
        for (const ItemPart& part : item.kind->read().parts)
            if (part.enabled && to_utf8(part.caption) == "Annulla" && is_in_view(*dialog, item, part.rect))
                return WMItemRectToWindow(*dialog, item.number, part.rect).center();
    }
    return std::nullopt;
}

bool MovingProgress::operator()() {
    if (!progress_cancel_point())
        return false;
    // The program is asked many times a second while one run goes on; a longer silence means another run.
    const auto now = std::chrono::steady_clock::now();
    const std::optional<std::int64_t> value = shown_gauge(*active_dialog())->kind->read().value;
    if (!first_ || now - last_look_ > std::chrono::seconds(1))
        first_ = value;
    last_look_ = now;
    return value != first_;
}

bool is_stuck(const Driver& driver) { return driver.windows().empty() && offered_commands().empty(); }

void random_walk(Workstation& station, const WalkSettings& settings) { Walker(station, settings).run(); }
