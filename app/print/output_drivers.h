// The output drivers other than the spool's: the character grid that text files and port printers share, the text
// file, the printer on a port, the system printer, PDF, and the disk destination that chooses among the file kinds.
#pragma once

#include "app/print/print_job.h"

#include <memory>

struct PrintDevice;

/// Lines and columns of characters, print styles and form feeds: what a character printer and a text file are sent.
/// A driver derives from it and says where a character and a style go.
class PMTextDriver : public OutputDriver {
public:
    enum class Flag : std::uint16_t { None = 0, FormFeed = 0x1, NoLineFeed = 0x2, FirstPageSetUp = 0x8000 };

    ErrorCode start_job(PrintContext& job, const OutputRecord* output) override;
    ErrorCode layout_attached(PrintContext& job, PrintLayout& layout) override;
    ErrorCode start_page(PrintContext& job) override;
    ErrorCode end_page(PrintContext& job) override;

    /// Puts one character through the grid: a carriage return ends the line, others advance the column.
    ErrorCode put(PrintContext& job, std::uint8_t character);
    /// Moves forward only, with new lines and blanks; a column left of the present one starts a new line first. A
    /// line beyond the form length is limited to it; 0 keeps the present line or column.
    ErrorCode move_to(PrintContext& job, int line, int column);
    ErrorCode style(PrintContext& job, PrintStyle style);

    int line() const { return line_; }
    int column() const { return column_; }
    void set_flags(Flag flags) { flags_ = flags; }
    Flag flags() const { return flags_; }

protected:
    /// Where the characters and styles go.
    virtual ErrorCode emit(PrintContext& job, std::uint8_t character) = 0;
    virtual ErrorCode emit_style(PrintContext& job, PrintStyle style) = 0;

private:
    int form_length(const PrintContext& job) const;
    void next_line(const PrintContext& job);

    Flag flags_ = Flag::None;
    int line_ = 1;
    int column_ = 1;
    /// Whether the page has had a character: a page that has none is fed whole.
    bool page_written_ = false;
};
FLAG_ENUM(PMTextDriver::Flag);
using CharacterGrid = PMTextDriver;

/// A text file in Windows-1252, written under a temporary name and put in place only when the job ends well.
std::unique_ptr<OutputDriver> make_text_file_driver();
/// A printer on a serial or parallel port, described by a print device.
std::unique_ptr<OutputDriver> make_port_device_driver();
/// The system printer; its job start shows the print dialog and sets the page range.
std::unique_ptr<OutputDriver> make_printer_driver();
/// A PDF file, with real text and embedded fonts, written under a temporary name and put in place at the end.
std::unique_ptr<OutputDriver> prn_pdf_driver();
/// The disk destination: passes every operation to the driver of the disk kind.
std::unique_ptr<OutputDriver> prn_disk_driver(int disk_kind, const std::string& path);
