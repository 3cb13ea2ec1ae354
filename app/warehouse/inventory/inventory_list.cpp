/*
 * Turns the chosen articles into a list of entries and later writes the edited quantities back.
 * Building only reads the articles; rows are numbered as entries are taken, so row n is always
 * entry n - 1 and other code may index by it. Writing finds each article again by its code and
 * updates `stored` only after success, which is what makes a second attempt possible.
 */
#include "app/warehouse/inventory/inventory_list.h"

#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"

#include <algorithm>

int InventoryList::page_of_row(std::int32_t row) const {
    // Rounds up: row 55 is on page 1 and row 56 on page 2. Row 0, as from an empty list, is raised
    // to page 1.
    const int page = static_cast<int>((row + inventory_page_rows - 1) / inventory_page_rows);
    return std::clamp(page, 1, pages());
}

// The pointer leads into the vector, so it is valid only until the list is rebuilt or entries are
// added.
InventoryEntry* InventoryList::find(const Text<16>& code) {
    const auto found = std::ranges::find(entries, code, &InventoryEntry::code);
    return found == entries.end() ? nullptr : &*found;
}

ErrorCode build_inventory_list(const InventoryListOptions& options, ByteView conditions, InventoryList& list) {
    // The list is replaced in place, so every holder of the same object sees the new content, and
    // the page returns to 1.
    list = InventoryList{.titles = options.titles};
    // The count only sizes the progress box; if it fails, the box gets 0 and the scan goes on.
    const ErrorCode articles = db::count(DBMGRecord::archive_code);
    ProgressBox progress("Elaborazione in corso", articles.succeeded() ? static_cast<int>(articles.value()) : 0);
    std::optional<db::Scan<DBMGRecord>> scan;
    open_inventory_scan(options.ranges, scan);
    int read = 0;
    while (const DBMGRecord* found = scan->next()) {
        progress.step(++read);
        const RangeMatch match = match_inventory_ranges(options.ranges, *found);
        if (match == RangeMatch::End)
            break;
        if (match == RangeMatch::Skip || !match_record_filter(DBMGRecord::archive_code, bytes_of(*found), conditions))
            continue;
        const ArticleCount count = article_count(*found, options.titles);
        InventoryEntry entry{.row = static_cast<std::int32_t>(list.entries.size() + 1),
                             .code = found->code,
                             .book = count.book,
                             .stored = count.counted,
                             .edited = count.counted};
        // `stored` is left alone, so an aligned entry counts as changed wherever the two differ:
        // stored 5 and book 12 give edited 12, which will be written.
        if (options.aligned)
            entry.edited = count.book.is_negative() ? Quantity{} : count.book;
        list.entries.push_back(entry);
    }
    return scan->status();
}

InventoryWriteOutcome write_inventory_counts(InventoryList& list) {
    InventoryWriteOutcome outcome;
    ProgressBox progress("Modifica delle giacenze in corso", static_cast<int>(list.entries.size()));
    int n = 0;
    for (InventoryEntry& entry : list.entries) {
        progress.step(++n);
        if (entry.edited == entry.stored)
            continue;
        DBMGRecord article;
        const ErrorOr<RecordId> found = db::find(article, ArticleKey::by_code, entry.code);
        // A successful search that gives record 0 means that the article no longer exists; a
        // failed search is reported with the articles not written.
        if (found.succeeded() && found.value() == 0) {
            outcome.missing.emplace_back(entry.code.trimmed());
            continue;
        }
        const ErrorCode written =
            found.failed() ? found.error() : db::modify<DBMGRecord>(found.value(), [&](DBMGRecord& stored) {
                // The change is made on the record that db::modify() supplies, not on the copy
                // found above, which served only to get the record's id.
                store_counted_quantity(stored, list.titles, entry.edited);
            });
        if (written.failed()) {
            outcome.not_written.emplace_back(entry.code.trimmed());
            continue;
        }
        // From here the entry counts as unchanged, so another run of the loop writes only the
        // entries that failed or were edited again.
        entry.stored = entry.edited;
        ++outcome.written;
    }
    return outcome;
}
