/*
 * Tests the reader of record declarations, mostly by the errors with which it refuses them.
 * declare() reads a text under the name a.rec and resolves it, and the tables pair a text with a
 * piece of the message expected. Many cases add a line or two to one valid record, so that the
 * addition alone is at fault. The last test looks instead at the values that a resolved record
 * offers.
 */
#include "tests/tools/source_errors.h"
#include "tools/recgen/declarations.h"

namespace {

// Resolving comes after reading, since a reference may name something declared further down.
void declare(const std::string& text) {
    recgen::Declarations declarations;
    declarations.read("a.rec", text);
    declarations.resolve();
}

const std::string card = "record DBSK Card \"Schede\" size=40\n  26 code PCCD text 4\n";

TEST(Declarations, RefusesLayoutsThatCannotBeRight) {
    // A date takes two bytes, so days[6] at 30 would need bytes 30 to 41 of a record of 40. In the
    // flags, 0x8000 is the highest of 16 bits and leaves none for the name that follows it.
    expect_errors(
        declare,
        {{card + "  28 day date", "a.rec:3: day (bytes 28 to 29) overlaps code (bytes 26 to 29)\na.rec:2:"},
         {card + "  24 day date", "overlaps head"},
         {card + "  30 days[6] date", "does not fit in size=40"},
         {card + "  30 name PCCD text 4", "the field code PCCD of DBSKRecord is declared twice"},
         {card + "  30 made DTCR date", "the field code DTCR"},
         {card + "  30 code text 4", "the field code is declared twice"},
         {card + "  30 class text 4", "keyword of C++"},
         {card + "  30 count int 3", "the size must be 1, 2 or 4"},
         {card + "  30 kind CardKind", "unknown type CardKind"},
         {card + "  name text 4", "a field begins with its offset"},
         {card + "record TBSK Other \"\" size=30", "the last two letters SK of an archive's code is declared twice"},
         {"group Loop size=4\n  0 inner Loop", "smaller than the group that holds it"},
         {"flags Wide\n  Last=0x8000\n  Beyond", "a.rec:3: Beyond does not fit"}});
}

TEST(Declarations, RefusesReferencesThatLeadNowhere) {
    // A lookup needs more than an archive that exists: it must have a key 1, and then a field for
    // the description, so a record with the key alone is still refused.
    expect_errors(declare, {{card + "  key 1 by_name name", "a.rec:3: there is no field name"},
                            {card + "  key 1 a code\n  key 1 b code", "key 1 is declared twice"},
                            {card + "  30 day date\n  key 1 a code|day", "differ in type or size"},
                            {card + "  30 sum amount company\n  key 1 a sum", "in the company part"},
                            {card + "  seed name=x", "there is no field name"},
                            {card + "  30 bank text 4 lookup=DBBA", "there is no archive DBBA"},
                            {card + "  30 parent text 4 lookup=DBSK", "DBSK has no key 1"},
                            {card + "  key 1 a code\n  30 parent text 4 lookup=DBSK", "no field description"},
                            {card + "  30 bank text 4 lookup=A,B,C,D,E", "at most four"},
                            {"record DBRN Row \"\" size=8 master=DBPN", "the master DBPN"},
                            {"record DBPN Entry \"\" size=30 counter=SYST.last", "counter=SYST.last is not"},
                            {card + "layout SK01 Wide size=4 kind=1 of=DBSK", "kind=<field>"}});
    // "planned" is enough for a lookup to name an archive that has no record yet.
    EXPECT_NO_THROW(declare(card + "  30 bank text 4 lookup=DBBA\nplanned DBBA"));
}

TEST(Declarations, AGroupThatServesTwiceInAnotherTakesCodesForEachPlace) {
    // Year holds Sums twice, so a code on debit itself would stand for two places. The code lines
    // name each place by its path instead. Two years of 8 bytes from byte 30 end at 46, which is
    // why this record is larger than `card`.
    const std::string groups = "group Sums size=4\n  0 debit int 2\n  2 credit int 2\n"
                               "group Year size=8\n  0 latest Sums\n  4 carried Sums\n"
                               "  code latest.debit YLDA \"Dare\"\n  code carried.debit YCDA \"Dare riportato\"\n";
    recgen::Declarations declarations;
    declarations.read("a.rec", groups + "record DBSK Card \"Schede\" size=60\n  30 years[2] PCYY Year\n");
    declarations.resolve();

    std::vector<std::string> coded;
    // The credits get no code, so only two of the four numbers of each year are expected.
    for (const recgen::Value& value : declarations.find_record("DBSK"_cc)->values())
        if (!value.path.empty() && value.name.starts_with("years"))
            coded.push_back(value.path.to_text() + " " + value.title + " " + value.name);
    EXPECT_EQ(coded, (std::vector<std::string>{"PCYY[1].YLDA Dare 1 years[1].latest.debit",
                                               "PCYY[1].YCDA Dare riportato 1 years[1].carried.debit",
                                               "PCYY[2].YLDA Dare 2 years[2].latest.debit",
                                               "PCYY[2].YCDA Dare riportato 2 years[2].carried.debit"}));
    // The codes belong to the places inside Year; debit in Sums must stay without one.
    EXPECT_EQ(declarations.groups().front().fields.front().code, FourCharCode::None) << "the type itself stays";

    expect_errors(declare, {{groups + "  code latest.sum YLSU", "a.rec:9: sum is not an uncoded field of Sums"},
                            {groups + "  code latest.debit YLDB", "debit is not an uncoded field"},
                            {groups + "  code debit YLDB", "name a single group of this one"}});
}

} // namespace
