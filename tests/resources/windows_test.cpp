// What must hold for every window of the program.
#include "app/procedures.h"
#include "resources/resources.h"
#include "tests/driver/window_survey.h"
#include "tests/support/testing.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ProgramWindows, EveryProcedureThatIsNamedIsRegistered) {
    register_program_resources();
    // Comparing with an empty list instead of testing for emptiness makes a failed test print the
    // missing entries themselves. Registration has to come first, as it supplies what is looked up
    // here.
    EXPECT_EQ(program_procedures().missing_procedures(), Lines{});
}

TEST(ProgramWindows, NoneOverlapsCutsATextOrOutgrowsASmallScreen) {
    register_program_resources();
    Driver driver(dialog_main_proc());
    EXPECT_EQ(survey_all_windows(driver), Lines{}) << "build/moxal-render shows them";
}

} // namespace
