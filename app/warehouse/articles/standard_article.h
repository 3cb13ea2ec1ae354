// The standard article's form: its codes, its price chain from list price to price with VAT, and its stock figures.
#pragma once

#include "framework/ui/forms/form_view.h"

ErrorCode dbmg_standard_field_proc(FieldCall& call);

/// After the currency that the form shows has changed: the average cost, the average price and the mark-up again.
void recompute_article_averages(FormView& view);
