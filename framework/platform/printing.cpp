/*
 * Turns printer settings into a byte block and back, runs the print and page set-up dialogs, and
 * carries a job from an accepted dialog to the printer. Settings go through apply() onto a
 * QPrinter before a dialog opens on it; page set-up reads the choice back with settings_of(),
 * while the print dialog hands that same QPrinter to a PrinterDocument. The dialogs do not block,
 * so a caller polls answered() first. A document is open as long as it has a surface, which
 * finish() and abort() drop.
 */
#include "framework/platform/printing.h"

#include "framework/platform/desk/frame.h"
#include "framework/platform/graphics/surface.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace platform {
namespace {

/// "#wps" and the version of the block's layout, which begin every block.
constexpr std::uint32_t block_tag = 0x23777073;
constexpr std::uint32_t block_version = 1;
// In bytes. to_block() cuts a name to this and from_block() refuses a longer one, so lowering it
// makes some stored blocks unreadable.
constexpr std::size_t longest_printer_name = 1024;

// Highest byte first, whatever the machine's own order: the tag 0x23777073 goes out as 23 77 70
// 73.
void put_word(ByteVector& block, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        block.push_back(static_cast<std::uint8_t>(value >> shift));
}

/// Reads the block in order, and fails for good at its first short read.
class BlockReader {
public:
    explicit BlockReader(ByteView block) : block_(block) {}

    // A short read gives 0, so a caller can read all its fields and check failed() once. at_ never
    // passes the block's size, which keeps the unsigned subtraction from wrapping.
    std::uint32_t word() {
        if (block_.size() - at_ < 4) {
            failed_ = true;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | block_[at_++];
        return value;
    }
    std::int32_t integer() { return static_cast<std::int32_t>(word()); }
    std::string text(std::size_t length) {
        if (length > block_.size() - at_) {
            failed_ = true;
            return {};
        }
        std::string read(reinterpret_cast<const char*>(block_.data() + at_), length);
        at_ += length;
        return read;
    }
    bool failed() const { return failed_; }

private:
    ByteView block_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// A modal dialog already open comes first, so that the new one lies above it. A hidden frame is no
// parent; null gives a top-level window.
QWidget* dialog_parent() {
    if (QWidget* dialog = QApplication::activeModalWidget())
        return dialog;
    return frame() && frame()->isVisible() ? frame() : nullptr;
}

QMarginsF in_inches(const Margins& margins) {
    return QMarginsF(margins[0], margins[1], margins[2], margins[3]) / 1000.0;
}

std::int32_t thousandths(qreal inches) { return static_cast<std::int32_t>(std::lround(inches * 1000)); }

Margins in_thousandths(const QMarginsF& margins) {
    return {thousandths(margins.left()), thousandths(margins.top()), thousandths(margins.right()),
            thousandths(margins.bottom())};
}

/// The printer as the settings describe it. The whole sheet is drawn on: the program places its own margins.
void apply(QPrinter& printer, const PrinterSettings& settings) {
    // An empty name would switch QPrinter to PDF output, so the call is left out and the default
    // printer stays.
    if (!settings.printer.empty())
        printer.setPrinterName(QString::fromStdString(settings.printer));
    if (settings.paper_width > 0 && settings.paper_height > 0)
        printer.setPageSize(
            QPageSize(QSizeF(settings.paper_width / 1000.0, settings.paper_height / 1000.0), QPageSize::Inch));
    printer.setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (settings.margins)
        printer.setPageMargins(in_inches(*settings.margins), QPageLayout::Inch);
}

PrinterSettings settings_of(const QPrinter& printer, bool with_margins) {
    const QPageLayout layout = printer.pageLayout();
    // The size ignores the orientation: a Letter sheet in landscape still gives 8500 by 11000, the
    // form apply() expects.
    const QSizeF paper = layout.pageSize().size(QPageSize::Inch);
    PrinterSettings settings{
        .printer = printer.printerName().toStdString(),
        .landscape = layout.orientation() == QPageLayout::Landscape,
        .paper_width = thousandths(paper.width()),
        .paper_height = thousandths(paper.height()),
    };
    if (with_margins) {
        // The layout may count in points or millimetres, so a copy is switched to inches first: 36
        // points become 0.5 inch and are stored as 500.
        QPageLayout inches = layout;
        inches.setUnits(QPageLayout::Inch);
        settings.margins = in_thousandths(inches.margins());
        settings.minimum_margins = in_thousandths(inches.minimumMargins());
    }
    return settings;
}

} // namespace

// Fifteen words of four bytes plus the name, so 60 bytes when it is empty. from_block() reads the
// fields in this same order, so the two must change together.
ByteVector PrinterSettings::to_block() const {
    ByteVector block;
    put_word(block, block_tag);
    put_word(block, block_version);
    const std::string name = printer.substr(0, longest_printer_name);
    put_word(block, static_cast<std::uint32_t>(name.size()));
    block.insert(block.end(), name.begin(), name.end());
    put_word(block, landscape ? 1 : 0);
    put_word(block, static_cast<std::uint32_t>(paper_width));
    put_word(block, static_cast<std::uint32_t>(paper_height));
    // The flag tells no margins from margins of 0; four words follow either way, so the layout
    // stays fixed.
    put_word(block, margins ? 1 : 0);
    for (const std::int32_t margin : margins.value_or(Margins{}))
        put_word(block, static_cast<std::uint32_t>(margin));
    for (const std::int32_t margin : minimum_margins)
        put_word(block, static_cast<std::uint32_t>(margin));
    return block;
}

std::optional<PrinterSettings> PrinterSettings::from_block(ByteView block) {
    BlockReader reader(block);
    if (reader.word() != block_tag || reader.word() != block_version)
        return std::nullopt;
    PrinterSettings settings;
    const std::uint32_t name_length = reader.word();
    if (name_length > longest_printer_name)
        return std::nullopt;
    settings.printer = reader.text(name_length);
    settings.landscape = reader.word() != 0;
    settings.paper_width = reader.integer();
    settings.paper_height = reader.integer();
    const bool has_margins = reader.word() != 0;
    Margins margins{};
    for (std::int32_t& margin : margins)
        margin = reader.integer();
    for (std::int32_t& margin : settings.minimum_margins)
        margin = reader.integer();
    // One check covers the reads above, since a short one only yields zeros. A paper size of 0
    // passes, as it stands for the printer's default.
    if (reader.failed() || settings.paper_width < 0 || settings.paper_height < 0)
        return std::nullopt;
    if (has_margins)
        settings.margins = margins;
    return settings;
}

bool has_system_printer() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool has_printer(const std::string& name) {
    return name.empty() ? has_system_printer()
                        : QPrinterInfo::availablePrinterNames().contains(QString::fromStdString(name));
}

std::optional<PrinterSettings> default_printer_settings() {
    if (!has_system_printer())
        return std::nullopt;
    // A system can have printers and no default among them; the first in the list then stands in.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        info = QPrinterInfo::printerInfo(QPrinterInfo::availablePrinterNames().front());
    const QSizeF paper = info.defaultPageSize().size(QPageSize::Inch);
    return PrinterSettings{.printer = info.printerName().toStdString(),
                           .paper_width = thousandths(paper.width()),
                           .paper_height = thousandths(paper.height())};
}

// Members are destroyed in reverse order, so the surface goes before the printer it draws on.
struct PrinterDocument::State {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<Surface> surface;
};

PrinterDocument::PrinterDocument(std::unique_ptr<State> state) : state_(std::move(state)) {}

PrinterDocument::~PrinterDocument() {
    // A document dropped without finish() prints nothing.
    if (state_->surface)
        abort();
}

// Only until finish() or abort(): both drop the surface, and this dereferences it.
Surface& PrinterDocument::surface() { return *state_->surface; }

Size PrinterDocument::resolution() const { return {state_->printer->logicalDpiX(), state_->printer->logicalDpiY()}; }

// Follows the resolution and the orientation: Letter at 600 dots per inch is 5100 by 6600, in
// landscape 6600 by 5100.
Size PrinterDocument::page_size() const {
    const QRect paper = state_->printer->paperRect(QPrinter::DevicePixel).toRect();
    return {paper.width(), paper.height()};
}

bool PrinterDocument::new_page() { return state_->surface && state_->surface->new_page(); }

// Ends the drawing first and then looks at the printer's state, so an error raised while closing
// the job still counts. A second call, or one after abort(), returns false.
bool PrinterDocument::finish() {
    if (!state_->surface)
        return false;
    const bool sent = state_->surface->finish();
    state_->surface.reset();
    return sent && state_->printer->printerState() != QPrinter::Error;
}

// The printer is told first, so that ending the drawing closes a cancelled job instead of sending
// it.
void PrinterDocument::abort() {
    state_->printer->abort();
    if (state_->surface)
        (void)state_->surface->finish();
    state_->surface.reset();
}

/// Remembers the answer, since the dialog is shown without a loop of its own.
template <class Dialog>
struct Answering : Dialog {
    Answering(QPrinter* printer, QWidget* parent) : Dialog(printer, parent) {}

    // QDialog's accept() and reject() both end here. The answer is kept once the base has done its
    // work, and stays empty until then.
    void done(int answer) override {
        Dialog::done(answer);
        result = answer;
    }

    std::optional<int> result;
};

struct PrintDialog::Widget {
    std::unique_ptr<QPrinter> printer; ///< outlives the dialog
    std::unique_ptr<Answering<QPrintDialog>> dialog;
};

PrintDialog::PrintDialog(const PrinterSettings& settings, std::string_view title)
    : widget_(std::make_unique<Widget>()) {
    widget_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *widget_->printer;
    // Puts QPrinter's origin at the corner of the sheet, in line with page_size(), which measures
    // the paper and not the printable area.
    printer.setFullPage(true);
    apply(printer, settings);
    printer.setDocName(QString::fromStdString(std::string(title)));
    widget_->dialog = std::make_unique<Answering<QPrintDialog>>(&printer, dialog_parent());
    QPrintDialog& dialog = *widget_->dialog;
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintShowPageSize);
    // The limits come before the range: without them setFromTo(1, 1) would also make 1 the highest
    // page.
    dialog.setMinMax(1, 65535);
    dialog.setFromTo(1, 1);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
}

PrintDialog::~PrintDialog() = default;

bool PrintDialog::answered() const { return widget_->dialog->result.has_value(); }
bool PrintDialog::accepted() const { return widget_->dialog->result == QDialog::Accepted; }

// Read the answer, the range and the copies before start_document(): after an accept it destroys
// the dialog and takes the printer away, and the page numbers and copies then fall back to 0, 0
// and 1.
int PrintDialog::first_page() const {
    return widget_->printer && widget_->printer->printRange() == QPrinter::PageRange ? widget_->printer->fromPage() : 0;
}

int PrintDialog::last_page() const {
    return widget_->printer && widget_->printer->printRange() == QPrinter::PageRange ? widget_->printer->toPage() : 0;
}

int PrintDialog::copies() const { return widget_->printer ? widget_->printer->copyCount() : 1; }

std::unique_ptr<PrinterDocument> PrintDialog::start_document() {
    if (!accepted() || !widget_->printer)
        return nullptr;
    // The dialog holds a pointer to the printer, so it goes before the printer moves on to the
    // document.
    widget_->dialog.reset();
    auto state = std::make_unique<PrinterDocument::State>();
    state->printer = std::move(widget_->printer);
    state->surface = Surface::on_pages(*state->printer);
    if (!state->surface)
        return nullptr;
    return std::unique_ptr<PrinterDocument>(new PrinterDocument(std::move(state)));
}

struct PageSetupDialog::Widget {
    std::unique_ptr<QPrinter> printer; ///< outlives the dialog
    std::unique_ptr<Answering<QPageSetupDialog>> dialog;
    bool with_margins = true;
};

PageSetupDialog::PageSetupDialog(const PrinterSettings& settings, bool with_margins)
    : widget_(std::make_unique<Widget>()) {
    widget_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    apply(*widget_->printer, settings);
    widget_->with_margins = with_margins;
    widget_->dialog = std::make_unique<Answering<QPageSetupDialog>>(widget_->printer.get(), dialog_parent());
    widget_->dialog->setWindowModality(Qt::ApplicationModal);
    widget_->dialog->show();
}

PageSetupDialog::~PageSetupDialog() = default;

bool PageSetupDialog::answered() const { return widget_->dialog->result.has_value(); }

// The dialog writes the choices into the printer, so they are read from there. An unanswered
// dialog gives none too; answered() tells it from a cancel.
std::optional<PrinterSettings> PageSetupDialog::result() const {
    if (widget_->dialog->result != QDialog::Accepted)
        return std::nullopt;
    return settings_of(*widget_->printer, widget_->with_margins);
}

} // namespace platform
