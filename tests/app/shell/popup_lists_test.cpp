/*
 * Builds the lists behind the popup menus from the tables of a small test company and reads them
 * back. `build_popup_lists` must run after each change to the company, since the entries are read
 * from what it last built. The tests check which records a list takes, the exact width of its
 * items, and the conversion between a code and its position.
 */
#include "app/shell/popup_lists.h"
#include "app/shell/session_area.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <array>

namespace {

/// Two VAT registers, and one document type of each kind that a list tells apart.
class PopupLists : public testing::Test {
protected:
    // The codes are given out of order, VE before AC and FA before DT, so that the sorting shows.
    // The kind of a document type decides its list: 1 and 2 go to l_td, 8 to l_tp, 9 to l_to and
    // 10 to l_ta.
    TestCompany company{"TBRV code=VE description=Vendite type=1\n"
                        "TBRV code=AC description=Acquisti type=2\n"
                        "TBTD code=FA description=Fattura kind=2\n"
                        "TBTD code=DT description=\"Documento di trasporto\" kind=1\n"
                        "TBTD code=PR description=Preventivo kind=8\n"
                        "TBTD code=OC description=\"Ordine cliente\" kind=9\n"
                        "TBTD code=OF description=\"Ordine fornitore\" kind=10\n"};
};

// Keeps the first two characters of each item, which is enough for lists whose codes have two.
std::vector<std::string> codes(FourCharCode list) {
    std::vector<std::string> found;
    for (const std::string& entry : popup_list_entries(list))
        found.push_back(entry.substr(0, 2));
    return found;
}

TEST_F(PopupLists, EachTableListHoldsItsRecordsInCodeOrderAndTheDocumentTypesOfItsKinds) {
    build_popup_lists();
    EXPECT_EQ(codes("lrgv"_cc), (std::vector<std::string>{"AC", "VE"}));
    EXPECT_EQ(codes("l_td"_cc), (std::vector<std::string>{"DT", "FA"}));
    EXPECT_EQ(codes("l_tp"_cc), (std::vector<std::string>{"PR"}));
    EXPECT_EQ(codes("l_to"_cc), (std::vector<std::string>{"OC"}));
    EXPECT_EQ(codes("l_ta"_cc), (std::vector<std::string>{"OF"}));
    // The code, a blank, the description over the rest of the item; the warehouses leave ten blanks after it.
    const std::vector<std::string> registers = popup_list_entries("lrgv"_cc);
    ASSERT_EQ(registers.size(), 2u);
    // 2 for the code, 1 blank, then 8 letters and 32 blanks that fill a description of 40: 43
    // characters.
    EXPECT_EQ(registers[0], "AC " + std::string("Acquisti").append(32, ' '));
    const std::vector<std::string> warehouses = popup_list_entries("lmag"_cc);
    ASSERT_EQ(warehouses.size(), 1u);
    // 43 characters as above and the ten blanks make 53.
    EXPECT_EQ(warehouses[0].size(), 53u);
    EXPECT_EQ(warehouses[0].substr(0, 23), "01 Magazzino principale");
}

TEST_F(PopupLists, ACompanyWithSeveralActivitiesListsFourEvenWhenSomeAreBlank) {
    company.change([](TBUTRecord& record) {
        record.activity_codes[0] = "A1";
        record.activity_descriptions[0] = "Commercio";
        record.activity_codes[1] = "B2";
        // With No, only the first activity is listed, although a second code is filled in.
        record.has_several_activities = YesNo::No;
    });
    build_popup_lists();
    ASSERT_EQ(popup_list_entries("latt"_cc).size(), 1u);
    // 2 + 9 + 9 + 21 = 41 characters, the same width as the blank item checked below.
    EXPECT_EQ(popup_list_entries("latt"_cc)[0], "A1" + std::string(9, ' ') + "Commercio" + std::string(21, ' '));

    company.change([](TBUTRecord& record) { record.has_several_activities = YesNo::Yes; });
    build_popup_lists();
    const std::vector<std::string> activities = popup_list_entries("latt"_cc);
    ASSERT_EQ(activities.size(), 4u);
    EXPECT_EQ(activities[1].substr(0, 2), "B2");
    EXPECT_EQ(activities[3], std::string(41, ' '));
}

TEST_F(PopupLists, ACodeAndItsPositionConvertBothWays) {
    build_popup_lists();
    // Without regard to case; 0 for a code not there; a list nobody holds leaves the low 16 bits clear.
    EXPECT_EQ(find_code_in_list("l_td"_cc, "fa"), 2);
    EXPECT_EQ(find_code_in_list("l_td"_cc, "PR"), 0);
    const std::int32_t missing = find_code_in_list("lzzz"_cc, "FA");
    EXPECT_LT(missing, 0);
    // A caller that keeps just the low 16 bits reads 0, as for a code that is not there; the sign
    // tells the two apart.
    EXPECT_EQ(missing & 0xFFFF, 0);

    std::array<char, 2> code{};
    EXPECT_EQ(get_code_from_list("l_td"_cc, 2, code), 0);
    EXPECT_EQ(std::string(code.data(), 2), "FA");
    // Position 0 is no choice: it succeeds and gives two blanks. Position 3 lies past the two
    // items and fails, as an unknown list does.
    EXPECT_EQ(get_code_from_list("l_td"_cc, 0, code), 0);
    EXPECT_EQ(std::string(code.data(), 2), "  ");
    EXPECT_EQ(get_code_from_list("l_td"_cc, 3, code), -1);
    EXPECT_EQ(get_code_from_list("lzzz"_cc, 1, code), -1);
}

} // namespace
