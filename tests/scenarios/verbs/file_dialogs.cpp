// What a scenario checks in the open file dialog. `expect file dialog in documents`: it shows the user's documents
// folder (the home folder where there is none), not the folder the program was started in. `expect file dialog shows
// TEXT...`: each text is one of its labels, buttons, column titles or cells. `expect file dialog lacks TEXT`: none of
// them holds it.
#include "framework/runtime/files/folders.h"
#include "tests/driver/scenario.h"
#include "tests/driver/toolkit.h"

#include <algorithm>
#include <filesystem>

namespace {

Driver& driver_with_dialog(Workstation& station) {
    Driver& driver = station.driver();
    if (!driver.file_dialog())
        driver.fail("no file dialog is open");
    return driver;
}

const Verb expect_in_documents("expect file dialog in documents", "", [](Workstation& station, const Words&) {
    Driver& driver = driver_with_dialog(station);
    FileSpec documents;
    std::string wanted;
    if (FAGetSpecialFolder(SpecialFolder::Documents | SpecialFolder::OnlyTest, documents).failed() ||
        native_path(documents, wanted).failed())
        driver.fail("the documents folder cannot be found");
    const std::string shown = toolkit::file_dialog_folder();
    if (std::filesystem::weakly_canonical(shown) != std::filesystem::weakly_canonical(wanted))
        driver.fail("the file dialog shows " + shown + ", not " + wanted);
    if (std::filesystem::weakly_canonical(shown) == std::filesystem::current_path())
        driver.fail("the file dialog shows the folder the program was started in");
});

const Verb expect_shows("expect file dialog shows", "TEXT...", [](Workstation& station, const Words& words) {
    Driver& driver = driver_with_dialog(station);
    const std::vector<std::string> texts = toolkit::file_dialog_texts();
    for (const std::string& word : words)
        if (std::ranges::find(texts, word) == texts.end())
            driver.fail("the file dialog does not show \"" + word + "\"; it shows \"" + joined(texts, "\" \"") + "\"");
});

const Verb expect_lacks("expect file dialog lacks", "TEXT", [](Workstation& station, const Words& words) {
    Driver& driver = driver_with_dialog(station);
    for (const std::string& text : toolkit::file_dialog_texts())
        if (text.find(words[0]) != std::string::npos)
            driver.fail("the file dialog shows \"" + text + "\"");
});

} // namespace
