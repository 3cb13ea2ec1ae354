/*
 * Checks small helpers of the archives: record arrays, number and key handling, text logs and
 * files, window placement, and the hand-over of a value to a dialog. The file tests write into the
 * current folder through `here` and read the bytes back through `contents`, so both must agree on
 * that folder. Tests that swap the error reporter put the previous one back, as it would otherwise
 * stay in force for later tests.
 */
#include "app/archives/text_logs.h"
#include "app/archives/utilities.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "records/archive_scope.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <filesystem>
#include <fstream>

namespace {

FileSpec here(std::string_view name) {
    return spec_from_native_path((std::filesystem::current_path() / std::string(name)).string());
}

std::string contents(std::string_view name) {
    // Binary mode keeps each CR LF as written, which the log tests compare; a file that cannot be
    // opened reads as empty text.
    std::ifstream in{std::string(name), std::ios::binary};
    return {std::istreambuf_iterator<char>(in), {}};
}

ListRef list_of(FourCharCode code, std::initializer_list<std::string_view> texts) {
    ListRef list;
    EXPECT_OK(TXListRefNew(list, code, 40, 10));
    // The ids start at 1, so the second text of a list gets id 2, the one that error -2002 finds
    // further down.
    int id = 0;
    for (const std::string_view text : texts)
        EXPECT_OK(TXListRefAdd(list, ResourceId(++id), text));
    return list;
}

TEST(RecordArrays, FindReadAndWriteByPosition) {
    RecordArray array(4, 2);
    EXPECT_EQ(array.append(bytes_of(std::string_view("AB01"))), 1);
    EXPECT_EQ(array.append(bytes_of(std::string_view("CD02"))), 2);
    EXPECT_EQ(array.append(bytes_of(std::string_view("AB03"))), 3);
    EXPECT_TRUE(array.append(bytes_of(std::string_view("AB0"))).failed());
    EXPECT_EQ(array.find(bytes_of(std::string_view("AB"))), 1);
    // The search starts at position 2, so it passes the match at 1 and finds the one at 3; 0 means
    // no match, as positions count from 1.
    EXPECT_EQ(array.find(bytes_of(std::string_view("AB")), 2), 3);
    EXPECT_EQ(array.find(bytes_of(std::string_view("ZZ"))), 0);

    // Dashes show whether a refused read has touched the caller's buffer.
    std::array<std::uint8_t, 4> element{'-', '-', '-', '-'};
    EXPECT_FALSE(array.get(4, element));
    EXPECT_FALSE(array.get(0, element));
    EXPECT_FALSE(array.get(-3, element));
    EXPECT_EQ(text_of(element), "----");
    EXPECT_TRUE(array.set(2, bytes_of(std::string_view("CD09"))));
    EXPECT_FALSE(array.set(0, bytes_of(std::string_view("XX00"))));
    EXPECT_TRUE(array.get(2, element));
    EXPECT_EQ(text_of(element), "CD09");
}

TEST(Helpers, NumbersKeysAndCodes) {
    // The dots count towards the width: 9 characters get 3 blanks in front to fill 12. A width
    // smaller than the text, such as 0, cuts nothing.
    EXPECT_EQ(format_int_grouped(1234567, 12), "   1.234.567");
    EXPECT_EQ(format_int_grouped(123, 12), "         123");
    EXPECT_EQ(format_int_grouped(-1234, 0), "-1.234");
    // Bits count from 1: 0x28 is 101000 in binary, and its lowest set bit is the fourth.
    EXPECT_EQ(get_lowest_bit_number(0x28), 4);
    EXPECT_EQ(get_lowest_bit_number(0x8000), 16);
    // The size includes the closing zero: AB needs 3 bytes, and with 2 the answer is no text
    // rather than a cut one.
    EXPECT_EQ(copy_trimmed_to_cstr("AB  ", 3), "AB");
    EXPECT_EQ(copy_trimmed_to_cstr("AB  ", 2), std::nullopt);
    EXPECT_EQ(copy_trimmed_to_cstr("    ", 9), std::nullopt);

    EXPECT_TRUE(is_cancel_key(27));
    EXPECT_TRUE(is_cancel_key(key_word::ctrl | 'w'));
    EXPECT_FALSE(is_cancel_key('w'));
    EXPECT_EQ(get_ctrl_updown_key(key_word::ctrl | 31), 31);
    EXPECT_EQ(get_ctrl_updown_key(key_word::shift | 31), std::nullopt);
    EXPECT_EQ(get_shift_updown_key(key_word::shift | 30), 30);
    EXPECT_EQ(get_ctrl_digit_key(key_word::ctrl | '6'), 6);
    EXPECT_EQ(get_ctrl_digit_key(key_word::ctrl | '7'), std::nullopt);

    EXPECT_TRUE(is_archive_yearless("DBCF"_cc));
    EXPECT_FALSE(is_archive_yearless("DBMV"_cc));
}

TEST(TextLogs, LinesEndWithCrLfAndAnEmptyLogLeavesNoFile) {
    auto log = create_text_log(here("esito.txt"));
    ASSERT_OK(write_log_line(*log, "Articolo VITE importato"));
    ASSERT_OK(write_log_line(*log, "Fine"));
    EXPECT_EQ(log->lines, 2);
    ASSERT_OK(close_text_log(std::move(log)));
    EXPECT_EQ(contents("esito.txt"), "Articolo VITE importato\r\nFine\r\n");

    ASSERT_OK(close_text_log(create_text_log(here("vuoto.txt"))));
    EXPECT_FALSE(std::filesystem::exists("vuoto.txt"));
}

TEST(TextLogs, ALogThatDidNotOpenAnswersEveryWrite) {
    std::vector<ErrorCode> reported;
    // The reporter is swapped only while the log is created and put back before the first ASSERT,
    // which could leave the test with the lambda still pointing at the local vector.
    const ErrorReporter before =
        set_error_reporter([&](ErrorCode code, FourCharCode, std::string_view, Severity) { reported.push_back(code); });
    auto log = create_text_log(here("manca/esito.txt"));
    set_error_reporter(before);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(write_log_line(*log, "riga").failed());
    EXPECT_EQ(log->lines, 0);
    EXPECT_TRUE(close_text_log(std::move(log)).failed());
}

TEST(TextLogs, ErrorTextsAndLines) {
    const ListRef errors = list_of("FMER"_cc, {"uno", "due"});
    const ListRef warnings = list_of("FMWA"_cc, {"attenzione"});
    EXPECT_EQ(get_error_text(-2002, warnings, errors), "due");
    EXPECT_EQ(get_error_text(-4001, warnings, errors), "attenzione");
    EXPECT_EQ(get_error_text(-2009, warnings, errors), std::nullopt);
    // The low two bytes of the code are letters: 'M' and 'G' give 0xFFFE4D47, and the text shows
    // them after XX.
    EXPECT_EQ(get_error_text(static_cast<std::int32_t>(0xFFFE0000 | 'M' << 8 | 'G'), warnings, errors),
              "Codice non trovato archivio/tabella XXMG");

    auto log = create_text_log(here("errori.txt"));
    ASSERT_OK(write_archive_error_line(*log, -2002, "DBMG"_cc, warnings, errors));
    ASSERT_OK(close_text_log(std::move(log)));
    EXPECT_EQ(contents("errori.txt"), "// Archivio: DBMG errore = -2002 Local OS ** err = -2002 **\r\n// due\r\n");
}

TEST(TextFiles, NumbersDatesAndTheOldFolder) {
    EXPECT_EQ(format_iso_date(DTDayFromYMD(2026, 3, 10)), "2026-03-10");
    {
        FileHandle file = FACreateAndOpen(here("numeri.txt"), FileMode::Open);
        ASSERT_TRUE(file);
        ASSERT_OK(write_decimal_dot(file, 1234.5_dec));
        ASSERT_OK(write_text(file, " "));
        ASSERT_OK(write_bigint_text(file, bytes_of(Int32(-42))));
        ASSERT_OK(write_bytes_line(file, bytes_of(std::string_view(" fine")), true, "TEST"_cc));
        ASSERT_OK(FACloseFile(file));
    }
    EXPECT_EQ(contents("numeri.txt"), "1234.5 -42 fine\r\n");

    // The stopped clock fixes the prefix: 10/03/26 and 09:05:07 become 100326090507. A second move
    // of the same name then meets an existing file and must fail, leaving the first one's text in
    // place.
    const FixedClock clock({2026, 3, 10}, 9, 5, 7);
    ASSERT_OK(move_file_to_old_folder(here("numeri.txt")));
    EXPECT_TRUE(std::filesystem::exists("Old/100326090507numeri.txt"));
    std::ofstream("numeri.txt") << "di nuovo";
    EXPECT_TRUE(move_file_to_old_folder(here("numeri.txt")).failed());
    EXPECT_EQ(contents("Old/100326090507numeri.txt"), "1234.5 -42 fine\r\n");
}

} // namespace

#include "app/archives/layout_windows.h"

namespace {

TEST(LayoutWindows, AWindowReturnsToItsPlaceWhileItCanBeReached) {
    const Rect desk{0, 0, 1366, 768};
    const Rect natural = Rect::at({0, 0}, {400, 300});
    // A 0 asks for centring along that axis: (1366 - 400) / 2 = 483 across, and (768 - 300) / 2 =
    // 234 down.
    EXPECT_EQ(center_window_rect(natural, desk, 80, 0), Rect::at({483, 80}, {400, 300}));
    EXPECT_EQ(center_window_rect(natural, desk, 0, 10), Rect::at({10, 234}, {400, 300}));
    // Centring 2000 on 1366 would give a negative left edge, so the window keeps its own 5.
    EXPECT_EQ(center_window_rect(Rect::at({5, 5}, {2000, 300}), desk, 80, 0), Rect::at({5, 80}, {2000, 300}));

    const Rect saved = Rect::at({100, 100}, {400, 300});
    EXPECT_EQ(place_layout_window(natural, saved, desk), saved);
    // A top of 30 and a left edge 3 short of the desk's right side are both refused, with the same
    // result as no saved place.
    EXPECT_EQ(place_layout_window(natural, Rect::at({100, 30}, {400, 300}), desk), Rect::at({483, 80}, {400, 300}));
    EXPECT_EQ(place_layout_window(natural, Rect::at({1363, 100}, {400, 300}), desk), Rect::at({483, 80}, {400, 300}));
    EXPECT_EQ(place_layout_window(natural, std::nullopt, desk), Rect::at({483, 80}, {400, 300}));
}

TEST(LayoutWindows, AHandOverReachesOnlyTheWindowThatTheCallOpens) {
    DialogHandOver<std::string> hand_over;
    std::optional<std::string> kept;
    // The value is on offer only while the callback runs, and the first take empties it; the
    // second must leave `kept` as it is.
    const int opened = hand_over.hand("IT60X0542811101000000123456", [&] {
        hand_over.take(kept);
        // The window's later events keep what its first one took.
        hand_over.take(kept);
        return 7;
    });
    EXPECT_EQ(opened, 7);
    EXPECT_EQ(kept, "IT60X0542811101000000123456");

    // A window that was open already takes nothing: what it was handed goes with the call, and no later window finds
    // it.
    EXPECT_EQ(hand_over.hand("B", [] { return -1; }), -1);
    EXPECT_EQ(hand_over.take(), std::nullopt);
    EXPECT_EQ(hand_over.hand("C", [&] { return hand_over.take(); }), "C");
}

} // namespace

#include "app/archives/program_helpers.h"
#include "database/errors.h"
#include "framework/runtime/tasks/ticks.h"
#include "records/stored_types.h"

namespace {

TEST(ProgramHelpers, TypedTextsTakeTheStoredFormOfTheField) {
    // One buffer serves all fields: each value lands at its start, whatever the field's offset of
    // 26, so a check must follow its own conversion.
    std::array<std::uint8_t, 8> target{};
    const FormField code{.id = "CFCO"_cc, .type = FieldType::Text, .size = 4, .offset = 26};
    EXPECT_EQ(convert_text_to_field("C00001", target, code), 4);
    EXPECT_EQ(text_of(target).substr(0, 4), "C000");

    const FormField day{.id = "MVDT"_cc, .type = FieldType::Date, .size = 2, .offset = 26};
    EXPECT_EQ(convert_text_to_field("10/03/2026", target, day), 2);
    EXPECT_EQ(record_in<DayNumber>(target), DTDayFromYMD(2026, 3, 10));

    const FormField amount{.id = "IMPO"_cc, .type = FieldType::Decimal, .size = 8, .offset = 26};
    EXPECT_EQ(convert_text_to_field("12,50", target, amount), 8);
    EXPECT_EQ(record_in<Amount>(target), 12.5_dec);

    const FormField time{.id = "SNOR"_cc, .type = FieldType::Time, .size = 4, .offset = 26};
    EXPECT_EQ(convert_text_to_field("09:00", target, time), 5);
}

TEST(ProgramHelpers, ReportsAndWaits) {
    std::vector<FourCharCode> tags;
    const ErrorReporter before =
        set_error_reporter([&](ErrorCode, FourCharCode tag, std::string_view, Severity) { tags.push_back(tag); });
    // Two of these four calls stay silent; the exact list of tags proves it.
    report_scan_error(ER_END_OF_SCAN);
    report_scan_error(ok);
    report_scan_error(ER_NO_KEY);
    report_error_some(-2004);
    set_error_reporter(before);
    EXPECT_EQ(tags, (std::vector{"ENDS"_cc, "SOME"_cc}));

    const ManualTicks ticks;
    const Ticks start = SHTickCount();
    wait_ticks(30);
    // A lower bound, as a wait may run longer.
    EXPECT_GE(SHTickCount() - start, 30u);
    EXPECT_EQ(int_to_text(-125), "-125");
}

} // namespace
