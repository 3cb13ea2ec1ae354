// The bytes for a printer on a serial or parallel port, gathered in blocks and waited for while the printer is busy.
#pragma once

#include "framework/comm/ports/simple_port.h"

#include <chrono>
#include <functional>

/// How long a printer may take nothing before the user is asked.
inline constexpr std::chrono::milliseconds printer_timeout{60'000};

/// Asked when the printer has taken nothing for a whole time-out: true to wait another, false to give up.
using RetryQuestion = std::function<bool()>;

/// The box "La Stampante non risponde...", with Riprova and Annulla.
bool ask_printer_retry();

/// The bytes for a printer, written to its port a block at a time. Once a write has failed or the user has given up,
/// every later call answers the same failure at once, so that a job that goes on does not ask again.
class PortOutput {
public:
    static constexpr std::size_t block_size = 256;

    PortOutput(PortRecord& port, std::chrono::milliseconds timeout, RetryQuestion ask);

    ErrorCode send(ByteView bytes);
    /// Returns when the port has sent every byte: ER_CANCELLED when the user gave up waiting, the port's failure when
    /// a write failed. Either way the bytes not sent are dropped.
    ErrorCode flush();
    std::size_t pending() const { return buffer_.size(); }

private:
    PortRecord& port_;
    std::chrono::milliseconds timeout_;
    RetryQuestion ask_;
    ByteVector buffer_;
    ErrorCode failure_;
};
