#include "records/rules/article_prices.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>

namespace {

/// A pair in euro; the lire half, with no decimals, stays zero.
AmountPair euro(const Amount& value) { return {{}, value}; }

struct Typed {
    Amount list;
    std::string supplier_discount;
    Amount purchase;
    std::string markup;
    Percent vat_rate;
    std::string promotional_discount;
    Amount sale;
    Amount with_vat;
    Amount net;
};

ArticlePrices prices_of(const Typed& typed) {
    ArticlePrices prices;
    prices.list_price = euro(typed.list);
    prices.supplier_discount = DiscountText(typed.supplier_discount);
    prices.purchase_price = euro(typed.purchase);
    prices.markup = DiscountText(typed.markup);
    prices.vat_rate = typed.vat_rate;
    prices.promotional_discount = DiscountText(typed.promotional_discount);
    prices.sale_price = euro(typed.sale);
    prices.price_with_vat = euro(typed.with_vat);
    prices.net_price = euro(typed.net);
    return prices;
}

TEST(ArticlePrices, EachFigureFollowsFromTheOneBeforeTheStart) {
    struct Case {
        const char* name;
        bool markup_on_cost;
        PriceStart start;
        Typed typed;
        Amount purchase, sale, with_vat, net;
    };
    const Case cases[] = {
        // 100 less 10 % is 90, less 5 % is 85,50; 20 % on it 102,60; with 22 % VAT 125,17; 10 % off 92,34.
        {"the whole chain, markup on cost",
         true,
         PriceStart::ListPrice,
         {.list = 100_dec,
          .supplier_discount = "10+5",
          .markup = "20",
          .vat_rate = 22_dec,
          .promotional_discount = "10"},
         85.50_dec,
         102.60_dec,
         125.17_dec,
         92.34_dec},
        // As a margin the 20 % is of the sale price: 85,50 is 80 % of 106,875.
        {"the markup as a margin on the price",
         false,
         PriceStart::ListPrice,
         {.list = 100_dec, .supplier_discount = "10+5", .markup = "20", .vat_rate = 22_dec},
         85.50_dec,
         106.88_dec,
         130.39_dec,
         106.88_dec},
        {"without a markup the list price is sold",
         true,
         PriceStart::ListPrice,
         {.list = 100_dec, .supplier_discount = "10", .vat_rate = 22_dec, .promotional_discount = "10"},
         90_dec,
         100_dec,
         122_dec,
         90_dec},
        // A changed purchase price or markup leaves the purchase price as typed, whatever the list price says.
        {"from the purchase price",
         true,
         PriceStart::PurchasePrice,
         {.list = 100_dec, .supplier_discount = "10", .purchase = 50_dec, .markup = "20", .vat_rate = 22_dec},
         50_dec,
         60_dec,
         73.20_dec,
         60_dec},
        {"a zero list price leaves the purchase price",
         true,
         PriceStart::ListPrice,
         {.purchase = 40_dec, .markup = "25", .vat_rate = 10_dec},
         40_dec,
         50_dec,
         55_dec,
         50_dec},
        // Nothing to sell at: the price with VAT and the net price stay as they were.
        {"a zero sale price leaves what follows it",
         true,
         PriceStart::ListPrice,
         {.vat_rate = 22_dec, .with_vat = 12_dec, .net = 9_dec},
         0_dec,
         0_dec,
         12_dec,
         9_dec},
    };
    for (const Case& c : cases) {
        CompanyRules rules = euro_rules();
        rules.adds_markup_to_cost = c.markup_on_cost;
        ArticlePrices prices = prices_of(c.typed);
        reprice_article(rules, prices, c.start);
        EXPECT_EQ(prices.purchase_price.second, c.purchase) << c.name;
        EXPECT_EQ(prices.sale_price.second, c.sale) << c.name;
        EXPECT_EQ(prices.price_with_vat.second, c.with_vat) << c.name;
        EXPECT_EQ(prices.net_price.second, c.net) << c.name;
        EXPECT_TRUE(prices.sale_price.first.is_zero()) << c.name;
    }
}

TEST(ArticlePrices, ACompanyThatRoundsItsPricesRoundsTheSalePriceUpToItsStep) {
    CompanyRules rules = euro_rules();
    rules.adds_markup_to_cost = true;
    rules.price_rounding = PriceRoundingFlags::SalePrice;
    rules.price_step = euro(0.50_dec);
    struct Case {
        const char* markup;
        Amount list, sale;
    };
    const Case cases[] = {{"", 100.20_dec, 100.50_dec}, {"", 100.50_dec, 100.50_dec}, {"20", 100.20_dec, 120.50_dec}};
    for (const Case& c : cases) {
        ArticlePrices prices = prices_of({.list = c.list, .markup = c.markup, .vat_rate = 22_dec});
        reprice_article(rules, prices, PriceStart::ListPrice);
        EXPECT_EQ(prices.sale_price.second, c.sale) << c.markup << " on " << c.list;
    }
}

TEST(ArticlePrices, APriceTypedWithVatLosesTheVatItIncludes) {
    const CompanyRules rules = euro_rules();
    struct Case {
        Amount gross;
        Percent rate;
        Amount net;
    };
    const Case cases[] = {
        {122_dec, 22_dec, 100_dec},
        // 125,17 holds 22,57 of VAT at 22 %.
        {125.17_dec, 22_dec, 102.60_dec},
        {55_dec, 10_dec, 50_dec},
        {99.99_dec, 0_dec, 99.99_dec},
    };
    for (const Case& c : cases) {
        const AmountPair net = price_without_vat(rules, euro(c.gross), c.rate);
        EXPECT_EQ(net.second, c.net) << c.gross << " at " << c.rate;
        EXPECT_EQ(price_with_vat(rules, net, c.rate).second, c.gross) << "back to the gross";
    }
}

} // namespace
