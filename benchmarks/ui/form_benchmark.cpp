/*
 * Compares setting the fields of a list form with plainly redrawing it, on a surface in memory.
 * RowsForm builds the definition and Drawn lays out a view of it; each benchmark makes its own
 * Drawn before its timed loop. Filling all 1,500 fields with one update at the end may cost three
 * redraws, and setting and showing 100 fields singly may cost ten.
 */
#include "benchmarks/harness/comparison.h"
#include "framework/platform/application.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/graphics/port.h"

#include <array>

namespace {

constexpr int columns = 15;
constexpr int rows = 100;

/// A list form of 15 fields a row: texts, amounts and counts by turns.
struct RowsForm {
    RowsForm() {
        // The offset runs on across the columns: sizes 10, 8 and 4 repeat five times, so a row
        // takes 110 bytes and the record of 100 rows 11,000.
        int offset = 0;
        for (int column = 0; column < columns; ++column) {
            const int kind = column % 3;
            const int size = kind == 0 ? 10 : kind == 1 ? 8 : 4;
            const FieldType type = kind == 0 ? FieldType::Text : kind == 1 ? FieldType::Decimal : FieldType::Integer;
            // Adding the column gives each field a code of its own.
            fields[column] = {static_cast<FourCharCode>(0x43303030 + column), type, static_cast<std::uint16_t>(size),
                              static_cast<std::uint16_t>(offset)};
            formats[column] =
                kind == 1 ? FieldFormat(12, FormatFlag::AlignRight | FormatFlag::Separators).with_decimals(2)
                          : FieldFormat(kind == 0 ? 10 : 6, kind == 0 ? FormatFlag::None : FormatFlag::AlignRight);
            // The three lengths are read from the column's format, which must therefore be set
            // first.
            slots[column] = {.label = "Colonna",
                             .input_length = static_cast<int>(formats[column].width()),
                             .display_length = static_cast<int>(formats[column].width()),
                             .visible_length = static_cast<int>(formats[column].width())};
            offset += size;
        }
        def = {.name = "Rows",
               .flags = FormFlags::ListForm,
               .record_size = offset * rows,
               .data_rows = rows,
               .visible_rows = 12,
               .row_size = offset,
               .fields = fields,
               .formats = formats,
               .slots = slots};
    }

    std::array<FormField, columns> fields{};
    std::array<FieldFormat, columns> formats{};
    std::array<FormSlotDef, columns> slots{};
    FormDef def;
};

/// A form drawn on a surface of its own, as in a window.
struct Drawn {
    Drawn() : surface({1600, 500}), port(WindowId::Frame, surface) {
        view = std::make_shared<FormView>(form.def, nullptr, WindowId::Frame, "FM01"_cc, FieldProc{});
        view->lay_out({4, 4});
    }

    // Members are built in this order and destroyed in reverse: the application comes before
    // anything that draws, the surface before the port that is made on it, and the view, filled in
    // by the constructor's body, goes first.
    const platform::Application application{platform::Application::Display::None};
    RowsForm form;
    Surface surface;
    const Port port;
    std::shared_ptr<FormView> view;
};

const Decimal<8> price = 1234.5_dec;

void fill_every_field(benchmark::State& state) {
    Drawn drawn;
    for (auto _ : state) {
        // Fields count from 1, row by row. A row has 15, a multiple of three, so the remainder 2
        // falls on an amount in every row: field 2 is the second column of the first row, field 17
        // that of the second.
        for (int field = 1; field <= columns * rows; ++field)
            (void)FMSetFieldText(*drawn.view, field, field % 3 == 2 ? Arg(price) : Arg("Bulloni"));
        (void)FMUpdateField(*drawn.view, 0);
    }
}

void redraw(benchmark::State& state, int times) {
    Drawn drawn;
    for (auto _ : state)
        for (int time = 0; time < times; ++time)
            drawn.view->draw();
}

void set_and_show_one_by_one(benchmark::State& state) {
    Drawn drawn;
    // The calls reach fields 1 to 100, within the 180 of the 12 visible rows, so each update has
    // something to show.
    for (auto _ : state)
        for (int call = 0; call < 100; ++call)
            (void)FMSetFieldAndUpdate(*drawn.view, call % (columns * 12) + 1, "Bulloni");
}

const Comparison filling("ui.form_fill_all_fields", 3, fill_every_field,
                         [](benchmark::State& state) { redraw(state, 1); });
// With a limit of 1, setting and showing one field may take at most a tenth of a full redraw.
const Comparison one_field("ui.form_set_one_field_100_times", 1, set_and_show_one_by_one,
                           [](benchmark::State& state) { redraw(state, 10); });

} // namespace
