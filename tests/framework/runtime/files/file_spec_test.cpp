/*
 * Checks how file specifications are parsed, printed, normalised and mapped to native paths, and
 * how the folder functions use them. A specification keeps drive, folder and name apart with
 * backslashes as separators; native_path turns it into a path on disk, finding existing items
 * regardless of case. A refused name stays in the specification as its status, and operations
 * given it return that error. The folder tests work on real directories in the sandbox, whose home
 * directory also holds the special folders.
 */
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "tests/framework/runtime/files/file_testing.h"

namespace fs = std::filesystem;

namespace {

FileSpec parsed(std::string_view text) {
    FileSpec spec;
    EXPECT_OK(FASpecFromText(spec, text));
    return spec;
}

std::string path_of(const FileSpec& spec) {
    std::string path;
    EXPECT_OK(native_path(spec, path));
    return path;
}

TEST(FileSpec, ParsesAndPrints) {
    const struct {
        // Both kinds of slash separate folders and come out as backslashes. A share has no drive
        // letter and stays in the folder part, and a trailing slash leaves the name empty.
        std::string_view text;
        char drive;
        std::string_view folder, name;
    } cases[] = {{R"(C:\Docs\a.txt)", 'C', R"(\Docs\)", "a.txt"},
                 {"a.txt", 0, "", "a.txt"},
                 {R"(\\srv\share\f)", 0, R"(\\srv\share\)", "f"},
                 {R"(../up\and/down/)", 0, R"(..\up\and\down\)", ""}};
    for (const auto& [text, drive, folder, name] : cases) {
        const FileSpec spec = parsed(text);
        EXPECT_EQ(std::tuple(spec.drive(), spec.folder(), spec.name()), std::tuple(drive, folder, name));
        EXPECT_EQ(parsed(FASpecToPath(spec)), spec);
    }
    EXPECT_EQ(FASpecToPath(parsed(R"(C:\Docs\a.txt)"), SpecPart::Folder), R"(C:\Docs\)");
    // Only the last extension counts, in capitals: a short one is padded with blanks to four
    // characters, and of a longer one the last four remain, so xhtml gives HTML.
    EXPECT_EQ(FATypeFromExtension("a.b.txt"), "TXT "_cc);
    EXPECT_EQ(FATypeFromExtension("a.xhtml"), "HTML"_cc);
    EXPECT_EQ(FATypeFromExtension("a"), FourCharCode::None);
}

TEST(FileSpec, NormalisesAndRenames) {
    FileSpec spec = parsed(R"(C:\Docs\Sub)");
    NormalizedSpec outcome;
    // Without a trailing backslash Sub is parsed as a name; NameIsFolder moves it into the folder
    // part, and parent receives the folder above it.
    ASSERT_OK(FANormalizeSpec(spec, &outcome, Normalize::NameIsFolder));
    EXPECT_EQ(spec, parsed(R"(C:\Docs\Sub\)"));
    EXPECT_EQ(outcome.parent, parsed(R"(C:\Docs\)"));
    EXPECT_TRUE(outcome.is_folder);

    ASSERT_OK(FASetFileSpec(spec, nullptr, SpecPart::FormattedName, 0, {}, R"(in\%s%03d. )", {"log", 7}));
    EXPECT_EQ(FAGetFullPath(spec), "log007");
    // The result is the length of the whole name: 3 for in\, 4 for old-, 6 for log007 and 4 for
    // .bak make 17. Fifty more characters would pass the limit of 63, and that refusal leaves the
    // name as it was.
    EXPECT_EQ(FASetNameAffixes(spec, "old-", ".bak"), 17);
    EXPECT_EQ(FASetNameAffixes(spec, std::string(50, 'x'), ""), -1);
    ASSERT_OK(FANormalizeSpec(spec));
    EXPECT_EQ(spec, parsed(R"(C:\Docs\Sub\in\old-log007.bak)"));
}

TEST(FileSpec, NamesReachTheDiskInUtf8AndWithoutCase) {
    FileSpec folder;
    ASSERT_OK(FACreateFolder(local(sandbox_path().string() + "/").with_name("Società\\"_w), true, &folder));
    ASSERT_OK(FACreateFile(folder.with_name("perché.txt"_w)));
    EXPECT_TRUE(fs::exists("Società/perché.txt"));
    // The lookup returns the spelling found on disk, accented letters included, and not the one
    // asked for.
    EXPECT_EQ(path_of(parsed("SOCIETÀ\\PERCHÉ.TXT"_w)), "Società/perché.txt");

    write_file("testata.dat", "x");
    EXPECT_TRUE(FAOpenFile(parsed("TESTATA.DAT"), FileMode::Read));
    EXPECT_EQ(FACreateFile(parsed("Testata.dat")), ER_FILE_EXISTS);

    // A drive letter becomes a directory of that name in capitals below the home directory, while
    // a share has no counterpart on disk.
    ASSERT_OK(FACreateFile(parsed(R"(a:\x)")));
    EXPECT_TRUE(fs::exists("home/moxal/drives/A/x"));
    EXPECT_EQ(FACreateFile(parsed(R"(\\srv\share\f)")), ER_FOLDER_NOT_FOUND);
}

TEST(FileSpec, ARefusedNameFailsEveryOperationUntilItIsReplaced) {
    fs::create_directory("inner");
    const FileSpec inner = local("inner/");
    // Each name would lead out of the base folder or can't be stored. The one with a zero
    // character needs its explicit length, or it would end at the x.
    const std::pair<std::string, ErrorCode> cases[] = {{"../x", ER_BAD_NAME},
                                                       {"..\\x", ER_BAD_NAME},
                                                       {"..", ER_BAD_NAME},
                                                       {R"(C:\x)", ER_BAD_NAME},
                                                       {R"(\x)", ER_BAD_NAME},
                                                       {std::string("x\0y", 3), ER_BAD_NAME},
                                                       {std::string(64, 'x'), ER_NAME_TOO_LONG}};
    for (const auto& [name, refusal] : cases) {
        FileSpec spec;
        EXPECT_EQ(FASetFileSpec(spec, &inner, SpecPart::Name, 0, {}, name), refusal) << name;
        EXPECT_EQ(FACreateFile(spec), refusal);
        EXPECT_EQ(FACreateFolder(spec), refusal);
        // The error belongs to the name, so a new name clears it.
        EXPECT_OK(spec.with_name("x").status());
    }
    EXPECT_TRUE(fs::is_empty("inner"));
    EXPECT_FALSE(fs::exists("x"));
    EXPECT_EQ(local("Ω/x").status(), ER_BAD_NAME);
    EXPECT_EQ(local(std::string(255, 'x') + "/x").status(), ER_NAME_TOO_LONG);
}

TEST(Folders, SpecialFoldersFollowTheEnvironment) {
    write_file("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n");
    FileSpec folder;
    ASSERT_OK(FAGetSpecialFolder(SpecialFolder::Documents, folder));
    // The configured folder doesn't exist yet, so the home directory is returned in its place;
    // once it has been created, the first case below finds it.
    EXPECT_EQ(path_of(folder), sandbox_path("home"));
    fs::create_directory("home/Documenti");
    // OnlyTest reports a missing folder instead of creating it. PerUser alone only modifies a
    // choice and names no folder.
    EXPECT_EQ(FAGetSpecialFolder(SpecialFolder::Logs | SpecialFolder::OnlyTest, folder), ER_NOT_FOUND);
    EXPECT_EQ(FAGetSpecialFolder(SpecialFolder::PerUser, folder), ER_PARAM);

    const std::pair<SpecialFolder, std::string_view> cases[] = {
        {SpecialFolder::Documents, "home/Documenti"},
        {SpecialFolder::Preferences | SpecialFolder::PerUser, "home/.config/moxal/Prefs"},
        {SpecialFolder::Logs | SpecialFolder::PerUser | SpecialFolder::Create, "home/.local/state/moxal/Logs"},
        {SpecialFolder::Logs | SpecialFolder::Common, "home/moxal/Common/Logs"}};
    for (const auto& [kind, path] : cases) {
        ASSERT_OK(FAGetSpecialFolder(kind, folder));
        EXPECT_EQ(path_of(folder), sandbox_path(path));
        EXPECT_TRUE(fs::is_directory(path));
    }

    EXPECT_TRUE(path_of(shipped_file("Guida.txt")).ends_with("/share/moxal/Guida.txt"));
    // A file of the same name in the user's folder takes precedence over the shipped one, even
    // when the case differs.
    write_file("home/moxal/guida.txt", "");
    EXPECT_EQ(path_of(shipped_file("Guida.txt")), sandbox_path("home/moxal/guida.txt"));
}

TEST(Folders, TellsAMissingItemFromAMissingFolder) {
    // This occupies the first temporary name, so the one made below must be number 2.
    write_file("a/_$$_$1", "");
    EXPECT_EQ(FAGetItemKind(local("a/")), item_is_folder);
    EXPECT_EQ(FAGetItemKind(local("a/b/")), item_is_absent);
    // An absent last element is an answer, but an absent folder on the way to it is an error.
    EXPECT_EQ(FAGetItemKind(local("a/b/c")), ER_FOLDER_NOT_FOUND);
    EXPECT_EQ(FACreateFolder(local("a/b/c")), ER_FOLDER_NOT_FOUND);

    FileSpec temporary = local("a/");
    EXPECT_EQ(FAMakeTempName(temporary, "", ".tmp", 28), ER_PARAM);
    ASSERT_OK(FAMakeTempName(temporary, "", "", 8));
    EXPECT_EQ(temporary.name(), "_$$_$2");
}

TEST(Folders, AScanPassesOverLinkedFoldersAndForeignNames) {
    for (const char* path : {"top/a", "top/Ω", "top/back\\slash", "top/sub/b"})
        write_file(path, "");
    // The link leads from top/sub back to top, so a scan that followed it would never finish.
    fs::create_directory_symlink("..", "top/sub/loop");
    std::string seen;
    const auto note = [&](const FileSpec& entry, bool is_folder) {
        seen += FASpecToPath(entry) + (is_folder ? "* " : " ");
        return ok;
    };
    ASSERT_OK(FAScanFolder(local("top"), false, note));
    ASSERT_OK(FAScanFolder(local("top"), true, note));
    // The flat scan reports the folder sub itself, marked with an asterisk; the deep scan reports
    // only the files inside it. Names that a specification can't express, such as one containing a
    // backslash, are left out of both.
    EXPECT_EQ(seen, R"(top\a top\sub* top\a top\sub\b )");
    // A nonzero answer from the callback ends the scan and becomes its result.
    EXPECT_EQ(FAScanFolder(local("top"), true, [](const FileSpec&, bool) { return 7; }), 7);
    EXPECT_EQ(FAScanFolder(local("top/a"), true, note), ER_NOT_A_FOLDER);

    DriveIterator drives;
    FADrivesOpen(drives);
    EXPECT_EQ(FADrivesNext(drives), ok);
    EXPECT_EQ(FADrivesNext(drives), no_more_entries);
}

} // namespace
