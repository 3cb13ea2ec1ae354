/*
 * Tests the reader that the resource compilers share: how text becomes a tree of nodes, what is
 * reported for faulty lines, and when output files are written. Trees are flattened to one string
 * by `outline`, so that a single comparison covers tokens, nesting and line numbers.
 */
#include "tests/tools/source_errors.h"
#include "tools/source/line_reader.h"
#include "tools/source/output.h"

#include <filesystem>

namespace {

/// Each node as `line:[tokens]`, with `;` for a continued line and its children in braces.
std::string outline(const std::vector<source::Node>& nodes) {
    std::string text;
    for (const source::Node& node : nodes) {
        std::vector<std::string> tokens;
        for (const source::Token& token : node.tokens)
            tokens.push_back(token.spelling());
        // The recursion repeats this form inside the braces, so the depth of the braces shows the
        // depth of the indentation.
        text += (node.follows_semicolon ? ";" : "") + std::to_string(node.where.line) + ":[" +
                source::join(tokens, "|") + "]";
        if (!node.children.empty())
            text += "{" + outline(node.children) + "}";
    }
    return text;
}

TEST(Source, NestsByIndentationAndDividesAtSemicolons) {
    const auto nodes = source::parse("# a comment\r\n"
                                     "window 1 \"Città; #1\" proc=demo # another\r\n"
                                     "\n"
                                     "   1: show A; hide B\n"
                                     "     inner \\\n"
                                     " \"a \\\"b\\\"\\x41\"/esc help=\"x = y\" >=\n"
                                     "   last\n"
                                     "menu",
                                     "a.res");
    EXPECT_EQ(outline(nodes), "2:[window|1|\"Città; #1\"|proc=demo]{4:[1:|show|A];4:[hide|B]"
                              "{5:[inner|\"a \"b\"A\"/esc|help=\"x = y\"|>=]}7:[last]}8:[menu]"_w);
}

TEST(Source, FaultsNameTheirLine) {
    // Stands for a small item syntax: a code, a title and an optional `rows`. The option is asked
    // for before the title although the cases write it after, so its place on the line does not
    // matter.
    const auto read_item = [](const std::string& text) {
        for (const source::Node& node : source::parse(text, "a.res")) {
            source::LineReader line(node);
            line.code("a code");
            line.number_option("rows", {1, 99});
            line.text("a title");
            line.finish();
        }
    };
    // In the first case `c` is indented by 2, between the open levels 0 and 4, and so belongs to
    // neither.
    expect_errors(read_item, {{"a\n    b\n  c", "a.res:3: the indentation matches no line above"},
                              {"  a", "a.res:1: the indentation"},
                              {"a\n\tb", "a.res:2: a tab"},
                              {"a \"open", "a.res:1: the text has no closing quote"},
                              {"a \"x\"y", "a blank is missing"},
                              {"a \"\\q\"", "unknown escape"},
                              {"\na \"Łódź\"", "a.res:2: a character outside Windows-1252"},
                              {"a rows= \"x\"", "a value is missing after rows="},
                              {"LONGER \"x\"", "the code LONGER is longer than four characters"},
                              {"a \"x\" rows=100", "100 is not between 1 and 99"},
                              {"a \"x\" rows=ten", "ten is not a number"},
                              {"a \"x\" rows=1 rows=2", "unexpected rows=2"},
                              {"a città", "expected a title in quotes, found città"},
                              {"a \"x\" modl", "unknown keyword modl"},
                              {"a \"x\"\n  b", "a.res:2: nothing may be indented"}});
}

TEST(Source, OnlyChangedFilesAreRewritten) {
    namespace fs = std::filesystem;
    source::write_files({{"out/same.h", "1"}, {"out/other.h", "1"}});
    // Setting the time back a day makes a rewrite visible even where the file system keeps coarse
    // times; two writes in quick succession could otherwise carry the same one.
    const fs::file_time_type yesterday = fs::last_write_time("out/same.h") - std::chrono::hours(24);
    fs::last_write_time("out/same.h", yesterday);

    source::write_files({{"out/same.h", "1"}, {"out/other.h", "2"}});
    EXPECT_EQ(fs::last_write_time("out/same.h"), yesterday);
    EXPECT_EQ(source::read_file("out/other.h", {}), "2");
}

} // namespace
