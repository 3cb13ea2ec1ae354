/*
 * Turns the character grid's output into the bytes a printer on a port understands. The port
 * letter and the device may come in either order before the job: they are remembered, and reach
 * the port once the start of the job has created it. During the job, characters and styles are
 * looked up in the device's tables and gathered in the output, which refers to the port record and
 * so must go before it. The end of the job flushes, closes and disposes.
 */
#include "app/print/port_printer.h"
#include "framework/runtime/text_tools.h"

// The table is searched for the converted character, not the Windows-1252 one, and the first match
// wins. An entry {3, c, x, y} yields x and y, and the next one starts 4 bytes on; {1, c} yields
// nothing.
ByteVector device_character(const PrintDevice& device, std::uint8_t character) {
    const auto mapped = static_cast<std::uint8_t>(TXConvertHighChar(static_cast<char>(character)));
    const auto& table = device.translations;
    // Entries are {length L, character, L - 1 bytes}; one that would run past the area ends the table.
    for (std::size_t at = 0; at + 1 < table.size() && table[at] != 0; at += table[at] + 1u) {
        const std::size_t length = table[at];
        // The entry's last byte is at `at + length`, which must still lie inside the table.
        if (at + length >= table.size())
            break;
        if (table[at + 1] == mapped)
            return {table.begin() + static_cast<std::ptrdiff_t>(at + 2),
                    table.begin() + static_cast<std::ptrdiff_t>(at + length + 1)};
    }
    if (mapped > 127 && has(device.flags.get(), DeviceFlag::BlankHighCharacters))
        return {' '};
    return {mapped};
}

ByteView device_style(const PrintDevice& device, PrintStyle style) {
    const auto number = static_cast<std::size_t>(style);
    if (number < 1 || number >= device.style_at.size())
        return {};
    const std::size_t at = device.style_at[number];
    const std::size_t area = device.sequences.size();
    // Position 0 means no sequence. In an area of 100 bytes the last usable position is 98, with a
    // length of at most 1.
    if (at < 1 || at > area - 2)
        return {};
    const std::size_t length = device.sequences[at];
    if (length >= area - at)
        return {};
    // A view into the device's own bytes, valid only while that device lives unchanged.
    return ByteView(device.sequences).subspan(at + 1, length);
}

PMPortDeviceDriver::PMPortDeviceDriver(std::chrono::milliseconds timeout, RetryQuestion ask)
    : timeout_(timeout), ask_(std::move(ask)) {}

// Bytes still gathered are dropped here: only end_job() flushes them.
PMPortDeviceDriver::~PMPortDeviceDriver() {
    if (port_)
        AsynClosePort(port_.get());
}

ErrorCode PMPortDeviceDriver::store_settings() {
    // Not a failure: start_job() calls again once there is a port.
    if (!port_)
        return ok;
    TRY(AsynSetPortParams(port_.get(), false, {.port_code = letter_}));
    if (!device_)
        return ok;
    const PrintDevice& device = *device_;
    TRY(AsynSetPortParams(port_.get(), AsynPortIsOpen(port_.get()),
                          {.baud_rate = static_cast<int>(device.baud.get()),
                           .data_bits = device.data_bits,
                           .parity = static_cast<char>(device.parity.get()),
                           .stop_bits = device.stop_bits}));
    switch (device.handshake.get()) {
        case DeviceHandshake::Software: return AsynSetHandshake(port_.get(), Handshake::Software);
        case DeviceHandshake::Hardware: return AsynSetHandshake(port_.get(), Handshake::Hardware);
        default: return AsynSetHandshake(port_.get(), Handshake::None);
    }
}

ErrorCode PMPortDeviceDriver::set_port(PrintContext&, char letter) {
    letter_ = letter;
    return store_settings();
}

void PMPortDeviceDriver::take_device_flags() {
    if (!device_)
        return;
    const DeviceFlag device = device_->flags.get();
    // Of the flags set so far only FirstPageSetUp is carried over; the two below come from the
    // device.
    Flag grid = flags() & Flag::FirstPageSetUp;
    set_bits(grid, Flag::FormFeed, has(device, DeviceFlag::FormFeed));
    set_bits(grid, Flag::NoLineFeed, has(device, DeviceFlag::NoLineFeed));
    set_flags(grid);
}

ErrorCode PMPortDeviceDriver::set_device(PrintContext&, const PrintDevice& device) {
    device_ = device;
    take_device_flags();
    return store_settings();
}

ErrorCode PMPortDeviceDriver::start_job(PrintContext& job, const OutputRecord* output) {
    output_.reset();
    port_ = AsynNewPort();
    TRY(store_settings());
    TRY(CharacterGrid::start_job(job, output));
    // Repeated after the grid's own start, so that the device's flags have the last word.
    take_device_flags();
    TRY(AsynOpenPort(port_.get()));
    output_.emplace(*port_, timeout_, ask_);
    return ok;
}

ErrorCode PMPortDeviceDriver::end_job(PrintContext& job) {
    // What the port could not take is the job's result: the print did not reach the paper.
    const ErrorCode flushed = output_ ? output_->flush() : ok;
    output_.reset();
    if (port_) {
        AsynClosePort(port_.get());
        AsynDisposePort(port_);
    }
    const ErrorCode ended = CharacterGrid::end_job(job);
    // The grid is ended even when the flush failed, but the flush's failure is the one told.
    return flushed.failed() ? flushed : ended;
}

// Bytes go out in blocks, so a failed write may be answered at a later character than the one that
// caused it.
ErrorCode PMPortDeviceDriver::emit(PrintContext&, std::uint8_t character) {
    if (!output_)
        return ER_BAD_OBJECT;
    static const PrintDevice no_device{};
    return output_->send(device_character(device_ ? *device_ : no_device, character));
}

// Unlike a character, a style that cannot be sent for want of a port or device is passed over
// without an error.
ErrorCode PMPortDeviceDriver::emit_style(PrintContext&, PrintStyle style) {
    if (!output_ || !device_)
        return ok;
    return output_->send(device_style(*device_, style));
}

std::unique_ptr<OutputDriver> make_port_device_driver() { return std::make_unique<PMPortDeviceDriver>(); }
