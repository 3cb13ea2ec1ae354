/*
 * Reads the session's kit settings and counts, before a kit is written, the rows it will take.
 */
#include "app/orders/order_kits.h"

#include "app/shell/session_area.h"

OrderKitSettings order_kit_settings() {
    const SystemStatus& status = session().status;
    return {.header_rows = status.uses_kit_description.get() != 0,
            .part_texts = has(status.article_texts.get(), ArticleTextFlags::ExtraDescription),
            .fixed_prices = status.fixes_kit_prices.get() == 1};
}

int count_order_kit_rows(const std::vector<KitComponent>& parts, const OrderKitSettings& settings) {
    int rows = static_cast<int>(parts.size());
    if (settings.part_texts)
        for (const KitComponent& part : parts)
            if (part.article)
                rows += count_order_text_rows(extended_text(*part.article).size());
    // Either setting adds the same two rows, and both together no more: 3 components with 2 text
    // rows in all and a header make 7.
    return rows + (settings.header_rows || settings.valued ? 2 : 0);
}
