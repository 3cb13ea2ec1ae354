// A layout for the tests of the window prints, apart from the print engine's headers, so that the tests that drive
// the print dialog can include it.
#pragma once

/// A copy of the import outcome layout in the user's print modules, whose row bands each print their own word and
/// the line's code, so that the band chosen shows.
void write_marked_outcome_layout();
