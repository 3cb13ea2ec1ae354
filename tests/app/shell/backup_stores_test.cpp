// Company stores: what the explosion writes, and an implosion that copies the records of each company file.
#include "app/shell/backup/explode_implode.h"
#include "app/shell/progress.h"
#include "framework/runtime/files/object_file.h"
#include "framework/storage/card_file.h"
#include "framework/storage/store.h"
#include "records/archive_scope.h"
#include "resources/shell/backup.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A relative path is resolved against the current folder at the moment of the call, so the same
// name means another file once a test has changed folder.
FileSpec spec_of(const fs::path& path) { return spec_from_native_path(fs::absolute(path).string()); }

// Folders are listed as well as files, with paths relative to the one given. The order in which a
// directory is read is unspecified, so the names are sorted to be compared as a whole list.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::ranges::sort(names);
    return names;
}

/// A record of 16 bytes: a number, then a text.
ByteVector record(std::uint32_t number, std::string_view text) {
    // The blanks come first and the two copies go over them: "primo" ends up as four bytes of
    // number, the five letters and seven blanks. A text longer than 12 bytes is cut.
    ByteVector bytes(16, ' ');
    std::memcpy(bytes.data(), &number, 4);
    std::memcpy(bytes.data() + 4, text.data(), std::min<std::size_t>(text.size(), 12));
    return bytes;
}

CardEntry plain_entry() {
    CardEntry entry;
    // This must agree with the 16 bytes that record() builds and that the reading buffer in the
    // implosion test holds.
    entry.record_size = 16;
    entry.name = "*";
    return entry;
}

// The two archives stand for the two ways of storing: one file for each company, and one file
// shared by all. The implosion test asserts that difference before relying on it.
constexpr FourCharCode company_archive = "DBMV"_cc;
constexpr FourCharCode shared_archive = "TBVA"_cc;

class Stores : public testing::Test {
protected:
    Stores() { static_cast<void>(FIInit()); }
};

TEST_F(Stores, ExplodeEveryObjectIntoTheFolderBesideTheStoreAndNowhereElse) {
    fs::create_directories("lavoro/dati");
    // The test works inside "lavoro" so that the listing of "." also covers the folder above the
    // exploded one. From dati/ditta_exp the name "../../fuori" would lead to lavoro/fuori, which
    // would show up there.
    fs::current_path("lavoro");
    ASSERT_OK(FICreateLocation(spec_of("dati/ditta"), true));
    {
        ObjLocation location;
        ASSERT_EQ(FIOpenLocation(location, spec_of("dati/ditta"), StoreOpenFlags::None, false), 1);
        FIStore& store = *FIStoreOfLocation(location);
        // The third name climbs two folders; the explosion is to keep its last part alone.
        for (const std::string name : {"bigj", "ditta001", "../../fuori"}) {
            ASSERT_OK(FICreateStreamObject(store, name, 1, "TDTA"_cc));
            std::unique_ptr<FIObjectHandle> object = FIOpenObject(store, name);
            ASSERT_TRUE(object);
            ASSERT_OK(FIWriteObject(*object, bytes_of(std::string_view("contenuto di " + name))));
        }
        // The store is closed before the explosion opens the same file through its own spec.
        ASSERT_OK(FICloseLocation(location));
    }
    Explosion explosion;
    {
        ProgressBox box("Explosion...", 200);
        ASSERT_OK(explode_store(spec_of("dati/ditta"), explosion, &box));
    }
    EXPECT_EQ(explosion.copied, 3);
    EXPECT_THAT(explosion.failed, testing::IsEmpty());
    EXPECT_THAT(files_in("."), testing::ElementsAre("dati", "dati/ditta", "dati/ditta_exp", "dati/ditta_exp/bigj",
                                                    "dati/ditta_exp/ditta001", "dati/ditta_exp/fuori"));
    // The content carries the object's full name, which shows that this file came from the
    // climbing name even though it was written as plain "fuori".
    EXPECT_EQ(read_file("dati/ditta_exp/fuori"), "contenuto di ../../fuori");

    // A database of this program, or any other file, is no store.
    write_file("dati/archivio.moxl", "SQLite format 3");
    EXPECT_EQ(explode_store(spec_of("dati/archivio.moxl"), explosion), msg::not_an_object_store);
}

TEST_F(Stores, ImplodeEachCompanyFileAndTheSharedOneOnce) {
    ASSERT_TRUE(is_archive_yearless(shared_archive));
    ASSERT_FALSE(is_archive_yearless(company_archive));
    fs::create_directory("esploso");
    // The chosen file's head names two companies.
    std::string head(70, '\0');
    // Byte 9 is the one byte set in a head of 70. With two companies the implosion looks for
    // ditta001 and ditta002.
    head[9] = 2;
    write_file("esploso/ditta", head);
    // The implosion is given the path of "ditta" and nothing else, so it finds the dictionary and
    // the data files by their names in the same folder.
    ASSERT_OK(FICardCreateDictionary(nullptr, spec_of("esploso/DSditta.tdic")));
    {
        ResFile file;
        ASSERT_OK(RFOpenFile(file, spec_of("esploso/DSditta.tdic"), ResOpen::ReadWrite));
        // Both archives need their entry in the dictionary before the data files are created from
        // it further down.
        ASSERT_OK(FICardWriteEntry(file, ResourceId(company_archive).value(), plain_entry(), false));
        ASSERT_OK(FICardWriteEntry(file, ResourceId(shared_archive).value(), plain_entry(), false));
        ASSERT_OK(RFCloseFile(file));
    }
    ASSERT_OK(FICardInit(nullptr));
    {
        CardDictionary dictionary;
        ASSERT_OK(FICardOpenDictionary(dictionary, nullptr, spec_of("esploso/DSditta.tdic"), nullptr, 0));
        // Creates the data file of one archive and writes the records in order. The number 0
        // passed to each write adds a record instead of replacing one, so they can be read back
        // from 1 on.
        const auto fill = [&](FourCharCode archive, const std::string& name, std::vector<ByteVector> records) {
            ASSERT_OK(FICardCreateData(dictionary, ResourceId(archive).value(), spec_of("esploso/" + name), true));
            CardFile card;
            ASSERT_OK(FICardOpenData(card, dictionary, ResourceId(archive).value(), spec_of("esploso/" + name),
                                     FileMode::ReadWrite));
            for (const ByteVector& each : records)
                ASSERT_OK(FICardWrite(card, 0, each));
            ASSERT_OK(FICardCloseData(card));
        };
        // The middle record has zero as its number, which marks it as empty: it is in the source
        // file but must not reach the store.
        fill(company_archive, "ditta001", {record(1, "primo"), record(0, "vuoto"), record(3, "terzo")});
        fill(company_archive, "ditta002", {record(7, "settimo")});
        fill(shared_archive, "bigj", {record(5, "euro")});
        ASSERT_OK(FICardCloseDictionary(dictionary));
    }
    // The card layer is ended here and started again after the implosion, which thus runs with
    // none of the test's files open.
    ASSERT_OK(FICardEnd());

    {
        ProgressBox box("Implosion...", 200);
        ASSERT_OK(implode_files(spec_of("esploso/ditta"), false, &box));
    }

    ASSERT_OK(FICardInit(nullptr));
    ObjLocation store;
    // The store is made beside the chosen file, under a fixed name.
    ASSERT_EQ(FIOpenLocation(store, spec_of("esploso/_Vor_"), StoreOpenFlags::None, false), 1);
    CardDictionary dictionary;
    // Inside the store the dictionary has the name DSbigj.tdic, whatever the chosen file was
    // called; here its source was DSditta.tdic.
    ASSERT_OK(FICardOpenDictionary(dictionary, &store, FileSpec().with_name("DSbigj.tdic"), &store, 0));
    // Reads from record 1 until a read fails and returns the 12 text bytes of each, blanks
    // included. A file that cannot be opened gives an empty list, which then fails the comparison.
    const auto texts = [&](FourCharCode archive, std::string_view name) {
        std::vector<std::string> found;
        CardFile card;
        if (FICardOpen(card, dictionary, ResourceId(archive).value(), FileSpec().with_name(name)).failed())
            return found;
        ByteVector bytes(16);
        for (std::uint32_t n = 1; FICardRead(card, n, bytes).succeeded(); ++n)
            found.emplace_back(reinterpret_cast<const char*>(bytes.data()) + 4, 12);
        (void)FICardClose(card);
        return found;
    };
    // With the empty record left out, "terzo" moves from the third place to the second.
    EXPECT_THAT(texts(company_archive, "ditta001"), testing::ElementsAre("primo       ", "terzo       "));
    EXPECT_THAT(texts(company_archive, "ditta002"), testing::ElementsAre("settimo     "));
    // There are two companies but a single "euro": the shared file is copied once, not once for
    // each company.
    EXPECT_THAT(texts(shared_archive, "bigj"), testing::ElementsAre("euro        "));
    // The dictionary lives in the store, so it is closed before the store is.
    ASSERT_OK(FICardCloseDictionary(dictionary));
    ASSERT_OK(FICloseLocation(store));
    ASSERT_OK(FICardEnd());
}

TEST_F(Stores, AnImplosionWhoseStoreCannotBeMadeStops) {
    // A folder of the store's name, with a file in it, cannot become the store.
    write_file("esploso/ditta", std::string(70, '\0'));
    // The file inside keeps the folder from being empty, and the listing at the end shows that it
    // was neither removed nor replaced.
    write_file("esploso/_Vor_/altro", "da tenere");
    EXPECT_EQ(implode_files(spec_of("esploso/ditta"), false), msg::implosion_store_failed);
    EXPECT_THAT(files_in("esploso"), testing::ElementsAre("_Vor_", "_Vor_/altro", "ditta"));
}

TEST(CompanyFiles, AreNumberedInThreeCharacters) {
    EXPECT_EQ(company_file_name("ditta", 1), "ditta001");
    EXPECT_EQ(company_file_name("ditta", 9), "ditta009");
    // After 9 the last place goes on with letters, so the tenth company still fits in three
    // characters. These are the names under which an implosion finds the company files.
    EXPECT_EQ(company_file_name("ditta", 10), "ditta00A");
    EXPECT_EQ(company_file_name("ditta", 11), "ditta00B");
}

} // namespace
