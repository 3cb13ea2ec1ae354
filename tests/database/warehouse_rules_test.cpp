// The articles and the price lists, as the database keeps them whoever sends the request.
#include "database/administration.h"
#include "database/posting/warehouse/articles.h"
#include "database/qrm.h"
#include "database/record_lock.h"
#include "database/request_block.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "resources/database/messages.h"
#include "resources/warehouse/messages.h"
#include "resources/warehouse/stock_rules.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <cstring>
#include <tuple>

namespace {

/// Two standard articles, a kit of them, an article grouped under the first and an agreement on the second.
constexpr std::string_view articles = R"(DBMG code=VITE description="Vite 4x20" type=1
DBMG code=DADO description="Dado M4" type=1
DBMG code=KIT1 description="Kit di fissaggio" type=2
DBMX article=VITE quantity=3
DBMX article=DADO quantity=1
DBMG code=VITE-LUNGA description="Vite 4x40" type=1 primary_article=VITE
DBMG code=RONDELLA description="Rondella" type=1
DBAC code=ACC1 description="Accordo quadro"
DBRQ article=DADO quantity=10
)";

class WarehouseRules : public testing::Test {
protected:
    TestDatabase database{articles};
};

RecordId id_of(std::string_view code) { return must(db::find_id(ArticleKey::by_code, Text<16>(code))); }

db::Request<DBMGRecord> article(std::string_view code, ArticleType type = ArticleType::Standard,
                                db::RequestOptions options = {}) {
    db::Request<DBMGRecord> request;
    request.options = std::move(options);
    request.record.code = Text<16>(code);
    request.record.description = "Articolo nuovo";
    request.record.type = type;
    return request;
}

DBMXRow part(std::string_view code) {
    DBMXRow row{};
    row.article = Text<16>(code);
    row.quantity = 1_dec;
    return row;
}

void set_status(const std::function<void(SystemStatus&)>& change) {
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    change(status);
    must(QRMWrite_Systatus(status));
}

SystemStatus status() {
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    return status;
}

TEST_F(WarehouseRules, ArticlesAreCheckedWhoeverSendsThem) {
    std::vector<DBMXRow> hundred(100, part("VITE")), too_many(101, part("VITE"));
    const struct {
        std::string_view case_name;
        std::string_view code;
        ArticleType type;
        std::vector<DBMXRow> rows;
        ErrorCode expected;
    } cases[] = {
        {"blank code", "", ArticleType::Standard, {}, msg::code_missing},
        {"code taken", "VITE", ArticleType::Standard, {}, msg::code_exists},
        {"kit of articles", "KIT2", ArticleType::Kit, {part("VITE"), part("DADO")}, ok},
        {"kit in a kit", "KIT3", ArticleType::Kit, {part("VITE"), part("KIT1")}, msg::kit_in_kit},
        {"a hundred parts", "KIT4", ArticleType::Kit, hundred, ok},
        {"more than a hundred", "KIT5", ArticleType::Kit, too_many, msg::kit_too_long},
        // The record of another kind keeps its parts out of the check.
        {"standard with kit rows", "SOLO", ArticleType::Standard, {part("KIT1")}, ok},
    };
    for (const auto& [name, code, type, rows, expected] : cases) {
        auto sent = article(code, type);
        sent.rows = rows;
        EXPECT_EQ(sent.check_insert(), expected) << name;
        const ErrorCode inserted = sent.insert();
        EXPECT_EQ(inserted.succeeded() ? ok : inserted, expected) << name;
    }
    // The kit row stays as it was sent, and so does the kit it was refused in: nothing of it was stored.
    EXPECT_FALSE(must(db::exists(ArticleKey::by_code, Text<16>("KIT3"))));
}

/// What a window's insert sends: the codes it proposed from the counters it read.
db::Request<DBMGRecord> proposed(std::string_view code, std::string_view barcode, std::string_view distributor) {
    auto request = article(code, ArticleType::Standard, db::automatic_article_codes(true, true, true));
    request.record.barcode = Text<16>(barcode);
    request.record.distributor_code = Text<16>(distributor);
    return request;
}

TEST_F(WarehouseRules, TwoWorkstationsNumberingAutomaticallyGetTwoSetsOfCodes) {
    must(QRMUpdateULXX(41, AutomaticCode::Articles));
    set_status([](SystemStatus& status) {
        status.barcode_mask = "801234567";
        status.barcode_progressive = 41;
        status.distributor_progressive = 7;
    });
    OtherWorkstation other(database);
    auto here = proposed("000042", "8012345670420", "2000000000084");
    auto there = here;
    // A check proposes, and uses no number, however often it is made: an entry cancelled after it leaves no gap.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(here.check_insert(), ok);
    ASSERT_EQ(other.run([&] { return there.check_insert(); }), ok);
    EXPECT_EQ(status().barcode_progressive, 41);

    ASSERT_OK(here.insert());
    ASSERT_OK(other.run([&] { return there.insert(); }));
    EXPECT_EQ(std::tuple(here.record.code, here.record.barcode, here.record.distributor_code),
              std::tuple(Text<16>("000042"), Text<16>("8012345670420"), Text<16>("2000000000084")));
    EXPECT_EQ(std::tuple(there.record.code, there.record.barcode, there.record.distributor_code),
              std::tuple(Text<16>("000043"), Text<16>("8012345670437"), Text<16>("2000000000091")));
    const SystemStatus counters = status();
    EXPECT_EQ(counters.last_article_number, 43);
    EXPECT_EQ(counters.barcode_progressive, 43);
    EXPECT_EQ(counters.distributor_progressive, 9);
    CommonData common;
    ASSERT_OK(QRMUpdate_Local_CmmnData(common));
    EXPECT_EQ(common.last_article_number, 43);

    // A code taken by hand meanwhile is passed over; one typed in another shape is kept, and takes no number.
    ASSERT_OK(article("000044").insert());
    auto typed = proposed("VITE-CORTA", "4006381333931", "");
    ASSERT_OK(typed.insert());
    EXPECT_EQ(std::tuple(typed.record.code, typed.record.barcode),
              std::tuple(Text<16>("VITE-CORTA"), Text<16>("4006381333931")));
    EXPECT_EQ(typed.record.distributor_code, "2000000000107");
    auto next = proposed("000044", "", "");
    ASSERT_OK(next.insert());
    EXPECT_EQ(next.record.code, "000045");
    EXPECT_EQ(next.record.barcode, "8012345670444");
    EXPECT_EQ(status().last_article_number, 45);

    // A higher number typed in the counter's shape is kept, and the counter follows it.
    auto higher = proposed("000100", "", "");
    ASSERT_OK(higher.insert());
    EXPECT_EQ(higher.record.code, "000100");
    EXPECT_EQ(status().last_article_number, 100);
}

TEST_F(WarehouseRules, TheLayoutAndPrefixComeWithTheRequest) {
    must(QRMUpdateULXX(6, AutomaticCode::Articles));
    const struct {
        ArticleCodeLayout layout;
        std::string_view prefix;
        std::string_view expected;
    } layouts[] = {
        {ArticleCodeLayout::Plain, "0000", "000007"},
        {ArticleCodeLayout::Prefixed, "ABC ", "ABC0000008"},
        {ArticleCodeLayout::CustomerEdition, "XY  ", "XY FERR00009"},
    };
    for (const auto& [layout, prefix, expected] : layouts) {
        auto request =
            article("", ArticleType::Standard,
                    db::automatic_article_codes({.article_code = true, .layout = layout, .prefix = Text<4>(prefix)}));
        request.record.category = "FERR01";
        ASSERT_OK(request.insert()) << expected;
        EXPECT_EQ(request.record.code, expected);
    }
}

/// Cutting a number that no longer fits would give an earlier article's code: the request is refused instead.
TEST_F(WarehouseRules, CountersThatNoLongerFitAreRefused) {
    must(QRMUpdateULXX(999999, AutomaticCode::Articles));
    set_status([](SystemStatus& status) {
        status.barcode_mask = "801234567";
        status.barcode_progressive = 999;
        status.distributor_progressive = INT32_MAX;
    });
    const struct {
        std::string_view case_name;
        db::RequestOptions options;
        ErrorCode expected;
    } cases[] = {
        {"article code", db::automatic_article_codes(true, false, false), msg::article_numbers_used_up},
        {"barcode", db::automatic_article_codes(false, true, false), msg::barcodes_used_up},
        {"distributor code", db::automatic_article_codes(false, false, true), msg::distributor_codes_used_up},
    };
    for (const auto& [name, options, expected] : cases) {
        EXPECT_EQ(article("", ArticleType::Standard, options).check_insert(), expected) << name;
        EXPECT_EQ(article("", ArticleType::Standard, options).insert(), expected) << name;
    }
    EXPECT_FALSE(must(db::exists(ArticleKey::by_barcode, Text<16>("8012345670000"))));

    set_status([](SystemStatus& status) { status.barcode_mask = "80123X567"; });
    EXPECT_EQ(article("NUOVO", ArticleType::Standard, db::automatic_article_codes(false, true, false)).insert(),
              msg::barcode_mask_not_numeric);
}

/// Figures kept for one warehouse and year, as the postings of movements write them.
void put_stock(RecordId id, std::string_view warehouse, int year, Quantity purchases) {
    DBMGRecord stored;
    must(db::read(stored, id, warehouse_from_code(warehouse)));
    stored.stock[year].latest.purchases.quantity = purchases;
    must(db::put(stored, id, warehouse_from_code(warehouse)));
}

TEST_F(WarehouseRules, AnArticleThatIsStillUsedIsNotDeleted) {
    const struct {
        std::string_view code;
        std::function<void()> use;
        ErrorCode expected;
    } cases[] = {
        {"RONDELLA", [] { put_stock(id_of("RONDELLA"), "02", 0, 5_dec); }, msg::article_has_stock},
        {"RONDELLA",
         [] {
             put_stock(id_of("RONDELLA"), "02", 0, 0_dec);
             put_stock(id_of("RONDELLA"), "01", 1, 2_dec);
         },
         msg::article_has_stock},
        {"RONDELLA", [] { put_stock(id_of("RONDELLA"), "01", 1, 0_dec); }, ok},
        {"VITE", [] {}, msg::article_in_kit},
        {"DADO", [] {}, msg::article_in_kit},
        {"KIT1", [] {}, ok},
        {"VITE", [] {}, msg::article_is_primary},
        {"DADO", [] {}, msg::article_in_agreement},
        {"VITE-LUNGA", [] {}, ok},
        {"VITE", [] {}, ok},
    };
    for (const auto& [code, use, expected] : cases) {
        use();
        const RecordId id = id_of(code);
        EXPECT_EQ(QRMAskDelete(DBMGRecord::archive_code, id), expected) << code;
        EXPECT_EQ(db::remove<DBMGRecord>(id), expected) << code;
        EXPECT_EQ(must(db::find_id(ArticleKey::by_code, Text<16>(code))) == 0, expected == ok) << code;
    }
}

db::Request<DBLIRecord> price_list(std::int16_t number, std::string_view currency = "") {
    db::Request<DBLIRecord> list;
    list.record.number = number;
    list.record.description = "Listino";
    list.record.currency = Text<2>(currency);
    return list;
}

std::vector<DBLPRecord> prices_of_list(std::int16_t list) {
    std::vector<DBLPRecord> prices;
    db::Scan<DBLPRecord> scan(ListPriceKey::by_list_and_article, Int16(list));
    for (const DBLPRecord& price : scan)
        prices.push_back(price);
    must(scan.status());
    return prices;
}

TEST_F(WarehouseRules, DeletingAnArticleTakesItsKitPartsPricesAndWarehouseFigures) {
    ASSERT_OK(price_list(5).insert());
    ASSERT_OK(price_list(6).insert());
    const RecordId kit = id_of("KIT1");
    DBMGRecord figures;
    ASSERT_OK(db::read(figures, kit, warehouse_from_code("02")));
    figures.rotation[0].index = 3_dec;
    ASSERT_OK(db::put(figures, kit, warehouse_from_code("02")));

    ASSERT_OK(db::remove<DBMGRecord>(kit));
    std::vector<DBMXRow> parts;
    ASSERT_OK(db::read_rows(parts, kit));
    EXPECT_TRUE(parts.empty());
    for (const std::int16_t list : {5, 6}) {
        const auto prices = prices_of_list(list);
        EXPECT_EQ(prices.size(), 4u);
        EXPECT_TRUE(std::ranges::none_of(prices, [&](const DBLPRecord& price) { return price.article == kit; }));
    }
    int warehouses = 0;
    ASSERT_OK(db::for_each_warehouse_of(DBMGRecord::archive_code, kit, [&](int, Warehouse, ByteView) {
        ++warehouses;
        return ok;
    }));
    EXPECT_EQ(warehouses, 0);
    EXPECT_TRUE(database.faults().empty());
}

/// A company that keeps its customers apart keeps its own price lists, over the articles that it shares with the
/// others, and so the price rows of lists of the same number: those stay while either company still has its list.
TEST_F(WarehouseRules, ARowSharedWithAListOfAnotherCompanyStaysWithIt) {
    ASSERT_EQ(add_company("TBUT name=Beta\nTBMA code=01 description=Sede"), 2);
    ASSERT_OK(QRMClientSetCurrentAzienda(2));
    set_status([](SystemStatus& status) { status.separation = SeparationFlags::Customers; });
    auto second = price_list(5);
    ASSERT_OK(second.insert());
    ASSERT_OK(QRMClientSetCurrentAzienda(1));
    auto first = price_list(5);
    ASSERT_OK(first.insert());
    EXPECT_EQ(prices_of_list(5).size(), 5u);

    ASSERT_OK(db::remove<DBLIRecord>(first.id()));
    EXPECT_EQ(prices_of_list(5).size(), 5u);
    ASSERT_OK(QRMClientSetCurrentAzienda(2));
    ASSERT_OK(db::remove<DBLIRecord>(second.id()));
    EXPECT_TRUE(prices_of_list(5).empty());
}

/// A warehouse that no movement has reached yet has no figures of its own, and reads as zeros.
TEST_F(WarehouseRules, AWarehouseThatHoldsNothingYetReadsAsZeros) {
    const RecordId id = id_of("VITE");
    put_stock(id, "01", 0, 7_dec);
    DBMGRecord in_second;
    ASSERT_OK(db::read(in_second, id, warehouse_from_code("02")));
    EXPECT_TRUE(in_second.stock[0].latest.purchases.quantity.is_zero());
    const DBMGRecord cleared{};
    EXPECT_EQ(std::memcmp(&in_second.stock, &cleared.stock, sizeof in_second.stock), 0);
    EXPECT_EQ(in_second.description, "Vite 4x20");
    DBMGRecord in_first;
    ASSERT_OK(db::read(in_first, id, warehouse_from_code("01")));
    EXPECT_TRUE(in_first.stock[0].latest.purchases.quantity == 7_dec);
}

class PriceLists : public testing::TestWithParam<EngineKind> {
protected:
    TestDatabase database{articles, GetParam()};
};

INSTANTIATE_TEST_SUITE_P(On, PriceLists, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(PriceLists, AListGetsARowForEachArticleAndTakesThemAwayWhenDeleted) {
    // An import brought a price of list 5 before the list: it is kept, and the article gets no second row.
    const RecordId dado = id_of("DADO");
    DBLPRecord imported{.list = 5, .article = dado, .currency = "EU"};
    imported.price.first = 12.50_dec;
    ASSERT_OK(db::append(imported));

    auto list = price_list(5, "US");
    ASSERT_OK(list.insert());
    ASSERT_OK(price_list(6).insert());
    const auto prices = prices_of_list(5);
    ASSERT_EQ(prices.size(), 5u);
    std::vector<RecordId> priced;
    for (const DBLPRecord& price : prices) {
        priced.push_back(price.article.get());
        if (price.article == dado) {
            EXPECT_TRUE(price.price.first == 12.50_dec);
            continue;
        }
        EXPECT_TRUE(price.price.first.is_zero() && price.price.second.is_zero());
        EXPECT_EQ(price.currency, "US");
    }
    std::vector<RecordId> every{id_of("VITE"), dado, id_of("KIT1"), id_of("VITE-LUNGA"), id_of("RONDELLA")};
    std::ranges::sort(every);
    EXPECT_EQ(priced, every);
    EXPECT_EQ(db::count(DBLPRecord::archive_code), 10);

    // A new article gets no row by itself.
    ASSERT_OK(article("BULLONE").insert());
    EXPECT_EQ(prices_of_list(5).size(), 5u);

    ASSERT_OK(db::remove<DBLIRecord>(list.id()));
    EXPECT_TRUE(prices_of_list(5).empty());
    EXPECT_EQ(prices_of_list(6).size(), 5u);
    EXPECT_EQ(db::count(DBLPRecord::archive_code), 5);
    EXPECT_TRUE(database.faults().empty());
}

/// A list is refused alike by the check that an import sends first and by the store, and a refused one makes no rows.
TEST_P(PriceLists, AListWithoutANumberOrWithATakenOneIsRefusedWhoeverSendsIt) {
    ASSERT_OK(price_list(5).insert());
    const struct {
        std::int16_t number;
        ErrorCode expected;
    } cases[] = {{0, msg::code_missing}, {5, msg::code_exists}, {6, ok}};
    for (const auto& [number, expected] : cases) {
        auto sent = price_list(number);
        EXPECT_EQ(sent.check_insert(), expected) << "list " << number;
        const ErrorCode inserted = sent.insert();
        EXPECT_EQ(inserted.succeeded() ? ok : inserted, expected) << "list " << number;
    }
    EXPECT_TRUE(prices_of_list(0).empty());
    EXPECT_EQ(db::count(DBLIRecord::archive_code), 2);
    EXPECT_EQ(db::count(DBLPRecord::archive_code), 2 * 5);
}

/// Many more rows than a counted range holds: the positions of the list's rows are right after either.
TEST_P(PriceLists, RowsMadeAndTakenInOneStatementKeepTheirPositions) {
    for (int i = 0; i < 300; ++i)
        ASSERT_OK(article("A" + std::to_string(1000 + i)).insert());
    auto first = price_list(3);
    ASSERT_OK(first.insert());
    ASSERT_OK(price_list(7).insert());
    ASSERT_OK(price_list(4).insert());
    EXPECT_EQ(db::count(DBLPRecord::archive_code), 3 * 305);
    EXPECT_TRUE(database.faults().empty());

    const RecordId last_article = id_of("A1299");
    RecordSpec spec;
    ASSERT_TRUE(QRMKey2RecSpec(DBLPRecord::archive_code, 1,
                               ListPriceKey::by_list_and_article(Int16(4), Int32(last_article)), spec));
    EXPECT_EQ(spec.position, 2 * 305);

    ASSERT_OK(db::remove<DBLIRecord>(first.id()));
    EXPECT_TRUE(database.faults().empty());
    ASSERT_TRUE(QRMKey2RecSpec(DBLPRecord::archive_code, 1,
                               ListPriceKey::by_list_and_article(Int16(4), Int32(last_article)), spec));
    EXPECT_EQ(spec.position, 305);
    ASSERT_OK(price_list(3).insert());
    EXPECT_EQ(db::count(DBLPRecord::archive_code), 3 * 305);
    EXPECT_TRUE(database.faults().empty());
}

/// The rows are the list's: when they cannot all be made, the list is not stored either.
TEST_P(PriceLists, AListIsStoredWithAllItsRowsOrNotAtAll) {
    {
        db::Transaction transaction;
        ASSERT_OK(price_list(8).insert());
        EXPECT_EQ(prices_of_list(8).size(), 5u);
    }
    EXPECT_TRUE(prices_of_list(8).empty());
    EXPECT_FALSE(must(db::exists(PriceListKey::by_number, Int16(8))));
    EXPECT_TRUE(database.faults().empty());
}

} // namespace

namespace {

QRMRequestRef article_request(RequestCode code, RecordId id, ByteView record = {}) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, DBMGRecord::archive_code, code, id);
    header.master_length = static_cast<int>(record.size());
    header.master_count = record.empty() ? 0 : 1;
    QRMRequestRef made = QRMInitNewReq(header);
    must(QRMAppendData2Req(*made, record));
    return made;
}

/// The window holds the article locked while a movement posts its purchase: the window's save of the description
/// keeps the purchase, and the bytes that no form shows stay as they were.
TEST_F(WarehouseRules, FiguresPostedWhileTheArticleIsEditedSurviveItsSave) {
    const RecordId id = id_of("VITE");
    must(db::modify<DBMGRecord>(id, [](DBMGRecord& stored) {
        stored.surcharge = 2.5_dec;
        stored.price_trend = -1;
    }));
    const db::RecordLock lock(DBMGRecord::archive_code, id);
    ASSERT_OK(lock.status());
    const QRMRequestRef read = article_request(RequestCode::Read, id);
    ASSERT_OK(QRMProcessReq(*read));
    DBMGRecord shown;
    const ByteView master = QRMGetMasterPtr(*read);
    ASSERT_EQ(master.size(), sizeof shown);
    std::memcpy(&shown, master.data(), sizeof shown);

    OtherWorkstation posting(database);
    ASSERT_OK(posting.run([&] {
        return db::modify<DBMGRecord>(id,
                                      [](DBMGRecord& stored) { stored.stock[0].latest.purchases.quantity = 10_dec; });
    }));
    shown.description = "Vite zincata 4x20";
    ASSERT_OK(QRMProcessReq(*article_request(RequestCode::Update, id, bytes_of(shown))));

    DBMGRecord saved;
    ASSERT_OK(db::read(saved, id));
    EXPECT_EQ(saved.description, "Vite zincata 4x20");
    EXPECT_TRUE(saved.stock[0].latest.purchases.quantity == 10_dec);
    EXPECT_TRUE(saved.surcharge == 2.5_dec);
    EXPECT_EQ(saved.price_trend, -1);
    DBMGRecord in_second;
    ASSERT_OK(db::read(in_second, id, warehouse_from_code("02")));
    EXPECT_TRUE(in_second.stock[0].latest.purchases.quantity.is_zero());
}

/// The user corrects a purchase total in the window: it is stored, while the sales that a movement posted meanwhile,
/// which he left as he read them, keep what was posted. A new article keeps the figures typed for it.
TEST_F(WarehouseRules, AFigureTypedOverInTheWindowIsStored) {
    const RecordId id = id_of("VITE");
    const db::RecordLock lock(DBMGRecord::archive_code, id);
    const QRMRequestRef read = article_request(RequestCode::Read, id);
    ASSERT_OK(QRMProcessReq(*read));
    DBMGRecord shown;
    std::memcpy(&shown, QRMGetMasterPtr(*read).data(), sizeof shown);

    OtherWorkstation posting(database);
    ASSERT_OK(posting.run([&] {
        return db::modify<DBMGRecord>(id, [](DBMGRecord& stored) { stored.stock[0].latest.sales.quantity = 4_dec; });
    }));
    shown.stock[0].latest.purchases.quantity = 25_dec;
    ASSERT_OK(QRMProcessReq(*article_request(RequestCode::Update, id, bytes_of(shown))));
    DBMGRecord saved;
    ASSERT_OK(db::read(saved, id));
    EXPECT_TRUE(saved.stock[0].latest.purchases.quantity == 25_dec);
    EXPECT_TRUE(saved.stock[0].latest.sales.quantity == 4_dec);

    auto typed = article("CHIODO");
    typed.record.stock[0].latest.opening_stock.quantity = 12_dec;
    ASSERT_OK(typed.insert());
    ASSERT_OK(db::read(saved, typed.id()));
    EXPECT_TRUE(saved.stock[0].latest.opening_stock.quantity == 12_dec);
}

} // namespace
