// The serial numbers that one customer received of one article in a period, each with its delivery note, its
// invoice and its destination, into a tab-separated file beside the program.
#include "app/exchange/tab_fields.h"
#include "app/sales/lots_credit/lots_credit.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_format.h"
#include "records/warehouse/dbmv.h"
#include "resources/sales/lot_reports.h"

#include <map>
#include <vector>

namespace {

// The ten titles stand in the same order as the `fields` array of serial_extraction_text; a column
// that is added, dropped or moved must change in both places. The line already carries its CR LF.
constexpr std::string_view title_line =
    "Numero Mov.\tNum. DdT\tData DdT\tNum. Fatt.\tData Fatt.\tCod.Cliente\tCliente\t"
    "Cod.Destino\tDestino\tMatricola\r\n";

// An unset day becomes an empty field, so that the columns after it keep their places.
std::string date_field(DayNumber day) {
    return day.is_set() ? DTDateToText(day, DateText::Separators | DateText::FullYear) : std::string();
}

// Falls back to `otherwise` when the preference cannot be read, is blank, does not parse or parses
// to an unset day. Each end of the period falls back alone: a start of 5 July 2010 with no end set
// gives 5 July to 30 June, which missing_settings then reports as a missing period.
DayNumber pref_day(ResFile& prefs, FourCharCode name, DayNumber otherwise) {
    std::string text;
    if (get_pref_string(prefs, name, text).failed() || Text<10>(text).is_blank())
        return otherwise;
    DayNumber day;
    return DTParseDate(Text<10>(text).trimmed(), YearWindow::On, day).succeeded() && day.is_set() ? day : otherwise;
}

/// The names that an extraction still needs, joined for the message; empty when it has them all.
std::string missing_settings(const SerialExtractionSettings& settings) {
    std::vector<std::string> missing;
    if (settings.customer.is_blank())
        missing.push_back(program_text("ESCL"_cc));
    if (settings.article.is_blank())
        missing.push_back(program_text("ESAR"_cc));
    // An unset end and a reversed period count as one and the same missing name. A period of a
    // single day, with both ends equal, is accepted.
    if (!settings.from.is_set() || !settings.to.is_set() || settings.to < settings.from)
        missing.push_back(program_text("ESPE"_cc));
    std::string joined;
    for (const std::string& name : missing)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

/// The first 40 characters of the name of each party, read once.
class PartyNames {
public:
    const Text<40>& operator()(const Text<6>& code) {
        // The empty name goes into the map before the search, so a code that is blank or not found
        // keeps it and is not searched again. The reference handed out stays valid while the map
        // grows, because std::map does not move its elements.
        const auto [place, added] = names_.try_emplace(std::string(code.view()));
        if (added && !code.is_blank())
            if (const auto party = db::find_coded(PartyKey::by_code, code))
                place->second = party->name;
        return place->second;
    }

private:
    std::map<std::string, Text<40>> names_;
};

} // namespace

SerialExtractionSettings serial_extraction_settings() {
    SerialExtractionSettings settings;
    // The period is filled in before the preferences are opened: if they cannot be opened, June
    // 2010 is returned with a blank customer and article, and missing_settings then stops the
    // extraction.
    const DayNumber june_first = DTDayFromYMD(2010, 6, 1), june_last = DTDayFromYMD(2010, 6, 30);
    settings.from = june_first;
    settings.to = june_last;
    ResFile prefs;
    if (open_prefs_file(prefs).failed())
        return settings;
    std::string text;
    if (get_pref_string(prefs, pref_string::serial_customer, text).succeeded())
        settings.customer = Text<6>(Text<6>(text).trimmed());
    if (get_pref_string(prefs, pref_string::serial_article, text).succeeded())
        settings.article = Text<16>(Text<16>(text).trimmed());
    settings.from = pref_day(prefs, pref_string::serial_from, june_first);
    settings.to = pref_day(prefs, pref_string::serial_to, june_last);
    (void)RFCloseFile(prefs);
    return settings;
}

std::string serial_extraction_text(const std::vector<SerialLine>& lines) {
    std::string text(title_line);
    for (const SerialLine& line : lines) {
        const std::string fields[] = {
            TXFormat("%d", line.movement),
            std::string(line.delivery_note.view()),
            date_field(line.delivery_note_date),
            std::string(line.invoice.view()),
            date_field(line.invoice_date),
            std::string(line.customer.view()),
            std::string(line.customer_name.view()),
            std::string(line.destination.view()),
            std::string(line.destination_name.view()),
            std::string(line.serial_number.view()),
        };
        // Each field passes through tab_field_text before it is joined, and the tab goes before
        // every field but the first, so no line ends with one.
        for (std::size_t i = 0; i < std::size(fields); ++i)
            text += (i == 0 ? "" : "\t") + tab_field_text(fields[i]);
        // The last line is ended too; an empty list gives the title line alone.
        text += "\r\n";
    }
    return text;
}

// Lines are appended to `lines`, which is not cleared first; after a failure it holds those
// gathered so far.
ErrorCode collect_serial_numbers(const SerialExtractionSettings& settings, std::vector<SerialLine>& lines) {
    PartyNames names;
    db::Scan<DBMVRecord> movements(StockMovementKey::by_date);
    // The scan runs in date order from the first day, which lets the loop stop at the first
    // movement past `settings.to`. Both end days are included.
    movements.from(StockMovementKey::by_date(settings.from));
    while (const DBMVRecord* movement = movements.next()) {
        if (movement->date > settings.to)
            break;
        // Tested before the rows are read, so that other customers' movements cost no further
        // reading.
        if (movement->party != settings.customer)
            continue;
        std::vector<DBRMRow> rows;
        TRY(db::read_rows(rows, movement->head.number.get()));
        for (const DBRMRow& row : rows) {
            if (row.article != settings.article)
                continue;
            // One line is made for each lot tied to the row: a row tied to three lots gives three
            // lines with the same documents and different serial numbers.
            db::Scan<DBRTRow> links(LotMovementRowKey::by_movement, movement->head.number, row.head.number);
            while (const DBRTRow* link = links.next()) {
                DBLORecord lot;
                // A link whose lot does not exist is passed over, while a read that fails ends the
                // whole collection.
                if (TRY_VALUE(db::find(lot, LotKey::by_number, link->lot)) == 0)
                    continue;
                lines.push_back({
                    .movement = movement->head.number.get(),
                    .delivery_note = movement->delivery_note,
                    .delivery_note_date = movement->delivery_note_date,
                    .invoice = movement->invoice,
                    .invoice_date = movement->invoice_date,
                    .customer = movement->party,
                    .customer_name = names(movement->party),
                    .destination = movement->destination,
                    .destination_name = names(movement->destination),
                    .serial_number = lot.identifier,
                });
            }
            // The loop also ends when a read fails, so the status must be asked here; without it a
            // list cut short would pass for a complete one.
            TRY(links.status());
        }
    }
    return movements.status();
}

ErrorCode extract_serial_numbers(const FileSpec& folder) {
    const SerialExtractionSettings settings = serial_extraction_settings();
    if (const std::string missing = missing_settings(settings); !missing.empty()) {
        (void)show_message_box(TXFormat(message_text(msg::serial_extraction_settings_missing), missing), 1,
                               ButtonSet::Error);
        return msg::serial_extraction_settings_missing;
    }
    std::vector<SerialLine> lines;
    if (const ErrorCode collected = collect_serial_numbers(settings, lines); collected.failed()) {
        (void)show_message_by_code(collected);
        return collected;
    }
    // The text is complete in memory before the file is touched, so a failed collection writes
    // nothing.
    const std::string text = serial_extraction_text(lines);
    if (write_whole_file(folder.with_name(serial_extraction_file_name), bytes_of(std::string_view(text))).failed()) {
        (void)show_message_box(
            TXFormat(message_text(msg::serial_extraction_not_written), std::string(serial_extraction_file_name)), 1,
            ButtonSet::Error);
        return msg::serial_extraction_not_written;
    }
    (void)show_message_box(TXFormat(message_text(msg::serial_extraction_written),
                                    std::string(serial_extraction_file_name), static_cast<int>(lines.size())),
                           0, ButtonSet::Information);
    return ok;
}
