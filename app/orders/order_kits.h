// What the text rows and kits of both kinds of order do alike: the description dialog filled from a row and the text
// rows below it and its lines written back over the rows it took; what decides a kit's rows and how many it takes;
// a component's extended description as text rows. Each window passes its own way to reach a row's entry and to make
// a text row: one keeps its rows on a single page, the other in a store that grows.
#pragma once

#include "app/archives/sub_dialogs.h"
#include "app/orders/order_entries.h"
#include "app/warehouse/articles/kits.h"
#include "records/rules/order_rows.h"
#include "records/warehouse/dbmg.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// With Ctrl the description dialog also takes the text rows below the current one, up to this many lines in all.
inline constexpr int most_taken_description_lines = 12;

/// The rule of '#' under the header "#Composto da:" over a kit's components.
inline const std::string kit_parts_rule(order_text_width, '#');

/// The description dialog's lines from the row `first` of `count` and, when `several` (with Ctrl), from the text rows
/// right below it; answers how many rows it took. `entry_at(row)` is a row's entry.
template <class Side, class EntryAt>
int take_description_lines(SubDialogState& shared, int first, int count, bool several, EntryAt&& entry_at) {
    constexpr auto page = Side::page;
    shared.rows.fill(Text<description_width>());
    shared.row_flags.fill(static_cast<PrintOn>(window_row_flags));
    const auto& current = entry_at(first);
    shared.rows[0] = current.shown.*page.description;
    shared.row_flags[0] = static_cast<PrintOn>(current.row_flags.get() & window_row_flags);
    int taken = 1;
    for (int line = 1; several && line < most_taken_description_lines && first + line < count; ++line) {
        const auto& next = entry_at(first + line);
        if (!next.is_text())
            break;
        shared.rows[static_cast<std::size_t>(line)] = next.shown.*page.description;
        taken = line + 1;
    }
    return taken;
}

/// The lines that the description dialog gives back: up to its first blank one.
inline int description_line_count(const SubDialogState& shared) {
    int lines = 0;
    while (lines < description_rows && !shared.rows[static_cast<std::size_t>(lines)].is_blank())
        ++lines;
    return lines;
}

/// The dialog's `lines` from the row `current` on, where room has been made for them: a row that the dialog took
/// (the first `taken`) keeps its code and takes only the line, any other becomes a text row by `make_text_row(row,
/// text, flags)`. The rows that it took and no line reaches are blanked where they stand, nothing moving up; an
/// article row loses only its description.
template <class Side, class EntryAt, class MakeTextRow>
void write_description_lines(const SubDialogState& shared, int current, int lines, int taken, EntryAt&& entry_at,
                             MakeTextRow&& make_text_row) {
    constexpr auto page = Side::page;
    for (int line = 0; line < lines; ++line) {
        const int row = current + line;
        const Text<40>& text = shared.rows[static_cast<std::size_t>(line)];
        const std::int32_t flags =
            static_cast<std::int32_t>(shared.row_flags[static_cast<std::size_t>(line)]) & window_row_flags;
        auto& entry = entry_at(row);
        if (line < taken && !entry.is_blank()) {
            entry.shown.*page.description = text;
            entry.description = text;
            entry.row_flags = flags;
            continue;
        }
        make_text_row(row, text.view(), flags);
    }
    for (int row = current + lines; row < current + taken; ++row) {
        auto& entry = entry_at(row);
        if (entry.is_article()) {
            entry.shown.*page.description = Text<40>();
            entry.description = Text<40>();
        } else {
            entry = typename Side::Entry{};
        }
    }
}

/// What decides the rows of a kit, from the company.
struct OrderKitSettings {
    bool header_rows = false;  ///< the company heads the components with the kit's description
    bool valued = false;       ///< the kit is sold as its alternative code's article at its total; no component prices
    bool part_texts = false;   ///< each component's extended description follows it as text rows
    bool fixed_prices = false; ///< the components keep the prices of the kit rows: no price list, no class
};

/// The company's settings of kits as the session holds them; a kit sold as one article is the sales window's choice.
OrderKitSettings order_kit_settings();

/// One row for each component, the text rows of their extended descriptions where the company adds them, and the
/// two header rows of either kind.
int count_order_kit_rows(const std::vector<KitComponent>& parts, const OrderKitSettings& settings);

/// The extended description of a component, 40 characters a row, as text rows from `row` on by `make_text_row(row,
/// text)`; answers the rows written.
template <class MakeTextRow>
int write_part_texts(const DBMGRecord& article, int row, MakeTextRow&& make_text_row) {
    const std::string_view text = extended_text(article);
    int written = 0;
    for (std::size_t at = 0; at < text.size(); at += order_text_width)
        make_text_row(row + written++, text.substr(at, order_text_width));
    return written;
}
