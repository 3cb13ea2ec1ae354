// What the discount-class window asks of packages that come later: the two files that it writes for a trading
// partner, and the choice among the articles that share an alternative code. Until a package installs its part, the
// window dims the button or goes on without the choice.
#pragma once

#include "app/shell/archive_desc.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "framework/ui/forms/form_view.h"
#include "records/warehouse/dbcs.h"

#include <functional>
#include <memory>
#include <span>

/// Writes a file from the class shown and its rows as the window holds them, and tells the user how it went.
using DiscountClassExport = std::function<void(const DBCSRecord& head, std::span<const DBRLRow> rows)>;

/// "Exp INVRPT": the inventory report of the class's articles at their net prices.
void set_inventory_report_export(DiscountClassExport export_file);
const DiscountClassExport& inventory_report_export();
/// "Exp ANPROD": the product master of the class's articles.
void set_product_master_export(DiscountClassExport export_file);
const DiscountClassExport& product_master_export();

/// Offers the articles that share `code` among their alternative codes, when there are two or more, and answers true
/// once it has opened their window; false, and nothing opened, otherwise. On "Accetta" the code of the article chosen
/// is in `chosen` and the opener's handler hears `SubDialogConfirmed` with `COAL`.
using AlternativeCodesChoice =
    std::function<bool(ArchiveDesc& opener, const Text<16>& code, std::shared_ptr<ChosenAlternative> chosen)>;

void set_alternative_codes_choice(AlternativeCodesChoice choice);
const AlternativeCodesChoice& alternative_codes_choice();

/// Asks the installed choice for the articles that share `typed`: what the opener keeps until it hears `COAL`, or null
/// when no choice is installed or none was offered.
std::shared_ptr<ChosenAlternative> offer_alternative_codes(ArchiveDesc& opener, const Text<16>& typed);
/// Takes the caret back to the code of the rows form's row that it is in, rows of `row_fields` fields whose code is the
/// `code_field`-th (from 1); false when it cannot go there.
bool go_to_row_code(FormView& rows, int row_fields, int code_field);
/// Types the chosen code where the caret is and moves on with Tab, as if the user had typed it.
void type_chosen_alternative(FormView& rows, const ChosenAlternative& chosen);
