// The real program and the scenario runner, each as a process.

#include "tests/support/testing.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

TEST(Program, OpensItsFrameAndQuitsByKeyboard) {
    // Unsetting the variable keeps a Qt platform chosen for the test run from reaching the
    // program. The time limit of 120 seconds turns a hang into a non-zero exit code, and the
    // output is printed on failure.
    const ProgramResult result =
        run_program({"env", "-u", "QT_QPA_PLATFORM", "bash", source_path("tests/program/own_display.sh"), "timeout",
                     "120", "bash", source_path("tests/program/smoke.sh"), build_path("moxal")});
    EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
}

TEST(Program, WithoutADisplaySaysSoAndFails) {
    // One run has an empty display name and the other names a display that can't be reached.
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
    // The scenario closes the configuration window and answers No, so the program ends without
    // having stored anything. The same four lines must pass on SQLite and fail on PostgreSQL.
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

TEST(ScenarioRunner, AWalkOverBooksThatAreWrongNamesItsSeedAndPrintsTheScenarioThatFailsAlike) {
    // Written past the posting rules, the entry leaves its accounts' balances behind the journal.
    write_file("s.scenario", "start preset\nput journal entry 10/03/2025 GIR 05.01.001 01.01.001 100.00\n"
                             "walk 90210 20\n");
    const ProgramResult walked = run_program({build_path("tests_scenarios"), "s.scenario"});
    EXPECT_EQ(walked.exit_code, 1);
    // The walk is asked for 20 steps and the failure is reported as step 21, after the last of
    // them.
    EXPECT_THAT(walked.errors, HasSubstr("s.scenario:3: the walk with the seed 90210 failed at its step 21: the books "
                                         "are not clean:\nthe balance of 01.01.001 differs from the journal"));

    const std::string mark = "the scenario that replays the walk:\n";
    const std::size_t start = walked.errors.find(mark);
    // This has to stop the test: adding the mark's length to npos would wrap round to a small
    // offset and cut the replay from the wrong place.
    ASSERT_NE(start, std::string::npos) << walked.errors;
    const std::string replay = walked.errors.substr(start + mark.size());
    EXPECT_THAT(replay, testing::StartsWith("# The steps of the walk with the seed 90210, to replay it.\nstart "
                                            "preset\nput journal entry \"10/03/2025\""));
    // The scenario ends at the first blank line. The added 1 keeps the newline that closes its
    // last step and leaves out the blank line itself.
    write_file("r.scenario", replay.substr(0, replay.find("\n\n") + 1));
    const ProgramResult replayed = run_program({build_path("tests_scenarios"), "r.scenario"});
    EXPECT_EQ(replayed.exit_code, 1);
    // The replay lists plain steps instead of a walk, so only the complaint about the books is
    // compared, without seed or step number.
    EXPECT_THAT(replayed.errors,
                HasSubstr("the books are not clean:\nthe balance of 01.01.001 differs from the journal"));
}
