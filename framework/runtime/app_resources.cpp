/*
 * Keeps a registry of resources by type and name, each built by its maker when find() first asks
 * for it and then shared by later calls. add() has to come before the lookup, and both must name
 * the same structure.
 */
#include "framework/runtime/app_resources.h"

#include "framework/runtime/error_report.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <map>

namespace {

constexpr char number_mark = '#';

struct Entry {
    const std::type_info* structure = nullptr;
    app_resources::Maker make;
    const void* resource = nullptr;
};

using Key = std::pair<FourCharCode, std::string>;

struct Registry {
    std::map<Key, Entry> entries;
    // Owns the resources for the rest of the run, so pointers given out outlast an entry that
    // add() replaces.
    std::vector<std::shared_ptr<const void>> handed_out;
};

Registry& registry() {
    static Registry the_registry;
    return the_registry;
}

/// Names ignore case by our own table, which the process's locale cannot change.
Key key_of(FourCharCode type, std::string_view name) { return {type, TXToUpper(name)}; }

} // namespace

std::string app_resources::name_of(int number) { return number_mark + std::to_string(number); }

void app_resources::add(FourCharCode type, std::string_view name, const std::type_info& structure, Maker make) {
    // A second add() under the same key also clears the resource, so the next find() makes it
    // anew.
    registry().entries[key_of(type, name)] = {&structure, std::move(make)};
}

const void* app_resources::find(FourCharCode type, std::string_view name, const std::type_info& structure) {
    const auto found = registry().entries.find(key_of(type, name));
    if (found == registry().entries.end())
        return nullptr;

    Entry& entry = found->second;
    if (*entry.structure != structure)
        report_fatal("Reality Check: two structures share a resource type", ER_REALITY_CHECK, type);
    if (!entry.resource)
        entry.resource = registry().handed_out.emplace_back(entry.make()).get();
    return entry.resource;
}

std::vector<int> app_resource_numbers(FourCharCode type) {
    std::vector<int> numbers;
    // A name that starts with the mark must go on with a number, or std::stoi throws.
    for (const auto& [key, entry] : registry().entries)
        if (key.first == type && key.second.starts_with(number_mark))
            numbers.push_back(std::stoi(key.second.substr(1)));
    // The map orders names as text, with #10 before #9.
    std::ranges::sort(numbers);
    return numbers;
}
