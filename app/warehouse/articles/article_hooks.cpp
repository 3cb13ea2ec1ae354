/*
 * Stores the callables that other packages supply to the article window, and hands them back to
 * it. The setters move each one into the registry's ArticleHooks, so a later call replaces the
 * earlier hook, and article_hooks reads that part. The supplier query goes through a wrapper that
 * turns a missing hook into an error code.
 */
#include "app/warehouse/articles/article_hooks.h"

#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/resources/resource_file.h"
#include "resources/warehouse/messages.h"

namespace {

/// The hooks belong to the program's registry, filled before anyone logs in.
ArticleHooks& hooks_to_fill() { return program_registry().to_fill<ArticleHooks>("an article window's hook"); }

} // namespace

void set_article_lots_list(ArticleAction lots) { hooks_to_fill().lots = std::move(lots); }

// Both hooks are replaced together: an empty function for either one clears it.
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

void set_supplier_availability_query(SupplierAvailabilityQuery query) {
    hooks_to_fill().availability = std::move(query);
}

// The preferences are read again at each call, and a file that does not open leaves the code
// empty.
Text<6> distributor_supplier() {
    std::string code;
    ResFile prefs;
    if (open_prefs_file(prefs).succeeded()) {
        (void)get_pref_string(prefs, pref_string::distributor_supplier, code);
        (void)RFCloseFile(prefs);
    }
    return Text<6>(code);
}

const ArticleHooks& article_hooks() { return program_registry().part<ArticleHooks>(); }

ErrorCode query_supplier_availability(const Text<16>& code, SupplierAvailability& result) {
    const ArticleHooks& hooks = article_hooks();
    // Calling an empty std::function throws, so the test comes first.
    if (!hooks.availability)
        return msg::availability_not_configured;
    return hooks.availability(code, result);
}
