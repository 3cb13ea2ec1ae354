// `put supplier order NUMBER SUPPLIER CAUSAL ARTICLE ORDERED RECEIVED` stores, as another program would, a confirmed
// supplier order of that number with one row of the article: so many ordered and so many already received, the row
// counted in the article's quantity on order (which the scenario sets itself). The order is into warehouse 01.
// `expect supplier order NUMBER STATE RECEIVED ROWFLAGS` checks the order's state flags and its first row's received
// quantity and flags, the flags written in hexadecimal as the records declare them (0x10 fulfilled, 0x20 counted).
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/orders/dbaq.h"
#include "tests/driver/scenario.h"

#include <functional>
#include <sstream>
#include <string>

namespace {

Quantity pieces(int count) { return Quantity::from_units(count, 0); }

int hexadecimal(Driver& driver, const std::string& word) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(word, &used, 16);
        if (used == word.size())
            return value;
    } catch (const std::exception&) {
    }
    driver.fail('"' + word + "\" is not a hexadecimal number");
    return 0;
}

std::string put_order(const Words& words) {
    SystemStatus& status = session().status;
    if (QRMUpdate_Local_Systatus(status).failed())
        return "the company's status cannot be read";
    // The counter gives the next number: the one before it is the last.
    status.last_supplier_order = number_in(words[0]) - 1;
    if (QRMWrite_Systatus(status).failed())
        return "the company's status cannot be written";
    DBAQRecord head{};
    head.supplier = Text<6>(words[1]);
    head.causal = Text<4>(words[2]);
    head.entry_warehouse = "01";
    head.entry_deposit = "01";
    const int ordered = number_in(words[4]);
    const int received = number_in(words[5]);
    head.state =
        received > 0 ? OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled : OrderStateFlags::Confirmed;
    const ErrorCode id = db::append(head);
    if (id.failed())
        return "the database refused the order";
    if (id.value() != number_in(words[0]))
        return "the order was stored as number " + std::to_string(id.value());
    DBRARow row{};
    row.head.master = static_cast<std::int32_t>(id.value());
    row.head.number = 1;
    row.article = Text<16>(words[3]);
    row.quantity = pieces(ordered);
    row.fiscal_quantity = pieces(ordered);
    row.delivered = pieces(received);
    row.flags = received > 0 ? OrderRowFlags::Counted | OrderRowFlags::PartlyFulfilled : OrderRowFlags::Counted;
    return db::append(row).failed() ? "the database refused the order's row" : std::string();
}

struct ExpectedOrder {
    int state = 0;
    int received = 0;
    int row_flags = 0;
};

std::string hex_of(int value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

std::string check_order(const Words& words, const ExpectedOrder& expected) {
    const std::int32_t number = number_in(words[0]);
    DBAQRecord head;
    if (db::read(head, number).failed())
        return "there is no supplier order " + words[0];
    DBRARow row;
    if (db::value_or_reported(db::find(row, SupplierOrderRowKey::by_master, number, std::int16_t{1})) == 0)
        return "supplier order " + words[0] + " has no row";
    const int state = static_cast<int>(to_underlying(head.state.get()));
    const int row_flags = static_cast<int>(to_underlying(row.flags.get()));
    std::string failure;
    if (state != expected.state)
        failure += "its state is " + hex_of(state) + "; ";
    if (row.delivered != pieces(expected.received))
        failure += "its row has received another quantity; ";
    if (row_flags != expected.row_flags)
        failure += "its row's flags are " + hex_of(row_flags) + "; ";
    return failure.empty() ? failure : "supplier order " + words[0] + ": " + failure;
}

const Verb put_supplier_order("put supplier order", "NUMBER SUPPLIER CAUSAL ARTICLE ORDERED RECEIVED",
                              [](Workstation& station, const Words& words) {
                                  station.driver().call_checked([&] { return put_order(words); });
                              });

const Verb expect_supplier_order("expect supplier order", "NUMBER STATE RECEIVED ROWFLAGS",
                                 [](Workstation& station, const Words& words) {
                                     const ExpectedOrder expected{hexadecimal(station.driver(), words[1]),
                                                                  number_in(words[2]),
                                                                  hexadecimal(station.driver(), words[3])};
                                     station.driver().call_checked([&] { return check_order(words, expected); });
                                 });

} // namespace
