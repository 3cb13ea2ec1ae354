/*
 * Checks the log that an import keeps of its outcomes. Records go in as raw bytes with the code of
 * their archive, and each becomes a line with a key, a text and a further detail taken from the
 * record. A previous record and a pair of comparison values may come with it; the values are kept
 * apart from the line and found again through it. The log must be initialized in two steps before
 * the first line is added, which the fixture does for each test.
 */
#include "app/archives/import_outcome_log.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbmg.h"
#include "tests/support/testing.h"

namespace {

DBMGRecord article(std::string_view code, std::string_view description) {
    DBMGRecord record{};
    record.code = code;
    record.description = description;
    record.alternative_code = "ALT-" + std::string(code);
    return record;
}

class ImportOutcomes : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_OK(init_import_report(log));
        ASSERT_OK(init_import_report_extra(log));
    }

    // Adds a line without a previous record; the tests that need one, or another archive, call the
    // log directly.
    void add(std::int16_t outcome, const DBMGRecord& record, std::optional<ComparisonValues> comparison = {}) {
        ASSERT_OK(add_import_report_line(log, outcome, "DBMG"_cc, bytes_of(record), std::nullopt, comparison));
    }

    ImportOutcomeLog log;
};

TEST_F(ImportOutcomes, CountTheSixOutcomesAndNotTheErrors) {
    add(3, article("A1", "Vite"));
    add(3, article("A2", "Dado"));
    add(2, article("A3", "Rondella"));
    add(3, article("A4", "Bullone"));
    add(-5, article("A5", "Chiodo"));
    // Outcome k is counted at index k - 1: the three lines with outcome 3 are at index 2. The
    // error adds a line but no count, so five lines give a sum of four.
    EXPECT_EQ(log.counters, (std::array<std::int32_t, 6>{0, 1, 3, 0, 0, 0}));
    EXPECT_EQ(log.line_list().size(), 5u);
    EXPECT_EQ(import_outcome_word(-5), "Errore        ");
    EXPECT_EQ(import_outcome_word(4), "Non modificato");
    // The range goes past the six outcomes on both sides: those words too must fill the 14
    // characters of the column.
    for (std::int16_t outcome = -1; outcome <= 7; ++outcome)
        EXPECT_EQ(import_outcome_word(outcome).size(), 14u) << outcome;
}

TEST_F(ImportOutcomes, AnArticleLineHoldsItsTextsAndThePreviousDescription) {
    const DBMGRecord now = article("VT-0001", "Vite a testa svasata da 4 mm");
    const DBMGRecord before = article("VT-0001", "Vite svasata 4");
    ASSERT_OK(add_import_report_line(log, 3, "DBMG"_cc, bytes_of(now), bytes_of(before)));
    const ImportOutcomeLine& line = log.line_list().front();
    EXPECT_EQ(line.outcome.get(), 3);
    EXPECT_EQ(line.archive.get(), "DBMG"_cc);
    EXPECT_EQ(line.key.view(), "VT-0001         ");
    // The text is cut to its first 20 characters, out of the 28 of the description.
    EXPECT_EQ(line.text.view(), "Vite a testa svasata");
    EXPECT_EQ(line.previous_text, "Vite svasata 4");
    EXPECT_EQ(line.more, "ALT-VT-0001");
    EXPECT_FALSE(log.comparison(line));
}

TEST_F(ImportOutcomes, AnAgreementRowShowsItsArticleAndItsAgreementNumber) {
    DBRQRow row{};
    row.head.master = 1207;
    row.article = "MG-77";
    row.purchase_discount = "10+5";
    ASSERT_OK(add_import_report_line(log, 1, "DBRQ"_cc, bytes_of(row)));
    const ImportOutcomeLine& line = log.line_list().front();
    EXPECT_EQ(line.key, "MG-77");
    EXPECT_EQ(line.more, "1207");
    // The row has no description: its prices are not shown as text.
    EXPECT_TRUE(line.text.is_blank());
    EXPECT_EQ(log.counters[0], 1);
}

TEST_F(ImportOutcomes, ComparisonEntriesBelongToTheirLinesOnly) {
    add(3, article("A1", "Vite"), ComparisonValues{.sign_value = -2, .value = 40});
    add(3, article("A2", "Dado"));
    add(1, article("A3", "Rondella"), ComparisonValues{.sign_value = 5, .value = 7});
    // The third line has the second entry, as the second line has none, so an entry cannot be
    // found by the line's position.
    const auto lines = log.line_list();
    ASSERT_TRUE(log.comparison(lines[0]));
    EXPECT_EQ(log.comparison(lines[0])->sign_value.get(), -2);
    EXPECT_EQ(log.comparison(lines[0])->value.get(), 40);
    EXPECT_FALSE(log.comparison(lines[1])) << "a line without an entry reads none";
    ASSERT_TRUE(log.comparison(lines[2]));
    EXPECT_EQ(log.comparison(lines[2])->value.get(), 7);
}

TEST_F(ImportOutcomes, AShortRecordGivesBlanksNotBytesBeyondIt) {
    const DBMGRecord record = article("CORTO", "Descrizione");
    // The code lies within the 50 bytes and is still read, while a field only partly inside them
    // is left out whole.
    ASSERT_OK(add_import_report_line(log, 1, "DBMG"_cc, bytes_of(record).first(50)));
    const ImportOutcomeLine& line = log.line_list().front();
    EXPECT_EQ(line.key, "CORTO");
    EXPECT_TRUE(line.text.is_blank()) << "the description reaches past the 50 bytes given";
}

} // namespace
