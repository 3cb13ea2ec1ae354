// What the tests of the window prints share, apart from the print engine's headers, so that the tests that drive the
// print dialog can include it.
#pragma once

/// A copy of the import outcome layout in the user's print modules, whose header has room for a count of 32 bits and
/// whose row bands each print their own word and the line's code, so that the band chosen shows.
void write_marked_outcome_layout();

/// A print of the zones that counts in `asked` how often it was to start, starts only with `go_on`, leaves out the
/// zone "SU" and prints below each other row its table's extra band.
void register_zone_print_variant(int& asked, const bool& go_on);
