// Every program text that the code asks for by its code is in the dictionary.
#include "app/shell/dictionary.h"
#include "tests/support/testing.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

namespace {

TEST(ProgramTexts, EveryCodeThatTheProgramAsksForHasAText) {
    ASSERT_OK(open_data_dictionary());
    const std::regex asked(R"re(program_text\("(.{1,4})"_cc\))re");
    int found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source_path("app"))) {
        if (entry.path().extension() != ".cpp")
            continue;
        std::ifstream file(entry.path());
        const std::string source{std::istreambuf_iterator<char>(file), {}};
        for (auto match = std::sregex_iterator(source.begin(), source.end(), asked); match != std::sregex_iterator();
             ++match, ++found)
            EXPECT_FALSE(program_text(code_from_text((*match)[1].str())).empty())
                << (*match)[1].str() << " in " << entry.path().filename();
    }
    EXPECT_GT(found, 10);
    close_data_dictionary();
}

TEST(DictionaryLayouts, ALayoutIsLoadedByTheIdItIsAskedFor) {
    ASSERT_OK(open_data_dictionary());
    ArchiveLayout layout;
    // An explicit id reads the same layout as the archive it belongs to; a missing one gives the load error.
    EXPECT_EQ(load_layout_resource(data_dictionary().file, "RLMA"_cc, layout).value(), 70);
    const std::optional<ArchiveLayout> by_archive = load_archive_layout(data_dictionary().file, "TBMA"_cc);
    ASSERT_TRUE(by_archive.has_value());
    EXPECT_EQ(layout.fields.size(), by_archive->fields.size());
    ArchiveLayout missing;
    EXPECT_TRUE(load_layout_resource(data_dictionary().file, "QQQQ"_cc, missing).failed());
    EXPECT_TRUE(missing.fields.empty());
    close_data_dictionary();
}

} // namespace
