// `put cost aggregation CODE DESCRIPTION CENTRE SHARE...`: an aggregation of cost centres with one member for each
// centre and its share (100 for the whole), stored through the database.
#include "database/database.h"
#include "framework/runtime/decimal.h"
#include "records/ledger/cost_centres.h"
#include "tests/driver/scenario.h"

namespace {

const Verb put_aggregation("put cost aggregation", "CODE DESCRIPTION CENTRE SHARE...",
                           [](Workstation& station, const Words& words) {
                               Driver& driver = station.driver();
                               // Code and description take two words and each member two more, so
                               // the count must be even: four words give one member, six give two,
                               // and five would leave a centre without its share.
                               if (words.size() < 4 || words.size() % 2 != 0)
                                   return driver.fail("each member needs its centre and share");
                               db::Request<DBCARecord> request;
                               request.record.code = Text<10>(words[0]);
                               request.record.description = Text<40>(words[1]);
                               for (std::size_t i = 2; i + 1 < words.size(); i += 2) {
                                   // A fresh, zeroed row on each pass keeps one member's values
                                   // out of the next. A centre named twice gives two rows, as
                                   // nothing here merges them.
                                   DBRFRow member{};
                                   member.kind = AggregationMemberKind::CostCentre;
                                   member.cost_centre = Text<16>(words[i]);
                                   Percent share{};
                                   // The share is read to two decimals, rounding half up. Text
                                   // that is no number ends the verb before the insert, so no part
                                   // of the aggregation is stored. The shares are not summed here:
                                   // 60 and 30 go on as typed.
                                   if (DNFromText(2, Rounding::HalfUp, words[i + 1], share).failed())
                                       return driver.fail("not a share: " + words[i + 1]);
                                   member.share = share;
                                   request.rows.push_back(member);
                               }
                               ErrorCode stored = ok;
                               driver.call([&] { stored = request.insert(); });
                               if (stored.failed())
                                   driver.fail("the aggregation cannot be stored: " + std::to_string(stored.value()));
                           });

} // namespace
