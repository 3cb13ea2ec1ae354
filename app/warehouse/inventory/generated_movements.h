// Stock movements that the physical inventory and the final stock write by themselves: rows of articles at a unit
// value, gathered under one head into movements of at most 50 rows, each stored through the checking and storing
// requests with a number of its own. The caller holds the transaction, so that they are stored all or none.
#pragma once

#include "records/rules/company_rules.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"

#include <vector>

inline constexpr std::size_t generated_movement_rows = 50;

/// The row of the article for that quantity and unit value, with the article's unit, category, type and VAT code,
/// and the unit value with VAT, each currency rounded as its own.
DBRMRow generated_row(const CompanyRules& rules, const DBMGRecord& article, const Quantity& quantity,
                      const AmountPair& unit_value);

class GeneratedMovements {
public:
    explicit GeneratedMovements(const DBMVRecord& head) : head_(head) {}

    /// Stores the pending rows as a movement once they are 50.
    ErrorCode add(const DBRMRow& row);
    /// Stores what is pending.
    ErrorCode flush();

    int stored() const { return stored_; }
    /// The refusal of the checking request that stopped the generation, to show once the transaction is over.
    ErrorCode refusal() const { return refusal_; }

private:
    DBMVRecord head_;
    std::vector<DBRMRow> rows_;
    int stored_ = 0;
    ErrorCode refusal_ = ok;
};
