// The lines of the activity journal, from entries made by hand, and the flag of a workstation in its list.
#include "app/shell/admin/admin.h"
#include "app/shell/admin/journal_lines.h"
#include "database/client_records.h"
#include "framework/runtime/dates.h"
#include "tests/support/testing.h"

#include <cstring>
#include <map>

namespace {

// Both lookups answer from a small fixed table and return an empty optional for a tag that is not
// in it. The tests for unknown archives and unknown events rely on this, so "XX\x01Z" and "ZZZZ"
// must stay out of the tables.
const JournalNames names{.archive = [](FourCharCode archive) -> std::optional<std::string> {
                             static const std::map<FourCharCode, std::string> titles{{"DBCF"_cc, "Clienti-Fornitori"},
                                                                                     {"DBSN"_cc, "Scontrini"}};
                             const auto found = titles.find(archive);
                             return found == titles.end() ? std::nullopt : std::optional(found->second);
                         },
                         .event = [](FourCharCode event) -> std::optional<std::string> {
                             static const std::map<FourCharCode, std::string> texts{{"VERS"_cc, "Verifica dei Saldi"},
                                                                                    {"RIPS"_cc, "Ripresa dei Saldi"},
                                                                                    {"GEPN"_cc, "Chiusura"}};
                             const auto found = texts.find(event);
                             return found == texts.end() ? std::nullopt : std::optional(found->second);
                         }};

/// A record event on a customer, whose record begins with its number and has its code at 26.
LGLGRecord customer_event(std::int32_t event, std::string_view code) {
    LGLGRecord entry;
    entry.event = event;
    entry.code = code_value("DBCF"_cc);
    entry.parameters[0] = 12;
    entry.summary[0] = 12;
    // The code field takes bytes 26 to 47, 22 in all. The code must not be longer than that,
    // because the unsigned subtraction in the fill below would wrap to a huge length. "C00001"
    // leaves 22 - 6 = 16 blanks, the number the expected lines spell out.
    std::memcpy(entry.summary.data() + 26, code.data(), code.size());
    std::memset(entry.summary.data() + 26 + code.size(), ' ', 22 - code.size());
    return entry;
}

// For a procedure the event number is itself a four-character tag, while the code carries phase
// flags in its high bits.
LGLGRecord procedure_event(FourCharCode event, std::uint32_t code, std::int32_t first, std::int32_t second = 0,
                           std::int32_t third = 0) {
    LGLGRecord entry;
    entry.event = static_cast<std::int32_t>(code_value(event));
    entry.code = code;
    entry.parameters = {first, second, third};
    return entry;
}

// Events 8 and 2 share one verb. "Elimina" is a letter shorter than the other verbs and gets an
// extra blank, so the archive tag starts in the same column on each line.
TEST(JournalLines, RecordEventsNameTheVerbTheArchiveAndTheRecordsCode) {
    const std::string blanks(16, ' ');
    struct Case {
        std::int32_t event;
        std::string expected;
    } cases[] = {
        {8, "Aggiungi *DBCF* rec#00000012 Clienti-Fornitori [C00001" + blanks + "...]"},
        {2, "Aggiungi *DBCF* rec#00000012 Clienti-Fornitori [C00001" + blanks + "...]"},
        {10, "Modifica *DBCF* rec#00000012 Clienti-Fornitori [C00001" + blanks + "...]"},
        {11, "Cancella *DBCF* rec#00000012 Clienti-Fornitori [C00001" + blanks + "...]"},
        {42, "Elimina  *DBCF* rec#00000012 Clienti-Fornitori [C00001" + blanks + "...]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_journal_entry(customer_event(c.event, "C00001"), names), c.expected) << c.event;
}

TEST(JournalLines, ADeleteOfABatchGivesItsThreeTextsInOrder) {
    LGLGRecord entry = customer_event(5, "C00001");
    // All three flags are set together, so the expected text fixes the order of the words as well
    // as their presence. The combined value 0xB0000000 does not fit a positive int32, hence the
    // cast that keeps its bits.
    entry.parameters[1] = static_cast<std::int32_t>(0x80000000u | 0x10000000u | 0x20000000u);
    EXPECT_EQ(format_journal_entry(entry, names).substr(0, 74),
              "Cancella Batch Partenza Batch Terminata a Buon Fine Batch Interrotta *DBCF");
}

TEST(JournalLines, AnUnknownArchiveAndBytesThatDoNotPrintStillGiveALine) {
    LGLGRecord entry = customer_event(8, "AB");
    entry.code = code_value("XX\x01Z"_cc);
    // This overwrites the "B" at byte 27. The line break must come out as a dot, as the \x01 in
    // the archive tag does, so the entry stays on one line. The missing title becomes 32 question
    // marks.
    entry.summary[27] = '\n';
    EXPECT_EQ(format_journal_entry(entry, names),
              "Aggiungi *XX.Z* rec#00000012 " + std::string(32, '?') + " [A." + std::string(20, ' ') + "...]");
}

TEST(JournalLines, ATillReceiptShowsItsNumbersDayAndTime) {
    LGLGRecord entry;
    entry.event = 10;
    entry.code = code_value("DBSN"_cc);
    entry.parameters[0] = 3;
    // Offsets count from 34 bytes before the summary, so 60 lands on summary[26], and an offset
    // below 34 would wrap. The low byte goes first.
    const auto put16 = [&](std::size_t offset, std::uint16_t value) {
        entry.summary[offset - 34] = static_cast<std::uint8_t>(value);
        entry.summary[offset - 33] = static_cast<std::uint8_t>(value >> 8);
    };
    entry.summary[0] = 3;
    put16(60, 1);
    put16(62, 2);
    // Stored as 0xFFFF and expected back as -1, so the formatter has to read this field as signed.
    put16(64, static_cast<std::uint16_t>(-1));
    put16(66, DTDayFromYMD(2025, 3, 14).value());
    const std::uint32_t time = DTMillisFromHMS(9, 5, 7);
    for (std::size_t i = 0; i < 4; ++i)
        entry.summary[68 - 34 + i] = static_cast<std::uint8_t>(time >> (8 * i));
    EXPECT_EQ(format_journal_entry(entry, names),
              "Modifica *DBSN* rec#00000003 Scontrini [3 - 1 - 2 - -1 - 140325 - 09:05:07...]");
}

TEST(JournalLines, WorkstationsComeAndGo) {
    LGLGRecord start;
    start.event = 38;
    start.parameters[0] = 0x1c;
    std::memcpy(start.summary.data(), "cassa-2\0", 8);
    EXPECT_EQ(format_journal_entry(start, names), "Partenza della Postazione cassa-2  [0000001c]");
    // Only the event is set here, and the line then ends after its text, with neither a name nor a
    // bracketed number.
    LGLGRecord close;
    close.event = 39;
    EXPECT_EQ(format_journal_entry(close, names), "Chiusura della Postazione");
}

// The first bracket shows the code's four bytes as characters, highest first: 0x24000000 gives "$"
// and three blanks, while 0x18 does not print and gives a dot. Each parameter appears in
// hexadecimal and as a signed decimal. The RIPS and GEPN lines show dates in place of this dump.
TEST(JournalLines, ProceduresGiveTheirTextParametersAndPhase) {
    // Two adjacent days across a year's end differ in day, month and year, so swapped closing and
    // opening dates would show.
    const DayNumber day = DTDayFromYMD(2024, 12, 31);
    const DayNumber next = DTDayFromYMD(2025, 1, 1);
    struct Case {
        LGLGRecord entry;
        std::string expected;
    } cases[] = {
        {procedure_event("VERS"_cc, 0x10000000 | 0x08000000, -1),
         "Verifica dei Saldi Param: 18000000 [.   ] - ffffffff [-1] - 00000000 [0] - 00000000 [0]Partenza DEFINITIVA"},
        {procedure_event("VERS"_cc, 0x20000000 | 0x04000000, 5, 0, 7),
         "Verifica dei Saldi Param: 24000000 [$   ] - 00000005 [5] - 00000000 [0] - 00000007 [7]Fine + GENERAZ."},
        {procedure_event("RIPS"_cc, 0x10000000, day.value()), "Ripresa dei Saldi  sino alla data 31/12/24 - Partenza"},
        {procedure_event("GEPN"_cc, 0x20000000, day.value(), next.value()),
         "Chiusura  chiusura 31/12/24  apertura 01/01/25 - Fine"},
        // No text: the raw line, and no phase words.
        {procedure_event("ZZZZ"_cc, 0x10000000 | code_value("ABCD"_cc), 1, 2, 3),
         "Azione 1515870810 [ZZZZ] Param: 51424344 [QBCD] - 00000001 [1] - 00000002 [2] - 00000003 [3]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_journal_entry(c.entry, names), c.expected) << c.expected;
}

// Flag 2 gives "%", flag 1 overrides it with "!", and a missing flag 8 overrides both with "?". So
// 8 | 2 | 1 ends as "!", but 1 | 2 ends as "?".
TEST(WorkstationsList, TheFlagCharacterFollowsTheLastRuleThatHolds) {
    struct Case {
        std::uint32_t flags;
        char expected;
    } cases[] = {{8, ' '}, {8 | 2, '%'}, {8 | 1, '!'}, {8 | 2 | 1, '!'}, {0, '?'}, {1 | 2, '?'}};
    for (const Case& c : cases)
        EXPECT_EQ(workstation_flag_character(c.flags), c.expected) << c.flags;
}

} // namespace
