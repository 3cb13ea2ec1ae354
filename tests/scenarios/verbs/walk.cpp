// `walk SEED STEPS`: a seeded random walk through the program (tests/driver/random_walk.h), the preset books that it
// starts from, the checks of the books, and the steps that it takes which tolerate a question or a message that comes
// up half-way: each of those stops, without failing, once an alert, a file dialog or a menu is in front.
#include "app/archives/archive_decl.h"
#include "app/archives/lookups.h"
#include "app/ledger/open_items/open_item_checks.h"
#include "app/ledger/procedures/balances.h"
#include "app/orders/order_check/order_check.h"
#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/utilities/stock_check.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/members/members.h"
#include "records/core/syst.h"
#include "records/rules/stock.h"
#include "records/schema.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/driver/random_walk.h"
#include "tests/driver/toolkit.h"
#include "tests/scenarios/verbs/server_books.h"
#include "tests/support/sandbox.h"

#include <charconv>
#include <cstdio>
#include <map>

namespace {

/// Nothing is in front of the windows that would take the next key or click, and the program still runs.
bool windows_in_front(Driver& driver) {
    return !driver.exit_code() && !driver.alert() && !driver.file_dialog() && !driver.menu_open();
}

/// Lots kept on loads and unloads, a customer, an invoice of 1,000.00 at 22% to it and a collection of 500.00 on its
/// item, typed into their windows: books whose cards, open items, exposure, VAT, stock and lots a walk can change and
/// the checks can find wrong.
const Words first_entries[] = {
    {"menu", "Manut.", "Configura Azienda"},
    {"choose", "TIPO", "Lotti"},
    {"press", "Carico"},
    {"press", "Scarico"},
    {"press", "Configura"},
    {"answer", "Continua"},
    {"key", "Escape"},
    {"record", "window", "of", "DBCF"},
    {"fill", "Codice", "C00001"},
    {"fill", "Ragione Sociale", "Ferramenta Alfa Srl"},
    {"press", "Accetta"},
    {"close"},
    {"menu", "Archivio", "Prima Nota"},
    {"press", "Aggiungi"},
    {"key", "Ctrl+2"},
    {"fill", "MODT", "10/03/2025"},
    {"fill", "MOCA", "FV"},
    {"fill", "MOND", "15"},
    {"fill", "MOCF", "C00001"},
    {"fill", "row", "2", "RNCP", ""},
    {"fill", "row", "3", "RNCP", ""},
    {"fill", "row", "1", "RNCP", "30.01.001"},
    {"fill", "row", "1", "RNIM", "1000"},
    {"fill", "row", "1", "RNCI", "22"},
    {"key", "Tab"},
    {"press", "Accetta"},
    {"key", "Ctrl+1"},
    {"fill", "Del", "14/03/2025"},
    {"fill", "Causale", "INC"},
    {"key", "Tab"},
    {"fill", "row", "1", "C/Avere", "C00001"},
    {"key", "Tab"},
    {"fill", "row", "1", "Avere", "500"},
    {"fill", "row", "1", "Dare", "500"},
    {"press", "Accetta"},
    {"press", "Annulla"},
};

const Verb start_preset_with_entries("start preset with entries", "", [](Workstation& station, const Words&) {
    bind_verb({"start", "preset"})(station);
    for (const Words& line : first_entries)
        bind_verb(line)(station);
});

/// The books that `start preset` makes, for `moxal-db` beside the program.
std::string preset_books(Workstation& station) {
    const std::string file = "workstation-" + station.name() + "/DATI-MOXAL.moxl";
    return server_books_at(station, file).value_or(file);
}

/// How many times the books were checked, and how many of them in an open archive.
struct BookChecks {
    int made = 0;
    int with_books_open = 0;
};

BookChecks& book_checks() {
    static BookChecks checks;
    return checks;
}

/// The balances against the journal, the automatic open items, the exposure, each article's stock against its
/// movements and the orders' delivered and committed quantities, as the books' own checks find them in the archive
/// that the program has open; then `moxal-db check` on the books.
const Verb expect_books_clean("expect books clean", "[BOOKS]", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    std::string faults;
    // With no archive open in the program its checks have no books; the file is still checked.
    ++book_checks().made;
    driver.call([&] {
        if (!is_database_open())
            return;
        ++book_checks().with_books_open;
        const ErrorCode balances =
            rebuild_balances(company_rules(), {.differs = [&](const BalanceDifference& card) {
                                 faults += "\nthe balance of " + to_utf8(card.code) + " differs from the journal";
                                 return true;
                             }});
        if (balances.failed())
            faults += "\nthe balance check failed with " + std::to_string(balances.value());
        const ErrorCode missing = find_missing_automatic_open_items([&](std::string_view line) {
            faults += "\nmissing open item: " + to_utf8(line);
            return true;
        });
        if (missing.failed())
            faults += "\nthe check of the automatic open items failed with " + std::to_string(missing.value());
        std::string exposure;
        const ErrorCode rewritten = rebuild_cf_exposure(exposure);
        if (rewritten.failed())
            faults += "\nthe exposure check failed with " + std::to_string(rewritten.value());
        if (!exposure.empty())
            faults += "\nthe exposure differs:\n" + to_utf8(exposure);
        const ErrorCode stock =
            find_stock_differences([&](const DBMGRecord& stored, const DBMGRecord& rebuilt, const Text<2>& warehouse) {
                faults += "\nthe stock of " + to_utf8(stored.code.trimmed()) + " in the warehouse \"" +
                          to_utf8(warehouse.view()) + "\" differs from its movements: " +
                          DNToText(compute_stock_quantity(company_rules(), stored.stock[0].latest)) + " stored, " +
                          DNToText(compute_stock_quantity(company_rules(), rebuilt.stock[0].latest)) +
                          " from the movements";
                return true;
            });
        if (stock.failed())
            faults += "\nthe stock check failed with " + std::to_string(stock.value());
        OrderCheckFigures figures;
        const ErrorCode orders =
            check_orders(false,
                         {.line =
                              [&](const OrderCheckLine& line) {
                                  faults += "\nthe order check finds " + to_utf8(line.code.view()) + " of the order " +
                                            std::to_string(line.order) + " row " + std::to_string(line.order_row) +
                                            " article " + to_utf8(line.article.trimmed()) + ": " +
                                            DNToText(line.recorded) + " stored, " + DNToText(line.found) + " found";
                                  return true;
                              }},
                         figures);
        if (orders.failed())
            faults += "\nthe order check failed with " + std::to_string(orders.value());
    });
    const std::string books =
        words.empty() ? preset_books(station) : server_books_at(station, words[0]).value_or(words[0]);
    const ProgramResult check = run_program({build_path("moxal-db").string(), "check", books});
    if (check.exit_code != 0)
        faults += "\nmoxal-db check " + books + " ended with " + std::to_string(check.exit_code) + ":\n" +
                  check.output + check.errors;
    if (!faults.empty())
        driver.fail("the books are not clean:" + faults);
});

/// The books that `start preset` made, opened again as "Apri Archivio" opens them, unless some books are open. Once
/// user names are on, the login asks for one: the administrator's is given, with no password. The administrator's
/// password that a command asks for ("Attiva Permessi..."), its user given and locked, is cancelled: the books are
/// open then.
const Verb open_books("open books", "", [](Workstation& station, const Words&) {
    Driver& driver = station.driver();
    const std::string books = preset_books(station);
    const std::string path = books.find('=') == std::string::npos ? std::filesystem::absolute(books).string() : books;
    std::string administrator;
    driver.call([&] {
        administrator = to_utf8(program_text("ADMI"_cc));
        if (!is_database_open())
            open_database(path);
    });
    if (windows_in_front(driver) && driver.title(driver.active_window()) == "Accesso") {
        if (const std::optional<FormDriver> form = find_form_with(driver, "PUUT"); form && form->is_protected("PUUT")) {
            bind_verb({"press", "Annulla"})(station);
            return;
        }
        bind_verb({"fill", "PUUT", administrator})(station);
        bind_verb({"press", "Accetta"})(station);
    }
});

/// The refusals that the program told by an error box, by their message, since `allow refusals`.
std::map<std::int32_t, int>& told_refusals() {
    static std::map<std::int32_t, int> counts;
    return counts;
}

/// Whether the code is one of the program's own messages, which say what went wrong and what to do.
bool is_program_message(ErrorCode code) { return !message_text(code).starts_with(program_text("UNKN"_cc)); }

/// From now on until the program ends, a report that carries one of the program's own messages is a refusal that
/// tells the user what to do (no printer on this machine, a name that an archive cannot have), and no failure. The
/// walk lists them at its end.
const Verb allow_refusals("allow refusals", "", [](Workstation& station, const Words&) {
    station.driver().call([] {
        ErrorReporter previous = set_error_reporter(nullptr);
        set_error_reporter([previous = std::move(previous)](ErrorCode code, FourCharCode tag, std::string_view text,
                                                            Severity severity) {
            if (severity == Severity::Error && is_program_message(code))
                ++told_refusals()[code.value()];
            else
                previous(code, tag, text, severity);
        });
    });
});

/// Some window shows, or the menus offer a command other than the one that ends the program.
const Verb expect_way_out("expect a way out", "", [](Workstation& station, const Words&) {
    Driver& driver = station.driver();
    if (is_stuck(driver)) {
        std::string hidden;
        for (const WindowId window : WMGetWindows())
            hidden += " \"" + driver.title(window) + '"';
        driver.fail("the program is stuck: no window shows, and the menus offer no command; hidden:" + hidden);
    }
});

/// Codes of the first stored records of an archive, as its lookup writes them into a field, and how often the walk
/// asked for them: it asks often, so they are read again only every so many questions.
struct StoredCodes {
    int asked = 0;
    std::vector<std::string> codes;
};

const std::vector<std::string>& stored_codes(Driver& driver, FourCharCode archive, StoredCodes& known) {
    constexpr int asked_before_reading = 25;
    constexpr std::size_t codes_read = 300;
    if (known.asked++ % asked_before_reading != 0)
        return known.codes;
    known.codes.clear();
    driver.call([&] {
        const FourCharCode searched = lookup_search_archive(archive);
        const ArchiveSchema* schema = program_schema().find(searched);
        if (!schema || !is_database_open())
            return;
        const ErrorCode opened = QRMScanOpen(searched, 1);
        if (opened.failed())
            return;
        const auto scan = static_cast<QRMScanHandle>(opened.value());
        ByteVector record(schema->size);
        while (known.codes.size() < codes_read && QRMScanNext(searched, scan, record).succeeded())
            if (const std::optional<std::string> code = lookup_result_from_record(archive, record))
                if (const std::string text = to_utf8(without_padding(*code)); !text.empty())
                    known.codes.push_back(text);
        (void)QRMScanClose(scan);
    });
    return known.codes;
}

/// How many records each archive holds, when books are open.
std::map<FourCharCode, std::int32_t> record_counts() {
    std::map<FourCharCode, std::int32_t> counts;
    if (!is_database_open())
        return counts;
    for (const ArchiveSchema* archive : program_schema().archives())
        if (std::int32_t count = 0; QRMGetDBStatus(archive->code, 0, count).succeeded())
            counts[archive->code] = count;
    return counts;
}

/// It allows refusals, and at its end lists those that the program told. Its replay repeats the lines that this
/// workstation carried out before it.
const Verb walk("walk", "SEED STEPS [CHECK_EVERY]", [](Workstation& station, const Words& words) {
    std::vector<std::string> opening = lines_carried_out();
    opening.pop_back();
    opening.push_back("allow refusals");
    bind_verb({"allow", "refusals"})(station);
    const int seed = number_in(words[0]);
    Driver& driver = station.driver();
    std::map<FourCharCode, std::int32_t> before;
    std::string administrator;
    driver.call([&] {
        before = record_counts();
        administrator = to_utf8(program_text("ADMI"_cc));
    });
    std::map<FourCharCode, StoredCodes> known_codes;
    random_walk(
        station,
        {.seed = static_cast<std::uint64_t>(seed),
         .steps = number_in(words[1]),
         .check_every = words.size() > 2 ? number_in(words[2]) : 0,
         .replay = build_path("walks/walk-" + std::to_string(seed) + ".scenario"),
         .opening = opening,
         .has_books = is_database_open,
         .stored_codes = [&](FourCharCode archive) { return stored_codes(driver, archive, known_codes[archive]); },
         .archive_of =
             [](DialogObject& window) {
                 const Member* member = SHMemberEntry(window.user_value.integer());
                 return member ? archive_of_window_code(member->code) : FourCharCode::None;
             },
         .open_days =
             [&driver] {
                 std::pair<DayNumber, DayNumber> days;
                 driver.call([&] {
                     // After the days that a definitive print or a take-over closed.
                     const DayRange year = company_rules().current_year;
                     SystemStatus status;
                     DayNumber first = year.first;
                     if (is_database_open() && db::read(status, db::current_company()).succeeded())
                         for (const DayNumber closed : {status.last_closed_day, status.balances_taken_over})
                             if (closed.is_set() && closed >= first)
                                 first = closed + 1;
                     days = {first, std::min(year.last, std::max(first, DTToday()))};
                 });
                 return days;
             },
         .daily_commands = {"DBPN"_cc},
         .user_name = administrator});
    // What the walk added to the books, archive by archive: a walk that stores nothing checks little. Books that the
    // walk closed are opened again to be counted.
    if (windows_in_front(driver))
        bind_verb({"open", "books"})(station);
    std::map<FourCharCode, std::int32_t> after;
    driver.call([&] { after = record_counts(); });
    // The activity journal grows with whatever the user does, and is counted apart.
    constexpr FourCharCode activity_journal = "LGLG"_cc;
    std::string added;
    int total = 0;
    for (const auto& [archive, count] : after)
        if (const std::int32_t more = count - (before.contains(archive) ? before[archive] : 0);
            more != 0 && archive != activity_journal) {
            added += " " + to_utf8(code_to_text(archive)) + " " + std::to_string(more);
            total += more;
        }
    const std::int32_t activities = after.empty() ? 0 : after[activity_journal] - before[activity_journal];
    std::fprintf(stderr,
                 "walk %d: records added:%s (%d in all, and %d lines of the activity journal); %d of %d checks found "
                 "the books open\n",
                 seed, after.empty() ? " none, no books are open" : added.c_str(), total, activities,
                 book_checks().with_books_open, book_checks().made);
    for (const auto& [code, count] : told_refusals())
        std::fprintf(stderr, "walk %d: %d times the refusal %d: %s\n", seed, count, code,
                     to_utf8(message_text(code)).c_str());
});

const Verb try_menu("try menu", "CODE", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (!windows_in_front(driver))
        return;
    const FourCharCode code = code_from_text(from_utf8_lossy(words[0]));
    // The program sets its items up as the user opens a menu.
    toolkit::announce_bar_menu();
    driver.settle();
    const std::optional<MenuItemState> item = driver.menu_state(code);
    if (item && item->enabled)
        driver.menu(code);
});

/// A button of the alert in front, when one is in front and has it: a trimmed replay whose alert no longer comes up
/// goes on.
const Verb try_answer("try answer", "BUTTON", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (driver.exit_code())
        return;
    const std::optional<AlertState> alert = driver.alert();
    if (alert && std::ranges::find(alert->buttons, words[0]) != alert->buttons.end())
        driver.answer(words[0]);
});

const Verb try_key("try key", "KEY", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (driver.exit_code() || driver.file_dialog())
        return;
    // A key reaches an alert once it has been read.
    (void)driver.alert();
    driver.key(words[0]);
});

void type_while_in_front(Driver& driver, std::string_view text) {
    while (!text.empty() && windows_in_front(driver)) {
        const std::size_t length = std::max(1, std::countl_one(static_cast<std::uint8_t>(text.front())));
        driver.type(text.substr(0, length));
        text.remove_prefix(std::min(length, text.size()));
    }
}

const Verb try_type("try type", "TEXT",
                    [](Workstation& station, const Words& words) { type_while_in_front(station.driver(), words[0]); });

/// A character that Windows-1252 lacks, by its code point in hexadecimal.
const Verb try_type_code_point("try type code point", "HEX", [](Workstation& station, const Words& words) {
    unsigned code_point = 0;
    const std::string& hex = words[0];
    if (std::from_chars(hex.data(), hex.data() + hex.size(), code_point, 16).ec != std::errc() ||
        code_point > 0x10FFFF || (code_point >= 0xD800 && code_point < 0xE000))
        throw std::runtime_error('"' + hex + "\" is no code point");
    std::string utf8;
    if (code_point < 0x80)
        utf8 = {static_cast<char>(code_point)};
    else if (code_point < 0x800)
        utf8 = {static_cast<char>(0xC0 | code_point >> 6), static_cast<char>(0x80 | (code_point & 0x3F))};
    else if (code_point < 0x10000)
        utf8 = {static_cast<char>(0xE0 | code_point >> 12), static_cast<char>(0x80 | (code_point >> 6 & 0x3F)),
                static_cast<char>(0x80 | (code_point & 0x3F))};
    else
        utf8 = {static_cast<char>(0xF0 | code_point >> 18), static_cast<char>(0x80 | (code_point >> 12 & 0x3F)),
                static_cast<char>(0x80 | (code_point >> 6 & 0x3F)), static_cast<char>(0x80 | (code_point & 0x3F))};
    type_while_in_front(station.driver(), utf8);
});

/// Clicks into the field, clears it by keys and types, as `fill` does.
const Verb try_fill("try fill", "[row] [N] FIELD TEXT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const bool in_row = words.size() == 4 && words[0] == "row";
    const std::string& field = words.at(in_row ? 2 : 0);
    const int row = in_row ? number_in(words[1]) : 1;
    if (!windows_in_front(driver))
        return;
    std::optional<FormDriver> form = find_form_with(driver, field);
    if (!form)
        return;
    // A field that the window, made small, does not show cannot be clicked.
    // Bringing the field into view lets the program run, and a message may come up then.
    const Point where = form->reach(field, row);
    if (!windows_in_front(driver) || !WMGetClientRect(driver.active_window()).contains(where))
        return;
    driver.click(driver.active_window(), where);
    for (const std::string_view key : {"End", "Shift+Home", "Delete"})
        if (windows_in_front(driver))
            driver.key(key);
    type_while_in_front(driver, words.back());
});

/// A button of an item of the active window, by its caption or as the item's one without a caption, clicked as
/// `press` clicks it when nothing is in front of the window, before the click too: bringing the button into view lets
/// the program run, and a message may come up then. A trimmed replay whose button is gone or dimmed goes on.
const Verb try_press("try press", "ITEM [CAPTION]", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (!windows_in_front(driver) || driver.active_window() == WindowId::None)
        return;
    DialogObject* dialog =
        WMGetWindowData(driver.active_window()).value_or(WindowData{}).user_value.get_if<DialogObject>();
    DialogItem* item = dialog ? dialog->find(code_from_text(from_utf8_lossy(words[0]))) : nullptr;
    if (!item || item->is_hidden() || item->is_disabled())
        return;
    for (const ItemPart& part : item->kind->read().parts) {
        if (to_utf8(part.caption) != (words.size() > 1 ? words[1] : std::string()) || !part.enabled)
            continue;
        const Point where = DialogDriver(driver, dialog->window).reach(*item, part.rect);
        if (windows_in_front(driver) && WMIsWindowVisible(dialog->window) &&
            WMGetClientRect(dialog->window).contains(where))
            driver.click(dialog->window, where);
        return;
    }
});

/// From now on a step that keeps the program busy longer than that, with a progress in front that can be cancelled
/// and moves, returns early, so that `cancel long run` can cancel it.
const Verb pause_long_runs("pause long runs after", "SECONDS", [](Workstation& station, const Words& words) {
    station.driver().pause_long_runs(std::chrono::seconds(number_in(words[0])), MovingProgress());
});

/// A click on the "Annulla" of the progress of the operation that the last step left running; nothing when it has
/// ended, as it may have sooner in a replay.
const Verb cancel_long_run("cancel long run", "", [](Workstation& station, const Words&) {
    Driver& driver = station.driver();
    if (!driver.is_paused())
        return;
    const std::optional<Point> where = progress_cancel_point();
    if (!where)
        driver.fail("the program is busy, and its progress cannot be cancelled");
    driver.click(driver.active_window(), *where);
});

/// A click, and a second one unless the first brought something up.
const Verb try_double_click("try double click at", "X Y", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (!windows_in_front(driver))
        return;
    const WindowId window = driver.active_window();
    const Point where{number_in(words[0]), number_in(words[1])};
    driver.click(window, where);
    if (!windows_in_front(driver) || !WMIsWindowVisible(window))
        return;
    for (const toolkit::Mouse action : {toolkit::Mouse::SecondPress, toolkit::Mouse::Release}) {
        toolkit::send_mouse(window, action, where, ModifierKeys::None);
        driver.settle();
    }
});

const Verb wheel("wheel at", "X Y NOTCHES", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    driver.wheel(driver.active_window(), {number_in(words[0]), number_in(words[1])}, number_in(words[2]));
});

/// An entry of the open pop-up menu.
const Verb choose_entry("choose entry", "TEXT",
                        [](Workstation& station, const Words& words) { station.driver().choose_popup(words[0]); });

} // namespace
