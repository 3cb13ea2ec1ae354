// The device behind a serial or parallel port, which both port families share. No call blocks but wait().
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/files/descriptor.h"

#include <chrono>
#include <optional>

/// A transfer moved fewer bytes than it was asked to.
inline constexpr ErrorCode ER_SHORT_TRANSFER = package_error(ErrorPackage::General, 17);

/// None: wait without limit.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;

/// No deadline for a time-out of zero.
Deadline deadline_after(std::chrono::milliseconds timeout);
bool has_passed(Deadline deadline);

/// COM1 to COM9, LPT1 to LPT8.
struct PortName {
    bool parallel = false;
    int number = 1;

    /// 'A' to 'I' are the serial ports, '1' to '8' the parallel ones.
    static std::optional<PortName> from_code(char code);
    friend bool operator==(PortName, PortName) = default;
};

enum class Parity { None, Odd, Even };

struct LineSettings {
    int baud_rate = 9600;
    int data_bits = 8;
    std::optional<Parity> parity = Parity::None; ///< none: as the device has it
    int stop_bits = 1;                           ///< any other number gives two
    bool check_parity = false;
};

struct HandshakeBlock {
    bool xon_xoff_on_output = false;
    bool rts_cts = false;
    std::uint8_t xon = 17;
    std::uint8_t xoff = 19;
    bool xon_xoff_on_input = false;
    bool dtr_dsr = false; ///< only remembered: the system has no such flow control, and DTR is always raised
};

class PortDevice {
public:
    enum class Direction { Input, Output };

    ~PortDevice() { close(); }

    /// The device is /dev/ttyS(n-1) or /dev/lp(n-1), unless ports.conf in the program folder names another.
    /// It stays closed when it is in use or refuses the settings.
    ErrorCode open(PortName name, const LineSettings& line, const HandshakeBlock& handshake);
    void close();
    bool is_open() const { return descriptor_.is_open(); }

    /// Does nothing to a parallel or closed port.
    ErrorCode apply(const LineSettings& line, const HandshakeBlock& handshake);

    /// The number of bytes moved; 0 when the device is not ready.
    ErrorCode read(ByteSpan buffer);
    ErrorCode write(ByteView bytes);

    /// Returns when a transfer may get further, or at the deadline.
    void wait(Direction direction, Deadline deadline) const;

    /// The bytes in the system's queue; 0 when it cannot tell.
    int queued(Direction direction) const;
    void discard_input();

private:
    Descriptor descriptor_;
    bool parallel_ = false;
};
