// The windows "Statistiche degli Ordini Clienti" and "Statistiche degli Ordini a Fornitori".
#include "app/orders/order_statistics/order_statistics.h"
#include "app/print/print_windows.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/orders/order_statistics.h"

#include <memory>

namespace {

// The item of the window that holds the range form; its record is looked up by this code wherever
// the form is read or changed.
constexpr FourCharCode form_item = "FM01"_cc;

/// The statistics belong to the program's registry, installed before anyone logs in.
struct InstalledOrderStatistics {
    // Null until an engine is installed. It is shared so that a run can hold on to the engine it
    // started with.
    std::shared_ptr<OrderStatistics> statistics;
};

// Refers to the registry's own pointer, so the reference shows a later replacement; `run` takes a
// copy instead.
const std::shared_ptr<OrderStatistics>& installed() {
    return program_registry().part<InstalledOrderStatistics>().statistics;
}

// The two range forms name their type field differently. These overloads hide that from the
// templates below, which choose one by the form's type.
void set_first_type(CustomerOrderStatisticsRangeForm& range) { range.ortx = 1; }
void set_first_type(SupplierOrderStatisticsRangeForm& range) { range.aqtx = 1; }
int type_of(const CustomerOrderStatisticsRangeForm& range) { return range.ortx.get(); }
int type_of(const SupplierOrderStatisticsRangeForm& range) { return range.aqtx.get(); }
// The pointer only selects the overload and is not read, so a null one will do.
FourCharCode type_field(const CustomerOrderStatisticsRangeForm*) { return "ORTX"_cc; }
FourCharCode type_field(const SupplierOrderStatisticsRangeForm*) { return "AQTX"_cc; }

/// The two windows differ in their data records, forms and lists; the rest is one.
template <class Data>
void set_defaults(DialogObject& dialog) {
    // Choices start from 1, so 1 means the first of each list, and the check boxes are 0 or 1. The
    // start is one group without ranking, and confirmed orders only.
    Data& data = dialog.data<Data>();
    data.group_1 = 1;
    data.group_2 = 1;
    data.ranking = 0;
    data.ranked_by = 1;
    data.detail = 0;
    data.state = 1;
    data.confirmed = 1;
    data.unconfirmed = 0;
    data.warehouses = 1;
    data.goods = 1;
    data.types = 1;
}

/// "Valore" or "Quantità" ranks only while there is a ranking of one group.
template <class Data>
void enable_ranked_by(DialogObject& dialog) {
    const Data& data = dialog.data<Data>();
    // A ranking with `group_2` at 1 opens the choice; a second group at 3, or no ranking, closes
    // it. Both GRP2 and CLAS call this, since either can change the answer.
    Item(dialog, "VAQU"_cc).enable(data.ranking.get() != 0 && data.group_2 == 1);
}

template <class Data>
void shown(DialogObject& dialog) {
    const Data& data = dialog.data<Data>();
    Item(dialog, "VAQU"_cc).enable(data.ranking.get() != 0);
}

/// A whole warehouse or every type of order: its field of the form is not typed, and the type goes back to the first.
template <class Data, class Range>
void lock_choice(DialogObject& dialog, FourCharCode field, bool locked) {
    lock_form_field(dialog, field, locked);
    // The form's record may not be there, and then only the lock is applied.
    if (auto* range = WMGetFormRecord<Range>(dialog, form_item))
        set_first_type(*range);
}

/// A new form starts with the first type of order.
template <class Range>
ErrorCode range_fields(FieldCall& call) {
    // Other events of the form leave the type as the user chose it.
    if (auto* range = call.form<Range>(); range && call.n == field_event::reformatted)
        set_first_type(*range);
    return ok;
}

template <class Data, class Range>
void run(DialogObject& dialog, ByteView conditions, OrderStatisticsKind kind) {
    // A copy, so the engine stays alive until this run ends even if another is installed
    // meanwhile.
    const std::shared_ptr<OrderStatistics> statistics = installed();
    const auto* range = WMGetFormRecord<Range>(dialog, form_item);
    // Without an engine or a range form there is nothing to run, and the command ends quietly.
    if (!statistics || !range)
        return;
    const Data& data = dialog.data<Data>();
    // Positions go through unchanged and check boxes become true or false; giving the positions a
    // meaning is left to the engine.
    const OrderStatisticsRequest request{.kind = kind,
                                         .group_1 = data.group_1,
                                         .group_2 = data.group_2,
                                         .ranking = data.ranking.get() != 0,
                                         .ranked_by = data.ranked_by,
                                         .detail = data.detail.get() != 0,
                                         .state = data.state,
                                         .confirmed = data.confirmed.get() != 0,
                                         .unconfirmed = data.unconfirmed.get() != 0,
                                         .warehouses = data.warehouses,
                                         .goods = data.goods,
                                         .types = data.types,
                                         .from_date = range->ddat,
                                         .to_date = range->adat,
                                         .from_article = range->dcod,
                                         .to_article = range->acod,
                                         .warehouse = range->maga,
                                         .order_type = type_of(*range)};
    (void)(*statistics)(request, conditions);
}

// Describes one window to the print windows: `Data` is the record of its options, `Range` that of
// its form. The reactions run when the item they name changes, and `kind` is captured by value
// because the report runs after this function has returned.
template <class Data, class Range>
PrintWindow statistics_window(FourCharCode code, int member, int window, int list, OrderStatisticsKind kind) {
    return {
        .code = code,
        .member = member,
        .window = window,
        .defaults = set_defaults<Data>,
        .form_fields = range_fields<Range>,
        .control_item = "GRP2"_cc,
        .control_list = list,
        .reactions = {{"GRP2"_cc, enable_ranked_by<Data>},
                      {"CLAS"_cc, enable_ranked_by<Data>},
                      {"MAGA"_cc,
                       [](DialogObject& dialog) {
                           // Position 1 is the whole warehouse, which locks the field; another
                           // position opens it for typing.
                           lock_choice<Data, Range>(dialog, "MAGA"_cc, dialog.data<Data>().warehouses == 1);
                       }},
                      {"TIPO"_cc,
                       [](DialogObject& dialog) {
                           // The field to lock is ORTX or AQTX according to the form's type.
                           lock_choice<Data, Range>(dialog, type_field(static_cast<const Range*>(nullptr)),
                                                    dialog.data<Data>().types == 1);
                       }}},
        .shown = shown<Data>,
        .report = [kind](DialogObject& dialog, ByteView conditions) { run<Data, Range>(dialog, conditions, kind); },
    };
}

} // namespace

void set_order_statistics(OrderStatistics statistics) {
    // Must be read before the next statement fills the registry, after which an engine is always
    // found.
    const bool first = !installed();
    program_registry().to_fill<InstalledOrderStatistics>("the order statistics").statistics =
        std::make_shared<OrderStatistics>(std::move(statistics));
    // The windows look the engine up at each run, so replacing it needs no new registration. They
    // are added again only if STOR cannot be found.
    if (!first && find_print_window("STOR"_cc))
        return;
    add_print_window(statistics_window<CustomerOrderStatisticsData, CustomerOrderStatisticsRangeForm>(
        "STOR"_cc, members::stor, windows::customer_order_statistics, 11821, OrderStatisticsKind::CustomerOrders));
    // Both windows are added in the same pass, which is why finding STOR alone is enough for the
    // test above.
    add_print_window(statistics_window<SupplierOrderStatisticsData, SupplierOrderStatisticsRangeForm>(
        "STAQ"_cc, members::staq, windows::supplier_order_statistics, 11831, OrderStatisticsKind::SupplierOrders));
}
