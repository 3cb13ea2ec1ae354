// The window "Statistiche di Magazzino": its options react as the user chooses, and "Accetta" hands them to the
// statistics, with one level of grouping or two.
#include "app/warehouse/utilities/statistics_hook.h"

#include "app/print/print_windows.h"
#include "app/shell/dictionary.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/tables/tbct.h"
#include "records/tables/tbtp.h"
#include "records/warehouse/dbmg.h"

namespace {

// The item that holds the typed ranges; `run_statistics` reads the range form from it and
// `warehouse_changed` works on it while it locks the warehouse field.
constexpr FourCharCode form_item = "FM01"_cc;
constexpr FourCharCode window_code = "STMG"_cc;
// The list of controls that follow the second grouping: `grouping_changed` applies it by hand, and
// the registration below pairs it with the item GRP2.
constexpr int grouping_list = 11531;
/// "Vendita Corrispettivi" and "Scarico a Cliente".
constexpr std::uint32_t sales_movements = 288;
/// The choice of "di tutti i Magazzini": no warehouse is typed.
constexpr std::uint8_t all_warehouses = 1;
constexpr std::size_t description_length = 40;

// The registry keeps its parts by type, so this struct is the name under which the installed
// function is found again.
struct InstalledStatistics {
    WarehouseStatistics run;
};

// The function may be empty once the statistics have been taken away, so the caller tests it
// before the call.
const WarehouseStatistics& statistics() { return program_registry().part<InstalledStatistics>().run; }

// With these values "GIAC" starts enabled, as both groupings are 1, and "VAQU" disabled, as the
// ranking is 0.
void set_defaults(DialogObject& dialog) {
    WarehouseStatisticsData& data = dialog.data<WarehouseStatisticsData>();
    data.first_grouping = 1;
    data.second_grouping = 1;
    data.ranking = 0;
    data.value_or_quantity = 1;
    data.detail = 0;
    data.sign = 0;
    data.warehouse = all_warehouses;
    data.goods = 1;
    data.by_stock = 0;
    data.movement_kinds = sales_movements;
}

/// By stock only for articles or categories, grouped once; by value or quantity only for a ranking of one level.
void enable_choices(DialogObject& dialog) {
    // A first grouping of 2 with a second of 1 enables "GIAC"; a first of 3, or a second of 2,
    // disables it. "VAQU" ignores the first grouping and needs a ranking of exactly 1.
    const WarehouseStatisticsData& data = dialog.data<WarehouseStatisticsData>();
    Item(dialog, "GIAC"_cc).enable(data.first_grouping <= 2 && data.second_grouping == 1);
    Item(dialog, "VAQU"_cc).enable(data.second_grouping == 1 && data.ranking.get() == 1);
}

void grouping_changed(DialogObject& dialog) {
    WMApplyControlList(dialog, grouping_list, dialog.data<WarehouseStatisticsData>().second_grouping);
    enable_choices(dialog);
}

/// The warehouse is typed only when one is chosen.
void warehouse_changed(DialogObject& dialog) {
    // The lock changes between `end_accept` and `accept`, so that the form takes no input in the
    // field meanwhile.
    Item(dialog, form_item).end_accept();
    lock_form_field(dialog, "MAGA"_cc, dialog.data<WarehouseStatisticsData>().warehouse == all_warehouses);
    Item(dialog, form_item).accept();
}

// Brings the controls in line with the options that the data holds when the window appears, before
// the user has chosen anything.
void window_shown(DialogObject& dialog) {
    grouping_changed(dialog);
    lock_form_field(dialog, "MAGA"_cc, dialog.data<WarehouseStatisticsData>().warehouse == all_warehouses);
}

// Returns without a message when the form gives no record or no statistics are installed; a
// failure of the statistics themselves is reported.
void run_statistics(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<WarehouseStatisticsRangeForm>(dialog, form_item);
    const WarehouseStatistics& run = statistics();
    if (!range || !run)
        return;
    const WarehouseStatisticsData& options = dialog.data<WarehouseStatisticsData>();
    // The request refers to the dialog's own options and range and copies neither, so it holds
    // good for the length of this call and must not be kept by the statistics.
    const WarehouseStatisticsRequest request{
        .options = options, .range = *range, .conditions = conditions, .grouped = options.second_grouping != 1};
    if (const ErrorCode done = run(request); done.failed())
        report_error(done, window_code);
}

template <class Record, class Key>
std::string describe_key(Key key, std::string_view code, RecordDescriptor band, FourCharCode missing) {
    // The code type is taken from the record, so one template serves keys of different widths.
    Record record{};
    using Code = std::remove_cvref_t<decltype(record.code)>;
    // A failed search and an id of 0, which means no record, both give the missing text, and the
    // band is then left as it was.
    const ErrorOr<RecordId> found = db::find(record, key, Code(code));
    if (found.failed() || found.value() == 0)
        return program_text(missing);
    if (!band.fields.empty())
        FVCopyMatchingFields(ConstRecordDescriptor(record), band);
    // The padding goes first and the cut to 40 comes after it, so a short description comes back
    // without trailing blanks.
    return std::string(without_padding(record.description.view()).substr(0, description_length));
}

} // namespace

// A later call replaces the function and returns before the window is added a second time. The
// window's report looks the function up at each run, so it uses the one installed last.
void set_warehouse_statistics(WarehouseStatistics given) {
    program_registry().to_fill<InstalledStatistics>("the warehouse statistics").run = std::move(given);
    if (find_print_window(window_code) != nullptr)
        return;
    add_print_window({
        .code = window_code,
        .member = members::stmg,
        .window = windows::warehouse_statistics,
        .defaults = set_defaults,
        .control_item = "GRP2"_cc,
        .control_list = grouping_list,
        .reactions = {{"GRP1"_cc, enable_choices},
                      {"GRP2"_cc, enable_choices},
                      {"CLAS"_cc, enable_choices},
                      {"MAGA"_cc, warehouse_changed}},
        .shown = window_shown,
        .report = run_statistics,
    });
}

std::string describe_category_key(std::string_view key, RecordDescriptor band) {
    return describe_key<TBCTRecord>(ProductCategoryKey::by_code, key, band, "SMS8"_cc);
}

std::string describe_article_key(std::string_view key, RecordDescriptor band) {
    // Tested before the search, so a descriptive row gets its own text and not the one for an
    // unknown article; the band stays untouched.
    if (key.starts_with('#'))
        return program_text("SMS9"_cc);
    return describe_key<DBMGRecord>(ArticleKey::by_code, key, band, "SMS0"_cc);
}

std::string describe_typology_key(std::string_view key, RecordDescriptor band) {
    return describe_key<TBTPRecord>(ProductTypeKey::by_code, key, band, "SMSF"_cc);
}
