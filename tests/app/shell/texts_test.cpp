// Every program text that the code asks for by its code is in the dictionary.
#include "app/shell/dictionary.h"
#include "tests/support/testing.h"

#include <filesystem>
#include <fstream>
#include <iterator>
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

} // namespace
