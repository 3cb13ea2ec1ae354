#include "framework/comm/ports/serial_port.h"

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using Direction = PortDevice::Direction;

std::optional<Parity> parity_of(char letter) {
    switch (letter) {
        case 'N': return Parity::None;
        case 'O': return Parity::Odd;
        case 'E':
        case 'P': return Parity::Even;
        default: return std::nullopt;
    }
}

Deadline transfer_deadline(std::chrono::milliseconds timeout, std::size_t count) {
    return timeout == 0ms ? Deadline() : deadline_after(timeout + count * 1ms);
}

ErrorCode advance_send(SerialPort& port) {
    SerialPort::Send& send = port.send;
    const int written = TRY_VALUE(port.device.write(send.rest));
    send.rest.erase(send.rest.begin(), send.rest.begin() + written);
    if (send.rest.empty())
        return ok;
    return has_passed(send.deadline) ? ER_SHORT_TRANSFER : transfer_pending;
}

ErrorCode advance_receive(SerialPort& port) {
    SerialPort::Receive& receive = port.receive;
    const int count = TRY_VALUE(port.device.read(receive.rest));
    receive.rest = receive.rest.subspan(count);
    if (count > 0 && receive.deadline && port.read_timeout != 0ms)
        receive.deadline = std::min(receive.deadline, deadline_after(port.read_timeout));
    return receive.rest.empty() || has_passed(receive.deadline) ? ok : transfer_pending;
}

} // namespace

ErrorCode AsynSerialOpen(SerialPort& port, const SerialSettings& settings) {
    AsynSerialClose(port);
    port.settings = settings;
    AsynSerialSetTimeouts(port, 0ms, 0ms);
    const std::optional<PortName> name = PortName::from_code(settings.port_letter);
    if (!name)
        return ER_PARAM;
    const LineSettings line{settings.baud_rate, settings.data_bits, parity_of(settings.parity), settings.stop_bits};
    return port.device.open(*name, line, HandshakeBlock{});
}

void AsynSerialClose(SerialPort& port) {
    port.device.close();
    port.send = {};
    port.receive = {};
}

void AsynSerialSetTimeouts(SerialPort& port, std::chrono::milliseconds read, std::chrono::milliseconds write) {
    port.read_timeout = read;
    port.write_timeout = write;
}

ErrorCode AsynSerialSend(SerialPort& port, ByteView bytes, TransferMode mode) {
    if (AsynSerialSendStatus(port) == transfer_pending)
        return ER_BUSY;
    port.send = {transfer_pending, {bytes.begin(), bytes.end()}, transfer_deadline(port.write_timeout, bytes.size())};
    TRY(AsynSerialSendStatus(port));
    if (mode == TransferMode::NoWait)
        return transfer_pending;
    while (AsynSerialSendStatus(port) == transfer_pending)
        port.device.wait(Direction::Output, port.send.deadline);
    return port.send.status;
}

ErrorCode AsynSerialReceive(SerialPort& port, ByteSpan buffer, TransferMode mode) {
    port.receive = {transfer_pending, buffer, transfer_deadline(port.read_timeout, buffer.size())};
    TRY(AsynSerialReceiveStatus(port));
    if (mode == TransferMode::NoWait)
        return transfer_pending;
    while (AsynSerialReceiveStatus(port) == transfer_pending)
        port.device.wait(Direction::Input, port.receive.deadline);
    return port.receive.status;
}

ErrorCode AsynSerialSendStatus(SerialPort& port) {
    if (port.send.status == transfer_pending)
        port.send.status = advance_send(port);
    return port.send.status;
}

ErrorCode AsynSerialReceiveStatus(SerialPort& port) {
    if (port.receive.status == transfer_pending)
        port.receive.status = advance_receive(port);
    return port.receive.status;
}

std::uint8_t AsynSerialReadByte(SerialPort& port) {
    std::uint8_t byte = 0;
    return AsynSerialReceive(port, {&byte, 1}).succeeded() ? byte : 0;
}

void AsynSerialStartReadByte(SerialPort& port, std::uint8_t& byte) {
    byte = 0;
    // A failure stays in the receive status, where the caller looks next.
    (void)AsynSerialReceive(port, {&byte, 1}, TransferMode::NoWait);
}

int AsynSerialInCount(const SerialPort& port) { return port.device.queued(Direction::Input); }
