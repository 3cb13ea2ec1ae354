#include "framework/comm/ports/port_device.h"

#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text.h"
#include "framework/runtime/text_tools.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// The printer driver cannot tell when it will take more, so it is asked again after this time.
constexpr auto parallel_retry = 10ms;

constexpr std::pair<int, speed_t> speeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

std::string device_path(PortName name) {
    const std::string wanted = (name.parallel ? "LPT" : "COM") + std::to_string(name.number);
    FileHandle settings = FAOpenFile(program_folder().with_name("ports.conf"), FileMode::Read);
    for (std::string line; FAReadLine(settings, line).succeeded();) {
        const std::size_t equals = line.find('=');
        if (equals == line.npos || TXToUpper(without_padding(line.substr(0, equals))) != wanted)
            continue;
        line.erase(0, equals + 1);
        return std::string(without_padding(line.substr(TXLeadingSpaces(line))));
    }
    return (name.parallel ? "/dev/lp" : "/dev/ttyS") + std::to_string(name.number - 1);
}

/// A pseudo-terminal has no modem lines and takes only whole bytes without parity, whatever it is asked for.
bool is_pseudo_terminal(int device) {
    constexpr unsigned first_slave = 136;
    constexpr unsigned last_slave = 143;
    constexpr unsigned old_slave = 3;
    struct stat status {};
    if (fstat(device, &status) != 0 || !S_ISCHR(status.st_mode))
        return false;
    const unsigned kind = major(status.st_rdev);
    return (kind >= first_slave && kind <= last_slave) || kind == old_slave;
}

void set_flag(tcflag_t& flags, tcflag_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }

ErrorCode set_line(termios& mode, const LineSettings& line) {
    constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    const auto* speed = std::ranges::find(speeds, line.baud_rate, &std::pair<int, speed_t>::first);
    if (speed == std::end(speeds) || line.data_bits < 5 || line.data_bits > 8)
        return ER_PARAM;
    cfsetspeed(&mode, speed->second);
    mode.c_cflag = (mode.c_cflag & ~CSIZE) | sizes[line.data_bits - 5];
    set_flag(mode.c_cflag, CSTOPB, line.stop_bits != 1);
    set_flag(mode.c_iflag, INPCK, line.check_parity);
    if (line.parity) {
        set_flag(mode.c_cflag, PARENB, line.parity != Parity::None);
        set_flag(mode.c_cflag, PARODD, line.parity == Parity::Odd);
    }
    return ok;
}

void set_handshake(termios& mode, const HandshakeBlock& handshake) {
    set_flag(mode.c_iflag, IXON, handshake.xon_xoff_on_output);
    set_flag(mode.c_iflag, IXOFF, handshake.xon_xoff_on_input);
    set_flag(mode.c_cflag, CRTSCTS, handshake.rts_cts);
    mode.c_cc[VSTART] = handshake.xon;
    mode.c_cc[VSTOP] = handshake.xoff;
}

void make_raw(termios& mode) {
    mode.c_iflag = mode.c_oflag = mode.c_lflag = 0;
    mode.c_cflag |= CLOCAL | CREAD;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
}

ErrorCode transfer_result(ssize_t count) {
    if (count >= 0)
        return static_cast<int>(count);
    return errno == EAGAIN || errno == EINTR ? ok : error_from_errno(errno);
}

} // namespace

Deadline deadline_after(std::chrono::milliseconds timeout) {
    return timeout == 0ms ? Deadline() : Clock::now() + timeout;
}

bool has_passed(Deadline deadline) { return deadline && Clock::now() >= *deadline; }

std::optional<PortName> PortName::from_code(char code) {
    if (code >= 'A' && code <= 'I')
        return PortName{.number = code - 'A' + 1};
    if (code >= '1' && code <= '8')
        return PortName{.parallel = true, .number = code - '0'};
    return std::nullopt;
}

ErrorCode PortDevice::open(PortName name, const LineSettings& line, const HandshakeBlock& handshake) {
    close();
    Descriptor opened(::open(device_path(name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!opened.is_open() || flock(opened.get(), LOCK_EX | LOCK_NB) != 0)
        return error_from_errno(errno);
    descriptor_ = std::move(opened);
    parallel_ = name.parallel;
    if (!parallel_)
        ioctl(descriptor_.get(), TIOCEXCL);

    const ErrorCode applied = apply(line, handshake);
    if (applied.failed())
        close();
    return applied;
}

void PortDevice::close() {
    if (is_open() && !parallel_)
        ioctl(descriptor_.get(), TIOCNXCL);
    (void)descriptor_.close();
}

ErrorCode PortDevice::apply(const LineSettings& line, const HandshakeBlock& handshake) {
    if (!is_open() || parallel_)
        return ok;
    const int device = descriptor_.get();
    termios mode{};
    if (tcgetattr(device, &mode) != 0)
        return error_from_errno(errno);
    make_raw(mode);
    TRY(set_line(mode, line));
    set_handshake(mode, handshake);

    // A pseudo-terminal has no wire; any other line that refuses its modem lines refuses the settings.
    const int raised_lines = TIOCM_DTR | (handshake.rts_cts ? 0 : TIOCM_RTS);
    if (ioctl(device, TIOCMBIS, &raised_lines) != 0) {
        const int refusal = errno;
        if (!is_pseudo_terminal(device))
            return error_from_errno(refusal);
        mode.c_cflag = (mode.c_cflag & ~(CSIZE | PARENB)) | CS8;
    }

    // tcsetattr succeeds when the device takes any one of the settings.
    termios taken{};
    if (tcsetattr(device, TCSANOW, &mode) != 0 || tcgetattr(device, &taken) != 0)
        return error_from_errno(errno);
    constexpr tcflag_t framing = CSIZE | PARENB | CSTOPB;
    const bool all_taken = cfgetospeed(&taken) == cfgetospeed(&mode) && !((taken.c_cflag ^ mode.c_cflag) & framing);
    return all_taken ? ok : ER_PARAM;
}

ErrorCode PortDevice::read(ByteSpan buffer) {
    if (!is_open())
        return ER_BAD_OBJECT;
    const ssize_t count = ::read(descriptor_.get(), buffer.data(), buffer.size());
    const bool unplugged = count == 0 && !buffer.empty() && !parallel_;
    return unplugged ? ER_END_OF_FILE : transfer_result(count);
}

ErrorCode PortDevice::write(ByteView bytes) {
    if (!is_open())
        return ER_BAD_OBJECT;
    return transfer_result(::write(descriptor_.get(), bytes.data(), bytes.size()));
}

void PortDevice::wait(Direction direction, Deadline deadline) const {
    std::chrono::milliseconds timeout = -1ms;
    if (parallel_)
        timeout = parallel_retry;
    else if (deadline)
        timeout = std::max(0ms, std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()));
    pollfd request{descriptor_.get(), static_cast<short>(direction == Direction::Input ? POLLIN : POLLOUT)};
    poll(&request, parallel_ ? 0 : 1, static_cast<int>(timeout.count()));
}

int PortDevice::queued(Direction direction) const {
    int count = 0;
    return ioctl(descriptor_.get(), direction == Direction::Input ? TIOCINQ : TIOCOUTQ, &count) == 0 ? count : 0;
}

void PortDevice::discard_input() { tcflush(descriptor_.get(), TCIFLUSH); }
