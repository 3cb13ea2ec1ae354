/*
 * Turns fiscal documents into lines of semicolon-separated text in one of three layouts and adds
 * them to a file. The layout comes from the program preferences, and the account and depot it may
 * need are read from the preferences file and can be checked before a run. CourierFile gathers the
 * lines in memory, and the disk is touched only by finish, so write_document has to be called for
 * every document before it. Each layout with a header has two lists, the column names and the
 * values, which are matched by position alone and must change together.
 */
#include "app/sales/printing/courier_file.h"

#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_format.h"
#include "resources/sales/sales_print_forms.h"

#include <algorithm>
#include <utility>

namespace {

/// The feature bit of the program preferences that chooses the FNVAB format.
constexpr std::uint32_t fnvab_format_feature = 0x4;
constexpr FourCharCode file_failure_tag = "filc"_cc;

// Passes the text on as the field holds it, without trimming, so any padding in the view reaches
// the file.
std::string full_width(std::string_view text) { return std::string(text); }

// A length running past the end is cut to what is there, but from must not lie beyond the end of
// the view, or substr throws.
template <std::size_t N>
std::string part(const Text<N>& text, std::size_t from, std::size_t length) {
    return std::string(text.view().substr(from, length));
}

std::string number_text(std::int64_t number) { return std::to_string(number); }

std::string second_amount_text(const AmountPair& pair) { return DNToText(pair.second); }

/// Both lines of the destination's name, 80 characters.
std::string destination_name(const DBDFRecord& document) {
    return full_width(document.destination_name.view()) + full_width(document.destination_name_2.view());
}

/// The day as yyyymmdd; blanks for a document that has none.
std::string year_month_day(DayNumber day) {
    // An unset day still fills its eight characters, so the column keeps its width.
    if (!day.is_set())
        return std::string(8, ' ');
    const CalendarDate date = calendar_date(day);
    return TXFormat("%04d%02d%02d", date.year, date.month, date.day);
}

/// The weight's integer part: its characters up to the first comma.
std::string weight_integer_part(const Text<8>& weight) {
    const std::string_view text = weight.view();
    // Without a comma find gives npos and the whole text is kept: 12,50 becomes 12, and 12 stays
    // as it is.
    return std::string(text.substr(0, text.find(',')));
}

struct Field {
    std::string text;
};

// Only the last field is told that it is last, which is what ends the line. An empty list gives an
// empty string, with no line end.
std::string join(const std::vector<std::string>& fields, bool quoted) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        csv_write_field(line, fields[i], i + 1 == fields.size(), quoted);
    return line;
}

// The order is that of the quoted header in courier_header_line, twelve columns. The last one
// depends on the cash amount: BM when there is one, two blanks when it is zero, while the amount
// itself is written in both cases.
std::vector<std::string> fnvab_fields(const CourierSettings& settings, const DBDFRecord& document) {
    const AmountPair& cash = document.cash_on_delivery;
    return {
        settings.account,
        "000",
        number_text(document.number.get()),
        destination_name(document),
        full_width(document.destination_address.view()),
        full_width(document.destination_town.view()),
        full_width(document.destination_province.view()),
        full_width(document.destination_postcode.view()),
        number_text(document.packages.get()),
        full_width(document.weight.view()),
        second_amount_text(cash),
        cash.second.is_zero() ? "  " : "BM",
    };
}

// The order is that of the 23 columns of the unquoted header. The destination's name is spread
// over two columns of 35 characters and the notes over one of 35 and one of 25. The destination
// may be null: its contact and telephone are then a single blank each, so the columns after them
// do not shift.
std::vector<std::string> customer_edition_fields(const CourierSettings& settings, const DBDFRecord& document,
                                                 const DBCFRecord* destination) {
    const std::string name = destination_name(document);
    const std::string number = number_text(document.number.get());
    return {
        number,
        number,
        name.substr(0, 35),
        name.substr(35, 35),
        full_width(document.destination_address.view()),
        full_width(document.destination_postcode.view()),
        full_width(document.destination_town.view()),
        full_width(document.destination_province.view()),
        number_text(document.packages.get()),
        weight_integer_part(document.weight),
        part(document.volume, 0, 8),
        part(document.notes, 0, 35),
        part(document.notes, 35, 25),
        year_month_day(document.delivered),
        " ",
        second_amount_text(document.taxable),
        "EUR",
        destination ? full_width(destination->contact.view()) : " ",
        destination ? full_width(destination->contact_telephone.view()) : " ",
        "1",
        "000",
        settings.account,
        settings.depot,
    };
}

// This layout has no header line and uses neither account nor depot, so the order here is the only
// definition of its columns.
std::vector<std::string> plain_fields(const DBDFRecord& document) {
    return {
        destination_name(document),
        full_width(document.destination_address.view()),
        full_width(document.destination_town.view()),
        full_width(document.destination_province.view()),
        full_width(document.destination_postcode.view()),
        number_text(document.packages.get()),
        full_width(document.reference.view()),
        number_text(document.number.get()),
        full_width(document.weight.view()),
        second_amount_text(document.cash_on_delivery),
    };
}

// A preferences file that does not open gives an empty text, which check_courier_settings then
// reports for the layouts that need the value.
std::string pref_text(FourCharCode name) {
    std::string text;
    ResFile prefs;
    if (open_prefs_file(prefs).succeeded()) {
        (void)get_pref_string(prefs, name, text);
        (void)RFCloseFile(prefs);
    }
    return std::string(without_padding(text));
}

} // namespace

CourierFormat courier_format() {
    const ProgramPrefs& prefs = program_prefs();
    // The feature bit is tested first, so it wins over the customer edition when both apply.
    if ((prefs.feature_flags.get() & fnvab_format_feature) != 0)
        return CourierFormat::Fnvab;
    if (is_customer_edition(prefs))
        return CourierFormat::CustomerEdition;
    return CourierFormat::Plain;
}

CourierSettings courier_settings() {
    return {.account = pref_text(pref_string::courier_account), .depot = pref_text(pref_string::courier_depot)};
}

// Asks only for what the layout writes: the account for Fnvab, account and depot for the customer
// edition, nothing for the plain one.
ErrorCode check_courier_settings(CourierFormat format, const CourierSettings& settings) {
    switch (format) {
        case CourierFormat::Fnvab: return settings.account.empty() ? msg::courier_settings_missing : ok;
        case CourierFormat::CustomerEdition:
            return settings.account.empty() || settings.depot.empty() ? msg::courier_settings_missing : ok;
        case CourierFormat::Plain: return ok;
    }
    return ok;
}

// The day comes first here, unlike in the date column of the lines: 5 March 2024 at 9:07:03 in the
// Fnvab format gives FNVAB_05032024_090703.CSV.
std::string courier_file_name(CourierFormat format, DayNumber day, int hours, int minutes, int seconds) {
    const CalendarDate date = calendar_date(day);
    return TXFormat("%s%02d%02d%04d_%02d%02d%02d.CSV", format == CourierFormat::Fnvab ? "FNVAB_" : "VETTORE_", date.day,
                    date.month, date.year, hours, minutes, seconds);
}

// Appends one field with its separator, keeping the text from breaking the line's structure. Line
// breaks become blanks, one for each character, so a CR LF pair leaves two. Within quotes a quote
// is doubled and a semicolon may stay; without quotes a semicolon would start a new column and
// becomes a comma, so A;B is written as A,B.
void csv_write_field(std::string& line, std::string_view text, bool last, bool quoted) {
    if (quoted)
        line += '"';
    for (const char character : text) {
        if (character == '\r' || character == '\n')
            line += ' ';
        else if (quoted && character == '"')
            line += "\"\"";
        else if (!quoted && character == ';')
            line += ',';
        else
            line += character;
    }
    if (quoted)
        line += '"';
    line += last ? "\r\n" : ";";
}

std::string courier_header_line(CourierFormat format) {
    switch (format) {
        case CourierFormat::Fnvab:
            return join({"VABCCM", "VABCTR", "VABRMN", "VABRSD", "VABIND", "VABLOD", "VABPRD", "VABCAD", "VABNCL",
                         "VABPKB", "VABCAS", "VABTIC"},
                        true);
        case CourierFormat::CustomerEdition:
            return join({"VABRMN", "VABRMA", "VABRSD", "VABRD2", "VABIND", "VABCAD", "VABLOD", "VABPRD",
                         "VABNCL", "VABPKB", "VABVLB", "VABNOT", "VABNT2", "VABDCR", "VABTCR", "VABIAS",
                         "VABVAS", "VABNRC", "VABTRC", "VABCBO", "VABCTR", "VABCCM", "VABLNP"},
                        false);
        // An empty string, without even a line end, so the file starts directly with its first
        // document.
        case CourierFormat::Plain: return {};
    }
    return {};
}

std::string courier_document_line(CourierFormat format, const CourierSettings& settings, const DBDFRecord& document,
                                  const DBCFRecord* destination) {
    switch (format) {
        case CourierFormat::Fnvab: return join(fnvab_fields(settings, document), true);
        case CourierFormat::CustomerEdition:
            return join(customer_edition_fields(settings, document, destination), false);
        case CourierFormat::Plain: return join(plain_fields(document), true);
    }
    return {};
}

CourierFile::CourierFile(CourierFormat format, CourierSettings settings, FileSpec spec)
    : format_(format), settings_(std::move(settings)), spec_(std::move(spec)) {}

// The header is added only by the call that finds the counter at 1; the counter grows with each
// call, so the later ones add just their document.
void CourierFile::write_document(const DBDFRecord& document, const DBCFRecord* destination) {
    if (line_number_++ == 1)
        text_ += courier_header_line(format_);
    text_ += courier_document_line(format_, settings_, document, destination);
}

// Adds the gathered lines to the file by writing it anew: what it held is read first and goes out
// ahead of the new text, header included.
ErrorCode CourierFile::finish() {
    ByteVector held;
    FileInfo info;
    if (FAGetFileInfo(spec_, info).succeeded()) {
        // A file that exists but cannot be read stops the run before the output is opened; going
        // on would replace its content with the new lines alone.
        if (const ErrorCode read = FAReadWholeFile(held, spec_); read.failed()) {
            report_error(read, file_failure_tag);
            return read;
        }
    }
    AtomicFile output;
    ErrorCode written = output.open(spec_);
    if (written.succeeded()) {
        (void)FAWrite(output.file(), ByteView(held));
        (void)FAWrite(output.file(), text_);
        // The new content takes the file's place only at the commit, so its result is the one that
        // tells whether the lines were delivered.
        written = output.commit();
    }
    if (written.failed())
        report_error(written, file_failure_tag);
    return written;
}
