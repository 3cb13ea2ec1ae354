// A seeded random walk through the program, as a careless user would make it: menu commands, keys, clicks, odd text
// in fields, any answer to a question, windows closed at any moment. Its targets come from what the menu bar and the
// active window offer at that moment, so that every window is walked through without a word about it here.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/four_char_code.h"
#include "tests/driver/scenario.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class DialogObject;

struct WalkSettings {
    std::uint64_t seed = 1;
    int steps = 0;
    /// Every so many steps, and after the last, the walk checks the books (the step `expect books clean`); 0: only
    /// after the last.
    int check_every = 0;
    /// Where the walk writes its steps as it goes, after `opening`, as a scenario that replays them; a crash or a
    /// hang that ends the process leaves it there too.
    std::filesystem::path replay;
    /// The lines that bring the program to where the walk begins.
    std::vector<std::string> opening;
    /// Whether the program has books open; when it has none at a check, the step `open books` comes first, so that
    /// a walk that closed them goes on in them. None: the checks take the program as it is.
    std::function<bool()> has_books;
    /// Codes that a lookup of the archive accepts, as it writes them into its field, trimmed and in UTF-8: some of the
    /// stored records'.
    /// None, or none given: the walk types back the words that it saw.
    std::function<std::vector<std::string>(FourCharCode archive)> stored_codes;
    /// The archive whose records the window shows; none for another window.
    std::function<FourCharCode(DialogObject& window)> archive_of;
    /// The days that an entry may be dated: the open year, up to today.
    std::function<std::pair<DayNumber, DayNumber>()> open_days;
    /// The commands that a bookkeeper runs most, the journal's among them: the walk takes them more often.
    std::vector<FourCharCode> daily_commands;
    /// The name that the walk types into a login: a user who may open the books without a password. Empty: the walk
    /// types a name of its own.
    std::string user_name;
};

/// Each step is a scenario line, written to the replay before it runs and then run as the runner would run it. A
/// step that fails throws, with the seed, the step and the replay's path; a failure is a crash, a step that does not
/// come back, an error or fatal report, an end of the program that it did not ask for, or books that are not clean.
/// The walk ends early, and well, when the program has ended with 0.
void random_walk(Workstation& station, const WalkSettings& settings);

/// The point of the "Annulla" of the active window while that shows a gauge too: the progress of a long operation,
/// which a click there cancels.
std::optional<Point> progress_cancel_point();

/// Whether a step that has kept the program busy for a while may be cancelled: its progress can be, and it has moved
/// since the first look at this run. One whose gauge stands still is left to the watchdog, which fails the step, so a
/// loop behind a working "Annulla" is not taken for a long print. Keeps what it has seen between the calls of a run.
class MovingProgress {
public:
    bool operator()();

private:
    std::optional<std::int64_t> first_;
    std::chrono::steady_clock::time_point last_look_;
};

/// How long a step may keep the program busy with a progress that it can cancel before the walk cancels it, as a
/// clerk would who has waited long enough.
inline constexpr int seconds_before_cancelling = 20;

/// No window shows and the menus offer no command but the one that ends the program: the user can do nothing more.
bool is_stuck(const Driver& driver);
