/*
 * Compiles small report layout sources with rescomp and checks the stored result, from the
 * resource heads down to the bytes of a band's character image. In most tests the fixture compiles
 * the texts, writes the resulting dictionary to disk and opens it as a resource file, from which
 * read_layout and read_band rebuild a layout in plain structs. The tests then look up bands by
 * code and items by kind, render a band's image as text with grid(), and compare stored programs
 * with freshly compiled expressions. The compile or open step has to come before layout(), since
 * both share the one open resource file of the fixture. Other tests look at the generated header,
 * the error messages and a struct built into the test program.
 */
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/resources/small_db.h"
#include "tests/tools/rescomp/compile_text.h"
#include "tests/tools/rescomp/resources/layouts.h"
#include "tools/expression/expression_compiler.h"
#include "tools/rescomp/layouts.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

// The number before a field is its byte offset, and the fields follow one another without gaps. In
// JournalEntry the number at 26 takes 4 bytes, the date at 30 takes 2, the text at 32 takes 40,
// the amount at 72 takes 8, the kind at 80 takes 2, and the pair at 82 takes 16, which gives the
// size of 98. A change to one field has to move the offsets after it and the size.
const std::string journal_records = "enum EntryKind list=ltpn\n"
                                    "  Ordinary \"Ordinaria\"\n"
                                    "  Closing \"Chiusura\"\n"
                                    "record DBPN JournalEntry \"Prima Nota\" size=98\n"
                                    "  key 1 by_number \"Numero\" number unique\n"
                                    "  26 number      MOPN int 4    \"Numero\"\n"
                                    "  30 day         MODT date     \"Data\"\n"
                                    "  32 description DESC text 40  \"Descrizione\"\n"
                                    "  72 debit       DARE amount   \"Dare\"\n"
                                    "  80 kind        MOTI EntryKind \"Tipo\"\n"
                                    "  82 total       MOIM pair     \"Importo\"\n"
                                    "record TBZO Zone \"Zone\" size=72\n"
                                    "  key 1 by_code \"Codice\" code unique\n"
                                    "  26 code        ZOCD text 2  \"Codice\" upper\n"
                                    "  28 description ZODE text 40 \"Descrizione\"\n"
                                    "  68 agent       ZOAG text 4  \"Agente abbinato\"\n";

/// The list of the issue: a page header with a subtitle, a detail band from an archive, a total band.
const std::string journal_list = "layout LIPN \"Lista Prima Nota\" landscape\n"
                                 "header HDPN \"Dal {DADA:date} al {ADAT:date}\"\n"
                                 "band ROPN detail data from DBPN\n"
                                 "  MOPN \"Numero\" link DBPN\n"
                                 "  MODT\n"
                                 "  DESC text 40 \"Descrizione\"\n"
                                 "  DARE amount \"Dare\" sum G0\n"
                                 "band TOPN bold rule-above\n"
                                 "  \"Totale\" under DESC\n"
                                 "  G0 under DARE\n"
                                 "\n"
                                 "table TBZO \"Zone\" ZOCD ZODE ZOAG\n";

// Cuts at the first blank, so "G0  " gives "G0". A code of four letters has no blank: find returns
// npos and substr keeps the whole text.
std::string trimmed(FourCharCode code) {
    std::string text = code_to_text(code);
    return text.substr(0, text.find(' '));
}

// One item of a band; data is what follows the head, so it is head.length less the size of
// ItemHead.
struct StoredItem {
    ItemHead head;
    ByteVector data;
};

// A band resource taken apart by read_band. The fields are in record order, which matters because
// the image refers to them by position.
struct StoredBand {
    BandHead head;
    std::vector<FormField> fields;
    std::vector<StoredItem> items;
    // The bytes for a character printer, which grid() interprets; they mix plain characters with
    // escape commands.
    ByteVector image;

    // Keeps the stored order, on which the checks of program order rest. The pointers lead into
    // items, so they hold as long as this band does and can be compared with the addresses of its
    // elements.
    std::vector<const StoredItem*> of_kind(std::int32_t kind) const {
        std::vector<const StoredItem*> found;
        for (const StoredItem& item : items)
            if (item.head.kind == kind)
                found.push_back(&item);
        return found;
    }
    // A field's item has the numeric value of the field's code as its kind, so the same search
    // serves for fields and for the named kinds. When a field is printed more than once this gives
    // the first; of_kind gives them all.
    const StoredItem& field_item(FourCharCode code) const {
        const auto found = of_kind(static_cast<std::int32_t>(code_value(code)));
        EXPECT_FALSE(found.empty()) << code_to_text(code);
        return *found.front();
    }

    /// What a character printer prints: fields as their codes padded with dots, the page number as 9s.
    std::string grid() const {
        std::string text;
        // A zero byte ends the image even when more bytes follow, such as padding.
        for (std::size_t i = 0; i < image.size() && image[i] != 0; ++i) {
            // Byte 13 ends a printed line; it becomes a newline so that the expected texts can be
            // written as C++ strings.
            if (image[i] == 13) {
                text += '\n';
                continue;
            }
            if (image[i] != image_escape) {
                text += static_cast<char>(image[i]);
                continue;
            }
            // From here i stands on the command byte, and the operands are counted from it. Each
            // case leaves i on the last byte of its command, because the loop's own increment
            // moves past it.
            const auto command = static_cast<ImageCommand>(image[++i]);
            // The format word is copied out because it can begin at any address in the image. It
            // is read in the machine's byte order, unlike the field ids, which are put together
            // with the high byte first.
            const auto format_at = [&](std::size_t at) {
                std::uint32_t word = 0;
                std::memcpy(&word, &image[at], 4);
                return FieldFormat::from_word(word).width();
            };
            // Ids from 0xFFF0 up are values that the printer supplies, not fields of the record:
            // the page number shows as 9s and the others as Ds. Lower ids count the fields from 1,
            // hence the id - 1. The code is padded by a full width of dots and then cut, so MOPN
            // at width 10 gives "MOPN......" and ZOCD at width 2 gives "ZO".
            const auto print_field = [&](std::uint32_t id, std::size_t width) {
                std::string shown = id >= 0xFFF0 ? std::string(width, id == image_page_number ? '9' : 'D')
                                                 : trimmed(fields.at(id - 1).id.get()) + std::string(width, '.');
                text += shown.substr(0, width);
            };
            switch (command) {
                case ImageCommand::Repeat:
                    // The first operand is the count and the second the character. The round
                    // brackets matter: with braces the two would be taken as a list of two
                    // characters.
                    text += std::string(image[i + 1], static_cast<char>(image[i + 2]));
                    i += 2;
                    break;
                // The style byte is skipped, so bold leaves no trace in the grid; a test of bold
                // has to search the image itself.
                case ImageCommand::Style: ++i; break;
                // Six operand bytes: four of format, then the id in two.
                case ImageCommand::Field:
                    print_field(image[i + 5] << 8 | image[i + 6], format_at(i + 1));
                    i += 6;
                    break;
                // Four bytes of format, one with the number of path steps, then four bytes for
                // each step. The first step is the field's id, the only one shown. With two steps
                // the command takes 5 + 4 * 2 = 13 bytes after its own.
                case ImageCommand::NestedField:
                    print_field(static_cast<std::uint32_t>(image[i + 6] << 24 | image[i + 7] << 16 | image[i + 8] << 8 |
                                                           image[i + 9]),
                                format_at(i + 1));
                    i += 5 + 4 * image[i + 5];
                    break;
                // A program prints nothing. Its two-byte length counts itself too, so adding it
                // alone lands on the program's last byte.
                case ImageCommand::Expression: i += image[i + 1] << 8 | image[i + 2]; break;
                // A byte that is none of these commands stands for itself.
                default: text += static_cast<char>(image[i]);
            }
        }
        return text;
    }
};

/// The program of an expression item, after its name.
ByteVector program_of(const StoredItem& item) {
    // The item's data opens with the length of the name in two bytes, high byte first, then the
    // name. A name of 4 characters puts the start of the program at byte 6.
    const std::size_t name_length = std::size_t{item.data[0]} << 8 | item.data[1];
    return {item.data.begin() + static_cast<std::ptrdiff_t>(2 + name_length), item.data.end()};
}

/// Whether the item runs the program that this source compiles to; the item may be one byte longer, to be even.
testing::AssertionResult runs(const StoredItem& item, std::string_view source) {
    // The expected bytes come from the same expression compiler, so the tests can state a program
    // as source and need not know its encoding.
    const ByteVector expected = compile_expression(source).program;
    ByteVector program = program_of(item);
    // Drops the padding byte only when the program is exactly one byte too long and ends in zero,
    // so that a program whose own last byte is zero still compares whole.
    if (program.size() == expected.size() + 1 && program.back() == 0)
        program.pop_back();
    if (program == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the item does not run " << source;
}

// A layout with its bands in the order of the list in its resource.
struct StoredLayout {
    LayoutHead head;
    std::vector<StoredBand> bands;

    // Returns a reference into bands, so a caller that keeps it must keep the layout in a variable
    // as well; using it within one statement works on a temporary.
    const StoredBand& band(FourCharCode code) const {
        for (const StoredBand& band : bands)
            if (band.head.code == code)
                return band;
        // The missing band is recorded as a failure, and another band stands in for it so that the
        // remaining checks can still run.
        ADD_FAILURE() << "no band " << code_to_text(code);
        return bands.front();
    }
};

// Copies the bytes instead of casting the pointer, since an offset in a resource need not suit the
// alignment of T. T has to be trivially copyable, and the caller must keep offset plus sizeof(T)
// within the bytes.
template <class T>
T read_at(const ByteVector& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Offsets in the head count from the start of the band resource. The field descriptors follow the
// two heads directly, 12 bytes apart, while the items and the image are found through items_at and
// image_at.
StoredBand read_band(const ByteVector& bytes) {
    StoredBand band{.head = read_at<BandHead>(bytes, 0)};
    const auto record = read_at<BandRecordHead>(bytes, sizeof(BandHead));
    for (std::size_t i = 0; i < record.field_count; ++i)
        band.fields.push_back(read_at<FormField>(bytes, sizeof(BandHead) + sizeof(BandRecordHead) + 12 * i));
    // The items form a chain without an index: an item's length includes its head, so adding it
    // gives the start of the next one, and the data ends where that one begins.
    std::size_t at = band.head.items_at;
    for (std::size_t i = 0; i < band.head.item_count; ++i) {
        const auto head = read_at<ItemHead>(bytes, at);
        band.items.push_back({head, ByteVector(bytes.begin() + static_cast<std::ptrdiff_t>(at + sizeof(ItemHead)),
                                               bytes.begin() + static_cast<std::ptrdiff_t>(at + head.length))});
        at += head.length;
    }
    // The image has no length here; it reaches up to record_at, where the next part of the
    // resource begins.
    band.image.assign(bytes.begin() + band.head.image_at, bytes.begin() + band.head.record_at);
    return band;
}

StoredLayout read_layout(ResFile& file, FourCharCode code) {
    ByteVector bytes;
    EXPECT_OK(RFLoadIntoBuffer(file, layout_resource_type, code, bytes));
    StoredLayout layout{.head = read_at<LayoutHead>(bytes, 0)};
    // The ids of the bands are 4-byte numbers starting at byte 160 of the layout resource, so the
    // third is at 168. A band is a resource of its own under that id, which is not its four-letter
    // code; the code is in the band's head.
    for (std::size_t i = 0; i < layout.head.band_count; ++i) {
        ByteVector band;
        EXPECT_OK(RFLoadIntoBuffer(file, band_resource_type,
                                   ResourceId(static_cast<std::int32_t>(read_at<UInt32>(bytes, 160 + 4 * i))), band));
        layout.bands.push_back(read_band(band));
    }
    return layout;
}

// Holds the output of the last compilation and one open resource file. A test may compile again,
// which replaces both.
class Layouts : public testing::Test {
protected:
    // Passes the texts and the record declarations through the compiler, then opens the dictionary
    // it produced.
    void compile(const std::vector<std::string>& texts, const std::string& records = journal_records) {
        files_ = compile_texts(texts, records);
        open(files_.at("dictionary"));
    }

    // Closes the file of an earlier call first, because the same name on disk is written again.
    void open(const std::string& content) {
        close();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened for reading.
        std::ofstream("layouts.tdic", std::ios::binary) << content;
        // A failure returns from open alone, not from the test. The flag is then still false, so
        // close() will not try to close a file that was not opened.
        ASSERT_OK(RFOpenFile(file_, spec_from_native_path("layouts.tdic"), ResOpen::Read));
        is_open_ = true;
    }

    void close() {
        // The flag is cleared in the same step that tests it, so calling close() again, as open()
        // and TearDown() do, closes the file once.
        if (std::exchange(is_open_, false)) {
            EXPECT_OK(RFCloseFile(file_));
        }
    }

    // Runs also when an ASSERT has ended the test early.
    void TearDown() override { close(); }

    // Reads the resources afresh on each call and returns a copy that no longer depends on the
    // open file.
    StoredLayout layout(FourCharCode code) { return read_layout(file_, code); }

    // The compiler's output by file name; the tests use "dictionary" and "generated/a.h".
    source::OutputFiles files_;
    ResFile file_;
    bool is_open_ = false;
};

TEST_F(Layouts, AListHasAStandardHeaderColumnsThatFlowAndTotalsUnderTheirColumns) {
    compile({journal_list});
    const StoredLayout list = layout("LIPN"_cc);
    EXPECT_EQ(list.head.flags, LayoutFlag::BodyBetweenPageBands | LayoutFlag::Landscape | LayoutFlag::Condensed);
    EXPECT_EQ(list.head.page_header, "HDPN"_cc);
    EXPECT_EQ(list.head.detail, "ROPN"_cc);
    EXPECT_EQ(std::string(list.head.name.data()), "Lista Prima Nota");
    ASSERT_EQ(list.bands.size(), 3u);
    // The total size covers the layout's own head and the sizes of its bands, but not the list of
    // band ids.
    std::size_t object_size = sizeof(LayoutHead);
    for (const StoredBand& band : list.bands)
        object_size += band.head.size;
    EXPECT_EQ(list.head.total_size, object_size) << "the bands with their records";

    // 132 columns fit the landscape width at 10 points, 6 points to a column and 12 to a line.
    const StoredBand& row = list.band("ROPN"_cc);
    EXPECT_EQ(row.head.style.size, 10);
    EXPECT_EQ(row.head.flags, BandFlag::DataLine | BandFlag::Floating);
    EXPECT_EQ(row.head.rect.bottom, 12);
    const StoredItem& number = row.field_item("MOPN"_cc);
    EXPECT_EQ(number.head.rect.left, 0);
    EXPECT_TRUE(has(number.head.flags, ItemFlag::HotSpot));
    // The upper half of the format word carries the key number of the link, here the default of 1;
    // the link's own data comes behind FieldItemData.
    EXPECT_EQ(number.head.format >> 16, 1u) << "the key of the link";
    const auto link = read_at<FieldLink>(number.data, sizeof(FieldItemData));
    EXPECT_EQ(link.archive, "DBPN"_cc);
    // Each column follows the one before, a blank between them.
    EXPECT_EQ(row.field_item("MODT"_cc).head.rect.left, 11 * 6);
    // Ten columns and a blank, twice, put DESC at 22. Its 40 columns, a blank and 17 for the
    // amount then end DARE at 22 + 40 + 1 + 17 = 80.
    EXPECT_EQ(row.field_item("DESC"_cc).head.rect.left, 22 * 6);
    EXPECT_EQ(row.field_item("DARE"_cc).head.rect.right, 80 * 6);
    const auto sums = row.of_kind(to_underlying(ItemKind::Expression));
    ASSERT_EQ(sums.size(), 1u);
    // A single "sum G0" feeds two variables, __G0 and __P0, in one program.
    EXPECT_TRUE(runs(*sums.front(), "__G0 = __G0 + `DARE`; __P0 = __P0 + `DARE`"));

    const StoredBand& header = list.band("HDPN"_cc);
    EXPECT_EQ(header.head.flags, BandFlag::None) << "at the top of the page";
    EXPECT_EQ(header.head.rect.top, 0);
    const std::string header_grid = header.grid();
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "ARCH......", header_grid);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "DDDDDDDDDD Pag. 99999\n", header_grid);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "Dal DADA...... al ADAT......", header_grid);
    // Headings are aligned like their columns. "Numero" sits at the right of its 10 columns, after
    // 4 blanks. "Descrizione" starts at 22 and ends at 33, and 43 blanks more bring "Dare" to 76,
    // so that it ends at 80 with the amount.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "\n    Numero Data       Descrizione" + std::string(43, ' ') + "Dare\n",
                        header_grid);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, std::string(132, '-'), header_grid);

    // What a character printer prints lines up as the page does.
    const std::string row_grid = row.grid();
    const std::string total_grid = list.band("TOPN"_cc).grid();
    EXPECT_EQ(row_grid, "MOPN...... MODT...... DESC" + std::string(36, '.') + " DARE.............\n");
    // 22 blanks, the 6 letters of "Totale" and 35 blanks make 63, the column where DARE starts in
    // the detail band.
    EXPECT_EQ(total_grid, std::string(132, '-') + "\n" + std::string(22, ' ') + "Totale" + std::string(35, ' ') +
                              "G0...............\n");
    const StoredBand& total = list.band("TOPN"_cc);
    EXPECT_EQ(total.head.flags, BandFlag::Bold | BandFlag::Floating);
    EXPECT_EQ(total.field_item("G0  "_cc).head.rect.left, row.field_item("DARE"_cc).head.rect.left);
    const auto settings = total.of_kind(to_underlying(ItemKind::Expression));
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_TRUE(runs(*settings.front(), "`G0` = __G0"));
    // Both pointers lead into total.items, so the differences are positions in the stored order.
    // The program has to come first, or the item would print G0 before it has its value.
    EXPECT_LT(settings.front() - &total.items.front(), &total.field_item("G0  "_cc) - &total.items.front())
        << "set before it prints";

    // A typed struct for each band that has fields.
    const std::string& structs = files_.at("generated/a.h");
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "struct Ropn {\n"
                        "    Int32 number{};\n"
                        "    DayNumber day{};\n"
                        "    Text<40> description{};\n"
                        "    Decimal<8> debit{};\n",
                        structs);
    // The standard header's archive and company texts take 10 and 40 bytes and the two dates of
    // the subtitle 2 each: 54.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "static_assert(sizeof(Hdpn) == 54);", structs);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "namespace bands::lipn {", structs);
}

TEST_F(Layouts, ATableLineMakesTheGenericTablePrint) {
    compile({journal_list});
    const StoredLayout table = layout("TBZO"_cc);
    // The bands made for a table take the last two letters of its code behind HD, RO and FO, so
    // TBZO gives HDZO, ROZO and FOZO.
    EXPECT_EQ(table.head.page_header, "HDZO"_cc);
    EXPECT_EQ(table.head.detail, "ROZO"_cc);
    ASSERT_EQ(table.bands.size(), 3u);
    const StoredBand& row = table.band("ROZO"_cc);
    EXPECT_TRUE(has(row.head.flags, BandFlag::DataLine));
    // The record holds just the three columns named in the table line. In the grid checked below,
    // the first one prints 2 letters, 4 blanks up to the width of "Codice" and the blank between
    // columns.
    ASSERT_EQ(row.fields.size(), 3u);
    EXPECT_EQ(row.fields[2].id, "ZOAG"_cc);
    // The columns are as wide as their headings, the code's two letters under "Codice".
    EXPECT_EQ(row.grid(), "ZO     ZODE" + std::string(36, '.') + " ZOAG\n");
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "Zone", table.band("HDZO"_cc).grid());
    // The foot band is still made, though it has nothing to print.
    EXPECT_TRUE(table.band("FOZO"_cc).items.empty());
}

TEST_F(Layouts, AHeaderOfItsOwnReplacesTheStandardOneOrGoesUnderItsSubtitle) {
    compile({"layout LIP1 \"Prima\"\n"
             "header HDP1\n"
             "  \"Elenco\" ; page\n"
             "band ROP1\n"
             "  CODE text 4 \"Cod.\"\n"
             "layout LIP2 \"Seconda\"\n"
             "header HDP2 standard \"{TITO:text 8 as=title}\"\n"
             "  \"Letti\" ; LETT int 4 as=read\n"
             "band ROP2\n"
             "  CODE text 4 \"Cod.\"\n"
             "header HDP3 spare like=HDP2 \"{ALTR:text 5}\"\n"});
    const StoredLayout first = layout("LIP1"_cc);
    const StoredBand& own = first.band("HDP1"_cc);
    EXPECT_EQ(own.grid(), "Elenco 99999\n");
    // Fixed text and the page number need no place in the record.
    EXPECT_EQ(own.fields.size(), 0u);
    // With "standard" the header's own line goes between the subtitle and the column headings;
    // without it, as in HDP1, the header is just its own lines.
    const std::string standard = layout("LIP2"_cc).band("HDP2"_cc).grid();
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "TITO....\nLetti LETT\nCod.\n---", standard);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "ALTR.\nLetti LETT\nCod.\n---", layout("LIP2"_cc).band("HDP3"_cc).grid())
        << "a header made like another with a subtitle of its own";
    // The name after as= becomes the member's name. In a band, "int 4" is a number 4 characters
    // wide, held here in an Int16, whereas in a record it means 4 bytes.
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "struct Hdp2 {\n    Text<10> archive{};\n    Text<40> company{};\n    Text<8> title{};\n"
                        "    Int16 read{};",
                        files_.at("generated/a.h"));
}

TEST_F(Layouts, ChoicesPrintTheirListEntryAndPairsTheHalfOfThePrintsCurrency) {
    compile({"layout LIPA \"Importi\"\n"
             "band ROPA from DBPN\n"
             "  MOTI\n"
             "  MOIM sum G1 sum P2 if \"MOTI == 2\"\n"
             "  DARE hidden zero\n"
             "band TOPA from DBPN\n"
             "  G1 under MOIM\n"
             "  MOIM[1]\n"});
    const StoredLayout list = layout("LIPA"_cc);
    const StoredBand& row = list.band("ROPA"_cc);
    const StoredItem& kind = row.field_item("MOTI"_cc);
    EXPECT_EQ(read_at<FieldItemData>(kind.data, 0).extras, FieldExtra::TextList);
    // The code of the text list follows FieldItemData directly; it comes from list=ltpn in the
    // enum's declaration.
    EXPECT_EQ(read_at<Stored<FourCharCode>>(kind.data, sizeof(FieldItemData)).get(), "ltpn"_cc);
    EXPECT_EQ(read_at<FieldItemData>(row.field_item("MOIM"_cc).data, 0).extras, FieldExtra::AmountPair);
    // Held, not printed: in the record but no item.
    EXPECT_TRUE(row.of_kind(static_cast<std::int32_t>(code_value("DARE"_cc))).empty());
    // MOTI, MOIM, the added ~MOI and the hidden DARE. The added field has a tilde and the first
    // three letters of the pair's code, and shares its offset, so it takes no room of its own.
    ASSERT_EQ(row.fields.size(), 4u);
    EXPECT_EQ(row.fields[2].id, "~MOI"_cc) << "the pair's halves, over its bytes";
    EXPECT_EQ(row.fields[2].offset, row.fields[1].offset);
    EXPECT_EQ(row.fields[2].count, 2);
    // A character printer prints a pair as its item shows it, and an element of one as the half that the index
    // variable E chooses.
    EXPECT_EQ(row.grid(), "MOTI..... MOIM.............\n");
    const StoredBand& total = list.band("TOPA"_cc);
    // The position is needed as well as the field, because the image names a field by its number
    // counted from 1.
    const auto halves = std::ranges::find_if(total.fields, [](const FormField& f) { return f.id.get() == "~MOI"_cc; });
    ASSERT_NE(halves, total.fields.end());
    const std::uint32_t e = FieldKey(IndexVariable::E).value();
    // The tail of a nested field's path: the low byte of the first step, which is the number of
    // ~MOI, then the four bytes of the second step, the index variable E, high byte first.
    const ByteVector by_currency = {static_cast<std::uint8_t>(halves - total.fields.begin() + 1),
                                    static_cast<std::uint8_t>(e >> 24), static_cast<std::uint8_t>(e >> 16),
                                    static_cast<std::uint8_t>(e >> 8), static_cast<std::uint8_t>(e)};
    // A search without a match returns an empty range at the end of the image, so this says that
    // the sequence occurs somewhere.
    EXPECT_NE(std::ranges::search(total.image, by_currency).begin(), total.image.end()) << total.grid();
    EXPECT_EQ(total.field_item("G1  "_cc).head.rect.left, row.field_item("MOIM"_cc).head.rect.left);
    // Totals of a pair add the half of the print's currency, and a total under a pair is a pair itself.
    const auto sums = row.of_kind(to_underlying(ItemKind::Expression));
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_TRUE(runs(*sums[0], "__G1 = __G1 + `~MOI`[E]; __P1 = __P1 + `~MOI`[E]"));
    // The condition becomes a factor of the amount within the sum. Naming P2 feeds __P2 alone,
    // while G1 above feeds both __G1 and __P1.
    EXPECT_TRUE(runs(*sums[1], "__P2 = __P2 + (MOTI == 2) * `~MOI`[E]"));
    EXPECT_TRUE(runs(*total.of_kind(to_underlying(ItemKind::Expression)).front(), "`~G1`[E] = __G1"));
    EXPECT_EQ(read_at<FieldItemData>(total.field_item("G1  "_cc).data, 0).extras, FieldExtra::AmountPair);
}

// A total adds what the routine put in the band before the band's programs run, but a value that the band's own
// program works out once it is worked out, so that the band's sums and the feet that read them agree.
TEST_F(Layouts, ASumOfAFieldThatTheBandWorksOutAddsTheWorkedOutValue) {
    compile({"layout LISU \"Somme\"\n"
             "band ROSU\n"
             "  ORDI quantity sum G0\n"
             "  EVAS quantity\n"
             "  RESI quantity sum G1\n"
             "  VALO pair sum G2\n"
             "  compute \"RESI = ORDI - EVAS\"\n"
             "  compute \"VALO[1] = RESI * 2; VALO[2] = RESI\"\n"
             "  compute \"__G3 = __G3 + 1\"\n"});
    const StoredLayout list = layout("LISU"_cc);
    const auto programs = list.band("ROSU"_cc).of_kind(to_underlying(ItemKind::Expression));
    // Three sums and three compute lines, a program for each, merged into one order.
    ASSERT_EQ(programs.size(), 6u);
    // ORDI is read but not set by the band's programs, so its sum can run ahead of them.
    EXPECT_TRUE(runs(*programs[0], "__G0 = __G0 + `ORDI`; __P0 = __P0 + `ORDI`"));
    EXPECT_TRUE(runs(*programs[1], "RESI = ORDI - EVAS"));
    // RESI gets its value in the program just before; added earlier, the sum would take what was
    // in the field before that.
    EXPECT_TRUE(runs(*programs[2], "__G1 = __G1 + `RESI`; __P1 = __P1 + `RESI`"));
    EXPECT_TRUE(runs(*programs[3], "VALO[1] = RESI * 2; VALO[2] = RESI"));
    // One program sets both halves of VALO, and the sum follows the whole of it, using whichever
    // half E chooses.
    EXPECT_TRUE(runs(*programs[4], "__G2 = __G2 + `~VAL`[E]; __P2 = __P2 + `~VAL`[E]"));
    EXPECT_TRUE(runs(*programs[5], "__G3 = __G3 + 1"));
}

TEST_F(Layouts, FixedFormsPlaceByAPictureOfTheBandOrByMillimetres) {
    compile({"layout FATT \"Fattura\" fixed lines=72\n"
             "header HDFT from DBPN\n"
             "  MODT hidden\n"
             "  sketch\n"
             "    \"Fattura n. [MOPN ] del [MODT    ]\"\n"
             "    \"      [DESC                 ]\"\n"
             "band ROFT at=20 from DBPN\n"
             "  DESC mm=20,0,60 shrink size=8\n"
             "  box mm=10,0,190,6\n"
             "  barcode mm=150,0,40,6\n"
             "  spacing 12\n"
             "  MOPN spaced zero ; MOPN wrap at=40\n"
             "  MOTI count=3 int 2\n"
             "footer FOFT from DBPN\n"
             "  \"Totale documento\" ; DARE right\n"
             "header HDF2 spare \"Copia\"\n",
             "layout ETIC \"Etichette\" fixed\nband ROET\n  ETIC text 30\n"});
    const StoredLayout form = layout("FATT"_cc);
    EXPECT_EQ(form.head.flags, LayoutFlag::WholePrintable);
    EXPECT_EQ(form.head.form_length, 72);
    const StoredBand& header = form.band("HDFT"_cc);
    // A field is as wide as its brackets.
    EXPECT_EQ(header.grid(), "Fattura n. MOPN... del MODT......\n      DESC" + std::string(19, '.') + "\n");
    // "Fattura n. " is 11 characters, [MOPN ] with its brackets 7 and " del " 5, which makes 23
    // columns of 6 points.
    EXPECT_EQ(header.field_item("MODT"_cc).head.rect.left, 23 * 6);
    EXPECT_EQ(header.field_item("DESC"_cc).head.rect.top, 12);

    const StoredBand& row = form.band("ROFT"_cc);
    EXPECT_EQ(row.head.flags, BandFlag::ByLines);
    EXPECT_EQ(row.head.line, 21) << "20 lines below the top, on a grid that counts from 1";
    EXPECT_EQ(row.head.rect.top, 20 * 12);
    const StoredItem& text = row.field_item("DESC"_cc);
    // A millimetre is 72 / 25.4 points: 20 mm are 56.7, rounded to 57. The third number of mm= is
    // a width, so the right edge lies at 20 + 60 = 80 mm, 226.8 points, rounded to 227.
    EXPECT_EQ(text.head.rect.left, 57) << "20 mm";
    EXPECT_EQ(text.head.rect.right, 227) << "80 mm";
    EXPECT_TRUE(has(text.head.flags, ItemFlag::ShrinkToFit | ItemFlag::OwnStyle));
    EXPECT_EQ(text.head.style.size, 8);
    ASSERT_EQ(row.of_kind(to_underlying(ItemKind::Box)).size(), 1u);
    EXPECT_EQ(row.of_kind(to_underlying(ItemKind::Box)).front()->head.rect.bottom, 17);
    const auto bar_codes = row.of_kind(to_underlying(ItemKind::Picture));
    ASSERT_EQ(bar_codes.size(), 1u);
    // A bar code is stored as a picture item and told apart by this flag.
    EXPECT_TRUE(has(bar_codes.front()->head.flags, ItemFlag::UserDrawn));

    // The same field twice, and each element of an array.
    const auto numbers = row.of_kind(static_cast<std::int32_t>(code_value("MOPN"_cc)));
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_TRUE(has(numbers[0]->head.flags, ItemFlag::Spaced));
    // Options belong to the item, not to the field: "zero" on the first MOPN leaves the second
    // without it.
    EXPECT_TRUE(FieldFormat::from_word(numbers[0]->head.format).has(FormatFlag::ShowZero));
    EXPECT_FALSE(FieldFormat::from_word(numbers[1]->head.format).has(FormatFlag::ShowZero));
    EXPECT_TRUE(has(numbers[1]->head.flags, ItemFlag::Wrap));
    ASSERT_EQ(row.of_kind(to_underlying(ItemKind::VariableMarker)).size(), 1u);
    const auto elements = row.of_kind(static_cast<std::int32_t>(code_value("MOTI"_cc)));
    ASSERT_EQ(elements.size(), 3u);
    // Elements count from 1, so the last of the three has step 3.
    EXPECT_EQ(read_at<UInt32>(elements[2]->data, sizeof(FieldItemData)), 3u) << "the element's path step";
    // DESC, MOPN and MOTI: a field printed twice, or one with several elements, has a single
    // descriptor, and count holds the number of elements.
    EXPECT_EQ(row.fields.size(), 3u);
    EXPECT_EQ(row.fields[2].count, 3);

    EXPECT_EQ(layout("ETIC"_cc).bands.size(), 1u) << "no standard header in a form placed by hand";
    // A second header for PMSetLayoutBands, which is not the page header.
    EXPECT_EQ(form.head.page_header, "HDFT"_cc);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "Copia", form.band("HDF2"_cc).grid());

    const StoredBand& footer = form.band("FOFT"_cc);
    EXPECT_EQ(form.head.page_footer, "FOFT"_cc);
    // A page footer is measured upwards from the bottom edge, so its one line of 12 points lies
    // between -12 and 0, and its line number is negative too.
    EXPECT_EQ(footer.head.rect.top, -12);
    EXPECT_EQ(footer.head.rect.bottom, 0);
    EXPECT_EQ(footer.head.line, -1);
}

TEST_F(Layouts, ALayoutOrABandIsMadeFromAnotherWithChanges) {
    compile({"layout DOC1 \"Fattura\" version=3\n"
             "band RODC from DBPN\n"
             "  MOPN\n"
             "  DESC\n"
             "  DARE\n"
             "band TODC\n"
             "  \"Totale\" under DARE\n"
             "layout DOC2 \"Nota di credito\" like=DOC1\n"
             "band RODC\n"
             "  DESC text 20\n"
             "  drop MOPN\n"
             "  MODT\n"
             "band ROD2 like=RODC bold\n"
             "  drop MODT\n"
             "band ROD3 like=DOC2.ROD2\n"});
    const StoredLayout invoice = layout("DOC1"_cc);
    const StoredLayout credit = layout("DOC2"_cc);
    EXPECT_EQ(invoice.head.version, 3u);
    // The version is not taken over from DOC1, which has 3.
    EXPECT_EQ(credit.head.version, 1u);
    EXPECT_EQ(std::string(credit.head.name.data()), "Nota di credito");
    EXPECT_EQ(invoice.band("RODC"_cc).grid(), "MOPN...... DESC" + std::string(36, '.') + " DARE.............\n");
    // A line for a field takes the place of the other's, and a new one comes at the end.
    EXPECT_EQ(credit.band("RODC"_cc).grid(), "DESC" + std::string(16, '.') + " DARE............. MODT......\n");
    // Here like=RODC means the band as DOC2 has already changed it, so DESC is 20 wide and MODT is
    // there to be dropped.
    EXPECT_EQ(credit.band("ROD2"_cc).grid(), "DESC" + std::string(16, '.') + " DARE.............\n");
    EXPECT_TRUE(has(credit.band("ROD2"_cc).head.flags, BandFlag::Bold));
    EXPECT_EQ(credit.band("ROD3"_cc).grid(), credit.band("ROD2"_cc).grid()) << "named with its own layout";
    // TODC itself is not mentioned in DOC2, yet it is laid out again. DARE now starts at 21 and is
    // 17 wide, so it ends at 38, and the 6 letters of "Totale", set to the right, start at 32.
    EXPECT_EQ(credit.band("TODC"_cc).grid(), std::string(32, ' ') + "Totale\n") << "at the right of the moved column";
    // The standard header is made for the new layout, with the last two letters of its own code.
    EXPECT_EQ(credit.head.page_header, "HDC2"_cc);
}

// Uses a struct from the generated header that this test program includes, without the fixture's
// compile().
TEST_F(Layouts, TheBandsStructFillsTheBandByCode) {
    bands::lidm::Rodm row{};
    row.code = "C001";
    row.note = "Pagato";
    const ConstRecordDescriptor descriptor(row);
    ASSERT_EQ(descriptor.fields.size(), 3u);
    EXPECT_EQ(descriptor.fields[0].id, "CFCO"_cc);
    // The second field begins right behind the first, so no padding separates them.
    EXPECT_EQ(descriptor.fields[1].offset, sizeof(row.code));
    EXPECT_EQ(descriptor.record.size(), sizeof(bands::lidm::Rodm));
    ConstFieldRef note;
    ASSERT_OK(FVFieldRef(note, descriptor, "NOTE"_cc));
    // Only the first six characters are compared, as the field is longer than the word put into
    // it.
    EXPECT_EQ(text_of(note.bytes).substr(0, 6), "Pagato");
    // Checked when the test is built, against the header generated at that time.
    static_assert(sizeof(bands::lidm::Todm) == 8);
}

TEST_F(Layouts, AUserModulesFileHoldsItsLayoutsAndPictures) {
    // The smallest BMP: one white pixel.
    std::string bmp = "BM";
    // Writes a number with its low byte first, as the BMP format wants it, in 2 or 4 bytes.
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bmp += static_cast<char>(value >> (8 * i));
    };
    // The file's 58 bytes are 14 of file header, 40 of info header and 4 of pixel data, which
    // therefore begins at 54. The pixel takes 3 bytes, and the fourth fills the row up to a
    // multiple of 4, as the format requires.
    put(58, 4), put(0, 4), put(54, 4), put(40, 4), put(1, 4), put(1, 4), put(1, 2), put(24, 2);
    put(0, 4), put(4, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4), put(0x00FFFFFF, 4);
    std::ofstream("logo.bmp", std::ios::binary) << bmp;

    // These steps are done by hand because the test needs the Compilation object itself, to ask
    // its layouts for the user modules' file. The records have to be read and resolved before the
    // compilation uses them.
    recgen::Declarations records;
    records.read("a.rec", journal_records);
    records.resolve();
    rescomp::Compilation compilation(records, "generated");
    compilation.read("modules.res", "layout LIPN \"Lista Prima Nota\" version=2\n"
                                    "band ROPN from DBPN\n"
                                    "  MOPN ; DESC\n"
                                    "  picture \"logo.bmp\" id=7 mm=0,0,20,10\n"
                                    "layout LIPX \"Altra\"\n"
                                    "band ROPX\n"
                                    "  picture \"logo.bmp\" mm=0,0,20,10 stretch\n"
                                    "band ROPY\n"
                                    "  picture \"logo.bmp\" mm=0,0,20,10\n");
    // The file is asked for after finish(), and then opened in place of the dictionary.
    compilation.finish({"demo", "demo", "dictionary"});
    open(compilation.kind<rescomp::Layouts>().user_modules_file());

    const StoredLayout list = layout("LIPN"_cc);
    EXPECT_EQ(list.head.version, 2u);
    const StoredBand& row = list.band("ROPN"_cc);
    ASSERT_EQ(row.fields.size(), 2u) << "the file carries its own descriptors";
    const auto pictures = row.of_kind(to_underlying(ItemKind::Picture));
    ASSERT_EQ(pictures.size(), 1u);
    // A picture item's data starts with the picture's id, here the one given by id=7.
    EXPECT_EQ(read_at<UInt32>(pictures.front()->data, 0), 7u);
    ByteVector pool;
    // The load is meant to fail: this file has no pool resource.
    EXPECT_FALSE(RFLoadIntoBuffer(file_, "pool"_cc, 0, pool).succeeded()) << "no offset into the dictionary's pool";
    SDTree tree;
    ASSERT_OK(SDOpenRoot(tree));
    ASSERT_OK(SDLoadFromResFile(tree, file_));
    EXPECT_OK(SDFindNode(tree, "pict"_cc, 7));
    // A picture named by its file has the same id wherever it is used.
    const StoredLayout other = layout("LIPX"_cc);
    // No id is given for these two pictures, so the compiler picks one, and the tree loaded above
    // must hold a picture under it.
    const std::uint32_t id = read_at<UInt32>(other.band("ROPX"_cc).items.front().data, 0);
    EXPECT_EQ(read_at<UInt32>(other.band("ROPY"_cc).items.front().data, 0), id);
    EXPECT_TRUE(has(other.band("ROPX"_cc).items.front().head.flags, ItemFlag::StretchPicture));
    EXPECT_OK(SDFindNode(tree, "pict"_cc, static_cast<std::int32_t>(id)));
    SDCloseRoot(tree);
}

TEST_F(Layouts, AWindowsLayoutOfItemsKeepsItsKeyword) {
    // One keyword opens two kinds of declaration: a number and a name give a constant in the
    // layouts namespace, a four-letter code and a title give a report layout.
    compile({"layout 700 DEMO\n  text \"Ciao\"\nlayout LIDE \"Demo\"\nband RODE\n  DESC text 4\n"});
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "namespace layouts { inline constexpr int demo = 700; }",
                        files_.at("generated/a.h"));
    // The only band that is not a header or footer serves as the detail band without being marked
    // so.
    EXPECT_EQ(layout("LIDE"_cc).head.detail, "RODE"_cc);
}

TEST_F(Layouts, RefusesFaultySources) {
    // The text is compiled under the name a.res, which is why the expected messages begin with it
    // and a line number.
    const auto compile_one = [](const std::string& text) { compile_texts({text}, journal_records); };
    // Pairs of a source and the message expected for it; a few give just a part of the message.
    // The numbers follow from the blank between columns: 60 + 1 + 30 = 91, and 250 + 1 + 250 =
    // 501. In the overlap case, AAAA covers columns 1 to 10 and BBBB starts at 5. Two layouts made
    // like each other, and a program that names a band declared below it, show that such names are
    // looked up across the whole source.
    expect_errors(
        compile_one,
        {{"band ROXX\n  AAAA text 4", "a.res:1: a band belongs to a layout"},
         {"layout L1 \"T\"\nband RO1\n  AAAA text 10\n  BBBB text 5 at=5",
          "a.res:4: this overlaps another item on line 1 of the band RO1"},
         {"layout L2 \"T\" columns=80\nband RO2\n  AAAA text 60\n  BBBB text 30",
          "a.res:4: the band RO2 is wider than the page: it reaches column 91 of 80"},
         {"layout L3 \"T\"\nband RO3\n  AAAA text 250\n  BBBB text 250", "a.res:1: 501 columns do not fit"},
         {"layout L4 \"T\"\nband RO4 from DBPN\n  XXXX", "a.res:3: unknown field XXXX: DBPN has none"},
         {"layout L4 \"T\"\nband RO4\n  XXXX \"Xx\"", "a.res:3: unknown field XXXX: give its type"},
         {"layout L5 \"T\"\nband RO5 from DBXX", "a.res:2: there is no record DBXX"},
         {"layout L6 \"T\"\nlayout L6 \"U\"", "a.res:2: the report layout L6 is declared twice"},
         {"layout L7 \"T\"\nband RO7\nband RO7", "a.res:3: the layout L7 has the band RO7 twice"},
         {"layout L8 \"T\"\nband RO8\n  AAAA text 4\n  compute \"__G0 = __G0 + XXXX\"",
          "a.res:4: unknown field XXXX in the band RO8"},
         {"layout L8 \"T\"\nband RO8\n  compute \"__ZZ = 1\"", "a.res:3: unknown variable __ZZ"},
         {"layout L8 \"T\"\nband RO8\n  VALO pair\n  compute \"VALO[3] = 1\"",
          "a.res:4: VALO is a pair: its halves are VALO[1] and VALO[2]"},
         {"layout L8 \"T\"\nband RO8\n  compute \"TOTS:VALO[3] = 1\"\nband TOTS\n  VALO pair",
          "a.res:3: VALO is a pair: its halves are VALO[1] and VALO[2]"},
         {"layout L8 \"T\"\nband RO8\n  compute \"TOTS:IMPO\"", "a.res:3: the layout has no band TOTS"},
         {"layout L8 \"T\"\nband RO8\n  compute \"__G0 = \"", "a.res:3: the program is faulty"},
         {"layout L9 \"T\"\nband RO9\n  \"Totale\" under NONE", "a.res:3: there is no column NONE"},
         {"layout LA \"T\"\nband ROA\n  DESC text 10 sum G0", "a.res:3: DESC is not a number to add up"},
         {"layout LB \"T\"\nband ROB like=NOPE", "a.res:2: the layout LB has no band NOPE"},
         {"layout LC \"T\"\nband ROC\n  AAAA text 4\nband ROD like=ROC\n  drop BBBB", "a.res:5: there is no line BBBB"},
         {"layout LD \"T\" like=LE\nlayout LE \"T\" like=LD", "is made from itself"},
         {"layout LF \"T\"\nband ROF\n  AAAA text 4 sum G0", "AAAA is not a number"},
         {"layout LG \"T\"\nband ROG\n  box mm=1,2", "a.res:3: a box has mm=x,y,width,height"},
         {"layout LH \"T\"\nband ROH\n  AAAA text 4 mm=200,0,20", "a.res:3: this lies outside the page"},
         {"layout LI \"T\"\nband ROI detail\nband ROJ detail", "a.res:3: a layout has one detail band"},
         {"layout LJ \"T\"\nfooter FOJ\nfooter FOK", "a.res:3: a layout has one page footer"},
         {"layout LK \"T\"\nband ROK lines=70", "a.res:2: the band ROK is taller than the page"},
         {"layout LM \"T\"\nheader HDM \"Dal {DADA:date}\"\n  \"Elenco\"", "a.res:2: a header with lines of its own"}});
}

} // namespace
namespace {

TEST_F(Layouts, APrintedTotalHeadsItsColumnAndIsSetAfterTheBandsOwnLineIsAdded) {
    compile({"layout LIRT \"Estratto\"\n"
             "band RORT detail from DBPN\n"
             "  MOPN \"Numero\" ; DARE \"Dare\" sum G0 ; G0 \"Saldo\" bold\n"
             "  line ; DESC \"Causale\" at=5\n"
             "band TORT bold\n"
             "  \"Totale\" bold ; G0 under G0\n"});
    // The headings checked next are aligned as their fields are: "Numero" to the right of 10
    // columns, "Dare" and "Saldo" to the right of 17 each, and "Causale" to the left of 40, with
    // its 33 blanks kept.
    const StoredLayout list = layout("LIRT"_cc);
    // Each line of the detail band has its line of headings.
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "    Numero              Dare             Saldo\n    Causale" + std::string(33, ' ') + "\n---",
                        list.band("HDRT"_cc).grid());
    const StoredBand& row = list.band("RORT"_cc);
    const auto programs = row.of_kind(to_underlying(ItemKind::Expression));
    // The sum must come before the setting. With amounts of 100 and then 50, the second row shows
    // 150; in the other order it would show 100, the balance before its own line.
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_TRUE(runs(*programs[0], "__G0 = __G0 + `DARE`; __P0 = __P0 + `DARE`"));
    EXPECT_TRUE(runs(*programs[1], "`G0` = __G0"));
    // Compares addresses, which works because of_kind returns pointers to the band's own items.
    EXPECT_EQ(&row.items.front(), programs[0]) << "the sum runs before anything prints";
    // A bold field is bold on a character printer too.
    const ByteVector bold_total = {image_escape, to_underlying(ImageCommand::Style), to_underlying(PrintStyle::BoldOn),
                                   image_escape, to_underlying(ImageCommand::Field)};
    // The field command must follow the bold-on command at once, so that the style applies to this
    // field.
    EXPECT_NE(std::ranges::search(row.image, bold_total).begin(), row.image.end());
    // In a bold band, which is bold as a whole, an item does not turn bold off.
    const ByteVector& total = list.band("TORT"_cc).image;
    // The pattern leaves out the style byte, so it matches a change of style in either direction.
    const ByteVector style = {image_escape, to_underlying(ImageCommand::Style)};
    EXPECT_EQ(std::ranges::search(total, style).begin(), total.end());
}

TEST_F(Layouts, TheStandardHeaderOfANarrowPageCutsTheCompanysNameToKeepTheDate) {
    // At 80 columns the line is 10 + 1 + 40 for archive and company, 8 blanks, 10 for the date, "
    // Pag. " and 5 digits. At 60 the company is cut to 27: 10 + 1 + 27 + 1 + 10 + 6 + 5 = 60. At
    // 25 there is room just for the archive and the page, so both the company and the date are
    // left out.
    const struct {
        int columns;
        std::string first_line;
    } cases[] = {
        {80, "ARCH...... UTRS" + std::string(36, '.') + "        DDDDDDDDDD Pag. 99999"},
        {60, "ARCH...... UTRS" + std::string(23, '.') + " DDDDDDDDDD Pag. 99999"},
        {25, "ARCH......     Pag. 99999"},
    };
    for (const auto& [columns, first_line] : cases) {
        // Compiles again on each turn, which replaces the fixture's open file before the layout is
        // read.
        compile({"layout LINA \"Stretta\" columns=" + std::to_string(columns) + "\nband RONA\n  CODE text 4\n"});
        const std::string grid = layout("LINA"_cc).band("HDNA"_cc).grid();
        EXPECT_EQ(grid.substr(0, grid.find('\n')), first_line) << columns;
    }
}

TEST_F(Layouts, ATextHasTheRoomOfItsCharactersInItsFontAndAWrappedOneTheBandsLinesBelowIt) {
    compile({"layout FOGL \"Foglio\" fixed\n"
             "band ROFG\n"
             "  \"Fattura\" size=14 mm=10,0\n"
             "  \"Nota\" size=12 at=40\n"
             "  \"Piccolo\" size=8 at=50\n"
             "band NOFG lines=4\n"
             "  \"Note:\" ; line\n"
             "  NOTE text 200 width=40 wrap ; CODE text 4 at=50\n"});
    const StoredLayout sheet = layout("FOGL"_cc);
    const StoredBand& band = sheet.band("ROFG"_cc);
    const auto texts = band.of_kind(to_underlying(ItemKind::FixedText));
    ASSERT_EQ(texts.size(), 3u);
    // 0.6 em to a character at 14 and 12 points, and a line 1.2 times the font; a smaller font keeps the columns.
    const auto rect = [](const StoredItem* item) {
        const StoredRect& r = item->head.rect;
        return std::vector<std::int32_t>{r.left, r.top, r.right, r.bottom};
    };
    // 10 mm are 28.3 points, rounded to 28. Seven letters at 0.6 * 14 are 58.8, rounded to 59, and
    // the line of 1.2 * 14 = 16.8 becomes 17. The next text has 4 letters at 7.2, so 29, and a
    // height of 14.4, so 14.
    EXPECT_EQ(rect(texts[0]), (std::vector<std::int32_t>{28, 0, 28 + 59, 17}));
    EXPECT_EQ(rect(texts[1]), (std::vector<std::int32_t>{39 * 6, 0, 39 * 6 + 29, 14}));
    // At 8 points the text keeps the 6 points to a column and the 12 to a line of the page: 7
    // letters from column 49 to 56, counted from 0.
    EXPECT_EQ(rect(texts[2]), (std::vector<std::int32_t>{49 * 6, 0, 56 * 6, 12}));
    EXPECT_EQ(band.head.rect.bottom, 17) << "the band holds them";

    const StoredBand& notes = sheet.band("NOFG"_cc);
    // The wrapped field starts on the second line and takes the rest of the band's 4 lines, from
    // 12 to 48, at 40 columns of 6 points. CODE stands on the same line but does not wrap, so it
    // keeps the height of one line.
    EXPECT_EQ(rect(&notes.field_item("NOTE"_cc)), (std::vector<std::int32_t>{0, 12, 240, 48}));
    EXPECT_EQ(rect(&notes.field_item("CODE"_cc)), (std::vector<std::int32_t>{49 * 6, 12, 53 * 6, 24}));
}

} // namespace
