/*
 * Reads and extends the desktop's clipboard through Qt. Adding copies the present contents, puts
 * one more format into the copy and hands it back, so a clear followed by several adds builds up a
 * single item in many formats.
 */
#include "framework/platform/clipboard.h"

#include "framework/platform/qt_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace platform {
namespace {

/// The clipboard takes ownership of what it is given, so adding to it means giving it a copy with more.
QMimeData* copy_of_clipboard() {
    auto* copy = new QMimeData;
    const QMimeData* present = QGuiApplication::clipboard()->mimeData();
    if (!present)
        return copy;
    for (const QString& format : present->formats())
        copy->setData(format, present->data(format));
    if (present->hasImage())
        copy->setImageData(present->imageData());
    return copy;
}

// Pairs go first so that CR LF becomes one line feed and not two: "a\r\nb\rc" comes out as
// "a\nb\nc".
QString with_line_feeds(QString text) { return text.replace("\r\n", "\n").replace('\r', '\n'); }

} // namespace

void clear_clipboard() { QGuiApplication::clipboard()->setMimeData(new QMimeData); }

void add_clipboard_text(std::string_view text) {
    QMimeData* data = copy_of_clipboard();
    data->setText(with_line_feeds(to_qt_text(text)));
    QGuiApplication::clipboard()->setMimeData(data);
}

void add_clipboard_image(const Image& image) {
    QMimeData* data = copy_of_clipboard();
    data->setImageData(image.qt_image());
    QGuiApplication::clipboard()->setMimeData(data);
}

void add_clipboard_data(FourCharCode type, ByteView bytes) {
    QMimeData* data = copy_of_clipboard();
    // The type becomes part of the format's name in hexadecimal, without padding: a value of 255
    // gives "application/x-moxal-ff".
    data->setData(QString("application/x-moxal-%1").arg(code_value(type), 0, 16),
                  QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).toByteArray());
    QGuiApplication::clipboard()->setMimeData(data);
}

// Lone line feeds and CR LF are first made alike, so the last replacement cannot double a CR.
// Without text on the clipboard the result is empty.
std::string clipboard_text() {
    return from_qt_text(with_line_feeds(QGuiApplication::clipboard()->text()).replace('\n', "\r\n"));
}

std::optional<Image> clipboard_image() {
    const QImage image = QGuiApplication::clipboard()->image();
    return image.isNull() ? std::nullopt : std::optional(Image(image));
}

} // namespace platform
