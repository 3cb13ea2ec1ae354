/*
 * Turns the words of a scenario line into a step that can run, and turns words back into a line
 * that can be read again. Constructing a Verb puts its name, usage and action in one shared list;
 * bind_verb searches that list, checks the argument count and returns a step holding its own
 * copies. Running an outermost step also logs its text, while steps run inside it are not logged.
 * The remaining functions check values and parse words for the verbs' actions.
 */
#include "tests/driver/scenario.h"

#include "framework/runtime/dates.h"
#include "framework/runtime/windows_1252.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <sstream>

namespace {

struct VerbEntry {
    Words name;
    std::string usage;
    Verb::Action action;

    std::string synopsis() const { return joined(name) + (usage.empty() ? "" : " ") + usage; }
};

/// How deep verbs run in one another: a verb may carry out others through bind_verb.
int& nesting() {
    // Counts steps that are running, not merely bound, so binding a verb inside another does not
    // change it.
    static int depth = 0;
    return depth;
}

std::vector<std::string>& carried_out() {
    static std::vector<std::string> lines;
    return lines;
}

std::string hex_escape(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

std::vector<VerbEntry>& verbs() {
    // As a function-local static, the list exists by the first registration, even from another
    // file's static initialization.
    static std::vector<VerbEntry> all;
    return all;
}

Words split(const std::string& text) {
    std::istringstream stream(text);
    return {std::istream_iterator<std::string>(stream), {}};
}

// Names starting with '[' are optional, and "..." anywhere lifts the upper limit. With usage "a
// [b]", one or two arguments fit; with "a [b...]", one or more.
bool fits_usage(const std::string& usage, std::size_t count) {
    const Words names = split(usage);
    const auto is_required = [](const std::string& name) { return !name.starts_with('['); };
    const bool repeats = usage.find("...") != std::string::npos;
    const auto required = static_cast<std::size_t>(std::ranges::count_if(names, is_required));
    return count >= required && (repeats || count <= names.size());
}

} // namespace

Verb::Verb(std::string name, std::string usage, Action action) {
    verbs().push_back({split(name), std::move(usage), std::move(action)});
}

Step bind_verb(const Words& line) {
    const VerbEntry* best = nullptr;
    for (const VerbEntry& verb : verbs()) {
        const bool matches =
            verb.name.size() <= line.size() && std::equal(verb.name.begin(), verb.name.end(), line.begin());
        // The longest matching name wins, so "open books" beats "open" whatever their order of
        // registration; between equal names the first registered stays.
        if (matches && (!best || verb.name.size() > best->name.size()))
            best = &verb;
    }
    if (!best)
        throw std::runtime_error("no verb fits \"" + joined(line) + "\"; --verbs lists them");

    Words arguments(line.begin() + std::ssize(best->name), line.end());
    if (!fits_usage(best->usage, arguments.size()))
        throw std::runtime_error("usage: " + best->synopsis());
    return [action = best->action, arguments, text = scenario_line(line, best->name.size())](Workstation& station) {
        struct Nested {
            Nested() { ++nesting(); }
            // The destructor lowers the depth even when the action throws; otherwise later
            // outermost steps would go unlogged.
            ~Nested() { --nesting(); }
        } nested;
        // Logged before the action runs, so a step that fails is in the list too.
        if (nesting() == 1)
            carried_out().push_back(text);
        action(station, arguments);
    };
}

std::string scenario_line(const Words& words, std::size_t verb_words) {
    std::string line;
    for (std::size_t index = 0; index < words.size(); ++index) {
        if (!line.empty())
            line += ' ';
        if (index < verb_words) {
            line += words[index];
            continue;
        }
        // Quotes keep an empty argument, or one with spaces, as a single word.
        line += '"';
        for (const char character : from_utf8_lossy(words[index])) {
            const auto byte = static_cast<std::uint8_t>(character);
            // Control bytes, and bytes from 0x80 to 0x9F that the code page maps to themselves,
            // are written in hex: 0x07 becomes \x07.
            const bool unseen = byte < 0x20 || byte == 0x7F ||
                                (byte >= 0x80 && byte < 0xA0 && windows_1252::to_unicode(character) == byte);
            if (character == '"' || character == '\\')
                line += {'\\', character};
            else if (character == '\n')
                line += "\\n";
            else if (character == '\r')
                line += "\\r";
            else if (character == '\t')
                line += "\\t";
            else if (unseen)
                line += hex_escape(byte);
            else
                line += to_utf8({&character, 1});
        }
        line += '"';
    }
    return line;
}

const std::vector<std::string>& lines_carried_out() { return carried_out(); }

Words verb_synopses() {
    Words lines;
    for (const VerbEntry& verb : verbs())
        lines.push_back(verb.synopsis());
    std::ranges::sort(lines);
    return lines;
}

void expect_equal(Driver& driver, std::string_view what, const std::string& actual, const std::string& expected) {
    if (actual != expected)
        driver.fail(std::string(what) + " is \"" + actual + "\", not \"" + expected + '"');
}

// Compares text, not values: "12,50" becomes "12.50", which does not equal "12.5".
void expect_amount(Driver& driver, std::string_view what, DecimalView actual, const std::string& expected) {
    std::string text = DNToText(actual);
    std::ranges::replace(text, ',', '.');
    expect_equal(driver, what, text, expected);
}

int number_in(const std::string& word) {
    int number = 0;
    const char* const end = word.data() + word.size();
    // The whole word must be consumed: "12a" stops at 'a' and throws, as do an empty word and a
    // number too large for int.
    if (const auto [rest, failure] = std::from_chars(word.data(), end, number); failure != std::errc() || rest != end)
        throw std::runtime_error('"' + word + "\" is not a number");
    return number;
}

std::optional<DayNumber> day_in(const std::string& word) {
    int day = 0, month = 0, year = 0;
    if (std::sscanf(word.c_str(), "%d/%d/%d", &day, &month, &year) != 3)
        return std::nullopt;
    return day_from_calendar({.year = year, .month = month, .day = day});
}

std::string joined(const Words& words, std::string_view separator) {
    std::string text;
    // Compares addresses, not text, so a later word equal to the first still gets its separator.
    for (const std::string& word : words)
        text += (&word == &words.front() ? "" : std::string(separator)) + word;
    return text;
}
