/*
 * Checks a small tree of directories, data nodes and query lists, kept in memory and saved into
 * resource files. Calls that make or find a node return its number, and later calls take that
 * number, while entries name their nodes by type and id. Most cases build the tree with
 * fill_dictionary and read it back with card_list and value_for. The last one damages a valid file
 * in thousands of ways and requires that loading and editing neither crash nor alter it.
 */
#include "framework/runtime/resources/item_list.h"
#include "framework/runtime/resources/query_list.h"
#include "tests/framework/runtime/files/file_testing.h"

#include <random>

namespace {

using namespace std::string_view_literals;

std::string key_for(int number) { return TXFormat("DBCF.[%d]", number); }

/// /Info/CardDesc with that many pairs, and /Logo.
ErrorCode fill_dictionary(SDTree& tree, int pairs) {
    TRY(SDOpenRoot(tree));
    const int info = TRY_VALUE(SDNewDirectory(tree, 2, root_node, "Info"));
    // Keys are stored as texts with an ending zero, and values behind a length of two bytes. The
    // stored block checked further down shows both.
    const int list =
        TRY_VALUE(SDNewQueryList(tree, 3, info, "CardDesc", 0, QueryEncoding::String, QueryEncoding::Length16));
    for (int number = 1; number <= pairs; ++number)
        TRY(SDQueryAdd(tree, list, bytes_of(key_for(number)), bytes_of(std::to_string(number))));
    return SDNewDataNode(tree, "pict"_cc, 5, root_node, "Logo", bytes_of("picture"));
}

ErrorCode card_list(const SDTree& tree) {
    SDEntry entry;
    TRY(SDResolvePath(tree, "/Info/CardDesc", entry));
    // The path leads to an entry, and only its type and id lead to the node. The result of
    // SDResolvePath itself is no use here, since it names the directory that holds the entry.
    return SDFindNode(tree, entry.type, entry.id);
}

std::string value_for(SDTree& tree, int list, std::string_view key) {
    ByteVector value(256);
    QueryRequest request{.value = value};
    // Finding makes the pair current and getting reads the current pair, so the order matters. The
    // value must fit the 256 bytes above.
    if (SDQueryFind(tree, list, bytes_of(key)).failed() || SDQueryGetCurrent(tree, list, request).failed())
        return "absent";
    return std::string(text_of(value).substr(0, request.value_length));
}

std::string block_of(const SDTree& tree, int node) {
    OwnedHandle copy;
    EXPECT_OK(SDCopyDataHandle(tree, node, copy));
    return std::string(text_of(handle_bytes(copy)));
}

TEST(SmallDB, ASavedTreeIsLoadedWholeAndServesItsChildren) {
    SDTree built;
    ASSERT_OK(fill_dictionary(built, 2000));
    for (const SDSave flags : {SDSave::Whole, SDSave::Compact}) {
        // The same built tree is saved on both rounds, over the file of the round before, and the
        // additions below go to the loaded copy alone.
        ASSERT_OK(SDSaveToFile(built, local("dictionary"), flags));
        EXPECT_EQ(SDFileHasTree(local("dictionary")), ok);
        SDTree tree;
        ASSERT_OK(SDOpenRoot(tree));
        ASSERT_OK(SDLoadFromFile(tree, local("dictionary")));
        const int list = card_list(tree).value();
        // Keys are compared with regard to case.
        EXPECT_EQ(value_for(tree, list, "dbcf.[1]"), "absent");
        // Enough more that the index of the keys is built anew, with the first pair of a key still answering.
        ASSERT_OK(SDQueryAdd(tree, list, bytes_of(key_for(1)), bytes_of("second")));
        for (int number = 2001; number <= 2100; ++number)
            ASSERT_OK(SDQueryAdd(tree, list, bytes_of(key_for(number)), bytes_of(std::to_string(number))));
        for (int number = 1; number <= 2100; ++number)
            ASSERT_EQ(value_for(tree, list, key_for(number)), std::to_string(number));

        SDTree module;
        ASSERT_OK(SDOpenChild(module, tree));
        SDTree* found_in = nullptr;
        const ErrorCode picture = SDFindNodeInChain(module, "pict"_cc, 5, found_in);
        // The module has no such node, so the search goes on to its parent. The number found
        // counts in the tree that found_in names, which is why the block is read from tree and not
        // from module.
        ASSERT_EQ(found_in, &tree);
        EXPECT_EQ(block_of(tree, picture.value()), "picture");
    }
}

TEST(SmallDB, StoresBigEndianBlocksInABigEndianFile) {
    SDTree built;
    ASSERT_OK(fill_dictionary(built, 1));
    // A file header of 16 bytes with nothing behind it is enough for an empty file without a map.
    write_file("big", "mapl\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0"sv);
    ResFile file;
    ASSERT_OK(RFOpenFile(file, local("big"), ResOpen::ReadWrite | ResOpen::BigEndian));
    ASSERT_OK(SDSaveSubtree(built, file, root_node, true, SDSave::Compact));

    ByteVector block;
    ASSERT_OK(RFLoadIntoBuffer(file, query_list_type, 3, block));
    // Ids and lengths stand with the high byte first. The literal is broken before DBCF because
    // those letters are hex digits and would otherwise be read as part of the escape. At its end,
    // \001 takes all three digits an octal escape may have, so the last 1 is the value itself.
    EXPECT_EQ(text_of(block).substr(36), "sdql\0\0\0\3\0\0\0\2\0\0\0\x62\0\0\0\x62\0\0\0\0"
                                         "\0\0\0\1\0\0\xFC\0\0\0\0\0\0\0\0\0\0\x0C\0\0\0\0\0\0\0\x0C"
                                         "DBCF.[1]\0\0\0011"sv);
    ASSERT_OK(RFLoadIntoBuffer(file, "sdrt"_cc, 0, block));
    EXPECT_EQ(text_of(block).substr(60), "\0\2\7\5sddr\0\0\0\2Info\0\0\x11\5pict\0\0\0\5Logo\0\0"sv);

    SDTree tree;
    ASSERT_OK(SDOpenRoot(tree));
    ASSERT_OK(SDLoadFromResFileEx(tree, file, true));
    EXPECT_EQ(value_for(tree, card_list(tree).value(), key_for(1)), "1");
}

TEST(SmallDB, ResolvesPaths) {
    SDTree tree;
    ASSERT_OK(fill_dictionary(tree, 0));
    // A success gives the node of the directory that holds the entry: the root for Info, and node
    // 1, which is Info, for CardDesc. One slash at the end is allowed, an empty name in the middle
    // is not. CardDesc is no directory, so a path that continues below it has its own error.
    const std::pair<std::string, ErrorCode> cases[] = {
        {"/Info", root_node},          {"/Info/", root_node},
        {"/Info/CardDesc", 1},         {"/Info/CardDesc/x", ER_PATH_GOES_ON},
        {"/info", ER_NOT_FOUND},       {"Info", ER_PARAM},
        {"/Info//CardDesc", ER_PARAM}, {"/" + std::string(32, 'x'), ER_PARAM}};
    for (const auto& [path, result] : cases) {
        SDEntry entry;
        EXPECT_EQ(SDResolvePath(tree, path, entry), result) << path;
    }
}

TEST(SmallDB, DirectoriesGrowByStepsButNotUnderACursor) {
    SDTree tree;
    // The root gets just enough room for the entry two, which takes the last 14 bytes. The next
    // entry needs the block to grow.
    ASSERT_OK(SDOpenRoot(tree, 62 + 14));
    ASSERT_OK(SDAddEntry(tree, root_node, at_directory_end, "two", "link"_cc, 2));
    SDEntryCursor cursor;
    ASSERT_OK(SDEntryCursorStart(tree, cursor, root_node));
    EXPECT_EQ(SDNewDataNode(tree, "pict"_cc, 1, root_node, "x", {}), ER_NODE_LOCKED);
    // The refused call must not leave a node behind that no directory lists.
    EXPECT_EQ(SDFindNode(tree, "pict"_cc, 1), ER_NOT_FOUND);
    ASSERT_OK(SDEntryCursorEnd(tree, cursor));

    EXPECT_EQ(SDNewDataNode(tree, "pict"_cc, 1, root_node, "three", {}), 1);
    EXPECT_EQ(SDNewNode(tree, "pict"_cc, 1, root_node, "again"), ER_EXISTS);
    ASSERT_OK(SDAddEntry(tree, root_node, 1, "one", "link"_cc, 1));
    // The block has grown by one step of 1024 bytes, and the entries three and one both went into
    // it.
    EXPECT_EQ(SDGetData(tree, root_node), 62 + 14 + 1024);

    std::string names;
    ASSERT_OK(SDEntryCursorStart(tree, cursor, root_node, CursorStart::AfterLast));
    while (SDEntryPrevious(tree, cursor).succeeded())
        names += cursor.entry.name;
    EXPECT_EQ(names, "threetwoone");
    // The cursor now rests before the first entry, so going forward again gives entry 1 instead of
    // skipping it.
    EXPECT_EQ(SDEntryPrevious(tree, cursor), ER_BEFORE_START);
    EXPECT_EQ(SDEntryNext(tree, cursor), 1);
}

TEST(SmallDB, EveryEncodingStoresAndFindsItsItems) {
    const struct {
        QueryEncoding encoding;
        // given is handed in, item comes back, and stored is what the block holds. An ending zero
        // or a length that belongs to the item comes back with it, while a length added by the
        // encoding does not. Bytes beyond the size are cut off: with an own length of 1, the y of
        // xy is dropped.
        std::string_view given, item, stored;
    } cases[] = {{QueryEncoding::String, "ab", "ab\0"sv, "ab\0"sv},
                 {fixed_size_encoding(2), "abc", "ab", "ab"},
                 {QueryEncoding::Length32, "xy", "xy", "\0\0\0\2xy"sv},
                 {QueryEncoding::Length8, "xy", "xy", "\2xy"},
                 {QueryEncoding::OwnLength16, "\0\1xy"sv, "\0\1x"sv, "\0\1x"sv},
                 {QueryEncoding::OwnLength8, "\1xy", "\1x", "\1x"}};
    for (const auto& [encoding, given, item, stored] : cases) {
        SDTree tree;
        ASSERT_OK(SDOpenRoot(tree));
        const int list = SDNewQueryList(tree, 2, root_node, "list", 0, encoding, encoding).value();
        ASSERT_OK(SDQueryAdd(tree, list, bytes_of(given), bytes_of(given)));
        // Key and value are the same here, so the block must end with the stored form twice in a
        // row.
        EXPECT_TRUE(block_of(tree, list).ends_with(std::string(stored).append(stored)));
        EXPECT_EQ(value_for(tree, list, given), item);
        if (encoding == QueryEncoding::Length8) {
            // One length byte counts to 255 at most, so a key of 300 bytes cannot be stored.
            EXPECT_EQ(SDQueryAdd(tree, list, ByteVector(300), {}), ER_TOO_LONG);
        }

        SDQueryCursor cursor;
        ASSERT_OK(SDQueryCursorStart(tree, cursor, list, CursorStart::AfterLast));
        EXPECT_EQ(SDQueryPrevious(tree, cursor), 1);
        EXPECT_EQ(text_of(cursor.key), item);
        // Running off the front of a query list gives ER_PAST_END, unlike a directory cursor,
        // which gives ER_BEFORE_START.
        EXPECT_EQ(SDQueryPrevious(tree, cursor), ER_PAST_END);
        ASSERT_OK(SDQueryCursorEnd(tree, cursor));
        EXPECT_EQ(SDQueryNext(tree, cursor), ER_NODE_NOT_LOCKED);
    }
}

/// Whatever the results, nothing may crash.
void use_every_loader(const FileSpec& spec) {
    ResFile file;
    if (RFOpenFile(file, spec, ResOpen::ReadWrite).failed())
        return;
    std::ignore = RFForEachResource(file, any_type, any_id, [](ResFile& visited, const ResourceHeader& header, int) {
        ByteVector data(header.size);
        return RFReadBytes(visited, data);
    });
    if (ListRef list; TXLoadListResource(list, file, item_list_type, "VARS"_cc).succeeded()) {
        std::ignore = TXListFindText(list.block, "absent");
        std::ignore = TXListRefDelete(list, 1);
        std::ignore = TXListRefAdd(list, any_id, "x");
    }
    if (SDTree tree; SDOpenRoot(tree).succeeded() && SDLoadFromResFile(tree, file).succeeded()) {
        // The result is used without asking whether the list was found, so the calls below must
        // also cope with a number that names no list.
        const int list = card_list(tree).value();
        value_for(tree, list, key_for(2));
        std::ignore = SDQueryAdd(tree, list, bytes_of("key"), {});
        std::ignore = SDAddEntry(tree, root_node, 1, "more", "link"_cc, 1);
    }
}

TEST(SmallDB, NoDamageCrashesTheLoadersOrIsWrittenBack) {
    SDTree tree;
    ASSERT_OK(fill_dictionary(tree, 3));
    ByteVector texts;
    ASSERT_OK(build_item_list(texts, std::vector<ListItem>{{1, "uno"}, {2, "due"}}));
    ResFile file;
    ASSERT_OK(RFCreateFile(nullptr, local("valid"), FourCharCode::None, ResCreate::None, 5));
    ASSERT_OK(RFOpenFile(file, local("valid"), ResOpen::ReadWrite));
    ASSERT_OK(RFAddResource(file, item_list_type, "VARS"_cc, texts));
    ASSERT_OK(SDSaveToResFile(tree, file, SDSave::Compact));
    ASSERT_OK(RFCloseFile(file));

    const std::string valid = read_file("valid");
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(1);
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = valid;
        // Each round changes one to three bytes, to random values in odd rounds and to 0xFF in
        // even ones. Round 5 writes three random bytes; round 10 writes two of 0xFF and then cuts
        // the file short, possibly to nothing.
        for (int change = 0; change <= round % 3; ++change)
            damaged[random() % damaged.size()] = static_cast<char>(round % 2 ? random() : 0xFF);
        if (round % 10 == 0)
            damaged.resize(random() % damaged.size());
        std::filesystem::remove("damaged");
        write_file("damaged", damaged);
        use_every_loader(local("damaged"));
        // The list and the tree were changed in memory only, and the file was opened for writing,
        // so this shows that dropping it writes nothing back.
        ASSERT_EQ(read_file("damaged"), damaged);
    }
}

} // namespace
