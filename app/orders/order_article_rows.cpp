#include "app/orders/order_article_rows.h"

#include "app/archives/articles.h"
#include "app/shell/session_area.h"

#include <string>

bool repeats_order_articles() { return has(session().status.scanner.get(), ScannerFlags::Enabled); }

Quantity one_order_unit() {
    Quantity one;
    (void)DNFromLong(session().status.quantity_decimals.get(), 1, one);
    return one;
}

void insert_order_article_texts(const DBMGRecord& article, const std::function<void(std::string_view)>& insert_rows) {
    const ArticleTextFlags texts = session().status.article_texts.get();
    if (has(texts, ArticleTextFlags::Notes)) {
        std::string notes;
        if (read_dbmg_notes_text(article.code, 1024, true, notes).succeeded() &&
            notes.find_first_not_of(' ') != std::string::npos)
            insert_rows(notes);
    }
    if (has(texts, ArticleTextFlags::ExtraDescription)) {
        const std::string_view extended = article.long_description.trimmed();
        if (!extended.empty())
            insert_rows(extended);
    }
}
