// The VAT-relevant operations that the telematic communication reports: their archive's windows and the rules of
// their form, which number a new operation, take the counterpart's data and keep the total.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"

ErrorCode relevant_operations_field_proc(FieldCall& call);
