/*
 * Checks that a registry keeps one part for each type, that a scoped guard decides which registry
 * program_registry() gives, and that freezing closes it to registrations. Guards nest and must end
 * in reverse order, which the inner blocks see to. The freezing case needs the fatal report turned
 * into an exception, since to_fill reports its refusal instead of returning an error.
 */
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace {

using Names = std::map<int, std::string>;

/// A fatal report unwinds, so that the test sees it.
class FatalThrows {
public:
    // Reports below Fatal are dropped without a trace. The reporter in force until now is kept,
    // for the destructor to put back.
    FatalThrows()
        : previous_(set_error_reporter([](ErrorCode, FourCharCode, std::string_view text, Severity severity) {
              if (severity == Severity::Fatal)
                  throw std::runtime_error(std::string(text));
          })) {}
    ~FatalThrows() { set_error_reporter(previous_); }

private:
    ErrorReporter previous_;
};

TEST(ProgramRegistry, EachRegistryHasItsOwnPartsAndTheInstalledOneIsThePrograms) {
    ProgramRegistry first, second;
    {
        const UseProgramRegistry using_first(first);
        program_registry().to_fill<Names>("a name")[1] = "first";
        {
            const UseProgramRegistry using_second(second);
            EXPECT_TRUE(program_registry().part<Names>().empty()) << "the second sees nothing of the first";
            program_registry().to_fill<Names>("a name")[1] = "second";
        }
        EXPECT_EQ(program_registry().part<Names>().at(1), "first") << "the first is the program's again";
    }
    EXPECT_EQ(second.part<Names>().at(1), "second");
    // Both guards are gone here, so the registry from before the test is in force again.
    EXPECT_NE(&program_registry(), &first);
}

TEST(ProgramRegistry, ARegistrationAfterFreezingFailsLoudlyUnlessATestAmendsIt) {
    const FatalThrows fatal;
    ProgramRegistry registry;
    registry.to_fill<Names>("a name")[1] = "before";
    registry.freeze();
    try {
        registry.to_fill<Names>("the name 2");
        FAIL() << "a frozen registry took a registration";
    } catch (const std::runtime_error& refused) {
        // The report has to carry the label given to to_fill, so that the late registration can be
        // told from others.
        EXPECT_NE(std::string(refused.what()).find("the name 2"), std::string::npos) << refused.what();
    }
    EXPECT_EQ(registry.part<Names>().size(), 1u) << "reading stays open";
    registry.amend([&] { registry.to_fill<Names>("a name")[2] = "amended"; });
    EXPECT_TRUE(registry.is_frozen()) << "frozen again after the amendment";
    EXPECT_EQ(registry.part<Names>().at(2), "amended");
}

} // namespace
