// The open items against the journal: unlinking by period, the entries whose automatic items or rows are missing, and
// the customers' exposure rebuilt from their items.
#include "app/ledger/open_items/open_item_checks.h"
#include "database/database.h"
#include "database/errors.h"
#include "database/record_lock.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/sales/dbdf.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes items, rows and journal entries straight into a test company's database, runs a check on
// them, and compares the count it returns, the lines it tells and the records it leaves. An
// entry's record id serves as its number: an item or a row is linked to the entry whose id stands
// in its journal_entry, and 0 means no link. The causals below differ in open_item_handling, which
// decides what the search for missing items expects of an entry. The exposure tests set a
// customer's stored amounts against those worked out from its items or delivery notes.
constexpr std::string_view book = R"(DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
DBCF code=C00002 name="Colorificio Gamma" summary_account=1
TBCC code=FV description="Fattura a cliente" type=4 open_item_handling=2
TBCC code=INC description="Incasso" type=1 open_item_handling=4
TBCC code=ACC description="Acconto" type=4 open_item_handling=3
TBCC code=GIR description="Giroconto" type=1 open_item_handling=1
)";

// The result is dereferenced without a test, so the arguments must form a real day of 2026.
DayNumber day(int month, int day_of_month) { return *day_from_calendar({2026, month, day_of_month}); }

// Rounds the same text twice, half up: to two decimals in second and to whole units in first.
// "12.50" gives 12.50 and 13.
AmountPair pair(std::string_view euro) {
    AmountPair amount{};
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, euro, amount.second));
    EXPECT_OK(DNFromText(0, Rounding::HalfUp, euro, amount.first));
    return amount;
}

// The year is fixed at "26", so an entry refers to document 15 as "2615". An entry of 0 writes the
// item unlinked.
RecordId write_item(std::string_view party, std::string_view document, DayNumber date, std::int32_t entry,
                    std::string_view balance = "0") {
    DBPARecord item{};
    item.party = Text<6>(party);
    item.year = "26";
    item.document_number = Text<10>(document);
    item.document_date = date;
    item.journal_entry = entry;
    item.balance = pair(balance);
    return must(db::append(item));
}

// The row hangs from its item through head.master, but its date and its journal link are its own
// and may differ from the item's.
void write_item_row(RecordId item, std::int16_t number, DayNumber date, std::int32_t entry) {
    DBRPRow row{};
    row.head.master = item;
    row.head.number = number;
    row.date = date;
    row.journal_entry = entry;
    must(db::append(row));
}

// With neither debit nor credit only the head is written, which leaves row 1 free for the caller.
// The reference goes on the row, so it is lost when both accounts are empty.
std::int32_t write_entry(EntryType type, DayNumber date, std::string_view causal, std::string_view debit = "",
                         std::string_view credit = "", std::string_view reference = "") {
    DBPNRecord head{};
    head.type = type;
    head.date = date;
    head.causal = Text<4>(causal);
    const RecordId id = must(db::append(head));
    if (!debit.empty() || !credit.empty()) {
        DBRNRow row{};
        row.head.master = id;
        row.head.number = 1;
        row.date = date;
        row.debit = Text<10>(debit);
        row.credit = Text<10>(credit);
        row.open_item = Text<12>(reference);
        must(db::append(row));
    }
    return id;
}

// Reads the item from the database again, so it shows what the code under test has stored.
std::int32_t link_of(RecordId item) {
    DBPARecord record;
    EXPECT_OK(db::read(record, item));
    return record.journal_entry;
}

std::vector<std::int32_t> row_links(RecordId item) {
    std::vector<DBRPRow> rows;
    EXPECT_OK(db::read_rows(rows, item));
    std::vector<std::int32_t> links;
    for (const DBRPRow& row : rows)
        links.push_back(row.journal_entry);
    return links;
}

TEST(UnlinkOpenItems, ItemsGoByDocumentDateAndRowsByTheirOwn) {
    TestCompany company(book);
    const RecordId inside = write_item("C00001", "1", day(3, 10), 7);
    const RecordId outside = write_item("C00001", "2", day(5, 2), 8);
    write_item_row(inside, 1, day(3, 20), 9);
    write_item_row(inside, 2, day(4, 20), 10);
    write_item_row(outside, 1, day(3, 25), 11);

    // An empty or reversed period does nothing.
    for (const auto& [from, to] : {std::pair{DayNumber{}, day(3, 31)}, std::pair{day(3, 31), day(3, 1)}}) {
        // The reversed period is 31 to 1 March. Were its ends swapped into order, the item of 10
        // March would lose its link 7, which is checked after the loop.
        EXPECT_FALSE(confirm_unlink_open_items(from, to));
        EXPECT_EQ(unlink_open_items(from, to), ErrorCode(0));
    }
    EXPECT_EQ(link_of(inside), 7);

    // The result counts the links cut: the item of 10 March, its row of 20 March, and the row of
    // 25 March under the item of 2 May. That item keeps 8, and the row of 20 April keeps 10
    // although its own item is in the period.
    EXPECT_EQ(unlink_open_items(day(3, 1), day(3, 31)), ErrorCode(3));
    EXPECT_EQ(link_of(inside), 0);
    EXPECT_EQ(link_of(outside), 8);
    EXPECT_EQ(row_links(inside), (std::vector<std::int32_t>{0, 10}));
    EXPECT_EQ(row_links(outside), std::vector<std::int32_t>{0});
}

TEST(AutomaticOpenItems, EveryEntryAfterTheTakeOverDayThatLacksItsItemOrRowGetsALine) {
    TestCompany company(book);
    company.change([](SystemStatus& status) { status.open_items_taken_over = day(2, 28); });
    // On the take-over day: not examined.
    write_entry(EntryType::VatDocument, day(2, 28), "FV");
    const std::int32_t invoice = write_entry(EntryType::VatDocument, day(3, 1), "FV");
    // Lacks nothing, because the item written next carries this entry's number.
    const std::int32_t linked_invoice = write_entry(EntryType::VatDocument, day(3, 2), "FV");
    const RecordId item = write_item("C00001", "15", day(3, 2), linked_invoice);
    // The adjacent literals join into "2699", year 26 and document 99. No such item exists, so the
    // item itself is reported and not its row.
    const std::int32_t missing_item = write_entry(EntryType::General, day(3, 3), "INC", "05.01.001", "C00001",
                                                  "26"
                                                  "99");
    // Item "2615" exists but has no row carrying this entry's number, so here the row is reported.
    const std::int32_t missing_row = write_entry(EntryType::General, day(3, 4), "INC", "05.01.001", "C00001",
                                                 "26"
                                                 "15");
    // Same accounts and reference as the entry before; the row written next with its number is
    // what keeps it out of the list.
    const std::int32_t moved = write_entry(EntryType::General, day(3, 5), "INC", "05.01.001", "C00001",
                                           "26"
                                           "15");
    write_item_row(item, 1, day(3, 5), moved);
    // On a VAT document this causal, with handling 3, asks for a row in an item instead of an item
    // of its own, hence the different line.
    const std::int32_t vat_entry = write_entry(EntryType::VatDocument, day(3, 6), "ACC");
    // Handling 1 expects no item and no row, so nothing is told even though the entry credits a
    // customer.
    write_entry(EntryType::General, day(3, 7), "GIR", "05.01.001", "C00002");

    std::vector<std::string> lines;
    // The result is the number of lines told, and ElementsAre also fixes their order, that of the
    // entries.
    EXPECT_EQ(find_missing_automatic_open_items([&](std::string_view line) {
                  lines.emplace_back(line);
                  return true;
              }),
              ErrorCode(4));
    EXPECT_THAT(
        lines, testing::ElementsAre(
                   "Partita aperta automatica non trovata PN numero: " + std::to_string(invoice),
                   "Partita aperta non trovata, dovrebbe venire movim. da PN numero: " + std::to_string(missing_item) +
                       ", riga 1",
                   "Riga autom. partita aperta non trovata, PN GEN numero: " + std::to_string(missing_row) + ", riga 1",
                   "Riga partita aperta automatica non trovata PN IVA numero: " + std::to_string(vat_entry)));

    // Stopped at the first entry read, as a cancelled print stops it, it tells nothing.
    EXPECT_EQ(find_missing_automatic_open_items([](std::string_view) { return true; }, [] { return false; }),
              ErrorCode(0));

    // An item unlinked by hand is no longer the invoice's automatic one.
    ASSERT_EQ(unlink_open_items(day(3, 2), day(3, 2)), ErrorCode(1));
    // The lines are cleared because the callback appends. The period of one day, 2 March, took in
    // the item dated that day, so both ends count, and left its row of 5 March linked. The four
    // earlier lines therefore stay, and the invoice of 2 March adds a fifth in second place.
    lines.clear();
    EXPECT_EQ(find_missing_automatic_open_items([&](std::string_view line) {
                  lines.emplace_back(line);
                  return true;
              }),
              ErrorCode(5));
    EXPECT_EQ(lines[1], "Partita aperta automatica non trovata PN numero: " + std::to_string(linked_invoice));
}

TEST(AutomaticOpenItems, AnIntegrationCustomerKeepsNoneAndSoLacksNone) {
    // The postings make and move no open items for the integration customers of EU purchases, reverse charge and
    // self-invoices: an invoice or a collection of one of them lacks nothing, the same of another customer does.
    TestCompany company(book);
    // Makes C00002 an integration customer, while C00001 stays an ordinary one to compare with.
    company.change([](CompanyFixedData& fixed) { fixed.self_invoice_customer = "C00002"; });
    // The entry is written without accounts, so row 1 can be added here with the party on it: that
    // is how the check learns whose invoice it is.
    const auto write_invoice = [](DayNumber date, std::string_view party) {
        const std::int32_t entry = write_entry(EntryType::VatDocument, date, "FV");
        DBRNRow row{};
        row.head.master = entry;
        row.head.number = 1;
        row.date = date;
        row.party = Text<6>(party);
        must(db::append(row));
        return entry;
    };
    const std::int32_t invoice = write_invoice(day(3, 1), "C00001");
    write_invoice(day(3, 2), "C00002");
    // A collection has no party on its row, only the customer's code as the credit account. The
    // exemption of C00002 has to work through that code too.
    const std::int32_t collection = write_entry(EntryType::General, day(3, 3), "INC", "05.01.001", "C00001");
    write_entry(EntryType::General, day(3, 4), "INC", "05.01.001", "C00002");

    std::vector<std::string> lines;
    EXPECT_EQ(find_missing_automatic_open_items([&](std::string_view line) {
                  lines.emplace_back(line);
                  return true;
              }),
              ErrorCode(2));
    EXPECT_THAT(lines,
                testing::ElementsAre("Partita aperta automatica non trovata PN numero: " + std::to_string(invoice),
                                     "Partita aperta non trovata, dovrebbe venire movim. da PN numero: " +
                                         std::to_string(collection) + ", riga 1"));
}

TEST(CustomerExposure, ADifferingCustomerIsLoggedAndRewrittenAndAnEqualOneIsLeftAlone) {
    TestCompany company(book);
    write_item("C00001", "1", day(3, 1), 0, "300");
    write_item("C00001", "2", day(3, 2), 0, "200");
    write_item("C00002", "3", day(3, 3), 0, "50");
    // C00001 is stored with 100 against items of 300 + 200 = 500, so it differs; C00002 is stored
    // with 50 against an item of 50.
    for (const auto& [code, exposure] : {std::pair{"C00001", "100"}, std::pair{"C00002", "50"}}) {
        DBCFRecord party;
        const RecordId id = must(db::required(db::find(party, PartyKey::by_code, Text<6>(code))));
        party.open_items_balance = pair(exposure);
        must(db::put(party, id));
    }

    std::string log;
    EXPECT_EQ(rebuild_cf_exposure(log), ErrorCode(1));
    // The log gives the stored amount first and the rebuilt one after "ok:".
    EXPECT_EQ(log, "PA: C00001 - 100 - ok: 500\n");
    DBCFRecord party;
    must(db::required(db::find(party, PartyKey::by_code, Text<6>("C00001"))));
    EXPECT_EQ(party.open_items_balance.second, pair("500").second);

    // The second run compares 500 with 500: it returns 0 and logs nothing, so the first run did
    // store its result.
    log.clear();
    EXPECT_EQ(rebuild_cf_exposure(log), ErrorCode(0));
    EXPECT_EQ(log, "");
}

/// Definitive delivery notes to be invoiced that no invoice took, as their own rules add them to the customer.
TEST(CustomerExposure, TheDeliveryNotesStillToBeInvoicedAreRebuiltAsTheirRulesCountThem) {
    TestCompany company(book);
    // Inserted through a request and not with db::append, so that the record's own rules run and
    // add the note to the customer's amount.
    const auto note = [](std::string_view total, DocumentFlags flags, std::int32_t invoice = 0) {
        db::Request<DBDFRecord> document;
        document.record.kind = DocumentKind::DeliveryNote;
        document.record.customer = "C00001";
        document.record.date = day(3, 1);
        document.record.to_invoice = YesNo::Yes;
        document.record.flags = flags;
        document.record.invoice_number = invoice;
        document.record.total = pair(total);
        must(document.insert());
    };
    note("100", DocumentFlags::Definitive);
    note("40", DocumentFlags::Definitive);
    // Neither this note, which is not definitive, nor the next, which already has invoice 5,
    // counts: 100 + 40 = 140 remains.
    note("70", DocumentFlags::None);
    note("30", DocumentFlags::Definitive, 5);

    std::string log;
    // A result of 0 means that the amount kept by the rules at each insertion and the one rebuilt
    // from the notes agree.
    EXPECT_EQ(rebuild_cf_exposure(log), ErrorCode(0)) << log;
    DBCFRecord party;
    const RecordId id = must(db::required(db::find(party, PartyKey::by_code, Text<6>("C00001"))));
    EXPECT_EQ(party.to_be_invoiced.second, pair("140").second);

    // Clearing the stored amount makes the customer differ, so the rebuild has to log 0 against
    // 140 and write both halves of the pair back.
    party.to_be_invoiced = {};
    must(db::put(party, id));
    EXPECT_EQ(rebuild_cf_exposure(log), ErrorCode(1));
    EXPECT_EQ(log, "DF: C00001 - 0 - ok: 140\n");
    must(db::read(party, id));
    EXPECT_EQ(party.to_be_invoiced, pair("140"));
}

TEST(CustomerExposure, ACustomerHeldElsewhereKeepsItsAmountsAndOneHeldHereStaysHeld) {
    TestCompany company(book);
    write_item("C00001", "1", day(3, 1), 0, "300");
    write_item("C00002", "2", day(3, 2), 0, "50");
    DBCFRecord party;
    const RecordId here = must(db::required(db::find(party, PartyKey::by_code, Text<6>("C00001"))));
    const RecordId elsewhere = must(db::required(db::find(party, PartyKey::by_code, Text<6>("C00002"))));
    // Held by this workstation for the whole test, as a window open on the customer would hold it.
    const db::RecordLock window(DBCFRecord::archive_code, here);
    ASSERT_OK(window.status());
    OtherWorkstation other(company.database);
    std::unique_ptr<db::RecordLock> held;
    // Taken inside other.run so that it belongs to the other workstation; the pointer keeps it
    // held after the call returns.
    other.run([&] { held = std::make_unique<db::RecordLock>(DBCFRecord::archive_code, elsewhere); });
    ASSERT_OK(held->status());

    std::string log;
    int held_elsewhere = 0;
    // Only C00001 is counted, rewritten from 0 to 300. C00002 also differs, with 0 stored against
    // an item of 50, but it goes into held_elsewhere and not into the result.
    EXPECT_EQ(rebuild_cf_exposure(log, nullptr, &held_elsewhere), ErrorCode(1));
    EXPECT_EQ(log, "PA: C00001 - 0 - ok: 300\n");
    EXPECT_EQ(held_elsewhere, 1) << "the check tells that one customer was not looked at";
    // Read again after the rebuild, since the copy in hand dates from before it. A zero shows that
    // the 50 was not written.
    must(db::read(party, elsewhere));
    EXPECT_TRUE(party.open_items_balance.second.is_zero());
    // The other workstation is still refused, so the rebuild did not release the lock its caller
    // already had.
    other.run([&] {
        const db::RecordLock attempt(DBCFRecord::archive_code, here);
        EXPECT_EQ(attempt.status(), ER_RECORD_LOCKED);
        // Released inside other.run, on the workstation that took it.
        held.reset();
    });
}

} // namespace
