#include "framework/runtime/dates.h"
#include "records/rules/batch_fulfilment.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <map>
#include <string>
#include <vector>

namespace {

Quantity pieces(int count) { return Quantity::from_units(count, 0); }

DayNumber march(int day) { return DTDayFromYMD(2026, 3, day); }

DBORRecord order(std::int32_t number, std::string_view customer = "C00001", DayNumber date = march(1)) {
    DBORRecord head{};
    head.head.number = number;
    head.progressive = number;
    head.customer = Text<6>(customer);
    head.date = date;
    head.state = OrderStateFlags::Confirmed;
    head.fulfilment_kind = 2;
    head.proposed_document_type = Text<2>("BC");
    head.groups_orders = YesNo::Yes;
    return head;
}

TEST(BatchFulfilment, WhichOrdersAreDue) {
    BatchSelection bounds;
    bounds.from_number = 5;
    bounds.to_number = 20;
    bounds.from_date = march(1);
    bounds.to_date = march(31);
    bounds.from_customer = Text<6>("C00001");
    bounds.to_customer = Text<6>("C00005");
    const BatchGeneration printing;
    struct Case {
        const char* name;
        std::function<void(DBORRecord&, BatchSelection&, BatchGeneration&)> change;
        bool selected;
    };
    const std::vector<Case> cases = {
        {"within every bound", [](auto&, auto&, auto&) {}, true},
        {"a number below the first one, dated within the dates", [](auto& o, auto&, auto&) { o.head.number = 4; },
         false},
        {"a number above the last one", [](auto& o, auto&, auto&) { o.head.number = 21; }, false},
        {"no last number bounds nothing", [](auto& o, auto& s, auto&) { o.head.number = 900, s.to_number = 0; }, true},
        {"dated after the last day", [](auto& o, auto&, auto&) { o.date = march(31) + 1; }, false},
        {"a customer after the last one", [](auto& o, auto&, auto&) { o.customer = Text<6>("C00006"); }, false},
        {"not confirmed", [](auto& o, auto&, auto&) { o.state = OrderStateFlags::None; }, false},
        {"fulfilled", [](auto& o, auto&, auto&) { o.state = OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled; },
         false},
        {"generating documents from an order fulfilled into movements",
         [](auto& o, auto&, auto& g) { o.fulfilment_kind = 1, g.generating = true; }, false},
        {"only printing, any kind goes", [](auto& o, auto&, auto&) { o.fulfilment_kind = 1; }, true},
        {"generating movements from one of movements",
         [](auto& o, auto&, auto& g) { o.fulfilment_kind = 1, g.generating = true, g.target = BatchTarget::Movement; },
         true},
        {"only a type the order does not propose",
         [](auto&, auto&, auto& g) { g.generating = true, g.document_type = Text<2>("FI"); }, false},
        {"only the type the order proposes",
         [](auto&, auto&, auto& g) { g.generating = true, g.document_type = Text<2>("BC"); }, true},
        {"the carrier of the order window",
         [](auto& o, auto& s, auto&) { o.carrier_1 = Text<2>("V1"), s.carrier = Text<2>("V1"); }, true},
        {"the carrier the imports store",
         [](auto& o, auto& s, auto&) { o.imported_carrier = Text<2>("V1"), s.carrier = Text<2>("V1"); }, true},
        {"another carrier", [](auto& o, auto& s, auto&) { o.carrier_1 = Text<2>("V2"), s.carrier = Text<2>("V1"); },
         false},
    };
    for (const Case& c : cases) {
        DBORRecord head = order(10, "C00003", march(10));
        BatchSelection selection = bounds;
        BatchGeneration generation = printing;
        c.change(head, selection, generation);
        EXPECT_EQ(batch_order_selected(selection, generation, head), c.selected) << c.name;
    }
}

DBRORow row(int ordered, int delivered, int dropped, OrderRowFlags flags, DayNumber due = march(1)) {
    DBRORow stored{};
    stored.head.number = 1;
    stored.article = Text<16>("VITE");
    stored.quantity = pieces(ordered);
    stored.delivered = pieces(delivered);
    stored.not_deliverable = pieces(dropped);
    stored.flags = flags;
    stored.expected_delivery = due;
    return stored;
}

TEST(BatchFulfilment, WhichRowsAreDueAndForHowMuch) {
    const CompanyRules rules = euro_rules();
    const OrderRowFlags counted = OrderRowFlags::Counted;
    const auto kept_at_zero = counted | static_cast<OrderRowFlags>(0x8);
    BatchSelection selection;
    selection.to_date = march(5);
    struct Case {
        const char* name;
        DBRORow row;
        int expected; ///< -1: not due
    };
    const std::vector<Case> cases = {
        {"ordered less delivered less given up", row(10, 3, 2, counted), 5},
        {"not counted in the committed quantity", row(10, 0, 0, OrderRowFlags::None), -1},
        {"fulfilled", row(10, 0, 0, counted | OrderRowFlags::Fulfilled), -1},
        {"a zero quantity without the mark", row(0, 0, 0, counted), -1},
        {"a zero quantity with the mark is kept", row(0, 0, 0, kept_at_zero), 0},
        {"due after the last day", row(10, 0, 0, counted, march(6)), -1},
        {"more delivered than ordered delivers nothing", row(4, 6, 0, counted), 0},
    };
    for (const Case& c : cases) {
        const std::optional<Quantity> due = batch_row_to_deliver(rules, selection, c.row);
        EXPECT_EQ(due ? DNToInteger(*due) : -1, c.expected) << c.name;
    }
}

TEST(BatchFulfilment, ARowIsWorthItsNetPriceTimesWhatIsDeliveredNow) {
    const CompanyRules rules = euro_rules();
    DBRORow stored = row(10, 0, 0, OrderRowFlags::Counted);
    stored.net_unit_price = AmountPair{2_dec, 2_dec};
    const AmountPair value = batch_row_value(rules, stored, pieces(3)).value();
    EXPECT_EQ(DNToInteger(value.first), 6);
    stored.net_unit_price = AmountPair{-2_dec, -2_dec};
    EXPECT_TRUE(batch_row_value(rules, stored, pieces(3)).value().first.is_zero()) << "never negative";
}

BatchEntry entry(std::int32_t order, std::int16_t row, std::int32_t article, int quantity, DayNumber due,
                 std::string_view title = "01", bool whole_only = false) {
    BatchEntry made;
    made.order = order;
    made.row = row;
    made.article = article;
    made.quantity = pieces(quantity);
    made.delivery = due;
    made.title = Text<2>(title);
    made.warehouse = Text<2>("01");
    made.whole_only = whole_only;
    return made;
}

/// Each entry as "order/row=quantity", with "x" for one left without delivery, in the order of order and row.
std::string shown(std::vector<BatchEntry> entries) {
    std::ranges::sort(entries, {}, [](const BatchEntry& e) { return std::pair{e.order, e.row}; });
    std::string text;
    for (const BatchEntry& e : entries)
        text += std::to_string(e.order) + "/" + std::to_string(e.row) + "=" +
                (e.state == BatchState::NotDeliverable ? "x" : std::to_string(DNToInteger(e.quantity))) + " ";
    return text;
}

TEST(BatchFulfilment, TheStockGoesToEarlierDeliveriesFirst) {
    const CompanyRules rules = euro_rules();
    // Article 1 has 8 in title 01 and 4 in title 02; article 2 is not managed in the warehouse.
    std::map<std::string, int> asked;
    const BatchStockLookup stock = [&](const BatchEntry& e) -> std::optional<Quantity> {
        ++asked[std::to_string(e.article) + std::string(batch_stock_title(e.title).trimmed())];
        if (e.article == 2)
            return std::nullopt;
        return pieces(batch_stock_title(e.title) == "02" ? 4 : 8);
    };
    struct Case {
        const char* name;
        std::vector<BatchEntry> entries;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the later order gets what is left",
         {entry(2, 1, 1, 5, march(5)), entry(1, 1, 1, 5, march(1))},
         "1/1=5 2/1=3 "},
        {"an order refusing partial delivery gets nothing and takes nothing",
         {entry(1, 1, 1, 5, march(1)), entry(2, 1, 1, 5, march(5), "01", true), entry(3, 1, 1, 5, march(9))},
         "1/1=5 2/1=x 3/1=3 "},
        {"refusing partial delivery, it goes whole when all its rows fit",
         {entry(1, 1, 1, 3, march(1), "01", true), entry(1, 2, 1, 5, march(7), "01", true),
          entry(2, 1, 1, 5, march(5))},
         "1/1=3 1/2=5 2/1=x "},
        {"one row short stops the whole order",
         {entry(1, 1, 1, 3, march(1), "01", true), entry(1, 2, 1, 9, march(7), "01", true),
          entry(2, 1, 1, 5, march(5))},
         "1/1=x 1/2=x 2/1=5 "},
        {"each title has its own stock; a blank title is 01",
         {entry(1, 1, 1, 6, march(1), "02"), entry(2, 1, 1, 6, march(2), "  "), entry(3, 1, 1, 6, march(3), "01")},
         "1/1=4 2/1=6 3/1=2 "},
        {"an article not managed is not limited; a text row neither",
         {entry(1, 1, 2, 50, march(1)), entry(1, 2, -1, 0, march(1))},
         "1/1=50 1/2=0 "},
    };
    for (const Case& c : cases) {
        asked.clear();
        std::vector<BatchEntry> entries = c.entries;
        allocate_batch_stock(rules, entries, stock);
        EXPECT_EQ(shown(entries), c.expected) << c.name;
        for (const auto& [key, times] : asked)
            EXPECT_EQ(times, 1) << c.name << ": the stock of " << key << " read once";
    }
}

TEST(BatchFulfilment, AnArticlesStockIsItsTitlesInTheYear) {
    DBMGRecord article{};
    article.stock[0].latest.in_deposit[0] = pieces(7);
    article.stock[1].latest.in_deposit[0] = pieces(3);
    article.stock[0].latest.in_deposit[1] = pieces(9);
    EXPECT_EQ(DNToInteger(article_title_stock(article, 0, Text<2>("  "))), 7) << "blank is 01";
    EXPECT_EQ(DNToInteger(article_title_stock(article, 1, Text<2>("01"))), 3) << "the previous year";
    EXPECT_EQ(DNToInteger(article_title_stock(article, 0, Text<2>("02"))), 9);
}

TEST(BatchFulfilment, OrdersShareADocumentOnlyOnEqualTerms) {
    struct Case {
        const char* name;
        std::function<void(DBORRecord&)> change;
        bool bank_matters;
        bool grouped;
    };
    const std::vector<Case> cases = {
        {"equal terms", [](DBORRecord&) {}, false, true},
        {"discount 10 and 10+5", [](DBORRecord& o) { o.global_discount = Text<12>("10+5"); }, false, false},
        {"another proposed document type", [](DBORRecord& o) { o.proposed_document_type = Text<2>("FI"); }, false,
         false},
        {"an agent that only starts alike", [](DBORRecord& o) { o.agent = Text<4>("AG12"); }, false, false},
        {"a payment that only starts alike", [](DBORRecord& o) { o.payment_term = Text<8>("RB30GG60"); }, false, false},
        {"another customer", [](DBORRecord& o) { o.customer = Text<6>("C00002"); }, false, false},
        {"grouping not allowed", [](DBORRecord& o) { o.groups_orders = YesNo::No; }, false, false},
        {"another currency", [](DBORRecord& o) { o.currency = Text<2>("US"); }, false, false},
        {"another exit title", [](DBORRecord& o) { o.exit_deposit = Text<2>("02"); }, false, false},
        {"another destination town", [](DBORRecord& o) { o.destination_town = Text<40>("Lodi"); }, false, false},
        {"another bank, paid otherwise", [](DBORRecord& o) { o.customer_bank = Text<6>("B2"); }, false, true},
        {"another bank, paid through a bank", [](DBORRecord& o) { o.customer_bank = Text<6>("B2"); }, true, false},
        {"another carrier text, not by carrier", [](DBORRecord& o) { o.carrier = Text<50>("Rossi"); }, false, true},
    };
    for (const Case& c : cases) {
        DBORRecord previous = order(1);
        previous.global_discount = Text<12>("10");
        previous.agent = Text<4>("AG1");
        previous.payment_term = Text<8>("RB30");
        previous.customer_bank = Text<6>("B1");
        DBORRecord next = previous;
        next.head.number = 2;
        c.change(next);
        EXPECT_EQ(can_group_batch_orders(next, previous, c.bank_matters, false), c.grouped) << c.name;
    }
    EXPECT_FALSE(can_group_batch_orders(order(2), order(1), false, true)) << "while the transport export runs";
    DBORRecord by_carrier = order(1);
    by_carrier.transport_by = TransportBy::Carrier;
    DBORRecord other = by_carrier;
    other.carrier = Text<50>("Rossi");
    EXPECT_FALSE(can_group_batch_orders(other, by_carrier, false, false)) << "another carrier";
}

} // namespace
