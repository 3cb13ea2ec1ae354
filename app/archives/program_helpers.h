// Reports of common failures, memory that tells of its failure, short waits, menus set aside, and typed texts turned
// into the stored form of a field.
#pragma once

#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/memory.h"
#include "framework/ui/menus/menu_bar.h"

#include <optional>
#include <string>

void report_error_some(ErrorCode code);
/// The end of a scan is no failure.
void report_scan_error(ErrorCode code);

/// Null, after telling the user, when there is no memory for it.
OwnedHandle alloc_handle_or_report(std::size_t size);
ErrorCode resize_handle_or_report(MemHandle handle, std::size_t size);

/// Waits that many sixtieths of a second; a longer wait keeps the windows painted.
void wait_ticks(int ticks);

/// The arrow again when a window becomes active.
void restore_cursor_on_activate(int selector);

/// Every menu but the company's is disabled while a long procedure runs; none without a menu bar.
std::optional<SavedMenus> disable_menu_bar();
void restore_menu_bar(const SavedMenus& saved);

/// A typed text in the stored form of the field, for key searches and selections: texts cut to the field, numbers
/// and dates converted. Returns the bytes written, or the text's length for a type that is not converted.
ErrorCode convert_text_to_field(std::string_view text, ByteSpan target, const FormField& field);

std::string int_to_text(std::int64_t number);
