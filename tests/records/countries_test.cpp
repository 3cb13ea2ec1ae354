// Customers, suppliers, payees and the company store their nation and their Union country as numbers.
#include "records/core/types.h"
#include "records/ledger/nations.h"
#include "tests/support/testing.h"

#include <set>

namespace {

// The numbers are written out instead of taken from the enums, so inserting or reordering an
// enumerator fails here before stored records change their meaning. The country numbers do not
// follow the order of the nations.
TEST(Countries, EachUnionNationKeepsTheNumbersThatStoredRecordsHold) {
    // The nation, then the Union country that a customer of that nation is given.
    const struct {
        Nation nation;
        int nation_number;
        // The two enums can spell one country differently: Greece is GR as a nation and EL as a
        // Union country.
        IsoCountry country;
        int country_number;
    } union_nations[] = {
        {Nation::AT, 17, IsoCountry::AT, 13},  {Nation::BE, 23, IsoCountry::BE, 1},
        {Nation::BG, 36, IsoCountry::BG, 27},  {Nation::CZ, 44, IsoCountry::CZ, 25},
        {Nation::CY, 50, IsoCountry::CY, 17},  {Nation::DK, 64, IsoCountry::DK, 3},
        {Nation::EE, 71, IsoCountry::EE, 18},  {Nation::FI, 77, IsoCountry::FI, 14},
        {Nation::FR, 78, IsoCountry::FR, 6},   {Nation::DE, 82, IsoCountry::DE, 2},
        {Nation::GR, 89, IsoCountry::EL, 4},   {Nation::IE, 109, IsoCountry::IE, 8},
        {Nation::IT, 112, IsoCountry::IT, 9},  {Nation::LV, 121, IsoCountry::LV, 19},
        {Nation::LT, 126, IsoCountry::LT, 20}, {Nation::LU, 127, IsoCountry::LU, 10},
        {Nation::MT, 135, IsoCountry::MT, 21}, {Nation::NL, 164, IsoCountry::NL, 11},
        {Nation::PL, 174, IsoCountry::PL, 22}, {Nation::PT, 175, IsoCountry::PT, 12},
        {Nation::GB, 179, IsoCountry::GB, 7},  {Nation::RO, 181, IsoCountry::RO, 28},
        {Nation::SM, 195, IsoCountry::SM, 16}, {Nation::SK, 204, IsoCountry::SK, 23},
        {Nation::SI, 205, IsoCountry::SI, 24}, {Nation::ES, 208, IsoCountry::ES, 5},
        {Nation::SE, 215, IsoCountry::SE, 15}, {Nation::HU, 235, IsoCountry::HU, 26},
    };
    std::set<int> countries;
    for (const auto& [nation, nation_number, country, country_number] : union_nations) {
        EXPECT_EQ(static_cast<int>(nation), nation_number);
        EXPECT_EQ(static_cast<int>(country), country_number) << nation_number;
        countries.insert(country_number);
    }
    // Inserting a number twice leaves the set one short, so 28 proves that no two rows share a
    // country number.
    EXPECT_EQ(countries.size(), 28u);
    // The table takes up 1 to 28. These two values lie beyond it and have no row, so they are
    // pinned separately.
    EXPECT_EQ(static_cast<int>(IsoCountry::OutsideUnion), 30);
    EXPECT_EQ(static_cast<int>(IsoCountry::HR), 31);
}

} // namespace
