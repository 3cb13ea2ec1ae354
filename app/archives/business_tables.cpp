/*
 * Answers business questions for the session's company by reading the coded records that a rule
 * needs and handing them, with the company's settings, to the rule functions, several of which are
 * overloads of the same name. A record that is not found becomes a neutral answer such as no
 * value, zero or ok, or reaches the rule as a null pointer. The fixed accounts and the status live
 * in the shared session area, and functions that must have them current refresh that copy before
 * they look at it. check_document_accounts builds on check_required_accounts, both for its answer
 * and for the refresh it makes.
 */
#include "app/archives/business_tables.h"

#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/tbut.h"
#include "records/ledger/dbdr.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbct.h"
#include "records/tables/tbrv.h"
#include "records/warehouse/dbmg.h"
#include "resources/archives/rules.h"

namespace {

// Turns an optional record into the pointer that the rule functions take, null when nothing was
// found. The pointer leads into the caller's own optional, so that optional must outlive the call.
template <class Record>
const Record* pointer_to(const std::optional<Record>& record) {
    return record ? &*record : nullptr;
}

} // namespace

std::optional<TBCCRecord> find_tbcc(const Text<4>& code) {
    TBCCRecord causal;
    // A blank code is answered without asking the database, and a result of 0 counts as not found,
    // so the record is returned only after a lookup that found it.
    if (code.is_blank() || db::value_or_reported(db::find(causal, AccountingCausalKey::by_code, code)) == 0)
        return std::nullopt;
    return causal;
}

// The caller's record is written only when the causal is found, so the result has to be tested
// before the record is used. A null pointer asks for the type alone.
std::optional<CausalType> get_tbcc(const Text<4>& code, TBCCRecord* record) {
    const auto causal = db::find_coded<TBCCRecord>(AccountingCausalKey::by_code, code);
    if (!causal)
        return std::nullopt;
    if (record)
        *record = *causal;
    return causal->type.get();
}

ErrorCode check_tbcc_register_date(DayNumber day, const Text<4>& code) {
    TBCCRecord causal;
    const std::optional<CausalType> type = get_tbcc(code, &causal);
    // A causal of type 0 is treated like a missing one: no register is looked up and the day
    // passes.
    if (!type || static_cast<int>(*type) == 0)
        return ok;
    const auto reg = db::find_coded<TBRVRecord>(VatRegisterKey::by_code, causal.vat_register);
    if (!reg)
        return ok;
    // The register keeps two last dates. A day of the following year is held against the second
    // one, and a day of whatever other class against the first.
    const DayNumber limit = get_fiscal_year_class(day) == FiscalYearClass::Following ? reg->last_protocol_date_next
                                                                                     : reg->last_protocol_date;
    // The limit itself is still allowed: with a limit of day 500, day 499 is refused and day 500
    // passes.
    return day < limit ? msg::day_before_last_protocol : ok;
}

int get_tbcm_kind(const Text<4>& code, TBCMRecord* record) {
    const auto causal = db::find_coded<TBCMRecord>(StockCausalKey::by_code, code);
    if (!causal)
        return 0;
    if (record)
        *record = *causal;
    // The overload that takes the record works out the kind; the lookup only adds the 0 for a
    // missing causal.
    return get_tbcm_kind(*causal);
}

Percent get_vat_rate(const Text<4>& code) {
    const auto vat = db::find_coded<TBAIRecord>(VatCodeKey::by_code, code);
    return vat ? vat->rate : Percent();
}

Amount calc_vat_amount(const Text<4>& code, const Amount& vat) {
    // A zero amount needs no rate, so it returns before the table is read.
    if (vat.is_zero())
        return {};
    const auto vat_code = db::find_coded<TBAIRecord>(VatCodeKey::by_code, code);
    return calc_vat_amount(company_rules(), pointer_to(vat_code), vat);
}

TaxedFee calc_withholding_by_tbqc(const Text<4>& code, const AmountPair& fee, TBQCRecord* record) {
    const auto causal = db::find_coded<TBQCRecord>(WithholdingCausalKey::by_code, code);
    // The record is handed out only when it was found, but the calculation goes on either way,
    // with a null pointer for a missing causal.
    if (causal && record)
        *record = *causal;
    return calc_withholding_by_tbqc(company_rules(), pointer_to(causal), fee);
}

AmountPair calc_withholding_by_tbqa(const Text<4>& code, const AmountPair& base) {
    const auto rate = db::find_coded<TBQARecord>(WithholdingRateKey::by_code, code);
    return calc_withholding_by_tbqa(company_rules(), pointer_to(rate), base);
}

Withholding calc_withholding_by_tbqc_rate(const Text<4>& code, const Percent& share, const AmountPair& fee) {
    const auto causal = db::find_coded<TBQCRecord>(WithholdingCausalKey::by_code, code);
    return calc_withholding_by_tbqc_rate(company_rules(), pointer_to(causal), share, fee);
}

int compare_with_today(DayNumber day) { return compare_with_today(day, DTToday()); }

FiscalYearClass get_fiscal_year_class(DayNumber day) { return get_fiscal_year_class(company_rules(), day); }

ErrorCode check_posting_date(DayNumber day, YearEnd end) {
    const DayNumber today = DTToday();
    // A day in the future is refused before anything is read, whatever the state of the company's
    // years.
    if (day > today)
        return msg::day_after_today;
    SessionArea& area = session();
    // The refresh writes into the session's own status, so code that uses the session afterwards
    // sees the new values too. If it fails, its error is the answer.
    TRY(QRMUpdate_Local_Systatus(area.status));
    TBUTRecord company;
    // Without the company's years the day cannot be judged: a failure to read them is no approval.
    TRY(db::read(company, area.company_number()));
    // The rules are built here from the status and company just read instead of coming from
    // company_rules(). Passing today on keeps both checks on one day even if midnight falls
    // between them.
    return check_posting_date(CompanyRules(area.status, company, area.fiscal_year), day, end, today);
}

ErrorCode check_date_in_fiscal_year(DayNumber day) { return check_date_in_fiscal_year(company_rules(), day); }

ErrorCode get_fiscal_year_dates(DayRange& dates, FiscalYear year) {
    TBUTRecord company;
    if (const ErrorCode read = db::read(company, session().company_number()); read.failed()) {
        QRMAdd_Internal_Err("UTIF"_cc, read, 0, "TBUT");
        return read;
    }
    // A year other than Previous gets the current year's range.
    dates = year == FiscalYear::Previous ? DayRange{company.previous_year_start, company.previous_year_end}
                                         : DayRange{company.current_year_start, company.current_year_end};
    return ok;
}

ErrorCode get_tbpg(const Text<8>& code, TBPGRecord& term) {
    return db::required(db::find(term, PaymentTermKey::by_code, code));
}

ErrorCode check_tbpg_for_dbcf(const Text<8>& code, const Text<6>& customer) {
    const auto term = db::find_coded<TBPGRecord>(PaymentTermKey::by_code, code);
    const auto party = db::find_coded<DBCFRecord>(PartyKey::by_code, customer);
    // Only a direct debit term can be refused, and only when both records are found. An answer of
    // ok is therefore no proof that either code exists.
    if (!term || !party || term->kind != PaymentKind::DirectDebit)
        return ok;
    return party->allows_direct_debit == YesNo::Yes ? ok : msg::customer_not_enabled_for_direct_debit;
}

// The result of the refresh is dropped, so after a failure the search still runs, on whatever the
// session's fixed data then holds.
int find_fixed_account(const Text<10>& code) {
    CompanyFixedData& fixed = session().fixed_data;
    (void)QRMUpdate_Local_CoFix(fixed);
    return find_fixed_account(fixed, code);
}

ErrorCode check_free_subaccount(const Text<10>& code) {
    CompanyFixedData& fixed = session().fixed_data;
    (void)QRMUpdate_Local_CoFix(fixed);
    return check_free_subaccount(fixed, code);
}

std::optional<AccountNature> get_dbsk_field78(const Text<10>& code) {
    // The nature is read from the card of the group, whose code is level 1 of the account's code,
    // while get_dbsk_field80 reads the account's own card.
    const Text<10> group(copy_code_level(code.view(), 10, 1));
    const auto card = db::find_coded<DBSKRecord>(AccountKey::by_code, group);
    return card ? std::optional(card->nature.get()) : std::nullopt;
}

std::optional<PostingSide> get_dbsk_field80(const Text<10>& code) {
    const auto card = db::find_coded<DBSKRecord>(AccountKey::by_code, code);
    return card ? std::optional(card->posting_side.get()) : std::nullopt;
}

namespace {

bool has_account(const Text<10>& code) { return db::value_or_reported(db::exists(AccountKey::by_code, code)); }

} // namespace

bool check_required_accounts() {
    SessionArea& area = session();
    (void)QRMUpdate_Local_CoFix(area.fixed_data);
    const CompanyFixedData& fixed = area.fixed_data;
    // Of the customer and supplier accounts only the first of each is tested. The loop stops at
    // the first account that is missing.
    for (const Text<10>* account : {&fixed.customer_accounts[0], &fixed.supplier_accounts[0], &fixed.sales_vat_account,
                                    &fixed.purchases_vat_account, &fixed.takings_vat_account})
        if (!has_account(*account))
            return false;
    // Only the lowest bit counts as cost centres in use; then both splits must exist as well.
    if (area.status.uses_cost_centres & 1)
        return db::value_or_reported(db::exists(CostCentreSplitKey::by_code, fixed.costs_split)) &&
               db::value_or_reported(db::exists(CostCentreSplitKey::by_code, fixed.revenues_split));
    return true;
}

bool check_document_accounts() {
    const SessionArea& area = session();
    if (!has(area.status.flags, StatusFlags::IntegratedAccounting))
        return true;
    // This has to come before the tests below for more than its answer: it refreshes the session's
    // fixed data, which they read without another refresh.
    if (!check_required_accounts())
        return false;
    const CompanyFixedData& fixed = area.fixed_data;
    for (const Text<10>* account :
         {&fixed.packing_charges_account, &fixed.transport_charges_account, &fixed.stamp_charges_account,
          &fixed.collection_charges_account, &fixed.other_charges_account})
        if (!has_account(*account))
            return false;
    // The codes for the bill portfolio matter only when the option is on, and those for cash
    // invoices below follow the same pattern.
    if (area.status.transfers_to_bill_portfolio != 0 &&
        (!db::value_or_reported(db::exists(AccountingCausalKey::by_code, fixed.bills_transfer_causal)) ||
         !has_account(fixed.bank_receipts_account) || !has_account(fixed.drafts_account)))
        return false;
    if (area.status.closes_cash_invoices != 0 &&
        (!db::value_or_reported(db::exists(AccountingCausalKey::by_code, fixed.cash_collection_causal)) ||
         !has_account(fixed.cash_account)))
        return false;
    return db::value_or_reported(db::exists(VatCodeKey::by_code, fixed.excluded_vat_code));
}

std::int32_t next_status_number(Stored<std::int32_t> SystemStatus::*last) {
    SystemStatus& status = session().status;
    (void)QRMUpdate_Local_Systatus(status);
    // The number is computed and not stored: with a last number of 41 the answer is 42, and a
    // second call gives 42 again until the stored number moves on.
    return (status.*last).get() + 1;
}

std::int32_t get_next_systatus_number() { return next_status_number(&SystemStatus::last_stock_movement); }

std::int32_t next_intrastat_number() { return next_status_number(&SystemStatus::last_intrastat); }

std::optional<Text<8>> get_cf_field(const Text<6>& code, DBCFRecord* record) {
    const auto party = db::find_coded<DBCFRecord>(PartyKey::by_code, code);
    if (!party)
        return std::nullopt;
    if (record)
        *record = *party;
    // A party with a blank payment term still gives a value, the blank one; only a missing party
    // gives none.
    return party->payment_term;
}

std::optional<std::string> compose_selection_description(std::size_t length, const Text<6>& customer,
                                                         const Text<6>& category, const Text<16>& article) {
    // Only a customer with a category is described from the records; a single code needs its description given.
    std::optional<DBCFRecord> party;
    std::optional<TBCTRecord> group;
    if (!customer.is_blank() && !category.is_blank() && article.is_blank()) {
        party = db::find_coded<DBCFRecord>(PartyKey::by_code, customer);
        group = db::find_coded<TBCTRecord>(ProductCategoryKey::by_code, category);
    }
    // The views point into party and group, which are declared outside the condition so that they
    // still exist during this call. A record that was not read or not found passes an empty text.
    return compose_selection_description(length, customer, category, article, party ? party->name.view() : "",
                                         group ? group->description.view() : "", "");
}
