// The lists' columns survive the program's restarts; the layouts of the version before gain the columns of the
// relevant operations, and a full pool keeps the first archives' columns.
#include "app/shell/list_layouts.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/resources/resource_file.h"
#include "tests/support/testing.h"

#include <memory>

namespace {

/// The previous version's layouts: 63 archives of two columns each, the last of them the deferred VAT list.
std::unique_ptr<ListLayouts> previous_layouts() {
    auto layouts = std::make_unique<ListLayouts>();
    *layouts = ListLayouts{};
    layouts->version = ListLayouts::previous_version;
    for (std::uint16_t i = 0; i < 63; ++i)
        layouts->archives[i] = {FourCharCode{0x41414141u + i}, static_cast<std::uint16_t>(2 * i), 2};
    layouts->archives[62].archive = "DBDI"_cc;
    // The highest run in use ends further than the last archive's.
    layouts->archives[3].first = 200;
    return layouts;
}

TEST(ListLayouts, ThePreviousVersionGainsTheRelevantOperationsAfterTheLastColumnInUse) {
    const auto layouts = previous_layouts();
    const std::optional<ListLayouts> upgraded = list_layouts_from(bytes_of(*layouts));
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->version.get(), ListLayouts::current_version);
    const std::span<const CachedColumn> columns = upgraded->columns_of("DBIL"_cc);
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns.data() - upgraded->columns.data(), 202);
    EXPECT_EQ(columns[0].path(), (FieldPath{"ILNR"_cc}));
    EXPECT_EQ(columns[4].path(), (FieldPath{"ILCF"_cc}));
    EXPECT_EQ(columns[0].kind.get(), 1u);

    // Archives that are not where that version had them: the block is no use.
    layouts->archives[62].archive = "DBMG"_cc;
    EXPECT_FALSE(list_layouts_from(bytes_of(*layouts)));
    layouts->version = 0x10017;
    EXPECT_FALSE(list_layouts_from(bytes_of(*layouts)));
}

TEST(ListLayouts, PathsKeepTheirKind) {
    for (const FieldPath& path : {FieldPath{"CFCO"_cc}, FieldPath{"SCON"_cc, 3}, FieldPath{"RATE"_cc, 2, "IMPO"_cc},
                                  FieldPath{"RATE"_cc, 2, "PERC"_cc, 5}}) {
        const CachedColumn column = CachedColumn::of(path, 12);
        EXPECT_EQ(column.kind.get(), path.size());
        EXPECT_EQ(column.path(), path);
    }
}

TEST(ListLayouts, AFullPoolKeepsTheFirstArchivesColumns) {
    auto layouts = std::make_unique<ListLayouts>();
    *layouts = ListLayouts{};
    layouts->archives[0] = {"DBCF"_cc, 0, 0};
    layouts->archives[1] = {"DBMG"_cc, 0, 0};
    const std::vector<CachedColumn> many(400, CachedColumn::of({"CFCO"_cc}, 10));
    ListLayoutWriter writer(*layouts);
    EXPECT_EQ(writer.keep("DBCF"_cc, many), 400u);
    EXPECT_EQ(writer.keep("DBPN"_cc, many), 0u); // no entry, nothing kept
    EXPECT_EQ(writer.keep("DBMG"_cc, many), 112u);
    EXPECT_EQ(layouts->archives[1].first.get(), 400);
    EXPECT_EQ(layouts->columns_of("DBMG"_cc).size(), 112u);
}

TEST(ListLayouts, ThePreferencesFileKeepsThemAndReplacesAnUnknownVersion) {
    ResFile prefs;
    ASSERT_OK(open_program_prefs_file(prefs));
    ASSERT_OK(RFPutResource(prefs, "SHIX"_cc, 1, bytes_of(*previous_layouts())));
    ASSERT_OK(read_list_layouts(prefs));
    EXPECT_EQ(list_layouts().columns_of("DBIL"_cc).size(), 5u);
    // Written back upgraded.
    ByteVector stored;
    ASSERT_OK(RFLoadIntoBuffer(prefs, "SHIX"_cc, 1, stored));
    EXPECT_EQ(list_layouts_from(stored)->version.get(), ListLayouts::current_version);

    auto unknown = previous_layouts();
    unknown->version = 7;
    ASSERT_OK(RFPutResource(prefs, "SHIX"_cc, 1, bytes_of(*unknown)));
    ASSERT_OK(read_list_layouts(prefs));
    EXPECT_EQ(list_layouts().find("DBDI"_cc), -1);
    EXPECT_EQ(list_layouts().version.get(), ListLayouts::current_version);
    ASSERT_OK(RFCloseFile(prefs));
}

} // namespace
