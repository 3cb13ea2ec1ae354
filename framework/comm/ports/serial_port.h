// The port of the cash-register drivers: a send or receive either waits, or goes on while its status is polled.
#pragma once

#include "framework/comm/ports/port_device.h"

struct SerialSettings {
    char port_letter = 'A'; ///< 'A' to 'I' for COM1 to COM9, '1' to '8' for LPT1 to LPT8
    int baud_rate = 9600;
    int data_bits = 8;
    char parity = 'N'; ///< 'N', 'O', and 'E' or 'P' (pari) for even; anything else leaves the device's
    int stop_bits = 1;
};

/// The status of a send or receive that has not ended; 0 when it has, negative when it failed.
inline constexpr ErrorCode transfer_pending = 1;

enum class TransferMode { Wait, NoWait };

/// Used by one thread at a time.
struct SerialPort {
    SerialSettings settings;
    PortDevice device;
    std::chrono::milliseconds read_timeout{};
    std::chrono::milliseconds write_timeout{};

    struct Send {
        ErrorCode status;
        ByteVector rest;
        Deadline deadline;
    } send;

    struct Receive {
        ErrorCode status;
        ByteSpan rest;
        Deadline deadline;
    } receive;
};

ErrorCode AsynSerialOpen(SerialPort& port, const SerialSettings& settings);
void AsynSerialClose(SerialPort& port);

/// A transfer may take its time-out and a millisecond per byte; a receive also ends when the line has been silent for
/// its time-out. Zero, as after opening, is no limit.
void AsynSerialSetTimeouts(SerialPort& port, std::chrono::milliseconds read, std::chrono::milliseconds write);

/// A send that timed out gives ER_SHORT_TRANSFER. ER_BUSY while the previous one is pending.
ErrorCode AsynSerialSend(SerialPort& port, ByteView bytes, TransferMode mode = TransferMode::Wait);

/// A receive that timed out gives 0, like one that is complete. The buffer must live until it has ended.
ErrorCode AsynSerialReceive(SerialPort& port, ByteSpan buffer, TransferMode mode = TransferMode::Wait);

/// These advance the transfer: one that nobody polls stands still.
ErrorCode AsynSerialSendStatus(SerialPort& port);
ErrorCode AsynSerialReceiveStatus(SerialPort& port);

/// 0 when nothing was read.
std::uint8_t AsynSerialReadByte(SerialPort& port);
void AsynSerialStartReadByte(SerialPort& port, std::uint8_t& byte);

int AsynSerialInCount(const SerialPort& port);
