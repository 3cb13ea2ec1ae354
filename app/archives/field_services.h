// What the fields of archive forms offer beyond typing: the help line, the record behind a code, the list of the
// codes that may be chosen, and the entries of a popup code list.
#pragma once

#include "framework/platform/window_id.h"
#include "framework/runtime/four_char_code.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DialogObject;
class FormView;

/// What a field asks of the archives.
enum class FieldRequest { OpenRecord = 60, CodeList = 68 };
/// How a field tells of being entered and left.
inline constexpr char field_entered = '#';
inline constexpr char field_left = '$';

/// For a code field (a table pop-up or an archive lookup): opens the record of the code typed, or the list of codes.
/// Answers -1 when it did something; otherwise it beeps and answers 0.
int archive_field_event(FormView& form, FieldRequest request);
/// Shows the current field's help on entering it and clears it on leaving.
void archive_field_focus(FormView& form, char event);
/// The record of that archive whose key 1 is the field's text: -1 when shown, 0 when not.
int open_field_record(FormView& form, FourCharCode archive);

/// Up to 255 characters; a text that ends in "$$" says instead how to choose from the list.
void show_field_help(WindowId window, DialogObject& dialog, std::string_view text);
void clear_help_line(WindowId window, DialogObject& dialog);
/// The text that the help line shows for that help, in Windows-1252.
std::string field_help_text(std::string_view text);

/// The entries of the popup code list with that number (its lowest bit ignored); none when it is not loaded.
std::optional<std::vector<std::string>> get_popup_list_handle(int number);
