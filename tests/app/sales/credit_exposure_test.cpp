// The reports of the credit: the customers whose residual credit is below zero by more than a threshold, with what
// makes up their exposure, and the orders and documents over credit waiting for an authorisation or given one.
#include "app/sales/lots_credit/lots_credit.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbef.h"
#include "records/ledger/dbpa.h"
#include "records/orders/dbor.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcc.h"
#include "tests/app/sales/lot_report_fixture.h"

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;

// Stores customers, their open items, bills, documents and an order in a preset archive, prints
// the two credit reports to a text file and looks for lines and fields in it. The fixture stores
// everything once for each test, before its body; print then runs a report inside the program and
// gives back its lines split into fields. The records carry amounts that tell them apart, so a
// test finds a record by its figure.
AmountPair euros(const Amount& amount) { return {{}, amount}; }

// Stores the record and then writes it again with its own number in the head, since the number is
// known only after the append. The record is taken by value: the caller's copy keeps a zero number
// and can be changed and stored again as another record, as store does with the items, bills and
// documents.
template <class Record>
RecordId numbered(Record made) {
    const RecordId id = must(db::append(made));
    made.head.number = id;
    must(db::put(made, id));
    return id;
}

// Both tests start from the same records, as the test framework makes a new fixture for each.
class CreditProgram : public testing::Test {
protected:
    CreditProgram() {
        start_on_preset_archive(driver);
        // The records are stored from within the running program, after the preset archive has
        // been opened for it.
        driver.call([] { store(); });
    }

    /// C00001: credit 1.000,00, open items 700,00, bills 200,00 and a delivery note of 150,00 to invoice; C00002
    /// exactly at its credit; a supplier beyond its credit, which the list never reaches.
    static void store() {
        // The delivery note below names this causal, and the copies made from it keep the name.
        TBCCRecord causal{};
        causal.code = "FVD";
        causal.type = CausalType::CustomerInvoice;
        must(db::append(causal));
        DBCFRecord over{};
        over.code = "C00001";
        over.name = Text<40>("Ferramenta Alfa");
        // The residual credit is the limit less the three figures: 1000 - 700 - 200 - 150 = -50.
        over.credit_limit = euros(1000_dec);
        over.open_items_balance = euros(700_dec);
        over.bills_falling_due = euros(200_dec);
        over.to_be_invoiced = euros(150_dec);
        must(db::append(over));
        DBCFRecord within = over;
        within.code = "C00002";
        // 700, 200 and 100 make exactly 1000: a residual of zero, which is the edge between listed
        // and not listed.
        within.to_be_invoiced = euros(100_dec);
        must(db::append(within));
        // Has the same -50 as C00001, so nothing but its being a supplier can keep it out of the
        // list.
        DBCFRecord supplier = over;
        supplier.code = "F00001";
        must(db::append(supplier));

        // The records from here on are the detail behind the figures of C00001. Those that count
        // add up to them: an item of 700, a bill of 200 and a note of 150. If one side changes,
        // the other has to follow.
        DBPARecord item{};
        item.party = "C00001";
        item.document_number = Text<10>("71");
        item.balance = euros(700_dec);
        numbered(item);
        item.document_number = Text<10>("72");
        item.balance = {};
        numbered(item); // settled: no exposure
        DBEFRecord bill{};
        bill.customer = "C00001";
        bill.amount = euros(200_dec);
        numbered(bill);
        bill.amount = euros(333_dec);
        // A paid bill is no longer exposure. Its 333 occurs nowhere else, so it would be seen if
        // it were printed.
        bill.state = BillState::Paid;
        numbered(bill);

        // The note counts because it is definitive, is to be invoiced and has no invoice number
        // yet. Each of the two copies below breaks one of these conditions and has an amount of
        // its own.
        DBDFRecord note{};
        note.kind = DocumentKind::DeliveryNote;
        note.number = 81;
        note.date = DTDayFromYMD(2026, 3, 2);
        note.customer = "C00001";
        note.name = Text<40>("Ferramenta Alfa");
        note.flags = DocumentFlags::Definitive;
        note.to_invoice = YesNo::Yes;
        note.accounting_causal = "FVD";
        note.total = euros(150_dec);
        numbered(note);
        DBDFRecord invoiced = note;
        invoiced.number = 82;
        // The invoice number alone takes this copy out of what is still to be invoiced.
        invoiced.invoice_number = 5;
        invoiced.total = euros(444_dec);
        numbered(invoiced);
        DBDFRecord draft = note;
        draft.number = 83;
        // Clearing the flags takes away Definitive, which makes it a draft.
        draft.flags = DocumentFlags{};
        draft.total = euros(555_dec);
        numbered(draft);

        // What waits for an authorisation: an order and a document of C00001; one given it.
        DBORRecord order{};
        order.progressive = 12;
        order.date = DTDayFromYMD(2026, 3, 5);
        order.customer = "C00001";
        // The state stored on the order or document is what the second report selects by.
        order.credit_state = OrderCreditState::OverCredit;
        order.total = euros(90_dec);
        numbered(order);
        DBDFRecord waiting{};
        waiting.kind = DocumentKind::Invoice;
        waiting.number = 91;
        waiting.date = DTDayFromYMD(2026, 3, 6);
        waiting.customer = "C00001";
        waiting.credit_state = OrderCreditState::OverCredit;
        waiting.total = euros(91_dec);
        numbered(waiting);
        DBDFRecord authorised = waiting;
        authorised.number = 92;
        // Chosen is the state that the report takes as authorised.
        authorised.credit_state = OrderCreditState::Chosen;
        authorised.total = euros(92_dec);
        numbered(authorised);
        DBDFRecord stray = waiting;
        stray.number = 93;
        // No customer record is stored for this code, so the residual credit can't be looked up
        // for this document.
        stray.customer = "C00009";
        stray.total = euros(93_dec);
        numbered(stray); // of a customer that is missing
    }

    // Runs a report that is given the path of the text file and returns its lines as trimmed
    // fields. The outcome starts as Refused, so a report that did not get to its end fails the
    // check. A test that prints more than once uses the same path again, which works because the
    // text is read before the next report runs.
    template <class Run>
    std::vector<std::vector<std::string>> print(Run run) {
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = run(file().string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return split_trimmed_tab_separated(read_file(file()));
    }

    std::filesystem::path file() const { return report_folder() / "fido.txt"; }

    // A member is made before the constructor's body runs, so the driver is ready when the archive
    // is set up there.
    Driver driver{moxal_main_proc};
};

TEST_F(CreditProgram, ACustomerBeyondItsCreditIsListedWithItsExposure) {
    const auto lines =
        print([](const std::string& to) { return list_customers_over_credit({.exposure_detail = true}, {}, to); });
    ASSERT_EQ(lines_with(lines, "C00001").size(), 1U);
    // Looks for the figures anywhere in the line, in whatever order the columns stand.
    EXPECT_THAT(lines_with(lines, "C00001")[0], IsSupersetOf({"1.000,00", "700,00", "200,00", "150,00", "-50,00"}));
    EXPECT_TRUE(lines_with(lines, "C00002").empty()) << "exactly at its credit";
    EXPECT_TRUE(lines_with(lines, "F00001").empty()) << "suppliers are not listed";
    // Under it its open item, its bill and its delivery note: not the settled item, the paid bill, the invoiced note
    // nor the draft.
    const auto at = std::ranges::find(lines, lines_with(lines, "C00001")[0]);
    // The customer's line and three lines of detail, counted to the end of the report: one more
    // record in the detail, or another customer after it, would change the 4.
    ASSERT_EQ(std::distance(at, lines.end()), 4);
    // A full match here, so the empty columns count too.
    EXPECT_THAT(at[1], ElementsAre("71", "", "", "", "700,00"));
    EXPECT_THAT(at[2], Contains("200,00"));
    EXPECT_THAT(at[3], ElementsAre("81", "02/03/2026", "Ferramenta Alfa", "150,00"));

    // The residual must be below zero by more than the threshold. -50 against 50 is the edge, and
    // it is left out.
    const auto beyond_threshold =
        print([](const std::string& to) { return list_customers_over_credit({.threshold = euros(50_dec)}, {}, to); });
    EXPECT_TRUE(lines_with(beyond_threshold, "C00001").empty()) << "50,00 short is not beyond 50,00";
}

TEST_F(CreditProgram, TheDocumentsToAuthoriseAreTheOverCreditOnesOrThoseAuthorised) {
    (void)driver.take_beeps();
    // Just the kind is given; the other settings keep their defaults, which list what is waiting
    // and not what has been authorised.
    const auto waiting = print(
        [](const std::string& to) { return list_documents_to_authorise({.kind = AuthorisationKind::Both}, {}, to); });
    EXPECT_TRUE(lines_with(waiting, "93,00").empty());
    EXPECT_EQ(driver.take_beeps(), 1) << "the document of a missing customer is left out with a beep";
    EXPECT_EQ(lines_with(waiting, "90,00").size(), 1U) << "the order";
    EXPECT_EQ(lines_with(waiting, "91,00").size(), 1U);
    EXPECT_TRUE(lines_with(waiting, "92,00").empty());
    // The figure belongs to the customer, 1000 - 1050, and not to the document, whose total is 91.
    EXPECT_THAT(lines_with(waiting, "91,00")[0], Contains("-50,00")) << "with the residual credit";

    // The two choices are separate settings, so waiting has to be turned off for the authorised
    // ones to come alone.
    const auto authorised = print([](const std::string& to) {
        return list_documents_to_authorise({.waiting = false, .authorised = true}, {}, to);
    });
    EXPECT_TRUE(lines_with(authorised, "91,00").empty());
    EXPECT_EQ(lines_with(authorised, "92,00").size(), 1U);
    EXPECT_TRUE(lines_with(authorised, "90,00").empty()) << "documents alone";

    // The waiting invoice is of 6 March, one day before the start of the range.
    const auto by_date = print([](const std::string& to) {
        return list_documents_to_authorise({.from_date = DTDayFromYMD(2026, 3, 7)}, {}, to);
    });
    EXPECT_TRUE(lines_with(by_date, "91,00").empty());
}

} // namespace
