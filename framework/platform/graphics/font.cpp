/*
 * Turns a request for a typeface into a shared face: a ready QFont, the advances of all 256
 * character codes and the line metrics. A Font merely points at such a face, so measuring is table
 * lookup and addition. qt_text() applies the same character mapping as the table, which makes
 * drawn and measured text agree.
 */
#include "framework/platform/graphics/font.h"

#include "framework/runtime/windows_1252.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>
#include <map>

namespace {

// One character gives one QChar, so positions in the bytes and in the QString match. A soft hyphen
// becomes a visible dash, since text layout may otherwise hide it.
QChar shown_character(char character) {
    constexpr char16_t soft_hyphen = 0xAD;
    const QChar unicode(windows_1252::to_unicode(character));
    if (unicode == soft_hyphen)
        return u'-';
    return unicode.category() == QChar::Other_Control ? QChar(u' ') : unicode;
}

QFont family_font(const FontRequest& request) {
    const auto named = [](const char* name, QFont::StyleHint substitute) {
        QFont font(name);
        font.setStyleHint(substitute);
        return font;
    };
    if (!request.face.empty())
        return QFont(Font::qt_text(request.face));
    switch (request.family) {
        case FontFamily::Sans: return named("Liberation Sans", QFont::SansSerif);
        case FontFamily::Serif: return named("Liberation Serif", QFont::Serif);
        case FontFamily::Mono: return named("Liberation Mono", QFont::Monospace);
        case FontFamily::System: break;
    }
    return QGuiApplication::font();
}

QFont make_font(const FontRequest& request) {
    QFont font = family_font(request);
    // QFontInfo gives pixels even where the system font was set in points, for which
    // QFont::pixelSize() is -1.
    font.setPixelSize(request.pixel_size > 0 ? request.pixel_size : QFontInfo(QGuiApplication::font()).pixelSize());
    font.setBold(request.bold);
    font.setItalic(request.italic);
    font.setUnderline(request.underline);
    // Kerning and shaping would make an advance depend on its neighbours and break the sums in
    // width().
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    if (request.for_print)
        font.setHintingPreference(QFont::PreferNoHinting);
    else if (request.family == FontFamily::Mono)
        font.setHintingPreference(QFont::PreferFullHinting); // whole pixels, so that n characters are n times an "M"
    return font;
}

} // namespace

struct Font::Face {
    explicit Face(const FontRequest& asked) : request(asked), font(make_font(asked)) {
        const QFontMetricsF measures(font);
        for (std::size_t code = 0; code < advances.size(); ++code)
            advances[code] = measures.horizontalAdvance(shown_character(static_cast<char>(code)));

        metrics.ascent = qRound(measures.ascent());
        metrics.descent = qRound(measures.descent());
        metrics.widest_character = qRound(std::ranges::max(advances));
        // With ascent 15, descent 4 and size 16, the internal leading is 3; if the font adds none,
        // the line height is 19 + 3 = 22.
        const int internal_leading = std::max(0, metrics.text_height() - font.pixelSize());
        metrics.leading = internal_leading + std::max(0, qRound(measures.leading()));
        metrics.line_height = metrics.text_height() + metrics.leading;
    }

    FontRequest request;
    QFont font;
    FontMetrics metrics;
    std::array<double, 256> advances;
};

Font::Font(const FontRequest& request) {
    // Never destroyed: Qt's fonts cannot be released once the application is gone.
    static auto& faces = *new std::map<FontRequest, Face>;
    // A map does not move its nodes, so face_ stays valid as faces are added. try_emplace() builds
    // a Face just for a new request.
    face_ = &faces.try_emplace(request, request).first->second;
}

const FontRequest& Font::request() const { return face_->request; }

int Font::pixel_size() const { return face_->font.pixelSize(); }

const FontMetrics& Font::metrics() const { return face_->metrics; }

int Font::width(std::string_view text) const {
    double width = 0;
    // Unsigned, so that codes above 127 do not become negative indexes.
    for (const unsigned char character : text)
        width += face_->advances[character];
    // Rounded once at the end: three advances of 6.4 give 19, not 18.
    return qRound(width);
}

const QFont& Font::qt_font() const { return face_->font; }

QString Font::qt_text(std::string_view text) {
    QString shown;
    shown.reserve(std::ssize(text));
    for (const char character : text)
        shown += shown_character(character);
    return shown;
}

bool is_face_installed(std::string_view face) {
    return QFontDatabase::families().contains(Font::qt_text(face), Qt::CaseInsensitive);
}

bool install_font_file(const std::string& path) {
    return QFontDatabase::addApplicationFont(QString::fromStdString(path)) >= 0;
}
