/*
 * Each case becomes a source tree holding a single file with a single include, and the layer
 * checker run on that tree must exit with 0 exactly when the case allows the include.
 */
#include "tests/support/testing.h"

TEST(Layers, OnlyIncludesThatPointDownPass) {
    const struct {
        const char *file, *included;
        bool allowed;
    } cases[] = {
        {"framework/ui/a.cpp", "\"framework/runtime/error.h\"", true},
        {"framework/runtime/a.cpp", "\"framework/ui/window.h\"", false},
        {"framework/runtime/a.cpp", "\"../ui/window.h\"", false},
        {"framework/ui/a.h", "<QWidget>", false},
        {"framework/platform/a.cpp", "<QWidget>", true},
        {"records/a.cpp", "\"database/request.h\"", false},
        {"app/shell/a.cpp", "\"app/ledger/ledger.h\"", false},
        {"app/sales/a.cpp", "\"app/ledger/ledger.h\"", true},
        {"app/sales/a.cpp", "<sqlite3.h>", false},
    };
    for (const auto& [file, included, allowed] : cases) {
        // Without this, the file of a refused case would stay in the tree and fail the allowed
        // cases after it.
        std::filesystem::remove_all("tree");
        write_file(sandbox_path("tree") / file, std::string("#include ") + included + "\n");
        EXPECT_EQ(run_python("scripts/check_layers.py", {"tree"}).exit_code == 0, allowed) << file << ' ' << included;
    }
}
