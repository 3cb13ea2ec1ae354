// What forms of several archives take from the tables they name: a delivery term's texts, and the customer or
// supplier that a record or a row of it is about.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/text.h"
#include "framework/ui/dialogs/item_ops.h"

class DialogObject;
class FormView;

/// The two descriptions of the delivery term in the two fields of the form item, the second only when it is named;
/// blanks for a blank code. The read's failure when the term is not in the table, leaving the fields as they were.
ErrorCode show_delivery_terms(const Text<4>& code, DialogObject& dialog, ItemRef item, FourCharCode first_field,
                              FourCharCode second_field = FourCharCode::None);

/// Where the customer or supplier of a form's record is.
enum class PartyPlace {
    EntryRow = 0, ///< in the journal row of the current field: its debit account, else its credit account
    At28 = 1,
    At18 = 2,
    At14 = 3,
};

/// ok and the code, or -1 when the row names no customer or supplier, leaving the code as it was.
ErrorCode get_form_cf_code(FormView& view, PartyPlace place, Text<6>& code);
