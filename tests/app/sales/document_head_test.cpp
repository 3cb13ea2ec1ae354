// What the head of a fiscal document decides from its values: the number a type would give, the date it may have,
// the customer's credit, who carries the goods, how an order differs from the head and the rows that name it.
#include "app/sales/documents/document_head_rules.h"
#include "framework/runtime/dates.h"
#include "resources/sales/document_head.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

// Takes day, month, year, the reverse of the order that DTDayFromYMD wants.
DayNumber day(int d, int m, int y) { return DTDayFromYMD(y, m, d); }
// Fills the second half of the pair, the euro one, and leaves the first at zero. The argument is
// in cents: 100000 is 1000.00.
AmountPair euro(std::int64_t cents) { return {{}, Amount::from_units(cents, 2)}; }

TBTDRecord type(DocumentKind kind, std::int32_t last, std::int32_t last_previous = 0) {
    TBTDRecord record;
    record.kind = kind;
    record.last_number = last;
    record.last_number_previous_year = last_previous;
    return record;
}

// A counter of -1 sends the question to the type passed second. The number shown is the last one
// plus one, from the counter of the year asked for: 41 gives 42 and 7 gives 8 for a type with its
// own counters, 99 gives 100 and 12 gives 13 through the shared one.
TEST(DocumentNumberPreview, OwnOrSharedCounterOfTheYear) {
    const TBTDRecord own = type(DocumentKind::Invoice, 41, 7);
    const TBTDRecord shared = type(DocumentKind::CreditNote, -1, -1);
    const TBTDRecord invoices = type(DocumentKind::Invoice, 99, 12);
    EXPECT_EQ(next_document_number(own, nullptr, FiscalYear::Current), 42);
    EXPECT_EQ(next_document_number(own, nullptr, FiscalYear::Previous), 8);
    EXPECT_EQ(next_document_number(shared, &invoices, FiscalYear::Current), 100);
    EXPECT_EQ(next_document_number(shared, &invoices, FiscalYear::Previous), 13);
    // The type it shares is missing, or shares in turn: no number to show.
    EXPECT_EQ(next_document_number(shared, nullptr, FiscalYear::Current), 0);
    EXPECT_EQ(next_document_number(shared, &shared, FiscalYear::Current), 0);
    EXPECT_EQ(default_numbering_type(DocumentKind::DeliveryNote), Text<2>("01"));
    EXPECT_EQ(default_numbering_type(DocumentKind::CreditNote), Text<2>("02"));
}

// The last date itself is accepted and the day before it refused; a blank date passes. Each year
// is compared with its own last date, so 1 March 2026 passes for the previous year, whose last is
// 20 December 2025, though it lies before the current year's 15 March.
TEST(DocumentNumberPreview, DateNotBeforeTheLastNumbered) {
    TBTDRecord record = type(DocumentKind::Invoice, 5);
    record.last_date = day(15, 3, 2026);
    record.last_date_previous_year = day(20, 12, 2025);
    EXPECT_EQ(check_document_date(record, day(15, 3, 2026), FiscalYear::Current), ok);
    EXPECT_EQ(check_document_date(record, day(14, 3, 2026), FiscalYear::Current), msg::date_before_last_number);
    EXPECT_EQ(check_document_date(record, DayNumber{}, FiscalYear::Current), ok);
    EXPECT_EQ(check_document_date(record, day(19, 12, 2025), FiscalYear::Previous), msg::date_before_last_number);
    EXPECT_EQ(check_document_date(record, day(1, 3, 2026), FiscalYear::Previous), ok);
}

TEST(DocumentCredit, LineLessExposureAndTotal) {
    const CompanyRules rules = euro_rules();
    DBCFRecord customer;
    customer.credit_limit = euro(100000);
    customer.open_items_balance = euro(30000);
    customer.bills_falling_due = euro(20000);
    customer.to_be_invoiced = euro(10000);
    customer.reliability = Reliability::Normal;
    struct Case {
        OrderCreditState current;
        std::int64_t total;
        bool has_customer;
        Reliability reliability;
        OrderCreditState expected;
    };
    const Case cases[] = {
        {OrderCreditState::None, 40000, true, Reliability::Normal, OrderCreditState::WithinCredit},
        {OrderCreditState::WithinCredit, 40001, true, Reliability::Normal, OrderCreditState::OverCredit},
        {OrderCreditState::OverCredit, 100, true, Reliability::NoCredit, OrderCreditState::OverCredit},
        {OrderCreditState::OverCredit, 999999, false, Reliability::Normal, OrderCreditState::WithinCredit},
        // Accepted by hand: it stays whatever the figures.
        {OrderCreditState::Chosen, 999999, true, Reliability::NoCredit, OrderCreditState::Chosen},
    };
    for (const Case& test : cases) {
        // The cases share one customer, so its reliability is set again for each of them.
        customer.reliability = test.reliability;
        EXPECT_EQ(
            compute_credit_state(rules, test.current, test.has_customer ? &customer : nullptr, euro(test.total), true),
            test.expected)
            << test.total;
    }
    // The first currency's half is the one that counts when the company works in it.
    customer.reliability = Reliability::Normal;
    // With false as the last argument the first halves are compared. euro() leaves those at zero,
    // so the 9999.99 in the second half does not count.
    EXPECT_EQ(compute_credit_state(rules, OrderCreditState::None, &customer, euro(999999), false),
              OrderCreditState::WithinCredit);
}

// The first mark is taken and the same mark again changes nothing, while a different one is
// refused and leaves the current transport in force. Emptying a mark that is not the current one
// is no conflict. The transport goes back to None when the current mark is emptied and the area is
// left blank.
TEST(DocumentTransport, MarksAndCarriersExcludeEachOther) {
    struct Case {
        TransportBy current;
        TransportBy mark;
        bool typed_blank;
        bool area_blank;
        TransportBy by;
        ErrorCode answer;
    };
    const Case cases[] = {
        {TransportBy::None, TransportBy::Sender, false, false, TransportBy::Sender, ok},
        {TransportBy::Sender, TransportBy::Sender, false, false, TransportBy::Sender, ok},
        {TransportBy::Recipient, TransportBy::Sender, false, false, TransportBy::Recipient,
         msg::transport_marks_conflict},
        {TransportBy::Sender, TransportBy::Carrier, false, false, TransportBy::Sender, msg::transport_marks_conflict},
        {TransportBy::None, TransportBy::Carrier, false, false, TransportBy::Carrier, ok},
        // Emptied while another mark stays: the transport stays with that one.
        {TransportBy::Carrier, TransportBy::Sender, true, false, TransportBy::Carrier, ok},
        {TransportBy::Carrier, TransportBy::Carrier, true, true, TransportBy::None, ok},
    };
    for (const Case& test : cases) {
        const TransportAnswer answer = transport_after_mark(test.current, test.mark, test.typed_blank, test.area_blank);
        // Checked for refusals too: the answer still carries the transport that stays.
        EXPECT_EQ(answer.by, test.by);
        EXPECT_EQ(answer.answer, test.answer);
    }
}

// An order that groups with others and agrees with the head gives an empty list.
TEST(OrderIntoDocument, DifferencesOfTheHead) {
    DBORRecord order;
    order.customer = "C00001";
    order.payment_term = "RB30";
    order.agent = "AG01";
    order.transport_by = TransportBy::Sender;
    order.groups_orders = YesNo::Yes;
    DBDFRecord head;
    head.customer = "C00001";
    head.payment_term = "RB30";
    head.agent = "AG01";
    EXPECT_TRUE(order_head_differences(head, {.sender = true}, order).empty());

    head.payment_term = "RD60";
    order.groups_orders = YesNo::No;
    // Three changes give four codes. The transport counts twice, because the order has the
    // sender's mark without the recipient's and the head the reverse.
    EXPECT_THAT(order_head_differences(head, {.recipient = true}, order),
                ElementsAre("ORPG"_cc, "ORCM"_cc, "ORCM"_cc, "ORGO"_cc));
}

TEST(OrderIntoDocument, ReferenceRows) {
    DBORRecord order;
    order.head.number = 123;
    order.progressive = 45;
    order.date = day(2, 3, 2026);
    using enum OrderReferenceFlags;
    // Without Enabled the other flags give no text at all.
    EXPECT_TRUE(order_reference_texts(InternalNumber | OrderDate, order).empty());
    EXPECT_THAT(order_reference_texts(Enabled, order), ElementsAre("Ordine"));
    EXPECT_THAT(order_reference_texts(Enabled | ProgressiveNumber | OrderDate, order),
                ElementsAre("Ordine Nr.45 del 02/03/26"));
    // Longer than 17 characters before the date: the date goes on a row of its own.
    order.head.number = 1234567;
    // "Ordine Nr.1234567/45" has 20 characters, so the date moves down and keeps its leading
    // blank. " del 02/03/26" has 13, so a first part of 17 still makes a row of 30.
    EXPECT_THAT(order_reference_texts(Enabled | InternalNumber | ProgressiveNumber | OrderDate, order),
                ElementsAre("Ordine Nr.1234567/45", " del 02/03/26"));
    order.reference = Text<40>(std::string(23, 'R'));
    EXPECT_THAT(order_reference_texts(Enabled | CustomerReference, order),
                ElementsAre("Ordine", "Vs Rif " + std::string(23, 'R')));
    // "Vs Rif " and 23 characters make 30. With 24 the prefix is dropped, and the row is the whole
    // field of 40 with its 16 trailing blanks.
    order.reference = Text<40>(std::string(24, 'R'));
    EXPECT_THAT(order_reference_texts(Enabled | CustomerReference, order),
                ElementsAre("Ordine", std::string(24, 'R') + std::string(16, ' ')));
}

} // namespace
