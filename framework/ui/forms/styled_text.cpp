#include "framework/ui/forms/styled_text.h"

#include "framework/ui/graphics/fonts.h"
#include "framework/ui/graphics/pens.h"
#include "framework/ui/graphics/text.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

struct StyledFont {
    FontSpec spec;
};

namespace {

/// Carried from one call to the next that goes on where it stopped.
StyledFont carried;

int three_digits(std::string_view after_bar) {
    int value = 0;
    if (after_bar.size() < 4 || std::from_chars(after_bar.data() + 1, after_bar.data() + 4, value).ec != std::errc{})
        return -1;
    return value;
}

void toggle(StyledFont& font, FontStyle style) {
    const FontStyle current = font.spec.style == FontStyle::Keep ? FontStyle::Plain : font.spec.style;
    font.spec.style = has(current, style) ? current & ~style : current | style;
}

/// The characters of the escape at `at`, its bar included; 0 when there is no bar. A bar before what is no escape is
/// dropped alone, and what follows it is text.
int escape_at(std::string_view text, std::size_t at, StyledFont& font, const StyleEscapeProc& escape) {
    if (at >= text.size() || text[at] != '|')
        return 0;
    const std::string_view after = text.substr(at + 1);
    const int taken = escape ? escape(after, font) : default_style_escape(after, font);
    return std::max(taken, 0) + 1;
}

/// Whether the text has an escape that changes the font at `at`.
bool is_escape(std::string_view text, std::size_t at, const StyledFont& font, const StyleEscapeProc& escape) {
    StyledFont probe = font;
    return escape_at(text, at, probe, escape) > 1;
}

} // namespace

int default_style_escape(std::string_view after_bar, StyledFont& font) {
    if (after_bar.empty())
        return 0;
    switch (after_bar.front()) {
        case 'b': toggle(font, FontStyle::Bold); return 1;
        case 'i': toggle(font, FontStyle::Italic); return 1;
        case 'u': toggle(font, FontStyle::Underline); return 1;
        case 'n': font.spec.style = FontStyle::Plain; return 1;
        case 'o':
        case 's': return 1;
        case 'f':
        case 'h': {
            const int value = three_digits(after_bar);
            if (value < 0)
                return 0;
            if (after_bar.front() == 'f')
                font.spec.number = static_cast<FontNumber>(value);
            else
                font.spec.size = static_cast<std::int16_t>(value);
            return 4;
        }
        default: return 0;
    }
}

namespace {

/// Where a line of the text ends: `end` is the first character not drawn on it, `next` where the next line begins.
struct LineBreak {
    std::size_t end;
    std::size_t next;
};

/// Measures the line from `line_start`, applying the escapes on the way, and breaks it after its last blank that
/// fits. None when not even its first character fits, which is then left out.
std::optional<LineBreak> break_line(std::string_view text, std::size_t line_start, int width, const StyledFont& font,
                                    const StyleEscapeProc& escape) {
    StyledFont measuring = font;
    std::size_t end = line_start;
    std::size_t last_blank = std::string_view::npos;
    int sum = 0;
    while (end < text.size() && text[end] != '\r') {
        if (const int taken = escape_at(text, end, measuring, escape)) {
            end += taken;
            continue;
        }
        const FontScope scope(measuring.spec);
        sum += GXCharWidth(text[end]);
        if (sum >= width)
            break;
        if (text[end] == ' ')
            last_blank = end;
        ++end;
    }
    if (end < text.size() && text[end] != '\r') {
        if (last_blank != std::string_view::npos)
            return LineBreak{last_blank, last_blank + 1};
        if (end == line_start)
            return std::nullopt;
        return LineBreak{end, end};
    }
    return LineBreak{end, end < text.size() ? end + 1 : end};
}

/// The ascent and the height of a line: the tallest font of the line decides them.
std::pair<int, int> line_height(std::string_view text, std::size_t line_start, std::size_t end, const StyledFont& font,
                                const StyleEscapeProc& escape) {
    int ascent = 0;
    int below = 0;
    StyledFont sizing = font;
    const auto measure = [&] {
        const FontScope scope(sizing.spec);
        const FontMetrics metrics = GXGetFontMetrics();
        ascent = std::max(ascent, metrics.ascent);
        below = std::max(below, metrics.line_height - metrics.ascent);
    };
    // The font the line starts with counts unless an escape changes it at once.
    if (!is_escape(text, line_start, sizing, escape))
        measure();
    for (std::size_t at = line_start; at < end;)
        if (const int taken = escape_at(text, at, sizing, escape)) {
            at += taken;
            measure();
        } else {
            ++at;
        }
    return {ascent, ascent + below};
}

} // namespace

int GXDrawStyledText(std::string_view text, int start, const Rect& rect, const StyleEscapeProc& escape) {
    if (start == 0)
        carried = {GXGetFontDesc()};
    const FontScope outer(carried.spec);
    const int width = rect.width() - 15;
    int top = rect.top;
    std::size_t line_start = static_cast<std::size_t>(std::max(start, 0));

    while (line_start < text.size()) {
        const std::optional<LineBreak> line = break_line(text, line_start, width, carried, escape);
        if (!line) {
            ++line_start;
            continue;
        }
        const auto [ascent, height] = line_height(text, line_start, line->end, carried, escape);
        if (top + height > rect.bottom)
            return static_cast<int>(line_start);

        GXMoveTo({rect.left, top + ascent});
        for (std::size_t at = line_start; at < line->end;) {
            if (const int taken = escape_at(text, at, carried, escape)) {
                at += taken;
                continue;
            }
            const FontScope font(carried.spec);
            GXDrawChar(text[at]);
            ++at;
        }
        // The escapes after the break still count.
        for (std::size_t at = line->end; at < line->next; ++at)
            (void)escape_at(text, at, carried, escape);
        top += height;
        line_start = line->next;
    }
    return -1;
}

void HotSpots::add(const Rect& rect, int number) {
    if (count() < capacity_)
        spots_.push_back({rect, number});
}

void HotSpots::set(int index, const Rect& rect, int number) {
    if (index >= 0 && index < count())
        spots_[index] = {rect, number};
}

int HotSpots::find(Point where) const {
    const auto found = std::ranges::find_if(spots_, [&](const Spot& spot) { return spot.rect.contains(where); });
    return found == spots_.end() ? 0 : found->number;
}

void HotSpots::remove(int number) {
    if (const auto found = std::ranges::find(spots_, number, &Spot::number); found != spots_.end())
        spots_.erase(found);
}
