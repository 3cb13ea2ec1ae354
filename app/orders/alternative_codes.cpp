// "Codici Alternativi": the articles that a typed code may stand for, listed with the article list's columns. The
// window that asked hears COAL once the user has picked one (with its code in the value it handed over) or given up.
#include "app/orders/alternative_codes.h"

#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/sub_dialogs.h"
#include "app/warehouse/discounts/class_hooks.h"
#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/menus/menu_bar.h"
#include "resources/orders/alternative_codes.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <span>

namespace {

constexpr FourCharCode chosen_code = "COAL"_cc;
constexpr int accept_button = 1;
constexpr int cancel_button = 2;

/// The articles found, each once, in the order found.
class FoundArticles {
public:
    void add(const DBMGRecord& article) {
        // `insert` says whether the record number is new, so an article reached a second time
        // keeps its first place: one found by its code and again by its bar code is listed once.
        if (seen_.insert(article.head.number.get()).second)
            articles_.push_back(article);
    }
    ErrorCode add_by_code(const Text<16>& code) {
        DBMGRecord article;
        // A find that yields 0 is no error: nothing is added and the search goes on. A failure
        // leaves through `TRY_VALUE` with its own code.
        if (TRY_VALUE(db::find(article, ArticleKey::by_code, code)) != 0)
            add(article);
        return ok;
    }
    template <class Key>
    ErrorCode add_scanned(Key key, const Text<16>& code) {
        db::Scan<DBMGRecord> scan(key, code);
        for (const DBMGRecord& article : scan)
            add(article);
        // The loop ends alike after the last match and after a read that failed; only the status
        // tells them apart, so the callers pass it on through `TRY`.
        return scan.status();
    }
    // Moves the articles out but leaves `seen_` as it is, so the object is spent: an article added
    // again afterwards would be dropped as a repeat.
    std::vector<DBMGRecord> take() { return std::move(articles_); }

private:
    std::set<std::int32_t> seen_;
    std::vector<DBMGRecord> articles_;
};

/// What the opener hands over: who hears the choice, where its code goes, and the articles to choose from.
struct AlternativesOpener {
    // Weak, so that an open choice does not keep its owner alive. The other two are shared, so the
    // place for the code and the articles last as long as someone holds them.
    std::weak_ptr<ArchiveDesc> owner;
    std::shared_ptr<ChosenAlternative> chosen;
    std::shared_ptr<const std::vector<DBMGRecord>> articles;
};

// One channel for the whole program: `open_alternative_codes_window` puts the opener in and
// `window_of` takes it out at the new window's events.
DialogHandOver<AlternativesOpener>& hand_over() {
    static DialogHandOver<AlternativesOpener> channel;
    return channel;
}

struct AlternativesWindow {
    // Holds the menus disabled from `WSet` to `WClose`; empty outside that span.
    std::optional<MenusDisabled> menus;
    std::optional<AlternativesOpener> opener;
};

AlternativesWindow& window_of(DialogObject& dialog) {
    AlternativesWindow& window = dialog.state<AlternativesWindow>();
    hand_over().take(window.opener);
    // With nothing handed over, an empty opener takes its place, so the window procedure may
    // dereference it at any event: null articles lay out an empty list, and a null `chosen` makes
    // `take_selected` refuse.
    if (!window.opener)
        window.opener.emplace();
    return window;
}

std::span<const ListColumn> article_columns() {
    const ArchiveDesc* articles = find_archive_desc(DBMGRecord::archive_code);
    return articles ? std::span<const ListColumn>(articles->list.columns) : std::span<const ListColumn>();
}

/// Each article as the article list draws it: greyed when withdrawn, with the direction of its last price change.
ListRowProc article_rows(std::weak_ptr<const std::vector<DBMGRecord>> shown) {
    // The procedure keeps only a weak pointer, since the window's state owns the articles; a row
    // drawn after they are gone comes out with no text.
    return [shown = std::move(shown)](ListCall& call) {
        const std::span<const ListColumn> columns = article_columns();
        switch (call.selector) {
            case ListSelector::Header: draw_list_header(call, columns, 0); return ListAnswer::Done;
            case ListSelector::EndRows: draw_list_column_lines(call, columns); return ListAnswer::Done;
            case ListSelector::LeftEdge: draw_list_left_edge(call); return ListAnswer::Done;
            case ListSelector::Highlight:
            case ListSelector::Unhighlight: invert_list_row(call); return ListAnswer::Done;
            case ListSelector::Row: break;
            default: return ListAnswer::Done;
        }
        const std::shared_ptr<const std::vector<DBMGRecord>> articles = shown.lock();
        std::string text;
        RowLook look;
        // Rows count from 1 and the vector from 0, so row 3 reads element 2. A row out of range
        // still reaches `draw_list_row`, with empty text and the default look.
        if (articles && call.row >= 1 && call.row <= static_cast<int>(articles->size())) {
            const ByteView record = bytes_of((*articles)[static_cast<std::size_t>(call.row - 1)]);
            format_row_text(text, columns, record, look.deleted);
            if (const ArchiveDesc* desc = find_archive_desc(DBMGRecord::archive_code))
                look = row_look(*desc, record, look.deleted);
        }
        draw_list_row(call, text, look);
        call.text = text;
        return ListAnswer::Done;
    };
}

void lay_out(DialogObject& dialog, AlternativesWindow& window) {
    auto& data = dialog.data<AlternativeCodesData>();
    const std::size_t count = window.opener->articles ? window.opener->articles->size() : 0;
    data.list.row_count = static_cast<std::int32_t>(count);
    data.list.selected_row = count == 0 ? 0 : 1;
    WMSetListRowProc(dialog, "LIST"_cc, article_rows(window.opener->articles));
}

/// The rows scroll sideways as far as the article list's columns go.
void show_columns(DialogObject& dialog) {
    WMItemOp(dialog, "LIST"_cc, WListSetContentWidth, {}, get_list_columns_width(article_columns()));
}

/// The article of the selected row, whose code the opener takes; false when no row is selected.
bool take_selected(DialogObject& dialog, const AlternativesOpener& opener) {
    const int row = dialog.data<AlternativeCodesData>().list.selected_row.get();
    // Row 0, the empty list's selection, stops here, and so does a window without an opener; past
    // this test `row - 1` is a valid index.
    if (!opener.articles || !opener.chosen || row < 1 || row > static_cast<int>(opener.articles->size()))
        return false;
    opener.chosen->code = (*opener.articles)[static_cast<std::size_t>(row - 1)].code;
    return true;
}

ErrorCode alternative_codes_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    AlternativesWindow& window = window_of(dialog);
    switch (event.operation) {
        case WLayout: lay_out(dialog, window); break;
        case WSet:
            show_columns(dialog);
            window.menus.emplace();
            break;
        case WClose: window.menus.reset(); break;
        default: break;
    }
    const AlternativesOpener& opener = *window.opener;
    // Giving up is told to the owner too, with false, and leaves the code in `chosen` untouched.
    if (event.pressed("buts"_cc, cancel_button)) {
        tell_sub_dialog_owner(opener.owner, false, chosen_code);
        dialog.request_close();
        return ok;
    }
    const bool chosen = event.pressed("buts"_cc, accept_button) || (event.changed("LIST"_cc) && event.a);
    // `take_selected` stands last because it writes the code into the opener's value. If it
    // refuses, the owner hears nothing and the window stays open; if it succeeds, the code is in
    // place before the owner is told.
    if (chosen && WMGetSelection(dialog) <= 0 && take_selected(dialog, opener)) {
        tell_sub_dialog_owner(opener.owner, true, chosen_code);
        dialog.request_close();
    }
    return ok;
}

/// The choice that the rows of the other windows ask for: opened only when the code stands for two articles or more.
bool open_alternative_codes_window(ArchiveDesc& opener, const Text<16>& code,
                                   std::shared_ptr<ChosenAlternative> chosen) {
    ErrorOr<std::vector<DBMGRecord>> found = collect_alternative_code_articles(code);
    // A failed search is reported here, because the caller gets only false, the same answer as for
    // a code with no choice to offer.
    if (found.failed()) {
        report_error(found.error(), DBMGRecord::archive_code);
        return false;
    }
    if (found.value().size() < 2)
        return false;
    AlternativesOpener handed{.owner = keep_archive_desc(&opener),
                              .chosen = std::move(chosen),
                              .articles = std::make_shared<const std::vector<DBMGRecord>>(std::move(found.value()))};
    (void)hand_over().hand(std::move(handed),
                           [] { return open_layout_window(members::alternative_codes, windows::alternative_codes); });
    return true;
}

} // namespace

ErrorOr<std::vector<DBMGRecord>> collect_alternative_code_articles(const Text<16>& first, const Text<16>& second,
                                                                   const Text<16>& third) {
    FoundArticles found;
    if (!first.is_blank()) {
        TRY(found.add_by_code(first));
        TRY(found.add_scanned(ArticleKey::by_alternative_code, first));
        TRY(found.add_scanned(ArticleKey::by_barcode, first));
    }
    for (const Text<16>* code : {&second, &third}) {
        // A repeated code would only repeat the reads, as `FoundArticles` drops the duplicates.
        // With A1, A1 and B2 the second is passed over and the third searched; with A1, B2 and B2
        // the third is passed over.
        const bool repeated = *code == first || (code == &third && *code == second);
        if (code->is_blank() || repeated)
            continue;
        TRY(found.add_scanned(ArticleKey::by_alternative_code, *code));
        TRY(found.add_scanned(ArticleKey::by_barcode, *code));
        TRY(found.add_by_code(*code));
    }
    return found.take();
}

void register_alternative_codes() { set_alternative_codes_choice(open_alternative_codes_window); }

void add_alternative_codes_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(67, "alternative_codes_window_proc", alternative_codes_window_proc);
}
