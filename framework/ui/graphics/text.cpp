/*
 * Measures, draws, wraps and shrinks text with the font, text colour and character spacing held in
 * the current port. Widths come from GXTextWidth, so a change to the port's font or spacing
 * affects drawing, wrapping and fitting alike. Strings and text boxes both work out where a
 * baseline starts and hand that point to draw_run. Fitting changes the port itself, so
 * GXEndFitText needs the same state and the same current port as GXBeginFitText.
 */
#include "framework/ui/graphics/text.h"

#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/shapes.h"

namespace {

void draw_run(std::string_view text, Point baseline_start) {
    Port& port = current_port();
    const PortState& state = port.state;
    port.surface().draw_text(state.clip, {text, port.to_surface(baseline_start), state.font.font, state.text_color,
                                          state.character_spacing});
}

std::string_view without_trailing_blanks(std::string_view text) {
    // For a text of blanks alone the search gives npos, and adding 1 wraps it to 0, so the result
    // is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

/// How many characters of a text without line breaks go on its first line.
std::size_t first_line_length(std::string_view text, int width) {
    std::size_t length = 0;
    while (length < text.size()) {
        const std::size_t word_end = std::min(text.find(' ', length), text.size());
        // Blanks after a word are not measured with it, so they may hang over the width. With room
        // for 5 characters of equal width, "ab cd ef" gives 6: "ab cd" fits, and the blank behind
        // it goes along.
        if (word_end > length && GXTextWidth(text.substr(0, word_end)) > width)
            break;
        length = std::min(text.find_first_not_of(' ', word_end), text.size());
    }
    if (length > 0 || text.empty())
        return length;

    // Not even the first word fits, so it is split. One character is taken however narrow the
    // width is, or the loop in wrap_text would never end.
    for (length = 1; length < text.size() && GXTextWidth(text.substr(0, length + 1)) <= width;)
        ++length;
    return length;
}

bool fits_with_tighter_spacing(FitTextState& state, std::string_view text, int width) {
    // Pixels to take off each character, rounded down: 120 pixels into 100 with 10 characters
    // gives 21 / 10 = 2.
    const int reduction = (GXTextWidth(text) - width + 1) / static_cast<int>(text.size());
    if (reduction > GXCharWidth('A') / 4)
        return false;
    int& spacing = current_port().state.character_spacing;
    state.character_spacing = spacing;
    spacing = -std::max(reduction, 1);
    // Rounding down can leave the text too wide: from a spacing of 0, 120 pixels into 101 with 15
    // characters takes off 1 each and leaves 105.
    if (GXTextWidth(text) <= width)
        return true;
    spacing = state.character_spacing;
    return false;
}

bool fits_with_smaller_font(FitTextState& state, std::string_view text, int width) {
    const PortFont present = GXGetFont();
    // In pixels, not through a FontSpec, whose size would be taken for points on a page.
    FontRequest smaller = present.font.request();
    // Scaled in proportion and rounded down: size 20 for a text of 125 pixels in 100 gives 16. The
    // character spacing does not shrink with the font, so the text is measured again below.
    smaller.pixel_size = present.font.pixel_size() * width / GXTextWidth(text);
    if (smaller.pixel_size <= 1)
        return false;
    state.font.previous = GXSetFont({present.number, Font(smaller)});
    if (GXTextWidth(text) <= width)
        return true;
    GXRestoreFont(state.font);
    return false;
}

} // namespace

int GXTextWidth(std::string_view text) {
    const PortState& state = current_port().state;
    // The spacing counts once for each character, the last one included.
    return state.font.font.width(text) + state.character_spacing * static_cast<int>(text.size());
}

Size text_size(std::string_view text) { return {GXTextWidth(text), GXGetFontMetrics().text_height()}; }

int GXDrawString(std::string_view text, TextAnchor anchor) {
    const int width = GXTextWidth(text);
    Point start = GXGetPen();
    if (has(anchor, TextAnchor::Top))
        start.y += GXGetFontMetrics().ascent;
    else if (has(anchor, TextAnchor::Bottom))
        start.y -= GXGetFontMetrics().descent;

    // The pen can move before the text is drawn, since start is a copy of its old position.
    switch (anchor & (TextAnchor::Right | TextAnchor::Center)) {
        case TextAnchor::Center: start.x -= width / 2; break;
        case TextAnchor::Right:
            start.x -= width;
            GXMove(-width, 0);
            break;
        default: GXMove(width, 0); break;
    }
    draw_run(text, start);
    return width;
}

void GXDrawChar(char character) { GXDrawString({&character, 1}); }

void GXDrawTextBox(std::string_view text, const Rect& rect, TextBoxFlags flags) {
    if (!has(flags, TextBoxFlags::NoErase))
        GXEraseRect(rect);
    // One mask character for each byte of the text. The string must live to the end of the
    // function, as the lines drawn below are views into it.
    const std::string mask(has(flags, TextBoxFlags::Masked) ? text.size() : 0, mask_character);
    if (!mask.empty())
        text = mask;

    const ClipScope clip(rect);
    const Rect area{rect.left + 1, rect.top, rect.right, rect.bottom};
    // Wrap wins over OneLine. A single line is not broken at CR or LF either.
    const bool one_line = has(flags, TextBoxFlags::OneLine) && !has(flags, TextBoxFlags::Wrap);
    const std::vector<std::string_view> lines = one_line ? std::vector{text} : wrap_text(text, area.width());
    const FontMetrics metrics = GXGetFontMetrics();
    int top = area.top;
    // Two lines of 16 pixels in a height of 50 start 9 down. Text taller than the area starts at
    // its top.
    if (has(flags, TextBoxFlags::Middle))
        top += std::max(0, area.height() - metrics.text_height() * static_cast<int>(lines.size())) / 2;

    for (const std::string_view whole_line : lines) {
        const std::string_view line = one_line ? whole_line : without_trailing_blanks(whole_line);
        int left = area.left;
        switch (flags & (TextBoxFlags::Right | TextBoxFlags::Center)) {
            // A line wider than the area gets a negative offset, so Right shows its end and Center
            // its middle.
            case TextBoxFlags::Right: left += area.width() - GXTextWidth(line); break;
            case TextBoxFlags::Center: left += (area.width() - GXTextWidth(line)) / 2; break;
            default: break;
        }
        draw_run(line, {left, top + metrics.ascent});
        top += metrics.text_height();
    }
}

std::vector<std::string_view> wrap_text(std::string_view text, int width) {
    std::vector<std::string_view> lines;
    while (true) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view paragraph = text.substr(0, end);
        // The body runs at least once, so an empty paragraph still gives an empty line, as does a
        // break at the very end of the text.
        do {
            lines.push_back(paragraph.substr(0, first_line_length(paragraph, width)));
            paragraph.remove_prefix(lines.back().size());
        } while (!paragraph.empty());

        if (end == std::string_view::npos)
            return lines;
        text.remove_prefix(end + (text.substr(end).starts_with("\r\n") ? 2 : 1));
    }
}

FitMode GXBeginFitText(FitTextState& state, std::string_view text, const Rect& rect) {
    // This forgets what an earlier fit saved, so that fit must be ended first.
    state = {};
    if (rect.width() <= 0 || GXTextWidth(text) <= rect.width())
        return state.mode;
    if (fits_with_tighter_spacing(state, text, rect.width()))
        state.mode = FitMode::Tightened;
    else if (fits_with_smaller_font(state, text, rect.width()))
        state.mode = FitMode::SmallerFont;
    return state.mode;
}

void GXEndFitText(FitTextState& state) {
    if (state.mode == FitMode::Tightened)
        current_port().state.character_spacing = state.character_spacing;
    else if (state.mode == FitMode::SmallerFont)
        GXRestoreFont(state.font);
    // A second call then restores nothing.
    state.mode = FitMode::Unchanged;
}
