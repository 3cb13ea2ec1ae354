// The warehouse and sales tables: currencies, product categories, document types, warehouse causals, commission
// categories, warehouses, deposit titles, distributor classes, fiscal meters, discounts and delivery terms.
#pragma once

#include "app/archives/tables_handler.h"

ErrorCode currencies_field_proc(FieldCall& call);
ErrorCode categories_field_proc(FieldCall& call);
ErrorCode subcategories_field_proc(FieldCall& call);
ErrorCode document_types_field_proc(FieldCall& call);
ErrorCode warehouse_causals_field_proc(FieldCall& call);
ErrorCode commission_categories_field_proc(FieldCall& call);
ErrorCode warehouses_field_proc(FieldCall& call);
ErrorCode deposit_titles_field_proc(FieldCall& call);
ErrorCode catalogue_categories_field_proc(FieldCall& call);
ErrorCode fiscal_printers_field_proc(FieldCall& call);
ErrorCode discounts_field_proc(FieldCall& call);
ErrorCode delivery_terms_field_proc(FieldCall& call);

/// The lire of one unit of a currency with `units_per_euro` to the euro, at the session's euro rate; nothing for a
/// zero rate.
std::optional<Amount> lire_per_unit(const Amount& units_per_euro);

/// Their field procedures, record moves, prints and declarations.
void register_sales_tables();
