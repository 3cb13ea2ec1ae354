// The window in which the user edits an article's three suppliers and chooses the active one.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/procedure_table.h"

#include <string_view>

/// Opens it over the article window of that descriptor, or brings it to the front.
void open_active_supplier_window(ArchiveDesc& articles);

/// Sets a purchase price field to the list price less a discount expression, each currency at its price decimals,
/// and shows it; a zero list price leaves the field as it is.
void price_less_discount(FormView& view, FourCharCode price_field, const AmountPair& list_price,
                         std::string_view discount);

void add_active_supplier_procedures(ProcedureTable& procedures);
