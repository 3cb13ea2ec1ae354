#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/resources/small_db.h"
#include "tests/tools/rescomp/compile_text.h"
#include "tools/rescomp/layouts.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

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

std::string trimmed(FourCharCode code) {
    std::string text = code_to_text(code);
    return text.substr(0, text.find(' '));
}

struct StoredItem {
    ItemHead head;
    ByteVector data;
};

struct StoredBand {
    BandHead head;
    std::vector<FormField> fields;
    std::vector<StoredItem> items;
    ByteVector image;

    std::vector<const StoredItem*> of_kind(std::int32_t kind) const {
        std::vector<const StoredItem*> found;
        for (const StoredItem& item : items)
            if (item.head.kind == kind)
                found.push_back(&item);
        return found;
    }
    const StoredItem& field_item(FourCharCode code) const {
        const auto found = of_kind(static_cast<std::int32_t>(code_value(code)));
        EXPECT_FALSE(found.empty()) << code_to_text(code);
        return *found.front();
    }

    /// What a character printer prints: fields as their codes padded with dots, the page number as 9s.
    std::string grid() const {
        std::string text;
        for (std::size_t i = 0; i < image.size() && image[i] != 0; ++i) {
            if (image[i] == 13) {
                text += '\n';
                continue;
            }
            if (image[i] != image_escape) {
                text += static_cast<char>(image[i]);
                continue;
            }
            const auto command = static_cast<ImageCommand>(image[++i]);
            const auto format_at = [&](std::size_t at) {
                std::uint32_t word = 0;
                std::memcpy(&word, &image[at], 4);
                return FieldFormat::from_word(word).width();
            };
            const auto print_field = [&](std::uint32_t id, std::size_t width) {
                std::string shown = id >= 0xFFF0 ? std::string(width, id == image_page_number ? '9' : 'D')
                                                 : trimmed(fields.at(id - 1).id.get()) + std::string(width, '.');
                text += shown.substr(0, width);
            };
            switch (command) {
                case ImageCommand::Repeat:
                    text += std::string(image[i + 1], static_cast<char>(image[i + 2]));
                    i += 2;
                    break;
                case ImageCommand::Style: ++i; break;
                case ImageCommand::Field:
                    print_field(image[i + 5] << 8 | image[i + 6], format_at(i + 1));
                    i += 6;
                    break;
                case ImageCommand::NestedField:
                    print_field(static_cast<std::uint32_t>(image[i + 6] << 24 | image[i + 7] << 16 | image[i + 8] << 8 |
                                                           image[i + 9]),
                                format_at(i + 1));
                    i += 5 + 4 * image[i + 5];
                    break;
                case ImageCommand::Expression: i += image[i + 1] << 8 | image[i + 2]; break;
                default: text += static_cast<char>(image[i]);
            }
        }
        return text;
    }
};

struct StoredLayout {
    LayoutHead head;
    std::vector<StoredBand> bands;

    const StoredBand& band(FourCharCode code) const {
        for (const StoredBand& band : bands)
            if (band.head.code == code)
                return band;
        ADD_FAILURE() << "no band " << code_to_text(code);
        return bands.front();
    }
};

template <class T>
T read_at(const ByteVector& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

StoredBand read_band(const ByteVector& bytes) {
    StoredBand band{.head = read_at<BandHead>(bytes, 0)};
    const auto record = read_at<BandRecordHead>(bytes, sizeof(BandHead));
    for (std::size_t i = 0; i < record.field_count; ++i)
        band.fields.push_back(read_at<FormField>(bytes, sizeof(BandHead) + sizeof(BandRecordHead) + 12 * i));
    std::size_t at = band.head.items_at;
    for (std::size_t i = 0; i < band.head.item_count; ++i) {
        const auto head = read_at<ItemHead>(bytes, at);
        band.items.push_back({head, ByteVector(bytes.begin() + static_cast<std::ptrdiff_t>(at + sizeof(ItemHead)),
                                               bytes.begin() + static_cast<std::ptrdiff_t>(at + head.length))});
        at += head.length;
    }
    band.image.assign(bytes.begin() + band.head.image_at, bytes.begin() + band.head.record_at);
    return band;
}

StoredLayout read_layout(ResFile& file, FourCharCode code) {
    ByteVector bytes;
    EXPECT_OK(RFLoadIntoBuffer(file, layout_resource_type, code, bytes));
    StoredLayout layout{.head = read_at<LayoutHead>(bytes, 0)};
    for (std::size_t i = 0; i < layout.head.band_count; ++i) {
        ByteVector band;
        EXPECT_OK(RFLoadIntoBuffer(file, band_resource_type,
                                   ResourceId(static_cast<std::int32_t>(read_at<UInt32>(bytes, 160 + 4 * i))), band));
        layout.bands.push_back(read_band(band));
    }
    return layout;
}

class Layouts : public testing::Test {
protected:
    void compile(const std::vector<std::string>& texts, const std::string& records = journal_records) {
        files_ = compile_texts(texts, records);
        open(files_.at("dictionary"));
    }

    void open(const std::string& content) {
        close();
        std::ofstream("layouts.tdic", std::ios::binary) << content;
        ASSERT_OK(RFOpenFile(file_, spec_from_native_path("layouts.tdic"), ResOpen::Read));
        is_open_ = true;
    }

    void close() {
        if (std::exchange(is_open_, false)) {
            EXPECT_OK(RFCloseFile(file_));
        }
    }

    void TearDown() override { close(); }

    StoredLayout layout(FourCharCode code) { return read_layout(file_, code); }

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

    // 132 columns fit the landscape width at 10 points, 6 points to a column and 12 to a line.
    const StoredBand& row = list.band("ROPN"_cc);
    EXPECT_EQ(row.head.style.size, 10);
    EXPECT_EQ(row.head.flags, BandFlag::DataLine | BandFlag::Floating);
    EXPECT_EQ(row.head.rect.bottom, 12);
    const StoredItem& number = row.field_item("MOPN"_cc);
    EXPECT_EQ(number.head.rect.left, 0);
    EXPECT_TRUE(has(number.head.flags, ItemFlag::HotSpot));
    EXPECT_EQ(number.head.format >> 16, 1u) << "the key of the link";
    const auto link = read_at<FieldLink>(number.data, sizeof(FieldItemData));
    EXPECT_EQ(link.archive, "DBPN"_cc);
    // Each column follows the one before, a blank between them.
    EXPECT_EQ(row.field_item("MODT"_cc).head.rect.left, 11 * 6);
    EXPECT_EQ(row.field_item("DESC"_cc).head.rect.left, 22 * 6);
    EXPECT_EQ(row.field_item("DARE"_cc).head.rect.right, 80 * 6);
    EXPECT_EQ(row.of_kind(to_underlying(ItemKind::Expression)).size(), 1u) << "the grand and page total";

    const StoredBand& header = list.band("HDPN"_cc);
    EXPECT_EQ(header.head.flags, BandFlag::None) << "at the top of the page";
    EXPECT_EQ(header.head.rect.top, 0);
    const std::string header_grid = header.grid();
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "ARCH......", header_grid);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "DDDDDDDDDD Pag. 99999\n", header_grid);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "Dal DADA...... al ADAT......", header_grid);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "\n    Numero Data       Descrizione" + std::string(43, ' ') + "Dare\n",
                        header_grid);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, std::string(132, '-'), header_grid);

    // What a character printer prints lines up as the page does.
    const std::string row_grid = row.grid();
    const std::string total_grid = list.band("TOPN"_cc).grid();
    EXPECT_EQ(row_grid, "MOPN...... MODT...... DESC" + std::string(36, '.') + " DARE.............\n");
    EXPECT_EQ(total_grid, std::string(132, '-') + "\n" + std::string(22, ' ') + "Totale" + std::string(35, ' ') +
                              "G0...............\n");
    const StoredBand& total = list.band("TOPN"_cc);
    EXPECT_EQ(total.head.flags, BandFlag::Bold | BandFlag::Floating);
    EXPECT_EQ(total.field_item("G0  "_cc).head.rect.left, row.field_item("DARE"_cc).head.rect.left);

    // A typed struct for each band that has fields.
    const std::string& structs = files_.at("generated/a.h");
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "struct Ropn {\n"
                        "    Int32 number{};\n"
                        "    DayNumber day{};\n"
                        "    Text<40> description{};\n"
                        "    Decimal<8> debit{};\n",
                        structs);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "static_assert(sizeof(Hdpn) == 54);", structs);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "namespace bands::lipn {", structs);
}

TEST_F(Layouts, ATableLineMakesTheGenericTablePrint) {
    compile({journal_list});
    const StoredLayout table = layout("TBZO"_cc);
    EXPECT_EQ(table.head.page_header, "HDZO"_cc);
    EXPECT_EQ(table.head.detail, "ROZO"_cc);
    ASSERT_EQ(table.bands.size(), 3u);
    const StoredBand& row = table.band("ROZO"_cc);
    EXPECT_TRUE(has(row.head.flags, BandFlag::DataLine));
    ASSERT_EQ(row.fields.size(), 3u);
    EXPECT_EQ(row.fields[2].id, "ZOAG"_cc);
    // The columns are as wide as their headings, the code's two letters under "Codice".
    EXPECT_EQ(row.grid(), "ZO     ZODE" + std::string(36, '.') + " ZOAG\n");
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "Zone", table.band("HDZO"_cc).grid());
    EXPECT_TRUE(table.band("FOZO"_cc).items.empty());
}

TEST_F(Layouts, ChoicesPrintTheirListEntryAndPairsTheHalfOfThePrintsCurrency) {
    compile({"layout LIPA \"Importi\"\n"
             "band ROPA from DBPN\n"
             "  MOTI\n"
             "  MOIM sum G1\n"
             "  DARE hidden zero\n"
             "band TOPA from DBPN\n"
             "  G1 under MOIM\n"
             "  MOIM[1]\n"});
    const StoredLayout list = layout("LIPA"_cc);
    const StoredBand& row = list.band("ROPA"_cc);
    const StoredItem& kind = row.field_item("MOTI"_cc);
    EXPECT_EQ(read_at<FieldItemData>(kind.data, 0).extras, FieldExtra::TextList);
    EXPECT_EQ(read_at<Stored<FourCharCode>>(kind.data, sizeof(FieldItemData)).get(), "ltpn"_cc);
    EXPECT_EQ(read_at<FieldItemData>(row.field_item("MOIM"_cc).data, 0).extras, FieldExtra::AmountPair);
    // Held, not printed: in the record but no item.
    EXPECT_TRUE(row.of_kind(static_cast<std::int32_t>(code_value("DARE"_cc))).empty());
    ASSERT_EQ(row.fields.size(), 4u);
    EXPECT_EQ(row.fields[2].id, "~MOI"_cc) << "the pair's halves, over its bytes";
    EXPECT_EQ(row.fields[2].offset, row.fields[1].offset);
    EXPECT_EQ(row.fields[2].count, 2);
    // A character printer prints the half that the index variable E chooses.
    EXPECT_EQ(row.grid(), "MOTI..... ~MOI.............\n");
    const std::uint32_t e = FieldKey(IndexVariable::E).value();
    const ByteVector by_currency = {3, static_cast<std::uint8_t>(e >> 24), static_cast<std::uint8_t>(e >> 16),
                                    static_cast<std::uint8_t>(e >> 8), static_cast<std::uint8_t>(e)};
    EXPECT_NE(std::ranges::search(row.image, by_currency).begin(), row.image.end());
    EXPECT_EQ(list.band("TOPA"_cc).field_item("G1  "_cc).head.rect.left, row.field_item("MOIM"_cc).head.rect.left);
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
             "footer FOFT from DBPN\n"
             "  \"Totale documento\" ; DARE right\n"});
    const StoredLayout form = layout("FATT"_cc);
    EXPECT_EQ(form.head.flags, LayoutFlag::WholePrintable);
    EXPECT_EQ(form.head.form_length, 72);
    const StoredBand& header = form.band("HDFT"_cc);
    // A field is as wide as its brackets.
    EXPECT_EQ(header.grid(), "Fattura n. MOPN... del MODT......\n      DESC" + std::string(19, '.') + "\n");
    EXPECT_EQ(header.field_item("MODT"_cc).head.rect.left, 23 * 6);
    EXPECT_EQ(header.field_item("DESC"_cc).head.rect.top, 12);

    const StoredBand& row = form.band("ROFT"_cc);
    EXPECT_EQ(row.head.flags, BandFlag::ByLines);
    EXPECT_EQ(row.head.line, 20);
    EXPECT_EQ(row.head.rect.top, 20 * 12);
    const StoredItem& text = row.field_item("DESC"_cc);
    EXPECT_EQ(text.head.rect.left, 57) << "20 mm";
    EXPECT_EQ(text.head.rect.right, 227) << "80 mm";
    EXPECT_TRUE(has(text.head.flags, ItemFlag::ShrinkToFit | ItemFlag::OwnStyle));
    EXPECT_EQ(text.head.style.size, 8);
    ASSERT_EQ(row.of_kind(to_underlying(ItemKind::Box)).size(), 1u);
    EXPECT_EQ(row.of_kind(to_underlying(ItemKind::Box)).front()->head.rect.bottom, 17);
    const auto bar_codes = row.of_kind(to_underlying(ItemKind::Picture));
    ASSERT_EQ(bar_codes.size(), 1u);
    EXPECT_TRUE(has(bar_codes.front()->head.flags, ItemFlag::UserDrawn));

    const StoredBand& footer = form.band("FOFT"_cc);
    EXPECT_EQ(form.head.page_footer, "FOFT"_cc);
    EXPECT_EQ(footer.head.rect.top, -12);
    EXPECT_EQ(footer.head.rect.bottom, 0);
    EXPECT_EQ(footer.head.line, -1);
}

} // namespace
