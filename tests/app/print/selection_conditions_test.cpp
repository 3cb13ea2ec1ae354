/*
 * Drives selection queries from typed text to selected records: a query is created for a report
 * code, texts are typed into its fields, compiled into conditions and packed into a block of
 * bytes, and the block is matched against a record or given to the database. The queries live in
 * one list, which the fixture empties before a test and frees after it. Compiled conditions stay
 * in the caller's copy until sel_update_query stores them, and packing by report code reads the
 * stored ones. The last test takes its customers and the expected answers from a Python script.
 */
#include "app/print/selection_conditions.h"
#include "app/shell/dictionary.h"
#include "database/qrm.h"
#include "framework/runtime/windows_1252.h"
#include "records/ledger/dbcf.h"
#include "resources/print/conditions.h"
#include "resources/resources.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <cstring>
#include <map>
#include <set>
#include <sstream>

using namespace std::string_literals;

namespace {

/// The program's dictionary and forms, and an empty list of queries.
class Selections : public testing::Test {
protected:
    void SetUp() override {
        register_program_resources();
        ASSERT_OK(open_data_dictionary());
        sel_init_queries();
    }
    void TearDown() override {
        sel_free_queries();
        close_data_dictionary();
    }

    /// The query of the code, with only these texts typed into the field of that code.
    static SelectionQuery typed(FourCharCode code, const std::map<FourCharCode, std::string>& texts, int archive = 0) {
        // A copy of the listed query, which must have been created before. Blanking the texts
        // first lets one stored query serve many cases, with nothing left from the case before.
        SelectionQuery query;
        EXPECT_GE(sel_find_query(code, query), 0);
        SelectionArchive& page = query.archives.at(static_cast<std::size_t>(archive));
        // The stored query shares them.
        std::ranges::fill(*page.texts, ' ');
        for (const auto& [field, text] : texts) {
            const auto place = std::ranges::find(page.fields, field);
            EXPECT_NE(place, page.fields.end()) << code_to_text(field);
            // The texts lie end to end in one string, 50 characters to a field, in the order of
            // fields: the third field begins at 2 * 50 = 100.
            const auto start = (place - page.fields.begin()) * selection_text_length;
            // A longer text is cut at 50 so that it does not run into the next field; a shorter
            // one keeps the blanks after it.
            std::memcpy(page.texts->data() + start, text.data(), std::min<std::size_t>(text.size(), 50));
        }
        return query;
    }

    static std::string value_text(const SelectionCondition::Value& value, int length) {
        return std::string(reinterpret_cast<const char*>(value.data()), static_cast<std::size_t>(length));
    }
};

TEST_F(Selections, ReportCodesChooseTheirArchives) {
    // second is an entry of a pop-up or the code of an archive, depending on the first code; a
    // category of 0 means none. The same archive can differ by code: DBFD has 33 under FIND and
    // none under IEXP.
    const struct {
        FourCharCode code;
        std::uint32_t second;
        int category;
    } cases[] = {
        {"PART"_cc, 0, 1},
        {"LIPA"_cc, 0, 2},
        {"COOR"_cc, 0, 42},
        {"NEWR"_cc, 0, 18},
        // The lists of the master archives, by the entry of their pop-up.
        {"ARCO"_cc, 0, 19},
        {"ARCO"_cc, 1, 19},
        {"ARCO"_cc, 2, 18},
        {"ARCO"_cc, 3, 18},
        {"ARCO"_cc, 4, 20},
        {"ARCO"_cc, 5, 16},
        {"ARCO"_cc, 6, 18},
        {"ARCO"_cc, 7, 18},
        {"ARCO"_cc, 8, 21},
        {"ARCO"_cc, 9, 22},
        {"ARCO"_cc, 10, 19},
        {"ARMG"_cc, 0, 12},
        {"ARMG"_cc, 1, 12},
        {"ARMG"_cc, 2, 18},
        {"ARMG"_cc, 3, 18},
        {"ARMG"_cc, 4, 20},
        {"ARMG"_cc, 5, 25},
        {"ARMG"_cc, 6, 27},
        {"ARMG"_cc, 7, 16},
        {"ARMG"_cc, 8, 12},
        {"VARC"_cc, 0, 0},
        {"VARC"_cc, 1, 18},
        {"VARC"_cc, 2, 19},
        {"VARC"_cc, 3, 22},
        {"VARC"_cc, 4, 12},
        {"VARC"_cc, 5, 0},
        {"FIND"_cc, code_value("DBAG"_cc), 16},
        {"FIND"_cc, code_value("DBFD"_cc), 33},
        {"IEXP"_cc, code_value("DBFD"_cc), 0},
        {"IEXP"_cc, code_value("DBMG"_cc), 12},
        {"FIND"_cc, code_value("TBAI"_cc), 0},
    };
    for (const auto& [code, second, category] : cases)
        EXPECT_EQ(sel_find_category(code, second), category) << code_to_text(code) << " " << second;

    // An archive with no category gets no query.
    EXPECT_EQ(sel_create_query("FIND"_cc, "TBAI"_cc), -1);
    EXPECT_EQ(sel_create_query("PART"_cc), 0);
    SelectionQuery query;
    ASSERT_EQ(sel_find_query("PART"_cc, query), 0);
    ASSERT_EQ(query.archives.size(), 3u);
    EXPECT_EQ(query.chooser_menu, 10501);
    EXPECT_EQ(query.archives[1].archive, "DBCF"_cc);
    EXPECT_EQ(query.archives[1].form, forms::selection_dbcf);
    // The fields that the customers' record declares, the stamps of its head among them; not those it lacks yet.
    const std::vector<FourCharCode>& fields = query.archives[1].fields;
    EXPECT_EQ(fields.front(), "CFCD"_cc);
    EXPECT_NE(std::ranges::find(fields, "DTCR"_cc), fields.end());
    EXPECT_NE(std::ranges::find(fields, "USFL"_cc), fields.end());
    EXPECT_EQ(std::ranges::find(fields, "CFVD"_cc), fields.end());
    EXPECT_EQ(query.archives[1].texts->size(), fields.size() * 50);
    EXPECT_EQ(std::string(query.archives[1].texts->begin(), query.archives[1].texts->end()),
              std::string(fields.size() * 50, ' '));
    EXPECT_EQ(query.archives[2].fields.front(), "MOPN"_cc);

    // The commissions' form offers the fields that their record declares, and not the totals that it does not keep.
    ASSERT_GE(sel_create_query("LIPR"_cc), 0);
    SelectionQuery commissions;
    ASSERT_GE(sel_find_query("LIPR"_cc, commissions), 0);
    ASSERT_EQ(commissions.archives.size(), 1u);
    EXPECT_EQ(commissions.archives[0].fields.front(), "PRNR"_cc);
    EXPECT_NE(std::ranges::find(commissions.archives[0].fields, "PRUN"_cc), commissions.archives[0].fields.end());
    EXPECT_EQ(std::ranges::find(commissions.archives[0].fields, "PRTN"_cc), commissions.archives[0].fields.end());
}

TEST_F(Selections, AQueryLivesFromItsWindowsLayoutToItsClose) {
    // A code may be in the list more than once. LICE stands at 0 and the two ALLE at 1 and 2.
    // Finding, updating and deleting by code take the newest, so after one deletion the ALLE at 1
    // is found again, and after the second none.
    ASSERT_GE(sel_create_query("LICE"_cc), 0);
    ASSERT_GE(sel_create_query("ALLE"_cc), 0);
    ASSERT_EQ(sel_create_query("ALLE"_cc), 2);
    SelectionQuery query = typed("ALLE"_cc, {{"CFDE"_cc, "ROSSI"}});
    ASSERT_OK(sel_compile_conditions(query));
    EXPECT_EQ(sel_update_query(query), 2);

    ByteVector buffer;
    const ByteView packed = sel_pack_conditions("ALLE"_cc, buffer);
    // ROSSI was typed on the customers' page, so the block holds one condition for DBCF and none
    // for DBCE.
    EXPECT_EQ(sel_count_conditions("DBCF"_cc, packed), 1);
    EXPECT_EQ(sel_count_conditions("DBCE"_cc, packed), 0);
    // Blank texts give no conditions, and no block: every record passes.
    EXPECT_TRUE(sel_pack_conditions("LICE"_cc, buffer).empty());

    EXPECT_EQ(sel_delete_query("ALLE"_cc), 0);
    EXPECT_EQ(sel_find_query("ALLE"_cc, query), 1);
    EXPECT_EQ(sel_delete_query("ALLE"_cc), 0);
    EXPECT_EQ(sel_find_query("ALLE"_cc, query), -1);
    EXPECT_TRUE(sel_pack_conditions("ALLE"_cc, buffer).empty());
    EXPECT_EQ(sel_delete_query("ALLE"_cc), -1);
}

TEST_F(Selections, TextsCompileIntoConditions) {
    using Op = ConditionOperator;
    struct Expected {
        Op operation;
        // Numbers are expected as their two bytes, the low one first: 10 is 0A 00 and -2 is FE FF.
        std::string first;
        std::string second = {};
        // The list's length stands on its first condition, with 0 on the others: 10|20|30 gives
        // three OneOf with 3, 0 and 0.
        int list = 0;
    };
    // A name without an operator is searched for anywhere in the field. A single bar in front or a
    // tilde at the end is plain text, as in "|a" and "x~", while "<M~!L" splits into two
    // conditions. Inside a list the tilde is text too, so "a|b~c" ends in "b~c". Spaces around
    // numbers are dropped, and the bounds of a range stay in the order typed, even 7 to -2.
    const struct {
        FourCharCode field;
        std::string text;
        std::vector<Expected> conditions;
    } cases[] = {
        {"CFDE"_cc, "ROSSI", {{Op::Contains, "ROSSI"}}},
        {"CFDE"_cc, "=ROSSI", {{Op::Equal, "ROSSI"}}},
        {"CFDE"_cc, "&RO", {{Op::BeginsWith, "RO"}}},
        {"CFDE"_cc, "A\\M", {{Op::Between, "A", "M"}}},
        {"CFDE"_cc, "a|b~c", {{Op::OneOf, "a", "", 2}, {Op::OneOf, "b~c"}}},
        {"CFDE"_cc, "||a|b|", {{Op::OneOf, "a", "", 2}, {Op::OneOf, "b|"}}},
        {"CFDE"_cc, "|a", {{Op::Contains, "|a"}}},
        {"CFDE"_cc, "x~", {{Op::Contains, "x~"}}},
        {"CFDE"_cc, "<M~!L", {{Op::Less, "M"}, {Op::NotEqual, "L"}}},
        {"CFLI"_cc, "10|20|30", {{Op::OneOf, "\x0A\x00"s, "", 3}, {Op::OneOf, "\x14\x00"s}, {Op::OneOf, "\x1E\x00"s}}},
        {"CFLI"_cc, "<100~!50", {{Op::Less, "\x64\x00"s}, {Op::NotEqual, "\x32\x00"s}}},
        {"CFLI"_cc, " 7 \\ -2", {{Op::Between, "\x07\x00"s, "\xFE\xFF"s}}},
        {"CFLI"_cc, "+3|-4", {{Op::OneOf, "\x03\x00"s, "", 2}, {Op::OneOf, "\xFC\xFF"s}}},
    };
    ASSERT_GE(sel_create_query("ALLE"_cc), 0);
    for (const auto& [field, text, expected] : cases) {
        SelectionQuery query = typed("ALLE"_cc, {{field, text}});
        ASSERT_OK(sel_compile_conditions(query)) << text;
        ASSERT_EQ(query.conditions.size(), 1u) << text;
        const std::vector<SelectionCondition>& got = query.conditions[0].conditions;
        ASSERT_EQ(got.size(), expected.size()) << text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].operation, expected[i].operation) << text << " " << i;
            EXPECT_EQ(value_text(got[i].first, got[i].first_length), expected[i].first) << text << " " << i;
            if (expected[i].operation == Op::OneOf) {
                EXPECT_EQ(got[i].second_length, expected[i].list) << text << " " << i;
            }
            if (expected[i].operation == Op::Between) {
                EXPECT_EQ(value_text(got[i].second, got[i].second_length), expected[i].second) << text;
            }
            EXPECT_EQ(got[i].field_code, field);
        }
    }
}

TEST_F(Selections, AnAmountPairIsComparedByItsEuroAmount) {
    ASSERT_GE(sel_create_query("ALLE"_cc), 0);
    // The sign ] means at least: 10.50 passes and 10.49 does not.
    SelectionQuery query = typed("ALLE"_cc, {{"CFST"_cc, "]10,5"}});
    ASSERT_OK(sel_compile_conditions(query));
    const SelectionCondition& condition = query.conditions.at(0).conditions.at(0);
    EXPECT_EQ(condition.field_type, FieldType::Decimal);
    // The pair is two decimals of 8 bytes each; adding 8 reaches the second, the euro amount.
    EXPECT_EQ(condition.field_offset, offsetof(DBCFRecord, transport_charges) + 8);
    EXPECT_EQ(condition.field_size, 8);

    ByteVector packed;
    sel_write_packed(query, packed);
    DBCFRecord customer;
    // Lire in the first half, which the condition does not read.
    customer.transport_charges.first = 30000_dec;
    customer.transport_charges.second = 10.50_dec;
    EXPECT_TRUE(match_record_filter("DBCF"_cc, bytes_of(customer), packed));
    // Were the first half read, 90000 would pass; the refusal shows that the 10.49 in the second
    // half was compared.
    customer.transport_charges.first = 90000_dec;
    customer.transport_charges.second = 10.49_dec;
    EXPECT_FALSE(match_record_filter("DBCF"_cc, bytes_of(customer), packed));

    // A plus sign is no digit.
    query = typed("ALLE"_cc, {{"CFST"_cc, "+10,5"}});
    ASSERT_OK(sel_compile_conditions(query));
    packed.clear();
    sel_write_packed(query, packed);
    customer.transport_charges.second = 10.50_dec;
    EXPECT_TRUE(match_record_filter("DBCF"_cc, bytes_of(customer), packed));
}

TEST_F(Selections, AFlagsWordIsComparedWithoutSign) {
    ASSERT_GE(sel_create_query("ALLE"_cc), 0);
    const auto passes = [](std::string_view text, HeadFlags flags) {
        SelectionQuery query = typed("ALLE"_cc, {{"USFL"_cc, std::string(text)}});
        EXPECT_OK(sel_compile_conditions(query)) << text;
        ByteVector packed;
        sel_write_packed(query, packed);
        DBCFRecord customer;
        customer.head.flags = flags;
        return match_record_filter("DBCF"_cc, bytes_of(customer), packed);
    };
    // The notes flag is the word's top bit.
    EXPECT_TRUE(passes("]32768", HeadFlags::HasNotes));
    // Read with a sign, the top bit alone would be -32768, which is below 16384 and would pass.
    EXPECT_FALSE(passes("<16384", HeadFlags::HasNotes));
    EXPECT_FALSE(passes("]32768", HeadFlags::MarkedForDeletion));
    // The upper bound 40000 lies beyond 32767, the greatest value of a signed word, and must still
    // be accepted.
    EXPECT_TRUE(passes("16384\\40000", HeadFlags::MarkedForDeletion));
    EXPECT_TRUE(passes("32768|16384", HeadFlags::HasNotes));
}

TEST_F(Selections, ANumberOrADateThatCannotBeReadIsRefusedAtItsField) {
    ASSERT_GE(sel_create_query("ALLE"_cc), 0);
    // ok marks the texts that must compile. Limits are tried from both sides: 32767 fits the
    // signed price list and 32768 does not, 65535 fits the flags word and 65536 does not. Dates
    // and times must exist: 310225 would be 31 February, and 24:00 and 10:75 are no times of day.
    // "|10" is refused here, though a name field takes "|a" as text.
    const struct {
        FourCharCode field;
        std::string text;
        ErrorCode refusal;
    } cases[] = {
        {"CFLI"_cc, "12a", msg::selection_number_unreadable},
        {"CFLI"_cc, "<1O0", msg::selection_number_unreadable},
        {"CFLI"_cc, "|10", msg::selection_number_unreadable},
        {"CFLI"_cc, "10|20|", msg::selection_number_unreadable},
        {"CFLI"_cc, "5\\", msg::selection_number_unreadable},
        {"CFLI"_cc, "=", msg::selection_number_unreadable},
        // The price list is two bytes with a sign, the flags word two without: more would be another number.
        {"CFLI"_cc, "70000", msg::selection_number_unreadable},
        {"CFLI"_cc, "32768", msg::selection_number_unreadable},
        {"CFLI"_cc, "-32768|32767", ok},
        {"USFL"_cc, "-1", msg::selection_number_unreadable},
        {"USFL"_cc, "65536", msg::selection_number_unreadable},
        {"USFL"_cc, "0\\65535", ok},
        {"CFST"_cc, "1,2,3", msg::selection_number_unreadable},
        {"DTCR"_cc, "310225", msg::selection_date_unreadable},
        {"DTCR"_cc, "14-03", msg::selection_date_unreadable},
        {"DTCR"_cc, "]14/03/25", ok},
        {"DTCR"_cc, "140325\\31122025", ok},
        {"ORCR"_cc, "9:30\\09:30:15", ok},
        {"ORCR"_cc, ">0930", ok},
        {"ORCR"_cc, "24:00", msg::selection_date_unreadable},
        {"ORCR"_cc, "10:75", msg::selection_date_unreadable},
        {"ORCR"_cc, "9.30.15", msg::selection_date_unreadable},
        {"CFST"_cc, "<-1.5", ok},
        {"CFLI"_cc, "+3", ok},
    };
    for (const auto& [field, text, refusal] : cases) {
        // A valid name stands beside the text under test, so the refusal has to point to the field
        // at fault and not to the first one filled in.
        SelectionQuery query = typed("ALLE"_cc, {{"CFDE"_cc, "ROSSI"}, {field, text}});
        // A made-up earlier result, which a refused compilation must leave alone.
        query.conditions = {{.archive = "ZZZZ"_cc}};
        SelectionRefusal place;
        EXPECT_EQ(sel_compile_conditions(query, &place), refusal) << text;
        if (refusal == ok)
            continue;
        EXPECT_EQ(place.archive, 0) << text;
        EXPECT_EQ(query.archives[0].fields.at(static_cast<std::size_t>(place.field)), field) << text;
        // What was compiled before stays.
        ASSERT_EQ(query.conditions.size(), 1u);
        EXPECT_EQ(query.conditions[0].archive, "ZZZZ"_cc);
    }
}

/// Python draws the customers and says which the conditions select; the database must select the same.
TEST_F(Selections, ARangeOfNamesAndTwoConditionsOnANumberSelectWhatPythonSelects) {
    // The script prints a line for each customer, with code, price list and name, and lines headed
    // range or below with the codes that the condition should select.
    const ProgramResult python = run_python("tests/app/print/selection_cases.py");
    ASSERT_EQ(python.exit_code, 0) << python.errors;
    std::ostringstream customers;
    std::set<std::string> in_range;
    std::set<std::string> below;
    std::istringstream lines(python.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, code;
        words >> kind >> code;
        if (kind == "range")
            in_range.insert(code);
        else if (kind == "below")
            below.insert(code);
        else if (kind == "customer") {
            int price_list = 0;
            words >> price_list;
            std::string name;
            // Takes the rest of the line, as a name may contain spaces. It begins with the blank
            // after the number, which substr(1) removes below; an empty rest is tested first
            // because substr(1) would throw on it.
            std::getline(words, name);
            customers << "DBCF code=" << code << " price_list=" << price_list << " name=\""
                      << (name.empty() ? "" : name.substr(1)) << "\"\n";
        }
    }
    // The fixed counts guard against a script that prints no answers: empty sets would agree with
    // a search that finds nothing.
    ASSERT_EQ(in_range.size(), 223u);
    ASSERT_EQ(below.size(), 284u);
    TestCompany company(customers.str());

    const auto selected = [](const std::map<FourCharCode, std::string>& texts) {
        sel_init_queries();
        EXPECT_GE(sel_create_query("FIND"_cc, "DBCF"_cc), 0);
        SelectionQuery query = typed("FIND"_cc, texts);
        EXPECT_OK(sel_compile_conditions(query));
        // Needed before packing, which looks the query up by its code and does not see this copy.
        EXPECT_GE(sel_update_query(query), 0);
        ByteVector buffer;
        std::vector<RecordSpec> found;
        EXPECT_OK(QRMFindFromSD("DBCF"_cc, sel_pack_conditions("FIND"_cc, buffer), found));
        std::set<std::string> codes;
        for (const RecordSpec& spec : found) {
            DBCFRecord customer;
            // The search gives record ids, so the record is read to get the customer's code. The
            // codes go into a set because the order of the results is not compared.
            EXPECT_OK(QRMGetRecordFromRecID("DBCF"_cc, spec.id, writable_bytes_of(customer)));
            codes.insert(std::string(customer.code.trimmed()));
        }
        return codes;
    };
    EXPECT_EQ(selected({{"CFDE"_cc, "A\\M"}}), in_range);
    EXPECT_EQ(selected({{"CFLI"_cc, "<100~!50"}}), below);
    std::set<std::string> both;
    // Conditions on different fields must hold together, so the expected set is what the two have
    // in common. set_intersection needs sorted input, which std::set provides.
    std::ranges::set_intersection(in_range, below, std::inserter(both, both.end()));
    EXPECT_EQ(selected({{"CFDE"_cc, "A\\M"}, {"CFLI"_cc, "<100~!50"}}), both);
}

} // namespace
