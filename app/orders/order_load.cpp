/*
 * Stateless look-ups for order rows: an article's stock and a party's own VAT code.
 */
#include "app/orders/order_load.h"

#include "database/database.h"
#include "records/rules/codes.h"
#include "records/rules/stock.h"

Quantity article_stock_in(const CompanyRules& rules, const ProgressiveBlock& block, const Text<2>& deposit) {
    const std::optional<int> title = deposit.is_blank() ? std::nullopt : decode_two_char_number(deposit);
    // The bounds are tested before indexing; a blank, undecodable or out-of-range deposit gives
    // the whole stock.
    return title && *title >= 0 && *title < deposit_title_count ? block.in_deposit[*title]
                                                                : compute_stock_quantity(rules, block);
}

std::optional<Text<4>> party_vat_code(const DBCFRecord& party) {
    if (party.vat_exemption.is_blank())
        return std::nullopt;
    return party.vat_exemption;
}
