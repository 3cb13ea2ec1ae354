// Measuring and drawing text in the font and text colour of the current port.
#pragma once

#include "framework/runtime/text_format.h"
#include "framework/ui/graphics/fonts.h"

inline constexpr char mask_character = '*';

int GXTextWidth(std::string_view text);
Size text_size(std::string_view text);

/// Which point of the text is at the pen; by default the start of its baseline. Right and Center together are neither.
enum class TextAnchor { Start = 0, Right = 1, Center = 2, Top = 0x80, Bottom = 0x100 };
FLAG_ENUM(TextAnchor);

/// Draws at the pen, which moves to the text's other end unless it is centred. Returns the width.
int GXDrawString(std::string_view text, TextAnchor anchor = TextAnchor::Start);
void GXDrawChar(char character);

/// Returns the length of the text, which is cut if it is too long.
int GXDrawStringF(TextAnchor anchor, std::string_view format, const auto&... arguments) {
    constexpr std::size_t longest = 511;
    const std::string text = TXFormat(format, arguments...).substr(0, longest);
    GXDrawString(text, anchor);
    return static_cast<int>(text.size());
}

enum class TextBoxFlags {
    Left = 0,
    Right = 1,
    Center = 2,
    Wrap = 4, ///< as without OneLine
    NoErase = 8,
    OneLine = 0x10,
    Masked = 0x20,
    Middle = 0x1000, ///< centred between top and bottom
};
FLAG_ENUM(TextBoxFlags);

/// Clipped to the rectangle. CR, LF or both break a line.
void GXDrawTextBox(std::string_view text, const Rect& rect, TextBoxFlags flags = TextBoxFlags::Left);

/// The lines of a text wrapped to a width, at least one, as views into it. A line keeps the blanks at its end, but not
/// its line break. A word wider than a line is split.
std::vector<std::string_view> wrap_text(std::string_view text, int width);

enum class FitMode { Unchanged, Tightened, SmallerFont };

struct FitTextState {
    FontSave font;
    FitMode mode = FitMode::Unchanged;
    int character_spacing = 0;
};

/// Makes a text fit the rectangle's width, by tighter spacing or else a smaller font, until GXEndFitText.
FitMode GXBeginFitText(FitTextState& state, std::string_view text, const Rect& rect);
void GXEndFitText(FitTextState& state);

class [[nodiscard]] FitTextScope {
public:
    FitTextScope(std::string_view text, const Rect& rect) { GXBeginFitText(state_, text, rect); }
    ~FitTextScope() { GXEndFitText(state_); }
    FitTextScope(const FitTextScope&) = delete;
    FitTextScope& operator=(const FitTextScope&) = delete;

    FitMode mode() const { return state_.mode; }

private:
    FitTextState state_;
};
