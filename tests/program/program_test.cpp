// The real program and the scenario runner, each as a process.

#include "tests/support/testing.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

TEST(Program, OpensItsFrameAndQuitsByKeyboard) {
    const ProgramResult result =
        run_program({"env", "-u", "QT_QPA_PLATFORM", "xvfb-run", "--auto-servernum", "timeout", "120", "bash",
                     source_path("tests/program/smoke.sh"), build_path("moxal")});
    EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
}

TEST(Program, WithoutADisplaySaysSoAndFails) {
    for (const char* display : {"DISPLAY=", "DISPLAY=:9876"}) {
        const ProgramResult result =
            run_program({"env", "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", display, build_path("moxal")});
        EXPECT_THAT(result.exit_code, testing::AnyOf(1, 255));
        EXPECT_THAT(result.errors, HasSubstr("schermo"));
    }
    EXPECT_THAT(run_program({build_path("moxal"), "--version"}).output, testing::StartsWith("Moxal "));
}

TEST(ScenarioRunner, AFailureNamesItsLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"dance", "s.scenario:3: no verb fits"},
        {"type", "s.scenario:3: usage: type TEXT"},
        {"expect shown Natale", "s.scenario:3: the window lacks \"Natale\""},
        {"type x; close\ntype y", "s.scenario:4: unexpected alert: Registrare"},
        {"type x; close", "at the end, on workstation A: unexpected alert"},
        {"workstation B; key Tab", "s.scenario:3: no program has been started"}};
    for (const auto& [lines, message] : cases) {
        write_file("s.scenario", std::string("start notice board\nmenu APRI\n") + lines + '\n');
        const ProgramResult result = run_program({build_path("tests_scenarios"), "s.scenario"});
        EXPECT_EQ(result.exit_code, 1) << lines;
        EXPECT_THAT(result.errors, HasSubstr(message));
    }
}

TEST(ScenarioRunner, ARunOnPostgresqlFailsWhenTheProgramKeepsNoBooksOnTheServer) {
    write_file("s.scenario", "start moxal\nexpect window \"Configurazione Guidata\"\nclose\nanswer \"No\"\n");
    const std::pair<const char*, int> cases[] = {{"sqlite", 0}, {"postgresql", 1}};
    for (const auto& [engine, exit_code] : cases) {
        const ProgramResult result = run_program({build_path("tests_scenarios"), "--engine", engine, "s.scenario"});
        EXPECT_EQ(result.exit_code, exit_code) << engine << ": " << result.errors;
        if (exit_code != 0) {
            EXPECT_THAT(result.errors, HasSubstr("s.scenario:4: at the end, the program has stored nothing on the "
                                                 "PostgreSQL server"));
        }
    }
}
