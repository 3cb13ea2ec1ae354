// The lists of the lots: all of them in a chosen order, with the extended file that follows each lot's movements to
// their customers and delivery notes; the lots in stock of one article; and one lot's card.
#include "app/exchange/tab_fields.h"
#include "app/fiscal/date_range.h"
#include "app/print/print_front.h"
#include "app/sales/lots_credit/lots_credit.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/text_tools.h"
#include "records/rules/amounts.h"
#include "resources/sales/lot_reports.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <optional>

namespace {

// Prints three reports, two of them sharing one line layout, and can write a tab-separated file
// beside the full list. The full list picks a key for the wanted order, filters lots by article
// and stock mark, and for the file follows movement rows to their movement, customer and delivery
// note. The list for one article starts in the middle of a key and stops at the first code past
// the wanted prefix. The card replays a lot's movements into a running balance. Each report opens
// a ReportPrint, returns early if it did not start, prints the header and then feeds it bands.
constexpr FourCharCode list_code = "LILO"_cc;
constexpr FourCharCode article_list_code = "LILF"_cc;
constexpr FourCharCode card_code = "SCLO"_cc;
constexpr FourCharCode line_band = "ROLT"_cc;

// The order must match the fields that extended_lot_line joins: 21 titles here, 21 values there. A
// column added or moved in one place alone puts the values under the wrong titles.
constexpr const char* extended_titles[] = {
    "Cod. Articolo", "Matricola",       "Numero Documento", "Data",
    "Cod. Cliente",  "Rag. Sociale",    "Indirizzo",        "CAP",
    "Localita'",     "Prov.",           "Telefono",         "Fax",
    "e-mail",        "Cod. Destino",    "Destino",          "Indirizzo dest.",
    "CAP dest.",     "Localita dest.'", "Prov. dest.",      "DFA1",
    "DFTR",
};

// An unset day gives an empty field, so the column stays in place without a made-up date.
std::string date_field(DayNumber day) {
    return day.is_set() ? DTDateToText(day, DateText::Separators | DateText::FullYear) : std::string();
}

template <std::size_t N>
std::string field(const Text<N>& text) {
    return std::string(text.view());
}

std::string joined_line(std::initializer_list<std::string> fields) {
    std::string line;
    // A flag rather than a test for an empty line, because the first field may itself be empty:
    // the fields "" and "B" must give a tab and then B, and testing the line would lose that tab
    // and shift the columns.
    bool first = true;
    for (const std::string& one : fields) {
        line += (first ? "" : "\t") + tab_field_text(one);
        first = false;
    }
    return line + "\r\n";
}

// Shared by the full list and the list for one article, which both print it in the band named by
// line_band.
bands::lilo::Rolt lot_line(const DBLORecord& lot) {
    return {.number = lot.head.number,
            .article = lot.article,
            .identifier = lot.identifier,
            .production = lot.production,
            .expiry = lot.expiry,
            .loaded = lot.loaded,
            .unloaded = lot.unloaded,
            .stock = lot.stock};
}

// Two blank bounds give no text at all. With a lower bound alone, such as A1, the result is
// "Articoli da A1 a ...".
std::string range_text(const Text<16>& from, const Text<16>& to) {
    if (from.is_blank() && to.is_blank())
        return {};
    return TXFormat("Articoli da %s a %s", from.trimmed(), to.is_blank() ? std::string_view("...") : to.trimmed());
}

// Holds what one run needs. The options are kept by reference, so they must outlive the object;
// list_lots builds it and runs it within a single call.
class LotList {
public:
    LotList(const LotListOptions& options, const FileSpec& folder) : options_(options), folder_(folder) {}
    PrintOutcome run(const std::string& tab_separated_file);

private:
    /// The lines of the lot's movement rows in the extended file.
    ErrorCode add_extended_lines(const DBLORecord& lot);
    const DBCFRecord& customer(const Text<6>& code);

    const LotListOptions& options_;
    FileSpec folder_;
    // Engaged when the extended file was asked for, and then holds its whole text, title line
    // first, until the run ends. run tests it to decide whether to follow the movements, and
    // add_extended_lines needs it engaged.
    std::optional<std::string> extended_;
    std::map<std::string, DBCFRecord> customers_;
};

// Reads a customer at most once per run. A blank or unknown code keeps the empty record that
// try_emplace made, so it is not looked up again and its columns come out empty. The reference
// stays valid as the map grows, since std::map does not move its elements.
const DBCFRecord& LotList::customer(const Text<6>& code) {
    const auto [place, added] = customers_.try_emplace(std::string(code.view()));
    if (added && !code.is_blank())
        if (const auto found = db::find_coded(PartyKey::by_code, code))
            place->second = *found;
    return place->second;
}

ErrorCode LotList::add_extended_lines(const DBLORecord& lot) {
    db::Scan<DBRTRow> rows(LotMovementRowKey::by_lot, lot.head.number);
    while (const DBRTRow* row = rows.next()) {
        DBMLRecord movement;
        // A row whose movement is not stored gives no line and the rest go on; a failed read ends
        // the method with its error.
        if (TRY_VALUE(db::find(movement, LotMovementKey::by_number, row->head.master)) == 0)
            continue;
        ExtendedLotLine line{.article = lot.article,
                             .identifier = lot.identifier,
                             .delivery_note = movement.delivery_note,
                             .delivery_note_date = movement.delivery_note_date};
        line.customer = customer(movement.party);
        // A note that is not found is no failure here: the line is still added, with the document
        // left empty. An error in the search does stop the method.
        TRY(find_delivery_note(movement.delivery_note, movement.delivery_note_date, line.document));
        *extended_ += extended_lot_line(line);
    }
    return rows.status();
}

PrintOutcome LotList::run(const std::string& tab_separated_file) {
    ReportPrint print({.report = list_code,
                       .total = db::progress_total(DBLORecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    if (options_.extended_file)
        extended_ = extended_lot_title_line();
    // Taken before the scan, so the file name carries the time the list began and not the time it
    // was written.
    const DateTime started = DTNow();
    bands::lilo::Hdlt header{};
    header.selection = Text<60>(range_text(options_.from_article, options_.to_article));
    print.header(header);
    const bool by_article = options_.order == LotListOrder::Article;
    // The key sets the order of the lines: 1 by internal number, 2 by article, 3 for the remaining
    // order.
    const auto key = options_.order == LotListOrder::InternalNumber ? 1 : by_article ? 2 : 3;
    db::ByteScan scan(DBLORecord::archive_code, key);
    // Starting at the lower bound saves reading the lots before it. This works in article order
    // alone; in the other orders the scan has to begin at the first lot.
    if (by_article && !options_.from_article.is_blank())
        scan.from(LotKey::by_article(options_.from_article));
    DBLORecord lot{};
    std::int32_t counter = 0;
    ErrorCode failure = ok;
    while (scan.next(writable_bytes_of(lot))) {
        // Counted before the filters, because the total given to the print covers the whole
        // archive and not the lots that will be listed.
        print.progress(++counter);
        if (print.cancelled())
            break;
        // In article order, the first code above the upper bound means that the later ones are
        // above it too. In another order, stopping here would lose lots still to come.
        if (by_article && !options_.to_article.is_blank() && options_.to_article < lot.article)
            break;
        if (!within(lot.article, options_.from_article, options_.to_article))
            continue;
        // Stock is judged by the mark and not by the quantity, so a lot whose mark is blank is
        // left out even if its stock is not zero.
        if (!options_.zero_stock && lot.stock_mark.is_blank())
            continue;
        if (!print.band(line_band, lot_line(lot)))
            break;
        if (extended_)
            if (failure = add_extended_lines(lot); failure.failed())
                break;
    }
    // An earlier failure from the extended lines is kept; the scan's own error counts when there
    // is none.
    if (const ErrorCode read = scan.status(); read.failed() && failure.succeeded())
        failure = read;
    if (failure.failed())
        report_error(failure, list_code);
    const PrintOutcome outcome = print.finish();
    // Written in one go after the print has finished, and not at all after a failure. If the
    // writing fails the user gets a message, but the outcome of the print is returned unchanged.
    if (extended_ && failure.succeeded()) {
        const std::string name = extended_lot_file_name(started);
        if (write_whole_file(folder_.with_name(name), bytes_of(std::string_view(*extended_))).failed())
            (void)show_message_box(TXFormat(message_text(msg::extended_lot_file_not_written), name), 1,
                                   ButtonSet::Error);
    }
    return failure.failed() ? PrintOutcome::Failed : outcome;
}

} // namespace

// The name is made of day, month and four-digit year, then the time. For 50829 seconds since
// midnight, 50829 / 3600 gives 14, 847 % 60 gives 7 and 50829 % 60 gives 9, so the name ends in
// _140709.txt.
std::string extended_lot_file_name(DateTime moment) {
    const std::uint32_t seconds = DTMillisToSeconds(moment.time.get());
    const CalendarDate day = calendar_date(moment.day);
    char name[48];
    std::snprintf(name, sizeof name, "lotti_%02d%02d%04d_%02u%02u%02u.txt", day.day, day.month, day.year,
                  seconds / 3600, seconds / 60 % 60, seconds % 60);
    return name;
}

std::string extended_lot_title_line() {
    std::string line;
    for (const char* title : extended_titles)
        line += (line.empty() ? "" : "\t") + std::string(title);
    return line + "\r\n";
}

std::string extended_lot_line(const ExtendedLotLine& line) {
    const DBCFRecord& c = line.customer;
    const DBDFRecord& d = line.document;
    return joined_line({field(line.article),
                        field(line.identifier),
                        field(line.delivery_note),
                        date_field(line.delivery_note_date),
                        field(c.code),
                        field(c.name),
                        field(c.address),
                        field(c.postcode),
                        field(c.town),
                        field(c.province),
                        field(c.telephone),
                        field(c.fax),
                        field(c.email),
                        field(d.destination),
                        field(d.destination_name),
                        field(d.destination_address),
                        field(d.destination_postcode),
                        field(d.destination_town),
                        field(d.destination_province),
                        field(d.reference_1),
                        field(d.traceability)});
}

// Clears the document first, so a false result leaves it empty and not with an earlier note's
// data. False covers a blank number, an unset day, a number that is not a positive integer and a
// note that is not stored; read errors are returned as errors.
ErrorOr<bool> find_delivery_note(const Text<10>& number, DayNumber day, DBDFRecord& document) {
    document = DBDFRecord{};
    const std::string_view digits = number.trimmed();
    if (digits.empty() || !day.is_set())
        return false;
    int used = 0;
    const std::int32_t value = TXParseInteger(digits, &used);
    // The whole text must be digits the parser accepts: "12A" uses 2 of its 3 characters and is
    // refused, instead of being looked up as 12.
    if (used != static_cast<int>(digits.size()) || value <= 0)
        return false;
    db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_date, day, Int32(value));
    // Other kinds of document can share the day and number, so the scan goes on until it meets a
    // delivery note.
    while (const DBDFRecord* found = documents.next())
        if (found->kind.get() == DocumentKind::DeliveryNote) {
            document = *found;
            (void)documents.status();
            return true;
        }
    TRY(documents.status());
    return false;
}

PrintOutcome list_lots(const LotListOptions& options, const FileSpec& folder, const std::string& tab_separated_file) {
    return LotList(options, folder).run(tab_separated_file);
}

PrintOutcome list_article_lots(const Text<16>& article, int significant, const std::string& tab_separated_file) {
    ReportPrint print({.report = article_list_code,
                       .total = 1,
                       .preview_only = tab_separated_file.empty(),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    bands::lilf::Hdlt header{};
    header.selection = Text<60>(TXFormat("Articolo %s", article.trimmed()));
    print.header(header);
    // Clamped to the 16 characters of a code, so substr stays within the text. With 3 significant
    // characters, ABC1 also takes in ABC2, while ABD ends the list. With 0 both prefixes are empty
    // and no code ends it.
    const std::size_t length = static_cast<std::size_t>(std::clamp(significant, 0, 16));
    const std::string_view wanted = article.view().substr(0, length);
    db::Scan<DBLORecord> lots(LotKey::by_stock_mark);
    lots.from(LotKey::by_stock_mark(article, Text<2>("S ")));
    while (const DBLORecord* lot = lots.next()) {
        const std::string_view code = lot->article.view().substr(0, length);
        if (code > wanted)
            break;
        // The key runs on through the marks of the following articles, so lots without stock turn
        // up between those wanted and are passed over, not taken as the end.
        if (lot->stock_mark.view() != "S ")
            continue;
        if (!print.band(line_band, lot_line(*lot)))
            break;
    }
    if (const ErrorCode read = lots.status(); read.failed()) {
        report_error(read, article_list_code);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

PrintOutcome print_lot_card(std::int32_t number, const std::string& tab_separated_file) {
    const CompanyRules rules = company_rules();
    ReportPrint print({.report = card_code,
                       .total = 1,
                       .preview_only = tab_separated_file.empty(),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    bands::sclo::Hscl header{};
    DBLORecord lot;
    // When the lot is not found the header stays empty and the card is still printed.
    if (db::value_or_reported(db::find(lot, LotKey::by_number, Int32(number))) != 0) {
        header.identifier = lot.identifier;
        header.article = lot.article;
        header.stock = lot.stock;
    }
    print.header(header);
    std::map<std::string, Text<30>> names;
    bands::sclo::Fscl totals{};
    db::Scan<DBRTRow> rows(LotMovementRowKey::by_lot, Int32(number));
    bool cancelled = false;
    while (const DBRTRow* row = rows.next()) {
        DBMLRecord movement;
        if (db::value_or_reported(db::find(movement, LotMovementKey::by_number, row->head.master)) == 0)
            break;
        const bool load = movement.direction.get() == LotDirection::In;
        bands::sclo::Rslc line{.number = movement.head.number,
                               .date = movement.date,
                               .delivery_note = movement.delivery_note,
                               .delivery_note_date = movement.delivery_note_date,
                               .invoice = movement.invoice,
                               .party = movement.party};
        // One lookup per party code. A blank or unknown code keeps an empty name; a found one is
        // cut to the 30 characters of the band.
        const auto [name, added] = names.try_emplace(std::string(movement.party.view()));
        if (added && !movement.party.is_blank())
            if (const auto party = db::find_coded(PartyKey::by_code, movement.party))
                name->second = Text<30>(party->name.view().substr(0, 30));
        line.party_name = name->second;
        // The balance moves before it is copied to the line, so each line shows the stock after
        // its own movement. A load of 10 and then an unload of 4 print balances 10 and 6, and the
        // totals end at 10 loaded, 4 unloaded and 6 left.
        if (load) {
            line.loaded = row->quantity;
            add_quantity(rules, row->quantity, totals.balance);
            add_quantity(rules, row->quantity, totals.loaded);
        } else {
            line.unloaded = row->quantity;
            subtract_quantity(rules, row->quantity, totals.balance);
            add_quantity(rules, row->quantity, totals.unloaded);
        }
        line.balance = totals.balance;
        // Loads and unloads have a band each, but the line is filled once as Rslc. The bit_cast
        // requires Rsls to have the same size, and its fields must lie at the same offsets for the
        // values to land where they belong.
        const bool printed =
            load ? print.band("RSLC"_cc, line) : print.band("RSLS"_cc, std::bit_cast<bands::sclo::Rsls>(line));
        if (!printed) {
            cancelled = true;
            break;
        }
    }
    if (const ErrorCode read = rows.status(); read.failed())
        report_error(read, card_code);
    // The totals would cover just part of the movements when a band was refused, so the footer is
    // left out.
    if (cancelled)
        return print.finish_without_footer();
    print.fill("FSCL"_cc, totals);
    return print.finish();
}
