// The availability of an order's articles at its supplier, on layout DSOL: the order heads each page, and each
// article row is a line with the service's two quantities and its outcome.
#include "app/orders/supplier/supplier_order_print_job.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/warehouse/articles/article_hooks.h"
#include "app/warehouse/articles/article_window.h"
#include "database/database.h"
#include "records/rules/document_totals.h"
#include "records/warehouse/dbmg.h"
#include "resources/orders/supplier_order_print.h"
#include "resources/warehouse/messages.h"

namespace {

constexpr FourCharCode availability_report = "DSOL"_cc;
constexpr FourCharCode availability_row = "DOLR"_cc;

bool is_article_row(const DBRARow& row) { return !row.article.is_blank() && !is_description_row(row.article); }

Warehouse receiving_warehouse(const DBAQRecord& head) {
    return head.entry_warehouse.is_blank() ? Warehouse::Reference : warehouse_from_code(head.entry_warehouse.view());
}

bands::dsol::Dolr availability_line(const DBRARow& row, const DBMGRecord& article, const SupplierAvailability& answer) {
    bands::dsol::Dolr line{};
    line.raca = row.article;
    line.cafo = article.alternative_code;
    line.rade = Text<40>(row.description);
    line.raum = row.unit;
    line.raqt = row.quantity;
    line.available = answer.stock;
    line.future = answer.future_stock;
    const bool enough = row.quantity <= answer.stock;
    line.outcome = Text<16>(program_text(enough ? "AQOK"_cc : "AQND"_cc));
    return line;
}

} // namespace

ErrorCode print_supplier_availability_check(const DBAQRecord& head, std::span<const DBRARow> rows) {
    ErrorCode failure = ok;
    ReportPrint print(
        {.report = availability_report, .total = std::max(1, static_cast<int>(rows.size())), .preview_only = true});
    if (!print.started())
        return ok;
    print.header(head);
    const Warehouse warehouse = receiving_warehouse(head);
    // Where the company numbers its articles, the supplier knows them by the code it gave them.
    const bool by_supplier_code = numbers_article_codes();
    std::int32_t done = 0;
    for (const DBRARow& row : rows) {
        print.progress(++done);
        if (!is_article_row(row))
            continue;
        DBMGRecord article{};
        const ErrorOr<RecordId> found = db::find(article, warehouse, ArticleKey::by_code, row.article);
        if (found.failed() || found.value() <= 0)
            continue;
        SupplierAvailability answer;
        const ErrorCode asked =
            query_supplier_availability(by_supplier_code ? article.alternative_code : row.article, answer);
        if (asked.failed()) {
            if (failure.succeeded())
                failure = asked;
            // Nothing answers for any row: the others are not asked in vain.
            if (asked == msg::availability_not_configured)
                break;
            continue;
        }
        if (!print.band(availability_row, availability_line(row, article, answer)))
            break;
    }
    (void)print.finish();
    return failure;
}
