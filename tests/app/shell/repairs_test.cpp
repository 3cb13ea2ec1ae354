// The repairs of the maintenance menu: what each puts right, what it leaves, and the records that another
// workstation holds, which are left as they were and counted.
#include "app/shell/repairs/repairs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/ledger/cost_centres.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <optional>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Holds a record's lock from another workstation for as long as it lives.
class HeldElsewhere {
public:
    HeldElsewhere(TestCompany& company, FourCharCode archive, RecordId id) : other_(company.database) {
        other_.run([&] { lock_.emplace(archive, id); });
        EXPECT_OK(lock_->status());
    }
    ~HeldElsewhere() {
        other_.run([&] { lock_.reset(); });
    }

private:
    OtherWorkstation other_;
    std::optional<db::RecordLock> lock_;
};

template <class Record>
RecordId id_of(std::int32_t number) {
    Record record{};
    return must(db::find(record, Record::Key::by_number, Stored<std::int32_t>(number)));
}

template <class Record>
Record stored(std::int32_t number) {
    Record record{};
    EXPECT_OK(db::read(record, id_of<Record>(number)));
    return record;
}

template <class Row>
std::vector<Row> rows_of(std::int32_t number) {
    std::vector<Row> rows;
    EXPECT_OK(db::read_rows(rows, id_of<typename Row::Master>(number)));
    return rows;
}

constexpr std::string_view movements = R"(DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
DBCF code=C00002 name="Beta Spa" summary_account=1
TBTC code=PF description="Porto franco"
DBMV head.number=1 date=10/1/2026 party=C00001 delivery_term=PF
DBMV head.number=2 date=10/1/2026 party=C00001 destination=C00002 delivery_term=XX
DBMV head.number=3 date=10/1/2026 party=C00001 destination=C99999
DBMV head.number=4 date=10/1/2026 party=C00002 destination=C88888 delivery_term=YY
)";

TEST(MovementRepairs, AnUnknownDestinationBecomesTheMovementsPartyAndAnUnknownTermBlank) {
    TestCompany company(movements);
    {
        const HeldElsewhere held(company, DBMVRecord::archive_code, id_of<DBMVRecord>(4));
        const RepairOutcome destinations = clean_movement_destinations();
        EXPECT_EQ(destinations.changed, 1);
        EXPECT_EQ(destinations.locked, 1);
        EXPECT_EQ(destinations.failed, 0);
        const RepairOutcome terms = clean_movement_consignment_types();
        EXPECT_EQ(terms.changed, 1);
        EXPECT_EQ(terms.locked, 1);
    }
    struct Expected {
        std::int32_t number;
        const char* destination;
        const char* term;
    } const before_release[] = {
        {1, "", "PF"},       // blank stays blank, a known term stays
        {2, "C00002", ""},   // a known customer stays, an unknown term goes
        {3, "C00001", ""},   // the movement's own party
        {4, "C88888", "YY"}, // held elsewhere: as it was
    };
    for (const Expected& each : before_release) {
        const DBMVRecord movement = stored<DBMVRecord>(each.number);
        EXPECT_EQ(movement.destination, Text<6>(each.destination)) << each.number;
        EXPECT_EQ(movement.delivery_term, Text<4>(each.term)) << each.number;
    }
    // Run again once it is free, the held one is put right, and nothing else is written.
    EXPECT_EQ(clean_movement_destinations().changed, 1);
    EXPECT_EQ(clean_movement_consignment_types().changed, 1);
    EXPECT_EQ(stored<DBMVRecord>(4).destination, Text<6>("C00002"));
    EXPECT_TRUE(stored<DBMVRecord>(4).delivery_term.is_blank());
    const RepairOutcome again = clean_movement_destinations();
    EXPECT_EQ(again.changed + again.locked + again.failed, 0);
}

TEST(CostCentreRepairs, EveryRowLosesItsAssetOrJobUnlessItsMovementIsHeld) {
    TestCompany company(R"(DBMC head.number=1 date=10/1/2026
DBRB cost_centre=CC1 job=BENE1 contract=K1
DBRB cost_centre=CC2
DBRB cost_centre=CC3 job=BENE3
DBMC head.number=2 date=11/1/2026
DBRB cost_centre=CC1 job=BENE2
)");
    {
        const HeldElsewhere held(company, DBMCRecord::archive_code, id_of<DBMCRecord>(2));
        const RepairOutcome outcome = clean_cost_centre_assets();
        EXPECT_EQ(outcome.changed, 2);
        EXPECT_EQ(outcome.locked, 1);
    }
    const std::vector<DBRBRow> first = rows_of<DBRBRow>(1);
    ASSERT_EQ(first.size(), 3u);
    for (const DBRBRow& row : first)
        EXPECT_TRUE(row.job.is_blank()) << row.cost_centre.view();
    EXPECT_EQ(first[0].contract, Text<8>("K1"));
    EXPECT_EQ(first[2].cost_centre, Text<16>("CC3"));
    EXPECT_EQ(rows_of<DBRBRow>(2)[0].job, Text<8>("BENE2"));
}

/// Thresholds 10 and 30, rates 2 and 6; rows sold at 110, 120 and 140 on a cost of 100.
constexpr std::string_view documents =
    R"(TBCP code=CP1 description=Ricarico minimum_markup=10 maximum_markup=30 minimum_commission=2 maximum_commission=6
TBCP code=CP2 description="Senza massimo" minimum_markup=10 maximum_markup=xyz minimum_commission=2 maximum_commission=6
DBMG code=VITE description="Vite 4x20" commission_category=CP1
DBMG code=BULL description=Bullone commission_category=CP2
DBMG code=DADO description=Dado
DBMG code=RONDELLA description=Rondella commission_category=ZZ
DBDF head.number=1 date=10/1/2026
DBRI article=VITE quantity=1 net_unit_value.second=110 reference_cost.second=100 fixed_commission=9 variable_commission=1
DBRI article=VITE quantity=2 net_unit_value.second=120 reference_cost.second=100 variable_commission=1
DBRI article=VITE quantity=1 net_unit_value.second=140 reference_cost.second=100
DBRI article=VITE quantity=1 net_unit_value.second=140
DBRI article=BULL quantity=1 net_unit_value.second=150 reference_cost.second=100
DBRI article=DADO quantity=1 net_unit_value.second=150 reference_cost.second=100 fixed_commission=4 variable_commission=1
DBRI article=RONDELLA quantity=1 net_unit_value.second=150 reference_cost.second=100 fixed_commission=4
DBRI article=NESSUNO quantity=1 fixed_commission=4
DBDF head.number=2 date=11/1/2026
DBRI article=VITE quantity=1 net_unit_value.second=140 reference_cost.second=100 fixed_commission=1
)";

TEST(CommissionRepairs, EachRowGetsTheRateOfItsMarkupAndRowsWithoutACategoryKeepTheirs) {
    TestCompany company(documents);
    {
        const HeldElsewhere held(company, DBDFRecord::archive_code, id_of<DBDFRecord>(2));
        const RepairOutcome outcome = recalc_commissions();
        EXPECT_EQ(outcome.changed, 5);
        EXPECT_EQ(outcome.locked, 1);
        EXPECT_EQ(outcome.failed, 0);
    }
    const std::vector<DBRIRow> rows = rows_of<DBRIRow>(1);
    ASSERT_EQ(rows.size(), 8u);
    struct Expected {
        const char* what;
        Percent fixed;
        Percent variable;
    } const expected[] = {
        {"markup 10: the lowest rate", 2_dec, 0_dec},
        {"markup 20: halfway", 3_dec, 0_dec},
        {"markup 40: the highest rate", 6_dec, 0_dec},
        {"no cost: the highest rate", 6_dec, 0_dec},
        {"a highest threshold that is no expression: 100", 2.67_dec, 0_dec},
        {"an article without a category", 4_dec, 1_dec},
        {"a category that is missing", 4_dec, 0_dec},
        {"an article that is missing", 4_dec, 0_dec},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].fixed_commission, expected[i].fixed) << expected[i].what;
        EXPECT_EQ(rows[i].variable_commission, expected[i].variable) << expected[i].what;
        // The fields beside the rates are the row's own.
        EXPECT_FALSE(rows[i].article.is_blank()) << expected[i].what;
    }
    EXPECT_EQ(rows_of<DBRIRow>(2)[0].fixed_commission, Percent(1_dec));
    // A second run finds nothing more to change.
    EXPECT_EQ(recalc_commissions().changed, 1);
    EXPECT_EQ(recalc_commissions().changed, 0);
}

TEST(CommissionRepairs, AReferenceCurrencyOfLireTakesTheFirstHalves) {
    TestCompany company(
        R"(TBCP code=CP1 description=Ricarico minimum_markup=10 maximum_markup=30 minimum_commission=2 maximum_commission=6
DBMG code=VITE description="Vite 4x20" commission_category=CP1
DBDF head.number=1 date=10/1/2026
DBRI article=VITE quantity=1 net_unit_value.first=1200 net_unit_value.second=140 reference_cost.first=1000 reference_cost.second=100
)");
    company.change([](SystemStatus& status) { status.reference_currency = AccountCurrency::Lire; });
    EXPECT_EQ(recalc_commissions().changed, 1);
    EXPECT_EQ(rows_of<DBRIRow>(1)[0].fixed_commission, Percent(3_dec));
}

TEST(CostCentreCheck, ASideWhoseAccountWantsCostCentresAndHasNoRowOfItsSideIsListed) {
    TestCompany company(R"(DBSK code=60.01.001 description="Costi per centro" concerns_cost_centres=2
DBSK code=60.01.002 description="Altri costi" concerns_cost_centres=1
DBPN head.number=1 date=10/1/2026 type=1
DBRN debit=60.01.001 credit=60.01.002
DBRN debit=60.01.002 credit=60.01.001
DBRN debit=60.01.001 credit=60.09.999
DBRN debit=60.01 credit=C00001
DBMC head.number=1 date=10/1/2026 journal_entry=1
DBRB cost_centre=CC1 journal_entry=1 journal_row=1 journal_side=1
DBRB cost_centre=CC1 journal_entry=1 journal_row=3 journal_side=2
)");
    std::vector<std::string> lines;
    int examined = 0;
    ASSERT_OK(find_missing_cost_centre_rows(
        [&](std::string_view line) {
            lines.emplace_back(line);
            return true;
        },
        [&] { return ++examined > 0; }));
    EXPECT_EQ(examined, 4);
    EXPECT_THAT(lines, ElementsAre("Movimento Centro di costo non trovato PN num. 1 riga 2 (avere)",
                                   "Movimento Centro di costo non trovato PN num. 1 riga 3 (dare)"));

    // With the rows there, nothing is missing.
    DBRBRow row{};
    row.head.master = 1;
    row.cost_centre = "CC1";
    row.journal_entry = 1;
    for (const auto& [number, side] : {std::pair<std::int16_t, std::int16_t>(2, 2), {3, 1}}) {
        row.journal_row = number;
        row.journal_side = side;
        must(db::append(row));
    }
    lines.clear();
    ASSERT_OK(find_missing_cost_centre_rows(
        [&](std::string_view line) {
            lines.emplace_back(line);
            return true;
        },
        [] { return true; }));
    EXPECT_THAT(lines, IsEmpty());
}

TEST(FiscalYearMode, SetsOrClearsTheMarkOfTwoYearsInTheStoredStatus) {
    TestCompany company;
    const auto stored_two_years = [] {
        SystemStatus status{};
        EXPECT_OK(QRMUpdate_Local_Systatus(status));
        return has(status.flags.get(), StatusFlags::TwoYearsOpen);
    };
    for (const bool two : {true, true, false, false, true}) {
        ASSERT_OK(force_fiscal_year_mode(two));
        EXPECT_EQ(stored_two_years(), two);
        EXPECT_EQ(has(session().status.flags.get(), StatusFlags::TwoYearsOpen), two);
    }
}

} // namespace
