#include "app/orders/order_print.h"

bool OrderPrintJob::start_copy() {
    if (!print_.started() || print_.cancelled())
        return false;
    if (page_used_ && !print_.new_page())
        return false;
    page_used_ = true;
    (void)PMSetPageNumber(print_.job(), 1);
    return true;
}

PrintOutcome OrderPrintJob::finish() { return print_.finish_without_footer(); }

std::string order_town_line(std::string_view postcode, std::string_view town, std::string_view province) {
    std::string line(postcode);
    if (!town.empty())
        line += (line.empty() ? "" : " ") + std::string(town);
    if (!province.empty())
        line += (line.empty() ? "(" : " (") + std::string(province) + ")";
    return line;
}

const Text<16>& active_supplier_article_code(const DBMGRecord& article) {
    const int active = article.active_supplier.get();
    return article.suppliers[active >= 1 && active <= 3 ? active - 1 : 0].article_code;
}
