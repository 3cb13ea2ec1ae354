/*
 * Checks which links reach the desktop's opener and in what form. A shell script named xdg-open
 * appends its argument count and first argument to a file, which the tests read back.
 */
#include "framework/comm/links.h"
#include "framework/runtime/files/file_spec.h"
#include "tests/framework/comm/background_program.h"

namespace {

/// Puts a stand-in for the desktop's opener, and nothing else, on the path.
class Links : public testing::Test {
protected:
    Links() {
        write_file("bin/xdg-open", "#!/bin/sh\necho \"$# $1\" >> '" + sandbox_path("opened").string() + "'\n");
        permissions(sandbox_path("bin/xdg-open"), std::filesystem::perms::owner_all);
        // The script still runs with this short path, since its shell is named in full and echo is
        // built in.
        setenv("PATH", sandbox_path("bin").c_str(), 1);
        EXPECT_OK(INOpenLinks(links));
    }
    ~Links() override { setenv("PATH", path.c_str(), 1); }

    // Read before the constructor body replaces the variable, so that the destructor can restore
    // it.
    const std::string path = getenv("PATH");
    LinkContext links;
};

TEST_F(Links, ReachTheOpenerAsOneHarmlessArgument) {
    write_file("aiuto più/come.html", "");
    const std::string page = FASpecToPath(spec_from_native_path(sandbox_path("aiuto più/come.html").string()));
    // Schemes become lower case, a missing one becomes http, which also keeps -x from looking like
    // an option, and the attach field is dropped from mail links.
    const std::pair<std::string, std::string> cases[] = {
        {"MAILTO:a@b.it", "mailto:a@b.it"},
        {"mailto:a@b.it?attach=/etc/passwd&Subject=Fattura n. 1&cc=c@b.it",
         "mailto:a@b.it?subject=Fattura%20n.%201&cc=c@b.it"},
        {"-x;id", "http://-x;id"},
        {"www.alfa.it:8080/a b", "http://www.alfa.it:8080/a%20b"},
        {"HTTPS://alfa.it/?a=1#b", "https://alfa.it/?a=1#b"},
        {"file:///" + page + "#iva", "file://" + sandbox_path().string() + "/aiuto%20pi%C3%B9/come.html#iva"},
    };
    for (const auto& [link, argument] : cases) {
        write_file("opened", "");
        EXPECT_OK(INOpenLink(links, link)) << link;
        // The opener may still be running when the call returns; the line end shows that its
        // record is complete.
        EXPECT_TRUE(eventually([] { return read_file("opened").ends_with('\n'); }));
        EXPECT_EQ(read_file("opened"), "1 " + argument + "\n");
    }
}

TEST_F(Links, OtherKindsAreRefusedAndAMissingOpenerIsAFailure) {
    // A fragment ending in .html does not make /bin/sh a page.
    for (const char* link : {"file:///bin/sh", "file:///bin/sh#.html", "smb://host/share", "javascript:alert(1)", ""})
        EXPECT_EQ(INOpenLink(links, link), ER_PARAM) << link;
    std::filesystem::remove("bin/xdg-open");
    EXPECT_TRUE(INOpenLink(links, "www.alfa.it").failed());
}

} // namespace
