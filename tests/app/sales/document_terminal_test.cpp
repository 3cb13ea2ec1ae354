// A fiscal document sent to a handheld terminal and its reply taken back: the fixed records that go out, the lines
// that come back and why one is refused, and a reply that changes a document's rows only once it has been checked
// whole, adding a serial number to a row once.
#include "app/exchange/terminal_files.h"
#include "app/sales/documents/document_hooks.h"
#include "app/sales/terminal/document_terminal.h"
#include "framework/runtime/files/folders.h"
#include "resources/exchange/terminal_files.h"
#include "resources/sales/document_terminal.h"
#include "tests/app/sales/document_fixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

namespace {

using testing::HasSubstr;

// The program's own folder as a native path. A folder that cannot be turned into one marks the
// test failed, but the path is still returned.
std::filesystem::path home() {
    std::string path;
    EXPECT_TRUE(native_path(program_folder(), path).succeeded());
    return path;
}

// Read in binary so that the CR LF of a record is kept and sizes can be compared to the byte. A
// file that cannot be opened gives an empty text, so it shows as a failed comparison in the caller
// and not as an error here.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes over the line from a column counted from 0. A line that is too short first grows with
// blanks, and as many characters are replaced as are written, so the columns after the text do not
// move.
void put(std::string& line, std::size_t column, std::string_view text) {
    if (line.size() < column + text.size())
        line.resize(column + text.size(), ' ');
    line.replace(column, text.size(), text);
}

/// A line of PERPC3.DAT as the terminal writes it, CR LF included.
std::string count_line(int document, int position, std::string_view quantity, int serials = 0) {
    // Document at 0, position at 10, article at 15, quantity at 31, serial numbers announced at
    // 46. The quantity has 15 columns; a longer text would be partly overwritten by the count put
    // after it.
    std::string line(61, ' ');
    put(line, 0, std::to_string(document));
    put(line, 10, std::to_string(position));
    put(line, 15, "ARTICOLO");
    put(line, 31, quantity);
    put(line, 46, std::to_string(serials));
    return line + "\r\n";
}

/// A record of that length with those texts at their columns, CR LF after it.
std::string fixed(std::size_t length, std::initializer_list<std::pair<std::size_t, std::string_view>> fields) {
    // A text that runs past the length makes the record longer, so a wrong expectation shows as a
    // difference and is not cut to fit.
    std::string line(length, ' ');
    for (const auto& [column, text] : fields)
        put(line, column, text);
    return line + "\r\n";
}

// The serial number starts at column 20, which leaves it 30 of the 50 columns.
std::string serial_line(int document, int position, std::string_view serial) {
    std::string line(50, ' ');
    put(line, 0, std::to_string(document));
    put(line, 10, std::to_string(position));
    put(line, 20, serial);
    return line + "\r\n";
}

/// The reply of those two files' contents, each written beside the test; no SERIAL.DAT for nullopt.
TerminalReply reply_of(std::string_view counts, std::optional<std::string_view> serials, std::int32_t document = 77) {
    write_file(home() / "PERPC3.DAT", counts);
    LineSource count_source;
    EXPECT_EQ(count_source.open(spec_from_native_path((home() / "PERPC3.DAT").string())), ok);
    LineSource serial_source;
    // Without serial numbers an older SERIAL.DAT is not deleted here; the null source passed below
    // is what tells the reader that there is none.
    if (serials) {
        write_file(home() / "SERIAL.DAT", *serials);
        EXPECT_EQ(serial_source.open(spec_from_native_path((home() / "SERIAL.DAT").string())), ok);
    }
    // The 2 is the number of decimals that quantities are rounded to: a count of 1.255 comes back
    // as 1.26.
    return read_terminal_reply(count_source, serials ? &serial_source : nullptr, document, 2);
}

TEST(DocumentTerminalFiles, ArticleRowsGoOutAsFixedRecordsAndACountThatDoesNotFitStopsTheFiles) {
    TerminalDocument document{1234, Text<6>("C00001"), Text<40>("Ferramenta Alfa Srl di Rossi Mario"), true};
    // The first row has a description too long for its field and a lot mark; the second has no
    // article code, a tab in its description and a negative quantity.
    std::vector<TerminalRow> rows = {
        {3, Text<16>("FORN-77"), Text<40>("Tubo zincato 1/2\" da tre metri"), true, Quantity::from_units(250, 2)},
        {120, Text<16>(), Text<40>("Vite\tM6"), false, Quantity::from_units(-5, 0)},
    };
    TerminalSendFiles files;
    ASSERT_EQ(build_terminal_files(document, rows, files), std::nullopt);
    // Made by the conversion the program has, so the expected record does not depend on how 2.50
    // is written.
    const std::string quantity = DNToText(Quantity::from_units(250, 2));
    // The description runs from column 31 to the lot mark at 47, which is 16 characters: the first
    // one ends at 1/2 and loses its inch mark.
    EXPECT_EQ(
        files.rows,
        fixed(63, {{0, "1234"}, {10, "3"}, {15, "FORN-77"}, {31, "Tubo zincato 1/2"}, {47, "1"}, {48, quantity}}) +
            fixed(63, {{0, "1234"}, {10, "120"}, {31, "Vite M6"}, {48, "-5"}}))
        << "texts cut to their fields, numbers left-aligned, a tab a blank, the lot mark only for lots";
    // Ten columns of document number, six of customer, sixteen of name, one for the kind of
    // document (1 for a delivery note, 2 for an invoice) and four for the number of rows, here 2:
    // 37 in all before the CR LF.
    EXPECT_EQ(files.head, "1234      C00001Ferramenta Alfa 12   \r\n");
    EXPECT_EQ(files.head.size(), terminal_head_length + 2);

    // A document of text rows alone: an empty RIGHE.DAT and a count of 0, of an invoice.
    document.delivery_note = false;
    ASSERT_EQ(build_terminal_files(document, {}, files), std::nullopt);
    EXPECT_EQ(files.rows, "");
    EXPECT_EQ(files.head, "1234      C00001Ferramenta Alfa 20   \r\n");

    // A count wider than its four columns is refused, never cut to another number; so is a position wider than five.
    rows.assign(10000, rows.front());
    // 10000 rows need five digits, so 9999 is the highest count the head can carry. The refusal is
    // about the head and not about a row, which position 0 tells.
    std::optional<TerminalSendRefusal> refused = build_terminal_files(document, rows, files);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->position, 0) << "TESTATA.DAT";
    EXPECT_THAT(refused->why, HasSubstr("10000"));
    // The count is still too wide here, yet the refusal expected is the row's: a position that
    // does not fit is reported ahead of the count.
    rows.back().position = 100000;
    refused = build_terminal_files(document, rows, files);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->position, 100000);
    EXPECT_THAT(refused->why, HasSubstr("posizione"));
}

TEST(DocumentTerminalFiles, AReplyThatCannotBeTakenWholeIsRefusedWithItsFileAndLine) {
    // A refusal is either a message of its own or ok with a file, a line and a reason. Cases of
    // the first kind leave out the last three members, which are then empty, 0 and empty.
    struct Case {
        std::string name;
        std::string counts;
        std::optional<std::string> serials;
        ErrorCode message;
        std::string_view file;
        int line;
        std::string why;
    };
    const std::string good = count_line(77, 1, "2");
    // The faults are made by column. Cutting at 40 keeps the quantity but loses the count at 46;
    // replacing one character at 10 or 46 spoils the position or the count and keeps the length.
    // The serial number cases announce one number, because SERIAL.DAT is not read otherwise. Cut
    // at 20, its line ends just before the serial number and is too short; at full width with
    // blanks there, the number is missing.
    const std::vector<Case> cases = {
        {"another document's counts", good + count_line(78, 2, "1"), {}, msg::terminal_counts_of_other_document},
        {"a line too short",
         good + count_line(77, 2, "1").substr(0, 40) + "\r\n",
         {},
         ok,
         terminal_counts_file,
         2,
         "troppo corta"},
        {"a negative quantity", good + count_line(77, 2, "-1"), {}, ok, terminal_counts_file, 2, "negativa"},
        {"a quantity that is no number",
         good + count_line(77, 2, "3x"),
         {},
         ok,
         terminal_counts_file,
         2,
         "non numerica"},
        {"no quantity", good + count_line(77, 2, ""), {}, ok, terminal_counts_file, 2, "non numerica"},
        {"a position that is no number",
         good + count_line(77, 0, "1").replace(10, 1, "A"),
         {},
         ok,
         terminal_counts_file,
         2,
         "posizione"},
        {"a negative count of serial numbers",
         good + count_line(77, 2, "1").replace(46, 1, "-"),
         {},
         ok,
         terminal_counts_file,
         2,
         "matricole"},
        {"serial numbers announced, no SERIAL.DAT",
         good + count_line(77, 2, "1", 1),
         {},
         msg::terminal_serials_missing},
        {"another document's serial numbers", count_line(77, 2, "1", 1),
         serial_line(77, 2, "SN1") + serial_line(79, 2, "SN2"), msg::terminal_serials_of_other_document},
        {"a serial number missing", count_line(77, 2, "1", 1), serial_line(77, 2, "").substr(0, 20) + "\r\n", ok,
         terminal_serials_file, 1, "troppo corta"},
        {"a blank serial number", count_line(77, 2, "1", 1), serial_line(77, 2, "   "), ok, terminal_serials_file, 1,
         "matricola mancante"},
    };
    for (const Case& test : cases) {
        // An earlier case may have left its file behind.
        std::filesystem::remove(home() / "SERIAL.DAT");
        const TerminalReply reply = reply_of(test.counts, test.serials);
        // Fatal, because the checks below look inside the refusal.
        ASSERT_TRUE(reply.refusal) << test.name;
        EXPECT_EQ(reply.refusal->message, test.message) << test.name;
        EXPECT_EQ(reply.refusal->file, test.file) << test.name;
        EXPECT_EQ(reply.refusal->line, test.line) << test.name;
        // An empty reason is found in any text, so cases without one do not check it.
        EXPECT_THAT(reply.refusal->why, HasSubstr(test.why)) << test.name;
    }

    // LF line ends, a comma or a point, trailing blanks left out; serial numbers of rows that announce none, and
    // SERIAL.DAT when no row announces any, are not read.
    const auto lf_line = [](std::string line) {
        // Blanks, CR and LF go together. What is left of a count line ends with the serial count
        // at column 46, 47 characters instead of 61, and has to be accepted at that length.
        line.erase(line.find_last_not_of(" \r\n") + 1);
        return line + "\n";
    };
    // Position 5 announces no serial numbers, so its SN-X is passed over; position 7 announces
    // three and gets SN-A, SN-B and SN-C although another row's line stands between them.
    const TerminalReply read = reply_of(lf_line(count_line(77, 5, "1.255")) + lf_line(count_line(77, 7, "4,5", 3)),
                                        serial_line(77, 7, "SN-A") + serial_line(77, 5, "SN-X") +
                                            serial_line(77, 7, "SN-B") + serial_line(77, 7, "SN-C"));
    ASSERT_EQ(read.refusal, std::nullopt);
    ASSERT_EQ(read.counts.size(), 2u);
    EXPECT_EQ(read.counts[0].counted, Quantity::from_units(126, 2)) << "rounded half up to the company's decimals";
    EXPECT_TRUE(read.counts[0].serials.empty());
    EXPECT_EQ(read.counts[1].counted, Quantity::from_units(450, 2));
    ASSERT_EQ(read.counts[1].serials.size(), 3u);
    EXPECT_EQ(read.counts[1].serials[2], Text<30>("SN-C"));
    // The only row announces none, so the unreadable SERIAL.DAT does no harm even though it was
    // opened and handed over.
    EXPECT_EQ(reply_of(good, std::string("garbage\r\n")).refusal, std::nullopt);
}

/// A document of 150 rows, its first a text row; row 120 of 5 pieces at 2 euro holds its lots, one already typed.
class DocumentTerminal : public DocumentStore {
protected:
    DocumentTerminal() {
        // The assertions inside leave the function they stand in, which a constructor does not
        // allow, hence the lambda.
        driver.call([this] {
            // Room for 200 rows while 150 are filled, so positions 151 to 200 exist but name no
            // article.
            ASSERT_TRUE(ensure_document_rows(state(), 200));
            head().head.number = 77;
            head().customer = Text<6>("C00001");
            head().name = Text<40>("Ferramenta Alfa Srl");
            set_text_row(state(), 0, "Consegna al piano");
            // Rows are counted from 0 and the terminal's positions from 1: entry 119 is position
            // 120, with article ART119 and alternative code F119. The alternative code is the one
            // that goes out to the terminal.
            for (int row = 1; row < 150; ++row) {
                DocumentRowEntry& typed = entry(row);
                typed.shown.rica = Text<16>("ART" + std::to_string(row));
                typed.shown.ride = Text<40>("Articolo " + std::to_string(row));
                typed.shown.riqt = units(5);
                typed.shown.ripu = euros("2");
                typed.alternative_code = Text<16>("F" + std::to_string(row));
                typed.flags = DocumentRowFlags::InUse;
                ASSERT_OK(row_totals_with_global_discount(state(), typed));
            }
            entry(119).lot_flag = document_article_uses_lots;
            LotListEntry typed_lot;
            typed_lot.identifier = Text<30>("SN-0");
            typed_lot.quantity = units(1);
            row_lots(state(), 119) = {typed_lot};
        });
    }

    // With apply false this is only the trial: the same checks, and no row changed. Nullopt means
    // that the reply can be taken.
    std::optional<TerminalRefusal> take(const TerminalReply& reply, bool apply) {
        std::optional<TerminalRefusal> refused;
        driver.call([&] { refused = take_terminal_reply(state(), reply, apply); });
        return refused;
    }
    std::vector<std::string> serials_of(int row) {
        std::vector<std::string> found;
        for (const LotListEntry& lot : row_lots(state(), row))
            found.push_back(text_of(lot.identifier));
        return found;
    }

    // Position 120 comes before position 2, so the rows need not be in order. It announces three
    // serial numbers and SERIAL.DAT holds four for it, one being the SN-0 already typed; the reply
    // is still expected to be taken, with the three new ones added.
    const std::string counts = count_line(77, 120, "3", 3) + count_line(77, 2, "4");
    const std::string serials = serial_line(77, 120, "SN-1") + serial_line(77, 120, "SN-2") +
                                serial_line(77, 120, "SN-0") + serial_line(77, 120, "SN-3");
};

TEST_F(DocumentTerminal, AReplyChangesRowsOfAnyPageOnlyOnceCheckedAndAddsASerialNumberOnce) {
    const TerminalReply reply = reply_of(counts, serials);
    ASSERT_EQ(reply.refusal, std::nullopt);
    EXPECT_EQ(take(reply, false), std::nullopt) << "the trial";
    EXPECT_EQ(entry(119).shown.riqt, units(5)) << "the trial changes nothing";
    EXPECT_EQ(serials_of(119), std::vector<std::string>{"SN-0"});

    EXPECT_EQ(take(reply, true), std::nullopt);
    EXPECT_EQ(entry(119).shown.riqt, units(3));
    // Three pieces at 2 euro: the net amount is computed again from the counted quantity and does
    // not stay at the 10 of five pieces.
    EXPECT_EQ(half_of(entry(119).net, AccountCurrency::Euro), euro("6")) << "the row's amounts follow";
    EXPECT_EQ(entry(1).shown.riqt, units(4));
    EXPECT_EQ(serials_of(119), (std::vector<std::string>{"SN-0", "SN-1", "SN-2", "SN-3"}))
        << "after the row's lots, in the order of the file, the one it had not again";
    for (const LotListEntry& lot : row_lots(state(), 119))
        EXPECT_EQ(lot.quantity, units(1));

    // The reply is read again from its files and applied to rows that already hold its serial
    // numbers.
    EXPECT_EQ(take(reply_of(counts, serials), true), std::nullopt);
    EXPECT_EQ(serials_of(119).size(), 4u) << "receiving again adds nothing";
}

TEST_F(DocumentTerminal, APositionThatNamesNoArticleRowRefusesTheWholeReply) {
    // In turn: below the first row, the text row, an unused row, a row past the 200 made, and the
    // widest number that fits the five columns.
    for (const int position : {0, 1, 151, 201, 99999}) {
        const TerminalReply reply = reply_of(counts + count_line(77, position, "1"), serials);
        // Applied without a trial before it, so the check of the whole reply has to happen inside
        // this one call.
        const std::optional<TerminalRefusal> refused = take(reply, true);
        ASSERT_TRUE(refused) << position;
        EXPECT_EQ(refused->file, terminal_counts_file);
        EXPECT_EQ(refused->line, 3) << position;
        EXPECT_THAT(refused->why, HasSubstr(std::to_string(position)));
        EXPECT_EQ(entry(119).shown.riqt, units(5)) << "rows before it in the file stay as they were";
        EXPECT_EQ(serials_of(119).size(), 1u);
    }
}

TEST_F(DocumentTerminal, TheButtonsSendTheDocumentThroughItsBatchFileAndTakeTheReplyAfterTheTrial) {
    DocumentHooks hooks;
    driver.call([&] { hooks = document_hooks(); });
    ASSERT_TRUE(hooks.send_to_terminal && hooks.receive_from_terminal) << "the window's buttons light";

    // Without the folders nothing is written: the first missing one is told.
    driver.call([&] { hooks.send_to_terminal(archive); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Manca la cartella BHT"));
    driver.answer("Correggi");

    const std::filesystem::path bht = home() / "bht";
    std::filesystem::create_directories(bht / "pgm");
    std::filesystem::create_directories(bht / "Dati");
    // The names are in capitals here and in small letters further down, to show that files are
    // found whatever their case.
    write_file(bht / "FATTURA.BAT", "#!/bin/sh\n");
    std::filesystem::permissions(bht / "FATTURA.BAT", std::filesystem::perms::owner_all);
    driver.call([&] { hooks.send_to_terminal(archive); });
    ASSERT_FALSE(driver.alert());
    const std::string rows = read_file(bht / "Dati" / "RIGHE.DAT");
    // 150 rows less the text row.
    EXPECT_EQ(rows.size(), 149u * (terminal_row_length + 2)) << "every article row, of both pages";
    // A record is 63 characters and CR LF, 65 in all. The text row is not sent, so record 0 is
    // position 2 and record 118, from byte 7670, is position 120.
    EXPECT_EQ(rows.substr(118 * 65, 65),
              fixed(63, {{0, "77"}, {10, "120"}, {15, "F119"}, {31, "Articolo 119"}, {47, "1"}, {48, "5"}}))
        << "position 120 counts the text row";
    EXPECT_EQ(read_file(bht / "Dati" / "TESTATA.DAT"),
              fixed(37, {{0, "77"}, {10, "C00001"}, {16, "Ferramenta Alfa "}, {32, "2"}, {33, "149"}}))
        << "an invoice: no type of kind 1 is chosen";
    // The first try, stopped by the missing folder, started nothing.
    ASSERT_EQ(driver.started_programs().size(), 1u);
    EXPECT_EQ(driver.started_programs().back(), std::vector<std::string>{(bht / "FATTURA.BAT").string()})
        << "fattura.bat by its full path, whatever its case, with no arguments";

    // No ricevi.bat: told, and the files copied by hand are taken; without PERPC3.DAT nothing changes.
    const auto receive = [&](std::string_view last) {
        // Three boxes follow one another and each must be answered before the next is looked at.
        // The last one differs from call to call, so it is closed by its first button, whatever
        // that says. A failed assertion ends only this lambda, not the test.
        driver.call([&] { hooks.receive_from_terminal(archive); });
        ASSERT_TRUE(driver.alert());
        EXPECT_THAT(driver.alert()->text, HasSubstr("ricevi.bat"));
        driver.answer("Correggi");
        ASSERT_TRUE(driver.alert());
        EXPECT_THAT(driver.alert()->text, HasSubstr("Hai trasferito il file?"));
        driver.answer("Continua");
        ASSERT_TRUE(driver.alert());
        EXPECT_THAT(driver.alert()->text, HasSubstr(last));
        driver.answer(driver.alert()->buttons.front());
    };
    receive("manca il file PERPC3.DAT");
    EXPECT_EQ(entry(119).shown.riqt, units(5));

    // The position is good and only the document number is wrong, so the refusal can come from
    // nothing else.
    write_file(bht / "Dati" / "perpc3.dat", count_line(78, 120, "3"));
    receive("di un altro documento");
    EXPECT_EQ(entry(119).shown.riqt, units(5));

    write_file(bht / "Dati" / "perpc3.dat", counts);
    write_file(bht / "Dati" / "Serial.dat", serials);
    receive("Trasferimento dal terminale eseguito");
    EXPECT_EQ(entry(119).shown.riqt, units(3));
    EXPECT_EQ(serials_of(119).size(), 4u);
    EXPECT_TRUE(has(archive.flags, ArchiveFlags::ChangedBySubDialog)) << "the window counts as changed";
}

} // namespace
