// The yearly depreciation run: every active asset's depreciation of the fiscal year, printed by category with the
// totals of its groups and, when run for good, written into the assets and posted to the journal, one entry for each
// category and kind of depreciation.
#pragma once

#include "app/ledger/journal/procedure_entries.h"
#include "database/types.h"
#include "records/rules/depreciation.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct CompanyFixedData;

struct DepreciationRun {
    bool definitive = false;
    bool posts_entries = false; ///< only with a definitive run
    bool totals_only = false;
    DayNumber date; ///< of the movements and the entries
};

/// The amounts a category, a group or the whole run adds up.
struct DepreciationTotals {
    AmountPair amount;
    AmountPair normal;
    AmountPair early;
    AmountPair accelerated;
    AmountPair non_depreciable;

    void add(const CompanyRules& rules, const AssetDepreciation& depreciation);
};

struct DepreciatedAsset {
    RecordId id = 0;
    DBCERecord asset; ///< as it was read
    AssetDepreciation depreciation;
};

struct CategoryDepreciation {
    TBCBRecord category{}; ///< its code only, when the table lacks it
    bool known = false;
    std::vector<DepreciatedAsset> assets;
    DepreciationTotals totals;
};

/// What a run depreciates, category by category in the order of their codes.
struct DepreciationYear {
    int year = 0;
    std::vector<CategoryDepreciation> categories;
    std::map<std::string, DepreciationTotals> groups; ///< by the assets' group codes
    DepreciationTotals totals;
    int assets = 0;
};

/// What a definitive run needs before it starts: every category's accounts of the kinds it has a rate of, or
/// depreciates an amount of, in the chart; the three causals in their table; a category for every asset depreciated.
/// msg::depreciation_account_missing or msg::depreciation_causal_missing, or the failure of a read.
ErrorCode check_depreciation_ground(const CompanyFixedData& fixed, const DepreciationYear& year);

/// Walks the assets in the order of their categories. `step` hears each asset read; false stops the walk with
/// ER_PRINT_CANCELLED. A missing category of an asset is told to `missing_category`, and its own rates are used.
ErrorCode collect_depreciation(const CompanyRules& rules, const CompanyFixedData& fixed, DepreciationYear& year,
                               const std::function<bool()>& step = {},
                               const std::function<void(const Text<2>&)>& missing_category = {});

/// One journal entry of a category's depreciation: its head and its one row.
struct DepreciationEntry {
    DBPNRecord head;
    DBRNRow row;
};

/// The entries of a category, one for each kind with an amount, in the order ordinary, anticipated, accelerated.
std::vector<DepreciationEntry> category_entries(const CompanyRules& rules, const CompanyFixedData& fixed,
                                                const CategoryDepreciation& category, DayNumber date, int year);

/// Writes the year's movements into the assets and, when asked, posts the entries, all in one transaction: on any
/// failure nothing is written. A refused entry goes to `failure`, to be told after the transaction.
ErrorCode write_depreciation(const CompanyRules& rules, const CompanyFixedData& fixed, const DepreciationYear& year,
                             const DepreciationRun& run, ProcedureEntryFailure& failure);

/// The run as the procedure page starts it: its checks, its print and, once the print is whole, its writes.
void run_depreciation(const DepreciationRun& run);

void register_depreciation();
