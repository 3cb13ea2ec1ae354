// The system's printers: their settings as a block that the program keeps, the print and page set-up dialogs, and a
// document sent to a printer page by page.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/runtime/bytes.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Surface;

namespace platform {

/// Left, top, right, bottom, in thousandths of an inch.
using Margins = std::array<std::int32_t, 4>;

/// What the page set-up chose: the printer, its paper and orientation, and the margins. The program stores it as an
/// opaque block (to_block), which from_block reads back.
struct PrinterSettings {
    std::string printer; ///< UTF-8; empty for the system's default printer
    bool landscape = false;
    /// Of the sheet as it lies in portrait, in thousandths of an inch; 0 for the printer's default paper.
    std::int32_t paper_width = 0;
    std::int32_t paper_height = 0;
    /// None until a page set-up has given some.
    std::optional<Margins> margins;
    Margins minimum_margins{};

    ByteVector to_block() const;
    /// None for a block that is not one of ours, or is damaged.
    static std::optional<PrinterSettings> from_block(ByteView block);

    friend bool operator==(const PrinterSettings&, const PrinterSettings&) = default;
};

/// Whether the system has any printer at all.
bool has_system_printer();
/// Whether it has the printer of that name; the default printer, named by none, when it has any.
bool has_printer(const std::string& name);
/// The default printer's settings, with its paper and orientation; none when the system has no printer.
std::optional<PrinterSettings> default_printer_settings();

/// A document open on a printer: its pages are drawn on `surface()`, whose coordinates are the device's dots.
class PrinterDocument {
public:
    ~PrinterDocument();
    PrinterDocument(const PrinterDocument&) = delete;
    PrinterDocument& operator=(const PrinterDocument&) = delete;

    Surface& surface();
    /// Dots per inch, across and down.
    Size resolution() const;
    /// The whole sheet, in dots.
    Size page_size() const;
    [[nodiscard]] bool new_page();
    /// Sends the document; false when the printer refused it.
    [[nodiscard]] bool finish();
    /// Drops what was drawn: nothing is printed.
    void abort();

    struct State;

private:
    friend class PrintDialog;
    explicit PrinterDocument(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

/// The system's print dialog, with the page range and the copies. It stays open until answered, like FileDialog.
class PrintDialog {
public:
    PrintDialog(const PrinterSettings& settings, std::string_view title);
    ~PrintDialog();

    bool answered() const;
    bool accepted() const;
    /// From 1; 0 and 0 when the user chose all pages.
    int first_page() const;
    int last_page() const;
    int copies() const;
    /// After an accept: the document on the printer chosen. None when it could not be started.
    std::unique_ptr<PrinterDocument> start_document();

private:
    struct Widget;
    std::unique_ptr<Widget> widget_;
};

/// The system's page set-up dialog: printer, paper, orientation and, when asked, the margins.
class PageSetupDialog {
public:
    PageSetupDialog(const PrinterSettings& settings, bool with_margins);
    ~PageSetupDialog();

    bool answered() const;
    /// The settings chosen; none after a cancel.
    std::optional<PrinterSettings> result() const;

private:
    struct Widget;
    std::unique_ptr<Widget> widget_;
};

} // namespace platform
