// `put customer order NUMBER CUSTOMER ARTICLE ORDERED DELIVERED PRICE` stores, as the orders' own program would, a
// confirmed order of that customer and internal number from warehouse 01, with one row of the article: so many
// ordered at that unit price in euro, so many delivered already, at VAT code 22.
// `deliver customer order NUMBER into documents DISCOUNT` makes the order one that is fulfilled into delivery notes
// (type DT) and may share one with the customer's other orders, at that global discount ("-" for none).
// `refuse partial delivery of customer order NUMBER`: the order goes whole or not at all.
// `expect customer order NUMBER STATE DELIVERED` checks the order's state, `unconfirmed`, or `open`, `partly` or
// `fulfilled` (confirmed and delivered in nothing, in part or in full), and its first row's delivered quantity.
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/orders/dbor.h"
#include "tests/driver/scenario.h"

#include <functional>
#include <string>

namespace {

Quantity pieces(int count) { return Quantity::from_units(count, 0); }

std::string put_order(const Words& words) {
    SystemStatus& status = session().status;
    if (QRMUpdate_Local_Systatus(status).failed())
        return "the company's status cannot be read";
    // The counter gives the next number: the one before it is the last.
    status.last_customer_order = number_in(words[0]) - 1;
    if (QRMWrite_Systatus(status).failed())
        return "the company's status cannot be written";
    DBORRecord head{};
    head.customer = Text<6>(words[1]);
    head.causal = "SC";
    head.exit_warehouse = "01";
    head.exit_deposit = "01";
    head.progressive = number_in(words[0]);
    const int ordered = number_in(words[3]);
    const int delivered = number_in(words[4]);
    head.state =
        delivered > 0 ? OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled : OrderStateFlags::Confirmed;
    const ErrorCode id = db::append(head);
    if (id.failed())
        return "the database refused the order";
    if (id.value() != number_in(words[0]))
        return "the order was stored as number " + std::to_string(id.value());
    DBRORow row{};
    row.head.master = static_cast<std::int32_t>(id.value());
    row.head.number = 1;
    row.article = Text<16>(words[2]);
    row.description = Text<40>("Riga dell'ordine");
    row.quantity = pieces(ordered);
    row.fiscal_quantity = pieces(ordered);
    row.delivered = pieces(delivered);
    row.unit_price = {{}, Amount::from_units(number_in(words[5]) * 100, 2)};
    row.vat_code = "22";
    row.flags = delivered > 0 ? OrderRowFlags::Counted | OrderRowFlags::PartlyFulfilled : OrderRowFlags::Counted;
    return db::append(row).failed() ? "the database refused the order's row" : std::string();
}

std::string deliver_into_documents(const Words& words) {
    DBORRecord head;
    const std::int32_t number = number_in(words[0]);
    if (db::read(head, number).failed())
        return "there is no customer order " + words[0];
    head.fulfilment_kind = 2;
    head.proposed_document_type = "DT";
    head.groups_orders = YesNo::Yes;
    head.global_discount = Text<12>(words[1] == "-" ? std::string_view() : std::string_view(words[1]));
    return db::put(head, number).failed() ? "the database refused the order" : std::string();
}

std::string refuse_partial_delivery(const Words& words) {
    DBORRecord head;
    const std::int32_t number = number_in(words[0]);
    if (db::read(head, number).failed())
        return "there is no customer order " + words[0];
    head.partial_fulfilment = YesNo::No;
    return db::put(head, number).failed() ? "the database refused the order" : std::string();
}

std::string check_order(const Words& words) {
    const std::int32_t number = number_in(words[0]);
    DBORRecord head;
    if (db::read(head, number).failed())
        return "there is no customer order " + words[0];
    DBRORow row;
    if (db::value_or_reported(db::find(row, CustomerOrderRowKey::by_master, number, std::int16_t{1})) == 0)
        return "customer order " + words[0] + " has no row";
    const OrderStateFlags state = head.state.get();
    const std::string shown = state == OrderStateFlags::None                                             ? "unconfirmed"
                              : state == OrderStateFlags::Confirmed                                      ? "open"
                              : state == (OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled) ? "partly"
                              : state == (OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled)
                                  ? "fulfilled"
                                  : "flags " + std::to_string(to_underlying(state));
    std::string failure;
    if (shown != words[1])
        failure += "it is " + shown + "; ";
    if (row.delivered != pieces(number_in(words[2])))
        failure += "its row has another quantity delivered; ";
    return failure.empty() ? failure : "customer order " + words[0] + ": " + failure;
}

const Verb put_customer_order("put customer order", "NUMBER CUSTOMER ARTICLE ORDERED DELIVERED PRICE",
                              [](Workstation& station, const Words& words) {
                                  station.driver().call_checked([&] { return put_order(words); });
                              });

const Verb deliver_into_documents_verb("deliver customer order", "NUMBER into documents DISCOUNT",
                                       [](Workstation& station, const Words& words) {
                                           station.driver().call_checked([&] {
                                               return deliver_into_documents({words[0], words[3]});
                                           });
                                       });

const Verb refuse_partial_delivery_verb("refuse partial delivery of customer order", "NUMBER",
                                        [](Workstation& station, const Words& words) {
                                            station.driver().call_checked(
                                                [&] { return refuse_partial_delivery(words); });
                                        });

const Verb expect_customer_order("expect customer order", "NUMBER unconfirmed|open|partly|fulfilled DELIVERED",
                                 [](Workstation& station, const Words& words) {
                                     station.driver().call_checked([&] { return check_order(words); });
                                 });

} // namespace
