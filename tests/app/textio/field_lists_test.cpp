// The fields that the import and export window offers for an archive, and the field map of those chosen.
#include "app/shell/dictionary.h"
#include "app/textio/field_lists.h"
#include "framework/runtime/windows_1252.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using testing::Contains;
using testing::Not;

// Gives the titles in the order of the entries and in the encoding the list has them; a test that
// compares them with literals in this source converts them itself.
std::vector<std::string> titles_of(const std::vector<FieldListEntry>& entries) {
    std::vector<std::string> titles;
    for (const FieldListEntry& entry : entries)
        titles.emplace_back(entry.title_text());
    return titles;
}

// Gathers the codes on the path of each entry, in entry order. A step that is not a code is
// skipped, and a code that several entries share appears once for each of them.
std::vector<FourCharCode> codes_of(const std::vector<FieldListEntry>& entries) {
    std::vector<FourCharCode> codes;
    for (const FieldListEntry& entry : entries)
        for (const FieldKey& step : entry.path.field_path().steps())
            if (step.is_code())
                codes.push_back(FourCharCode{step.value()});
    return codes;
}

class FieldLists : public testing::Test {
protected:
    // An ASSERT that fails here keeps the test's body from running, so no test asks for field
    // lists without the dictionary; TearDown runs even then.
    void SetUp() override { ASSERT_OK(open_data_dictionary()); }
    void TearDown() override { close_data_dictionary(); }
};

TEST_F(FieldLists, ItalianTitlesEveryElementWithItsIndexAndNothingOfTheDatabasesOwn) {
    const FourCharCode stamps[] = {"DTCR"_cc, "ORCR"_cc, "USFL"_cc, "WHOC"_cc, "DTUM"_cc, "ORUM"_cc, "WHOM"_cc};
    struct Case {
        FourCharCode archive;
        std::vector<std::string> offered;
        std::vector<std::string> never;
    };
    // Open items are keyed by their number, which a file may then carry; customers by their code.
    for (const Case& c : {Case{"DBPA"_cc, {"Numero Interno", "Cliente/Fornitore", "Scadenza 1", "Scadenza 12"}, {}},
                          Case{"DBCF"_cc, {"Codice", "Ragione Sociale", "Località"}, {"Numero Interno"}},
                          Case{"TBPU"_cc, {"Nome Utente"}, {}}}) {
        const std::vector<FieldListEntry> entries = archive_field_list(c.archive);
        ASSERT_FALSE(entries.empty()) << code_to_text(c.archive);
        // The titles are turned into UTF-8 before any comparison, because the expected ones, such
        // as "Località", stand in UTF-8 in this source.
        std::vector<std::string> titles = titles_of(entries);
        for (std::string& title : titles)
            title = to_utf8(title);
        for (const std::string& title : c.offered)
            EXPECT_THAT(titles, Contains(title)) << code_to_text(c.archive);
        for (const std::string& title : c.never)
            EXPECT_THAT(titles, Not(Contains(title))) << code_to_text(c.archive);
        const std::vector<FourCharCode> codes = codes_of(entries);
        // A title that is empty or begins with a code means that a field was left without a
        // readable name. Each title is held against the codes of the whole list, not just those of
        // its own path.
        for (const std::string& title : titles)
            EXPECT_FALSE(
                title.empty() ||
                std::ranges::any_of(codes, [&](FourCharCode code) { return title.starts_with(code_to_text(code)); }))
                << code_to_text(c.archive) << " " << title;
        // The stamps are looked for among the codes and not the titles, so one would be found
        // under whatever title it was offered.
        for (const FourCharCode stamp : stamps)
            EXPECT_THAT(codes, Not(Contains(stamp))) << code_to_text(c.archive);
        if (c.archive == "TBPU"_cc) {
            EXPECT_THAT(codes, Not(Contains("PUKW"_cc))) << "the password";
        }
    }
    // The prices and their change file have the prices' fields; an archive that nothing describes has none.
    EXPECT_EQ(archive_field_list("FIGE"_cc), archive_field_list("DBLP"_cc));
    EXPECT_TRUE(archive_field_list("ZZZZ"_cc).empty());
}

TEST_F(FieldLists, TheMapHasAColumnForEachChosenFieldInOrder) {
    const std::vector<FieldListEntry> entries = archive_field_list("DBCF"_cc);
    ASSERT_GE(entries.size(), 3u);
    // The order 2, 0, 1 differs from the list's, so a map that followed the archive's order
    // instead of the choice would fail.
    const std::vector<FieldListEntry> chosen = {entries[2], entries[0], entries[1]};
    struct Case {
        int count;
        std::size_t columns;
    };
    // With three fields chosen, -1 takes all of them, 2 the first two, 0 none, and 9 is cut down
    // to the three there are.
    for (const Case& c : {Case{-1, 3}, Case{2, 2}, Case{0, 0}, Case{9, 3}}) {
        const ItemSet map = build_import_field_map(chosen, c.count);
        // The size is asserted first because the loop below indexes the columns up to it.
        ASSERT_EQ(map.default_columns.size(), c.columns) << c.count;
        for (std::size_t i = 0; i < c.columns; ++i)
            EXPECT_EQ(map.default_columns[i], chosen[i].path.field_path()) << c.count;
        EXPECT_TRUE(map.record_types.empty());
        // A line "a;b", tab, "c" therefore splits into the two fields "a;b" and "c", since the
        // semicolon separates nothing. A vertical tab ends a record just as a carriage return
        // does.
        EXPECT_EQ(map.classes['\t'], SeparatorClass::EndsField);
        EXPECT_EQ(map.classes['\r'], SeparatorClass::EndsRecord);
        EXPECT_EQ(map.classes['\v'], SeparatorClass::EndsRecord);
        EXPECT_EQ(map.classes[';'], SeparatorClass::None);
    }
}

} // namespace
