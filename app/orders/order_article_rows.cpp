/*
 * The rows pages call these helpers while an article is typed. What the company has set is read
 * from the session's status at each call, and nothing is kept in between. A typed code is resolved
 * first, and the record found then supplies the texts that go below the row.
 */
#include "app/orders/order_article_rows.h"

#include "app/archives/articles.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/agreements.h"
#include "database/database.h"
#include "resources/archives/lookups.h"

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
        // Notes that can't be read are passed over like blank ones, and the extended description
        // still follows.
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

ErrorOr<RecordId> find_typed_order_article(Text<16>& code, Warehouse warehouse, DBMGRecord& article) {
    if (!find_dbmg_by_any_code(code, article))
        return msg::code_not_found;
    TRY(follow_primary_articles(code, article));
    // Searches by the code of the article reached, not the one typed, so the stock read belongs to
    // that article.
    const RecordId id = db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, article.code));
    if (id < 1)
        return msg::code_not_found;
    return id;
}
