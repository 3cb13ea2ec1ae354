// The templates that come with the program make books on which one can work at once.
#include "database/administration.h"
#include "database/company_templates.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/instalments.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbde.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbrv.h"
#include "records/tables/tbtc.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <map>

namespace {

using db::CompanyTemplate;

std::string template_text(CompanyTemplate kind) {
    std::string text;
    must(db::read_company_template(kind, text));
    return text;
}

// Text counts as blank when it is all spaces, and the other kinds when all their bytes are zero.
// The kind therefore matters: a text field full of zero bytes is not blank.
bool is_blank(ByteView value, ValueKind kind) {
    const std::uint8_t empty = kind == ValueKind::Text || kind == ValueKind::FoldedText ? ' ' : 0;
    return std::ranges::all_of(value, [&](std::uint8_t byte) { return byte == empty; });
}

/// "DBSK grouping=XX" for each code in the current company's records that names no record of the archives
/// that its field's declaration allows.
std::vector<std::string> unresolved_codes() {
    std::vector<std::string> faults;
    for (const ArchiveSchema* archive : program_schema().archives()) {
        // A field may have several lookups, each allowing another archive. They are grouped by
        // field so that a code is reported once, and only if none of its archives has it.
        std::map<std::string_view, std::vector<const CodeLookup*>> by_field;
        for (const CodeLookup& lookup : archive->lookups)
            by_field[lookup.field].push_back(&lookup);
        // An archive without lookups has no codes to resolve, so it is not scanned.
        if (by_field.empty())
            continue;
        const ErrorCode scan = QRMScanArchOpen(archive->code, 1);
        EXPECT_GT(scan, 0);
        ByteVector record(archive->size);
        ErrorCode read;
        // Any negative answer ends the loop, a failure as well as the end of the records. The
        // check after the loop tells the two apart, so that a scan broken off halfway does not
        // pass for one that found no faults.
        while ((read = QRMScanArchNext(archive->code, scan.value(), record)) >= 0) {
            for (const auto& [name, lookups] : by_field) {
                // The value is cut out of the raw record by the offset and size in the schema,
                // which lets one loop serve archives of different record types.
                const ArchiveField& field = *archive->find_field(name);
                const ByteView value = ByteView(record).subspan(field.offset, field.size);
                // A blank field names nothing and is not a fault. Otherwise one archive that holds
                // the code is enough.
                if (is_blank(value, field.kind) || std::ranges::any_of(lookups, [&](const CodeLookup* lookup) {
                        return QRMKeyExists(lookup->archive, lookup->key, value);
                    }))
                    continue;
                // The value is reported with its padding: ZZ in a field of four characters comes
                // out as "ZZ" and two spaces.
                faults.push_back(code_to_text(archive->code) + " " + std::string(name) + "=" +
                                 std::string(value.begin(), value.end()));
            }
        }
        EXPECT_EQ(read, ER_END_OF_SCAN) << code_to_text(archive->code);
        EXPECT_OK(QRMScanClose(scan.value()));
    }
    return faults;
}

// The key's type must belong to the record's archive. A missing record fails the test through
// EXPECT_OK but does not stop it, so the checks that follow on the returned record may fail too.
template <class Record, class Key>
Record stored(Key key) {
    Record record;
    EXPECT_OK(QRMGetArchFromKey(Record::archive_code, 1, key.view(), writable_bytes_of(record)));
    return record;
}

int count_of(FourCharCode archive) {
    std::int32_t count = 0;
    EXPECT_OK(QRMGetDBStatus(archive, 0, count));
    return count;
}

TEST(UnresolvedCodes, AreFoundWhereverTheyStand) {
    // The books hold one good code and one bad one. FV has its TBCC record, while no record exists
    // for ZZ, so exactly one fault is expected. This shows that an empty list in the other tests
    // means something.
    const TestDatabase database("TBTD code=FT stock_causal=ZZ accounting_causal=FV\nTBCC code=FV\n");
    EXPECT_THAT(unresolved_codes(), testing::ElementsAre("TBTD stock_causal=ZZ  "));
}

class ShippedTemplate : public testing::TestWithParam<std::tuple<EngineKind, CompanyTemplate>> {};

// Two engines by two templates make four runs of each test in the suite.
INSTANTIATE_TEST_SUITE_P(On, ShippedTemplate,
                         testing::Combine(testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                                          testing::Values(CompanyTemplate::Empty, CompanyTemplate::Preset)));

TEST_P(ShippedTemplate, MakesSoundBooksWhoseCodesAllResolve) {
    const auto [engine, kind] = GetParam();
    const TestDatabase database(template_text(kind), engine);
    // Comparing with an empty vector, rather than asking whether the list is empty, makes a failed
    // test print the codes at fault.
    EXPECT_EQ(unresolved_codes(), std::vector<std::string>());
    EXPECT_EQ(database.faults(), std::vector<std::string>());

    // These tables are the same in both templates, so they are checked before the two part ways.
    EXPECT_EQ(count_of(TBDERecord::archive_code), 40);
    EXPECT_EQ(count_of(TBTCRecord::archive_code), 3);
    EXPECT_EQ(stored<TBTCRecord>(DeliveryTermKey::by_code("02")).incoterm, Incoterm::DeliveredDutyPaid);
    EXPECT_EQ(stored<TBDERecord>(DepositTitleKey::by_code("50")).owner, GoodsOwner::ThirdParty);
    // The empty template brings no chart of accounts, so the checks of accounts below apply to the
    // preset one alone.
    if (kind == CompanyTemplate::Empty) {
        EXPECT_EQ(count_of(DBSKRecord::archive_code), 0);
        return;
    }
    // A lower bound, 150 + 56 = 206, so accounts can be added to the template without changing the
    // test.
    EXPECT_GE(count_of(DBSKRecord::archive_code), 150 + 2 * 28);
    for (const auto& [code, name] : {std::pair{"03.01.001", "Crediti v/clienti"},
                                     {"04.01.001", "IVA acquisti"},
                                     {"05.01.001", "Cassa"},
                                     {"05.02.001", "Banca c/c"},
                                     {"12.01.001", "Debiti v/fornitori"},
                                     {"13.01.001", "IVA vendite"},
                                     {"20.01.001", "Acquisti"},
                                     {"30.01.001", "Vendite"}}) {
        const DBSKRecord account = stored<DBSKRecord>(AccountKey::by_code(code));
        EXPECT_EQ(account.description, name);
        // The level is stored in the record, while the kind is worked out from the shape of the
        // code. Both are checked because they could disagree.
        EXPECT_EQ(account.level, AccountLevel::SubAccount) << code;
        EXPECT_EQ(classify_account_code(account.code.view()), AccountCodeKind::SubAccount) << code;
    }
}

/// A company that takes the preset template on a database made empty gets the shared records that its own name, and
/// leaves those that the first company has as they are.
TEST(PresetTemplate, AddsToAnEmptyDatabaseTheSharedRecordsThatTheNewCompanyNames) {
    // The first company starts from the empty template plus a causal INC with a description of its
    // own, by which the record can be recognised after the second company is added.
    const TestDatabase database(template_text(CompanyTemplate::Empty) +
                                "TBCC code=INC description=\"Incasso nostro\"\n");
    ASSERT_EQ(add_company(template_text(CompanyTemplate::Preset)), 2);
    // The new company must be made current first, because the scans and lookups that follow work
    // on the current company.
    ASSERT_OK(QRMClientSetCurrentAzienda(2));
    EXPECT_EQ(unresolved_codes(), std::vector<std::string>());
    EXPECT_EQ(database.faults(), std::vector<std::string>());
    EXPECT_EQ(stored<TBCCRecord>(AccountingCausalKey::by_code("FA")).type, CausalType::SupplierInvoice);
    // Still the first company's description, so adding the second did not overwrite the shared
    // record.
    EXPECT_EQ(stored<TBCCRecord>(AccountingCausalKey::by_code("INC")).description, "Incasso nostro");
    // The same count as with one company: the shared records were not stored twice.
    EXPECT_EQ(count_of(TBDERecord::archive_code), 40);
    ASSERT_OK(QRMClientSetCurrentAzienda(1));
    EXPECT_EQ(stored<TBCCRecord>(AccountingCausalKey::by_code("INC")).description, "Incasso nostro");
}

/// The causals that the fixed codes name are of the type and open-item handling that their use needs.
TEST(PresetTemplate, NamesFixedCausalsOfTheRightKind) {
    const TestDatabase database(template_text(CompanyTemplate::Preset));
    CompanyFixedData fixed;
    ASSERT_OK(QRMUpdate_Local_CoFix(fixed));
    const struct {
        Text<4> CompanyFixedData::*field;
        CausalType type;
        OpenItemHandling items;
    } causals[] = {{&CompanyFixedData::eu_sale_causal, CausalType::CustomerInvoice, OpenItemHandling::None},
                   {&CompanyFixedData::allowances_received_causal, CausalType::General, OpenItemHandling::None},
                   {&CompanyFixedData::allowances_given_causal, CausalType::General, OpenItemHandling::None},
                   {&CompanyFixedData::unpaid_bill_causal, CausalType::General, OpenItemHandling::Increases}};
    // Each entry points to a member of the fixed data, so the code is read from the books and then
    // followed to its causal. The test does not depend on how the template spells these codes.
    for (const auto& [field, type, items] : causals) {
        const TBCCRecord causal = stored<TBCCRecord>(AccountingCausalKey::by_code((fixed.*field).view()));
        EXPECT_EQ(causal.type, type) << (fixed.*field).view();
        EXPECT_EQ(causal.open_item_handling, items) << (fixed.*field).view();
    }
    // The takings go to the register of takings; the company apportions none of their VAT until it says so.
    const TBCCRecord takings = stored<TBCCRecord>(AccountingCausalKey::by_code("CO"));
    EXPECT_EQ(takings.type, CausalType::Takings);
    // Follows two links, from the causal to its register and from the register to its type.
    EXPECT_EQ(stored<TBRVRecord>(VatRegisterKey::by_code(takings.vat_register.view())).type, RegisterType::Takings);
    EXPECT_TRUE(fixed.apportioned_sale_causal.is_blank());
    for (const Text<4> CompanyFixedData::*field :
         {&CompanyFixedData::cash_collection_causal, &CompanyFixedData::bills_transfer_causal,
          &CompanyFixedData::direct_debit_transfer_causal})
        EXPECT_EQ(stored<TBCCRecord>(AccountingCausalKey::by_code((fixed.*field).view())).type, CausalType::General);

    const TBCMRecord sale = stored<TBCMRecord>(StockCausalKey::by_code(fixed.counter_sale_causal.view()));
    EXPECT_EQ(sale.type, StockCausalType::CounterSale);
    // Denying the "or" requires both warehouses to be filled; one blank is enough to fail.
    EXPECT_FALSE(sale.exit_warehouse.is_blank() || sale.entry_warehouse.is_blank());
    const TBCMRecord back = stored<TBCMRecord>(StockCausalKey::by_code(fixed.counter_return_causal.view()));
    EXPECT_EQ(back.type, StockCausalType::CustomerReturn);
    EXPECT_FALSE(back.exit_deposit.is_blank() || back.entry_deposit.is_blank());
    const TBCMRecord opening = stored<TBCMRecord>(StockCausalKey::by_code(fixed.held_opening_stock_causal.view()));
    EXPECT_EQ(opening.goods, CausalGoods::ThirdParty);
    EXPECT_EQ(opening.type, StockCausalType::OpeningStock);

    // Every account that the fixed codes name is a sub-account, and those that journal entries and documents need
    // are there.
    const ArchiveSchema& fixed_codes = *program_schema().find(CompanyFixedData::archive_code);
    // Walks the schema instead of a list of members, so an account field added with a lookup is
    // covered without a change here. Blank fields are passed over at this point, and the list
    // further down says which accounts must be filled.
    for (const CodeLookup& lookup : fixed_codes.lookups) {
        const ArchiveField& field = *fixed_codes.find_field(lookup.field);
        const std::string_view code(reinterpret_cast<const char*>(bytes_of(fixed).data()) + field.offset, field.size);
        if (lookup.archive == DBSKRecord::archive_code && !without_padding(code).empty()) {
            EXPECT_EQ(classify_account_code(without_padding(code)), AccountCodeKind::SubAccount) << lookup.field;
        }
    }
    for (const Text<10>* account :
         {&fixed.customer_accounts[0], &fixed.supplier_accounts[0], &fixed.sales_vat_account,
          &fixed.purchases_vat_account, &fixed.takings_vat_account, &fixed.packing_charges_account,
          &fixed.transport_charges_account, &fixed.stamp_charges_account, &fixed.collection_charges_account,
          &fixed.other_charges_account, &fixed.bank_receipts_account, &fixed.drafts_account, &fixed.cash_account})
        EXPECT_FALSE(account->is_blank());
    for (const Text<4>* code : {&fixed.bills_transfer_causal, &fixed.cash_collection_causal, &fixed.excluded_vat_code})
        EXPECT_FALSE(code->is_blank());

    // The accounts that causals propose, which may also be a customer, a supplier or "#", are in the chart.
    int proposed = 0;
    // Only proposals shaped like a sub-account are looked up in the chart. The others, such as
    // "#", are skipped, as no account record has to exist for them.
    const ErrorCode scan = QRMScanOpen(TBCCRecord::archive_code, 1);
    ASSERT_GT(scan, 0);
    TBCCRecord causal;
    while (QRMScanNext(TBCCRecord::archive_code, scan.value(), writable_bytes_of(causal)) >= 0)
        for (const ProposedAccounts& row : causal.proposals)
            for (const Text<10>& account : {row.debit, row.credit})
                if (classify_account_code(account.trimmed()) == AccountCodeKind::SubAccount) {
                    // Counted so that the loop cannot pass by finding nothing to check, as it
                    // would if the proposals were blank.
                    ++proposed;
                    EXPECT_TRUE(QRMKeyExists(DBSKRecord::archive_code, 1, bytes_of(account))) << account.view();
                }
    EXPECT_OK(QRMScanClose(scan.value()));
    EXPECT_GT(proposed, 10);

    // Unused slots are left out, and the customers' accounts come before the suppliers'. The
    // comparison below therefore requires exactly one account of each sort, in that order.
    std::vector<std::string> control_accounts;
    for (const auto& account : fixed.customer_accounts)
        if (!account.is_blank())
            control_accounts.emplace_back(account.trimmed());
    for (const auto& account : fixed.supplier_accounts)
        if (!account.is_blank())
            control_accounts.emplace_back(account.trimmed());
    EXPECT_THAT(control_accounts, testing::ElementsAre("03.01.001", "12.01.001"));
}

TEST(PresetTemplate, PaymentTermsFallDueAsTheirNamesSay) {
    const TestDatabase database(template_text(CompanyTemplate::Preset));
    CompanyRules rules;
    rules.first = {2, 2};
    rules.second = {2, 2};
    // The document is dated 15 January 2026. BB30 falls due on 15 February, a calendar month
    // later, where thirty counted days would give the 14th. RB30 moves to the end of that month,
    // the 28th, and RB306090 gives the ends of February, March and April.
    const struct {
        const char* term;
        std::vector<std::string> due;
    } cases[] = {{"RD", {"15/01/26"}},
                 {"BB30", {"15/02/26"}},
                 {"RB30", {"28/02/26"}},
                 {"RB306090", {"28/02/26", "31/03/26", "30/04/26"}},
                 {"RID30", {"15/02/26"}}};
    for (const auto& [code, due] : cases) {
        const TBPGRecord term = stored<TBPGRecord>(PaymentTermKey::by_code(code));
        const std::vector<InstalmentEntry> instalments =
            compute_instalments(rules, DTDayFromYMD(2026, 1, 15), {300_dec, 300_dec}, {66_dec, 66_dec}, term);
        std::vector<std::string> days;
        Amount total;
        // The instalments must add up to 300 + 66 = 366 however many there are, so a remainder
        // lost in dividing the sum among three dates would show here.
        for (const InstalmentEntry& instalment : instalments) {
            days.push_back(DTDateToText(instalment.due));
            ASSERT_OK(DNAdd(2, Rounding::Cut, instalment.amount.first, total));
        }
        EXPECT_EQ(days, due) << code;
        EXPECT_EQ(DNToText(total), "366,00") << code;
    }
}

TEST(PresetTemplate, CanBeNamedToTheTool) {
    EXPECT_EQ(run_program({build_path("moxal-db"), "create", "Alfa.moxl", "preimpostato"}).errors, "");
    // Checks the file that the command before it made, so the two runs must stay in this order and
    // share a working folder.
    EXPECT_EQ(run_program({build_path("moxal-db"), "check", "Alfa.moxl"}).output, "ok\n");
    const ProgramResult unknown = run_program({build_path("moxal-db"), "create", "Beta.moxl", "Pieno"});
    EXPECT_EQ(unknown.exit_code, 1);
    // The message has to repeat the unknown name, so that the user sees which argument was
    // refused.
    EXPECT_THAT(unknown.errors, testing::HasSubstr("Pieno"));
}

} // namespace
