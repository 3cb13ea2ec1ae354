// `put cost movement DAY JOURNAL ACCOUNT CENTRE AMOUNT...`: a cost-centre movement of that day (dd/mm/yyyy), from the
// journal entry JOURNAL (0 for none), with one row for each account, centre and amount, stored through the database.
#include "database/database.h"
#include "framework/runtime/decimal.h"
#include "records/ledger/cost_centres.h"
#include "tests/driver/scenario.h"

#include <optional>

namespace {

const Verb put_movement("put cost movement", "DAY JOURNAL ACCOUNT CENTRE AMOUNT...",
                        [](Workstation& station, const Words& words) {
                            Driver& driver = station.driver();
                            // After the day and the journal number the words go in threes: five
                            // words make one row, eight make two, and seven are refused because 5
                            // % 3 leaves 2.
                            if (words.size() < 5 || (words.size() - 2) % 3 != 0)
                                return driver.fail("each row needs its account, centre and amount");
                            const std::optional<DayNumber> date = day_in(words[0]);
                            if (!date)
                                return driver.fail("not a day: " + words[0]);
                            db::Request<DBMCRecord> request;
                            request.record.date = *date;
                            // One typed day serves as both the movement's date and its document's.
                            request.record.document_date = *date;
                            // The number is taken as typed; the verb does not look up whether such
                            // a journal entry exists.
                            request.record.journal_entry = number_in(words[1]);
                            // With eight words the rows start at i = 2 and i = 5, and the count
                            // checked above ensures that i + 2 never passes the last word.
                            for (std::size_t i = 2; i + 2 < words.size(); i += 3) {
                                DBRBRow row{};
                                row.account = Text<10>(words[i]);
                                row.cost_centre = Text<16>(words[i + 1]);
                                Amount amount{};
                                // A bad amount in a later row also stops the verb ahead of the
                                // insert, so the rows already gathered are dropped with the
                                // request.
                                if (DNFromText(2, Rounding::HalfUp, words[i + 2], amount).failed())
                                    return driver.fail("not an amount: " + words[i + 2]);
                                row.amount = amount;
                                request.rows.push_back(row);
                            }
                            ErrorCode stored = ok;
                            // The header and its rows go in through one insert, whose result is
                            // kept outside the call so that it can be checked afterwards.
                            driver.call([&] { stored = request.insert(); });
                            if (stored.failed())
                                driver.fail("the movement cannot be stored: " + std::to_string(stored.value()));
                        });

} // namespace
