// `put open item PARTY DOCUMENT DD/MM/YYYY TERM AMOUNT`: an open item of that amount in euro, still wholly owed, in
// normal payment state and without VAT, written straight into the database as an item typed by hand leaves it, with no
// journal entry. A negative amount is a credit note that stands apart from its invoice.
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "records/ledger/dbpa.h"
#include "records/rules/amounts.h"
#include "tests/driver/scenario.h"

#include <cstdio>
#include <string>

namespace {

const Verb put_open_item("put open item", "PARTY DOCUMENT DD/MM/YYYY TERM AMOUNT",
                         [](Workstation& station, const Words& words) {
                             Driver& driver = station.driver();
                             if (words.size() != 5)
                                 return driver.fail("an item needs its party, document, date, term and amount");
                             int day = 0, month = 0, year = 0;
                             const std::optional<DayNumber> date =
                                 std::sscanf(words[2].c_str(), "%d/%d/%d", &day, &month, &year) == 3
                                     ? day_from_calendar({year, month, day})
                                     : std::nullopt;
                             if (!date)
                                 return driver.fail("not a date: " + words[2]);
                             Amount euro{};
                             if (DNFromText(2, Rounding::HalfUp, words[4], euro).failed())
                                 return driver.fail("not an amount: " + words[4]);
                             ErrorCode stored;
                             driver.call([&] {
                                 DBPARecord item{};
                                 item.party = Text<6>(words[0]);
                                 const int yy = year % 100;
                                 item.year = Text<2>(std::string{char('0' + yy / 10), char('0' + yy % 10)});
                                 item.document_number = Text<10>(words[1]);
                                 item.document_date = *date;
                                 item.payment_term = Text<8>(words[3]);
                                 const CompanyRules rules = company_rules();
                                 item.taxable = item.total = item.balance = {convert_amount_to_c1(rules, euro), euro};
                                 item.payment_state = PaymentState::Normal;
                                 stored = db::append(item);
                             });
                             if (stored.failed())
                                 driver.fail("the database refused the item: " + std::to_string(stored.value()));
                         });

} // namespace
