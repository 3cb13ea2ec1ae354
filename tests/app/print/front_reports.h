// A small report for the tests of the print front end, printed as the business subsystems print theirs. Apart from
// the print engine's headers, so that the tests that drive the print dialog can include it.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/four_char_code.h"

#include <cstdint>
#include <string>
#include <string_view>

/// A resource file holding the layout PROV: a page header and a row band RIGA that shows `row_text`.
void write_layout_file(const std::string& path, std::uint32_t version, bool landscape, std::string_view row_text);
/// The user's print modules in the program folder, holding the layout PROV whose rows show "Riga stampata".
void write_modules(std::uint32_t version = 1, bool landscape = false);
/// A report of that many rows of the band; one that leaves early returns before finishing the print.
PrintOutcome print_rows(int rows, FourCharCode layout = "PROV"_cc, FourCharCode band = "RIGA"_cc,
                        bool leaves_early = false);
/// As documents print: each on a page of its own.
PrintOutcome print_documents(int documents);
/// A routine that counts its rows and moves its bar before it asks whether its print started.
PrintOutcome print_counted_late(int rows);
/// Finishes its print without looking whether it started.
PrintOutcome print_finished_unstarted();
