// The standard article's form: its codes, its price chain from list price to price with VAT, and its stock figures.
#pragma once

#include "framework/ui/forms/form_view.h"

ErrorCode dbmg_standard_field_proc(FieldCall& call);
