// The Intrastat data of a period: a record for each row of the intra-EU loads from suppliers, or of the intra-EU
// delivery notes and invoices to customers, printed and, in a definitive run, stored with the period's last day.
#pragma once

#include "framework/runtime/error.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/ledger/dbdi.h"

#include <functional>
#include <span>

struct CompanyRules;
struct IntrastatData;
struct IntrastatPeriodForm;

struct IntrastatRun {
    IntrastatKind kind = IntrastatKind::Purchases;
    bool definitive = false;
    DayNumber from;
    DayNumber to; ///< empty: no limit
    DayNumber generated_on;
};

/// The last day that the stored data of that kind cover.
DayNumber last_intrastat_day(const SystemStatus& status, IntrastatKind kind);

/// -2354 or -2422 when the period begins on or before the last day already generated.
ErrorCode check_intrastat_period(const SystemStatus& status, const IntrastatRun& run);

/// The records of the period in the order of their operations, each handed to `take`, which answers false to stop;
/// `step` hears each movement or document read and answers false to stop.
ErrorCode collect_intrastat(const CompanyRules& rules, const TBUTRecord& company, const IntrastatRun& run,
                            const std::function<bool(const DBDIRecord&)>& take, const std::function<bool()>& step = {});

/// The records and the period's last day, in one transaction; refused as check_intrastat_period refuses, against the
/// status as it is stored now.
ErrorCode write_intrastat(const IntrastatRun& run, std::span<const DBDIRecord> records);

/// "Accetta" of the window, by its choice of operations: a provisional run prints, a definitive one also stores.
void generate_intrastat_purchases(const IntrastatData& options, const IntrastatPeriodForm& period);
void generate_intrastat_sales(const IntrastatData& options, const IntrastatPeriodForm& period);

void register_intrastat();
