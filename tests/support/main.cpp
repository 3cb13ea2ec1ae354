#include "framework/runtime/program_registry.h"
#include "tests/support/program_registry.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

/// Each test runs in a folder of its own, and registers what it needs in a registry of its own, which the program
/// that it starts fills and freezes: no test sees what another one registered.
class SandboxPerTest : public testing::EmptyTestEventListener {
public:
    void renew_registry() {
        use_.reset();
        registry_.emplace();
        use_.emplace(*registry_);
    }

private:
    void OnTestStart(const testing::TestInfo&) override {
        sandbox_.emplace();
        renew_registry();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        use_.reset();
        registry_.reset();
        sandbox_.reset();
    }

    std::optional<Sandbox> sandbox_;
    std::optional<ProgramRegistry> registry_;
    std::optional<UseProgramRegistry> use_;
};

SandboxPerTest* per_test = nullptr;

} // namespace

void renew_program_registry() { per_test->renew_registry(); }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    per_test = new SandboxPerTest;
    testing::UnitTest::GetInstance()->listeners().Append(per_test);
    return RUN_ALL_TESTS();
}
