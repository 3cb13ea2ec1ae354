/*
 * Runs the project's shell scripts as child processes and judges them by exit code and error
 * output. The package tests confine PATH to a sandbox directory of links and stubs, so the install
 * step asks a made-up dpkg and apt instead of the machine's own, and what apt was asked is read
 * back from a log.
 */
#include "tests/support/testing.h"

#include <sstream>

namespace {

namespace fs = std::filesystem;

/// Every package that packages.txt lists.
std::vector<std::string> listed_packages() {
    std::istringstream lines(read_file(source_path("packages.txt")));
    std::vector<std::string> packages;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#' && line[0] != '[')
            packages.push_back(line);
    return packages;
}

void write_program(const fs::path& path, std::string_view script) {
    write_file(path, "#!/bin/bash\n" + std::string(script));
    fs::permissions(path, fs::perms::owner_all);
}

/// Installs what ./check needs, on a system whose dpkg knows `installed` and whose apt only notes what it is asked.
ProgramResult install_for_check(const std::vector<std::string>& installed, bool has_apt = true) {
    std::string known;
    for (const std::string& package : installed)
        known += "installed " + package + "\n";
    write_file("installed", known);
    fs::create_directories("bin");
    // PATH holds nothing else, so a further tool that the install step calls by name must be added
    // here. The link check lets one test call this function twice, since creating an existing link
    // throws.
    for (const char* tool : {"awk", "cat", "dirname", "env", "grep", "sed"})
        if (!fs::is_symlink(sandbox_path("bin") / tool))
            fs::create_symlink(fs::path("/usr/bin") / tool, sandbox_path("bin") / tool);
    if (has_apt) {
        write_program("bin/dpkg-query", "cat " + sandbox_path("installed").string() + "\n");
        // Each call appends its arguments as one line, so the log keeps the order of the calls.
        write_program("bin/apt-get", "echo \"$*\" >> " + sandbox_path("apt.log").string() + "\n");
        write_program("bin/sudo", "exec \"$@\"\n");
    }
    // After -c and its command, bash takes the next argument as $0, which is how the path of
    // common.sh reaches `source`.
    return run_program({"/usr/bin/env", "PATH=" + sandbox_path("bin").string(), "/bin/bash", "-c",
                        "source \"$0\" && install_packages run check", source_path("scripts/common.sh").string()});
}

TEST(Packages, OnlyWhatIsMissingIsInstalled) {
    std::vector<std::string> packages = listed_packages();
    // Stops the test before front() is called on an empty list.
    ASSERT_GT(packages.size(), 20u);
    const std::string removed = packages.front();
    std::erase(packages, removed);

    const ProgramResult result = install_for_check(packages);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(result.errors, "Installing " + removed + "\n");
    const std::string asked = read_file("apt.log");
    EXPECT_TRUE(asked.starts_with("update")) << asked;
    EXPECT_TRUE(asked.ends_with("install -y -qq --no-install-recommends " + removed + "\n")) << asked;

    // The log of the first run must go, or its presence would say nothing about the second.
    fs::remove("apt.log");
    packages.push_back(removed);
    EXPECT_EQ(install_for_check(packages).exit_code, 0);
    EXPECT_FALSE(fs::exists("apt.log")) << "apt is asked nothing when every package is there";
}

TEST(Packages, WithoutAptTheListIsPrintedAndTheScriptGoesOn) {
    const ProgramResult result = install_for_check({}, false);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.errors.starts_with("This system has no apt. Moxal needs the equivalent of: g++ cmake"))
        << result.errors;
}

TEST(Scripts, RefuseAnUnknownOptionWithTheirUsage) {
    for (const char* script : {"run", "benchmarks/run"}) {
        const ProgramResult result = run_program({source_path(script).string(), "--colour"});
        EXPECT_EQ(result.exit_code, 2) << script;
        EXPECT_TRUE(result.errors.starts_with("usage: ")) << script << ": " << result.errors;
    }
}

} // namespace
