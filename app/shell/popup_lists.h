// The lists that coded fields choose from: those of the dictionary, and those the session fills, such as the
// companies and the warehouses.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/fields/checks.h"
#include "framework/runtime/four_char_code.h"
#include "framework/ui/forms/form_view.h"

#include <string>
#include <vector>

/// Fills the lists that come from the database again: lazi (companies) and lmag (warehouses).
void build_popup_lists();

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
