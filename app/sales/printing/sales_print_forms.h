// The print windows of sales: the documents list, the price lists, and the windows of the reports that later
// packages bring (documents to authorise, customers over their credit, commissions, framework agreements, lots).
// Every one is a print window of `sales_prints_proc` (app/print/print_windows.h); the windows of the documents list
// and the price lists are there from the start, each of the others once its package installs its report, which also
// offers its command: until then its menu entry is not shown.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/forms/form_view.h"

#include <functional>

/// What "Accetta" of a window runs: the window, whose data record holds its choices and whose form `FM01` its
/// ranges (the structs of resources/sales/sales_print_forms.res), and the packed selection conditions (empty when
/// there are none, which passes every record).
using SalesPrintReport = std::function<void(DialogObject& dialog, ByteView conditions)>;

/// "Documenti da Autorizzare" (DFDA): orders and documents waiting for, or given, an authorisation.
void set_documents_to_authorise_report(SalesPrintReport report);
/// "Clienti Fuori Fido" (LCFF): the customers whose exposure passes their credit; the window's button `VALU` chooses
/// the currency of the amounts.
void set_customers_over_credit_report(SalesPrintReport report);
/// "Lista Provvigioni" (LIPR): the agents' commissions, provisional or definitive.
void set_commissions_list_report(SalesPrintReport report);
/// "Lista Accordi Quadro" (LIAC): the archive of the framework agreements, or their analysis by article; the
/// report's own field procedure of the window's form, when it has one.
void set_agreements_list_report(SalesPrintReport report, FieldProc form_fields = {});
/// "Lista Lotti" (LILO): the lots with their stock; the report is handed no conditions.
void set_lots_list_report(SalesPrintReport report);

/// The windows of the documents list and of the price lists, and the price sheet of the article window.
void register_sales_print_forms();
