// The courier file of the documents list: its three formats as a carrier's importer (Python's csv here) reads them,
// also when a name holds quotes, semicolons and line ends; the codes that two formats need; the name of the file, and
// a second run that adds to it.
#include "app/sales/printing/courier_file.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/files/folders.h"
#include "resources/sales/sales_print_forms.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Turns a document record into courier lines and reads them back through Python's csv module, so
// that quoting and separators are judged by an independent reader. The first tests work on single
// lines of text, made by courier_header_line and courier_document_line. The later ones check the
// settings and the file name, then go through CourierFile, which takes the documents one at a time
// and tells by finish whether the file was written. The settings and the sample document are
// shared, and a test changes just the field it is about.
DBDFRecord delivery_note(std::string_view name) {
    DBDFRecord document{};
    document.number = Int32(42);
    document.destination_name = Text<40>(name);
    document.destination_name_2 = Text<40>("Reparto spedizioni");
    document.destination_address = Text<40>("Via Roma 1");
    document.destination_town = Text<40>("Bologna");
    document.destination_province = Text<2>("BO");
    document.destination_postcode = Text<6>("40100");
    document.packages = Int16(3);
    document.weight = Text<8>("12,5");
    document.volume = Text<30>("0,8");
    document.notes = Text<60>("Consegnare al mattino");
    document.reference = Text<40>("Ordine 7");
    document.cash_on_delivery = {Amount(), 150.25_dec};
    document.taxable = {Amount(), 1000.00_dec};
    document.delivered = *day_from_calendar({2025, 3, 20});
    return document;
}

// Both codes are texts, so the depot keeps its leading zero on the way to its column.
const CourierSettings settings{.account = "1234567", .depot = "062"};

/// The rows of the file as Python's csv module reads them, separated by semicolons, each row's fields joined by
/// a tab, and each field with its padding.
std::vector<std::vector<std::string>> read_by_python(const std::string& text) {
    const std::filesystem::path file = sandbox_path("courier.csv");
    write_file(file, text);
    // With newline='' Python leaves the line ends to the csv reader, so a CR LF kept inside a
    // quoted name would be printed as it is and split the row in two below, which the row counts
    // would show. The backslash is doubled so that it is Python, not C++, that reads the tab
    // escape.
    const char* script = "import csv, sys\n"
                         "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                         "    for row in csv.reader(f, delimiter=';'):\n"
                         "        print('\\t'.join(row))\n";
    // With -c the first argument after the script is sys.argv[1], here the path of the file.
    const ProgramResult read = run_program({"/usr/bin/python3", "-c", script, file.string()});
    // A byte that cp1252 does not have, or a field the reader refuses, ends the script with an
    // error, and its message is shown here.
    EXPECT_EQ(read.exit_code, 0) << read.errors;
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');)
            fields.push_back(field);
        // getline gives no field after a final tab: "a" and a tab would count as one column
        // instead of two. The empty last field is added by hand, so that the column counts hold.
        if (!line.empty() && line.back() == '\t')
            fields.emplace_back();
        rows.push_back(fields);
    }
    return rows;
}

// Blanks at the start stay, which a later test relies on. For a text of blanks alone
// find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is empty.
std::string trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// The name holds the characters that could break a row. Quotes come back as typed, and CR and LF
// become a blank each, hence the two blanks before "Srl". The customer edition also turns the
// semicolon into a comma, while the other two formats keep it within its field.
TEST(CourierFile, EachFormatReadsWithItsColumnsAlsoForANameWithQuotesSemicolonsAndLineEnds) {
    const struct {
        CourierFormat format;
        std::size_t columns;
        bool header;
        std::size_t name_column;
        std::string name_read; ///< of the first 35 characters, in the customer edition's format
    } cases[] = {
        {CourierFormat::Fnvab, 12, true, 3, "Bar \"Sport\"; Rossi  Srl"},
        {CourierFormat::CustomerEdition, 23, true, 2, "Bar \"Sport\", Rossi  Srl"},
        {CourierFormat::Plain, 10, false, 0, "Bar \"Sport\"; Rossi  Srl"},
    };
    for (const auto& c : cases) {
        const DBDFRecord document = delivery_note("Bar \"Sport\"; Rossi\r\nSrl");
        // The two texts are joined with nothing between them, so the header has to bring its own
        // line end. For a format without a header, one row in all is expected.
        const std::string text =
            courier_header_line(c.format) + courier_document_line(c.format, settings, document, nullptr);
        const auto rows = read_by_python(text);
        ASSERT_EQ(rows.size(), c.header ? 2u : 1u) << static_cast<int>(c.format);
        // The header, where there is one, must have as many columns as the document's line.
        for (const auto& row : rows)
            EXPECT_EQ(row.size(), c.columns) << static_cast<int>(c.format);
        const auto& line = rows.back();
        ASSERT_GT(line.size(), c.name_column);
        // Compared by its beginning, since the second line of the name follows the padded first
        // one in the same field.
        EXPECT_EQ(trimmed(line[c.name_column]).substr(0, c.name_read.size()), c.name_read)
            << static_cast<int>(c.format);
    }
}

TEST(CourierFile, TheColumnsHoldTheDocumentsFiguresAtTheirWidths) {
    const DBDFRecord document = delivery_note("Ferramenta Alfa");
    DBCFRecord destination{};
    destination.contact = Text<40>("Mario Bianchi");
    destination.contact_telephone = Text<40>("051 123456");

    const auto fnvab = read_by_python(courier_document_line(CourierFormat::Fnvab, settings, document, nullptr));
    ASSERT_EQ(fnvab.size(), 1u);
    const std::vector<std::string>& f = fnvab[0];
    EXPECT_EQ(f[0], "1234567");
    // The same fixed text is expected whatever the document holds.
    EXPECT_EQ(f[1], "000");
    EXPECT_EQ(f[2], "42");
    // Two lines of 40 characters, each with its padding: 40 and 40 make 80.
    EXPECT_EQ(f[3].size(), 80u) << "both lines of the name, padded";
    EXPECT_EQ(f[4].size(), 40u);
    EXPECT_EQ(f[8], "3");
    // The weight is an eight-character text, written with its padding; the number of packages
    // above it has none.
    EXPECT_EQ(f[9], "12,5    ");
    EXPECT_EQ(f[10], DNToText(150.25_dec));
    EXPECT_EQ(f[11], "BM");

    const auto edition =
        read_by_python(courier_document_line(CourierFormat::CustomerEdition, settings, document, &destination));
    ASSERT_EQ(edition.size(), 1u);
    const std::vector<std::string>& e = edition[0];
    EXPECT_EQ(e[0], "42");
    EXPECT_EQ(e[1], "42");
    // The edition cuts the 80 characters of the name into pieces of 35. The second piece starts at
    // character 36, so it has the last 5 blanks of the first line and then "Reparto spedizioni".
    EXPECT_EQ(e[2].size(), 35u);
    EXPECT_EQ(trimmed(e[3]), "     Reparto spedizioni") << "characters 36 to 70 of the name";
    // "12,5" is cut at the comma, not rounded to 13.
    EXPECT_EQ(e[9], "12") << "the weight's integer part";
    // Year, month and day of the delivery, without separators; the document's own date is not set
    // here.
    EXPECT_EQ(e[13], "20250320");
    EXPECT_EQ(e[15], DNToText(1000.00_dec));
    EXPECT_EQ(e[16], "EUR");
    EXPECT_EQ(trimmed(e[17]), "Mario Bianchi");
    EXPECT_EQ(trimmed(e[18]), "051 123456");
    EXPECT_EQ(e[21], "1234567");
    EXPECT_EQ(e[22], "062");

    const auto no_customer =
        read_by_python(courier_document_line(CourierFormat::CustomerEdition, settings, document, nullptr));
    // Without a customer record the contact columns hold one blank each, so the row keeps its 23
    // columns.
    EXPECT_EQ(no_customer[0][17], " ");
    EXPECT_EQ(no_customer[0][18], " ");

    DBDFRecord paid = document;
    // An amount of zero is still written in its column; what goes is the mark beside it, two
    // blanks in place of "BM".
    paid.cash_on_delivery = {};
    const auto plain = read_by_python(courier_document_line(CourierFormat::Fnvab, settings, paid, nullptr));
    EXPECT_EQ(plain[0][10], DNToText(Amount()));
    EXPECT_EQ(plain[0][11], "  ") << "no cash on delivery, no mark";
}

// Fnvab asks for the account alone and passes without a depot; the customer edition asks for both;
// the plain format asks for neither. The check comes apart from the writing, so it can be made
// before a file is opened.
TEST(CourierFile, AFormatThatNeedsTheFirmsCodesIsRefusedWhileEitherIsBlank) {
    const struct {
        CourierFormat format;
        CourierSettings given;
        bool refused;
    } cases[] = {
        {CourierFormat::Fnvab, {}, true},
        {CourierFormat::Fnvab, {.account = "1234567"}, false},
        {CourierFormat::CustomerEdition, {.account = "1234567"}, true},
        {CourierFormat::CustomerEdition, {.depot = "062"}, true},
        {CourierFormat::CustomerEdition, settings, false},
        {CourierFormat::Plain, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_courier_settings(c.format, c.given).failed(), c.refused)
            << static_cast<int>(c.format) << " " << c.given.account << "/" << c.given.depot;
}

TEST(CourierFile, ARunInTheSameSecondAddsToTheFileWithASecondHeader) {
    const DayNumber day = *day_from_calendar({2025, 3, 14});
    // Day, month, year, then the time, each padded to its width: 9, 5 and 7 become 090507. The
    // format decides the word in front.
    const std::string name = courier_file_name(CourierFormat::Fnvab, day, 9, 5, 7);
    EXPECT_EQ(name, "FNVAB_14032025_090507.CSV");
    EXPECT_EQ(courier_file_name(CourierFormat::Plain, day, 23, 59, 0), "VETTORE_14032025_235900.CSV");

    const FileSpec spec = program_folder().with_name(name);
    // Each turn makes a new CourierFile on the same name and closes it before the next begins. One
    // header and two documents, twice, make 6 rows, with headers at 0 and 3; a run that replaced
    // the file would leave 3.
    for (int run = 0; run < 2; ++run) {
        CourierFile file(CourierFormat::Fnvab, settings, spec);
        file.write_document(delivery_note("Primo"), nullptr);
        file.write_document(delivery_note("Secondo"), nullptr);
        ASSERT_OK(file.finish());
    }
    std::string path;
    ASSERT_OK(native_path(spec, path));
    const auto rows = read_by_python(read_file(path));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][0], "VABCCM");
    EXPECT_EQ(rows[3][0], "VABCCM") << "the second run begins with its own header";
}

// The name goes through a folder that is not there, so the file can't be made. write_document
// gives no result to look at, and the failure is learnt from finish: a caller that leaves out that
// call would not know that nothing was written.
TEST(CourierFile, AFileThatCannotBeWrittenFails) {
    const FileSpec spec = program_folder().with_name("mancante/VETTORE_14032025_090507.CSV");
    CourierFile file(CourierFormat::Plain, {}, spec);
    file.write_document(delivery_note("Primo"), nullptr);
    EXPECT_TRUE(file.finish().failed());
}

} // namespace
