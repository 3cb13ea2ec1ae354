/*
 * Drives alerts and file dialogs as a user would, and checks their wording and what they hand back
 * to the caller. Each dialog is started inside driver.call, after which the test goes on while the
 * dialog is still open, reads its text and then answers it. The answer or reply is a local
 * captured by reference, so it must outlive the dialog and holds the result only after the last
 * key or choice. A refused file name leaves the same dialog waiting, which is why several choices
 * can follow one call.
 */
#include "framework/ui/windows/alerts.h"
#include "framework/ui/windows/file_dialogs.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// EXPECT_OK doesn't stop the test: if the conversion fails, the failure is recorded and whatever
// path holds is returned.
std::string path_of(const FileReply& reply) {
    std::string path;
    EXPECT_OK(native_path(reply.spec, path));
    return path;
}

FileTypeList text_files() {
    FileTypeList types;
    GXAddFileType(types, "TEXT"_cc, "Text File", "txt");
    return types;
}

} // namespace

TEST(Alerts, ButtonsDefaultsAndAnswers) {
    using enum AlertFlags;
    // The answers are compared as plain integers. With a lone OK button, Escape gives the same 1
    // as Return; in the second row the default names a third button where there are only two, and
    // Return gives 1, the first button's answer.
    const struct {
        AlertFlags flags;
        std::vector<std::string> buttons;
        int on_return;
        int on_escape;
    } cases[] = {{None, {"OK"}, 1, 1},
                 {OkCancel | DefaultThird, {"OK", "Annulla"}, 1, 8},
                 {AlertFlags{0x10111}, {"Sì", "No"}, 257, 2},
                 {AlertFlags{0x20009}, {"Riprova", "Annulla"}, 8, 8},
                 {YesNoCancel | DefaultSecond, {"Sì", "No", "Annulla"}, 2, 8}};

    Driver driver;
    for (const auto& test : cases) {
        for (const bool escape : {false, true}) {
            // The answer starts at 0, which no row expects, so an alert that never answers fails
            // the comparison.
            AlertAnswer answer{};
            driver.call([&] { answer = WMAlert(test.flags, "<b>%d</b>\rcittà"_w, 3); });
            // The carriage return comes out as a newline, while the tags are shown as they were
            // written and not taken as markup.
            EXPECT_EQ(driver.alert()->text, "<b>3</b>\ncittà");
            EXPECT_EQ(driver.alert()->buttons, test.buttons);
            EXPECT_EQ(driver.take_beeps(), has(test.flags, Beep) ? 1 : 0);
            driver.key(escape ? "Escape" : "Return");
            EXPECT_EQ(to_underlying(answer), escape ? test.on_escape : test.on_return);
        }
    }
}

TEST(FileDialogs, SavingAppendsTheExtensionAndAsksBeforeReplacing) {
    Driver driver;
    FileReply reply;
    const auto save = [&] { GXPutFile(reply, text_files(), "Salva", "stampa"); };

    // This one call lasts through three refusals, until "report" is accepted further down.
    driver.call(save);
    // The type's own extension may be typed; another may not.
    driver.choose_file("report.pdf");
    EXPECT_EQ(driver.alert()->text, "Non si può aggiungere una estensione al nome.\nScrivere il nome senza estensione, "
                                    "o con quella del tipo di file scelto.");
    driver.answer("OK");
    driver.choose_file("отчёт");
    EXPECT_THAT(driver.alert()->text, HasSubstr("caratteri non ammessi"));
    driver.answer("OK");
    // A refusal says what to do about it.
    driver.choose_file("manca/report");
    EXPECT_EQ(driver.alert()->text, "La cartella non esiste.\nSceglierne un'altra, o crearla prima.");
    driver.answer("OK");
    driver.choose_file("report");
    EXPECT_EQ(path_of(reply), sandbox_path("report.txt"));
    EXPECT_EQ(reply.type_code, "TEXT"_cc);
    driver.call(save);
    // The typed extension is matched without regard to case and comes back in the type's own
    // spelling, so copia.TXT becomes copia.txt and not copia.TXT.txt.
    driver.choose_file("copia.TXT");
    EXPECT_EQ(path_of(reply), sandbox_path("copia.txt"));

    // The file has to exist for the question to appear. The name is typed without its extension,
    // so the check must be made on the completed name, report.txt.
    write_file(sandbox_path("report.txt"), "old");
    driver.call(save);
    driver.choose_file("report");
    EXPECT_EQ(driver.alert()->text, "report.txt File già esistente.\nSostituire il File?");
    driver.answer("No");
    // Answering No goes back to the file dialog and doesn't end the save, so a name can be chosen
    // again without a new call.
    EXPECT_EQ(driver.file_dialog(), "Salva");
    driver.choose_file("report");
    driver.answer("Sì");
    EXPECT_EQ(driver.file_dialog(), std::nullopt);
    EXPECT_TRUE(reply.success);
}

TEST(FileDialogs, OpeningAFileOrAFolder) {
    write_file(sandbox_path("dati/ORDINI.TXT"), "");
    Driver driver;
    FileReply reply;

    driver.call([&] { GXGetFile(reply, text_files(), GetFileFlags::File, "Apri"); });
    // When a file is wanted, choosing a folder enters it, and the names that follow are looked up
    // there.
    driver.choose_file("dati");
    driver.choose_file("assente.txt");
    EXPECT_EQ(driver.alert()->text, "Il file non esiste.\nSceglierne un altro.");
    driver.answer("OK");
    driver.choose_file("ORDINI.TXT");
    EXPECT_EQ(path_of(reply), sandbox_path("dati/ORDINI.TXT"));
    // Types are numbered from 1, so the only type in the list is number 1.
    EXPECT_EQ(reply.type_number, 1);

    driver.call([&] { GXGetFile(reply, all_files, GetFileFlags::Folder, "Cartella"); });
    driver.choose_file(sandbox_path("dati").string());
    // A folder's path ends with a separator, and the path form of a spec uses backslashes.
    EXPECT_TRUE(FASpecToPath(reply.spec).ends_with("\\dati\\"));

    driver.call([&] { GXGetFile(reply, all_files, GetFileFlags::File, "Apri"); });
    driver.cancel_file_dialog();
    // The reply is the one used by the earlier runs, so cancelling must leave success false even
    // in a reply that was filled before.
    EXPECT_FALSE(reply.success);
}

TEST(FileDialogs, TypesWithoutDescriptionOrExtension) {
    FileTypeList types = text_files();
    // The result is the new type's number, 2 because text_files has already added one. With no
    // extension given, the filter uses the type code as the pattern, *.SQZZ.
    EXPECT_EQ(GXAddFileType(types, "SQZZ"_cc, ""), 2);
    EXPECT_THAT(GXBuildFileFilter(types), ElementsAre("Text File (*.txt)", "Files di tipo SQZZ (*.SQZZ)"));
}
