// The company's active price list: the price of the article shown in it, typed over and written back after the
// article is saved, and "Listino Attivo", where the user picks another list for the whole company.
#include "app/warehouse/articles/active_list.h"

#include "app/archives/form_values.h"
#include "app/archives/layout_windows.h"
#include "app/archives/record_window_access.h"
#include "app/shell/config_saving.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_state.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/menus/menu_bar.h"
#include "records/core/tbva.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/article_windows.h"

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr FourCharCode articles = "DBMG"_cc;
constexpr int cancel_button = 1;
constexpr int accept_button = 2;

/// What the article's form shows of the list: its number, description, the article's price and the currency.
struct ShownListPrice {
    std::int16_t number = 0;
    Text<60> description;
    AmountPair price;
    Text<4> currency;
};

// A blank code is answered without a lookup. Blank text also stands for a code with no record, so
// the caller shows an empty field in both cases.
Text<4> currency_abbreviation(const Text<2>& code) {
    TBVARecord currency;
    if (code.is_blank() || db::value_or_reported(db::find(currency, CurrencyKey::by_code, code)) == 0)
        return {};
    return currency.abbreviation;
}

void show_list_price(FormView& view, const ShownListPrice& shown) {
    show(view, "MGLN"_cc, Int16(shown.number));
    show(view, "MGLD"_cc, shown.description);
    show(view, "MGPX"_cc, shown.price);
    show(view, "MGVL"_cc, shown.currency);
}

// The same integer is read in two ways: as a list number looked up through the key, or as a record
// id read directly. Both branches come down to a record id where 0 means not found, so one test
// below serves the two.
std::optional<DBLIRecord> read_list(std::int32_t list, ActiveListReference reference) {
    DBLIRecord record;
    const RecordId found = reference == ActiveListReference::Number
                               ? db::value_or_reported(db::find(record, PriceListKey::by_number, Int16(list)))
                               : (db::read(record, static_cast<RecordId>(list)).succeeded() ? list : 0);
    if (found == 0)
        return std::nullopt;
    return record;
}

/// The record number of the article saved: a new one's is the number that the database has just given it.
RecordId saved_article_id(const ArchiveDesc& archive) {
    // A record id of 0 in the window marks an article that was new when it was saved. Its number
    // is then taken from the window's head, so this has an answer for a new article only once the
    // save is done.
    return archive.window.record_id != 0 ? archive.window.record_id
                                         : static_cast<RecordId>(archive.window.head.number.get());
}

/// Makes the list the company's active one: the status block is read again first, so that only this value changes.
ErrorCode make_list_active(std::int16_t number) {
    // Taken before the status is read again, because that read already writes into the session's
    // status. Built any later, it could not give back the state from before a failed read or
    // write.
    const StatusBlocksBefore before;
    SessionArea& area = session();
    ErrorCode stored = QRMUpdate_Local_Systatus(area.status);
    if (stored.succeeded()) {
        // The new number goes into a copy, so the session's own status isn't altered here before
        // the write. A failed read skips this block, and its error is the one returned.
        SystemStatus status = area.status;
        status.till_price_list = number;
        stored = write_company_status(status);
    }
    if (stored.failed())
        before.restore();
    return stored;
}

// ---- "Listino Attivo" ----

struct ListEntry {
    // The id is what choosing a row hands on; the number is what the row shows and what is
    // compared with the active list.
    RecordId id = 0;
    std::int16_t number = 0;
    Text<10> description;
    Text<60> long_description;
};

/// The lists as the window opened, in the order of their numbers.
struct ActiveListWindow {
    std::optional<MenusDisabled> menus;
    // Shared because the row procedure outlives the call that sets it up; that procedure holds
    // only a weak reference, so this window stays the owner.
    std::shared_ptr<std::vector<ListEntry>> lists = std::make_shared<std::vector<ListEntry>>();
};

// Entries are appended as the scan goes, so those read before a failure stay in the vector. The
// loop simply ends on a failure, and only the status tells it from a normal end.
ErrorCode read_lists(std::vector<ListEntry>& lists) {
    db::Scan<DBLIRecord> scan(PriceListKey::by_number);
    for (const DBLIRecord& list : scan)
        lists.push_back({scan.id(), list.number.get(), list.description, list.long_description});
    return scan.status();
}

ListRowProc list_rows(std::weak_ptr<const std::vector<ListEntry>> shown) {
    return [shown = std::move(shown)](ListCall& call) {
        if (call.selector == ListSelector::Header) {
            call.text = "Numero  Descrizione";
            return ListAnswer::DrawText;
        }
        const std::shared_ptr<const std::vector<ListEntry>> lists = shown.lock();
        // Rows count from 1. A row outside the list, or any row once the window's state is gone,
        // is drawn with no text set here.
        if (!lists || call.row < 1 || call.row > static_cast<int>(lists->size()))
            return ListAnswer::DrawText;
        if (call.selector == ListSelector::Row) {
            const ListEntry& entry = (*lists)[static_cast<std::size_t>(call.row - 1)];
            // The long description is preferred, and the short one stands in when it is blank.
            // List 12 is drawn with its number right-aligned in six places, then two spaces and
            // the description.
            const std::string_view description =
                entry.long_description.is_blank() ? entry.description.trimmed() : entry.long_description.trimmed();
            call.text = TXFormat("%6d  %s", entry.number, std::string(description));
        }
        return ListAnswer::DrawText;
    };
}

void lay_out_lists(DialogObject& dialog, ActiveListWindow& window) {
    auto& data = dialog.data<ActiveListData>();
    // A failed read is reported but doesn't stop the layout: the window shows the lists read so
    // far.
    if (const ErrorCode read = read_lists(*window.lists); read.failed())
        report_error(read, "DBLI"_cc);
    data.list.row_count = static_cast<std::int32_t>(window.lists->size());
    // The first row is the fallback when the active list isn't among those read, and 0 means no
    // row. With lists 1, 5 and 9 and 5 active, the loop moves the selection from row 1 to row 2.
    data.list.selected_row = window.lists->empty() ? 0 : 1;
    const std::int16_t active = session().status.till_price_list.get();
    for (std::size_t row = 0; row < window.lists->size(); ++row)
        if ((*window.lists)[row].number == active)
            data.list.selected_row = static_cast<std::int32_t>(row + 1);
    WMSetListRowProc(dialog, "LIST"_cc, list_rows(window.lists));
}

/// The chosen list becomes the company's active one, and the article shown shows its price at once, dropping a price
/// typed over before.
bool choose_list(DialogObject& dialog, const ActiveListWindow& window) {
    const auto& data = dialog.data<ActiveListData>();
    const int row = data.list.selected_row.get();
    if (row < 1 || row > static_cast<int>(window.lists->size()))
        return false;
    const ListEntry& chosen = (*window.lists)[static_cast<std::size_t>(row - 1)];
    ArchiveDesc* archive = find_archive_desc(articles);
    // With no article descriptor there is no price to show, so the choice is stored directly.
    // Otherwise show_active_list_price stores it, because it is called with a record id.
    if (!archive) {
        if (const ErrorCode stored = make_list_active(chosen.number); stored.failed())
            report_error(stored, "SYST"_cc);
        return true;
    }
    show_active_list_price(*archive, static_cast<std::int32_t>(chosen.id), ActiveListReference::RecordId);
    // Left set, this flag would make the next save write the form's price into the newly chosen
    // list's row.
    article_state(*archive).list_price.changed = false;
    return true;
}

ErrorCode active_list_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    ActiveListWindow& window = dialog.state<ActiveListWindow>();
    switch (event.operation) {
        case WLayout: lay_out_lists(dialog, window); break;
        case WSet: window.menus.emplace(); break;
        case WClose: window.menus.reset(); break;
        default: break;
    }
    if (event.pressed("buts"_cc, cancel_button))
        dialog.request_close();
    // A change in the list counts as a choice only when event.a is set; otherwise the selection
    // moves and the window stays open.
    const bool chosen = event.pressed("buts"_cc, accept_button) || (event.changed("LIST"_cc) && event.a);
    if (chosen && WMGetSelection(dialog) <= 0 && choose_list(dialog, window))
        dialog.request_close();
    return ok;
}

} // namespace

void show_active_list_price(ArchiveDesc& archive, std::int32_t list, ActiveListReference reference) {
    FormView* view = record_form(archive);
    ShownListPrice shown;
    // A list number that isn't found stays visible in the form. A record id is no list number, so
    // in that case the number stays 0 until the record is read.
    if (reference == ActiveListReference::Number)
        shown.number = static_cast<std::int16_t>(list);
    const std::optional<DBLIRecord> found = read_list(list, reference);
    if (found) {
        shown.number = found->number.get();
        DBLPRecord row;
        // A new article has no row in any list yet.
        const RecordId article = archive.window.record_id;
        article_state(archive).list_price.article = article;
        // Without a row for the article only the list's number is shown: description, price and
        // currency are filled together or not at all.
        if (article != 0 && db::value_or_reported(db::find(row, ListPriceKey::by_list_and_article, found->number,
                                                           Int32(static_cast<std::int32_t>(article)))) != 0) {
            shown.description = found->long_description;
            shown.price = row.price;
            shown.currency = currency_abbreviation(found->currency);
        }
    }
    if (view)
        show_list_price(*view, shown);
    // Only a list that was really read becomes active, under the number in its record. This
    // doesn't depend on the form, so the choice is stored even when there is none to show it in.
    if (found && reference == ActiveListReference::RecordId) {
        if (const ErrorCode stored = make_list_active(shown.number); stored.failed())
            report_error(stored, "SYST"_cc);
    }
}

// The descriptor isn't passed on: choose_list looks up the article descriptor again when the user
// accepts.
void open_active_list_window(ArchiveDesc&) { (void)open_layout_window(members::active_list, windows::active_list); }

ErrorCode store_active_list_price(ArchiveDesc& archive) {
    ActiveListPrice& state = article_state(archive).list_price;
    const FormView* view = record_form(archive);
    if (!state.changed || !view)
        return ok;
    // Cleared before the database is touched, so whatever happens below, a later save writes
    // nothing until the price is changed again.
    state.changed = false;
    const RecordId article = saved_article_id(archive);
    state.article = article;
    DBLPRecord row;
    // The list number comes from the form, not from the company's status, so the price goes to the
    // list it was shown with.
    const std::int16_t list = shown<Int16>(*view, "MGLN"_cc).get();
    const RecordId found = TRY_VALUE(
        db::find(row, ListPriceKey::by_list_and_article, Int16(list), Int32(static_cast<std::int32_t>(article))));
    // An article gets a row of a list only when the list is made: a price typed for one without is not kept.
    if (found == 0)
        return ok;
    const AmountPair price = shown<AmountPair>(*view, "MGPX"_cc);
    // The row read above serves only to find its id; the change is made on the stored record, and
    // just its price is replaced.
    return db::modify<DBLPRecord>(found, [&](DBLPRecord& stored) { stored.price = price; });
}

void add_active_list_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(members::active_list, "active_list_window_proc", active_list_window_proc);
}
