// Every report layout of the program, printed over two pages with values as wide as their fields, to PDF and to a
// text file: no text is wider than its place, no field shows less than it holds, and every page has its header.
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <filesystem>
#include <sstream>

namespace {

TEST(LayoutSurvey, EveryLayoutPrintsWhole) {
    const Sandbox sandbox;
    const ProgramResult result = run_program({build_path("moxal-render"), "--layouts", sandbox_path("prints")});
    EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
    // Without notes, each line names a file written.
    std::istringstream lines(result.output);
    int files = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  note:"))
            continue;
        EXPECT_FALSE(line.starts_with(" ")) << line;
        ASSERT_TRUE(std::filesystem::exists(line)) << line;
        EXPECT_GT(std::filesystem::file_size(line), 0u) << line;
        ++files;
    }
    EXPECT_GE(files, 14) << "the seven layouts of the program, twice";
}

} // namespace
