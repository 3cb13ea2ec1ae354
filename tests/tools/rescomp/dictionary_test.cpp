/*
 * Checks the dictionary file that the resource compiler writes, in two ways. The fixture tests
 * open the already built SAMPLE_DICTIONARY, load its tree in SetUp and read resources back through
 * the runtime's own calls, so the compiler and the runtime must agree on the byte layouts. The
 * plain tests compile short texts in memory and look at the errors or at the output files.
 */
#include "framework/runtime/fields/item_set.h"
#include "framework/runtime/resources/item_list.h"
#include "framework/runtime/resources/picture_block.h"
#include "framework/runtime/resources/query_list.h"
#include "tests/tools/rescomp/compile_text.h"
#include "tests/tools/rescomp/resources/first.h"
#include "tests/tools/rescomp/resources/second.h"

namespace {

// Evaluated while compiling, so a changed message number in the included headers stops the build
// before a test runs.
static_assert(msg::code_exists == -2017 && msg::lot_expired == -2300);

// Copies the bytes out instead of casting a pointer, because a value inside a block may start at
// an address not aligned for T. The caller must keep offset + sizeof(T) within the bytes.
template <class T>
T value_at(const ByteVector& bytes, std::size_t offset) {
    T value;
    std::ranges::copy(ByteView(bytes).subspan(offset, sizeof value), writable_bytes_of(value).begin());
    return value;
}

class BuiltDictionary : public testing::Test {
protected:
    // The order matters: the tree is loaded from the open file. A failed ASSERT here also keeps
    // the test body from running on a half-loaded dictionary.
    void SetUp() override {
        ASSERT_OK(RFOpenFile(file_, spec_from_native_path(SAMPLE_DICTIONARY), ResOpen::Read));
        ASSERT_OK(SDOpenRoot(tree_));
        ASSERT_OK(SDLoadFromResFile(tree_, file_));
    }

    ByteVector resource(FourCharCode type, ResourceId id) {
        ByteVector bytes;
        EXPECT_OK(RFLoadIntoBuffer(file_, type, id, bytes));
        return bytes;
    }

    // The view owns no characters and the block ends with this call, so the text is returned as a
    // copy.
    std::string item(FourCharCode list, ItemKey key) {
        const ByteVector block = resource(item_list_type, list);
        std::string_view text;
        EXPECT_OK(TXListGetItem(block, key, text));
        return std::string(text);
    }

    ItemSet item_set(FourCharCode id) {
        ItemSet set;
        EXPECT_OK(parse_item_set_block(resource(item_set_resource, id), set));
        return set;
    }

    // Works in two steps: the path of the tree leads to the list of cards, then the field's path
    // is looked up in that list as a key, and the value half of the pair is returned.
    ByteVector card(std::string_view path) {
        SDEntry entry;
        EXPECT_OK(SDResolvePath(tree_, "/Info/CardDesc", entry));
        const int list = SDFindNode(tree_, entry.type, entry.id).value();
        const int number = SDQueryFind(tree_, list, bytes_of(path)).value();
        ByteVector value(256);
        // Cuts the 256-byte buffer to the length the call reports; the max turns a negative result
        // into an empty vector instead of a huge size.
        value.resize(std::max(SDQueryGetItem(tree_, list, number, PairPart::Value, value).value(), 0));
        return value;
    }

    /// The pool from the descriptor of a coded field on.
    ByteVector descriptor(std::string_view path) {
        const ByteVector pool = resource("pool"_cc, 0);
        // The copy runs to the end of the pool, not of the descriptor, so the tests count offsets
        // from the descriptor's first byte.
        return {pool.begin() + value_at<FieldFormat>(card(path), 0).pool_offset(), pool.end()};
    }

    ResFile file_;
    SDTree tree_;
};

TEST_F(BuiltDictionary, SeveralFilesMakeOneList) {
    // The keys follow from the message numbers asserted above: -2017 is item 17 and -2300 is item
    // 300.
    EXPECT_EQ(item("FMER"_cc, 17), "Codice già presente"_w);
    // An empty text must still come with success, since item() expects the lookup to be OK.
    EXPECT_EQ(item("FMER"_cc, 18), "");
    EXPECT_EQ(item("FMER"_cc, 300), "Il lotto è scaduto"_w);
    EXPECT_EQ(item("FMWA"_cc, 13), "Partita IVA errata");
    EXPECT_EQ(item("ACTS"_cc, 1), "Prima Nota");
    EXPECT_EQ(item("ACTS"_cc, "INFO"_cc), "Informazioni");
}

TEST_F(BuiltDictionary, HoldsExplanationsPicturesDataAndItemSets) {
    // The first four bytes stand before the text and are skipped; the closing zero byte is part of
    // what is compared.
    EXPECT_EQ(text_of(resource("LPDC"_cc, 2)).substr(4), "Il dizionario non c'è\0"_w);
    EXPECT_TRUE(text_of(resource("CPGM"_cc, 1)).starts_with("BM"));

    ByteVector picture(sizeof(PictureHeader) + 4);
    EXPECT_EQ(SDGetData(tree_, SDFindNode(tree_, "pict"_cc, 5).value(), picture), std::ssize(picture));
    EXPECT_EQ(value_at<PictureHeader>(picture, 0).row_bytes, 4);
    // Read as a little-endian number, this is the bytes 01 02 03 and a zero, which together fill
    // the row of 4.
    EXPECT_EQ(value_at<UInt32>(picture, sizeof(PictureHeader)), 0x030201u);

    const ItemSet set = item_set("IMXX"_cc);
    EXPECT_EQ(set.classes[';'], SeparatorClass::EndsField);
    EXPECT_EQ(set.record_types.at(2), (ColumnList{{"RATE"_cc, 2, "IMPO"_cc}}));
}

TEST_F(BuiltDictionary, RecordsGiveLayoutsIndexesTitlesAndImportColumns) {
    EXPECT_EQ(item("VARS"_cc, "DBPN"_cc), "Prima Nota");
    EXPECT_EQ(item("KSPN"_cc, 3), "!1s0Descrizione");
    EXPECT_EQ(item("KSPN"_cc, "MOPN"_cc), "Numero");
    EXPECT_EQ(value_at<UInt16>(resource("qrmc"_cc, "RLPN"_cc), 2), 120);
    // The index in the path shows up in the title: element 2 of MOES gives "Avere 2".
    EXPECT_EQ(text_of(card("MOES[2].TOAV")).substr(4), "Avere 2");

    const ItemSet set = item_set("IMPN"_cc);
    EXPECT_EQ(set.default_columns.at(3), (FieldPath{"MODT"_cc, 2}));
    EXPECT_EQ(set.record_types.at(2), (ColumnList{{"RNAV"_cc}, {"RNDA"_cc}}));
    EXPECT_EQ(set.record_types.at(4), (ColumnList{{"RNIM"_cc}}));
}

TEST_F(BuiltDictionary, CodedFieldsLeadToTheirDescriptors) {
    const ByteVector lookup = descriptor("MOMA");
    EXPECT_EQ(value_at<Stored<FourCharCode>>(lookup, 6).get(), "TBMA"_cc);
    // This is the index of a field in the layout RLMA, not a byte offset, hence the multiplication
    // by the size of a FormField below.
    const int shown = value_at<Int32>(lookup, 14);
    EXPECT_EQ(value_at<FormField>(resource("qrmc"_cc, "RLMA"_cc), shown * sizeof(FormField)).id.get(), "MADE"_cc);

    EXPECT_EQ(item(value_at<Stored<FourCharCode>>(descriptor("MODF"), 4), 2), "Sì"_w);
    EXPECT_EQ(value_at<Int16>(descriptor("MOFI"), 0), 3);
    // Both copies run to the end of the same pool, so they can be equal only if the two fields
    // share one offset, that is, one descriptor.
    EXPECT_EQ(descriptor("MOFI"), descriptor("IVCP"));
}

TEST(Dictionary, TwoTextsForOneMessageNameBothLines) {
    EXPECT_EQ(error_of([] {
                  compile_texts({"message -2017 taken \"Uno\"", "\nmessage -2017 taken \"Due\""});
              }),
              "b.res:2: message -2017 has two different names or texts\na.res:1: the other one is here");
}

TEST(Dictionary, RefusesFaultySources) {
    expect_errors(compile_text, {{"massage -2017", "a.res:1: unknown keyword massage"},
                                 {"message -17 a \"x\"", "not between -5999 and -2001"},
                                 {"message -2001 a \"x\"\nmessage -2002 a \"x\"", "two messages are named a"},
                                 {"texts VARS\n  A \"x\"\n  A \"y\"", "a.res:3: A    of VARS has two different"},
                                 {"explanation TAG \"x\"\nexplanation TAG 0 \"y\"", "declared twice, differently"},
                                 {"data CPGM 1 \"absent.bin\"", "a.res:1: cannot read absent.bin"}});
    // Here the faulty text is the records text and no resource text is compiled, so the errors
    // name a.rec.
    expect_errors([](const std::string& text) { compile_texts({}, text); },
                  {{"layout A One size=2\n  0 a KIND choice lnil \"x\"", "a.rec:2: there is no list lnil"},
                   {"layout A One size=2\n  0 a DATA date \"x\"\nlayout B Two size=2\n  0 a DATA date \"y\"",
                    "a.rec:4: a field code has one title"}});
}

TEST(Dictionary, AChangedTextChangesNoHeader) {
    source::OutputFiles before = compile_texts({"message -2017 taken \"Uno\""});
    source::OutputFiles after = compile_texts({"message -2017 taken \"Due\""});
    // This comparison must come before the next line, where extract takes the dictionary out of
    // both results. The last line then compares what remains: the files other than the dictionary.
    EXPECT_EQ(compile_texts({"message -2017 taken \"Uno\""}), before);
    EXPECT_NE(before.extract("dictionary").mapped(), after.extract("dictionary").mapped());
    EXPECT_EQ(before, after);
}

} // namespace
