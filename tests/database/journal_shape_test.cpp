// Journal entries sent in the layout of their type, as the journal window and the posting procedures send them: the
// rows the books store, the protocols of the VAT registers, the counters, and every refusal.
#include "database/company_templates.h"
#include "database/qrm.h"
#include "database/request_block.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbrv.h"
#include "resources/archives/lookups.h"
#include "resources/archives/rules.h"
#include "resources/ledger/journal.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <string>

namespace {

// Sends journal entries as request blocks to the journal archive of a test company and compares
// the stored rows, VAT register counters and company status with worked amounts. The builders fill
// a head and rows, insert() hands them to send(), and the entry number in the Reply leads to
// stored_entry() for the stored layout or to read_in_kind() for the typed one. The helpers read
// the open company, even day() for its year, so a fixture must have built its TestDatabase first.
// Inserts within a test move shared counters, so their order decides the expected numbers.
std::string books_text() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    // The records added here are what later tests name. Code 22P makes 40% of the VAT a cost. The
    // two DBPA lines are open items, named elsewhere as year plus document number: 26FT14 for the
    // customer and 26FT15 for the supplier.
    return text + R"(
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
DBCF code=F00001 name="Grossisti Beta Spa" summary_account=6
DBCF code=F00002 name="Lieferant GmbH" summary_account=6
TBAI code=22P description="IVA 22% indetraibile al 40%" rate=22 non_deductible=40 list_kind=2 needs_reverse_charge=1
DBPA party=C00001 year=26 document_number=FT14
DBPA party=F00001 year=26 document_number=FT15
)";
}

// Read again at each call, so an expectation after an insert sees the counters and dates which
// that insert wrote.
SystemStatus status() {
    SystemStatus status;
    must(db::read(status, 1));
    return status;
}

/// A day of the company's current year, or of the one after.
DayNumber day(int d, int m, int later = 0) { return DTDayFromYMD(status().vat_year + later, m, d); }

TBRVRecord vat_register(std::string_view code) {
    TBRVRecord record;
    must(db::required(db::find(record, VatRegisterKey::by_code, Text<2>(code))));
    return record;
}

// Reads the whole record, lets the callable alter it and writes it back under the id the search
// returned, so fields the callable leaves alone keep their stored values.
void change_register(std::string_view code, const auto& change) {
    TBRVRecord record;
    const RecordId id = must(db::required(db::find(record, VatRegisterKey::by_code, Text<2>(code))));
    change(record);
    must(db::put(record, id));
}

// The number is filled from the request header whether or not the request succeeded, so check the
// status before using it.
struct Reply {
    ErrorCode status;
    RecordId number = 0;
};

/// A request block of that kind, as a window sends it.
template <class Head, class Row>
Reply send(RequestCode code, const Head& head, const std::vector<Row>& rows, RecordId id = 0,
           int kind = Head::record_kind) {
    // The block is the header, then the head's bytes, then the rows' bytes in order. The header
    // announces these sizes, and a request whose row count exceeds its payload is refused with
    // ER_BAD_CALL.
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, DBPNRecord::archive_code, code, id);
    // Normally the kind that belongs to Head. A caller may pass another one to label a layout
    // falsely, as the test of wrong kinds does.
    header.kind = static_cast<std::int16_t>(kind);
    header.master_length = static_cast<int>(sizeof(Head));
    header.row_count = static_cast<std::int16_t>(rows.size());
    header.row_size = static_cast<int>(sizeof(Row));
    QRMRequestRef request = QRMInitNewReq(header);
    must(QRMAppendData2Req(*request, bytes_of(head)));
    for (const Row& row : rows)
        must(QRMAppendData2Req(*request, bytes_of(row)));
    // The result is returned rather than passed to must(), because many tests expect a refusal.
    // The new number is read from the request itself, not from the local header that it was made
    // from.
    const ErrorCode result = QRMProcessReq(*request);
    return {result, request->header.new_number};
}

/// Reads an entry in a kind, as request 9 does.
template <class Head, class Row>
ErrorCode read_in_kind(RecordId id, Head& head, std::vector<Row>& rows) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, DBPNRecord::archive_code, RequestCode::ReadWithRows, id);
    // The kind asks for the typed layout, so an entry stored as three rows can come back as the
    // single row that was typed.
    header.kind = Head::record_kind;
    QRMRequestRef request = QRMInitNewReq(header);
    // A refusal returns here, before head and rows are touched.
    TRY(QRMProcessReq(*request));
    head = record_in<Head>(QRMGetMasterPtr(*request));
    const ByteView detail = QRMGetDetailPtr(*request);
    // The number of rows follows from the byte length of the detail. The vector must have its size
    // before the copy, which writes into existing elements.
    rows.resize(detail.size() / sizeof(Row));
    std::ranges::copy(detail, reinterpret_cast<std::uint8_t*>(rows.data()));
    return ok;
}

// Loads the entry in the stored layout, with the head as DBPNRecord and one DBRNRow for each debit
// or credit, which is where the books' own completions can be seen.
db::Request<DBPNRecord> stored_entry(RecordId id) {
    db::Request<DBPNRecord> entry;
    must(entry.load(id));
    return entry;
}

struct VatDocument {
    VatEntry head{};
    std::vector<VatEntryRow> rows;
};

// One date serves as both entry date and document date. The protocol is left unset, which leaves
// it to the books to assign the next number of the register.
VatDocument document(std::string_view causal, std::string_view party, DayNumber date, std::string_view number = "15") {
    VatDocument document;
    document.head.type = EntryType::VatDocument;
    document.head.causal = causal;
    document.head.party = party;
    document.head.date = date;
    document.head.document_date = date;
    document.head.document_number = number;
    return document;
}

// Takes the document by value and returns it, so calls can be nested around document(). The VAT is
// given by the caller and not worked out from the taxable amount and the code.
VatDocument with_row(VatDocument document, std::string_view account, const Amount& taxable, std::string_view code,
                     const Amount& vat) {
    VatEntryRow& row = document.rows.emplace_back();
    row.counter_account = account;
    row.taxable = taxable;
    row.vat_code = code;
    row.vat = vat;
    return document;
}

/// Each document number makes an open item of its own.
VatDocument invoice(DayNumber date, std::string_view number = "15") {
    // The amounts agree with the code: 22% of 1000.00 is 220.00.
    return with_row(document("FV", "C00001", date, number), "30.01.001", 1000.00_dec, "22", 220.00_dec);
}

VatDocument purchase(DayNumber date) {
    // The document number stays at the default 15, so purchases made here differ by date alone.
    return with_row(document("FA", "F00001", date), "20.01.001", 100.00_dec, "22P", 22.00_dec);
}

Reply insert(const VatDocument& entry) { return send(RequestCode::Insert, entry.head, entry.rows); }

struct General {
    GeneralEntry head{};
    std::vector<GeneralEntryRow> rows;
};

// Row 0 carries the debit side alone and row 1 the credit side alone. The two amounts are separate
// parameters so that a test can send an entry that does not balance, such as 100.00 against 99.99.
General transfer(DayNumber date, std::string_view causal, const Amount& debit, const Amount& credit) {
    General entry;
    entry.head.type = EntryType::General;
    entry.head.causal = causal;
    entry.head.date = date;
    entry.rows.resize(2);
    entry.rows[0].debit = "05.02.001";
    entry.rows[0].debit_amount = debit;
    entry.rows[1].credit = "05.01.001";
    entry.rows[1].credit_amount = credit;
    return entry;
}

Reply insert(const General& entry) { return send(RequestCode::Insert, entry.head, entry.rows); }

// GoogleTest builds a new fixture object for each test, so each one starts with newly filled books
// and counters that no other test has moved.
class JournalShape : public testing::Test {
protected:
    TestDatabase database{books_text()};
};

TEST_F(JournalShape, APurchaseWithVatInPartNotDeductibleIsStoredAsThreeRowsWithItsProtocol) {
    const Reply reply = insert(purchase(day(10, 3)));
    ASSERT_OK(reply.status);
    const db::Request<DBPNRecord> entry = stored_entry(reply.number);
    // One typed row becomes three stored ones: the supplier in credit, the cost account in debit
    // and the deductible VAT in debit.
    ASSERT_EQ(entry.rows.size(), 3u);
    EXPECT_EQ(entry.rows[0].credit, "F00001");
    EXPECT_EQ(entry.rows[0].credit_amount, 122.00_dec);
    EXPECT_EQ(entry.rows[1].debit, "20.01.001");
    // Of the 22.00 VAT, 40% or 8.80 cannot be deducted and joins the cost: 100.00 + 8.80 = 108.80.
    // The remaining 13.20 goes to the VAT account, and 108.80 + 13.20 matches the 122.00 credited
    // to the supplier.
    EXPECT_EQ(entry.rows[1].debit_amount, 108.80_dec);
    EXPECT_EQ(entry.rows[2].debit, "04.01.001");
    EXPECT_EQ(entry.rows[2].debit_amount, 13.20_dec);

    // What the books complete: flags, register, totals, and what the rows repeat of the head.
    EXPECT_EQ(entry.record.flags.get(), EntryFlags::VatDocument);
    EXPECT_EQ(entry.record.vat_register, "A1");
    EXPECT_EQ(entry.record.vat_handling, VatHandling::Immediate);
    // The head was sent without a protocol, so this is the first number of register A1.
    EXPECT_EQ(entry.record.protocol, 1);
    EXPECT_EQ(entry.record.taxable, 100.00_dec);
    EXPECT_EQ(entry.record.vat, 22.00_dec);
    for (const DBRNRow& row : entry.rows) {
        EXPECT_EQ(row.date, day(10, 3));
        EXPECT_EQ(row.party, "F00001");
        // Zero marks a row of the current year. An entry of the previous year carries 1 here.
        EXPECT_EQ(row.year_mark, 0);
        EXPECT_TRUE(has(row.flags.get(), EntryRowFlags::VatDocument));
        EXPECT_FALSE(has(row.flags.get(), EntryRowFlags::SalesSide));
    }
    // The same insert has to move three things together: the register's counter, the register's
    // last date and the company's status record.
    EXPECT_EQ(vat_register("A1").last_protocol, 1);
    EXPECT_EQ(vat_register("A1").last_protocol_date, day(10, 3));
    EXPECT_EQ(status().last_journal_entry, reply.number);
    EXPECT_EQ(status().last_entry_date, day(10, 3));
}

TEST_F(JournalShape, ACreditNoteIsStoredNegatedAndReadBackAsTyped) {
    VatDocument note = with_row(document("NA", "F00001", day(12, 3)), "20.01.001", 100.00_dec, "22P", 22.00_dec);
    // A credit note names the item that it lowers, here the supplier's one from the books.
    note.head.open_item = "26FT15";
    note.head.flags = EntryFlags::FixedAssets;
    note.rows[0].description = "Reso merce";
    const Reply reply = insert(note);
    ASSERT_OK(reply.status);
    const db::Request<DBPNRecord> entry = stored_entry(reply.number);
    ASSERT_EQ(entry.rows.size(), 3u);
    // The amounts are typed positive and stored negative on the same sides: 100.00 + 22.00 becomes
    // a credit of -122.00, not a debit of 122.00.
    EXPECT_EQ(entry.rows[0].credit_amount, -122.00_dec);
    EXPECT_EQ(entry.rows[1].debit_amount, -108.80_dec);
    EXPECT_EQ(entry.record.vat, -22.00_dec);

    VatEntry head;
    std::vector<VatEntryRow> rows;
    ASSERT_OK(read_in_kind(reply.number, head, rows));
    EXPECT_EQ(head.party, "F00001");
    EXPECT_EQ(head.open_item, "26FT15");
    // Exactly the flag that was typed comes back. Flags that the books derive for themselves must
    // not reach the typed head, or sending it again would differ from what the user entered.
    EXPECT_EQ(head.flags.get(), EntryFlags::FixedAssets);
    EXPECT_EQ(head.protocol, 1);
    EXPECT_EQ(head.taxable, 100.00_dec);
    EXPECT_EQ(head.vat, 22.00_dec);
    EXPECT_EQ(head.document_number, "15");
    ASSERT_EQ(rows.size(), 1u);
    // Comparing bytes covers every field of the row, so the description, the full 22.00 VAT and
    // the 100.00 taxable must all be rebuilt from the three stored rows.
    EXPECT_TRUE(std::ranges::equal(bytes_of(rows[0]), bytes_of(note.rows[0])));
}

TEST_F(JournalShape, AnEuPurchaseAndItsIntegrationTakeAProtocolInEachRegister) {
    EuEntry head{};
    head.type = EntryType::EuDocument;
    head.causal = "FA";
    head.party = "F00002";
    head.date = day(5, 4);
    EuEntryRow row{};
    row.counter_account = "20.01.002";
    row.taxable = 1000.00_dec;
    row.vat_code = "22";
    row.vat = 220.00_dec;
    ASSERT_OK(send(RequestCode::Insert, head, std::vector{row}).status);

    // The window writes the integration: a sale to the EU customer, who is also its counter-account.
    head.causal = "FVCE";
    head.party = "C99990";
    row.counter_account = "C99990";
    // The head and row of the purchase are used again with another causal, party and
    // counter-account, so both documents carry the same date and amounts.
    const Reply integration = send(RequestCode::Insert, head, std::vector{row});
    ASSERT_OK(integration.status);
    EXPECT_EQ(stored_entry(integration.number).record.protocol, 1);
    // Both registers stand at 1: the purchase counted in A1 and the integration in V1, neither
    // moving the other's counter.
    EXPECT_EQ(vat_register("A1").last_protocol, 1);
    EXPECT_EQ(vat_register("V1").last_protocol, 1);
    EXPECT_TRUE(
        has(stored_entry(integration.number).record.flags.get(), EntryFlags::EuDocument | EntryFlags::SalesSide));
}

TEST_F(JournalShape, ProtocolsAreUniquePerRegisterAndYear) {
    // The reply carries the entry number but no protocol, so the protocol is read from the stored
    // entry.
    const auto protocol_of = [](const Reply& reply) { return stored_entry(reply.number).record.protocol.get(); };
    const auto with_protocol = [](VatDocument entry, int protocol) {
        entry.head.protocol = protocol;
        return entry;
    };
    EXPECT_EQ(protocol_of(insert(invoice(day(1, 3)))), 1);
    EXPECT_EQ(protocol_of(insert(with_protocol(invoice(day(2, 3), "16"), 4))), 4); // a free number stays
    EXPECT_EQ(protocol_of(insert(invoice(day(3, 3), "17"))), 5);
    EXPECT_EQ(protocol_of(insert(with_protocol(invoice(day(3, 3), "18"), 2))), 2); // the counter does not go back
    EXPECT_EQ(vat_register("V1").last_protocol, 5);
    EXPECT_EQ(protocol_of(insert(with_protocol(invoice(day(4, 3), "19"), 4))), 6); // taken meanwhile: the next free
    EXPECT_EQ(protocol_of(insert(purchase(day(4, 3)))), 1);                        // the other register has its own
    // A fiscal year that ends in the next calendar year counts that year's protocols apart.
    must(db::modify<TBUTRecord>(1, [](TBUTRecord& company) { company.current_year_end = day(30, 6, 1); }));
    // This is 4 January of the following year, which the longer fiscal year now admits. It starts
    // at 1 in last_protocol_next and leaves last_protocol at 6.
    EXPECT_EQ(protocol_of(insert(invoice(day(4, 1, 1)))), 1);
    EXPECT_EQ(vat_register("V1").last_protocol_next, 1);
    EXPECT_EQ(vat_register("V1").last_protocol, 6);

    // An update may not take a number in use; deleting the last one gives it back.
    const Reply last = insert(invoice(day(5, 3), "20"));
    ASSERT_EQ(protocol_of(last), 7);
    VatEntry head;
    std::vector<VatEntryRow> rows;
    ASSERT_OK(read_in_kind(last.number, head, rows));
    // Number 4 belongs to the invoice of 2 March, so the check and the update must both refuse it.
    head.protocol = 4;
    EXPECT_EQ(send(RequestCode::CheckUpdate, head, rows, last.number).status, msg::protocol_in_use);
    EXPECT_EQ(send(RequestCode::Update, head, rows, last.number).status, msg::protocol_in_use);
    // Number 3 is free, because 1, 2, 4, 5 and 6 are the others in use.
    head.protocol = 3;
    EXPECT_OK(send(RequestCode::Update, head, rows, last.number).status);
    EXPECT_EQ(protocol_of(last), 3);
    // Giving up 7 in an update does not lower the counter, so the next insert takes 8 and not 7.
    EXPECT_EQ(vat_register("V1").last_protocol, 7);
    const Reply newest = insert(invoice(day(6, 3), "21"));
    ASSERT_EQ(protocol_of(newest), 8);
    ASSERT_OK(QRMDeleteArc(DBPNRecord::archive_code, newest.number));
    // Deleting number 8, the counter's last, steps it back by one. It does not fall to the highest
    // number still stored, which is 6 since the entry that held 7 was moved to 3.
    EXPECT_EQ(vat_register("V1").last_protocol, 7);
}

TEST_F(JournalShape, TheNumberSentIsIgnoredUnlessAnImportKeepsIt) {
    General entry = transfer(day(1, 2), "GIR", 10.00_dec, 10.00_dec);
    entry.head.head.number = 77;
    // Without a number choice the books assign the next number, 1 in new books, whatever the head
    // says.
    EXPECT_EQ(insert(entry).number, 1);
    QRMLocalRequest header;
    // The request is built by hand because send() has no way to set the number choice.
    QRMFillSimpleHeader(header, DBPNRecord::archive_code, RequestCode::Insert, 0);
    header.kind = GeneralEntry::record_kind;
    header.number_choice = NumberChoice::Keep;
    header.master_length = sizeof(GeneralEntry);
    // Must match the two rows that transfer() makes.
    header.row_count = 2;
    header.row_size = sizeof(GeneralEntryRow);
    QRMRequestRef request = QRMInitNewReq(header);
    must(QRMAppendData2Req(*request, bytes_of(entry.head)));
    for (const GeneralEntryRow& row : entry.rows)
        must(QRMAppendData2Req(*request, bytes_of(row)));
    ASSERT_OK(QRMProcessReq(*request));
    EXPECT_EQ(request->header.new_number, 77);
    EXPECT_EQ(status().last_entry_date, day(1, 2));
    // The counter follows the kept number, so that the next entry does not run into it.
    EXPECT_EQ(status().last_journal_entry, 77);
    // The head still says 77, which is ignored again: the counter stands at 77, so the entry gets
    // 78.
    EXPECT_EQ(insert(entry).number, 78);
}

TEST_F(JournalShape, AnEntryOfThePreviousYearRaisesItsOwnLastDate) {
    General entry = transfer(day(20, 12, -1), "GIR", 10.00_dec, 10.00_dec);
    // The flag is what admits a date before the current year. An invoice dated in the year before
    // without it is refused.
    entry.head.flags = EntryFlags::PreviousYear;
    const Reply reply = insert(entry);
    ASSERT_OK(reply.status);
    EXPECT_EQ(status().last_entry_date_previous_year, day(20, 12, -1));
    // The two last dates are kept apart: in new books the current year's date stays unset after an
    // entry of the previous year.
    EXPECT_FALSE(status().last_entry_date.is_set());
    const db::Request<DBPNRecord> stored = stored_entry(reply.number);
    EXPECT_EQ(stored.record.year, EntryYear::Previous);
    EXPECT_EQ(stored.rows[1].year_mark, 1);
    // A row with a credit alone is stored with "#" on the side that it does not use.
    EXPECT_EQ(stored.rows[1].debit, "#");
    EXPECT_TRUE(has(stored.rows[1].flags.get(), EntryRowFlags::PreviousYear | EntryRowFlags::General));
}

TEST_F(JournalShape, AnEntrySentAsStoredKeepsItsRowsAndTakesTheHeadsDateAndFlags) {
    // This goes through the stored record itself and not through a typed head, so the rows are
    // already in their final form and only need completing.
    db::Request<DBPNRecord> entry;
    entry.record.type = EntryType::General;
    entry.record.causal = "GIR";
    entry.record.date = day(8, 2);
    entry.rows.resize(2);
    entry.rows[0].debit = "05.02.001";
    entry.rows[0].debit_amount = 30.00_dec;
    entry.rows[0].flags = EntryRowFlags::HiddenByFilter | EntryRowFlags::Takings; // a stale copy
    entry.rows[0].date = day(1, 1);
    entry.rows[1].credit = "05.01.001";
    entry.rows[1].credit_amount = 30.00_dec;
    ASSERT_OK(entry.insert());
    const db::Request<DBPNRecord> stored = stored_entry(entry.id());
    EXPECT_EQ(stored.rows[0].date, day(8, 2));
    // The row's own mark, HiddenByFilter, survives. Takings is replaced by General, because the
    // flags that repeat the head's type are taken from the head.
    EXPECT_EQ(stored.rows[0].flags.get(), EntryRowFlags::HiddenByFilter | EntryRowFlags::General);
    EXPECT_EQ(stored.rows[0].credit, "#");
    EXPECT_EQ(stored.record.flags.get(), EntryFlags::General);
}

TEST_F(JournalShape, TakingsAndDailyTotalsTakeTheCashAndTheirRegisters) {
    TakingsEntry head{};
    head.type = EntryType::Takings;
    head.causal = "CO";
    head.date = day(9, 3);
    TakingsEntryRow row{};
    row.counter_account = "30.01.004";
    row.gross = 122.00_dec;
    row.vat_code = "22";
    const Reply takings = send(RequestCode::Insert, head, std::vector{row});
    ASSERT_OK(takings.status);
    const db::Request<DBPNRecord> stored = stored_entry(takings.number);
    ASSERT_EQ(stored.rows.size(), 3u);
    // Takings are typed gross, so the VAT is taken out of the amount: 122.00 / 1.22 = 100.00,
    // which leaves 22.00 of VAT.
    EXPECT_EQ(stored.rows[1].credit_amount, 100.00_dec);
    EXPECT_EQ(stored.rows[2].credit_amount, 22.00_dec);
    EXPECT_EQ(stored.record.flags.get(), EntryFlags::Takings | EntryFlags::SalesSide);
    EXPECT_EQ(vat_register("C1").last_protocol, 1);

    DailyTakingsEntry daily{};
    daily.type = EntryType::DailyTakings;
    daily.causal = "COV";
    daily.date = day(9, 3);
    daily.takings_total = 300.00_dec;
    // Daily totals live in the head alone. The empty vector is still passed, as it tells send()
    // the row type and thus the row size.
    ASSERT_OK(send(RequestCode::Insert, daily, std::vector<DailyTakingsEntryRow>()).status);
    EXPECT_EQ(vat_register("C2").last_protocol, 1);
    // A single row, even a blank one, makes the request malformed for this kind.
    EXPECT_EQ(send(RequestCode::Insert, daily, std::vector<DailyTakingsEntryRow>(1)).status, ER_BAD_CALL);
}

/// What a refused request leaves behind: nothing that it would have counted.
struct Counters {
    SystemStatus company;
    TBRVRecord sales;
    TBRVRecord purchases;

    // Takes the company status and the two registers V1 and A1 as they stand now. Other registers
    // are not compared.
    static Counters now() { return {status(), vat_register("V1"), vat_register("A1")}; }

    bool operator==(const Counters& other) const {
        // Comparing bytes catches a change in any field of the three records, including those that
        // no expectation names.
        return std::ranges::equal(bytes_of(company), bytes_of(other.company)) &&
               std::ranges::equal(bytes_of(sales), bytes_of(other.sales)) &&
               std::ranges::equal(bytes_of(purchases), bytes_of(other.purchases));
    }
};

// Sends the entry first as a check and then as an insert, and expects the same refusal from both.
// The snapshot and the count are taken before the first request and compared after the second, so
// a trace left by either one fails the test.
template <class Entry>
void expect_refused(const Entry& entry, ErrorCode expected) {
    const Counters before = Counters::now();
    const std::int32_t count = must(db::count(DBPNRecord::archive_code));
    EXPECT_EQ(send(RequestCode::CheckInsert, entry.head, entry.rows).status, expected);
    EXPECT_EQ(send(RequestCode::Insert, entry.head, entry.rows).status, expected);
    EXPECT_TRUE(Counters::now() == before);
    EXPECT_EQ(must(db::count(DBPNRecord::archive_code)), count);
}

// Each entry has one fault, and is refused by the check and by the write alike.
TEST_F(JournalShape, RefusesEachFaultOfANewEntry) {
    // Takes the entry by value and returns the altered copy, so one helper serves both VAT
    // documents and general entries.
    const auto set = [](auto entry, const auto& change) {
        change(entry);
        return entry;
    };
    // Each case starts from an entry that would be accepted and spoils one thing, so the expected
    // code can come from that fault alone.
    const struct {
        const char* name;
        VatDocument entry;
        ErrorCode expected;
    } documents[] = {
        {"causal missing", set(invoice(day(2, 3)), [](auto& e) { e.head.causal = "ZZ"; }),
         msg::causal_does_not_fit_form},
        {"causal of another type", set(invoice(day(2, 3)), [](auto& e) { e.head.causal = "GIR"; }),
         msg::causal_does_not_fit_form},
        {"not an account", set(invoice(day(2, 3)), [](auto& e) { e.rows[0].counter_account = "XYZ"; }),
         msg::not_an_account_code},
        {"control account", set(invoice(day(2, 3)), [](auto& e) { e.rows[0].counter_account = "03.01.001"; }),
         msg::control_account_in_row},
        {"account missing", set(invoice(day(2, 3)), [](auto& e) { e.rows[0].counter_account = "30.09.999"; }),
         msg::code_not_found},
        {"customer missing", set(invoice(day(2, 3)), [](auto& e) { e.head.party = "C77777"; }), msg::code_not_found},
        {"no party", set(invoice(day(2, 3)), [](auto& e) { e.head.party = Text<10>(); }),
         msg::vat_document_without_party},
        {"supplier on a sale", set(invoice(day(2, 3)), [](auto& e) { e.head.party = "F00001"; }),
         msg::party_on_wrong_side},
        {"no VAT code", set(invoice(day(2, 3)), [](auto& e) { e.rows[0].vat_code = Text<4>(); }),
         msg::row_without_vat_code},
        {"unknown VAT code", set(invoice(day(2, 3)), [](auto& e) { e.rows[0].vat_code = "ZZ"; }),
         msg::discount_code_missing},
        {"before the year", invoice(day(31, 12, -1)), msg::day_before_fiscal_year},
        {"after the year", invoice(day(2, 1, 1)), msg::day_after_fiscal_year},
        {"no rows", set(invoice(day(2, 3)), [](auto& e) { e.rows.clear(); }), msg::entry_has_no_rows},
    };
    for (const auto& [name, entry, expected] : documents) {
        // Adds the name of the case to a failure message, which would otherwise point at the same
        // line inside expect_refused() for all of them.
        SCOPED_TRACE(name);
        expect_refused(entry, expected);
    }
    // A fiscal year that runs on into a third calendar year still has no VAT year there.
    must(db::modify<TBUTRecord>(1, [](TBUTRecord& company) { company.current_year_end = day(31, 12, 2); }));
    // The date, 2 March two years on, now lies inside the fiscal year. The refusal for a day after
    // the year no longer applies, and the one for VAT years is reached.
    expect_refused(invoice(day(2, 3, 2)), msg::day_outside_vat_years);

    const struct {
        const char* name;
        General entry;
        ErrorCode expected;
    } general[] = {
        {"does not balance", transfer(day(2, 3), "GIR", 100.00_dec, 99.99_dec), msg::entry_does_not_balance},
        {"amount on an unused side",
         set(transfer(day(2, 3), "GIR", 100.00_dec, 100.00_dec), [](auto& e) { e.rows[0].credit_amount = 1.00_dec; }),
         msg::entry_does_not_balance},
        {"causal of a VAT document", transfer(day(2, 3), "FV", 10.00_dec, 10.00_dec), msg::causal_does_not_fit_form},
        {"item missing",
         set(transfer(day(2, 3), "INC", 10.00_dec, 10.00_dec),
             [](auto& e) {
                 e.rows[1].credit = "C00001";
                 // The customer exists but has no item of this name, so the refusal concerns the
                 // item and not the party.
                 e.rows[1].open_item = "26FT99";
             }),
         msg::open_item_missing},
        {"no rows", set(transfer(day(2, 3), "GIR", {}, {}), [](auto& e) { e.rows.clear(); }), msg::entry_has_no_rows},
        {"overflow",
         set(transfer(day(2, 3), "GIR", {}, {}),
             [](auto& e) {
                 // The final rows are two debits and two credits, all of the largest amount. The
                 // sides are equal, so balance is not the fault: the sum of two maximum amounts
                 // cannot be held.
                 DNSetMaximum(e.rows[0].debit_amount);
                 e.rows.push_back(e.rows[0]);
                 e.rows[1].credit = "05.01.001";
                 DNSetMaximum(e.rows[1].credit_amount);
                 e.rows.push_back(e.rows[1]);
             }),
         msg::amount_overflow},
    };
    for (const auto& [name, entry, expected] : general) {
        SCOPED_TRACE(name);
        expect_refused(entry, expected);
    }
    // An item that exists is found by its row.
    EXPECT_OK(insert(set(transfer(day(2, 3), "INC", 10.00_dec, 10.00_dec), [](auto& e) {
                  // Same causal and customer as the case of the missing item. Only the item's name
                  // differs, and this one is in the books.
                  e.rows[1].credit = "C00001";
                  e.rows[1].open_item = "26FT14";
              })).status);
}

TEST_F(JournalShape, RefusesWhatTheBooksHaveClosed) {
    must(db::modify<SystemStatus>(1, [](SystemStatus& s) { s.last_closed_day = day(28, 2); }));
    expect_refused(invoice(day(20, 2)), msg::day_already_closed);
    must(db::modify<SystemStatus>(1, [](SystemStatus& s) {
        // The first bar is cleared before the second is set, so that the refusal below can come
        // from the balances taken over and nothing else.
        s.last_closed_day = {};
        s.balances_taken_over = day(15, 2);
    }));
    // The entry is dated on the very day of the balances, which shows that the limit includes that
    // day.
    expect_refused(transfer(day(15, 2), "GIR", 1.00_dec, 1.00_dec), msg::day_already_closed);
    change_register("V1", [](TBRVRecord& r) { r.last_printed_date = day(31, 3); });
    // The last printed day is itself closed, while the invoice of 1 April just after it is
    // accepted.
    expect_refused(invoice(day(31, 3)), msg::register_already_printed);
    EXPECT_OK(insert(invoice(day(1, 4))).status);

    CompanyFixedData fixed;
    must(db::read(fixed, 1));
    fixed.sales_vat_account = Text<10>();
    must(db::put(fixed, 1));
    // The date has to be after 31 March, or the printed register would refuse the invoice before
    // the empty sales VAT account mattered.
    expect_refused(invoice(day(2, 4)), msg::fixed_account_missing);
}

TEST_F(JournalShape, RefusesRequestsThatAreNotOfTheirKind) {
    VatDocument wrong = invoice(day(2, 3));
    // The block is labelled and sized as a VAT entry while its head claims the EU type, and the
    // two must agree.
    wrong.head.type = EntryType::EuDocument;
    EXPECT_EQ(insert(wrong).status, ER_BAD_CALL);
    VatDocument malformed = invoice(day(2, 3));
    // Overwrites the first byte of the stored form of the amount, so that it is no longer a
    // well-formed number. Such a row is refused as a bad call, not with a message about the entry.
    writable_bytes_of(malformed.rows[0].taxable)[0] = 0x42;
    EXPECT_EQ(insert(malformed).status, ER_BAD_CALL);
    const General general = transfer(day(2, 3), "GIR", 1.00_dec, 1.00_dec);
    // The head and rows are general ones with their true sizes, but the header names the VAT kind.
    EXPECT_EQ(send(RequestCode::Insert, general.head, general.rows, 0, VatEntry::record_kind).status, ER_BAD_CALL);
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, DBPNRecord::archive_code, RequestCode::Insert, 0);
    header.kind = GeneralEntry::record_kind;
    header.master_length = sizeof(GeneralEntry);
    header.row_count = 3; // more than the payload holds
    header.row_size = sizeof(GeneralEntryRow);
    QRMRequestRef short_rows = QRMInitNewReq(header);
    must(QRMAppendData2Req(*short_rows, bytes_of(general.head)));
    for (const GeneralEntryRow& row : general.rows)
        must(QRMAppendData2Req(*short_rows, bytes_of(row)));
    EXPECT_EQ(QRMProcessReq(*short_rows), ER_BAD_CALL);
    // None of the four refused requests stored anything. This must stand before the accepted
    // insert below.
    EXPECT_EQ(must(db::count(DBPNRecord::archive_code)), 0);

    const Reply stored = insert(invoice(day(2, 3)));
    ASSERT_OK(stored.status);
    TakingsEntry head;
    std::vector<TakingsEntryRow> rows;
    EXPECT_EQ(read_in_kind(stored.number, head, rows), ER_BAD_CALL);
    GeneralEntry as_general;
    std::vector<GeneralEntryRow> general_rows;
    // Any mismatch of kinds is not refused on reading: the invoice cannot be read as takings, but
    // it can be read as a general entry, which shows its three stored rows.
    EXPECT_OK(read_in_kind(stored.number, as_general, general_rows));
    EXPECT_EQ(general_rows.size(), 3u);
}

TEST_F(JournalShape, AStoredEntryKeepsItsCausalsKindAndStaysAsPrintedOrSettled) {
    const Reply invoiced = insert(invoice(day(2, 3)));
    ASSERT_OK(invoiced.status);
    VatEntry head;
    std::vector<VatEntryRow> rows;
    ASSERT_OK(read_in_kind(invoiced.number, head, rows));
    head.causal = "NV";
    // A credit note names the item that it lowers: here the invoice's own.
    head.open_item = Text<12>(std::to_string(100 + status().vat_year % 100).substr(1) + "15");
    EXPECT_EQ(send(RequestCode::CheckUpdate, head, rows, invoiced.number).status, msg::causal_class_changed);

    const Reply deferred =
        insert(with_row(document("FVDI", "C00001", day(3, 3), "16"), "30.01.001", 100.00_dec, "22", 22.00_dec));
    ASSERT_OK(deferred.status);
    ASSERT_OK(read_in_kind(deferred.number, head, rows));
    // Both causals are for sales invoices, so the class stays the same. What may not change is
    // that the VAT is deferred.
    head.causal = "FV";
    EXPECT_EQ(send(RequestCode::Update, head, rows, deferred.number).status, msg::deferred_kind_changed);

    // The settlement reaches the day of the first invoice, 2 March, and that day counts as closed.
    // The deferred invoice of 3 March is not touched by it.
    must(db::modify<SystemStatus>(1, [](SystemStatus& s) { s.last_settlement_date = day(2, 3); }));
    EXPECT_EQ(QRMDeleteArc(DBPNRecord::archive_code, invoiced.number), msg::register_or_settlement_closed);
    // Now the journal is closed through 3 March, so the deferred invoice is refused for a
    // different reason from the first.
    must(db::modify<SystemStatus>(1, [](SystemStatus& s) { s.last_closed_day = day(3, 3); }));
    EXPECT_EQ(QRMDeleteArc(DBPNRecord::archive_code, deferred.number), msg::journal_already_printed);

    // Dated after both closed days, so the flag alone can stop its deletion or update.
    General made = transfer(day(4, 3), "GIR", 5.00_dec, 5.00_dec);
    made.head.flags = EntryFlags::ByProcedure;
    const Reply generated = insert(made);
    ASSERT_OK(generated.status);
    EXPECT_EQ(QRMDeleteArc(DBPNRecord::archive_code, generated.number), msg::entry_made_by_procedure);
    // The content is sent back unchanged, so the update is refused for the origin of the entry and
    // not for what it would alter.
    EXPECT_EQ(send(RequestCode::Update, made.head, made.rows, generated.number).status, msg::entry_made_by_procedure);
}

/// The causals and fixed codes that an entry reads are those of the moment, whoever changed them.
TEST_F(JournalShape, FollowsTheTablesAsAnotherWorkstationChangesThem) {
    // This insert uses the causal and the fixed accounts before the other workstation changes
    // them. A copy kept from it would give the next entry the old account.
    ASSERT_OK(insert(invoice(day(2, 3))).status);
    OtherWorkstation other(database);
    other.run([] {
        CompanyFixedData fixed;
        must(db::read(fixed, 1));
        fixed.sales_vat_account = "13.01.006";
        must(db::put(fixed, 1));
    });
    const Reply second = insert(invoice(day(3, 3), "16"));
    ASSERT_OK(second.status);
    // Row 2 of a sale is its VAT row, and it must show the account that the other workstation has
    // just written.
    EXPECT_EQ(stored_entry(second.number).rows[2].credit, "13.01.006");

    other.run([] {
        TBCCRecord causal;
        const RecordId id = must(db::required(db::find(causal, AccountingCausalKey::by_code, Text<4>("FV"))));
        // With this type FV no longer fits a VAT document, so an invoice of the same shape as the
        // two accepted before is refused.
        causal.type = CausalType::General;
        must(db::put(causal, id));
    });
    EXPECT_EQ(insert(invoice(day(4, 3), "17")).status, msg::causal_does_not_fit_form);
}

class JournalShapeOnEachEngine : public testing::TestWithParam<EngineKind> {
protected:
    // GoogleTest sets the parameter before it builds the fixture, so GetParam() can be used in a
    // member's initializer.
    TestDatabase database{books_text(), GetParam()};
};

INSTANTIATE_TEST_SUITE_P(On, JournalShapeOnEachEngine, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         [](const testing::TestParamInfo<EngineKind>& info) {
                             // The returned text ends the test's name, where GoogleTest accepts
                             // letters, digits and underscores.
                             return info.param == EngineKind::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST_P(JournalShapeOnEachEngine, NumbersProtocolsAndRefusalsAgree) {
    const Reply first = insert(invoice(day(2, 3)));
    VatDocument typed = invoice(day(3, 3), "16");
    typed.head.protocol = 1; // taken meanwhile
    const Reply second = insert(typed);
    ASSERT_OK(first.status);
    ASSERT_OK(second.status);
    EXPECT_EQ(stored_entry(first.number).record.protocol, 1);
    EXPECT_EQ(stored_entry(second.number).record.protocol, 2);
    expect_refused(transfer(day(4, 3), "GIR", 100.00_dec, 99.99_dec), msg::entry_does_not_balance);
    ASSERT_OK(QRMDeleteArc(DBPNRecord::archive_code, second.number));
    // Deleting the second invoice gives its protocol back, from 2 to 1, but not its entry number:
    // the journal counter stays at 2. The refused transfer in between moved neither.
    EXPECT_EQ(vat_register("V1").last_protocol, 1);
    EXPECT_EQ(status().last_journal_entry, 2);
}

} // namespace
