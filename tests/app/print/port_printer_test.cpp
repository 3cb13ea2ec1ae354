/*
 * Checks the two layers beneath a print job: the device definitions, with their character
 * translations and style sequences, and the buffered output that carries bytes to a port. The
 * definitions are read both from the shipped dictionary and from hand-made areas with entries that
 * overrun. The output is tested over a pseudo-terminal pair that can be held or cut, to show when
 * bytes wait, when the user is asked and how an error persists.
 */
#include "app/print/port_printer.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/traps.h"
#include "tests/app/print/port_cable.h"

#include <gmock/gmock.h>

#include <numeric>

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

ByteVector bytes(std::string_view text) { return {text.begin(), text.end()}; }
ByteVector bytes(ByteView view) { return {view.begin(), view.end()}; }
// Takes the first byte only, so the text must not be empty.
std::uint8_t byte(std::string_view windows_1252) { return static_cast<std::uint8_t>(windows_1252[0]); }

TEST(PrintDevices, TheShippedPrintersAndTheLists) {
    ASSERT_OK(open_data_dictionary());
    load_print_devices();
    ASSERT_EQ(print_devices().size(), 2u);
    EXPECT_THAT(popup_list_entries("lprd"_cc), ElementsAre("Testo semplice", "Stampante ESC/P"));
    EXPECT_EQ(find_print_device(2), 2);
    // An unknown id gives -1, while position 3, past the two devices, gives id 1 instead of an
    // error.
    EXPECT_EQ(find_print_device(7), -1);
    EXPECT_EQ(get_print_device_id(2), 2u);
    EXPECT_EQ(get_print_device_id(3), 1u);

    const PrintDevice& plain = print_devices()[0];
    EXPECT_EQ(plain.handshake.get(), DeviceHandshake::Software);
    EXPECT_EQ(bytes(device_character(plain, byte("ù"_w))), bytes("u'"));
    EXPECT_EQ(bytes(device_character(plain, byte("€"_w))), bytes(" ")) << "no translation: a blank";
    EXPECT_TRUE(device_style(plain, PrintStyle::Reset).empty());

    const PrintDevice& escp = print_devices()[1];
    EXPECT_EQ(escp.baud.get(), 9600u);
    EXPECT_EQ(escp.handshake.get(), DeviceHandshake::Hardware);
    EXPECT_EQ(escp.flags.get(), DeviceFlag::FormFeed | DeviceFlag::BlankHighCharacters);
    // Three outcomes in one table: a letter translated to one byte, a capital rewritten as a plain
    // letter and an apostrophe, and characters that pass unchanged, control characters among them.
    const std::pair<std::string_view, std::string_view> characters[] = {
        {"à"_w, "\x85"}, {"é"_w, "\x82"}, {"À"_w, "A'"}, {"a", "a"}, {"\r", "\r"}};
    for (const auto& [character, sent] : characters)
        EXPECT_EQ(device_character(escp, byte(character)), bytes(sent)) << to_utf8(character);
    EXPECT_EQ(bytes(device_style(escp, PrintStyle::Reset)), bytes("\x1b@\x1bt\x01"));
    EXPECT_EQ(bytes(device_style(escp, PrintStyle::MoreCondensed)), bytes("\x1bM\x0f"));
    EXPECT_EQ(bytes(device_style(escp, PrintStyle::BoldOff)), bytes("\x1b"
                                                                    "F"));

    std::vector<std::string> ports;
    // With true the list holds just the serial ports; with false the parallel ones follow them.
    build_port_list(ports, "lpos"_cc, true);
    EXPECT_THAT(ports, ElementsAre("COM1 (seriale)", "COM2 (seriale)"));
    build_port_list(ports, "lprp"_cc, false);
    EXPECT_THAT(popup_list_entries("lprp"_cc),
                ElementsAre("COM1 (seriale)", "COM2 (seriale)", "LPT1 (parallela)", "LPT2 (parallela)"));

    // Freeing the devices must also empty the popup list made from them, or it would offer
    // printers that are gone.
    free_print_devices();
    EXPECT_TRUE(print_devices().empty());
    EXPECT_TRUE(popup_list_entries("lprd"_cc).empty());
    close_data_dictionary();
}

TEST(PrintDevices, ADefinitionOfAnotherSizeStopsTheStart) {
    const FileSpec spec = spec_from_native_path(sandbox_path("devices.tdic").string());
    ASSERT_OK(RFCreate(spec));
    ResFile& dictionary = data_dictionary().file;
    ASSERT_OK(RFOpenFile(dictionary, spec, ResOpen::ReadWrite));
    // A definition is stored as the bytes of a PrintDevice, so its size has to match exactly; 100
    // bytes are too few for the two areas alone.
    ASSERT_OK(RFAddResource(dictionary, print_device_type, 1, ByteVector(100)));
    const std::optional<Raise> raised = ERTry(0, [] { load_print_devices(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->code, ER_BAD_OBJECT);
    EXPECT_TRUE(print_devices().empty());
    ASSERT_OK(RFCloseFile(dictionary));
}

TEST(PrintDevices, ADefinitionIsNeverReadPastItsAreas) {
    // Each entry starts with a length that counts the character and its replacement: 1 leaves
    // nothing to send, 3 leaves two bytes. A length of 0 ends the list.
    PrintDevice device;
    // 'x' has an entry without bytes, 'y' one of two; the entry for 'z' would run past the end of the area.
    const std::uint8_t entries[] = {1, 'x', 3, 'y', 'Y', 'Y'};
    std::ranges::copy(entries, device.translations.begin());
    device.translations[6] = 0;
    EXPECT_TRUE(device_character(device, 'x').empty());
    EXPECT_EQ(device_character(device, 'y'), bytes("YY"));
    // Filled with ones, the area is a chain of two-byte entries, so the search steps 0, 2, 4 and
    // lands exactly on 90. The length of 10 there overruns the area, so the entry is ignored and
    // the character goes out untranslated.
    std::ranges::fill(device.translations, 1);
    device.translations[90] = 10;
    device.translations[91] = 'z';
    EXPECT_EQ(device_character(device, 'z'), bytes("z"));

    // A style's place holds a length, followed by that many bytes. At 94 the one byte is at 95,
    // the last of the area. At 95 nothing can follow the length, and at 90 a length of 6 would
    // reach 96, so both give an empty sequence.
    device.style_at[1] = 94; // the last place where a sequence of one byte fits
    device.sequences[94] = 1;
    device.sequences[95] = 0x1b;
    device.style_at[2] = 95;
    device.style_at[3] = 90;
    device.sequences[90] = 6;
    EXPECT_EQ(bytes(device_style(device, PrintStyle::Reset)), ByteVector{0x1b});
    EXPECT_TRUE(device_style(device, PrintStyle::Normal).empty());
    EXPECT_TRUE(device_style(device, PrintStyle::Condensed).empty());
    EXPECT_TRUE(device_style(device, PrintStyle{16}).empty());
}

// Opens the printer's end directly, without a print job. The software handshake is needed for
// hold_printer to have an effect, as it works by sending XOFF.
class PortPrinter : public testing::Test, public PrinterCable {
protected:
    PortPrinter() {
        EXPECT_OK(AsynSetPortParams(printer.get(), false, {.port_code = 'A'}));
        EXPECT_OK(AsynSetHandshake(printer.get(), Handshake::Software));
        EXPECT_OK(AsynOpenPort(printer.get()));
    }

    std::unique_ptr<PortRecord> printer = AsynNewPort();
    int questions = 0;
};

TEST_F(PortPrinter, EveryByteArrivesInOrder) {
    PortOutput output(*printer, 1s, [] {
        ADD_FAILURE() << "the printer takes everything";
        return false;
    });
    ByteVector sent(1000);
    // The values wrap after 255, so every byte value is sent, zero and the XON and XOFF codes
    // included.
    std::iota(sent.begin(), sent.end(), 0);
    ASSERT_OK(output.send(sent));
    // Whole blocks leave during the send; the remainder waits for the flush.
    EXPECT_EQ(output.pending(), sent.size() % PortOutput::block_size);
    ASSERT_OK(output.flush());
    EXPECT_EQ(received(), std::string(sent.begin(), sent.end()));
}

TEST_F(PortPrinter, ABusyPrinterIsWaitedForUntilTheUserGivesUp) {
    hold_printer();
    // The first time-out is answered with a retry and the second with a cancel, so the send lasts
    // at least 2 × 200 ms.
    PortOutput output(*printer, 200ms, [&] { return ++questions < 2; });

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(output.send(ByteVector(300, 'x')), ER_CANCELLED);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms) << "retry waits a whole time-out again";
    EXPECT_EQ(questions, 2);
    // Cancelling drops what was waiting, and later calls return the same error without trying the
    // port again.
    EXPECT_EQ(output.pending(), 0u);
    EXPECT_EQ(output.send(bytes("more")), ER_CANCELLED);
    EXPECT_EQ(output.flush(), ER_CANCELLED);
    EXPECT_EQ(questions, 2) << "asked once for each time-out, not for each later byte";
}

TEST_F(PortPrinter, AWriteThatFailsIsTheResult) {
    PortOutput output(*printer, 1s, [&] { return ++questions < 2; });
    // Four bytes do not fill a block, so they are only buffered and the send succeeds; the cut
    // cable shows at the flush.
    ASSERT_OK(output.send(bytes("lost")));
    cable.reset();
    const ErrorCode flushed = output.flush();
    EXPECT_TRUE(flushed.failed());
    EXPECT_NE(flushed, ER_CANCELLED);
    EXPECT_EQ(questions, 0);
    // A single byte would normally just be buffered, so getting the flush's error back shows that
    // the output remembers its first failure.
    EXPECT_EQ(output.send(bytes("x")), flushed);
}

} // namespace
