// moxal-render FOLDER [WINDOW...]: draws the program's windows and forms, or those named, into PNG files, and says
// what is wrong with their layout. A form that no window shows is drawn in a window of its own.
#include "framework/ui/dialogs/dialog.h"
#include "resources/resources.h"
#include "tests/driver/window_survey.h"
#include "tests/support/sandbox.h"

#include <cstdio>
#include <filesystem>

namespace {

/// False when its layout has faults.
bool render(Driver& driver, int number, const std::filesystem::path& folder) {
    const std::shared_ptr<DialogObject> dialog = open_for_survey(driver, number);
    const std::string file = folder / (std::to_string(number) + ".png");
    driver.screenshot(file, dialog->window);
    std::puts(file.c_str());

    const std::vector<std::string> faults = layout_faults(*dialog);
    for (const std::string& fault : faults)
        std::printf("  %s\n", fault.c_str());
    driver.call([&] { WMCloseDialog(*dialog); });
    return faults.empty();
}

} // namespace

int main(int argc, char** argv) try {
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs("usage: moxal-render FOLDER [WINDOW...]\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    register_program_resources();
    std::vector<int> numbers;
    for (int i = 2; i < argc; ++i)
        numbers.push_back(std::atoi(argv[i]));

    const Sandbox sandbox;
    Driver driver(dialog_main_proc());
    bool sound = true;
    if (numbers.empty()) {
        numbers = surveyed_windows();
        const std::vector<int> forms = surveyed_forms();
        numbers.insert(numbers.end(), forms.begin(), forms.end());
    }
    for (const int number : numbers)
        sound &= render(driver, number, folder);
    return sound ? 0 : 1;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "moxal-render: %s\n", failure.what());
    return 1;
}
