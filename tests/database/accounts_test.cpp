// The customers, the suppliers and the chart of accounts, as the database keeps them whoever sends the request.
#include "database/administration.h"
#include "database/company_templates.h"
#include "database/posting/ledger/accounts.h"
#include "database/qrm.h"
#include "database/record_lock.h"
#include "database/request_block.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpe.h"
#include "records/ledger/dbsk.h"
#include "resources/database/messages.h"
#include "resources/ledger/accounts.h"
#include "resources/tables/accounting.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <cstring>
#include <set>
#include <tuple>

namespace {

/// Two customer control accounts, the suppliers' one, and a small chart under group 10.
constexpr std::string_view chart = R"(DBSK code=03 description="Crediti" level=1 nature=1
DBSK code=03.01 description="Clienti" level=2
DBSK code=03.01.001 description="Clienti Italia" level=3
DBSK code=03.01.002 description="Clienti estero" level=3
DBSK code=12 description="Debiti" level=1 nature=2
DBSK code=12.01 description="Fornitori" level=2
DBSK code=12.01.001 description="Fornitori Italia" level=3
DBSK code=10 description="Patrimonio netto" level=1 nature=2
DBSK code=10.01 description="Capitale" level=2
DBSK code=10.01.001 description="Capitale sociale" level=3
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
TBXE code=A description="Crediti verso soci" level=1
TBXE code=A.1.a.1 description="Parte richiamata" level=4
)";

// Every test gets its own database: the member is built with the fixture object, so the chart's
// records are already stored when SetUp runs, and SetUp then names the control accounts in the
// company's fixed data. The tests depend on both halves. The chart gives cards and one customer,
// and the fixed data give meaning to that customer's summary_account.
class Accounts : public testing::Test {
protected:
    void SetUp() override {
        CompanyFixedData fixed;
        // This comes before the assignments, so the three control accounts set below are what the
        // put stores, whatever this call leaves in the same places.
        ASSERT_OK(QRMUpdate_Local_CoFix(fixed));
        // A customer's summary_account counts these places from one: 1 stands for
        // customer_accounts[0], which is 03.01.001, and 2 for customer_accounts[1], which is
        // 03.01.002. The third place is not filled here, and a test below relies on that to have
        // the number 3 refused.
        fixed.customer_accounts[0] = "03.01.001";
        fixed.customer_accounts[1] = "03.01.002";
        fixed.supplier_accounts[0] = "12.01.001";
        // The record's number is the company's: 1 is the company that the tests start in, and
        // those that add a second company write its fixed data as record 2.
        ASSERT_OK(db::put(fixed, 1));
    }

    TestDatabase database{chart};
};

// Reads a record back from the archive by its code, so that a test compares what was stored and
// not what it sent. The code is converted to the type of the record's own code field, which lets
// one template serve parties and accounts of different lengths. When nothing is found the
// expectation fails and the id comes back as 0.
template <class Record, class Key>
std::pair<RecordId, Record> stored(Key key, std::string_view code) {
    Record record;
    const ErrorCode id = db::required(db::find(record, key, decltype(Record::code)(code)));
    // An ASSERT would not compile here, since it returns without a value and this function has one
    // to return.
    EXPECT_OK(id);
    return {id.succeeded() ? id.value() : 0, record};
}

// Builds a request without sending it. The level is given apart from the code, so that a test can
// make the two disagree, as with 11 sent as an Account.
db::Request<DBSKRecord> card(std::string_view code, AccountLevel level) {
    db::Request<DBSKRecord> request;
    request.record.code = Text<10>(code);
    request.record.description = "Scheda";
    request.record.level = level;
    return request;
}

// With the default options the code is kept as it is typed. With db::automatic_party_code() it is
// only a proposal, which the insert may replace in request.record.code, so a test has to read the
// code from the request afterwards.
db::Request<DBCFRecord> party(std::string_view code, db::RequestOptions options = {}) {
    db::Request<DBCFRecord> request;
    request.options = std::move(options);
    request.record.code = Text<6>(code);
    request.record.name = "Nuovo cliente";
    return request;
}

std::string amount_text(const Amount& amount) { return DNToText(amount); }

// Reads an amount written with a decimal comma, such as 100,00, to two decimals. It is the
// counterpart of amount_text, and the tests compare amounts as such texts.
Amount amount_of(std::string_view text) {
    Amount amount;
    must(DNFromText(2, Rounding::Cut, text, amount));
    return amount;
}

TEST_F(Accounts, CardsAndPartiesAreCheckedWhoeverSendsThem) {
    // The wrong levels come from the shape of the code: 11 has one part but is sent as an Account,
    // 10.03 has two but is sent as a Group, and C00001 is a party's code that fits no level of the
    // chart.
    const struct {
        std::string_view code;
        AccountLevel level;
        ErrorCode expected;
    } cards[] = {
        // In this order: a parent that the table adds later is missing when its card comes.
        {"10.02.001", AccountLevel::SubAccount, msg::eec_parent_missing},
        {"20.01", AccountLevel::Account, msg::eec_parent_missing},
        {"20", AccountLevel::Group, ok},
        {"10.02", AccountLevel::Account, ok},
        {"10.01.002", AccountLevel::SubAccount, ok},
        {"11", AccountLevel::Account, msg::account_code_wrong_level},
        {"10.03", AccountLevel::Group, msg::account_code_wrong_level},
        {"10.01.009", AccountLevel::Account, msg::account_code_wrong_level},
        {"C00001", AccountLevel::SubAccount, msg::account_code_wrong_level},
        {"10.01.001", AccountLevel::SubAccount, msg::code_exists},
    };
    for (const auto& [code, level, expected] : cards) {
        // The check must come first and store nothing. After a successful insert the same question
        // would be answered with code_exists. Asking both shows that an insert sent without a
        // check is refused for the same reason.
        EXPECT_EQ(card(code, level).check_insert(), expected) << code;
        const ErrorCode inserted = card(code, level).insert();
        // A successful insert returns the new record's id, so it is reduced to ok before the
        // comparison. A failure is compared as it is.
        EXPECT_EQ(inserted.succeeded() ? ok : inserted, expected) << code;
    }

    // These are checked and never inserted, so the rows do not depend on one another. The first
    // letter decides: C and F are accepted, while another letter or a digit is not a party's code.
    for (const auto& [code, expected] : {std::pair<std::string_view, ErrorCode>{"C00002", ok},
                                         {"F00002", ok},
                                         {"X00002", msg::not_a_party_code},
                                         {"100002", msg::not_a_party_code},
                                         {"C00001", msg::code_exists}})
        EXPECT_EQ(party(code).check_insert(), expected) << code;
}

TEST_F(Accounts, ACardGoesToADetailLineOfTheBalanceSheet) {
    // The table holds A at level 1 and A.1.a.1 at level 4, so A is refused as a grouping. Z.9 is
    // not in the table at all and still passes: an unknown line is no reason for refusal.
    for (const auto& [line, expected] :
         {std::pair<std::string_view, ErrorCode>{"A.1.a.1", ok}, {"A", msg::eec_grouping_not_detail}, {"Z.9", ok}}) {
        // The card is only checked, so 10.01.002 stays free and can be used again for the next
        // line.
        auto sent = card("10.01.002", AccountLevel::SubAccount);
        sent.record.other_eec_grouping = Text<12>(line);
        EXPECT_EQ(sent.check_insert(), expected) << line;
    }
}

/// An import sends control account numbers that a window would not; they are kept within their range.
TEST_F(Accounts, ASummaryAccountOutOfRangeIsStoredAsTheFirst) {
    // Each row is the code, the number sent and the number kept. Customers have 1 to 5 and
    // suppliers 6 to 10. The range depends on the letter: 2 would do for a customer, but F00010
    // sends it and gets 6, the first of the suppliers' range.
    for (const auto& [code, sent, kept] : {std::tuple{"C00010", 0, 1},
                                           {"C00011", 6, 1},
                                           {"C00012", 5, 5},
                                           {"F00010", 2, 6},
                                           {"F00011", 11, 6},
                                           {"F00012", 10, 10}}) {
        auto request = party(code);
        request.record.summary_account = static_cast<std::int16_t>(sent);
        ASSERT_OK(request.insert());
        // The number is read back from the archive, since the request's own record would not prove
        // what was stored.
        EXPECT_EQ(stored<DBCFRecord>(PartyKey::by_code, code).second.summary_account, kept) << code;
    }
}

TEST_F(Accounts, TwoWorkstationsNumberingAutomaticallyGetTwoCodes) {
    OtherWorkstation other(database);
    // Both proposed C00001's successor from the same counter; the check does not refuse the proposal.
    auto here = party("C00002", db::automatic_party_code());
    // Both requests carry the same proposal, and both are checked before either is inserted. The
    // number is settled at the insert: the first keeps C00002, and the second, finding it used,
    // gets C00003 instead of an error.
    auto there = party("C00002", db::automatic_party_code());
    ASSERT_EQ(here.check_insert(), ok);
    ASSERT_EQ(other.run([&] { return there.check_insert(); }), ok);
    ASSERT_OK(here.insert());
    ASSERT_OK(other.run([&] { return there.insert(); }));
    EXPECT_EQ(here.record.code, "C00002");
    EXPECT_EQ(there.record.code, "C00003");

    // Checks use no number; the series skips the codes that were typed, and a supplier keeps its letter.
    for (const char* typed : {"C00004", "C00005"})
        ASSERT_OK(party(typed).insert());
    // If a check drew from the counter, these three would push the next insert beyond C00006.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(party("C00004", db::automatic_party_code()).check_insert(), ok);
    // C00004 was typed above and is taken, yet as a proposal it is not refused. After C00003 the
    // series would give 4 and then 5, both in use, so the customer gets C00006.
    auto next = party("C00004", db::automatic_party_code());
    ASSERT_OK(next.insert());
    EXPECT_EQ(next.record.code, "C00006");
    // The proposal is the letter alone. The number goes on from the customer's 6 to 7, so
    // customers and suppliers draw from one series here and differ only by their letter.
    auto supplier = party("F", db::automatic_party_code());
    ASSERT_OK(supplier.insert());
    EXPECT_EQ(supplier.record.code, "F00007");

    // An import keeps the codes that it sends.
    auto imported = party("C00042");
    // No automatic option was given, so 42 is stored although the series has only reached 7.
    ASSERT_OK(imported.insert());
    EXPECT_EQ(imported.record.code, "C00042");
}

TEST_F(Accounts, AutomaticNumbersBeyondFiveDigitsAreRefused) {
    // The counter holds the last number used: from 99998 the next insert gets 99999, the highest
    // that fits in five digits after the letter.
    ASSERT_OK(QRMUpdateULXX(99998, AutomaticCode::Customers));
    auto last = party("C", db::automatic_party_code());
    ASSERT_OK(last.insert());
    EXPECT_EQ(last.record.code, "C99999");
    // The check answers this too, so a window can learn before saving that no number is left. The
    // insert must refuse by itself as well, for a sender that skips the check.
    EXPECT_EQ(party("C", db::automatic_party_code()).check_insert(), msg::automatic_codes_exhausted);
    EXPECT_EQ(party("C", db::automatic_party_code()).insert(), msg::automatic_codes_exhausted);
    // A number that had wrapped round or lost its first digit would have been stored under this
    // code.
    EXPECT_FALSE(must(db::exists(PartyKey::by_code, "C00000")));
}

/// A posting while the customer's window is open raises its figures; the window's save of another field keeps them.
TEST_F(Accounts, FiguresPostedWhileTheWindowWasOpenSurviveItsSave) {
    db::Request<DBCFRecord> window;
    const auto [id, customer] = stored<DBCFRecord>(PartyKey::by_code, "C00001");
    // The window reads the customer before the posting below, so its own copy goes on holding the
    // figures as they were then.
    ASSERT_OK(window.load(id));

    DBCFRecord posted = customer;
    posted.totals[0].latest.debit = amount_of("100,00");
    posted.open_items_balance.first = amount_of("100,00");
    must(DNFromText(0, Rounding::Cut, "120", posted.fidelity_points));
    // The whole record is written straight to the archive, without going through the window's
    // request, as a posting from elsewhere would be.
    ASSERT_OK(db::put(posted, id));

    window.record.telephone = "0543 123456";
    // The window's record now has a new telephone and outdated figures. If the update wrote it
    // whole, the posted 100,00 and the 120 points would be lost.
    ASSERT_OK(window.update());
    const DBCFRecord saved = stored<DBCFRecord>(PartyKey::by_code, "C00001").second;
    EXPECT_EQ(saved.telephone, "0543 123456");
    EXPECT_EQ(amount_text(saved.totals[0].latest.debit), "100,00");
    EXPECT_EQ(amount_text(saved.open_items_balance.first), "100,00");
    EXPECT_EQ(DNToText(saved.fidelity_points), "120");
    // The stored balance is debit minus credit, whatever the sender had computed.
    EXPECT_EQ(amount_text(saved.totals[0].latest.balance), "100,00");
}

/// The window holds the customer locked: the debit its user corrects after Ctrl+Up is stored, while the credit and
/// the exposure that a posting raised meanwhile, which he left as he read them, keep what was posted.
TEST_F(Accounts, AFigureCorrectedInTheWindowIsStoredAndThoseLeftAloneKeepWhatWasPosted) {
    const RecordId id = stored<DBCFRecord>(PartyKey::by_code, "C00001").first;
    // Builds a raw request block, the form in which a window's messages reach the database. The
    // header has to state the record's length and count before the data are appended. A read
    // carries no record, so both are 0.
    const auto request = [id](RequestCode code, ByteView record = {}) {
        QRMLocalRequest header;
        QRMFillSimpleHeader(header, DBCFRecord::archive_code, code, id);
        header.master_length = static_cast<int>(record.size());
        header.master_count = record.empty() ? 0 : 1;
        QRMRequestRef made = QRMInitNewReq(header);
        must(QRMAppendData2Req(*made, record));
        return made;
    };
    // The lock is taken before the read and lasts until the end of the test, so the read, the
    // posting and the update all happen while it is held.
    const db::RecordLock lock(DBCFRecord::archive_code, id);
    const QRMRequestRef read = request(RequestCode::Read);
    ASSERT_OK(QRMProcessReq(*read));
    DBCFRecord shown;
    const ByteView master = QRMGetMasterPtr(*read);
    // The size is verified before the copy, because memcpy would otherwise read past the end of a
    // shorter answer.
    ASSERT_EQ(master.size(), sizeof shown);
    std::memcpy(&shown, master.data(), sizeof shown);

    // This posting falls between the window's read and its update. The copy in shown does not see
    // it and still has the old credit and exposure.
    must(db::modify<DBCFRecord>(id, [](DBCFRecord& posted) {
        posted.totals[0].latest.credit = amount_of("40,00");
        posted.open_items_balance.first = amount_of("40,00");
    }));
    // Only the debit and the telephone differ from what was read. The credit is sent back as it
    // was shown, and that must not be taken for a correction that undoes the posted 40,00.
    shown.totals[0].latest.debit = amount_of("250,00");
    shown.telephone = "0543 123456";
    ASSERT_OK(QRMProcessReq(*request(RequestCode::Update, bytes_of(shown))));

    const DBCFRecord saved = stored<DBCFRecord>(PartyKey::by_code, "C00001").second;
    EXPECT_EQ(amount_text(saved.totals[0].latest.debit), "250,00");
    EXPECT_EQ(amount_text(saved.totals[0].latest.credit), "40,00");
    // The balance is worked out from the merged figures, 250,00 - 40,00. Neither the window nor
    // the posting ever held this number.
    EXPECT_EQ(amount_text(saved.totals[0].latest.balance), "210,00");
    EXPECT_EQ(amount_text(saved.open_items_balance.first), "40,00");
    EXPECT_EQ(saved.telephone, "0543 123456");
}

TEST_F(Accounts, AChangedControlAccountTakesTheCustomersFiguresWithIt) {
    auto [id, customer] = stored<DBCFRecord>(PartyKey::by_code, "C00001");
    // The same 500,00 is put by hand on the customer and on its control account, the state that
    // postings would have left. The account must hold the customer's share for the move below to
    // bring it to nought.
    customer.totals[0].latest.debit = amount_of("500,00");
    customer.totals[0].latest.balance = amount_of("500,00");
    ASSERT_OK(db::put(customer, id));
    auto [first_id, first] = stored<DBSKRecord>(AccountKey::by_code, "03.01.001");
    first.totals[0].latest.debit = amount_of("500,00");
    first.totals[0].latest.balance = amount_of("500,00");
    ASSERT_OK(db::put(first, first_id));

    // No account at the third position: nothing moves.
    db::Request<DBCFRecord> window;
    ASSERT_OK(window.load(id));
    window.record.summary_account = 3;
    // The refusal must leave the stored record as it was. The window stays usable, and the same
    // request is sent again below with a valid number.
    EXPECT_EQ(window.update(), msg::no_control_account);
    EXPECT_EQ(stored<DBCFRecord>(PartyKey::by_code, "C00001").second.summary_account, 1);

    window.record.summary_account = 2;
    ASSERT_OK(window.update());
    const DBSKRecord from = stored<DBSKRecord>(AccountKey::by_code, "03.01.001").second;
    const DBSKRecord to = stored<DBSKRecord>(AccountKey::by_code, "03.01.002").second;
    // The customer's 500,00 is taken from the old account, 500,00 - 500,00, and added to the new
    // one, 0,00 + 500,00, in the debit and in the balance alike.
    EXPECT_EQ(amount_text(from.totals[0].latest.debit), "0,00");
    EXPECT_EQ(amount_text(from.totals[0].latest.balance), "0,00");
    EXPECT_EQ(amount_text(to.totals[0].latest.debit), "500,00");
    EXPECT_EQ(amount_text(to.totals[0].latest.balance), "500,00");
    EXPECT_EQ(stored<DBCFRecord>(PartyKey::by_code, "C00001").second.summary_account, 2);

    // The customer still has its 500,00 debit, so it may not be deleted, and the record must still
    // be there after the refusal.
    EXPECT_EQ(QRMDeleteArc(DBCFRecord::archive_code, id), msg::party_has_figures);
    EXPECT_TRUE(must(db::exists(PartyKey::by_code, "C00001")));
}

/// Another company that shares the customer keeps its own figures in its own control accounts, and they move too.
TEST_F(Accounts, AChangedControlAccountMovesTheFiguresOfEveryCompany) {
    ASSERT_EQ(add_company(), 2);
    ASSERT_OK(QRMClientSetCurrentAzienda(2));
    CompanyFixedData fixed;
    ASSERT_OK(db::read(fixed, 1));
    // Company 2 gets a copy of company 1's fixed data, so that its control accounts have the same
    // codes. Without them there would be no accounts there to move the figures between.
    ASSERT_OK(db::put(fixed, 2));
    auto [id, customer] = stored<DBCFRecord>(PartyKey::by_code, "C00001");
    customer.totals[0].latest.credit = amount_of("70,00");
    // This is written while company 2 is current, so the 70,00 belongs to that company's figures
    // of the shared customer.
    ASSERT_OK(db::put(customer, id));
    auto [first_id, first] = stored<DBSKRecord>(AccountKey::by_code, "03.01.001");
    first.totals[0].latest.credit = amount_of("70,00");
    ASSERT_OK(db::put(first, first_id));
    // The change is sent from company 1, where the customer has no figures. An update that looked
    // only at the current company would move nothing.
    ASSERT_OK(QRMClientSetCurrentAzienda(1));

    db::Request<DBCFRecord> window;
    ASSERT_OK(window.load(id));
    window.record.summary_account = 2;
    ASSERT_OK(window.update());
    // The figures of company 2 are moved as well, but the sender must find itself in the company
    // it was in before.
    EXPECT_EQ(db::current_company(), 1);
    ASSERT_OK(QRMClientSetCurrentAzienda(2));
    EXPECT_EQ(amount_text(stored<DBSKRecord>(AccountKey::by_code, "03.01.001").second.totals[0].latest.credit), "0,00");
    const DBSKRecord second = stored<DBSKRecord>(AccountKey::by_code, "03.01.002").second;
    EXPECT_EQ(amount_text(second.totals[0].latest.credit), "70,00");
    // The test never set a balance. It follows from debit minus credit, 0,00 - 70,00.
    EXPECT_EQ(amount_text(second.totals[0].latest.balance), "-70,00");
}

TEST_F(Accounts, APartyWithFiguresInAnotherCompanyIsNotDeleted) {
    ASSERT_EQ(add_company(), 2);
    ASSERT_OK(QRMClientSetCurrentAzienda(2));
    auto [id, customer] = stored<DBCFRecord>(PartyKey::by_code, "C00001");
    customer.totals[1].latest.credit = amount_of("10,00");
    ASSERT_OK(db::put(customer, id));
    ASSERT_OK(QRMClientSetCurrentAzienda(1));
    // Seen from company 1 the same place is empty. This makes sure that the refusal below can only
    // come from the other company's 10,00.
    EXPECT_TRUE(stored<DBCFRecord>(PartyKey::by_code, "C00001").second.totals[1].latest.credit.is_zero());
    EXPECT_EQ(QRMDeleteArc(DBCFRecord::archive_code, id), msg::party_has_figures);

    // Nor is an account that only the other company's fixed codes name.
    ASSERT_OK(card("10.01.002", AccountLevel::SubAccount).insert());
    CompanyFixedData fixed;
    ASSERT_OK(db::read(fixed, 2));
    fixed.transit_account = "10.01.002";
    ASSERT_OK(db::put(fixed, 2));
    const RecordId account = stored<DBSKRecord>(AccountKey::by_code, "10.01.002").first;
    EXPECT_EQ(QRMDeleteArc(DBSKRecord::archive_code, account), msg::account_in_fixed_codes);
}

TEST_F(Accounts, CardsThatOthersNeedAreNotDeleted) {
    auto [capital_id, capital] = stored<DBSKRecord>(AccountKey::by_code, "10.01.001");
    // One cent, carried forward and outside totals[0], is enough: the deletion must look through
    // the whole set of figures and not just the latest ones.
    capital.totals[1].carried_forward.credit = amount_of("0,01");
    ASSERT_OK(db::put(capital, capital_id));

    // Each card is held by a reason of its own. 03.01.002 has no figures and C00001 uses the first
    // control account, so only its place in the fixed data protects it.
    const struct {
        std::string_view code;
        ErrorCode expected;
    } cases[] = {{"10", msg::account_has_cards_below},
                 {"10.01", msg::account_has_cards_below},
                 {"10.01.001", msg::account_has_figures},
                 {"03.01.002", msg::account_in_fixed_codes},
                 {"12.01.001", msg::account_in_fixed_codes}};
    for (const auto& [code, expected] : cases) {
        const RecordId id = stored<DBSKRecord>(AccountKey::by_code, code).first;
        EXPECT_EQ(QRMDeleteArc(DBSKRecord::archive_code, id), expected) << code;
        EXPECT_TRUE(must(db::exists(AccountKey::by_code, Text<10>(code)))) << code;
    }

    // A group whose name only begins like another's code is free to go.
    ASSERT_OK(card("1", AccountLevel::Group).insert());
    EXPECT_OK(QRMDeleteArc(DBSKRecord::archive_code, stored<DBSKRecord>(AccountKey::by_code, "1").first));
    // In this test the customer has no figures, so nothing holds it back.
    const RecordId customer = stored<DBCFRecord>(PartyKey::by_code, "C00001").first;
    EXPECT_OK(QRMDeleteArc(DBCFRecord::archive_code, customer));
}

TEST_F(Accounts, ABranchThatACustomerNamesIsNotDeleted) {
    db::Request<DBBARecord> branch;
    branch.record.code = "B00001";
    branch.record.description = "Banca di Forlì";
    const RecordId branch_id = must(branch.insert());
    auto customer = party("C00002");
    customer.record.bank = "B00001";
    const RecordId customer_id = must(customer.insert());

    // The branch is refused as long as the customer names it and goes once the customer is
    // deleted, which shows that the reference was the only obstacle.
    EXPECT_EQ(QRMDeleteArc(DBBARecord::archive_code, branch_id), msg::bank_in_use);
    ASSERT_OK(QRMDeleteArc(DBCFRecord::archive_code, customer_id));
    EXPECT_OK(QRMDeleteArc(DBBARecord::archive_code, branch_id));
    EXPECT_FALSE(must(db::exists(BankKey::by_code, Text<6>("B00001"))));
}

TEST_F(Accounts, ABranchThatACompanyBankNamesIsNotDeleted) {
    db::Request<DBBARecord> branch;
    branch.record.code = "B00003";
    branch.record.description = "Cassa di Risparmio";
    const RecordId branch_id = must(branch.insert());
    db::Request<DBBZRecord> account;
    account.record.code = "BZ0001";
    account.record.branch = "B00003";
    account.record.account_number = "000000012345";
    const RecordId account_id = must(account.insert());

    // The reason differs from the one given for a customer, so the user learns which archive to
    // look in.
    EXPECT_EQ(QRMDeleteArc(DBBARecord::archive_code, branch_id), msg::bank_in_company_account);
    EXPECT_TRUE(must(db::exists(BankKey::by_code, Text<6>("B00003"))));
    ASSERT_OK(QRMDeleteArc(DBBZRecord::archive_code, account_id));
    EXPECT_OK(QRMDeleteArc(DBBARecord::archive_code, branch_id));
}

/// A customer whose bank field is blank would seem to name it.
TEST_F(Accounts, ABankWithoutACodeIsRefused) {
    db::Request<DBBARecord> branch;
    branch.record.description = "Banca senza codice";
    EXPECT_EQ(branch.insert(), msg::bank_code_missing);
    db::Request<DBBZRecord> account;
    account.record.description = "Conto senza codice";
    EXPECT_EQ(account.insert(), msg::bank_code_missing);
    // Neither refused insert may have left a record, so the two counts together must be 0.
    EXPECT_EQ(db::count(DBBARecord::archive_code).value() + db::count(DBBZRecord::archive_code).value(), 0);
}

TEST_F(Accounts, PayeesBeginWithPAndNameOnlyASupplier) {
    // A blank supplier is allowed. F00001 is accepted although the chart has no such supplier, so
    // the check looks at the kind of code and not for the record. C00001 and 03 are refused
    // because they are a customer's code and an account's.
    for (const auto& [code, supplier, expected] :
         {std::tuple<std::string_view, std::string_view, ErrorCode>{"P00001", "", ok},
          {"P00002", "F00001", ok},
          {"F00003", "", msg::not_a_payee_code},
          {"P00004", "C00001", msg::payee_not_linked_to_supplier},
          {"P00005", "03", msg::payee_not_linked_to_supplier}}) {
        db::Request<DBPERecord> payee;
        payee.record.code = Text<6>(code);
        payee.record.supplier = Text<6>(supplier);
        EXPECT_EQ(payee.check_insert(), expected) << code;
    }
}

TEST(PresetChart, EveryCardPassesTheChecksAndEveryKindOfGroupIsThere) {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    // The preset is loaded as a database of its own, without the fixture's chart, so the cards met
    // below are those of the template.
    const TestDatabase database(text);
    std::set<AccountNature> natures;
    db::Scan<DBSKRecord> cards(AccountKey::by_code);
    for (const DBSKRecord& found : cards) {
        db::Request<DBSKRecord> request;
        ASSERT_OK(request.load(cards.id()));
        // The stored card is checked as an update of itself, since an insert would be refused for
        // its own code.
        EXPECT_EQ(request.check_update(), ok) << found.code.view();
        if (found.level == AccountLevel::Group)
            natures.insert(found.nature);
    }
    // A scan that fails would also end the loop, and the cards it never reached would go unnoticed
    // without this.
    ASSERT_OK(cards.status());
    // The set drops repeated natures, so six means six different ones among the groups. Cards at
    // lower levels are not counted.
    EXPECT_EQ(natures.size(), 6u);
}

} // namespace
