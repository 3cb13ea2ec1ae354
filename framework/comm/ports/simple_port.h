// The port of character and label printers: plain writes, reads that never block, one byte of look-ahead.
#pragma once

#include "framework/comm/ports/port_device.h"
#include "framework/runtime/flags.h"

#include <memory>

enum class Handshake {
    None = 0,
    XonXoffOnInput = 1,
    XonXoffOnOutput = 2,
    DtrDsr = 4,
    RtsCts = 8,
    Software = XonXoffOnInput | XonXoffOnOutput,
    Hardware = DtrDsr | RtsCts,
};
FLAG_ENUM(Handshake);

using Tenths = std::chrono::duration<int, std::deci>;

/// What AsynGetByteWait and AsynPeekByte give when no byte came.
inline constexpr ErrorCode no_byte = -1;

/// A new record is closed and has the defaults: COM1, 9600 baud, 8 bits, no parity, one stop bit, no handshake.
struct PortRecord {
    PortName name;
    PortDevice device;
    LineSettings line{.check_parity = true};
    HandshakeBlock handshake;
    std::optional<std::uint8_t> held_back;
    bool open_check = false;
};

/// A value left at zero, or outside its range, keeps the record's.
struct PortParams {
    char port_code = 0; ///< 'A' to 'H' for COM1 to COM8, '1' to '8' for LPT1 to LPT8
    int baud_rate = 0;
    int data_bits = 0;
    char parity = 0; ///< 'N', 'O', anything else for even
    int stop_bits = 0;
};

// In every call a null record stands for the default port.

constexpr std::size_t AsynPortRecordSize() { return sizeof(PortRecord); }
std::unique_ptr<PortRecord> AsynNewPort();
void AsynDisposePort(std::unique_ptr<PortRecord>& port);
void AsynDisposeDefaultPort();

/// Back to the defaults. Given a record, or none, it also stops the default port being the default; that record
/// stays valid.
PortRecord& AsynInitPort(PortRecord* port);

/// A port that is open already is closed first, and so loses its settings.
ErrorCode AsynOpenPort(PortRecord* port);

/// Keeps which port it is; the line and handshake settings go back to the defaults.
PortRecord& AsynClosePort(PortRecord* port);

/// Settings reach an open serial device when they are applied, and always when it is opened.
ErrorCode AsynSetPortParams(PortRecord* port, bool apply, const PortParams& params);
ErrorCode AsynApplyPortParams(PortRecord* port);
int AsynGetBaudRate(PortRecord* port);

ErrorCode AsynSetHandshake(PortRecord* port, Handshake flags);
ErrorCode AsynSetSoftHandshake(PortRecord* port, Handshake flags);
ErrorCode AsynSetHardHandshake(PortRecord* port, Handshake flags);
HandshakeBlock AsynGetHandshakeBlock(PortRecord* port);
ErrorCode AsynSetHandshakeBlock(PortRecord* port, const HandshakeBlock& block);

/// With the open check on, a port is ready only while it is open.
void AsynSetOpenCheck(PortRecord* port, bool on);
bool AsynPortIsOpen(PortRecord* port);
bool AsynPortReady(PortRecord* port);

/// The byte, or ER_SHORT_TRANSFER when the device did not take it. A time-out of zero is no limit.
ErrorCode AsynPutByte(PortRecord* port, std::uint8_t byte);
ErrorCode AsynPutByteWait(PortRecord* port, std::uint8_t byte, Tenths timeout);

/// The number of bytes that the device took, given a millisecond for each.
int AsynPutBytes(PortRecord* port, ByteView bytes);
int AsynPutString(PortRecord* port, std::string_view text);

/// The byte, or ER_SHORT_TRANSFER when none has come.
ErrorCode AsynGetByte(PortRecord* port);
ErrorCode AsynGetByteWait(PortRecord* port, Tenths timeout);
ErrorCode AsynPeekByte(PortRecord* port);

/// The number of bytes delivered.
ErrorCode AsynGetBytes(PortRecord* port, ByteSpan buffer);

int AsynInCount(PortRecord* port);
int AsynOutCount(PortRecord* port);

/// A byte that AsynPeekByte holds back stays.
void AsynPurgeInput(PortRecord* port);
