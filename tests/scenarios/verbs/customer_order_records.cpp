// `put customer order record NUMBER CUSTOMER ARTICLE [AGREEMENT...]` stores, as an import would, an unconfirmed order
// of that customer and internal number with what no page of the order window shows: an exchange rate, a stamp duty, a
// withholding, the imports' carrier and mark, a second carrier's text, and on its row of the article (3 at 100,00
// less "10+5", VAT 22%, a reference cost of 60,00) the bytes that the documents made from it copy. Its global discount
// is 2, and the row's net unit price as stored leaves it out (85,50). With agreements, the row is there once for each,
// under that agreement. `expect customer order record NUMBER NET` checks that all of it is still there, and that the
// row's net unit price and total are NET and three times NET.
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/orders/dbor.h"
#include "tests/driver/scenario.h"

#include <algorithm>
#include <string>

namespace {

AmountPair euro(std::int64_t cents) { return {{}, Amount::from_units(cents, 2)}; }

const Text<50> second_carrier("Rossi Trasporti");

std::string put_row(std::int32_t order, const std::string& article, std::size_t number, const Text<16>& agreement);

std::string put_record(const Words& words) {
    SystemStatus& status = session().status;
    if (QRMUpdate_Local_Systatus(status).failed())
        return "the company's status cannot be read";
    // The counter gives the next number: the one before it is the last.
    status.last_customer_order = number_in(words[0]) - 1;
    if (QRMWrite_Systatus(status).failed())
        return "the company's status cannot be written";
    DBORRecord head{};
    head.document_type = "OC";
    head.customer = Text<6>(words[1]);
    head.progressive = 1;
    head.global_discount = Text<12>("2");
    head.second_carrier = second_carrier;
    head.stamp_duty = euro(150);
    head.exchange_rate = Decimal<8>::from_units(12345, 4);
    head.withholding_rate = Percent::from_units(4, 0);
    head.withholding = euro(1000);
    head.imported_carrier = "07";
    head.document_mark = std::int16_t{1};
    const ErrorCode id = db::append(head);
    if (id.failed())
        return "the database refused the order";
    if (id.value() != number_in(words[0]))
        return "the order was stored as number " + std::to_string(id.value());
    const std::size_t agreements = words.size() > 3 ? words.size() - 3 : 0;
    for (std::size_t n = 0; n < std::max<std::size_t>(agreements, 1); ++n) {
        const Text<16> agreement(n < agreements ? words[3 + n] : std::string());
        if (const std::string failure = put_row(static_cast<std::int32_t>(id.value()), words[2], n + 1, agreement);
            !failure.empty())
            return failure;
    }
    return {};
}

std::string put_row(std::int32_t order, const std::string& article, std::size_t number, const Text<16>& agreement) {
    DBRORow row{};
    row.head.master = order;
    row.head.number = static_cast<std::int16_t>(number);
    row.agreement = agreement;
    row.article = Text<16>(article);
    row.description = Text<40>("Riga dell'ordine");
    row.quantity = Quantity::from_units(3, 0);
    row.fiscal_quantity = row.quantity;
    row.unit_price = euro(10000);
    row.discount = Text<12>("10+5");
    row.vat_code = "22";
    row.vat_rate = Percent::from_units(22, 0);
    row.net_unit_price = euro(8550);
    row.reference_cost = euro(6000);
    row.document_mark = std::int16_t{2};
    row.document_number = 77;
    row.document_quantity = Quantity::from_units(3, 0);
    row.flags = static_cast<OrderRowFlags>(0xF);
    return db::append(row).failed() ? "the database refused the order's row" : std::string();
}

std::string check_record(const Words& words) {
    const std::int32_t number = number_in(words[0]);
    DBORRecord head;
    if (db::read(head, number).failed())
        return "there is no customer order " + words[0];
    DBRORow row;
    if (db::value_or_reported(db::find(row, CustomerOrderRowKey::by_master, number, std::int16_t{1})) == 0)
        return "customer order " + words[0] + " has no row";
    std::string failure;
    if (head.second_carrier != second_carrier)
        failure += "the second carrier is \"" + std::string(head.second_carrier.view()) + "\"; ";
    if (head.stamp_duty != euro(150) || head.withholding != euro(1000) ||
        head.withholding_rate != Percent::from_units(4, 0))
        failure += "the stamp duty or the withholding changed; ";
    if (head.exchange_rate != Decimal<8>::from_units(12345, 4))
        failure += "the exchange rate changed; ";
    if (head.imported_carrier != Text<2>("07") || head.document_mark.get() != 1)
        failure += "the imports' carrier or mark changed; ";
    if (row.document_mark.get() != 2 || row.document_number.get() != 77 ||
        row.document_quantity != Quantity::from_units(3, 0))
        failure += "the row's bytes for the documents changed; ";
    Amount net;
    if (DNFromText(2, Rounding::HalfUp, words[1], net).failed())
        return "not an amount: " + words[1];
    if (row.net_unit_price.second != net)
        failure += "the net unit price is " + DNToText(row.net_unit_price.second) + "; ";
    Amount total = net;
    (void)DNMultiply(2, Rounding::HalfUp, Quantity::from_units(3, 0), total);
    if (row.total.second != total)
        failure += "the row's total is " + DNToText(row.total.second) + "; ";
    return failure.empty() ? failure : "customer order " + words[0] + ": " + failure;
}

const Verb put_customer_order_record("put customer order record", "NUMBER CUSTOMER ARTICLE [AGREEMENT...]",
                                     [](Workstation& station, const Words& words) {
                                         station.driver().call_checked([&] { return put_record(words); });
                                     });

const Verb expect_customer_order_record("expect customer order record", "NUMBER NET",
                                        [](Workstation& station, const Words& words) {
                                            station.driver().call_checked([&] { return check_record(words); });
                                        });

} // namespace
