// The two files that the discount-class window writes for the class's customer at a trading partner: the inventory
// report of the class's articles at their net prices ("Exp INVRPT") and their product master ("Exp ANPROD").
#pragma once

#include "framework/runtime/error.h"
#include "records/warehouse/dbcs.h"

#include <span>
#include <string>

/// Installs both exports in the discount-class window.
void register_partner_files();

/// Writes the inventory report of the class and its rows as the window holds them, and tells the user its name or
/// what stopped it. Answers the outcome, with the file's name in `name` once a counter was drawn.
ErrorCode export_inventory_report(const DBCSRecord& head, std::span<const DBRLRow> rows, std::string& name);
/// The same for the product master, which also numbers the message in the customer's record.
ErrorCode export_product_master(const DBCSRecord& head, std::span<const DBRLRow> rows, std::string& name);
