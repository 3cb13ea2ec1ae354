// The lists of the framework agreements: which agreements a range of days takes, the archive with its rows, and the
// analysis by article, whose article heads only the rows that are listed.
#include "app/sales/lots_credit/lots_credit.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/sales/lot_report_fixture.h"

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using testing::ElementsAre;

// Days of a fixed year, so that the results do not depend on the day the tests run.
DayNumber march(int day) { return DTDayFromYMD(2026, 3, day); }

TEST(AgreementValidity, AnAgreementIsTakenWhenItTouchesTheRange) {
    const struct {
        const char* what;
        // The agreement's own days come first, then the range asked for. An empty day leaves that
        // end of the range open.
        DayNumber first, last, from, to;
        bool taken;
    } cases[] = {
        {"begins within", march(5), march(30), march(1), march(10), true},
        {"ends within", DTDayFromYMD(2026, 1, 1), march(5), march(1), march(10), true},
        {"spans the whole range", DTDayFromYMD(2026, 1, 1), DTDayFromYMD(2026, 12, 31), march(1), march(10), true},
        {"ends the day before", DTDayFromYMD(2026, 1, 1), DTDayFromYMD(2026, 2, 28), march(1), march(10), false},
        {"begins the day after", march(11), march(30), march(1), march(10), false},
        {"open range, ends after its start", DTDayFromYMD(2026, 1, 1), march(20), march(1), {}, true},
        {"open range, ends before its start", DTDayFromYMD(2026, 1, 1), DTDayFromYMD(2026, 2, 1), march(1), {}, false},
        {"no range at all", march(1), march(2), {}, {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(agreement_touches_range(c.first, c.last, c.from, c.to), c.taken) << c.what;
}

// Two agreements that do not overlap: ACC1 covers March 2026 with article A1, ACC2 the whole of
// 2025 with A1 and A2. A2 therefore appears only in the older one, which the tests of the analysis
// rely on.
class AgreementListProgram : public testing::Test {
protected:
    AgreementListProgram() {
        // The archive must be open before the records are appended, and the appending runs on the
        // driver.
        start_on_preset_archive(driver);
        driver.call([] {
            article("A1", "Vite");
            article("A2", "Dado");
            agreement("ACC1", march(1), march(31), {"A1"});
            agreement("ACC2", DTDayFromYMD(2025, 1, 1), DTDayFromYMD(2025, 12, 31), {"A1", "A2"});
        });
    }

    static void article(std::string_view code, std::string_view description) {
        DBMGRecord made{};
        made.code = Text<16>(code);
        made.description = Text<40>(description);
        must(db::append(made));
    }

    static void agreement(std::string_view code, DayNumber first, DayNumber last, std::vector<std::string> articles) {
        DBACRecord head{};
        head.code = Text<16>(code);
        head.description = Text<40>(std::string("Accordo ") + std::string(code));
        head.first_day = first;
        head.last_day = last;
        // The record's number is known only once it has been appended, so the head is written a
        // second time with its own number in it. The rows then point to the same number as their
        // master.
        const RecordId id = must(db::append(head));
        head.head.number = id;
        must(db::put(head, id));
        std::int16_t number = 0;
        // Within this loop code is the article's and hides the agreement's. Rows are numbered from
        // 1 and their quantity is ten times the number, so the first has 10 and the second 20.
        for (const std::string& code : articles) {
            DBRQRow row{};
            row.head.master = id;
            row.head.number = ++number;
            row.article = Text<16>(code);
            row.quantity = whole_units(number * 10);
            must(db::append(row));
        }
    }

    // Each call writes to the same path and reads it back, so the lines are those of the latest
    // list. The outcome starts as Refused, so that only a print that really completes passes the
    // check.
    std::vector<std::vector<std::string>> list(const AgreementListOptions& options) {
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = list_framework_agreements(options, {}, file().string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return split_trimmed_tab_separated(read_file(file()));
    }

    std::filesystem::path file() const { return report_folder() / "accordi.txt"; }

    Driver driver{moxal_main_proc};
};

TEST_F(AgreementListProgram, TheArchiveListsTheAgreementsOfTheRangeWithTheirRows) {
    // The range lies inside ACC1 and after the end of ACC2, so the two lines are the head of ACC1
    // and its single row.
    const auto lines = list({.detailed = true, .from_date = march(10), .to_date = march(20)});
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_THAT(lines[0], Contains("ACC1"));
    ASSERT_GE(lines[1].size(), 3U);
    EXPECT_THAT(std::vector(lines[1].begin(), lines[1].begin() + 3), ElementsAre("A1", "Vite", "10,00"));
    // With no end date the range runs from June 2025 onwards: ACC2 touches it until December, and
    // ACC1 lies wholly within it.
    EXPECT_EQ(list({.from_date = DTDayFromYMD(2025, 6, 1)}).size(), 2U) << "both, one per line, without their rows";
}

TEST_F(AgreementListProgram, TheAnalysisHeadsAnArticleOnlyWhenOneOfItsRowsIsListed) {
    const auto lines = list({.by_article = true, .from_date = march(1), .to_date = march(31)});
    ASSERT_EQ(lines.size(), 2U) << "A2's only row is in an agreement of last year";
    EXPECT_THAT(lines[0], ElementsAre("A1", "Vite"));
    EXPECT_THAT(lines[1], Contains("ACC1"));
    // A2 has its only row in ACC2, which ended before March 2026. The file stays empty, without
    // even the article's heading, yet the print still counts as completed.
    EXPECT_TRUE(list({.by_article = true, .from_article = Text<16>("A2"), .from_date = march(1)}).empty());
}

} // namespace
