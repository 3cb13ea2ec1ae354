/*
 * Builds the alert box and the file dialog on Qt's widgets. Both constructors make the dialog
 * modal and show it without blocking, so the caller polls for an outcome. An alert is over once
 * its box is hidden, and answer() then turns the clicked button into an index. The file dialog
 * stays up after a confirmation instead: its accept() stores a proposal, which take_proposal()
 * hands over, and a hidden dialog counts as cancelled.
 */
#include "framework/platform/system_dialogs.h"

#include "framework/platform/desk/frame.h"
#include "framework/platform/qt_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>

namespace platform {
namespace {

// The open modal dialog comes first, so that an alert raised from a file dialog belongs to it and
// not to the frame behind.
QWidget* dialog_parent() {
    if (QWidget* dialog = QApplication::activeModalWidget())
        return dialog;
    return frame() && frame()->isVisible() ? frame() : nullptr;
}

struct Badge {
    QColor color;
    const char* sign;
};

Badge badge_of(AlertIcon icon) {
    constexpr QColor blue(39, 116, 166);
    switch (icon) {
        case AlertIcon::Warning: return {{214, 132, 0}, "!"};
        // The sign is not ASCII and reaches QString as UTF-8, so the source must stay in that
        // encoding.
        case AlertIcon::Stop: return {{196, 43, 28}, "×"};
        case AlertIcon::Question: return {blue, "?"};
        default: return {blue, "i"};
    }
}

/// Our own, since those that Qt falls back on without an icon theme are decades old.
QPixmap icon_picture(AlertIcon icon, qreal pixel_ratio) {
    constexpr QRect area(0, 0, 36, 36);
    const Badge badge = badge_of(icon);
    // The pixels grow with the ratio while the drawing below keeps to the 36 by 36 area: at a
    // ratio of 2 the picture has 72 by 72.
    QPixmap picture(area.size() * pixel_ratio);
    picture.setDevicePixelRatio(pixel_ratio);
    picture.fill(Qt::transparent);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge.color);
    painter.drawEllipse(area);
    QFont font = painter.font();
    font.setPixelSize(area.height() * 2 / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter, badge.sign);
    return picture;
}

/// The dialog's own model writes dates and sizes in the desktop's locale, English on most: these are the program's.
class ItalianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        // The file model knows only its own indexes, not the proxy's.
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
            case size_column:
                return files->isDir(source) ? QString() : QLocale().formattedDataSize(files->size(source));
            case date_column: return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            default: return QIdentityProxyModel::data(index, role);
        }
    }

private:
    // Columns of QFileSystemModel, counted from 0: name, size, type, date.
    static constexpr int size_column = 1;
    static constexpr int date_column = 3;
};

/// Wide enough for a name, its size, its type and its date without cutting them.
void fit_file_columns(QFileDialog& dialog) {
    constexpr QSize roomy(860, 500);
    dialog.resize(dialog.size().expandedTo(roomy));
    // The name Qt gives the detail list inside its own dialog; where none is found, the columns
    // stay as they are.
    if (auto* details = dialog.findChild<QTreeView*>("treeView")) {
        QHeaderView& header = *details->header();
        header.setStretchLastSection(false);
        header.setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header.count(); ++column)
            header.setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace

struct AlertBox::Widget {
    QMessageBox box{dialog_parent()};
    std::vector<QPushButton*> buttons;
    std::size_t escape_button = 0;
};

AlertBox::AlertBox(const AlertRequest& request) : widget_(std::make_unique<Widget>()) {
    QMessageBox& box = widget_->box;
    box.setWindowTitle(request.title.empty() && frame() ? frame()->windowTitle() : to_qt_text(request.title));
    box.setTextFormat(Qt::PlainText);
    // CR LF goes first, or its CR would turn into a second line break.
    box.setText(to_qt_text(request.text).replace("\r\n", "\n").replace('\r', '\n'));
    if (request.icon != AlertIcon::None)
        box.setIconPixmap(icon_picture(request.icon, box.devicePixelRatioF()));
    // One role for all keeps them in the order given.
    for (const std::string_view caption : request.buttons)
        widget_->buttons.push_back(box.addButton(to_qt_text(caption), QMessageBox::ActionRole));
    widget_->escape_button = request.escape_button;
    // at() throws std::out_of_range, so a request needs at least one button, and both its indexes
    // must name one.
    box.setDefaultButton(widget_->buttons.at(request.default_button));
    box.setEscapeButton(widget_->buttons.at(request.escape_button));
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
}

AlertBox::~AlertBox() = default;

std::optional<std::size_t> AlertBox::answer() const {
    if (widget_->box.isVisible())
        return std::nullopt;
    const auto& buttons = widget_->buttons;
    // Closing the box without a click can leave no button from the list; that counts as the escape
    // button.
    const auto clicked = std::ranges::find(buttons, widget_->box.clickedButton());
    return clicked != buttons.end() ? clicked - buttons.begin() : widget_->escape_button;
}

struct FileDialog::Widget : QFileDialog {
    using QFileDialog::QFileDialog;

    // A confirmed path does not go on to the base, so the dialog stays open and Qt's own checks,
    // such as the question before overwriting, do not run: the caller must judge the path.
    void accept() override {
        const QString path = selectedFiles().value(0);
        if (fileMode() != Directory && QFileInfo(path).isDir())
            return QFileDialog::accept(); // goes into the folder
        if (!path.isEmpty()) {
            // indexOf gives -1 when nothing matches, which would become a huge unsigned index; 0
            // is used instead.
            const auto filter = std::max<qsizetype>(0, nameFilters().indexOf(selectedNameFilter()));
            proposal = FileProposal{QDir::cleanPath(path).toStdString(), static_cast<std::size_t>(filter)};
        }
    }

    std::optional<FileProposal> proposal;
};

FileDialog::FileDialog(const FileDialogRequest& request) : widget_(std::make_unique<Widget>(dialog_parent())) {
    QFileDialog& dialog = *widget_;
    // The desktop's own dialog could not be kept open after a refused name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(to_qt_text(request.title));
    dialog.setLocale(QLocale());
    // The dialog does not take the proxy over, so the proxy is made its child and is deleted with
    // it.
    dialog.setProxyModel(new ItalianFileColumns(&dialog));
    dialog.setDirectory(request.folder.empty() ? QDir::homePath() : QString::fromStdString(request.folder));
    if (request.kind == FileDialogKind::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        const bool saves = request.kind == FileDialogKind::Save;
        QStringList filters;
        for (const std::string& filter : request.filters)
            filters.append(to_qt_text(filter));
        dialog.setFileMode(saves ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setAcceptMode(saves ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setNameFilters(filters);
        // The name is in Windows-1252 and the folder in UTF-8, hence the two conversions.
        dialog.selectFile(to_qt_text(request.name));
    }
    // Needs Qt's own dialog and its columns, so it follows the option and the proxy above.
    fit_file_columns(dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
}

FileDialog::~FileDialog() = default;
// A proposal never hides the dialog, so a hidden one was dismissed.
bool FileDialog::cancelled() const { return !widget_->isVisible(); }
// Empties the slot, so a refused proposal is not seen again.
std::optional<FileProposal> FileDialog::take_proposal() { return std::exchange(widget_->proposal, std::nullopt); }

} // namespace platform
