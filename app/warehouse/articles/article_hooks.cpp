#include "app/warehouse/articles/article_hooks.h"

#include "framework/runtime/program_registry.h"
#include "resources/warehouse/messages.h"

namespace {

/// The hooks belong to the program's registry, filled before anyone logs in.
ArticleHooks& hooks_to_fill() { return program_registry().to_fill<ArticleHooks>("an article window's hook"); }

} // namespace

void set_article_lots_list(ArticleAction lots) { hooks_to_fill().lots = std::move(lots); }

void set_article_order_situations(ArticleAction customers, ArticleAction suppliers) {
    hooks_to_fill().customer_orders = std::move(customers);
    hooks_to_fill().supplier_orders = std::move(suppliers);
}

void set_article_price_sheet(ArticleAction sheet) { hooks_to_fill().price_sheet = std::move(sheet); }

void set_article_card(ArticleAction card) { hooks_to_fill().card = std::move(card); }

void set_article_stock_check(ArticleAction check) { hooks_to_fill().stock_check = std::move(check); }

void set_rotation_index_calculation(RotationIndexCalculation calculation) {
    hooks_to_fill().rotation = std::move(calculation);
}

void set_supplier_availability_query(SupplierAvailabilityQuery query, const Text<6>& supplier) {
    hooks_to_fill().availability = std::move(query);
    hooks_to_fill().availability_supplier = supplier;
}

const ArticleHooks& article_hooks() { return program_registry().part<ArticleHooks>(); }

ErrorCode query_supplier_availability(const Text<16>& code, SupplierAvailability& result) {
    const ArticleHooks& hooks = article_hooks();
    if (!hooks.availability)
        return msg::availability_not_configured;
    return hooks.availability(code, result);
}
