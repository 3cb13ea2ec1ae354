// A white sheet to draw on, which is the current port.
#pragma once

#include "framework/platform/application.h"
#include "framework/ui/graphics/shapes.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

inline void PrintTo(Color color, std::ostream* out) {
    *out << "rgb(" << +color.red << ", " << +color.green << ", " << +color.blue << ')';
}
inline void PrintTo(Point point, std::ostream* out) { *out << '(' << point.x << ", " << point.y << ')'; }
inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << '(' << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ')';
}

inline constexpr Color red{255, 0, 0};
inline constexpr Color green{0, 255, 0};
inline constexpr Color blue{0, 0, 255};

class Sheet : public testing::Test {
protected:
    Sheet() {
        port.background = white_color;
        GXEraseRect(surface.bounds());
    }

    /// One character for each pixel: '#' black, '.' white, 'r', 'g' and 'b', '+' any other colour.
    std::vector<std::string> pixels(const Rect& area) const {
        constexpr std::pair<Color, char> marks[] = {
            {black_color, '#'}, {white_color, '.'}, {red, 'r'}, {green, 'g'}, {blue, 'b'}};
        std::vector<std::string> rows(area.height(), std::string(area.width(), '+'));
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                for (const auto& [color, mark] : marks)
                    if (surface.pixel(area.top_left() + Point{x, y}) == color)
                        rows[y][x] = mark;
        return rows;
    }

    /// Around all that is not white.
    Rect inked_area() const {
        Rect area;
        for (int y = 0; y < surface.size().height; ++y)
            for (int x = 0; x < surface.size().width; ++x)
                if (surface.pixel({x, y}) != white_color)
                    area = area.united(Rect::at({x, y}, {1, 1}));
        return area;
    }

    std::vector<std::string> texts(const Rect& area = wide_rect) const {
        std::vector<std::string> found;
        for (const DrawnText& drawn : surface.texts_in(area))
            found.push_back(to_utf8(drawn.text));
        return found;
    }

    /// For a person to look at, in build/screenshots.
    void keep_screenshot(const std::string& name) const {
        write_file(build_path("screenshots/" + name + ".png"), text_of(surface.snapshot().to_png()));
    }

    platform::Application application{platform::Application::Display::None};
    Surface surface{{560, 420}};
    Port port{surface};
    PortScope scope{port};
};

/// Two by two pixels of 24 bits: red and green above blue and black.
inline ByteVector small_bmp() {
    return {'B', 'M', 70,  0, 0,   0, 0, 0, 0, 0, 54, 0, 0, 0,                                 // the file
            40,  0,   0,   0, 2,   0, 0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, // the image
            0,   0,   0,   0, 0,   0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0,                          //
            255, 0,   0,   0, 0,   0, 0, 0,                                                    // the lower row
            0,   0,   255, 0, 255, 0, 0, 0};
}
