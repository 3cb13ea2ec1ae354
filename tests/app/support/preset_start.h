// The program after its first start on the preset archive, whose wizard this takes through its pages; apart from
// the dialog drivers, so that a test may include the print engine's headers.
#pragma once

class Driver;

void start_on_preset_archive(Driver& driver);
