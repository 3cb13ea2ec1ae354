/*
 * Pages through the end of a list of a million rows against one of a thousand, which may take at
 * most twice as long. The text of a row is made when the list asks for it, so no rows are stored.
 */
#include "benchmarks/harness/comparison.h"
#include "framework/platform/application.h"
#include "framework/ui/controls/list_control.h"
#include "framework/ui/graphics/port.h"

namespace {

constexpr int pages = 25;

/// Through the last pages, where any cost that grows with the row number would show.
void page_through(benchmark::State& state, int rows) {
    const platform::Application application(platform::Application::Display::None);
    Surface surface({800, 620});
    const Port port(WindowId::Frame, surface);
    const auto row_text = [](ListCall& call) {
        call.text = TXFormat("%07d  Ferramenta Alfa Srl  Via Roma 12  Milano", call.row);
        return ListAnswer::DrawText;
    };
    const auto list =
        LSNew(port.window(), surface.bounds(), 20, 0, 0, rows, 0, ListFlags::VerticalBar, row_text, system_font, 1);
    for (auto _ : state) {
        // Starts 25 pages before the end: with 30 visible rows, at row 250 of 1,000. The list must
        // be longer than those pages, or the start would fall below zero.
        LSSelectRow(*list, rows - pages * list->visible_rows);
        while (LSKey(*list, EditKey::PageDown)) {
        }
    }
}

const Comparison paging(
    "ui.list_paging", 2, [](benchmark::State& state) { page_through(state, 1'000'000); },
    [](benchmark::State& state) { page_through(state, 1'000); });

} // namespace
