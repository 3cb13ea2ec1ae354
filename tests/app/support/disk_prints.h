// A report sent to a file through the print dialog, as the user sends it: apart from the dialog drivers, so that a
// test may include the print engine's headers.
#pragma once

#include <string_view>

class Driver;

/// In the print dialog that the report has opened: the destination "Disco", the kind of file ("PDF", "Testo", "Dati"),
/// "Stampa", and the name typed in the file dialog, in the sandbox; the program adds the kind's extension.
void print_to_disk(Driver& driver, std::string_view kind, std::string_view name);
