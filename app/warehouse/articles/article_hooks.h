// The article window's calls into packages still to come: the lots of an article, its price sheet, its card, the
// stock check, the rotation index, the order situations and the supplier's availability. Each package installs its
// hook when it registers; until it does, the button or key that reaches it stays dimmed.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "records/core/types.h"
#include "records/warehouse/dbmg.h"

#include <functional>

/// What the window hands over: the code of the article shown, 16 characters.
using ArticleAction = std::function<ErrorCode(const Text<16>& article)>;

/// The rotation index of the article in the year worked in, recalculated from its movements; `step` is told how far
/// the work has got, out of a total, so that the window shows a progress box.
using RotationIndexCalculation =
    std::function<ErrorCode(const Text<16>& article, FiscalYear year,
                            const std::function<void(int done, int total)>& step, RotationIndex& result)>;

/// What a supplier says it holds of an article, now and once its orders arrive.
struct SupplierAvailability {
    Quantity stock;
    Quantity future_stock;
};
using SupplierAvailabilityQuery = std::function<ErrorCode(const Text<16>& code, SupplierAvailability& result)>;

struct ArticleHooks {
    ArticleAction lots;                ///< "Lotti": the lots list of the article
    ArticleAction customer_orders;     ///< "Sit.Ord.Cli": its customers' orders
    ArticleAction supplier_orders;     ///< "Sit.Ord.For": its orders to suppliers
    ArticleAction price_sheet;         ///< "Prezzi": its prices in every price list
    ArticleAction card;                ///< "Scheda": its card
    ArticleAction stock_check;         ///< Ctrl+|: its stock rebuilt from its movements
    RotationIndexCalculation rotation; ///< `RIRO` and Ctrl+*
    SupplierAvailabilityQuery availability;
};

/// Each installs its hook, at the registration of the package that provides it; an empty function takes it away.
void set_article_lots_list(ArticleAction lots);
void set_article_order_situations(ArticleAction customers, ArticleAction suppliers);
void set_article_price_sheet(ArticleAction sheet);
void set_article_card(ArticleAction card);
void set_article_stock_check(ArticleAction check);
void set_rotation_index_calculation(RotationIndexCalculation calculation);
void set_supplier_availability_query(SupplierAvailabilityQuery query);

/// The supplier whose articles are asked for by their distributor's code, as this workstation's preferences name it
/// (`pref_string::distributor_supplier`); blank while they name none.
Text<6> distributor_supplier();

/// What is installed now; the window asks before it lights a button, and again when it is pressed.
const ArticleHooks& article_hooks();

/// msg::availability_not_configured while nothing answers for the supplier.
ErrorCode query_supplier_availability(const Text<16>& code, SupplierAvailability& result);
