// What the configuration windows use of the printing: the page set-ups kept in the preferences file and the form
// lengths of the printer classes, without the print engine's headers.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <cstdint>

/// The page set-ups of the preferences file (`PAG2`), by id.
enum class PageSetupId : std::int32_t { General = 1, Portrait = 2, Landscape = 3, PdfPortrait = 4, PdfLandscape = 5 };

inline constexpr FourCharCode page_setup_type = "PAG2"_cc;

/// From the configuration form: the set-up of PDF output for that orientation, saved in the preferences file.
ErrorCode prn_save_printer_prefs(bool landscape);

/// The entry "Altro..." of the form lengths: a length of its own, which a printer class stores as minus its lines.
inline constexpr int other_form_length = 7;
/// Lines per page of a paper code of the printer classes; gives the code, or `other_form_length` for a free length
/// (codes of 0 or less).
int prn_get_form_length(int paper_code, std::int32_t& lines);
