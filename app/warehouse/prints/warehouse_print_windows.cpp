// The windows of the warehouse's prints: the lists of its archives, the movements and the articles' labels.
#include "app/fiscal/archive_lists/archive_lists.h"
#include "app/fiscal/date_range.h"
#include "app/print/print_state.h"
#include "app/print/print_windows.h"
#include "app/shell/field_options.h"
#include "app/warehouse/prints/label_print.h"
#include "app/warehouse/prints/movement_list.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/warehouse/movement_prints.h"

#include <array>

namespace {

constexpr SlotFlags locked_field = SlotFlags::Protected | SlotFlags::Hatched;
/// "Tutte" in the group's and the category's pop-ups, and the first button of a pair of radio buttons.
constexpr std::uint8_t every_record = 1;
constexpr std::uint32_t first_button = 1;

void lock_field(DialogObject& dialog, FourCharCode form, FourCharCode field, bool locked) {
    set_field_options(dialog, form, field, locked_field, locked);
}

// ---- The archives of the warehouse ----

/// The list control of the options that belong to each archive: the orders it has, its group or category, its summary.
constexpr int archive_options_list = 21001;
/// The control lists that follow the archive listed and the numbering of the labels.
constexpr int archive_controls = 11001, numbering_controls = 11201;
constexpr FourCharCode archive_item = "ARCH"_cc;
constexpr std::array<FourCharCode, 7> archive_pages = {"FM01"_cc, "FM02"_cc, "FM03"_cc, "FM04"_cc,
                                                       "FM05"_cc, "FM06"_cc, "FM07"_cc};

/// The page that shows the archive's range: the company's banks share the banks' page.
FourCharCode page_of(WarehouseArchiveKind kind) {
    if (kind == WarehouseArchiveKind::CompanyBanks)
        return "FM04"_cc;
    return archive_pages[static_cast<std::size_t>(kind) - 1];
}

/// The field that "Solo del Gruppo" or "Solo della Categoria" opens on the archive's page; none for the archives
/// that have neither.
FourCharCode narrowing_field(WarehouseArchiveKind kind) {
    switch (kind) {
        case WarehouseArchiveKind::Articles: return "CATE"_cc;
        case WarehouseArchiveKind::PriceLists:
        case WarehouseArchiveKind::Agents: return FourCharCode::None;
        default: return "GRUP"_cc;
    }
}

WarehouseArchiveKind chosen_archive(DialogObject& dialog) {
    const int kind = option_value(dialog, archive_item);
    return kind >= 1 && kind <= 8 ? static_cast<WarehouseArchiveKind>(kind) : WarehouseArchiveKind::Articles;
}

void set_archive_defaults(DialogObject& dialog) {
    WarehouseArchiveListsData& data = dialog.data<WarehouseArchiveListsData>();
    data.kind = static_cast<std::uint8_t>(WarehouseArchiveKind::Articles);
    data.sort = 1;
    data.which_group = every_record;
    data.which_category = every_record;
    data.summary = 0;
}

/// A page as it begins: every record, with its group or category field closed.
void preset_page(DialogObject& dialog, FourCharCode page, WarehouseArchiveKind kind) {
    WMItemOp(dialog, page, WPreset);
    if (const FourCharCode field = narrowing_field(kind); field != FourCharCode::None)
        lock_field(dialog, page, field, true);
}

/// The options of the archive chosen, and its page, which takes the focus.
void show_archive_options(DialogObject& dialog, WarehouseArchiveKind kind) {
    WMApplyControlList(dialog, archive_options_list, static_cast<int>(kind));
    Item(dialog, "TUSG"_cc).enable(kind != WarehouseArchiveKind::CompanyBanks);
    Item(dialog, page_of(kind)).accept();
}

/// At the opening every page begins again.
void archive_shown(DialogObject& dialog) {
    for (int kind = 1; kind <= 8; ++kind)
        preset_page(dialog, page_of(static_cast<WarehouseArchiveKind>(kind)), static_cast<WarehouseArchiveKind>(kind));
    show_archive_options(dialog, chosen_archive(dialog));
}

/// Another archive starts again from its own defaults: the price lists in the order of their numbers.
void archive_changed(DialogObject& dialog) {
    const WarehouseArchiveKind kind = chosen_archive(dialog);
    WarehouseArchiveListsData& data = dialog.data<WarehouseArchiveListsData>();
    data.sort = kind == WarehouseArchiveKind::PriceLists ? 6 : 1;
    data.which_group = every_record;
    data.which_category = every_record;
    data.summary = 0;
    for (const FourCharCode item : {"SORT"_cc, "TUSG"_cc, "TUSC"_cc, "RIAC"_cc})
        Item(dialog, item).load();
    // Only the page chosen begins again: what was typed on the others stays for when the user comes back to them.
    preset_page(dialog, page_of(kind), kind);
    show_archive_options(dialog, kind);
}

/// "Tutte" closes the field of the group or the category on the archive's page; "Solo ..." opens it.
void narrowing_changed(DialogObject& dialog, std::uint8_t choice) {
    const WarehouseArchiveKind kind = chosen_archive(dialog);
    if (const FourCharCode field = narrowing_field(kind); field != FourCharCode::None)
        lock_field(dialog, page_of(kind), field, choice == every_record);
}

template <class Form, class Range>
void take_range(DialogObject& dialog, FourCharCode page, Range& range) {
    if (const Form* form = WMGetFormRecord<Form>(dialog, page)) {
        range.from = decltype(range.from)(form->dcod.view());
        range.to = decltype(range.to)(form->acod.view());
    }
}

template <class Form>
void take_numbers(DialogObject& dialog, FourCharCode page, NumberRange& range) {
    if (const Form* form = WMGetFormRecord<Form>(dialog, page))
        range = {.from = form->dnum.get(), .to = form->anum.get()};
}

template <class Form>
void take_party_page(DialogObject& dialog, FourCharCode page, WarehouseArchiveListValues& values) {
    take_range<Form>(dialog, page, values.parties);
    if (const Form* form = WMGetFormRecord<Form>(dialog, page)) {
        values.party_agents = {.from = form->dage, .to = form->aage};
        values.party_group = form->grup;
    }
}

WarehouseArchiveListValues archive_values(DialogObject& dialog) {
    const WarehouseArchiveListsData& data = dialog.data<WarehouseArchiveListsData>();
    WarehouseArchiveListValues values;
    values.kind = chosen_archive(dialog);
    values.sort = data.sort;
    values.only_group = data.which_group != every_record && values.kind != WarehouseArchiveKind::CompanyBanks;
    values.only_category = data.which_category != every_record;
    values.summary = data.summary.get() != 0;
    take_range<ArticleListRangeForm>(dialog, "FM01"_cc, values.articles);
    if (const auto* articles = WMGetFormRecord<ArticleListRangeForm>(dialog, "FM01"_cc))
        values.category = articles->cate;
    if (values.kind == WarehouseArchiveKind::Suppliers)
        take_party_page<SupplierListRangeForm>(dialog, "FM03"_cc, values);
    else
        take_party_page<CustomerListRangeForm>(dialog, "FM02"_cc, values);
    take_range<WarehouseBankListRangeForm>(dialog, "FM04"_cc, values.banks);
    if (const auto* banks = WMGetFormRecord<WarehouseBankListRangeForm>(dialog, "FM04"_cc))
        values.bank_grouping = banks->grup;
    take_numbers<PriceListRangeForm>(dialog, "FM05"_cc, values.price_lists);
    take_numbers<DiscountClassListRangeForm>(dialog, "FM06"_cc, values.discount_classes);
    take_range<DiscountClassListRangeForm>(dialog, "FM06"_cc, values.discount_class_parties);
    if (const auto* classes = WMGetFormRecord<DiscountClassListRangeForm>(dialog, "FM06"_cc))
        values.discount_class_group = classes->grup;
    take_range<WarehouseAgentListRangeForm>(dialog, "FM07"_cc, values.agents);
    return values;
}

void register_archive_lists_window() {
    add_print_window({
        .code = "ARMG"_cc,
        .member = members::armg,
        .window = windows::warehouse_archive_lists,
        .defaults = set_archive_defaults,
        .control_item = archive_item,
        .control_list = archive_controls,
        .reactions = {{archive_item, archive_changed},
                      {"TUSG"_cc,
                       [](DialogObject& dialog) {
                           narrowing_changed(dialog, dialog.data<WarehouseArchiveListsData>().which_group);
                       }},
                      {"TUSC"_cc,
                       [](DialogObject& dialog) {
                           narrowing_changed(dialog, dialog.data<WarehouseArchiveListsData>().which_category);
                       }}},
        .shown = archive_shown,
        .report = [](DialogObject& dialog,
                     ByteView conditions) { print_archive_lists(archive_values(dialog), conditions); },
        .query_item = archive_item,
    });
}

// ---- The stock movements ----

constexpr FourCharCode range_form = "FM01"_cc;

void set_movement_defaults(DialogObject& dialog) {
    MovementListPrintData& data = dialog.data<MovementListPrintData>();
    data.order = static_cast<std::uint8_t>(MovementListOrder::ByNumber);
    data.goods = static_cast<std::uint8_t>(MovementGoods::Both);
    data.warehouses = first_button;
    data.deposits = first_button;
    data.kinds = all_causal_kinds;
}

/// The warehouse and the deposit title are typed only once the window asks for one alone.
void movement_list_shown(DialogObject& dialog) {
    lock_field(dialog, range_form, "MAGA"_cc, true);
    lock_field(dialog, range_form, "DEPO"_cc, true);
}

/// The switch of the warehouse or the deposit title opens its field, or closes it again.
void switch_changed(DialogObject& dialog, FourCharCode item) {
    Item(dialog, range_form).end_accept();
    lock_field(dialog, range_form, item, option_value(dialog, item) == 1);
    Item(dialog, range_form).redraw();
    Item(dialog, range_form).accept();
}

/// A to date before the from date selects nothing: the form refuses it, rather than print an empty list.
ErrorCode movement_range_fields(FieldCall& call) {
    const auto* range = call.form<const MovementListRangeForm>();
    if (call.n != field_event::leaving || !range)
        return ok;
    return check_date_range(range->ddat, range->adat);
}

MovementListSelection movement_selection(DialogObject& dialog, const MovementListRangeForm& range) {
    const MovementListPrintData& data = dialog.data<MovementListPrintData>();
    const int goods = option_value(dialog, "prte"_cc);
    return {
        .order = option_value(dialog, "SORT"_cc) == static_cast<int>(MovementListOrder::ByDate)
                     ? MovementListOrder::ByDate
                     : MovementListOrder::ByNumber,
        .goods = goods >= 1 && goods <= 3 ? static_cast<MovementGoods>(goods) : MovementGoods::Both,
        .causal_kinds = data.kinds.get(),
        .from_number = range.dnum.get(),
        .to_number = range.anum.get(),
        .from_date = range.ddat,
        .to_date = range.adat,
        .warehouse = option_value(dialog, "MAGA"_cc) == 2 ? range.maga : Text<2>(),
        .deposit = option_value(dialog, "DEPO"_cc) == 2 ? range.depo : Text<2>(),
    };
}

void register_movement_list_window() {
    add_print_window({
        .code = "LIMV"_cc,
        .member = members::limv,
        .window = windows::movement_list_print,
        .defaults = set_movement_defaults,
        .form_fields = movement_range_fields,
        .reactions = {{"MAGA"_cc, [](DialogObject& dialog) { switch_changed(dialog, "MAGA"_cc); }},
                      {"DEPO"_cc, [](DialogObject& dialog) { switch_changed(dialog, "DEPO"_cc); }}},
        .shown = movement_list_shown,
        .report =
            [](DialogObject& dialog, ByteView conditions) {
                if (const auto* range = WMGetFormRecord<MovementListRangeForm>(dialog, range_form))
                    (void)print_movement_list(movement_selection(dialog, *range), conditions);
            },
    });
}

// ---- The labels ----

constexpr FourCharCode count_form = "FM02"_cc;
constexpr int as_many_as_stock = 2;

void set_label_defaults(DialogObject& dialog) {
    LabelsPrintData& data = dialog.data<LabelsPrintData>();
    data.order = 1;
    data.count_kind = first_button;
}

/// A label of each article, until the user types another number.
void labels_shown(DialogObject& dialog) {
    if (auto* count = WMGetFormRecord<LabelCountForm>(dialog, count_form)) {
        count->etic = 1;
        WMItemOp(dialog, count_form, WMFORM_MSG_UPDATE_FIELD, 0);
    }
}

LabelSelection label_selection(DialogObject& dialog) {
    LabelSelection selection{.order = std::max(1, option_value(dialog, "SORT"_cc)),
                             .as_many_as_stock = option_value(dialog, "NUME"_cc) == as_many_as_stock};
    if (const auto* count = WMGetFormRecord<LabelCountForm>(dialog, count_form))
        selection.count = count->etic.get();
    if (const auto* range = WMGetFormRecord<LabelRangeForm>(dialog, range_form)) {
        selection.from_article = range->dcod;
        selection.to_article = range->acod;
        selection.category = range->cate;
        selection.supplier = range->forn;
    }
    return selection;
}

} // namespace

void set_label_print(LabelPrint print) {
    add_print_window({
        .code = "ETIC"_cc,
        .member = members::etic,
        .window = windows::labels_print,
        .defaults = set_label_defaults,
        .control_item = "NUME"_cc,
        .control_list = numbering_controls,
        .shown = labels_shown,
        .report = [print = std::move(print)](DialogObject& dialog,
                                             ByteView conditions) { print(label_selection(dialog), conditions); },
    });
}

void register_warehouse_prints() {
    register_archive_lists_window();
    register_movement_list_window();
}
