// The fixed codes of a company (TBXF): the eight pages of its window, what each page shows of the record and of the
// company's status, the rules of their fields, and the print of each page.
#pragma once

#include "app/archives/tables_handler.h"
#include "app/print/print_state.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/core/syst.h"
#include "records/core/tbxf.h"

class ProcedureTable;

/// The pages, as the window's pop-up numbers them.
enum class FixedCodesPage : int {
    Accounting = 1,
    Takings = 2,
    Warehouse = 3,
    Invoicing = 4,
    Bills = 5,
    Assets = 6,
    SupplierOrders = 7,
    Till = 8,
};
inline constexpr int fixed_codes_page_count = 8;

/// The form of a page.
constexpr int fixed_codes_form(FixedCodesPage page) { return 12106 + static_cast<int>(page); }

/// The page's form, filled from the record; the extraordinary income grouping comes from the company's status.
void load_fixed_codes_page(FixedCodesPage page, const CompanyFixedData& fixed, const SystemStatus& status,
                           RecordDescriptor form);
/// Every field of the page back into the record and the status; what the other pages show stays as it is.
void store_fixed_codes_page(FixedCodesPage page, ConstRecordDescriptor form, CompanyFixedData& fixed,
                            SystemStatus& status);

/// The field procedure of a page: the checks of the codes typed, and on the final check the form's own check.
TableFieldProc fixed_codes_page_proc(FixedCodesPage page);

/// Prints a page as it is stored, with the company's header.
PrintOutcome print_company_config_page(FixedCodesPage page);

/// `fixed_codes_window_proc`, the procedure of the fixed codes' window.
void add_fixed_codes_procedures(ProcedureTable& procedures);
/// The window's declaration and the moves of the record, so that the command TCOF opens it.
void register_fixed_codes();
