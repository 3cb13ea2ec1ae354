// The update of the VAT-relevant operations from a journal whose entries were not entered in the order of their dates:
// an operation for each invoice, in the order of the registration dates, with the counterpart and the amounts of its
// own rows, whatever other entries lie between them, and the log's lines in the same order.
#include "app/fiscal/relevant_operations/relevant_operations.h"
#include "app/shell/dictionary.h"
#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One digit fills the six characters of a party code exactly, as 7 gives C00007. A number of two
// digits would make seven, so callers stay within 1 to 9.
std::string party_code(int n) { return "C" + std::string(4, '0') + std::to_string(n); }

/// What the books were given, and what its operation must be.
struct Written {
    // The record id of the entry's head, which the operation must carry as its source number.
    std::int32_t number = 0;
    DayNumber date;
    // Whether an operation is expected. An unknown VAT code leaves it true: that invoice earns a
    // line in the log and still becomes an operation.
    bool counts = false;
    std::string party;
    Amount taxable;
    Amount vat;
};

enum class Kind { Invoice, Purchase, SplitPayment, UnknownCode, UnknownParty, Transfer, EuInvoice };

class RelevantOperationsUpdate : public testing::Test {
protected:
    // The company is a member, so its database exists before this body appends to it. The tables
    // hold just what the kinds rely on: no rate 99 and no party Z99999, which is what makes those
    // two unknown.
    RelevantOperationsUpdate() {
        must(open_data_dictionary());
        for (const char* code : {"22", "10"}) {
            TBAIRecord rate{};
            rate.code = Text<4>(code);
            rate.list_kind = VatListKind::Taxable;
            must(db::append(rate));
        }
        for (const auto& [code, type] :
             {std::pair{"FV", CausalType::CustomerInvoice}, std::pair{"FA", CausalType::SupplierInvoice},
              std::pair{"GIR", CausalType::General}}) {
            TBCCRecord causal{};
            causal.code = Text<4>(code);
            causal.type = type;
            causal.vat_handling = VatHandling::Immediate;
            must(db::append(causal));
        }
        // The VAT numbers have eleven digits and end in the party's own digit, so no two parties
        // share one.
        for (int n = 1; n <= 9; ++n) {
            DBCFRecord party{};
            party.code = Text<6>(party_code(n));
            party.is_private = YesNo::No;
            party.vat_number = Text<12>("0123456789" + std::to_string(n));
            must(db::append(party));
        }
    }
    // This body runs before the members are destroyed, so the dictionary closes while the company
    // still exists.
    ~RelevantOperationsUpdate() override { close_data_dictionary(); }

    /// An entry of three rows, as the journal keeps an invoice: the counterpart's, the VAT row and the VAT account's.
    void write(Kind kind, int n, DayNumber date) {
        DBPNRecord head{};
        head.type = kind == Kind::Transfer ? EntryType::General : EntryType::VatDocument;
        head.date = date;
        head.causal = kind == Kind::Transfer ? "GIR" : kind == Kind::Purchase ? "FA" : "FV";
        if (kind == Kind::SplitPayment)
            head.vat_handling = VatHandling::SplitPayment;
        if (kind == Kind::EuInvoice)
            head.flags = EntryFlags::EuDocument;
        // The head goes in first because its id is the master key of the three rows.
        const RecordId id = must(db::append(head));
        Written written{.number = id, .date = date};
        // The remainder walks the nine parties in turn: n = 5 gives C00006 and n = 9 comes back to
        // C00001.
        written.party = kind == Kind::UnknownParty ? "Z99999" : party_code(1 + n % 9);
        // Both amounts depend on n, so an operation that took a neighbouring entry's row would
        // show it. For n = 3 they are 103.00 and 10.03.
        written.taxable = Amount::from_units(10'000 + 100 * n, 2);
        written.vat = Amount::from_units(1'000 + n, 2);
        written.counts = kind != Kind::Transfer && kind != Kind::EuInvoice && kind != Kind::UnknownParty;
        std::vector<DBRNRow> rows(3);
        // A split payment has its VAT row first, on the customer, and the counterpart's row after it.
        DBRNRow& vat_row = rows[kind == Kind::SplitPayment ? 0 : 1];
        DBRNRow& party_row = rows[kind == Kind::SplitPayment ? 1 : 0];
        // In a split payment this row names C00009 while the expected party is the VAT row's. An
        // update that read the counterpart from here would fail for n = 5, whose customer is
        // C00006.
        party_row.party = Text<6>(kind == Kind::SplitPayment ? party_code(9) : written.party);
        vat_row.party = Text<6>(written.party);
        vat_row.flags = EntryRowFlags::VatRow;
        vat_row.vat_code = kind == Kind::UnknownCode ? "99" : n % 2 == 0 ? "22" : "10";
        vat_row.taxable = written.taxable;
        vat_row.vat = written.vat;
        // The third row carries a VAT of 7.77 that must not reach the operation: the expected VAT
        // is the VAT row's alone.
        rows[2].flags = EntryRowFlags::SkipsVatTotals;
        rows[2].vat = Amount::from_units(777, 2);
        // Rows are numbered by their place in the vector, so a split payment's VAT row is number 1
        // and any other entry's is number 2.
        std::int16_t number = 0;
        for (DBRNRow& row : rows) {
            row.head.master = id;
            row.head.number = ++number;
            row.date = date;
            must(db::append(row));
        }
        if (kind == Kind::UnknownCode)
            logged.push_back({date, id, TXFormat(program_text("ILIV"_cc), vat_row.vat_code.view(), id)});
        // Unlike an unknown code, an unknown party is counted as well as logged, and its entry
        // gets no operation.
        if (kind == Kind::UnknownParty) {
            logged.push_back({date, id, TXFormat(program_text("ILNT"_cc), vat_row.party.view(), id)});
            ++unknown_parties;
        }
        books.push_back(written);
    }

    // Runs the update over the whole of 2026 and gathers its lines in the caller's log. A failure
    // is reported without stopping, so the outcome is returned either way.
    RelevantOperationsUpdateOutcome update(std::vector<std::string>& log) {
        RelevantOperationsRequest request{};
        request.options.operation = to_underlying(RelevantOperationsTask::Update);
        request.options.source = 1;
        request.form.anno = 2026;
        request.form.ddat = DTDayFromYMD(2026, 1, 1);
        request.form.adat = DTDayFromYMD(2026, 12, 31);
        const RelevantOperationsUpdateHooks hooks{.log =
                                                      [&log](std::string_view line) {
                                                          // The line arrives as a view, so a string of its own
                                                          // is stored for the comparison after the update.
                                                          log.emplace_back(line);
                                                          return true;
                                                      },
                                                  .step = [](std::int32_t) { return true; },
                                                  .total = [](std::int32_t) {}};
        RelevantOperationsUpdateOutcome outcome;
        EXPECT_OK(update_relevant_operations(request, hooks, outcome));
        return outcome;
    }

    TestCompany company;
    std::vector<Written> books;
    // Date first, then entry number, so that sorting the tuples puts the expected lines in the
    // order the log must have.
    std::vector<std::tuple<DayNumber, std::int32_t, std::string>> logged;
    int unknown_parties = 0;
};

TEST_F(RelevantOperationsUpdate, TheOperationsFollowTheDatesAndTakeTheirOwnRowsWhateverLiesBetweenTheEntries) {
    // Runs of invoices whose days go round, split by runs of other entries longer and shorter than a walk passes over,
    // with a split payment, a VAT code missing from the table, an unknown counterpart and an intra-EU invoice among
    // them, and a registration after the range.
    int n = 0;
    // The days repeat every twelve entries: k = 0 gives 1 January, k = 1 gives 8 February and k =
    // 12 gives 1 January again. Many entries therefore share a date and must be ordered by number.
    // The day stays at 22 or below, so it exists in every month.
    const auto day = [](int k) { return DTDayFromYMD(2026, 1 + k % 12, 1 + (k * 7) % 28); };
    for (int run = 0; run < 12; ++run) {
        for (int k = 0; k < 20 + run; ++k, ++n) {
            // The first condition that holds wins. Entry 124 leaves 5 over 17 and also 4 over 5,
            // so it is a split payment and not a purchase.
            const Kind kind = n % 17 == 5    ? Kind::SplitPayment
                              : n % 29 == 3  ? Kind::UnknownCode
                              : n % 31 == 7  ? Kind::UnknownParty
                              : n % 23 == 11 ? Kind::EuInvoice
                              : n % 5 == 4   ? Kind::Purchase
                                             : Kind::Invoice;
            write(kind, n, day(n));
        }
        // Every third run of transfers, from the first, has 40 entries and the others have 3. The
        // counter goes on through them, so the dates keep turning.
        for (int k = 0; k < (run % 3 == 0 ? 40 : 3); ++k, ++n)
            write(Kind::Transfer, n, day(n));
    }
    write(Kind::Invoice, n, DTDayFromYMD(2027, 1, 3));
    // The helper marked this invoice as counting, since it judges by kind and not by date. The
    // request ends on 31 December 2026.
    books.back().counts = false;

    std::vector<std::string> log;
    const RelevantOperationsUpdateOutcome outcome = update(log);

    std::vector<Written> expected;
    std::ranges::copy_if(books, std::back_inserter(expected), &Written::counts);
    // Entries of one day keep the order of their numbers, which makes the expected order complete.
    std::ranges::sort(expected, {}, [](const Written& w) { return std::pair(w.date.value(), w.number); });
    std::vector<DBILRecord> operations;
    db::Scan<DBILRecord> scan(RelevantOperationKey::by_number);
    for (const DBILRecord& record : scan)
        operations.push_back(record);
    must(scan.status());
    EXPECT_EQ(outcome.created, static_cast<int>(expected.size()));
    // The loop below indexes both lists with one counter, so a difference in length must stop the
    // test here.
    ASSERT_EQ(operations.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("operation " + std::to_string(k + 1) + " of entry " + std::to_string(expected[k].number));
        EXPECT_EQ(operations[k].source_number.get(), expected[k].number);
        EXPECT_EQ(operations[k].party.view(), expected[k].party);
        EXPECT_EQ(operations[k].taxable, expected[k].taxable);
        EXPECT_EQ(operations[k].vat, expected[k].vat);
    }

    std::ranges::sort(logged);
    std::vector<std::string> lines;
    for (const auto& [date, number, line] : logged)
        lines.push_back(line);
    // With no unknown party in the data the check on errors would compare zero with zero and prove
    // little.
    ASSERT_GT(unknown_parties, 1);
    // Unknown VAT codes are in the log but not in this count.
    EXPECT_EQ(outcome.errors, unknown_parties);
    lines.push_back(TXFormat(program_text("ILER"_cc), TXFormat(program_text("ILEN"_cc), unknown_parties),
                             TXFormat(program_text("ILCN"_cc), static_cast<int>(expected.size()))));
    // Comparing the whole list also catches a line too many, a missing one or two that changed
    // places.
    EXPECT_EQ(log, lines);
}

} // namespace
