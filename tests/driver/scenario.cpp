#include "tests/driver/scenario.h"

#include "framework/runtime/dates.h"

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

std::vector<VerbEntry>& verbs() {
    static std::vector<VerbEntry> all;
    return all;
}

Words split(const std::string& text) {
    std::istringstream stream(text);
    return {std::istream_iterator<std::string>(stream), {}};
}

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
        if (matches && (!best || verb.name.size() > best->name.size()))
            best = &verb;
    }
    if (!best)
        throw std::runtime_error("no verb fits \"" + joined(line) + "\"; --verbs lists them");

    Words arguments(line.begin() + std::ssize(best->name), line.end());
    if (!fits_usage(best->usage, arguments.size()))
        throw std::runtime_error("usage: " + best->synopsis());
    return [action = best->action, arguments](Workstation& station) { action(station, arguments); };
}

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

void expect_amount(Driver& driver, std::string_view what, DecimalView actual, const std::string& expected) {
    std::string text = DNToText(actual);
    std::ranges::replace(text, ',', '.');
    expect_equal(driver, what, text, expected);
}

int number_in(const std::string& word) {
    int number = 0;
    const char* const end = word.data() + word.size();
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
    for (const std::string& word : words)
        text += (&word == &words.front() ? "" : std::string(separator)) + word;
    return text;
}
