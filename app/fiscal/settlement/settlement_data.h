// What a periodic VAT settlement reads: the VAT entries of each register in the period, their totals at each rate, the
// deferred VAT that became chargeable, the purchases for resale and the cash-accounting items open for over a year.
#pragma once

#include "database/types.h"
#include "records/ledger/dbfd.h"
#include "records/rules/vat_rate_totals.h"
#include "records/rules/vat_settlement.h"
#include "records/tables/tbrv.h"

#include <functional>
#include <optional>
#include <vector>

struct TBUTRecord;

/// The days and the registers that a settlement covers.
struct SettlementPeriod {
    DayNumber first_day;
    DayNumber last_day;
    /// A cash-accounting item of this day or before has been open for over twelve months.
    DayNumber overdue_cutoff;
    /// Only the registers of this activity; none for all.
    std::optional<Text<10>> activity;
    /// The period goes on from the registers' definitive prints: the purchases for resale are the registers' running
    /// ones of the VAT year, an entry's takings and purchases for resale count only when it is dated after its
    /// register's last definitive print, and neither collections nor cash-accounting items are read.
    bool after_register_prints = false;
};

/// The last day of the period one year earlier: 29 February gives 28 February.
DayNumber one_year_before(DayNumber day);
/// And one year later.
DayNumber one_year_after(DayNumber day);

/// A register with its totals over the period.
struct SettlementRegister {
    TBRVRecord record;
    RegisterVatSummary summary;
    /// The takings of the register's entries whose VAT is apportioned.
    Amount takings;
};

/// A cash-accounting item open for more than twelve months, with its id for the collection row it is given.
struct OverdueItem {
    RecordId id = 0;
    DBFDRecord item;
};

struct SettlementData {
    std::vector<SettlementRegister> registers;
    /// The totals at each register and rate, of ordinary entries and of intra-EU purchases, in the order first met.
    std::vector<VatRateTotals> ordinary;
    std::vector<VatRateTotals> eu_purchases;
    /// The purchases for resale of the year's stored settlements and of this period.
    std::vector<ResalePurchaseEntry> resale_purchases;
    std::vector<OverdueItem> overdue;
    /// The rates, each read once, whose list kind says that their taxable is out of scope.
    std::vector<Text<4>> out_of_scope_codes;
};

/// Reads the registers in the order of their codes. `progress` hears each register.
ErrorCode collect_settlement(const CompanyRules& rules, const CompanyFixedData& fixed, const SettlementPeriod& period,
                             int vat_year, SettlementData& data, const std::function<bool()>& progress);

/// Adds the purchases for resale of the year's stored settlements to the table; with `up_to_settlement`, only those of
/// the settlements numbered up to it.
ErrorCode load_resale_purchases(const CompanyRules& rules, int vat_year, std::vector<ResalePurchaseEntry>& table,
                                std::int32_t up_to_settlement = 0);

/// Adds each running summary of purchases for resale of the VAT year (those of no settlement yet, kept by the
/// registers' definitive prints) to the table as an entry of its own, equal rates not merged.
ErrorCode load_running_resale_purchases(const CompanyRules& rules, int vat_year,
                                        std::vector<ResalePurchaseEntry>& table);

/// Whether a rate's taxable counts out of scope; a rate that is missing counts in scope.
bool is_out_of_scope(const SettlementData& data, const Text<4>& vat_code);

/// The takings of a register spread over the rates.
struct RegisterApportionment {
    const SettlementRegister* register_ = nullptr;
    Apportionment apportionment;
};

/// A register as the settlement prints it: the activity it starts, its VAT, and the pro-rata that reduced it.
struct SettledRegister {
    const SettlementRegister* register_ = nullptr;
    /// The index of the activity whose heading comes before it; none when it continues the one before.
    std::optional<std::size_t> starts_activity;
    Amount vat;
    /// Set for a purchases register whose activity deducts by pro-rata; 999.00 deducts nothing.
    std::optional<Percent> pro_rata;
    Amount deductible_vat;
};

/// A period settled: the takings apportioned, the registers in the order they print (by activity, then code) and
/// the figures.
struct PeriodSettlement {
    std::vector<RegisterApportionment> apportionments;
    Amount takings;
    Amount apportioned_vat;
    std::vector<SettledRegister> registers;
    SettlementFigures figures;
};

/// Apportions each register's own takings, applies the pro-rata of the current activity to the purchases registers
/// and works the figures out. The registers' summaries take the apportioned VAT and the pro-rata.
PeriodSettlement settle_period(const CompanyRules& rules, const TBUTRecord& company, bool per_activity,
                               SettlementData& data, const SettlementInputs& inputs);
