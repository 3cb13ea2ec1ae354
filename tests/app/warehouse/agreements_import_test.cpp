// The rows of framework agreements loaded from a supplier's file: how each line is taken apart and checked, and what
// the import does to the agreements it meets, whatever the line ends, the order of the agreements and the lines that
// are left out.
#include "app/textio/price_file_tag.h"
#include "app/warehouse/articles/agreement_import.h"
#include "database/database.h"
#include "records/rules/amounts.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/agreements.h"
#include "resources/warehouse/messages.h"
#include "tests/app/support/test_company.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

// ---- One line ----

struct LineCase {
    const char* what;
    std::string_view text;
    // Whether the line begins with an agreement's code, ahead of the article, as in a file for
    // many agreements.
    bool names_agreement;
    // The fault the line must be given. None means that the line is good and its quantity is
    // compared too.
    LineFault fault;
    std::string_view quantity = {}; ///< as DNToText writes it, for a good line
};

TEST(AgreementImportLine, AQuantityOrPriceThatIsNoPlainNumberOrDoesNotFitIsAFaultNeverAGuess) {
    TestCompany company;
    const CompanyRules rules = company_rules();
    // Widths are measured on the text without its surrounding blanks. Cutting the field to its 10
    // characters first would turn the six blanks and 1234,5 into 1234 and lose the decimal without
    // a fault. Digits past the width are refused, not cut. The codes that are too long have 17 and
    // 19 characters against the 16 of a code.
    const LineCase cases[] = {
        {"a good line", "ALT1\t12,5\t10,00\t12,50", false, LineFault::None, "12,50"},
        {"a point for a comma", "ALT1\t12.5\t10.00\t12.50", false, LineFault::None, "12,50"},
        {"blanks around the fields", "  ALT1 \t 3 \t 1 \t 2 ", false, LineFault::None, "3,00"},
        {"no prices: zero", "ALT1\t3", false, LineFault::None, "3,00"},
        {"a negative quantity is a number", "ALT1\t-3\t1\t1", false, LineFault::None, "-3,00"},
        {"fields after the prices are passed over", "ALT1\t3\t1\t1\tnote", false, LineFault::None, "3,00"},
        {"a quantity of letters", "ALT1\tabc\t1\t1", false, LineFault::Quantity},
        {"letters after the digits", "ALT1\t12x\t1\t1", false, LineFault::Quantity},
        {"two decimal points", "ALT1\t1,2,3\t1\t1", false, LineFault::Quantity},
        {"a minus alone", "ALT1\t-\t1\t1", false, LineFault::Quantity},
        {"a quantity wider than its 10 characters", "ALT1\t12345678901\t1\t1", false, LineFault::Quantity},
        {"blanks past a quantity's 10 characters", "ALT1\t      1234,5   \t1\t1", false, LineFault::None, "1234,50"},
        {"blanks past a price's 16 characters", "ALT1\t1\t         12345,678901\t1", false, LineFault::None, "1,00"},
        {"a purchase price of letters", "ALT1\t1\tdieci\t1", false, LineFault::PurchasePrice},
        {"a sale price wider than its 16 characters", "ALT1\t1\t1\t12345678901234567", false, LineFault::SalePrice},
        {"no article", "\t1\t1\t1", false, LineFault::Article},
        {"an article code longer than a code", "ALT1ALT1ALT1ALT12\t1\t1\t1", false, LineFault::Article},
        {"a blank line", "   ", false, LineFault::Blank},
        {"an empty line", "", false, LineFault::Blank},
        {"an agreement and its row", "ACC1\tALT1\t4\t1\t1", true, LineFault::None, "4,00"},
        {"no agreement", "\tALT1\t4\t1\t1", true, LineFault::Agreement},
        {"an agreement code longer than a code", "ACCORDO-QUADRO-2025\tALT1\t4\t1\t1", true, LineFault::Agreement},
    };
    for (const LineCase& c : cases) {
        AgreementFileLine line;
        EXPECT_EQ(read_import_line(c.text, c.names_agreement, rules, line), c.fault) << c.what;
        // After a fault the rest of the line is not specified, so the quantity is compared for
        // good lines only.
        if (c.fault == LineFault::None) {
            EXPECT_EQ(DNToText(line.quantity), c.quantity) << c.what;
        }
    }
    // With five decimals ten digits no longer fit a quantity's six bytes: read as they are, they would wrap.
    CompanyRules fine = rules;
    // The number of decimals decides how many digits fit. At five, 9999999999 becomes
    // 999999999900000 units, more than 48 bits can hold, while 99999 becomes 9999900000 and fits.
    // The text is within its 10 characters both times, so the width check alone would not catch
    // the first.
    fine.quantity_decimals = 5;
    AgreementFileLine line;
    EXPECT_EQ(read_import_line("ALT1\t9999999999\t1\t1", false, fine, line), LineFault::Quantity);
    EXPECT_EQ(read_import_line("ALT1\t99999\t1\t1", false, fine, line), LineFault::None);
}

// A price in the file is an amount in the second currency. It is rounded to that currency's price
// decimals, and the first currency's half is then calculated from it.
TEST(AgreementImportLine, APriceIsTheSecondCurrencysHalfAtItsPriceDecimalsAndItsConversionIsTheFirsts) {
    TestCompany company;
    // The setting has to change before company_rules() is called, since the line is read with the
    // rules taken there.
    company.change([](SystemStatus& status) { status.second_price_decimals = 3; });
    const CompanyRules rules = company_rules();
    AgreementFileLine line;
    ASSERT_EQ(read_import_line("ACC1\tALT1\t2\t1,2345\t7", true, rules, line), LineFault::None);
    EXPECT_EQ(line.agreement, Text<16>("ACC1"));
    EXPECT_EQ(line.article, Text<16>("ALT1"));
    // With three decimals 1,2345 lies halfway between 1,234 and 1,235 and is rounded up.
    EXPECT_EQ(DNToText(line.purchase_price.second), "1,235");
    // The conversion starts from the rounded 1,235 and not from the 1,2345 of the file, so the two
    // halves of the price agree with each other.
    EXPECT_EQ(line.purchase_price.first, convert_price_to_c1(rules, line.purchase_price.second));
    EXPECT_EQ(DNToText(line.sale_price.second), "7,000");
    EXPECT_FALSE(line.sale_price.first.is_zero());
}

// ---- The file ----

FileSpec file_holding(std::string_view name, std::string_view content) {
    // Loops call this with the same name for each case, so a write has to replace the content left
    // by the one before.
    write_file(sandbox_path(name), content);
    return spec_from_native_path(sandbox_path(name).native());
}

// Provides two articles whose own codes differ from their alternative ones. The files name ALT1
// and ALT2 while the stored rows are expected to show ART1 and ART2, which proves that an article
// is found by its alternative code.
class AgreementImport : public testing::Test {
protected:
    AgreementImport() {
        add_article("ART1", "ALT1");
        add_article("ART2", "ALT2");
    }

    static void add_article(std::string_view code, std::string_view alternative) {
        DBMGRecord article{};
        article.code = code;
        article.alternative_code = alternative;
        must(db::append(article));
    }

    /// A stored agreement with that many rows of article ART2.
    static RecordId add_agreement(std::string_view code, int rows = 0) {
        // The rows are given an article but no quantity, so shown() writes them as "ART2 0". That
        // makes old rows easy to tell from imported ones.
        db::Request<DBACRecord> agreement;
        agreement.record.code = code;
        for (int n = 0; n < rows; ++n) {
            DBRQRow row{};
            row.article = "ART2";
            agreement.rows.push_back(row);
        }
        return must(agreement.insert());
    }

    static std::vector<DBRQRow> rows_of(RecordId agreement) {
        std::vector<DBRQRow> rows;
        must(db::read_rows(rows, agreement));
        return rows;
    }

    /// Each row as "article quantity", in their order; and whether they are numbered 1, 2, 3... of their agreement.
    static std::string shown(RecordId agreement) {
        // Puts order, content and numbering into one string, so a single comparison shows whether
        // an agreement changed.
        std::string text;
        std::int16_t number = 0;
        for (const DBRQRow& row : rows_of(agreement)) {
            text += (text.empty() ? "" : " ") + std::string(row.article.trimmed()) + ' ' + DNToText(row.quantity);
            // The counter is raised in the first operand, which is evaluated for each row, so the
            // count stays right even when the second half is skipped. A row must also name this
            // agreement as its master.
            if (row.head.number.get() != ++number || row.head.master.get() != static_cast<std::int32_t>(agreement))
                text += "(misnumbered)";
        }
        return text;
    }

    static std::vector<int> refused_numbers(const AgreementImportOutcome& outcome) {
        std::vector<int> numbers;
        for (const RefusedLine& line : outcome.refused)
            numbers.push_back(line.number);
        return numbers;
    }

    // A member, so the company and its database exist before the constructor's body adds the
    // articles.
    TestCompany company;
};

TEST_F(AgreementImport, EveryKindOfLineEndAndALastLineWithoutOneGiveTheSameRows) {
    struct Case {
        const char* what;
        std::string_view content;
    };
    // The five contents differ in their line ends alone. CR LF has to count as one end, and a last
    // line without an end must not be dropped.
    const Case cases[] = {
        {"CR LF", "ACQD\r\nALT1\t1\r\nALT2\t2\r\n"},
        {"CR alone", "ACQD\rALT1\t1\rALT2\t2\r"},
        {"LF alone", "ACQD\nALT1\t1\nALT2\t2\n"},
        {"no end after the last line", "ACQD\nALT1\t1\nALT2\t2"},
        {"CR LF and none after the last", "ACQD\r\nALT1\t1\r\nALT2\t2"},
    };
    // One agreement serves all the cases. Each import replaces the rows it finds, first the three
    // made here and then those of the case before, or the expected two rows would pile up.
    const RecordId agreement = add_agreement("ACC1", 3);
    for (const Case& c : cases) {
        AgreementImportOutcome outcome;
        // Success is reported as the id of the agreement written, not as ok.
        EXPECT_EQ(import_agreement_rows(file_holding("ends.txt", c.content), agreement, {}, outcome),
                  ErrorCode(agreement))
            << c.what;
        EXPECT_EQ(shown(agreement), "ART1 1,00 ART2 2,00") << c.what;
    }
}

// Done when 7: the tag, then 250 lines with LF ends, one of an unknown article and one with the quantity "abc".
TEST_F(AgreementImport, TwoHundredAndFiftyLinesWithTwoBadOnesGive248RowsNumberedFromOneAndTwoRefusals) {
    // The ten rows already there must not survive: the count of 248 would show them.
    const RecordId agreement = add_agreement("ACC1", 10);
    std::string content = "ACQD";
    // The quantity of a good line is its own number n, so a stored row tells which line it came
    // from. The line end is put ahead of each line, which leaves the last one without any.
    for (int n = 1; n <= 250; ++n)
        content += n == 100 ? "\nNOPE\t1\t1\t1" : n == 200 ? "\nALT1\tabc\t1\t1" : "\nALT1\t" + std::to_string(n);
    AgreementImportOutcome outcome;
    EXPECT_EQ(import_agreement_rows(file_holding("250.txt", content), agreement, {}, outcome), ErrorCode(agreement));
    const std::vector<DBRQRow> rows = rows_of(agreement);
    ASSERT_EQ(rows.size(), 248u);
    for (std::size_t n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].head.number.get(), static_cast<int>(n + 1));
    EXPECT_EQ(DNToText(rows[98].quantity), "99,00");
    EXPECT_EQ(DNToText(rows[99].quantity), "101,00") << "the unknown article's line left no row";
    EXPECT_EQ(DNToText(rows.back().quantity), "250,00");
    // The tag is the file's line 1.
    EXPECT_EQ(refused_numbers(outcome), (std::vector{101, 201}));
    EXPECT_EQ(outcome.refused[0].fault, LineFault::Article);
    EXPECT_EQ(outcome.refused[0].article, Text<16>("NOPE"));
    EXPECT_EQ(outcome.refused[1].fault, LineFault::Quantity);
    EXPECT_EQ(outcome.rows_imported(), 248);
}

TEST_F(AgreementImport, AFileWithNoGoodLineLeavesTheAgreementAsItWas) {
    const RecordId agreement = add_agreement("ACC1", 3);
    const std::string before = shown(agreement);
    // Covers a file whose lines are all refused, one with just a tag and a line end, and one with
    // the tag alone. In all three the old rows stay, so they must not be removed before a good
    // line has been found.
    for (const std::string_view content : {"ACQD\nNOPE\t1\nALT1\tabc", "ACQD\n", "ACQD"}) {
        AgreementImportOutcome outcome;
        EXPECT_EQ(import_agreement_rows(file_holding("none.txt", content), agreement, {}, outcome),
                  msg::agreement_import_empty)
            << content;
        EXPECT_EQ(shown(agreement), before) << content;
    }
}

TEST_F(AgreementImport, AFileOfAnotherKindAnAgreementNotStoredAndOneHeldElsewhereAreRefusedAndChangeNothing) {
    const RecordId agreement = add_agreement("ACC1", 3);
    const std::string before = shown(agreement);
    const FileSpec good = file_holding("good.txt", "ACQD\nALT1\t1");
    AgreementImportOutcome outcome;
    // PRAP is a tag that read_price_file_tag knows, but it marks another kind of file, so being a
    // known tag is not enough here.
    EXPECT_EQ(import_agreement_rows(file_holding("list.txt", "PRAP\nALT1\t1"), agreement, {}, outcome),
              msg::agreement_file_not_valid);
    EXPECT_EQ(import_agreement_rows(good, 0, {}, outcome), msg::agreement_not_stored) << "a new agreement";
    // Agreement 0 has never been saved, and the next id up belongs to none. Both get the same
    // answer, so the file's good content makes no difference.
    EXPECT_EQ(import_agreement_rows(good, agreement + 1, {}, outcome), msg::agreement_not_stored);

    // Takes the record lock on behalf of another workstation. The same import that fails here
    // succeeds at the end of the test, so the lock is the sole reason for the refusal.
    OtherWorkstation other(company.database);
    ASSERT_OK(other.run([&] { return QRMLock("DBAC"_cc, agreement); }));
    EXPECT_EQ(import_agreement_rows(good, agreement, {}, outcome), ER_RECORD_LOCKED);
    EXPECT_EQ(shown(agreement), before);
    EXPECT_OK(other.run([&] { return QRMUnlock("DBAC"_cc, agreement); }));
    EXPECT_EQ(import_agreement_rows(good, agreement, {}, outcome), ErrorCode(agreement)) << "once it is free";
}

TEST_F(AgreementImport, TheAgreementIsHeldFromTheFirstLineReadUntilItsRowsAreWritten) {
    const RecordId agreement = add_agreement("ACC1", 3);
    OtherWorkstation other(company.database);
    std::vector<ErrorCode> tries;
    // The pacer is called while the import is running, which lets the test try the lock from
    // outside at each line. Returning true lets the import go on.
    const ImportPacer try_to_take = [&](int, int, const Text<16>&) {
        tries.push_back(other.run([&] { return QRMLock("DBAC"_cc, agreement); }));
        return true;
    };
    AgreementImportOutcome outcome;
    EXPECT_EQ(
        import_agreement_rows(file_holding("held.txt", "ACQD\nALT1\t1\nALT2\t2"), agreement, try_to_take, outcome),
        ErrorCode(agreement));
    // One failed attempt for each of the two row lines: the lock is already held at the first and
    // still held at the second.
    EXPECT_EQ(tries, (std::vector<ErrorCode>{ER_RECORD_LOCKED, ER_RECORD_LOCKED}));
    EXPECT_EQ(shown(agreement), "ART1 1,00 ART2 2,00");
    EXPECT_OK(other.run([&] { return QRMLock("DBAC"_cc, agreement); })) << "it is free once the import is done";
    EXPECT_OK(other.run([&] { return QRMUnlock("DBAC"_cc, agreement); }));
}

TEST_F(AgreementImport, ACancelledImportWritesTheRowsReadUntilThen) {
    const RecordId agreement = add_agreement("ACC1", 3);
    int lines = 0;
    // Answers true for the first two lines and false at the third. The third line's row is not
    // written, so the pacer's answer counts before the line is taken.
    const ImportPacer stop_at_third = [&lines](int, int, const Text<16>&) { return ++lines < 3; };
    AgreementImportOutcome outcome;
    // Cancelling is not an error. The result is still the agreement's id, and the caller learns of
    // the cancellation from outcome.cancelled.
    EXPECT_EQ(import_agreement_rows(file_holding("cut.txt", "ACQD\nALT1\t1\nALT1\t2\nALT1\t3\nALT1\t4"), agreement,
                                    stop_at_third, outcome),
              ErrorCode(agreement));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(shown(agreement), "ART1 1,00 ART1 2,00");
}

TEST_F(AgreementImport, LinesOfAgreementsAThenBThenAAgainAreGatheredAndThoseOfAnUnknownOneReachNone) {
    const RecordId a = add_agreement("ACC-A", 2);
    const RecordId b = add_agreement("ACC-B", 2);
    const RecordId untouched = add_agreement("ACC-C", 2);
    const std::string content = "ACQD\n"
                                "ACC-A\tALT1\t1\n"
                                "ACC-B\tALT2\t2\n"
                                "ACC-X\tALT1\t3\n"
                                "ACC-A\tALT2\t4\n"
                                "ACC-X\tALT2\t5\n"
                                "ACC-B\tNOPE\t6\n"
                                "ACC-B\tALT1\t7";
    AgreementImportOutcome outcome;
    // With several agreements the result is the id of the last one written, and refused lines do
    // not turn it into an error.
    EXPECT_EQ(import_agreements(file_holding("many.txt", content), {}, outcome), ErrorCode(b)) << "B is written last";
    EXPECT_EQ(shown(a), "ART1 1,00 ART2 4,00");
    EXPECT_EQ(shown(b), "ART2 2,00 ART1 7,00");
    // An agreement that the file does not name keeps its old rows.
    EXPECT_EQ(shown(untouched), "ART2 0 ART2 0");
    EXPECT_EQ(refused_numbers(outcome), (std::vector{4, 6, 7}));
    EXPECT_EQ(outcome.refused[0].fault, LineFault::Agreement);
    EXPECT_EQ(outcome.refused[0].agreement, Text<16>("ACC-X"));
    EXPECT_EQ(outcome.refused[2].fault, LineFault::Article);
    EXPECT_EQ(outcome.rows_imported(), 4);
}

TEST_F(AgreementImport, AnAgreementHeldElsewhereIsLeftOutOfAFileOfManyAndTheOthersAreWritten) {
    const RecordId a = add_agreement("ACC-A", 2);
    const RecordId b = add_agreement("ACC-B", 2);
    OtherWorkstation other(company.database);
    ASSERT_OK(other.run([&] { return QRMLock("DBAC"_cc, a); }));
    AgreementImportOutcome outcome;
    // In a file of many a locked agreement does not stop the import, unlike in a file for a single
    // one, where ER_RECORD_LOCKED is the result.
    EXPECT_EQ(import_agreements(file_holding("held.txt", "ACQD\nACC-A\tALT1\t1\nACC-B\tALT1\t2"), {}, outcome),
              ErrorCode(b));
    EXPECT_EQ(shown(a), "ART2 0 ART2 0");
    EXPECT_EQ(shown(b), "ART1 2,00");
    ASSERT_EQ(outcome.refused.size(), 1u);
    // The agreement left out is reported as a refusal at its line, so the user can see which rows
    // are missing.
    EXPECT_EQ(outcome.refused[0].fault, LineFault::Locked);
    EXPECT_EQ(outcome.refused[0].number, 2);
}

TEST_F(AgreementImport, AnAgreementWithoutACodeIsRefusedByTheCheckAsByTheStore) {
    db::Request<DBACRecord> agreement;
    agreement.record.description = "Senza codice";
    // The check and the insert must give the same answer, so that a caller can ask beforehand and
    // rely on it.
    EXPECT_EQ(agreement.check_insert(), msg::code_missing);
    EXPECT_EQ(agreement.insert(), msg::code_missing);
    // The fixture stores no agreement by itself, so a count of zero proves that the refused insert
    // left nothing behind.
    EXPECT_EQ(must(db::count("DBAC"_cc)), 0);
}

TEST(PriceFileTag, TheFirstFourCharactersOfAKnownTagWhateverTheLineEnds) {
    // The tag is taken from the first four characters exactly as they stand. Text after it is
    // ignored, as in ACQDxyz, but a blank in front shifts it and gives None, and so do a file
    // shorter than four characters and an unknown tag.
    const struct {
        std::string_view content;
        FourCharCode tag;
    } cases[] = {
        {"ACQD\r\nALT1", "ACQD"_cc}, {"ACQD", "ACQD"_cc},      {"ACQDxyz\nALT1", "ACQD"_cc},
        {"PRAP\n", "PRAP"_cc},       {"BARB\r", "BARB"_cc},    {"XXXX\n", FourCharCode::None},
        {"ACQ", FourCharCode::None}, {"", FourCharCode::None}, {" ACQD", FourCharCode::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_price_file_tag(file_holding("tag.txt", c.content)), c.tag) << c.content;
    // A file that cannot be found gives None as well, so the caller cannot tell it from a file
    // without a known tag.
    EXPECT_EQ(read_price_file_tag(spec_from_native_path(sandbox_path("missing.txt").native())), FourCharCode::None);
}

} // namespace
