// The inventory data's record window: the article, its description and category, and a row for each of ten fiscal
// years from the company's first inventory year, with the quantities and unit values of that year.
#include "resources/warehouse/inventory_data.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/rules/final_stock.h"
#include "records/tables/tbct.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbmg.h"
#include "resources/archives/lookups.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/warehouse/messages.h"

#include <array>

namespace {

constexpr FourCharCode inventory_data = "DBIN"_cc;
constexpr FourCharCode years_page = "FM02"_cc;
constexpr std::size_t year_count = std::tuple_size_v<decltype(DBINRecord::years)>;

/// What the window keeps while it is open: the unit value of each year that no form shows, as the record was read, so
/// that every collect puts it back.
struct InventoryWindowState {
    RecordWindowPages pages;
    std::array<AmountPair, year_count> second_values{};
};

InventoryWindowState& inventory_state(ArchiveDesc& archive) {
    InventoryWindowState& state = window_state<InventoryWindowState>(archive);
    state.pages.archive = &archive;
    return state;
}

/// The year of each row follows the company's first inventory year as the server has it now, so that the same slots
/// show under the new years once it changes. A refresh that fails is told, and the years stay those last read. A
/// company that never set one shows the years that the final-stock valuation will give its rows.
void show_years(InventoryYearsForm& rows) {
    if (const ErrorCode refreshed = QRMUpdate_Local_Systatus(session().status); refreshed.failed())
        report_error(refreshed, "SYST"_cc);
    const int first = first_inventory_year(session().status.first_inventory_year.get(), company_rules());
    for (std::size_t i = 0; i < rows.rows.size(); ++i)
        rows.rows[i].ina1 = static_cast<std::int16_t>(first + static_cast<int>(i));
}

/// The record's years into their rows; what no row shows is kept aside for the collect. The window draws its pages
/// once the handler has filled them.
void load_years(ArchiveDesc& archive) {
    InventoryWindowState& state = inventory_state(archive);
    const DBINRecord& record = archive.record_of<DBINRecord>();
    for (std::size_t i = 0; i < year_count; ++i)
        state.second_values[i] = record.years[i].second_value;
    InventoryYearsForm* rows = state.pages.page_record<InventoryYearsForm>(years_page);
    if (!rows)
        return;
    for (std::size_t i = 0; i < year_count; ++i) {
        const InventoryYear& year = record.years[i];
        rows->rows[i] = {.inc1 = year.loaded,
                         .ins1 = year.unloaded,
                         .inr1 = year.remaining,
                         .inv1 = year.average_value,
                         .inu1 = year.last_cost};
    }
    show_years(*rows);
}

void clear_years(ArchiveDesc& archive) {
    InventoryWindowState& state = inventory_state(archive);
    state.second_values = {};
    if (InventoryYearsForm* rows = state.pages.page_record<InventoryYearsForm>(years_page)) {
        *rows = {};
        show_years(*rows);
    }
}

/// The rows into the record, which the copy of the first page cleared; as often as the window checks and stores.
ErrorCode collect_years(ArchiveDesc& archive) {
    InventoryWindowState& state = inventory_state(archive);
    DBINRecord& record = archive.record_of<DBINRecord>();
    if (record.code.is_blank())
        return msg::code_missing;
    const InventoryYearsForm* rows = state.pages.page_record<InventoryYearsForm>(years_page);
    for (std::size_t i = 0; i < year_count; ++i) {
        InventoryYear& year = record.years[i];
        if (rows) {
            const InventoryYearsRow& row = rows->rows[i];
            year = {.loaded = row.inc1,
                    .unloaded = row.ins1,
                    .remaining = row.inr1,
                    .average_value = row.inv1,
                    .last_cost = row.inu1};
        }
        year.second_value = state.second_values[i];
    }
    return ok;
}

/// A new or copied record takes the article's description, and its category while the table has it.
ErrorCode take_article(FieldCall& call, const InventoryHeadForm& form) {
    const Text<16> code = committed(call, form.incd);
    if (get_record_state(inventory_data) == record_state::stored || code.is_blank())
        return ok;
    if (TRY_VALUE(db::exists(InventoryDataKey::by_code, code)))
        return msg::code_exists;
    DBMGRecord article{};
    if (TRY_VALUE(db::find(article, ArticleKey::by_code, code)) == 0)
        return msg::code_not_found;
    TRY(FMSetFieldAndUpdate(call.view, "INDE"_cc, article.description));
    if (!article.category.is_blank() && TRY_VALUE(db::exists(ProductCategoryKey::by_code, article.category)))
        TRY(FMSetFieldAndUpdate(call.view, "INCT"_cc, article.category));
    return ok;
}

ErrorCode dbin_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, inventory_data))
        return *common;
    const InventoryHeadForm* form = call.form<InventoryHeadForm>();
    if (!form || call.code != "INCD"_cc)
        return ok;
    return take_article(call, *form);
}

/// Each time the rows are drawn whole they show their years afresh; they are checked with the first page when the user
/// leaves them.
ErrorCode inventory_years_field_proc(FieldCall& call) {
    if (call.n == field_event::reformatted) {
        if (InventoryYearsForm* rows = call.form<InventoryYearsForm>())
            show_years(*rows);
        return ok;
    }
    return record_page_event(call, inventory_data).value_or(ok);
}

/// The article is typed only while the record is new; the notes go by its code, the form's first 16 characters.
class InventoryWindows : public CodedArchiveSelectors {
public:
    InventoryWindows()
        : CodedArchiveSelectors({.copy_window = "KOIN"_cc,
                                 .code_field = "INCD"_cc,
                                 .notes_key_length = 16,
                                 .field_proc = dbin_field_proc}) {}

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        TRY(CodedArchiveSelectors::window_created(archive, data_record));
        install_years_proc(archive);
        return ok;
    }
    ErrorCode set_pages(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::set_pages(archive));
        install_years_proc(archive);
        return ok;
    }
    ErrorCode new_record(ArchiveDesc& archive, ByteSpan data_record) override {
        TRY(CodedArchiveSelectors::new_record(archive, data_record));
        clear_years(archive);
        return ok;
    }
    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        load_years(archive);
        return ok;
    }
    ErrorCode duplicated(ArchiveDesc& archive) override {
        load_years(archive);
        return ok;
    }
    ErrorCode collect(ArchiveDesc& archive) override { return collect_years(archive); }

private:
    static void install_years_proc(ArchiveDesc& archive) {
        if (DialogObject* dialog = inventory_state(archive).pages.dialog())
            WMSetFormFieldProc(*dialog, years_page, inventory_years_field_proc);
    }
};

} // namespace

/// Named by the archive's declaration in resources/warehouse/inventory_data.res, and called when the warehouse
/// registers.
void register_inventory_data() {
    declare_archive_windows(archive_declaration(declared::archive(inventory_data)),
                            std::make_shared<InventoryWindows>());
}
