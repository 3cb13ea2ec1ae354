// How a side of a journal row is divided among cost centres: the kind that its account gives under each mode, the
// list built on the first allocation (from the card's rule, a rule under the account's code, the default of the
// kind or the row's stored allocation), the question before another account's rule replaces a list, and the
// movement rows that the lists make, with their signs.
#include "app/ledger/cost_centres/allocation.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbdr.h"
#include "records/ledger/dbpn.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

// Runs the cost centre allocation code against a small company whose chart and rules are stored
// afresh for the fixture. Amounts go in as text and come out as text, so a list or a movement row
// can be compared with a short figure such as "SEDE 33,33". One test asks which kind an account
// gives, one builds and replaces lists of shares, one turns a share into movement rows, and the
// last fills the head of a movement. They all start from the mode that the fixture sets, and a
// test that needs another mode changes it in the company before the calls that depend on it.
constexpr std::string_view chart = R"(
DBSK code=20 description=Acquisti level=1 nature=3
DBSK code=20.01 description="Acquisti di merci" level=2
DBSK code=20.01.001 description=Acquisti level=3 concerns_cost_centres=2 cost_centre_split=TRE
DBSK code=20.01.002 description="Acquisti intracomunitari" level=3 concerns_cost_centres=1
DBSK code=20.01.003 description="Acquisti extra UE" level=3
DBSK code=30 description="Ricavi delle vendite" level=1 nature=4
DBSK code=30.01 description=Vendite level=2
DBSK code=30.01.001 description=Vendite level=3 concerns_cost_centres=2
DBSK code=03 description="Crediti commerciali" level=1 nature=1
DBSK code=03.01 description=Clienti level=2
DBSK code=03.01.001 description="Clienti Italia" level=3 concerns_cost_centres=2
TBCR code=SEDE description="Sede"
TBCR code=FILIALE description="Filiale"
TBCR code=MAGAZZINO description="Magazzino"
)";

struct RuleShare {
    std::string_view centre;
    Percent share;
};

// Inserts the head and its shares as one request, in the order given, which is the order in which
// a list built from the rule is expected. The code also serves as the description.
void store_rule(std::string_view code, std::initializer_list<RuleShare> shares) {
    db::Request<DBDRRecord> rule;
    rule.record.code = Text<10>(code);
    rule.record.description = Text<40>(code);
    for (const auto& [centre, share] : shares) {
        DBRHRow row{};
        row.cost_centre = Text<16>(centre);
        row.share = share;
        rule.rows.push_back(row);
    }
    ASSERT_OK(rule.insert());
}

// Starts from an initialised entry, so the account, the period and the job stay as the initialiser
// leaves them until a test sets them. An unreadable figure is recorded as a failure without
// leaving the function, because a fatal assertion cannot be used where a value is returned.
AllocationEntry share(std::string_view centre, std::string_view figure) {
    AllocationEntry entry;
    init_allocation_entry(entry);
    entry.cost_centre = Text<16>(centre);
    if (DNFromText(2, Rounding::HalfUp, figure, entry.amount).failed())
        ADD_FAILURE() << figure;
    return entry;
}

/// "SEDE 33,33" for each share; "none" for a side without list.
std::vector<std::string> shown(const AllocationList& list) {
    // A side without a list and a side with an empty list are different results: the first gives
    // "none", the second no entries at all. An account with no rule to follow ends with an empty
    // list, while a blank account ends with no list.
    if (!list)
        return {"none"};
    std::vector<std::string> entries;
    for (const AllocationEntry& entry : *list)
        entries.push_back(std::string(entry.cost_centre.trimmed()) + " " + DNToText(entry.amount));
    return entries;
}

class CostCentreAllocation : public testing::Test {
protected:
    // The company is a member, so the chart is already stored when this body runs, and the rules
    // can name its centres.
    CostCentreAllocation() {
        company.change([](SystemStatus& status) {
            status.uses_cost_centres = 1;
            status.cost_centre_mode = CostCentreMode::CostsAndRevenues;
        });
        // The shares add up to exactly 100, with the odd hundredth on the last centre, so an
        // amount of 100 divides into 33,33, 33,33 and 33,34 with nothing left over.
        store_rule("TRE", {{"SEDE", 33.33_dec}, {"FILIALE", 33.33_dec}, {"MAGAZZINO", 33.34_dec}});
        // This rule is found by its code alone: it equals that of an account whose card names no
        // rule.
        store_rule("20.01.002", {{"SEDE", 50_dec}, {"FILIALE", 50_dec}});
        store_rule("SEDE", {{"SEDE", 100_dec}});
    }

    TestCompany company{chart};
};

// The same accounts are asked twice, once under each mode. By group, the nature on the level 1
// account decides: 3 gives costs, 4 gives revenues and 1 gives none. By card, the account's own
// setting decides instead, so 03.01.001 with the value 2 takes part although its group does not,
// and 20.01.002 with the value 1 drops out although its group does.
TEST_F(CostCentreAllocation, AnAccountTakesPartByItsGroupOrByItsCard) {
    const struct {
        std::string_view account;
        AllocationKind by_group;
        AllocationKind by_card;
    } cases[] = {
        {"20.01.001", AllocationKind::Costs, AllocationKind::ByCard},
        {"20.01.002", AllocationKind::Costs, AllocationKind::None}, // its card says no
        {"30.01.001", AllocationKind::Revenues, AllocationKind::ByCard},
        {"03.01.001", AllocationKind::None, AllocationKind::ByCard}, // a group of assets
        {"20.01", AllocationKind::None, AllocationKind::None},       // not a sub-account
        {"C00001", AllocationKind::None, AllocationKind::None},
        {"", AllocationKind::None, AllocationKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(account_allocation_kind(Text<10>(c.account)), c.by_group) << c.account;
    // The change must stand between the two loops, since the kind depends on the mode in force at
    // the call.
    company.change([](SystemStatus& status) { status.cost_centre_mode = CostCentreMode::Custom; });
    for (const auto& c : cases)
        EXPECT_EQ(account_allocation_kind(Text<10>(c.account)), c.by_card) << c.account << " by card";
}

TEST_F(CostCentreAllocation, AListIsBuiltOnceAndReplacedOnlyWhenTheUserSaysSo) {
    // Only 20.01.003 needs this default: its card names no rule and none is stored under its code.
    company.change([](CompanyFixedData& fixed) { fixed.costs_split = Text<10>("TRE"); });
    // Only two of the sixteen places are filled. The expected list has just those two shares, so
    // the blank places must add none.
    std::array<RowAllocation, 16> stored{};
    stored[0] = {Text<16>("SEDE"), 60.00_dec};
    stored[1] = {Text<16>("FILIALE"), 40.00_dec};
    // A single share that no rule here would give, so a list that was kept can be told from one
    // that was rebuilt.
    const std::vector<AllocationEntry> typed = {share("MAGAZZINO", "100")};
    const std::vector<std::string> three = {"SEDE 33,33", "FILIALE 33,33", "MAGAZZINO 33,34"};

    const struct {
        std::string_view name;
        bool divides; ///< by the shares of a rule
        AllocationList before;
        std::string_view account;
        std::string_view previous;
        std::string_view amount = "100";
        std::optional<bool> answer; ///< none: the question must not be asked
        bool force = false;
        bool append = false;
        const std::array<RowAllocation, 16>* preset = nullptr;
        std::vector<std::string> after;
    } cases[] = {
        {"by the card's rule", true, std::nullopt, "20.01.001", "", "100", {}, false, false, nullptr, three},
        {"a negative amount",
         true,
         std::nullopt,
         "20.01.001",
         "",
         "-100",
         {},
         false,
         false,
         nullptr,
         {"SEDE -33,33", "FILIALE -33,33", "MAGAZZINO -33,34"}},
        {"by a rule under the account's code",
         true,
         std::nullopt,
         "20.01.002",
         "",
         "10",
         {},
         false,
         false,
         nullptr,
         {"SEDE 5,00", "FILIALE 5,00"}},
        {"by the default of its kind", true, std::nullopt, "20.01.003", "", "100", {}, false, false, nullptr, three},
        {"without any rule", false, std::nullopt, "30.01.001", "", "100", {}, false, false, nullptr, {}},
        {"by the row's stored allocation",
         false,
         std::nullopt,
         "20.01.001",
         "",
         "100",
         {},
         false,
         false,
         &stored,
         {"SEDE 60,00", "FILIALE 40,00"}},
        {"without an account", false, std::nullopt, "", "", "100", {}, false, false, nullptr, {"none"}},
        {"the same account again",
         false,
         typed,
         "20.01.001",
         "20.01.001",
         "100",
         {},
         false,
         false,
         nullptr,
         {"MAGAZZINO 100,00"}},
        {"another account, No",
         false,
         typed,
         "20.01.001",
         "20.01.002",
         "100",
         false,
         false,
         false,
         nullptr,
         {"MAGAZZINO 100,00"}},
        {"another account, Sì", true, typed, "20.01.001", "20.01.002", "100", true, false, false, nullptr, three},
        {"forced", true, typed, "20.01.001", "20.01.001", "100", {}, true, false, nullptr, three},
        {"forced, appended",
         true,
         typed,
         "20.01.001",
         "20.01.001",
         "100",
         {},
         true,
         true,
         nullptr,
         {"MAGAZZINO 100,00", "SEDE 33,33", "FILIALE 33,33", "MAGAZZINO 33,34"}},
    };
    // Checked first because several cases rest on this rule, and without it they would all fail
    // with less telling messages.
    ASSERT_TRUE(find_allocation_rule(Text<10>("TRE")).has_value());
    for (const auto& c : cases) {
        // The call changes the list in place, so each case works on a copy of its starting list.
        AllocationList list = c.before;
        AllocationRequest request{.account = Text<10>(c.account),
                                  .previous_account = Text<10>(c.previous),
                                  // Only the costs have a default rule here.
                                  .kind =
                                      c.account.starts_with("30") ? AllocationKind::Revenues : AllocationKind::Costs,
                                  .preset = c.preset,
                                  .date = DTDayFromYMD(2026, 3, 10),
                                  .force = c.force,
                                  .append = c.append};
        ASSERT_OK(DNFromText(2, Rounding::HalfUp, c.amount, request.amount)) << c.name;
        int asked = 0;
        // The callback counts its calls as well as answering. Where a case expects no question it
        // still answers yes, and the count of 0 expected below then exposes the call. Forcing
        // skips the question even over a typed list, and appending keeps the typed share ahead of
        // the rule's three.
        ASSERT_OK(allocate_to_cost_centres(list, request, [&] {
            ++asked;
            return c.answer.value_or(true);
        })) << c.name;
        EXPECT_EQ(shown(list), c.after) << c.name;
        EXPECT_EQ(asked, c.answer ? 1 : 0) << c.name;
        // Only lists built from nothing are checked, since a typed share kept from before did not
        // get its period from this request.
        if (list && !c.before) {
            for (const AllocationEntry& entry : *list)
                EXPECT_EQ(entry.period_start, request.date) << c.name << ": every share's period is the date";
        }
    }
}

// With the mode by group, a debit of 10 gives -10,00 and a credit gives 10,00; by card the two
// signs are swapped. A document's sign follows its causal: the same row and side give -10,00 for a
// supplier invoice and 10,00 for a customer invoice.
TEST_F(CostCentreAllocation, MovementRowsTakeTheRowsAccountAndTheSignOfTheirSide) {
    GeneralEntryRow general{};
    general.debit = Text<10>("20.01.001");
    general.credit = Text<10>("30.01.001");
    general.description = Text<24>("Riga generica");
    VatEntryRow document{};
    document.counter_account = Text<10>("20.01.003");
    document.description = Text<24>("Riga del documento");
    TakingsEntryRow takings{};
    takings.counter_account = Text<10>("30.01.001");

    const struct {
        EntryType type;
        const RecordLayout layout;
        // A view of one of the rows declared above, which must therefore outlive the table.
        ByteView row;
        int side;
        CausalType causal = CausalType::General;
        bool by_card = false;
        std::string_view account;
        std::string_view amount;
    } cases[] = {
        {EntryType::General, GeneralEntryRow::layout(), bytes_of(general), 1, {}, false, "20.01.001", "-10,00"},
        {EntryType::General, GeneralEntryRow::layout(), bytes_of(general), 2, {}, false, "30.01.001", "10,00"},
        {EntryType::General, GeneralEntryRow::layout(), bytes_of(general), 1, {}, true, "20.01.001", "10,00"},
        {EntryType::General, GeneralEntryRow::layout(), bytes_of(general), 2, {}, true, "30.01.001", "-10,00"},
        {EntryType::VatDocument, VatEntryRow::layout(), bytes_of(document), 1, CausalType::SupplierInvoice, false,
         "20.01.003", "-10,00"},
        {EntryType::VatDocument, VatEntryRow::layout(), bytes_of(document), 1, CausalType::CustomerInvoice, false,
         "20.01.003", "10,00"},
        {EntryType::Takings, TakingsEntryRow::layout(), bytes_of(takings), 1, CausalType::Takings, false, "30.01.001",
         "10,00"},
    };
    for (const auto& c : cases) {
        // Set for every case, because the company is shared by the whole loop and the mode of a
        // by-card case would otherwise carry over into the documents after it.
        company.change([&](SystemStatus& status) {
            status.cost_centre_mode = c.by_card ? CostCentreMode::Custom : CostCentreMode::CostsAndRevenues;
        });
        CostMovementDraft movement;
        AllocationEntry entry = share("SEDE", "10");
        entry.period_start = DTDayFromYMD(2026, 3, 1);
        entry.job = Text<8>("BENE1");
        // The entry has no account of its own yet, so the movement row must take it from the
        // journal row: debit for side 1, credit for side 2, or the counter account. The 7 and the
        // 3 are the journal entry and its row.
        append_dbrb_from_allocation(movement, ConstRecordDescriptor(c.layout, c.row), entry, 7, 3, c.type, c.side,
                                    c.causal);
        // A share's own account wins over the row's.
        entry.account = Text<10>("21.01.001");
        append_dbrb_from_allocation(movement, ConstRecordDescriptor(c.layout, c.row), entry, 7, 3, c.type, c.side,
                                    c.causal);
        // Fatal, because the rows are indexed below.
        ASSERT_EQ(movement.rows.size(), 2u);
        const DBRBRow& row = movement.rows[0];
        const std::string name = std::to_string(to_underlying(c.type)) + " side " + std::to_string(c.side);
        EXPECT_EQ(row.account, Text<10>(c.account)) << name;
        EXPECT_EQ(DNToText(row.amount), c.amount) << name;
        EXPECT_EQ(row.journal_entry.get(), 7) << name;
        EXPECT_EQ(row.journal_row.get(), 3) << name;
        EXPECT_EQ(row.journal_side.get(), c.side) << name;
        EXPECT_EQ(row.period_start, DTDayFromYMD(2026, 3, 1)) << name;
        EXPECT_EQ(row.job, Text<8>("BENE1")) << name;
        // This account is not in the chart, so a share's own account is passed on without having
        // to be found there.
        EXPECT_EQ(movement.rows[1].account, Text<10>("21.01.001")) << name;
    }
}

TEST_F(CostCentreAllocation, TheMovementHeadTakesWhatEachTypeOfEntryHas) {
    GeneralEntry general{};
    general.date = DTDayFromYMD(2026, 3, 10);
    general.document_date = DTDayFromYMD(2026, 3, 9);
    general.causal = Text<4>("GC");
    general.document_number = Text<10>("12");
    VatEntry document{};
    document.date = DTDayFromYMD(2026, 3, 10);
    document.document_date = DTDayFromYMD(2026, 3, 8);
    document.document_number = Text<10>("A7");
    document.protocol = 44;
    document.party = Text<10>("F00001");
    TakingsEntry takings{};
    takings.date = DTDayFromYMD(2026, 3, 11);
    takings.protocol = 5;
    takings.party = Text<10>("C00002");

    // One head serves all three calls on purpose of the checks below: each call must overwrite or
    // clear what the entry before it left.
    DBMCRecord head;
    fill_dbmc_head_from_entry(head, ConstRecordDescriptor(GeneralEntry::layout(), bytes_of(general)), 7, 3,
                              EntryType::General);
    // The fourth argument becomes the number of the movement itself, the third that of the journal
    // entry.
    EXPECT_EQ(head.head.number.get(), 3);
    EXPECT_EQ(head.journal_entry.get(), 7);
    EXPECT_EQ(head.date, general.date);
    EXPECT_EQ(head.document_date, general.document_date);
    EXPECT_EQ(head.causal, Text<4>("GC"));
    EXPECT_EQ(head.document_number, Text<10>("12"));
    // Nothing in the general entry supplies a protocol or a party, so they come out as zero and
    // blank.
    EXPECT_EQ(head.protocol.get(), 0);
    EXPECT_EQ(head.party, Text<6>());

    fill_dbmc_head_from_entry(head, ConstRecordDescriptor(VatEntry::layout(), bytes_of(document)), 8, 0,
                              EntryType::VatDocument);
    EXPECT_EQ(head.document_date, document.document_date);
    EXPECT_EQ(head.document_number, Text<10>("A7"));
    EXPECT_EQ(head.protocol.get(), 44);
    // The entry holds the party in ten characters and the head in six, which a code such as F00001
    // fills exactly.
    EXPECT_EQ(head.party, Text<6>("F00001"));

    fill_dbmc_head_from_entry(head, ConstRecordDescriptor(TakingsEntry::layout(), bytes_of(takings)), 9, 0,
                              EntryType::Takings);
    EXPECT_EQ(head.date, takings.date);
    // The document before left 8 March and A7 in this head, so an unset date and a blank number
    // show that the takings entry cleared them.
    EXPECT_FALSE(head.document_date.is_set());
    EXPECT_EQ(head.document_number, Text<10>());
    EXPECT_EQ(head.protocol.get(), 5);
    EXPECT_EQ(head.party, Text<6>("C00002"));
}

} // namespace
