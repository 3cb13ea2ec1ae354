/*
 * Drives two port interfaces against each other over a pair of pseudo-terminals that socat joins.
 * A settings file maps port names to files in the sandbox; the fixture opens one end as a
 * SerialPort and the other as a PortRecord. What a test sends on one side it reads on the other,
 * waiting where the bytes need time to cross.
 */
#include "framework/comm/ports/serial_port.h"
#include "framework/comm/ports/simple_port.h"
#include "framework/runtime/system_error.h"
#include "tests/framework/comm/background_program.h"

#include <numeric>

using namespace std::chrono_literals;

namespace {

/// COM1 and COM2 are the two ends of one cable; LPT1 and COM3 are plain files.
class Ports : public testing::Test {
protected:
    Ports() {
        write_file("printer", "");
        // The mixed line ends, letter case and blanks are part of what is tested. COM4 names a
        // file that does not exist, for the test of failed openings.
        write_file("home/moxal/ports.conf",
                   "# the cable\nCOM1=one\r\ncom2 = two\nCOM3=printer\nCOM4=absent\nLPT1=printer\n");
        EXPECT_OK(AsynSerialOpen(till, {.port_letter = 'A', .data_bits = 7, .parity = 'P'}));
        EXPECT_OK(AsynSetPortParams(printer.get(), true, {.port_code = 'B', .baud_rate = 19200}));
        EXPECT_OK(AsynOpenPort(printer.get()));
    }

    // Optional, so that a test can unplug it. It is declared before the ports, so it is ready when
    // they open and outlives them. socat opens its addresses in order, so the link named two
    // implies that one exists.
    std::optional<BackgroundProgram> cable{
        std::in_place, std::vector<std::string>{"socat", "pty,rawer,link=one", "pty,rawer,link=two"}, "two"};
    SerialPort till;
    std::unique_ptr<PortRecord> printer = AsynNewPort();
};

TEST_F(Ports, EveryByteValuePassesBothWays) {
    // The values 0 to 255 include the flow control bytes 17 and 19, which must pass as data here.
    ByteVector all(256);
    std::iota(all.begin(), all.end(), 0);

    ASSERT_EQ(AsynSerialSend(till, all), ok);
    ASSERT_TRUE(eventually([&] { return AsynInCount(printer.get()) == 256; }));
    // Peeking leaves the byte in place, so the count stays at 256.
    EXPECT_EQ(AsynPeekByte(printer.get()), 0);
    EXPECT_EQ(AsynInCount(printer.get()), 256);
    ByteVector received(256);
    EXPECT_EQ(AsynGetBytes(printer.get(), received), 256);
    EXPECT_EQ(received, all);
    EXPECT_EQ(AsynGetByte(printer.get()), ER_SHORT_TRANSFER);

    received.assign(256, 0);
    // The transfer goes on after the call returns, so the buffer must stay alive and keep its size
    // until the status is ok.
    EXPECT_EQ(AsynSerialReceive(till, received, TransferMode::NoWait), transfer_pending);
    EXPECT_EQ(AsynSerialReceiveStatus(till), transfer_pending);
    EXPECT_EQ(AsynPutBytes(printer.get(), all), 256);
    ASSERT_TRUE(eventually([&] { return AsynSerialReceiveStatus(till) == ok; }));
    EXPECT_EQ(received, all);
}

TEST_F(Ports, ASilentLineTimesOutWithoutSpinning) {
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t processor_time = std::clock();
    EXPECT_EQ(AsynGetByteWait(printer.get(), Tenths(5)), no_byte);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
    // The wait lasts at least half a second but may use less than a tenth of a second of processor
    // time, so it has to sleep rather than poll.
    EXPECT_LT(std::clock() - processor_time, CLOCKS_PER_SEC / 10);

    AsynSerialSetTimeouts(till, 20ms, 20ms);
    ByteVector buffer(10);
    // Here a timeout is not an error, unlike the no_byte result of the wait above.
    EXPECT_EQ(AsynSerialReceive(till, buffer), ok);
}

TEST_F(Ports, AHeldLineEndsASendShortAndAnUnpluggedOneEndsAWait) {
    constexpr std::uint8_t xoff = 19;
    ASSERT_OK(AsynSetHandshake(printer.get(), Handshake::Software));
    ASSERT_EQ(AsynSerialSend(till, ByteVector{xoff, 'x'}), ok);
    // The bytes cross the cable in their own time; the hold has come once the byte after it is there.
    ASSERT_TRUE(eventually([&] { return AsynInCount(printer.get()) == 1; }));
    ASSERT_EQ(AsynGetByteWait(printer.get(), Tenths(0)), 'x');
    EXPECT_EQ(AsynPutByteWait(printer.get(), 'y', Tenths(1)), ER_SHORT_TRANSFER);

    cable.reset();
    // Once the cable is gone, the waiting call reports a failure, whereas the read of a single
    // byte gives 0.
    EXPECT_TRUE(AsynGetByteWait(printer.get(), Tenths(0)).failed());
    EXPECT_EQ(AsynSerialReadByte(till), 0);
}

TEST_F(Ports, AFormerDefaultPortStaysUsable) {
    PortRecord& first = AsynInitPort(nullptr);
    ASSERT_OK(AsynSetPortParams(&first, false, {.port_code = 'B', .baud_rate = 19200}));
    // Making another port the default must not free the former one, which is still read below
    // through its reference.
    AsynInitPort(printer.get());
    PortRecord& second = AsynInitPort(nullptr);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(first.line.baud_rate, 19200);
    EXPECT_EQ(&AsynInitPort(&second), &second);
    EXPECT_EQ(&AsynClosePort(nullptr), &second);
    // The fixture does not own the default port, so the test disposes of it itself.
    AsynDisposeDefaultPort();
}

TEST_F(Ports, AnOpenThatFailsLeavesThePortClosed) {
    const std::unique_ptr<PortRecord> port = AsynNewPort();
    EXPECT_FALSE(AsynPortIsOpen(port.get()));
    // A is already held by the till, C leads to a plain file that takes no line settings, and D
    // leads to the absent file.
    const std::pair<char, ErrorCode> cases[] = {
        {'A', ER_FILE_IN_USE}, {'C', ER_SYSTEM_FAILURE}, {'D', ER_FILE_NOT_FOUND}};
    for (const auto& [code, error] : cases) {
        ASSERT_OK(AsynSetPortParams(port.get(), false, {.port_code = code}));
        EXPECT_EQ(AsynOpenPort(port.get()), error) << code;
        EXPECT_FALSE(AsynPortIsOpen(port.get()));
    }
    EXPECT_EQ(AsynSerialOpen(till, {.baud_rate = 12345}), ER_PARAM);
    // The failed opening has also closed the till, which was open before.
    EXPECT_EQ(AsynSerialSend(till, bytes_of("x")), ER_BAD_OBJECT);
}

TEST_F(Ports, AParallelPortTakesNoLineSettings) {
    // The letter 1 selects LPT1. The baud rate refused for a serial port is ignored here, and the
    // plain file that fails as COM3 opens.
    ASSERT_OK(AsynSerialOpen(till, {.port_letter = '1', .baud_rate = 12345}));
    EXPECT_EQ(AsynSerialSend(till, bytes_of("label")), ok);
    EXPECT_EQ(read_file("printer"), "label");
}

} // namespace
