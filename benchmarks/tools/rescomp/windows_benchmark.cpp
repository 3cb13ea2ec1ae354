/*
 * Times the resource compiler on 2,000 generated windows against 200. Ten times the windows may
 * take at most 15 times as long, so linear growth passes and quadratic growth, near 100 times,
 * does not.
 */
#include "benchmarks/harness/comparison.h"
#include "tools/recgen/declarations.h"
#include "tools/rescomp/compilation.h"

namespace {

// The number goes into the window, its name and its controls section, so no two windows of a
// compilation clash.
std::string window_source(int window) {
    const std::string number = std::to_string(window);
    return "window " + number + " DEMO \"Ricalcolo saldi\" name=demo_" + number + R"( proc=demo_window_proc
  group "Quali schede" row
    radio QUAL "Tutte" "Solo movimentate"
    check STAM "Stampa l'esito"
  popup SORT "Ordina per" "Codice" "Nome" @8
  edit NAME "Nome" 30
  list LIST rows=12 header grow
  text HELP
  buttons buts "Annulla"/esc "Accetta"/enter
controls )" +
           number + "\n  1: show LIST; hide HELP\n";
}

Comparison::Side compile_windows(int count) {
    return [count](benchmark::State& state) {
        // The count must be a multiple of ten: 2,000 windows fill files 0 to 199, while a
        // remainder would index past the last one.
        constexpr int windows_per_file = 10;
        std::vector<std::string> files(count / windows_per_file);
        for (int window = 0; window < count; ++window)
            files[window / windows_per_file] += window_source(window + 1);
        recgen::Declarations records;
        records.resolve();

        for (auto _ : state) {
            rescomp::Compilation compilation(records, "generated");
            for (std::size_t file = 0; file < files.size(); ++file)
                compilation.read("windows_" + std::to_string(file) + ".res", files[file]);
            benchmark::DoNotOptimize(compilation.finish({"many", "many", "dictionary"}));
        }
    };
}

const Comparison many_windows("tools.rescomp_2000_windows_against_200", 15, compile_windows(2000),
                              compile_windows(200));

} // namespace
