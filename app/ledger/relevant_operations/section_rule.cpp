/*
 * Works out which form fields are open for typing and writes the answer into the map that the
 * caller passes. A section number picks one row of a table of space-separated field codes, whose
 * editable list is written before its read-only list. Both rules write `ILVE`, so a caller that
 * wants the vehicle rule to decide it must apply that rule after the section's.
 */
#include "app/ledger/relevant_operations/section_rule.h"

#include "records/core/types.h"

#include <algorithm>
#include <string_view>

namespace {

/// The sections' rules, written as the field codes they open and close; "group" stands for the non-resident fields,
/// "person" for them without the company's name.
struct SectionRule {
    int section;
    std::string_view editable;
    std::string_view read_only;
};

constexpr SectionRule section_rules[] = {
    {2, "ILDR ILNE ILAF ILRC ILPI ILIV", "group ILCF ILNL ILVE ILAP ILVR ILGI ILPS"},
    {3, "ILCF ILPI ILIV", "group ILDR ILNE ILAF ILRC ILNL ILVE ILAP ILVR ILGI ILPS"},
    {4, "ILPI ILIV", "group ILCF ILDR ILNE ILAF ILRC ILNL ILVE ILAP ILVR ILGI ILPS"},
    {5, "ILCF ILNL ILVE", "group ILPI ILDR ILNE ILAF ILRC ILIV ILAP ILVR ILGI ILPS"},
    {6, "group ILNL ILVE ILIV ILAP ILVR ILGI ILPS", "ILCF ILPI ILDR ILNE ILAF ILRC"},
    {7, "group ILPI ILIV", "ILCF ILDR ILNE ILAF ILRC ILNL ILVE ILAP ILVR ILGI ILPS"},
    {8, "group ILIV ILAP ILVR ILGI ILPS", "ILCF ILDR ILNE ILAF ILRC ILNL ILVE"},
    {9, "person ILIV", "ILDE ILPI ILCF ILDR ILNE ILAF ILRC ILNL ILVE"},
};
constexpr SectionRule other_sections{0, "ILDR ILNE ILAF ILNL ILVE ILCF ILPI ILIV", "group ILRC ILAP ILVR ILGI ILPS"};

void set_states(std::string_view codes, bool editable, FieldStates& states) {
    while (!codes.empty()) {
        // The last word has no space after it, so both cuts are capped: "ILPI ILIV" first loses 5
        // characters, then the remaining 4.
        const std::size_t end = std::min(codes.find(' '), codes.size());
        const std::string_view word = codes.substr(0, end);
        codes.remove_prefix(std::min(end + 1, codes.size()));
        if (word == "group" || word == "person") {
            for (const FourCharCode field : non_resident_fields)
                if (word == "group" || field != "ILDE"_cc)
                    states[field] = editable;
        } else {
            states[code_from_text(word)] = editable;
        }
    }
}

} // namespace

void apply_section_rule(int section, FieldStates& states) {
    const auto found = std::ranges::find(section_rules, section, &SectionRule::section);
    // Sections 2 to 9 find their row; 1, 0 or a value such as 12 falls to `other_sections`, whose
    // own number is not compared.
    const SectionRule& rule = found == std::end(section_rules) ? other_sections : *found;
    set_states(rule.editable, true, states);
    set_states(rule.read_only, false, states);
}

void apply_vehicle_rule(int rental, FieldStates& states) { states["ILVE"_cc] = rental == static_cast<int>(YesNo::Yes); }
