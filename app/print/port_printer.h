// A printer on a serial or parallel port: its characters in the printer's own set, its control sequences, and the
// driver that prints a character grid on it.
#pragma once

#include "app/print/output_drivers.h"
#include "app/print/port_output.h"
#include "app/print/print_devices.h"

#include <memory>
#include <optional>

/// What the printer is sent for a Windows-1252 character: the character in the printer's set, or what the device's
/// table puts in its place (nothing, for an entry that has no bytes); a blank for a character above 127 that has no
/// entry, when the device wants that.
ByteVector device_character(const PrintDevice& device, std::uint8_t character);

/// The control sequence of a style; empty when the device has none, or one that does not lie within its area.
ByteView device_style(const PrintDevice& device, PrintStyle style);

/// The port driver: the port letter and the device are given before the job starts; the port is open from the start
/// of the job to its end.
class PMPortDeviceDriver : public CharacterGrid {
public:
    explicit PMPortDeviceDriver(std::chrono::milliseconds timeout = printer_timeout,
                                RetryQuestion ask = ask_printer_retry);
    ~PMPortDeviceDriver() override;

    ErrorCode start_job(PrintContext& job, const OutputRecord* output) override;
    ErrorCode end_job(PrintContext& job) override;
    ErrorCode put_character(PrintContext& job, std::uint8_t character) override { return emit(job, character); }
    ErrorCode select_style(PrintContext& job, PrintStyle style) override { return emit_style(job, style); }
    ErrorCode set_port(PrintContext& job, char letter) override;
    ErrorCode set_device(PrintContext& job, const PrintDevice& device) override;

protected:
    ErrorCode emit(PrintContext& job, std::uint8_t character) override;
    ErrorCode emit_style(PrintContext& job, PrintStyle style) override;

private:
    ErrorCode store_settings();
    /// The device's form feed and line ends, as the grid's flags.
    void take_device_flags();

    std::chrono::milliseconds timeout_;
    RetryQuestion ask_;
    char letter_ = 'A';
    std::optional<PrintDevice> device_;
    std::unique_ptr<PortRecord> port_;
    std::optional<PortOutput> output_;
};
