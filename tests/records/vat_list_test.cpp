// The yearly customer and supplier VAT list: what a journal row adds to a party's totals, which parties the file and
// the print take, how parties that share a code make one entry, and the file read back as its layout says.
#include "framework/runtime/dates.h"
#include "records/rules/vat_list.h"
#include "records/rules/vat_list_file.h"
#include "tests/records/euro_company.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Total = VatListTotal;

// Reads text with a decimal point at two decimals, half up, while DNToText shows a comma: "12.20"
// goes in and "12,20" comes out. A text that does not parse fails the test here, but the amount is
// still returned and the test goes on.
Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

/// The totals that are not zero, by name, as the program shows them.
std::map<std::string, std::string> shown(const VatListFigures& figures) {
    // The names follow the order of the totals in VatListFigures::amounts and are picked by
    // position. A total added or moved there needs the same change here, or the cases below
    // compare amounts under the wrong names.
    static const char* const names[] = {
        "taxable",       "vat",       "non_taxable",       "exempt",       "vat_not_shown",       "vat_included",
        "notes_taxable", "notes_vat", "notes_non_taxable", "notes_exempt", "notes_vat_not_shown", "notes_vat_included"};
    std::map<std::string, std::string> result;
    // Zero totals are left out, so an expected map needs just the totals a row changes. An amount
    // that lands in a total it should not touch adds a key and fails the comparison.
    for (std::size_t n = 0; n < vat_list_total_count; ++n)
        if (!figures.amounts[n].is_zero())
            result[names[n]] = DNToText(figures.amounts[n]);
    return result;
}

// An entry dated 10 May of the given year. The totals test varies the document's year and the
// variation note mark, and the rest of the record keeps its zero values.
DBPNRecord entry(int document_year, bool variation_note = false) {
    DBPNRecord head{};
    head.document_date = DTDayFromYMD(document_year, 5, 10);
    head.variation_note = variation_note ? YesNo::Yes : YesNo::No;
    return head;
}

// The VatRow flag is set whatever the caller passes, and the extra flags are joined to it. A test
// that needs a row without it has to overwrite the flags afterwards.
DBRNRow row(std::string_view taxable, std::string_view vat, EntryRowFlags extra = EntryRowFlags::None) {
    DBRNRow typed{};
    typed.taxable = money(taxable);
    typed.vat = money(vat);
    typed.flags = EntryRowFlags::VatRow | extra;
    return typed;
}

// Two rules are checked side by side: which totals a reference feeds, and what a variation note
// adds. A note of 2006 for -100 and -20 changes the two ordinary totals alone. The note of 2007
// puts the same amounts in the ordinary totals and again in the notes' own.
TEST(VatListTotals, EachReferenceAddsToItsLineAndFrom2007NotesAlsoToTheirOwn) {
    struct Case {
        const char* name;
        VatListKind reference;
        DBPNRecord entry;
        DBRNRow row;
        // The year of the list being made, compared with the year of the document's date: a
        // document of 2007 adds nothing to the list of 2008.
        int list_year;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {"taxable",
         VatListKind::Taxable,
         entry(2008),
         row("100", "22"),
         2008,
         {{"taxable", "100,00"}, {"vat", "22,00"}}},
        {"exempt", VatListKind::Exempt, entry(2008), row("50", "0"), 2008, {{"exempt", "50,00"}}},
        {"other exempt", VatListKind::OtherExempt, entry(2008), row("40", "0"), 2008, {{"exempt", "40,00"}}},
        {"non taxable", VatListKind::NonTaxable, entry(2008), row("30", "0"), 2008, {{"non_taxable", "30,00"}}},
        {"VAT not shown", VatListKind::VatNotShown, entry(2008), row("20", "0"), 2008, {{"vat_not_shown", "20,00"}}},
        {"VAT included",
         VatListKind::VatIncluded,
         entry(2008),
         row("12.20", "2.20"),
         2008,
         {{"vat_included", "12,20"}, {"vat", "2,20"}}},
        {"out of the lists", VatListKind::NotListed, entry(2008), row("100", "22"), 2008, {}},
        // A reference the table does not know adds its VAT alone.
        {"unknown reference", static_cast<VatListKind>(9), entry(2008), row("100", "22"), 2008, {{"vat", "22,00"}}},
        {"EU row", VatListKind::Taxable, entry(2008), row("100", "22", EntryRowFlags::EuDocument), 2008, {}},
        {"document of the year before", VatListKind::Taxable, entry(2007), row("100", "22"), 2008, {}},
        {"variation note of 2006",
         VatListKind::Taxable,
         entry(2006, true),
         row("-100", "-20"),
         2006,
         {{"taxable", "-100,00"}, {"vat", "-20,00"}}},
        {"variation note of 2007",
         VatListKind::NonTaxable,
         entry(2007, true),
         row("-100", "-20"),
         2007,
         {{"non_taxable", "-100,00"}, {"vat", "-20,00"}, {"notes_non_taxable", "-100,00"}, {"notes_vat", "-20,00"}}},
    };
    const CompanyRules rules = euro_rules();
    for (const Case& test : cases) {
        // New figures for each case, since the call adds to what it is given and amounts of the
        // case before would stay in.
        VatListFigures figures;
        add_row_to_cf_vat_list(rules, test.list_year, test.entry, test.row, test.reference, figures);
        EXPECT_EQ(shown(figures), test.expected) << test.name;
    }
    // With no table record to read, the reference falls back to Taxable, so such a row adds both
    // its taxable and its VAT, as in the first case.
    EXPECT_EQ(vat_list_reference(nullptr), VatListKind::Taxable) << "a code missing from the table";
}

// Two separate gates: one looks at the row's flags, the other at the entry, its causal and whether
// its register was found. The entry part starts from a combination that passes and then spoils one
// condition at a time.
TEST(VatListTotals, TheVatRowsCountAndTheOthersDoNot) {
    // The split payment's first row is its VAT row; its second VAT row, the VAT account's, keeps out of the totals.
    EXPECT_TRUE(row_counts_in_vat_list(row("100", "22", EntryRowFlags::FirstVatRow)));
    // The row still has its VatRow flag here, so this shows that SkipsVatTotals prevails over it.
    EXPECT_FALSE(row_counts_in_vat_list(row("100", "22", EntryRowFlags::SkipsVatTotals)));
    DBRNRow party_row = row("122", "0");
    // Assigned and not passed to row(), which would have kept VatRow.
    party_row.flags = EntryRowFlags::None;
    EXPECT_FALSE(row_counts_in_vat_list(party_row));

    TBCCRecord causal{};
    causal.adds_to_vat_lists = YesNo::Yes;
    DBPNRecord head = entry(2008);
    EXPECT_TRUE(entry_adds_to_vat_lists(head, causal, true));
    EXPECT_FALSE(entry_adds_to_vat_lists(head, causal, false)) << "a register that is not in the table";
    head.flags = EntryFlags::General;
    EXPECT_FALSE(entry_adds_to_vat_lists(head, causal, true)) << "a general entry";
    causal.adds_to_vat_lists = YesNo::No;
    // A fresh entry is needed: head is a general entry by now and would be refused for that
    // reason, whatever the causal says.
    EXPECT_FALSE(entry_adds_to_vat_lists(entry(2008), causal, true)) << "a causal kept out of the lists";
}

// Builds a party with its totals already stored in the record. Without the last argument it has a
// taxable of 100; an explicit {} is an empty map and not the default, and gives a party without
// totals.
DBCFRecord party(std::string_view code, std::string_view vat_number, std::string_view tax_code,
                 std::map<Total, std::string_view> amounts = {{Total::Taxable, "100"}}) {
    DBCFRecord record{};
    record.code = Text<6>(code);
    record.vat_number = Text<12>(vat_number);
    record.tax_code = Text<16>(tax_code);
    VatListFigures figures;
    for (const auto& [total, text] : amounts)
        figures[total] = money(text);
    // The totals go in through the rules' own setter, so the tests do not depend on where the
    // record keeps them.
    set_vat_list_figures(record, figures);
    return record;
}

// For the file a party needs totals and must not be marked as kept out; then its VAT number is
// looked at, by a rule that changes with the year. Without a VAT number, the party with a fiscal
// code is refused in 2007 and taken in 2008, while in 2005 even one with neither code is taken.
TEST(VatListParties, TheFileTakesThePartiesWithTotalsThatAreNotKeptOut) {
    struct Case {
        const char* name;
        DBCFRecord party;
        int year;
        // Lets in a party whose VAT number is 0, which is otherwise refused even with blanks
        // around the digit. It does not let in a party without totals.
        bool include_all;
        bool expected;
    };
    DBCFRecord kept_out = party("C00003", "01234567890", "");
    // The party has a valid total and a VAT number, so this mark alone decides its case.
    kept_out.is_in_vat_lists = YesNo::No;
    const Case cases[] = {
        {"with totals", party("C00001", "01234567890", ""), 2008, false, true},
        {"without totals", party("C00001", "01234567890", "", {}), 2008, true, false},
        {"VAT number 0", party("C00002", " 0 ", ""), 2008, false, false},
        {"VAT number 0, all asked", party("C00002", "0", ""), 2008, true, true},
        {"kept out", kept_out, 2008, false, false},
        {"without VAT number in 2007", party("F00001", "", "RSSMRA80A01H501U"), 2007, false, false},
        {"without VAT number in 2008", party("F00001", "", "RSSMRA80A01H501U"), 2008, false, true},
        {"without VAT number in 2005", party("F00001", "", ""), 2005, false, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(is_cf_in_vat_list_file(test.party, test.year, test.include_all), test.expected) << test.name;

    // The print takes the parties with VAT progressives this VAT year.
    DBCFRecord moved = party("C00001", "01234567890", "", {});
    EXPECT_FALSE(is_cf_in_vat_list_print(moved));
    // One document with all amounts still zero is enough for the progressives to count as moved,
    // and so for the party to be printed.
    moved.vat_lists[0].latest.documents[1] = 1;
    EXPECT_FALSE(are_cf_vat_progressives_zero(moved.vat_lists[0].latest));
    EXPECT_TRUE(is_cf_in_vat_list_print(moved));
    // The progressives stay as they were, so the VAT number 0 alone now takes the party out of the
    // print.
    moved.vat_number = Text<12>("0");
    EXPECT_FALSE(is_cf_in_vat_list_print(moved));
    DBCFRecord next_year = party("C00001", "01234567890", "", {});
    // Element 0 of vat_lists is the VAT year in progress and element 1 the next one, so these 10
    // must not bring the party into the print.
    next_year.vat_lists[1].latest.taxable[1] = money("10");
    EXPECT_FALSE(is_cf_in_vat_list_print(next_year)) << "only the VAT year in progress counts";
}

// Writes each entry as fiscal code, slash, VAT number, then "position=amount" for its totals, as
// in "AAA/01234567890 5=1235 6=-1235". Blank codes leave the slash alone.
std::vector<std::string> entries_of(const VatListPass& pass) {
    std::vector<std::string> result;
    for (const VatListEntry& entry : pass.entries()) {
        std::string line = std::string(entry.tax_code.trimmed()) + "/" + std::string(entry.vat_number.trimmed());
        // The entry's own present mark decides what is shown, not the amount, so the expected
        // texts also check which totals the pass means to list.
        for (std::size_t n = 0; n < vat_list_total_count; ++n)
            if (entry.present[n])
                line += " " + std::to_string(n) + "=" + DNToText(entry.amounts.amounts[n]);
        result.push_back(line);
    }
    return result;
}

TEST(VatListPass, PartiesThatShareTheYearsCodeAndFollowEachOtherMakeOneEntry) {
    // From 2008 the fiscal code groups; a blank one never does.
    VatListPass customers(VatListSide::Customers, 2008);
    // The order of the calls matters, since a party joins the entry before it when the two share
    // the year's code.
    customers.add(party("C00001", "01234567890", "01234567890", {{Total::Taxable, "1000.50"}}));
    customers.add(party("C00002", "09876543210", "01234567890", {{Total::Taxable, "200.50"}, {Total::Vat, "0.49"}}));
    customers.add(party("C00003", "", "", {{Total::Exempt, "10"}}));
    customers.add(party("C00004", "", "", {{Total::Exempt, "20"}}));
    // A customer's taxable including VAT is not in its list: the entry keeps only its identity.
    customers.add(party("C00005", "", "RSSMRA80A01H501U", {{Total::VatIncluded, "50"}}));
    // Each party is rounded to whole euros before it is added: 1000.50 gives 1001 and 200.50 gives
    // 201, together 1202, where rounding the sum 1201.00 would give 1201. The VAT of 0.49 rounds
    // to 0 and is not listed. The joined entry keeps the first party's VAT number.
    EXPECT_EQ(entries_of(customers),
              (std::vector<std::string>{"01234567890/01234567890 0=1202", "/ 3=10", "/ 3=20", "RSSMRA80A01H501U/"}));
    // The side's totals add the rounded amounts of its entries: 1202 for the taxable, and 10 and
    // 20 for the two exempt parties that stayed apart.
    EXPECT_EQ(DNToText(customers.totals()[Total::Taxable]), "1202");
    EXPECT_EQ(DNToText(customers.totals()[Total::Exempt]), "30");

    // Until 2007 the VAT number groups, and a supplier lists its taxable including VAT; amounts are rounded half up
    // away from zero.
    VatListPass suppliers(VatListSide::Suppliers, 2007);
    suppliers.add(party("F00001", "01234567890", "AAA", {{Total::NotesTaxable, "-1234.50"}}));
    suppliers.add(party("F00002", "01234567890", "BBB", {{Total::VatIncluded, "1234.50"}}));
    // The two fiscal codes differ but the VAT number is the same, so one entry remains, with the
    // fiscal code of the party added first.
    EXPECT_EQ(entries_of(suppliers), (std::vector<std::string>{"AAA/01234567890 5=1235 6=-1235"}));
}

/// The file of the two sides, read back by the parser of its layout.
std::string read_back(const VatListHeading& heading, const VatListPass& customers, const VatListPass& suppliers) {
    std::vector<std::string> records;
    TelematicFault fault;
    EXPECT_OK(vat_list_file_records(heading, customers, suppliers, records, fault));
    std::string file;
    for (const std::string& record : records) {
        // The records are joined with nothing put between them, so one of another length would
        // shift all those after it.
        EXPECT_EQ(record.size(), vat_list_record_length);
        file += record;
    }
    const ProgramResult parsed = run_python("tests/records/vat_list_file.py", {}, file);
    EXPECT_EQ(parsed.exit_code, 0) << parsed.errors;
    return parsed.output;
}

VatListHeading firm_heading() {
    VatListHeading heading;
    heading.company.name = Text<40>("Ferramenta Alfa Srl");
    // The byte is the accented i of Windows-1252. The file has it in upper case, and the parser's
    // output shows it as the two UTF-8 bytes C3 8C.
    heading.company.town = Text<40>("Forl\xEC");
    heading.company.province = Text<2>("fc");
    heading.company.tax_code = Text<16>("01234567890");
    heading.company.vat_number = Text<12>("01234567890");
    heading.company.is_natural_person = YesNo::No;
    heading.year = 2008;
    return heading;
}

TEST(VatListFile, ReadsBackAsItsLayoutSays) {
    VatListPass customers(VatListSide::Customers, 2008);
    // This party and the next share a fiscal code and make one entry: 1001 and 201 give the 1202
    // expected below, next to the VAT of 220.
    customers.add(party("C00001", "11111111111", "11111111111", {{Total::Taxable, "1000.50"}, {Total::Vat, "220"}}));
    customers.add(party("C00002", "22222222222", "11111111111", {{Total::Taxable, "200.50"}}));
    // Without codes the party stays an entry of its own, numbered 2, and -10.50 is rounded away
    // from zero to -11.
    customers.add(party("C00003", "", "", {{Total::NotesTaxable, "-10.50"}}));
    VatListPass suppliers(VatListSide::Suppliers, 2008);
    suppliers.add(party("F00001", "33333333333", "33333333333", {{Total::VatIncluded, "99.49"}}));

    VatListHeading heading = firm_heading();
    heading.intermediary = Text<16>("RSSMRA80A01H501U");
    // Shorter than its field in the file, where it is filled with zeros on the left to 00123.
    heading.caf_number = Text<5>("123");
    heading.prepared_by_taxpayer = false;
    heading.commitment_date = DTDayFromYMD(2009, 3, 31);
    // The digits after "records" give the type of each record in file order: 1 is a customers'
    // record and 2 a suppliers' record. Each entry line begins with its side and its number within
    // that side, and the last line adds both sides' amounts by field code.
    EXPECT_EQ(read_back(heading, customers, suppliers), "records 01239\n"
                                                        "supply ECF0038\n"
                                                        "tax_code 01234567890\n"
                                                        "vat_number 01234567890\n"
                                                        "denomination FERRAMENTA ALFA SRL\n"
                                                        "town FORL\xC3\x8C\n"
                                                        "province FC\n"
                                                        "year 2008\n"
                                                        "zeros 00000000\n"
                                                        "intermediary RSSMRA80A01H501U\n"
                                                        "caf 00123\n"
                                                        "commitment 2\n"
                                                        "commitment_date 31032009\n"
                                                        "1 1 11111111111 11111111111 CL004001=1202 CL004002=220\n"
                                                        "1 2   CL008001=-11\n"
                                                        "2 1 33333333333 33333333333 FR005001=99\n"
                                                        "totals CL004001=1202 CL004002=220 CL008001=-11 FR005001=99\n");
}

TEST(VatListFile, SeventyOneSlotsTakeTwoRecordsAndASideWithoutPartiesNone) {
    // Each customer gives its three identity slots and four amounts: ten of them fill 70 slots, the eleventh begins a
    // record of its own.
    VatListPass customers(VatListSide::Customers, 2008);
    for (int n = 1; n <= 11; ++n) {
        // Numbers of eleven digits, all different, so that no two customers are grouped. The sum
        // needs a 64-bit type, as it does not fit in 32 bits.
        const std::string code = std::to_string(10000000000LL + n);
        customers.add(
            party("C" + std::to_string(n), code, code,
                  {{Total::Taxable, "1"}, {Total::Vat, "1"}, {Total::Exempt, "1"}, {Total::NonTaxable, "1"}}));
    }
    const VatListPass suppliers(VatListSide::Suppliers, 2008);
    const std::string parsed = read_back(firm_heading(), customers, suppliers);
    // Two records of type 1 for the customers, and none of type 2, as there is no supplier.
    EXPECT_EQ(parsed.substr(0, parsed.find('\n')), "records 01139");
    // The entry that opens the second record is number 11: the numbering goes on from one record
    // to the next.
    EXPECT_NE(parsed.find("\n1 11 10000000011 10000000011 CL004001=1"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("totals CL004001=11 CL004002=11 CL005001=11 CL006001=11\n"), std::string::npos) << parsed;

    // A natural person names itself by its person's data.
    VatListHeading person = firm_heading();
    person.company.is_natural_person = YesNo::Yes;
    person.company.surname = Text<40>("Rossi");
    person.company.first_name = Text<40>("Anna");
    person.company.sex = Sex::Female;
    person.company.birth_date = DTDayFromYMD(1970, 2, 1);
    const std::string empty = read_back(person, VatListPass(VatListSide::Customers, 2008), suppliers);
    EXPECT_NE(empty.find("records 039\n"), std::string::npos) << empty;
    EXPECT_NE(empty.find("surname ROSSI\nfirst_name ANNA\nsex F\nbirth_date 01021970\n"), std::string::npos) << empty;
    // The heading still holds the firm's name, so its absence shows that the natural person mark
    // chooses which of the two is written.
    EXPECT_EQ(empty.find("denomination"), std::string::npos) << empty;
}

} // namespace
