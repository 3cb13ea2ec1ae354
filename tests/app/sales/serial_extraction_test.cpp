// The extraction of serial numbers: the lots tied to the rows of the set article in the set customer's movements of
// the period, each line with the movement's documents, customer and destination; refused while a setting is blank,
// and written whole or not at all.
#include "app/sales/lots_credit/lots_credit.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/resources/resource_file.h"
#include "records/ledger/dbcf.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/sales/lot_report_fixture.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

class SerialExtractionProgram : public testing::Test {
protected:
    SerialExtractionProgram() {
        start_on_preset_archive(driver);
        std::filesystem::remove(file());
        driver.call([this] { store(); });
    }

    /// Movement 1 of C00001 delivers S1 (and a lot since deleted) of ART and S2 of another article; C00002 receives
    /// S3 of ART, and C00001 S4 of ART after June.
    void store() {
        party("C00001", "Societ\xE0 Uno"); // records hold Windows-1252
        party("D00001", "Cantiere\r\nDue");
        party("C00002", "Altro Cliente");
        const std::int32_t s1 = store_lot("ART", "S1", 1, 1), s2 = store_lot("OTHER", "S2", 1, 1);
        const std::int32_t s3 = store_lot("ART", "S3", 1, 1), s4 = store_lot("ART", "S4", 1, 1);
        const std::int32_t first = movement("C00001", DTDayFromYMD(2010, 6, 15), {"ART", "OTHER"});
        const std::int32_t other = movement("C00002", DTDayFromYMD(2010, 6, 16), {"ART"});
        const std::int32_t late = movement("C00001", DTDayFromYMD(2010, 7, 1), {"ART"});
        LotMovementFixture links;
        links.head.direction = LotDirection::Out;
        links.row(s1, 1, first, 1).row(9999, 1, first, 1).row(s2, 1, first, 2).row(s3, 1, other, 1).row(s4, 1, late, 1);
        links.put();
    }

    static void party(std::string_view code, std::string_view name) {
        DBCFRecord made{};
        made.code = Text<6>(code);
        made.name = Text<40>(name);
        must(db::append(made));
    }

    static std::int32_t movement(std::string_view customer, DayNumber day, std::vector<std::string> articles) {
        DBMVRecord head{};
        head.date = day;
        head.party = Text<6>(customer);
        head.destination = Text<6>("D00001");
        head.delivery_note = Text<10>("000123");
        head.delivery_note_date = day;
        head.invoice = Text<10>("45");
        const RecordId id = must(db::append(head));
        head.head.number = id;
        must(db::put(head, id));
        std::int16_t number = 0;
        for (const std::string& article : articles) {
            DBRMRow row{};
            row.head.master = id;
            row.head.number = ++number;
            row.article = Text<16>(article);
            must(db::append(row));
        }
        return id;
    }

    void set(std::string_view customer, std::string_view article) {
        const std::string c(customer), a(article);
        driver.call([c, a] {
            ResFile prefs;
            ASSERT_OK(open_prefs_file(prefs));
            ASSERT_OK(put_pref_string(prefs, pref_string::serial_customer, c));
            ASSERT_OK(put_pref_string(prefs, pref_string::serial_article, a));
            ASSERT_OK(RFCloseFile(prefs));
        });
    }

    /// What the command told the user, with the box closed.
    std::string extract(std::optional<std::string> folder = {}) {
        driver.call(
            [folder] { (void)extract_serial_numbers(folder ? spec_from_native_path(*folder) : program_folder()); });
        std::string said;
        if (driver.alert()) {
            said = driver.alert()->text;
            driver.answer(driver.alert()->buttons.front());
        }
        return said;
    }

    static std::filesystem::path file() { return report_folder() / "estrazione_matricole.txt"; }

    Driver driver{moxal_main_proc};
};

TEST_F(SerialExtractionProgram, BlankSettingsAreNamedAndWriteNoFile) {
    const std::string said = extract();
    EXPECT_THAT(said, HasSubstr("il cliente, l'articolo"));
    EXPECT_FALSE(std::filesystem::exists(file()));
    set("C00001", "");
    EXPECT_THAT(extract(), testing::AllOf(HasSubstr("l'articolo"), testing::Not(HasSubstr("il cliente"))));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SerialExtractionProgram, OnlyTheSetCustomersLotsOfTheArticleInThePeriodAreWritten) {
    set("C00001", "ART");
    EXPECT_THAT(extract(), HasSubstr("estrazione_matricole.txt: 1"));
    const std::string text = read_file(file());
    const std::string title = "Numero Mov.\tNum. DdT\tData DdT\tNum. Fatt.\tData Fatt.\tCod.Cliente\tCliente\t"
                              "Cod.Destino\tDestino\tMatricola\r\n";
    ASSERT_TRUE(text.starts_with(title));
    const std::string line = text.substr(title.size());
    ASSERT_TRUE(line.ends_with("\r\n"));
    EXPECT_EQ(std::ranges::count(line, '\n'), 1) << "one line, and a line end within a name becomes a blank";
    std::vector<std::string> fields;
    std::istringstream parts(line.substr(0, line.size() - 2));
    for (std::string field; std::getline(parts, field, '\t');)
        fields.push_back(field);
    ASSERT_EQ(fields.size(), 10U);
    EXPECT_EQ(fields[1], "000123    ") << "as stored, 10 characters";
    EXPECT_EQ(fields[2], "15/06/2010");
    EXPECT_EQ(fields[4], "") << "no invoice date";
    EXPECT_EQ(fields[5], "C00001");
    EXPECT_EQ(fields[6].size(), 40U);
    EXPECT_EQ(trimmed_cell(fields[6]), "Societ\xE0 Uno") << "in Windows-1252";
    EXPECT_EQ(trimmed_cell(fields[8]), "Cantiere  Due");
    EXPECT_EQ(trimmed_cell(fields[9]), "S1");
}

TEST_F(SerialExtractionProgram, AFileThatCannotBeWrittenIsToldAndLeavesNothing) {
    set("C00001", "ART");
    EXPECT_THAT(extract("/proc/no-such-folder/x"), HasSubstr("non è stato scritto"));
    EXPECT_FALSE(std::filesystem::exists("/proc/no-such-folder"));
}

TEST_F(SerialExtractionProgram, WithNothingFoundTheFileHoldsItsTitleAlone) {
    set("C00009", "ART");
    (void)extract();
    EXPECT_EQ(std::ranges::count(read_file(file()), '\n'), 1);
}

} // namespace
