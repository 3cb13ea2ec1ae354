// Which fields of a VAT-relevant operation each section of the communication opens, and the vehicle type that only a
// rental or leasing has.
#include "app/ledger/relevant_operations/section_rule.h"
#include "tests/support/testing.h"

#include <set>
#include <sstream>
#include <string>

namespace {

/// The fields that the two rules name, as "group" for the whole non-resident group.
const std::set<std::string> ruled = {"ILCF", "ILPI", "ILIV", "ILDR", "ILNE", "ILAF", "ILRC",
                                     "ILNL", "ILVE", "ILAP", "ILVR", "ILGI", "ILPS"};

std::set<std::string> words(const std::string& text) {
    std::set<std::string> found;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        found.insert(word);
    return found;
}

/// The fields left editable, starting from `editable` for every field, with ILDE and the rest of the group apart.
std::string editable_after(int section, int rental, bool editable) {
    FieldStates states;
    for (const std::string& field : ruled)
        states[code_from_text(field)] = editable;
    for (const FourCharCode field : non_resident_fields)
        states[field] = editable;
    apply_section_rule(section, states);
    apply_vehicle_rule(rental, states);
    bool group = true, person = true;
    for (const FourCharCode field : non_resident_fields) {
        group = group && states[field];
        if (field != "ILDE"_cc)
            person = person && states[field];
    }
    std::string shown = group ? "group" : person ? "person" : "";
    for (const std::string& field : ruled)
        if (states[code_from_text(field)])
            shown += (shown.empty() ? "" : " ") + field;
    return shown;
}

struct SectionCase {
    int section;
    std::string editable; ///< from all fields read-only, the vehicle type apart
};

TEST(SectionRule, EachSectionOpensItsOwnFieldsAndTheVehicleOnlyForARental) {
    const SectionCase cases[] = {
        {1, "ILCF ILIV ILNE ILNL ILPI ILDR ILAF"},
        {2, "ILAF ILDR ILIV ILNE ILPI ILRC"},
        {3, "ILCF ILIV ILPI"},
        {4, "ILIV ILPI"},
        {5, "ILCF ILNL"},
        {6, "group ILAP ILGI ILIV ILNL ILPS ILVR"},
        {7, "group ILIV ILPI"},
        {8, "group ILAP ILGI ILIV ILPS ILVR"},
        {9, "person ILIV"},
        {0, "ILCF ILIV ILNE ILNL ILPI ILDR ILAF"},
        {12, "ILCF ILIV ILNE ILNL ILPI ILDR ILAF"},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE("section " + std::to_string(c.section));
        // The vehicle type follows the rental whatever the section says of it.
        const std::set<std::string> without_rental = words(c.editable);
        std::set<std::string> with_rental = without_rental;
        with_rental.insert("ILVE");
        EXPECT_EQ(words(editable_after(c.section, 1, false)), without_rental);
        EXPECT_EQ(words(editable_after(c.section, 2, false)), with_rental);
        EXPECT_EQ(words(editable_after(c.section, 1, true)).contains("ILVE"), false);
    }
}

TEST(SectionRule, FieldsThatASectionDoesNotNameKeepTheirState) {
    // The black list leaves the VAT number as it was; the others name it.
    EXPECT_TRUE(words(editable_after(8, 2, true)).contains("ILPI"));
    EXPECT_FALSE(words(editable_after(8, 2, false)).contains("ILPI"));
    // The section of tourism closes the company's name and keeps the rest of the group open.
    EXPECT_EQ(words(editable_after(9, 2, true)), words("person ILAP ILGI ILIV ILPS ILVR ILVE"));
}

} // namespace
