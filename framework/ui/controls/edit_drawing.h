// Where the characters of an open edit field lie. Not for its owners.
#pragma once

#include "framework/ui/controls/edit_field.h"

namespace edit_field {

/// While it lives, the current port is the owner's, with the field's font and colours.
class FieldView {
public:
    explicit FieldView(const EditField& field);

    /// The place between two characters that is nearest to a point.
    int position_at(Point where) const;
    /// Of the line that the caret is on.
    int line_start() const;
    int line_end() const;

    /// The scrolling that keeps the caret in view.
    Point scroll_to_caret() const;
    void draw() const;

private:
    std::size_t line_of(int position) const;
    int start_of(std::size_t line) const;
    /// The last place of a line on which the caret still shows in it.
    int end_of(std::size_t line) const;
    int width_up_to(std::size_t line, int position) const;
    Point corner_of(std::size_t line) const;
    void draw_line(std::size_t line) const;

    const EditField& field_;
    PortScope port_;
    EditLookScope look_;
    std::string shown_;
    Rect area_;
    int line_height_;
    std::vector<std::string_view> lines_;
};

} // namespace edit_field
