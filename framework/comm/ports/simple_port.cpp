/*
 * Moves bytes to and from a port device and keeps beside it the settings to open it with. Calls
 * turn their record pointer into a record through record_of, where null means one shared default,
 * made on first use. Settings gather in the record and reach the device when it is opened or they
 * are applied. Writes repeat against a deadline, while reads end in AsynGetBytes, which hands out
 * a byte held back by a peek before it asks the device.
 */
#include "framework/comm/ports/simple_port.h"

#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Direction = PortDevice::Direction;

constexpr int highest_port_number = 8;

std::unique_ptr<PortRecord> default_port;

/// Records that stopped being the default port: whoever was given one may go on using it.
std::vector<std::unique_ptr<PortRecord>> former_default_ports;

// A reference to the default record ends with AsynDisposeDefaultPort; the next null then makes a
// fresh record with default settings.
PortRecord& record_of(PortRecord* port) {
    if (port)
        return *port;
    if (!default_port)
        default_port = AsynNewPort();
    return *default_port;
}

/// Writes until all is written, the device fails or the deadline passes; leaves in `bytes` what was not taken.
ErrorCode write_until(PortDevice& device, ByteView& bytes, Deadline deadline) {
    while (true) {
        // A failed write returns before `bytes` is assigned, so the rest stays exact: of 10 bytes
        // with 4 taken before the failure, 6 remain.
        bytes = bytes.subspan(TRY_VALUE(device.write(bytes)));
        if (bytes.empty())
            return ok;
        if (has_passed(deadline))
            return ER_SHORT_TRANSFER;
        device.wait(Direction::Output, deadline);
    }
}

ErrorCode put_byte(PortRecord* port, std::uint8_t byte, std::chrono::milliseconds timeout) {
    ByteView rest(&byte, 1);
    // Success carries the byte itself, 0 to 255; every failure, the device's own included, becomes
    // ER_SHORT_TRANSFER.
    return write_until(record_of(port).device, rest, deadline_after(timeout)).succeeded() ? byte : ER_SHORT_TRANSFER;
}

ErrorCode set_handshake(PortRecord* port, Handshake flags, Handshake kinds) {
    // Starts from the current block so that a kind not named in `kinds` keeps its values:
    // AsynSetHardHandshake with RtsCts turns rts_cts on and dtr_dsr off and leaves both xon_xoff
    // fields alone.
    HandshakeBlock block = AsynGetHandshakeBlock(port);
    if (has(kinds, Handshake::Software)) {
        block.xon_xoff_on_input = has(flags, Handshake::XonXoffOnInput);
        block.xon_xoff_on_output = has(flags, Handshake::XonXoffOnOutput);
    }
    if (has(kinds, Handshake::Hardware)) {
        block.dtr_dsr = has(flags, Handshake::DtrDsr);
        block.rts_cts = has(flags, Handshake::RtsCts);
    }
    return AsynSetHandshakeBlock(port, block);
}

} // namespace

std::unique_ptr<PortRecord> AsynNewPort() { return std::make_unique<PortRecord>(); }

void AsynDisposePort(std::unique_ptr<PortRecord>& port) { port.reset(); }

void AsynDisposeDefaultPort() { default_port.reset(); }

PortRecord& AsynInitPort(PortRecord* port) {
    // Must come before the close: with a null `port`, the emptied default_port makes record_of
    // build a new record there. Passing the default record itself retires nothing.
    if (port != default_port.get() && default_port)
        former_default_ports.push_back(std::move(default_port));
    PortRecord& record = AsynClosePort(port);
    record.name = {};
    return record;
}

ErrorCode AsynOpenPort(PortRecord* port) {
    if (AsynPortIsOpen(port))
        AsynClosePort(port);
    PortRecord& record = record_of(port);
    record.held_back.reset();
    return record.device.open(record.name, record.line, record.handshake);
}

PortRecord& AsynClosePort(PortRecord* port) {
    PortRecord& record = record_of(port);
    record.device.close();
    // Taken from a fresh PortRecord because its initializer turns check_parity on.
    record.line = PortRecord().line;
    record.handshake = {};
    record.held_back.reset();
    return record;
}

// Fields are tested one by one, so {.baud_rate = 19200} changes the speed alone, and 9 data bits
// are ignored without an error. A new port name counts from the next open, since applying passes
// on only the line and handshake settings.
ErrorCode AsynSetPortParams(PortRecord* port, bool apply, const PortParams& params) {
    PortRecord& record = record_of(port);
    if (const auto name = PortName::from_code(params.port_code); name && name->number <= highest_port_number)
        record.name = *name;
    if (params.baud_rate > 0)
        record.line.baud_rate = params.baud_rate;
    if (params.data_bits >= 4 && params.data_bits <= 8)
        record.line.data_bits = params.data_bits;
    if (params.parity != 0)
        record.line.parity = params.parity == 'N' ? Parity::None : params.parity == 'O' ? Parity::Odd : Parity::Even;
    if (params.stop_bits > 0)
        record.line.stop_bits = params.stop_bits;
    return apply ? AsynApplyPortParams(port) : ok;
}

ErrorCode AsynApplyPortParams(PortRecord* port) {
    PortRecord& record = record_of(port);
    record.held_back.reset();
    return record.device.apply(record.line, record.handshake);
}

int AsynGetBaudRate(PortRecord* port) { return record_of(port).line.baud_rate; }

ErrorCode AsynSetHandshake(PortRecord* port, Handshake flags) {
    return set_handshake(port, flags, Handshake::Software | Handshake::Hardware);
}

ErrorCode AsynSetSoftHandshake(PortRecord* port, Handshake flags) {
    return set_handshake(port, flags, Handshake::Software);
}

ErrorCode AsynSetHardHandshake(PortRecord* port, Handshake flags) {
    return set_handshake(port, flags, Handshake::Hardware);
}

HandshakeBlock AsynGetHandshakeBlock(PortRecord* port) { return record_of(port).handshake; }

ErrorCode AsynSetHandshakeBlock(PortRecord* port, const HandshakeBlock& block) {
    PortRecord& record = record_of(port);
    // Stored before the device answers, so the record keeps the block even when applying it fails.
    record.handshake = block;
    return record.device.apply(record.line, record.handshake);
}

void AsynSetOpenCheck(PortRecord* port, bool on) { record_of(port).open_check = on; }

bool AsynPortIsOpen(PortRecord* port) { return record_of(port).device.is_open(); }

bool AsynPortReady(PortRecord* port) { return !record_of(port).open_check || AsynPortIsOpen(port); }

ErrorCode AsynPutByte(PortRecord* port, std::uint8_t byte) { return put_byte(port, byte, 1ms); }

ErrorCode AsynPutByteWait(PortRecord* port, std::uint8_t byte, Tenths timeout) { return put_byte(port, byte, timeout); }

int AsynPutBytes(PortRecord* port, ByteView bytes) {
    ByteView rest = bytes;
    (void)write_until(record_of(port).device, rest, deadline_after(bytes.size() * 1ms));
    return static_cast<int>(bytes.size() - rest.size());
}

int AsynPutString(PortRecord* port, std::string_view text) { return AsynPutBytes(port, bytes_of(text)); }

ErrorCode AsynGetByte(PortRecord* port) {
    std::uint8_t byte = 0;
    return TRY_VALUE(AsynGetBytes(port, {&byte, 1})) == 1 ? byte : ER_SHORT_TRANSFER;
}

ErrorCode AsynGetByteWait(PortRecord* port, Tenths timeout) {
    const Deadline deadline = deadline_after(timeout);
    while (true) {
        // Reading comes before the deadline test, so a byte already there is delivered even with
        // the time used up; a device failure also returns at once.
        if (const ErrorCode byte = AsynGetByte(port); byte != ER_SHORT_TRANSFER)
            return byte;
        if (has_passed(deadline))
            return no_byte;
        record_of(port).device.wait(Direction::Input, deadline);
    }
}

ErrorCode AsynPeekByte(PortRecord* port) {
    // Takes the byte out, perhaps the one held back, and stores it again below, so repeated peeks
    // give the same byte.
    const ErrorCode byte = AsynGetByte(port);
    if (byte.succeeded())
        record_of(port).held_back = byte.value();
    return byte == ER_SHORT_TRANSFER ? no_byte : byte;
}

ErrorCode AsynGetBytes(PortRecord* port, ByteSpan buffer) {
    PortRecord& record = record_of(port);
    // An empty buffer has no buffer[0], so the held byte waits for a later read.
    if (buffer.empty() || !record.held_back)
        return record.device.read(buffer);
    buffer[0] = *std::exchange(record.held_back, std::nullopt);
    // The byte is delivered in any case; a failure shows again at the next read.
    const ErrorCode more = record.device.read(buffer.subspan(1));
    return 1 + (more.succeeded() ? more.value() : 0);
}

int AsynInCount(PortRecord* port) {
    const PortRecord& record = record_of(port);
    return record.device.queued(Direction::Input) + (record.held_back ? 1 : 0);
}

int AsynOutCount(PortRecord* port) { return record_of(port).device.queued(Direction::Output); }

void AsynPurgeInput(PortRecord* port) { record_of(port).device.discard_input(); }
