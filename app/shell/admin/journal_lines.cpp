/*
 * Turns one journal entry into one readable line. The event number chooses the form: an action on
 * a record, a workstation that starts or closes, or, for whatever is left, a procedure. A record's
 * line ends with its key, which is cut out of the entry's 48 summary bytes by a table that says,
 * for each archive, which fields lie where. The names come from the caller's lookups, and raw
 * values stand in when a name is not found. The append functions are shared by these forms and can
 * be called on their own.
 */
#include "app/shell/admin/journal_lines.h"

#include "database/qrm.h"
#include "framework/runtime/text_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace {

/// Offsets in the key summary count from the entry's start, as the database side lays them out: the summary begins at
/// 34, and the record's code, at its offset 26, lies at 60.
constexpr std::size_t summary_offset = offsetof(LGLGRecord, summary);

// Reads fields out of the summary bytes by their offset in the whole entry. It keeps a reference
// and hands out views into the entry, so the entry must outlive both.
class Summary {
public:
    explicit Summary(const LGLGRecord& entry) : bytes_(entry.summary) {}

    std::span<const std::uint8_t> at(std::size_t entry_offset, std::size_t size) const {
        // Entry offset 60 becomes 26 here. An offset below 34 wraps round to a huge number, so the
        // one test below refuses offsets on either side. A field that runs over the end is
        // shortened: 10 bytes asked for at 76 start at 42 and give 6.
        const std::size_t offset = entry_offset - summary_offset;
        if (offset >= bytes_.size())
            return {};
        return std::span(bytes_).subspan(offset, std::min(size, bytes_.size() - offset));
    }
    std::int32_t number(std::size_t entry_offset) const { return integer<std::int32_t>(entry_offset); }
    std::int16_t short_number(std::size_t entry_offset) const { return integer<std::int16_t>(entry_offset); }
    std::string_view text(std::size_t entry_offset, std::size_t size) const {
        const auto bytes = at(entry_offset, size);
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

private:
    // The record's bytes are little-endian, as every stored number.
    template <class T>
    T integer(std::size_t entry_offset) const {
        // Bytes beyond the summary count as zero, since the loop runs over those that exist. The
        // value is put together unsigned and then narrowed: the bytes 34 12 (hex) give 0x1234, and
        // FF FF read as a short gives -1. T can have at most four bytes, the width of the value.
        const auto bytes = at(entry_offset, sizeof(T));
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
        return static_cast<T>(value);
    }

    const std::array<std::uint8_t, 48>& bytes_;
};

void separate(std::string& line, bool separated) {
    if (separated)
        line += " - ";
}

enum class Piece { Number, Short, Date, Time, Text, Decimal };

// The size is read for decimals as well as for texts; the other kinds have a width fixed by their
// type.
struct SummaryPiece {
    Piece kind;
    std::size_t offset;
    std::size_t size = 0; ///< of a text
};

struct ArchiveSummary {
    FourCharCode archive;
    std::vector<SummaryPiece> pieces;
    bool joined = false; ///< the pieces follow one another with no separator
};

using enum Piece;

/// What each archive's entries show of the record: its number, and the fields of its key.
const std::vector<ArchiveSummary>& archive_summaries() {
    static const std::vector<ArchiveSummary> summaries{
        {"TBNO"_cc, {{Number, 34}, {Short, 60}, {Number, 62}, {Number, 66}, {Short, 70}, {Text, 72, 8}}, true},
        {"TBPI"_cc, {{Text, 60, 2}, {Text, 62, 4}}},
        {"TBIC"_cc, {{Text, 60, 4}, {Decimal, 64, 8}}},
        {"TBXF"_cc, {}},
        {"DBSN"_cc, {{Number, 34}, {Short, 60}, {Short, 62}, {Short, 64}, {Date, 66}, {Time, 68}}},
        {"DBPR"_cc, {{Number, 34}, {Text, 60, 4}, {Short, 64}, {Text, 66, 4}, {Date, 76}}},
        {"DBPM"_cc, {{Number, 34}, {Short, 60}, {Number, 62}}},
        {"DBPN"_cc, {{Number, 34}, {Date, 62}, {Text, 68, 10}}},
        {"DBPA"_cc, {{Number, 34}, {Text, 60, 6}, {Text, 66, 2}, {Text, 68, 10}}},
        {"DBOR"_cc, {{Number, 34}, {Text, 62, 2}, {Number, 64}, {Text, 68, 2}, {Date, 70}, {Text, 72, 6}}},
        {"DBMV"_cc, {{Number, 34}, {Date, 60}, {Text, 62, 4}, {Text, 66, 10}, {Date, 76}}},
        {"DBFD"_cc, {{Number, 34}, {Text, 60, 6}, {Text, 66, 2}, {Text, 68, 10}, {Date, 78}}},
        {"DBLI"_cc, {{Short, 60}, {Text, 62, 10}, {Text, 72, 8}}},
        {"DBEF"_cc, {{Number, 34}, {Date, 60}}},
        {"DBDF"_cc, {{Number, 34}, {Text, 60, 2}, {Number, 64}, {Text, 68, 2}, {Date, 70}}},
        {"DBCS"_cc, {{Number, 34}, {Text, 60, 6}, {Text, 66, 6}, {Short, 70}}},
        {"DBAQ"_cc, {{Number, 34}, {Text, 60, 2}, {Number, 62}, {Text, 66, 2}, {Date, 68}, {Text, 70, 6}}},
        {"DBCE"_cc, {{Number, 34}, {Text, 60, 16}}},
    };
    return summaries;
}

const ArchiveSummary& summary_of(FourCharCode archive) {
    // An archive not in the table shows 22 characters from offset 60, which is everything from
    // there to the end of the summary: 60 + 22 = 34 + 48.
    static const ArchiveSummary any_other{FourCharCode::None, {{Text, 60, 22}}};
    for (const ArchiveSummary& summary : archive_summaries())
        if (summary.archive == archive)
            return summary;
    return any_other;
}

// For DBEF, record 12 and a day of 5 March 2021 give "12 - 050321". For TBNO, whose pieces are
// joined, a number 12 followed by a short 3 gives "123".
std::string key_summary(const LGLGRecord& entry, FourCharCode archive) {
    const Summary bytes(entry);
    const ArchiveSummary& summary = summary_of(archive);
    std::string text;
    bool separated = false;
    for (const SummaryPiece& piece : summary.pieces) {
        switch (piece.kind) {
            case Number: append_journal_number(text, bytes.number(piece.offset), separated); break;
            case Short: append_journal_number(text, bytes.short_number(piece.offset), separated); break;
            case Date:
                // The day is stored unsigned but read as a signed short: day 40000 comes out as
                // -25536, and the cast to 16 unsigned bits makes it 40000 again.
                append_journal_date(text, DayNumber(static_cast<std::uint16_t>(bytes.short_number(piece.offset))),
                                    separated);
                break;
            case Time:
                append_journal_time(text, static_cast<std::uint32_t>(bytes.number(piece.offset)), separated);
                break;
            case Text: append_journal_text(text, bytes.text(piece.offset, piece.size), separated); break;
            case Decimal: {
                const auto value = bytes.at(piece.offset, piece.size);
                // A DecimalView is built only on a size that it accepts; otherwise the piece is
                // left out and the line goes on.
                if (DecimalView::is_valid_size(value.size()))
                    append_journal_decimal(text, DecimalView(ByteView(value.data(), value.size())), separated);
                break;
            }
        }
        // False until the first piece is done, so a line never begins with a separator.
        separated = !summary.joined;
    }
    return text;
}

// No value means that the event is not an action on a record, and format_journal_entry goes on to
// the other forms. The verbs are all padded to nine characters, so what follows them lines up.
std::optional<std::string_view> record_verb(std::int32_t event) {
    switch (event) {
        case 2:
        case 8: return "Aggiungi ";
        case 4:
        case 10: return "Modifica ";
        case 5:
        case 11: return "Cancella ";
        case 42:
        case 43: return "Elimina  ";
        default: return std::nullopt;
    }
}

constexpr std::int32_t workstation_start = 38;
constexpr std::int32_t workstation_close = 39;
constexpr std::uint32_t batch_start = 0x10000000;
constexpr std::uint32_t batch_ended_well = 0x20000000;

/// A code word as its four characters; its zero bytes, as in a word that holds only phase bits, are blanks.
std::string four_characters(std::uint32_t value) {
    std::string code = code_to_text(static_cast<FourCharCode>(value));
    // This must come before append_journal_text, which would turn the zero bytes into points.
    std::ranges::replace(code, '\0', ' ');
    std::string text;
    append_journal_text(text, code, false);
    return text;
}

std::string record_line(const LGLGRecord& entry, std::string_view verb, const JournalNames& names) {
    std::string line(verb);
    const std::int32_t event = entry.event.get();
    if (event == 5 || event == 11) {
        // Deletes of a batch say where in the batch they came.
        const std::int32_t batch = entry.parameters[1].get();
        // The unsigned copy serves the mask tests, while the sign of the original tells an
        // interrupted batch. The three tests are independent, so a value with several of these
        // bits prints several phrases.
        const auto bits = static_cast<std::uint32_t>(batch);
        if (bits & batch_start)
            line += "Batch Partenza ";
        if (bits & batch_ended_well)
            line += "Batch Terminata a Buon Fine ";
        if (batch < 0)
            line += "Batch Interrotta ";
    }
    const auto archive = static_cast<FourCharCode>(entry.code.get());
    // A lookup may be left empty in JournalNames, and calling an empty std::function throws, hence
    // the test. Without a title, 32 question marks take its place.
    std::optional<std::string> title = names.archive ? names.archive(archive) : std::nullopt;
    line += TXFormat("*%s* rec#%8.8ld %s [%s...]", four_characters(code_value(archive)), entry.parameters[0].get(),
                     title ? *title : std::string(32, '?'), key_summary(entry, archive));
    return line;
}

std::string procedure_line(const LGLGRecord& entry, const JournalNames& names) {
    const std::int32_t event = entry.event.get();
    const std::uint32_t code = entry.code.get();
    const std::int32_t first = entry.parameters[0].get();
    const std::int32_t second = entry.parameters[1].get();
    const std::int32_t third = entry.parameters[2].get();
    // For a procedure the event number is itself a four-character code, used both to look up the
    // name and to choose the form of the line.
    const auto procedure = static_cast<FourCharCode>(event);
    const std::optional<std::string> text = names.event ? names.event(procedure) : std::nullopt;
    // With no name for the event, the line gives every value raw and returns here; the phase is
    // then not spelled out, but its bits can be read in the hexadecimal code.
    if (!text)
        return TXFormat("Azione %5.5ld [%s] Param: %8.8lx [%s] - %8.8lx [%ld] - %8.8lx [%ld] - %8.8lx [%ld]", event,
                        four_characters(static_cast<std::uint32_t>(event)), code, four_characters(code), first, first,
                        second, second, third, third);
    std::string line;
    const auto day = [](std::int32_t value) { return TXFormat("%D", DayNumber(static_cast<std::uint16_t>(value))); };
    // For these procedures the parameters are days, so they print as dates and not as numbers.
    // CLIB and RIPS use the first; GEPN uses the first as the closing day and the second as the
    // opening one.
    if (procedure == "CLIB"_cc || procedure == "RIPS"_cc)
        line = TXFormat("%s  sino alla data %s - ", *text, day(first));
    else if (procedure == "GEPN"_cc)
        line = TXFormat("%s  chiusura %s  apertura %s - ", *text, day(first), day(second));
    else
        line = TXFormat("%s Param: %8.8lx [%s] - %8.8lx [%ld] - %8.8lx [%ld] - %8.8lx [%ld]", *text, code,
                        four_characters(code), first, first, second, second, third, third);
    // The code word carries the phase as separate bits, each tested on its own, so a start that is
    // also definitive ends in "Partenza DEFINITIVA".
    if (code & journal_start)
        line += "Partenza";
    if (code & journal_end)
        line += "Fine";
    if (code & journal_definitive)
        line += " DEFINITIVA";
    if (code & journal_generation)
        line += " + GENERAZ.";
    return line;
}

} // namespace

void append_journal_number(std::string& line, std::int32_t value, bool separated) {
    separate(line, separated);
    line += TXFormat("%ld", value);
}

void append_journal_date(std::string& line, DayNumber day, bool separated) {
    separate(line, separated);
    line += TXFormat("%#D", day);
}

void append_journal_time(std::string& line, std::uint32_t time, bool separated) {
    separate(line, separated);
    line += TXFormat("%+T", time);
}

void append_journal_text(std::string& line, std::string_view text, bool separated) {
    separate(line, separated);
    for (const char character : text)
        line += static_cast<unsigned char>(character) < 0x20 || character == 0x7F ? '.' : character;
}

void append_journal_decimal(std::string& line, DecimalView value, bool separated) {
    separate(line, separated);
    line += TXFormat("%F", value);
}

std::string format_journal_entry(const LGLGRecord& entry, const JournalNames& names) {
    const std::int32_t event = entry.event.get();
    if (const std::optional<std::string_view> verb = record_verb(event))
        return record_line(entry, *verb, names);
    if (event == workstation_start) {
        // In this event the summary bytes hold the workstation's name, not a key. The name ends at
        // the first zero byte; with none, find gives npos and all 48 characters are taken.
        const std::string_view name(reinterpret_cast<const char*>(entry.summary.data()), entry.summary.size());
        std::string shown;
        append_journal_text(shown, name.substr(0, name.find('\0')), false);
        return TXFormat("Partenza della Postazione %s  [%8.8lx]", shown,
                        static_cast<std::uint32_t>(entry.parameters[0].get()));
    }
    if (event == workstation_close)
        return "Chiusura della Postazione";
    return procedure_line(entry, names);
}
