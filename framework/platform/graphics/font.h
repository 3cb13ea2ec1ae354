// A typeface at one size, and the measures of Windows-1252 text set in it.
#pragma once

#include "framework/platform/graphics/geometry.h"

#include <string>
#include <string_view>

class QFont;
class QString;

/// The last three measure alike on every machine.
enum class FontFamily { System, Sans, Serif, Mono };

struct FontRequest {
    FontFamily family = FontFamily::System;
    /// An installed face, in place of the family.
    std::string face;
    /// The height of the characters; 0 is that of the system's font.
    int pixel_size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    /// For a page: widths are not rounded to the screen's pixels.
    bool for_print = false;

    friend auto operator<=>(const FontRequest&, const FontRequest&) = default;
};

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int widest_character = 0;
    int leading = 0;
    int line_height = 0; ///< ascent + descent + leading

    int text_height() const { return ascent + descent; }
};

/// A light value: equal requests share one face, which lives as long as the program.
class Font {
public:
    explicit Font(const FontRequest& request = {});

    const FontRequest& request() const;
    int pixel_size() const;
    const FontMetrics& metrics() const;
    /// Characters are set one by one, with no kerning, so the width of a prefix is the place of a caret.
    int width(std::string_view text) const;

    const QFont& qt_font() const;
    /// The text as it is measured and drawn: control characters are blanks.
    static QString qt_text(std::string_view text);

private:
    struct Face;
    const Face* face_;
};

bool is_face_installed(std::string_view face);

/// Makes the faces of a font file available to this program. False when the file is not a font.
bool install_font_file(const std::string& path);
