#include "app/orders/order_load.h"

#include "app/archives/articles.h"
#include "database/database.h"
#include "records/rules/codes.h"
#include "records/rules/stock.h"
#include "records/warehouse/dbcs.h"

std::int32_t party_discount_class(const DBCFRecord& party) {
    DBCSRecord discount_class;
    RecordId id = db::value_or_reported(db::find(discount_class, DiscountClassKey::by_party, party.code));
    if (id == 0 && get_dbcs_by_code(party.group, discount_class).succeeded())
        id = discount_class.head.number.get();
    return id > 0 ? static_cast<std::int32_t>(id) : -1;
}

Quantity article_stock_in(const CompanyRules& rules, const ProgressiveBlock& block, const Text<2>& deposit) {
    const std::optional<int> title = deposit.is_blank() ? std::nullopt : decode_two_char_number(deposit);
    return title && *title >= 0 && *title < deposit_title_count ? block.in_deposit[*title]
                                                                : compute_stock_quantity(rules, block);
}

std::optional<Text<4>> party_vat_code(const DBCFRecord& party) {
    if (party.vat_exemption.is_blank())
        return std::nullopt;
    return party.vat_exemption;
}
