// An article between its record and the forms of its type: the working year's progressives, the stock under each
// deposit title, the active supplier, the obsolete mark, the rotation and FIFO entries and the kit's rows, which the
// copy by field codes cannot move; and what no form shows, which a save carries over from the record as read.
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/active_list.h"
#include "app/warehouse/articles/article_window.h"
#include "database/database.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/ui/dialogs/item.h"

#include <cstring>
#include <string>

namespace {

constexpr int own_titles = 30;
/// The titles of goods of third parties are numbered from 50; in the table they follow the 30 own ones.
constexpr int first_third_party_number = 50;

/// The fields of deposit title `slot` (0 to 39): its title, its quantity and its physical quantity.
struct DepositFields {
    FourCharCode title;
    FourCharCode quantity;
    FourCharCode counted;
};
DepositFields deposit_fields(int slot) {
    const int number = slot < own_titles ? slot + 1 : first_third_party_number + slot - own_titles;
    std::string digits = std::to_string(number);
    if (digits.size() < 2)
        digits.insert(0, 1, '0');
    return {code_from_text("DT" + digits), code_from_text("DQ" + digits), code_from_text("DF" + digits)};
}

/// The working year's totals as the form shows them, in the record's order.
struct BlockField {
    FourCharCode code;
    enum Kind { Quantity, Pair, Date } kind;
    std::size_t offset;
};
constexpr BlockField block_fields[] = {
    {"MGIQ"_cc, BlockField::Quantity, offsetof(ProgressiveBlock, opening_stock) + offsetof(StockTotal, quantity)},
    {"MGIV"_cc, BlockField::Pair, offsetof(ProgressiveBlock, opening_stock) + offsetof(StockTotal, value)},
    {"MGAQ"_cc, BlockField::Quantity, offsetof(ProgressiveBlock, purchases) + offsetof(StockTotal, quantity)},
    {"MGAV"_cc, BlockField::Pair, offsetof(ProgressiveBlock, purchases) + offsetof(StockTotal, value)},
    {"MGCQ"_cc, BlockField::Quantity, offsetof(ProgressiveBlock, other_loads) + offsetof(StockTotal, quantity)},
    {"MGCV"_cc, BlockField::Pair, offsetof(ProgressiveBlock, other_loads) + offsetof(StockTotal, value)},
    {"MGVQ"_cc, BlockField::Quantity, offsetof(ProgressiveBlock, sales) + offsetof(StockTotal, quantity)},
    {"MGVV"_cc, BlockField::Pair, offsetof(ProgressiveBlock, sales) + offsetof(StockTotal, value)},
    {"MGSQ"_cc, BlockField::Quantity, offsetof(ProgressiveBlock, other_unloads) + offsetof(StockTotal, quantity)},
    {"MGSV"_cc, BlockField::Pair, offsetof(ProgressiveBlock, other_unloads) + offsetof(StockTotal, value)},
    {"MGMC"_cc, BlockField::Quantity, offsetof(ProgressiveBlock, transferred_in)},
    {"MGMS"_cc, BlockField::Quantity, offsetof(ProgressiveBlock, transferred_out)},
    {"MGXC"_cc, BlockField::Pair, offsetof(ProgressiveBlock, previous_cost)},
    {"MGUC"_cc, BlockField::Pair, offsetof(ProgressiveBlock, last_cost)},
    {"MGXD"_cc, BlockField::Date, offsetof(ProgressiveBlock, previous_purchase_date)},
    {"MGDC"_cc, BlockField::Date, offsetof(ProgressiveBlock, last_purchase_date)},
    {"MGDS"_cc, BlockField::Date, offsetof(ProgressiveBlock, last_unload_date)},
};

std::size_t width_of(BlockField::Kind kind) {
    switch (kind) {
        case BlockField::Quantity: return sizeof(Quantity);
        case BlockField::Pair: return sizeof(AmountPair);
        case BlockField::Date: return sizeof(DayNumber);
    }
    return 0;
}

void show_block(FormView& view, const ProgressiveBlock& block) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&block);
    for (const BlockField& field : block_fields)
        (void)FMSetFieldAndUpdate(view, field.code, ByteView(bytes + field.offset, width_of(field.kind)));
}

void take_block(const FormView& view, ProgressiveBlock& block) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(&block);
    for (const BlockField& field : block_fields)
        (void)view.get_field(field.code, ByteSpan(bytes + field.offset, width_of(field.kind)));
}

void show_deposits(const ArticleWindowState& state, FormView& view, const ProgressiveBlock& block) {
    show_deposit_titles(state, view);
    for (int slot = 0; slot < deposit_title_count; ++slot) {
        const DepositFields fields = deposit_fields(slot);
        show(view, fields.quantity, block.in_deposit[slot]);
        show(view, fields.counted, block.counted_in_deposit[slot]);
    }
}

void take_deposits(const FormView& view, ProgressiveBlock& block) {
    for (int slot = 0; slot < deposit_title_count; ++slot) {
        const DepositFields fields = deposit_fields(slot);
        block.in_deposit[slot] = shown<Quantity>(view, fields.quantity);
        block.counted_in_deposit[slot] = shown<Quantity>(view, fields.counted);
    }
}

int active_index(std::int16_t active) { return active >= 1 && active <= 3 ? active - 1 : 0; }

void show_active_supplier(FormView& view, const SupplierCopy& copy) {
    const ArticleSupplier& active = copy.suppliers[active_index(copy.active)];
    show(view, "MGCF"_cc, active.code);
    show(view, "MGSA"_cc, active.discount);
    show(view, "MGA1"_cc, active.price);
    show(view, "MGD1"_cc, active.price_date);
    show(view, "MGAR"_cc, active.article_code);
}

/// The picture that tells how the last import of the supplier's list moved the price.
constexpr int price_level_picture = 8003;
constexpr int price_up_picture = 8004;
constexpr int price_down_picture = 8005;

void show_price_trend(ArchiveDesc& archive, std::int16_t trend) {
    const OpenRecordWindow open = open_record_window(archive);
    if (!open.dialog)
        return;
    Item(*open.dialog, "VARI"_cc)
        .set_picture(trend < 0   ? price_down_picture
                     : trend > 0 ? price_up_picture
                                 : price_level_picture);
}

} // namespace

void show_deposit_titles(const ArticleWindowState& state, FormView& view) {
    for (int slot = 0; slot < deposit_title_count; ++slot)
        show(view, deposit_fields(slot).title, Text<20>(state.titles[slot].description.view().substr(0, 20)));
}

namespace {

void load_standard(ArticleWindowState& state, ArchiveDesc& archive, FormView& view, const DBMGRecord& article,
                   bool duplicate) {
    const int year = working_year();
    state.suppliers = suppliers_of(article);
    state.loaded_lots = shown<Stored<YesNo>>(view, "MGLO"_cc).get();
    if (duplicate) {
        show(view, "MGQI"_cc, Quantity{});
        show(view, "MGQO"_cc, Quantity{});
    }
    const ProgressiveBlock& block = article.stock[year].latest;
    show_block(view, block);
    show_deposits(state, view, block);
    show_active_supplier(view, state.suppliers);
    state.list_price.article = duplicate ? 0 : archive.window.record_id;
    show_active_list_price(archive, session().status.till_price_list.get(), ActiveListReference::Number);
    show_price_trend(archive, article.price_trend.get());
    const YesNo obsolete = has(article.flags.get(), ArticleFlags::Obsolete) ? YesNo::Yes : YesNo::No;
    show(view, "MGOB"_cc, Int16(static_cast<std::int16_t>(obsolete)));
    show(view, "MGRO"_cc, article.rotation[year].index);
    show(view, "MGDR"_cc, article.rotation[year].date);
    show(view, "MGVF"_cc, article.fifo[year].value);
    show(view, "MGFD"_cc, article.fifo[year].date);
    show(view, "MGFQ"_cc, article.fifo[year].quantity);
    if (duplicate) {
        // The copy's code takes its producer's prefix; then it is proposed with the copy's barcode and distributor's
        // code, as a new article's are.
        (void)propose_article_code(state, view);
        propose_article_codes(state, view);
    }
    refresh_standard_figures(state, view);
}

/// Each stored row of the kit into its row of the form, with the component's description.
void load_kit_rows(ArchiveDesc& archive, FormView& rows) {
    const int row_size = archive.row_sizes[0];
    const int count = std::min(archive.window.rows_in_use, rows.def().data_rows);
    for (int n = 0; n < count; ++n) {
        RecordDescriptor form_row;
        if (FMGetRowRecordDesc(rows, n + 1, form_row).failed())
            break;
        const ByteView bytes = ByteView(archive.window.rows).subspan(static_cast<std::size_t>(n) * row_size, row_size);
        FVCopyMatchingFields(ConstRecordDescriptor(DBMXRow::layout(), bytes), form_row);
        DBMXRow part{};
        std::memcpy(&part, bytes.data(), std::min<std::size_t>(sizeof part, bytes.size()));
        DBMGRecord component;
        FieldRef description;
        if (db::value_or_reported(db::find(component, ArticleKey::by_code, part.article)) != 0 &&
            FVFieldRef(description, form_row, "MXDE"_cc).succeeded()) {
            // The first characters of the component's description, as many as the row shows.
            std::ranges::fill(description.bytes, static_cast<std::uint8_t>(' '));
            const std::string_view text = component.description.view();
            std::memcpy(description.bytes.data(), text.data(), std::min(text.size(), description.bytes.size()));
        }
    }
    // The rows' procedure hears the refresh, and totals the kit from the rows now shown.
    rows.redraw_all();
}

/// The rows with a component, packed from the first: a blank row between two is not stored.
void collect_kit_rows(ArchiveDesc& archive, FormView& rows) {
    const int row_size = archive.row_sizes[0];
    const int total = rows.def().data_rows;
    if (archive.window.rows.size() < static_cast<std::size_t>(total) * row_size)
        archive.window.rows.resize(static_cast<std::size_t>(total) * row_size);
    archive.window.rows_allocated = std::max(archive.window.rows_allocated, total);
    int used = 0;
    for (int n = 1; n <= total; ++n) {
        RecordDescriptor form_row;
        if (FMGetRowRecordDesc(rows, n, form_row).failed())
            break;
        Text<16> component;
        ConstFieldRef code;
        if (FVFieldRef(code, form_row, "MXCD"_cc).failed())
            break;
        std::memcpy(&component, code.bytes.data(), std::min(code.bytes.size(), sizeof component));
        if (component.is_blank())
            continue;
        const ByteSpan row = ByteSpan(archive.window.rows).subspan(static_cast<std::size_t>(used) * row_size, row_size);
        std::ranges::fill(row, 0);
        FVCopyMatchingFields(form_row, RecordDescriptor(DBMXRow::layout(), row));
        ++used;
    }
    archive.window.rows_in_use = used;
}

/// The fields that no form shows come back from the record as it was read, whatever the copy cleared.
void carry_over_hidden(const DBMGRecord& loaded, DBMGRecord& article) {
    article.surcharge = loaded.surcharge;
    article.price_trend = loaded.price_trend;
    article.reserved_736 = loaded.reserved_736;
    article.reserved_906 = loaded.reserved_906;
    article.reserved_992 = loaded.reserved_992;
    article.reserved_1006 = loaded.reserved_1006;
    article.recalculation = loaded.recalculation;
    article.reserved_3772 = loaded.reserved_3772;
    article.ordered_by_customers = loaded.ordered_by_customers;
    article.ordered_from_suppliers = loaded.ordered_from_suppliers;
}

void collect_standard(ArticleWindowState& state, const FormView& view, DBMGRecord& article) {
    const int year = working_year();
    put_suppliers(state.suppliers, article);
    ProgressiveBlock& block = article.stock[year].latest;
    take_block(view, block);
    take_deposits(view, block);
    article.ordered_by_customers = shown<Quantity>(view, "MGQI"_cc);
    article.ordered_from_suppliers = shown<Quantity>(view, "MGQO"_cc);
    // The form's purchase price wins over the copy's: the form is where the user typed it last.
    article.suppliers[active_index(article.active_supplier.get())].price = shown<AmountPair>(view, "MGA1"_cc);
    // Saving keeps only the obsolete mark of the flags.
    const bool obsolete = shown<Int16>(view, "MGOB"_cc).get() == static_cast<std::int16_t>(YesNo::Yes);
    article.flags = obsolete ? ArticleFlags::Obsolete : ArticleFlags::None;
    article.rotation[year] = {shown<DayNumber>(view, "MGDR"_cc), shown<Quantity>(view, "MGRO"_cc)};
    article.fifo[year] = {shown<DayNumber>(view, "MGFD"_cc), shown<Quantity>(view, "MGFQ"_cc),
                          shown<AmountPair>(view, "MGVF"_cc)};
}

} // namespace

ProgressiveBlock shown_block(const FormView& view) {
    ProgressiveBlock block{};
    take_block(view, block);
    take_deposits(view, block);
    return block;
}

int article_type_of(int stored) {
    return stored >= standard_type && stored <= associated_type ? stored : standard_type;
}

SupplierCopy suppliers_of(const DBMGRecord& article) {
    SupplierCopy copy;
    for (std::size_t n = 0; n < copy.suppliers.size(); ++n)
        copy.suppliers[n] = article.suppliers[n];
    copy.active = static_cast<std::int16_t>(active_index(article.active_supplier.get()) + 1);
    return copy;
}

void put_suppliers(const SupplierCopy& copy, DBMGRecord& article) {
    for (std::size_t n = 0; n < copy.suppliers.size(); ++n)
        article.suppliers[n] = copy.suppliers[n];
    article.active_supplier = static_cast<std::int16_t>(active_index(copy.active) + 1);
}

SupplierCopy blank_suppliers() {
    SupplierCopy copy;
    for (ArticleSupplier& supplier : copy.suppliers) {
        supplier = ArticleSupplier{};
        supplier.code = Text<6>();
        supplier.discount = Text<12>();
        supplier.article_code = Text<16>();
    }
    copy.active = 1;
    return copy;
}

void load_dbmg_form(ArticleWindowState& state, ArchiveDesc& archive, FormView* page, FormView* rows, bool duplicate) {
    DBMGRecord& article = archive.record_of<DBMGRecord>();
    if (duplicate) {
        // A copy is a new article: nothing has moved it yet, and no index has been worked out for it.
        article.stock = {};
        article.ordered_by_customers = Quantity{};
        article.ordered_from_suppliers = Quantity{};
        article.rotation = {};
        article.fifo = {};
    }
    state.duplicate = duplicate;
    state.loaded = article;
    state.stock = article.stock;
    state.rotation = article.rotation;
    state.fifo = article.fifo;
    const int type = article_type_of(static_cast<int>(article.type.get()));
    if (type == standard_type && page)
        load_standard(state, archive, *page, article, duplicate);
    if (type == kit_type && rows)
        load_kit_rows(archive, *rows);
    // The associated article's procedure hears the refresh, and shows its primary's description.
    if (type == associated_type && page)
        page->redraw_all();
}

void collect_dbmg_form(ArticleWindowState& state, ArchiveDesc& archive, FormView* page, FormView* rows) {
    DBMGRecord& article = archive.record_of<DBMGRecord>();
    const int type = article_type_of(archive.record_type);
    article.type = static_cast<ArticleType>(type);
    const bool stored = archive.window.record_id != 0;
    carry_over_hidden(state.loaded, article);
    if (stored) {
        article.stock = state.stock;
        article.rotation = state.rotation;
        article.fifo = state.fifo;
    } else {
        article.stock = {};
        article.rotation = {};
        article.fifo = {};
    }
    archive.window.rows_in_use = 0;
    if (type == standard_type && page)
        collect_standard(state, *page, article);
    if (type == kit_type && rows)
        collect_kit_rows(archive, *rows);
}
