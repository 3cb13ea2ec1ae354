// moxal-render FOLDER [WINDOW...]: draws the program's windows and forms, or those named, into PNG files, and says
// what is wrong with their layout. A form that no window shows is drawn in a window of its own.
// moxal-render --layouts FOLDER [LAYOUT...]: prints the report layouts, or those named, to PDF and text files.
#include "framework/ui/dialogs/dialog.h"
#include "resources/resources.h"
#include "tests/driver/window_survey.h"
#include "tests/render/layout_prints.h"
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

/// moxal-render --layouts FOLDER [LAYOUT...]
int print_layouts(int argc, char** argv) {
    const std::filesystem::path folder = std::filesystem::absolute(argv[2]);
    std::filesystem::create_directories(folder);
    register_program_resources();
    std::vector<FourCharCode> codes;
    for (int i = 3; i < argc; ++i)
        codes.push_back(code_from_text(argv[i]));
    const Sandbox sandbox;
    return render_layouts(folder, codes) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) try {
    const bool layouts = argc >= 3 && std::string_view(argv[1]) == "--layouts" && argv[2][0] != '-';
    if (!layouts && (argc < 2 || argv[1][0] == '-')) {
        std::fputs("usage: moxal-render FOLDER [WINDOW...]\n       moxal-render --layouts FOLDER [LAYOUT...]\n",
                   stderr);
        return 2;
    }
    if (layouts)
        return print_layouts(argc, argv);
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
