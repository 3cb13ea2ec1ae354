/*
 * Clears stored totals of articles, inventory data and agents, according to a mask of choices.
 * run_warehouse_resets tests the flags one after the other and sends each archive through
 * reset_each, which writes the journal entries around clear_each, where the records are rewritten.
 * The window counts the records beforehand, lends a step callback for the progress bar and closes
 * with a message on success or failure. The first error ends the run, and what was cleared before
 * it stays cleared.
 */
#include "app/warehouse/utilities/resets.h"

#include "app/print/print_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "app/warehouse/reports/stock_at_date.h"
#include "app/warehouse/utilities/stock_check.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/item.h"
#include "records/core/tbma.h"
#include "records/rules/final_stock.h"
#include "records/sales/dbag.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/stock_utilities.h"

namespace {

constexpr FourCharCode window_code = "AZZM"_cc;

/// Rewrites every record of the archive that `clear` changes, each in a transaction that reads it again.
template <class Record, class Key, class Clear>
ErrorCode clear_each(Warehouse warehouse, Key key, Clear clear, const std::function<void()>& step) {
    // The ids are gathered first and the scan ends with its block, so no record is rewritten while
    // the scan is still walking the key.
    std::vector<RecordId> ids;
    {
        db::Scan<Record> scan(warehouse, key);
        while (scan.next())
            ids.push_back(scan.id());
        // A scan that broke off is answered before the first write, so an incomplete list of ids
        // clears nothing.
        TRY(scan.status());
    }
    for (const RecordId id : ids) {
        // The step comes before the write, so a record whose write fails has been counted too.
        if (step)
            step();
        TRY(db::modify<Record>(id, clear, warehouse));
    }
    return ok;
}

/// The same between the archive's start and end entries in the server's journal.
template <class Record, class Key, class Clear>
ErrorCode reset_each(Warehouse warehouse, Key key, Clear clear, const std::function<void()>& step) {
    const auto archive = static_cast<std::int32_t>(Record::archive_code);
    QRMAdd2Journal(window_code, journal_start, archive);
    // The result is kept instead of returned at once, because the end entry must be written after
    // a failure as well; it then carries the error value, otherwise 0.
    const ErrorCode done = clear_each<Record>(warehouse, key, clear, step);
    QRMAdd2Journal(window_code, journal_end, archive, 0, done.failed() ? done.value() : 0);
    return done;
}

/// The warehouse that the articles' reset clears, as the window and the closing message name it.
std::string reference_warehouse_name() {
    const ErrorOr<Warehouse> reference = db::reference_warehouse();
    // An unknown reference warehouse gives an empty name, and a code without an entry in the table
    // stands alone, without the dash.
    if (reference.failed())
        return {};
    const Text<2> code = warehouse_code(reference.value());
    std::string name(code.trimmed());
    if (const auto table = db::find_coded(WarehouseKey::by_code, code))
        name += " - " + std::string(table->description.trimmed());
    return name;
}

} // namespace

int inventory_row_to_reset(const SystemStatus& status) {
    const int first = status.first_inventory_year.get();
    // With 2001 as first year and 2004 as last valued year, the row asked for is that of 2005
    // counted from 2001.
    return inventory_year_index(status.last_inventory_year.get() + 1, first);
}

ErrorCode run_warehouse_resets(WarehouseResets resets, const std::function<void()>& step) {
    // The warehouse is resolved before any flag is tested, so a failure here leaves all the
    // archives untouched, even when the articles were not chosen.
    const Warehouse reference = TRY_VALUE(db::reference_warehouse());
    if (has(resets, WarehouseResets::Articles))
        TRY(reset_each<DBMGRecord>(
            reference, ArticleKey::by_code,
            [](DBMGRecord& article) {
                // Articles that keep no stock pass through with their totals as they are.
                if (keeps_stock(article))
                    article.stock = {};
            },
            step));
    if (has(resets, WarehouseResets::InventoryWhole))
        TRY(reset_each<DBINRecord>(
            Warehouse::Reference, InventoryDataKey::by_code, [](DBINRecord& data) { data.years = {}; }, step));
    if (has(resets, WarehouseResets::InventoryYear)) {
        SessionArea& area = session();
        // The status is refreshed first, as the row depends on the last valued year and an old
        // copy could point at another row. The row is then fixed once for all the records.
        TRY(QRMUpdate_Local_Systatus(area.status));
        const int row = inventory_row_to_reset(area.status);
        TRY(reset_each<DBINRecord>(
            Warehouse::Reference, InventoryDataKey::by_code, [row](DBINRecord& data) { data.years[row] = {}; }, step));
    }
    if (has(resets, WarehouseResets::Agents))
        TRY(reset_each<DBAGRecord>(
            Warehouse::Reference, AgentKey::by_code,
            [](DBAGRecord& agent) {
                agent.current_year = {};
                agent.previous_turnover = {};
                agent.previous_commissions = {};
            },
            step));
    return ok;
}

void register_warehouse_resets() {
    add_print_window({
        .code = window_code,
        .member = members::azzm,
        .window = windows::warehouse_resets,
        .defaults = [](DialogObject& dialog) { dialog.data<WarehouseResetsData>().resets = 0; },
        .shown =
            [](DialogObject& dialog) {
                Item(dialog, "MAGA"_cc).set(program_text("AZMM"_cc) + " " + reference_warehouse_name());
            },
        .report =
            [](DialogObject& dialog, ByteView) {
                const auto resets = static_cast<WarehouseResets>(dialog.data<WarehouseResetsData>().resets.get());
                if (resets == WarehouseResets::None)
                    return;
                int total = 0;
                // The two inventory flags are counted separately because each makes its own pass:
                // 500 articles and 300 inventory records with both flags make 500 + 300 + 300 =
                // 1100 steps. A count that fails adds nothing and does not stop the reset.
                for (const auto& [flag, archive] : {std::pair{WarehouseResets::Articles, DBMGRecord::archive_code},
                                                    {WarehouseResets::InventoryWhole, DBINRecord::archive_code},
                                                    {WarehouseResets::InventoryYear, DBINRecord::archive_code},
                                                    {WarehouseResets::Agents, DBAGRecord::archive_code}})
                    if (has(resets, flag)) {
                        const ErrorCode count = db::count(archive);
                        total += count.succeeded() ? static_cast<int>(count.value()) : 0;
                    }
                // At least 1, so that empty archives do not give the bar a total of zero.
                ProgressBox progress(program_text("AZPR"_cc), std::max(1, total));
                int done = 0;
                // The counter runs on across the archives, matching the single total.
                const ErrorCode run = run_warehouse_resets(resets, [&] { progress.step(++done); });
                if (run.failed()) {
                    report_error(run, window_code);
                    (void)show_message_by_code(msg::resets_stopped);
                    return;
                }
                std::string text = program_text("AZMF"_cc);
                if (has(resets, WarehouseResets::Articles))
                    text += " " + reference_warehouse_name();
                text += ".";
                (void)show_message_box(text, 0, ButtonSet::Continue);
            },
    });
}
