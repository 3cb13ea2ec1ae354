#include "app/print/port_output.h"

#include "framework/runtime/windows_1252.h"
#include "framework/ui/windows/alerts.h"

#include <thread>

namespace {

using namespace std::chrono_literals;

/// After a write that the port took only in part.
constexpr auto partial_write_pause = 100ms;
/// While the port still sends what it was given before.
constexpr auto draining_pause = 10ms;

} // namespace

bool ask_printer_retry() {
    const AlertAnswer answer = WMAlert(AlertFlags::Beep | AlertFlags::RetryCancel | AlertFlags::Caution,
                                       "La Stampante non risponde. Controllare se è 'ON LINE'"_w);
    return answer == AlertAnswer::Retry;
}

PortOutput::PortOutput(PortRecord& port, std::chrono::milliseconds timeout, RetryQuestion ask)
    : port_(port), timeout_(timeout), ask_(std::move(ask)) {
    buffer_.reserve(block_size);
}

ErrorCode PortOutput::send(ByteView bytes) {
    TRY(failure_);
    for (const std::uint8_t byte : bytes) {
        if (buffer_.size() == block_size)
            TRY(flush());
        buffer_.push_back(byte);
    }
    return ok;
}

ErrorCode PortOutput::flush() {
    TRY(failure_);
    ByteView rest(buffer_);
    Deadline deadline = deadline_after(timeout_);
    while (true) {
        // The system holds what it was given while the printer holds the line; so an empty queue means it is ready.
        const bool queue_empty = AsynOutCount(&port_) == 0;
        if (queue_empty && rest.empty())
            break;
        if (queue_empty) {
            const ErrorCode written = port_.device.write(rest);
            if (written.failed()) {
                failure_ = written;
                break;
            }
            rest = rest.subspan(static_cast<std::size_t>(written.value()));
            if (!rest.empty())
                std::this_thread::sleep_for(partial_write_pause);
        } else {
            std::this_thread::sleep_for(draining_pause);
        }
        if (!has_passed(deadline))
            continue;
        if (!ask_()) {
            failure_ = ER_CANCELLED;
            break;
        }
        deadline = deadline_after(timeout_);
    }
    buffer_.clear();
    return failure_;
}
