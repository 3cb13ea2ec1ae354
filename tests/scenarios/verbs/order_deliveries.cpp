// `propose delivery days from availability`: the workstation's feature under which a quantity typed in a customer
// order's row proposes the day the stock or the suppliers can deliver it.
// `put supplier delivery NUMBER ARTICLE QUANTITY DAY` stores, as another program would, a confirmed supplier order of
// that internal number with one row of the article, so many ordered and due on that day (dd/mm/yyyy), counted in the
// article's quantity on order.
#include "app/shell/program_prefs.h"
#include "database/database.h"
#include "records/orders/dbaq.h"
#include "tests/driver/scenario.h"

#include <string>

namespace {

constexpr std::uint32_t delivery_from_availability = 0x20000;

std::string put_delivery(const Words& words, DayNumber due) {
    DBAQRecord head{};
    head.head.number = number_in(words[0]);
    head.supplier = Text<6>("F00001");
    head.state = OrderStateFlags::Confirmed;
    head.status = OrderStatus::Confirmed;
    const ErrorCode id = db::append(head);
    if (id.failed())
        return "the database refused the supplier order";
    DBRARow row{};
    row.head.master = static_cast<std::int32_t>(id.value());
    row.head.number = 1;
    row.article = Text<16>(words[1]);
    row.quantity = Quantity::from_units(number_in(words[2]), 0);
    row.fiscal_quantity = row.quantity;
    row.expected_delivery = due;
    row.supplier = head.supplier;
    row.flags = OrderRowFlags::Printed | OrderRowFlags::Counted;
    return db::append(row).failed() ? "the database refused the supplier order's row" : std::string();
}

const Verb propose_delivery_days("propose delivery days from availability", "", [](Workstation& station, const Words&) {
    station.driver().call([] {
        ProgramPrefs& prefs = program_prefs();
        prefs.feature_flags = prefs.feature_flags.get() | delivery_from_availability;
    });
});

const Verb put_supplier_delivery("put supplier delivery", "NUMBER ARTICLE QUANTITY DAY",
                                 [](Workstation& station, const Words& words) {
                                     const std::optional<DayNumber> due = day_in(words[3]);
                                     if (!due) {
                                         station.driver().fail('"' + words[3] + "\" is not a day");
                                         return;
                                     }
                                     station.driver().call_checked([&] { return put_delivery(words, *due); });
                                 });

} // namespace
