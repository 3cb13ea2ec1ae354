// The lists that coded fields choose from: those of the dictionary, and those the session fills, such as the
// companies and the warehouses.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/fields/checks.h"
#include "framework/runtime/four_char_code.h"
#include "framework/ui/forms/form_view.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Fills the lists that come from the database again, showing a progress box: lazi (companies), lmag
/// (warehouses), lrgv (VAT registers), l_td, l_to, l_ta and l_tp (document types: fiscal ones, customer orders,
/// supplier orders and offers) and latt (the activities of the current company). A failure is reported once; the
/// lists built before it keep their new items, the others their old ones.
void build_popup_lists();

/// What find_code_in_list answers for a list that nobody holds: negative, with the low 16 bits clear.
inline constexpr std::int32_t no_such_popup_list = -0x10000;

/// The position (from 1) of the first entry whose text begins with the two-character code, compared without regard
/// to case; 0 when none does.
std::int32_t find_code_in_list(FourCharCode list, std::string_view code);

/// The first two characters of the entry at that position, and 0; position 0 gives two blanks. -1 when the list or
/// the entry is missing.
std::int32_t get_code_from_list(FourCharCode list, int position, std::array<char, 2>& code);

/// Holds a list that the program builds for itself, such as the print devices; no entries drop it.
void set_popup_list(FourCharCode list, std::vector<std::string> entries);

/// The entries of a list, in Windows-1252; the session's lists first, then the dictionary's.
std::vector<std::string> popup_list_entries(FourCharCode list);

/// The list that the coded-field descriptor at that offset of the dictionary's pool chooses from; None for another
/// kind.
FourCharCode pool_list_code(int offset);

/// The application's side of every field form: the entries of the lists.
std::int32_t field_form_application(FormView& view, FormSelector selector, Arg a, Arg b);

/// What the check programs of forms ask the application: `xvar` pushes the value under test, `fild` a field of the
/// record (-1 when it has no such field), and `indb`(archive, key number) whether that key holds the value under test.
void field_form_expression_hook(ExpressionMachine& machine, const ExpressionRequest& request,
                                const CheckContext& context);
