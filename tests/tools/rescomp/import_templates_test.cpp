/*
 * Checks how import templates are derived from record declarations. The text `declarations` is
 * read and resolved through Declared, then turned into templates, item sets or the Markdown
 * document, and columns are compared in their order. A template's code is IM with the last two
 * letters of the archive's code, so DBXO gives IMXO. Changing a record in the shared text can
 * therefore alter the expectations of several tests. The last test compares the generated document
 * with the one kept in the docs folder.
 */
#include "tests/tools/rescomp/compile_text.h"
#include "tools/rescomp/import_templates.h"

#include <algorithm>

namespace {

/// An order with rows and a numbered head, a card keyed by its code, an article read flat with rows, and an entry of
/// two kinds.
constexpr std::string_view declarations = R"(
enum YesNo list=lyes
  No  "No"
  Yes "Sì"

enum EntryKind list=lkin
  One "Uno"
  Two "Due"

group Due size=18
  0 due    SCDT date "Scadenza"
  2 amount SCIM pair "Importo"

record DBXO Order "Ordini" size=90
  key 1 by_number "Numero" head.number unique
  head number XONR "Numero"
  26 customer XOCF text 6  "Cliente"
  32 urgent   XOUR YesNo   "Urgente"
  34 total    XOTT pair    "Totale" posted
  50 dues[2]  XOSC Due

record DBXR OrderRow "Righe Ordini" size=20 master=DBXO
  6 article XRAR text 10 "Articolo"

flags ArticleMarks size=4
  Closed
  Blocked
  Checked

record DBXC Card "Schede" size=60
  key 1 by_code "Codice" code unique
  head number XCNR "Numero"
  26 code    XCCD text 6 "Codice"
  32 balance XCSA amount "Saldo" posted
  40 secret       text 8

record DBXM Article "Articoli" size=40 import=flat
  key 1 by_code "Codice" code unique
  26 code  XMCD text 6 "Codice"
  32 flags XMFL ArticleMarks "Indicatori"

record DBXN KitPart "Componenti" size=20 master=DBXM
  6 part XNCD text 6 "Componente"

record DBXK Entry "Registrazioni" size=40 kind=kind
  key 1 by_number "Numero" head.number unique
  head number XKNR "Numero"
  26 kind XKKI EntryKind "Tipo"
  28 date XKDT date      "Data"

record DBXL EntryRow "Righe" size=20 master=DBXK
  6 account XLCO text 6 "Conto"

layout HXK1 EntryOne size=40 head=record kind=1 of=DBXK
  head number XKNR
  26 kind         XKKI EntryKind
  28 date         XKDT date
  30 window_total XKWT amount "Totale a video"
  import XKNR XKKI XKDT

layout RXK1 EntryOneRow size=20 kind=1 of=DBXL
  0 account XLCO text 6

layout HXK2 EntryTwo size=40 head=record kind=2 of=DBXK
  head number XKNR
  26 kind XKKI EntryKind
  28 date XKDT date

layout RXK2 EntryTwoRow size=10 kind=2 of=DBXL
  0 account XLCO text 6
  import
)";

struct Declared {
    // Resolving comes after reading, because records refer to one another, as a row record does to
    // its master. A fault in the text is thrown from this constructor, which the tests of errors
    // rely on.
    explicit Declared(std::string_view text) {
        records.read("a.rec", text);
        records.resolve();
    }

    recgen::Declarations records;
};

// Keyed by the code as text, such as "IMXO". The sets are stored by value; if two templates had
// one code, the later would replace the earlier.
std::map<std::string, ItemSet> sets_of(const recgen::Declarations& records) {
    std::map<std::string, ItemSet> sets;
    for (const rescomp::ImportTemplate& made : rescomp::import_templates(records))
        sets[code_to_text(made.id)] = made.item_set();
    return sets;
}

// The titles stay in column order; a type the template does not have gives an empty list.
std::vector<std::string> titles_of(const rescomp::ImportTemplate& made, int type) {
    std::vector<std::string> titles;
    for (const rescomp::TemplateType& one : made.types)
        if (one.type == type)
            for (const rescomp::TemplateColumn& column : one.columns)
                titles.push_back(column.value.title);
    return titles;
}

} // namespace

TEST(ImportTemplates, AnArchiveWithRowsHasItsHeadAndRowsAndTheNumberOnlyWhenKeyedByIt) {
    const Declared schema(declarations);
    const std::map<std::string, ItemSet> sets = sets_of(schema.records);
    // DBXR names DBXO as its master, so its columns appear as a type of IMXO instead.
    ASSERT_EQ(sets.count("IMXR"), 0u) << "rows have no template of their own";

    const ItemSet& order = sets.at("IMXO");
    // Eight columns: four single fields, then two elements of dues with two fields each. Indexes
    // start at 1, and XOTT is one column although it is a pair.
    const ColumnList head = {{"XONR"_cc},
                             {"XOCF"_cc},
                             {"XOUR"_cc},
                             {"XOTT"_cc},
                             {"XOSC"_cc, 1, "SCDT"_cc},
                             {"XOSC"_cc, 1, "SCIM"_cc},
                             {"XOSC"_cc, 2, "SCDT"_cc},
                             {"XOSC"_cc, 2, "SCIM"_cc}};
    EXPECT_EQ(order.default_columns, head) << "one column for a pair; stamps and the row count never";
    // The vector is indexed by type number, so three entries mean types 1 and 2, head and rows,
    // with entry 0 in front. The ASSERT guards the unchecked indexing below.
    ASSERT_EQ(order.record_types.size(), 3u);
    EXPECT_EQ(order.record_types[1], head);
    EXPECT_EQ(order.record_types[2], (ColumnList{{"XRAR"_cc}}));
    // XOTT is marked `posted`: it keeps its place among the columns, but its value is not taken
    // from the import.
    EXPECT_EQ(order.import_ignored, (std::vector<FieldPath>{{"XOTT"_cc}}));

    const ItemSet& card = sets.at("IMXC");
    // XCNR is left out because the key is the code, and `secret` because it has neither a field
    // code nor a title.
    EXPECT_EQ(card.default_columns, (ColumnList{{"XCCD"_cc}, {"XCSA"_cc}})) << "keyed by its code: no number";
    EXPECT_EQ(card.record_types.size(), 2u) << "a flat archive is also one typed line";
    EXPECT_TRUE(card.is_import_ignored({"XCSA"_cc}));
    // DBXM has the row record DBXN, yet import=flat gives it type 1 alone, where DBXO has two
    // types.
    EXPECT_EQ(sets.at("IMXM").record_types.size(), 2u) << "read flat, its rows kept";

    // What the block keeps is what the import loads.
    ItemSet loaded;
    // Builds the block and parses it again, so a list lost on either side is noticed.
    ASSERT_OK(parse_item_set_block(build_item_set_block(order), loaded));
    EXPECT_EQ(loaded.import_ignored, order.import_ignored);
}

TEST(ImportTemplates, AKindArchiveHasTwoTypesForEachKindWithTheRecordsTitles) {
    const Declared schema(declarations);
    const std::vector<rescomp::ImportTemplate> templates = rescomp::import_templates(schema.records);
    const auto entry = std::ranges::find(templates, "IMXK"_cc, &rescomp::ImportTemplate::id);
    // The iterator is dereferenced next, so the test must stop here if the template is missing.
    ASSERT_NE(entry, templates.end());
    const ItemSet set = entry->item_set();

    const ColumnList head = {{"XKNR"_cc}, {"XKKI"_cc}, {"XKDT"_cc}};
    EXPECT_EQ(set.default_columns, head) << "the stored record";
    // Kind 1 takes types 1 and 2 for head and rows, and kind 2 takes type 3 for its head. Its rows
    // would be type 4, but the empty `import` line of RXK2 leaves them no columns.
    ASSERT_EQ(set.record_types.size(), 4u) << "kind 2 has no rows";
    EXPECT_EQ(set.record_types[1], head) << "its import line leaves the window's total out";
    EXPECT_EQ(set.record_types[2], (ColumnList{{"XLCO"_cc}}));
    EXPECT_EQ(set.record_types[3], head);
    // The layout HXK2 gives its fields no titles, so these come from the record DBXK.
    EXPECT_EQ(titles_of(*entry, 3), (std::vector<std::string>{"Numero", "Tipo", "Data"}));

    const auto order = std::ranges::find(templates, "IMXO"_cc, &rescomp::ImportTemplate::id);
    EXPECT_EQ(titles_of(*order, 0).back(), "Importo 2") << "an element shows its index";
}

TEST(ImportTemplates, RefuseWhatCannotBeAColumnAndArchivesThatWouldShareOne) {
    const std::string card = "record DBXC Card \"Schede\" size=40\n  key 1 by_code \"Codice\" code unique\n"
                             "  head number XCNR \"Numero\"\n  26 code XCCD text 6 \"Codice\"\n"
                             "  32 note XCNO text 8\n";
    // Declared is a temporary here, but it lives until the end of the full statement and so
    // outlasts the call that reads its records.
    expect_errors([](const std::string& text) { rescomp::import_templates(Declared(text).records); },
                  {{card + "  import XCCD DTCR", "a.rec:6: the head's created_on is never a column"},
                   {card + "  import XCNR", "the number is a column only of an archive keyed by it"},
                   {card + "  import XCCD XCZZ", "XCZZ is not a value, an array or a group"},
                   {card + "  import XCNO", "XCNO has no title; a column needs one"}});
    EXPECT_EQ(error_of([&] { compile_texts({}, card + "record TBXC Other \"Altro\" size=30\n"); }),
              "a.rec:6: the last two letters XC of an archive's code is declared twice\n"
              "a.rec:1: the other one is here");
}

TEST(ImportTemplates, TheDocumentGivesTypesWidthsCodedValuesAndWhatIsIgnored) {
    const Declared schema(declarations);
    const std::string document = rescomp::import_formats_document(schema.records);
    // Each piece must occur somewhere in the document; their order is not checked. The first cell
    // counts the columns of a type: XOCF is 2 after the number, while XCCD is 1 because its
    // archive shows no number. Flags get values by position, 1, 2 and 4, and a cell holds their
    // sum, so Closed with Checked is 5.
    for (const std::string_view line :
         {"## DBXO: Ordini", "Template `IMXO`; typed layout", "#### Type 2: rows (DBXR)",
          "| 2 | `XOCF` | Cliente | text | 6 |  | read |", "| 4 | `XOUR` | Urgente | choice | 5 | 1 No, 2 Sì | read |",
          "| 5 | `XOTT` | Totale | amount | 15 | the second-currency amount; the import works out the other | ignored "
          "|",
          "| 1 | `XCCD` | Codice | text | 6 |  | read |", "#### Type 3: head of kind 2 (HXK2)",
          "| 2 | `XMFL` | Indicatori | flags | 10 | sum of 1 Closed, 2 Blocked, 4 Checked | read |"})
        EXPECT_NE(document.find(line), std::string::npos) << line;
    // Matches the item sets above: the rows of kind 2 have no columns, so no archive here reaches
    // a fourth type.
    EXPECT_EQ(document.find("Type 4"), std::string::npos);
}

TEST(ImportTemplates, TheCommittedDocumentIsTheGeneratedOne) {
    const std::string generated = read_file(IMPORT_FORMATS);
    // Without this, an empty generated text would equal an empty committed one and the test would
    // pass.
    ASSERT_FALSE(generated.empty());
    // Compared inside EXPECT_TRUE, so that a difference prints the command to refresh the document
    // instead of both whole texts.
    EXPECT_TRUE(read_file(source_path("docs/import-formats.md")) == generated)
        << "docs/import-formats.md is out of date; refresh it with: cp " << IMPORT_FORMATS << " "
        << source_path("docs/import-formats.md").native();
}
