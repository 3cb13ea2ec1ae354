// A till receipt replayed row by row into the rows that its stock movements post: sales to unload, returns to load,
// and each correction typed at the till applied to the rows it corrects.
#pragma once

#include "records/rules/company_rules.h"
#include "records/sales/dbsn.h"

#include <vector>

/// The row as the receipt gives it, before the corrections.
MovementRowEntry movement_row_of(const DBRSRow& row, const DBSNRecord& receipt);

class ReceiptReplay {
public:
    /// Applies one row, whose entry already has its customer, agent, quantity and unit price.
    void replay(const CompanyRules& rules, TillOperation operation, const MovementRowEntry& entry);

    const std::vector<MovementRowEntry>& unloads() const { return unloads_; }
    const std::vector<MovementRowEntry>& loads() const { return loads_; }
    TillOperation previous() const { return previous_; }

private:
    void remove_first_of_article(const Text<16>& article);
    void correct_last_sale(const CompanyRules& rules, const MovementRowEntry& entry, bool is_surcharge);
    void spread_over_subtotal(const CompanyRules& rules, const MovementRowEntry& entry, bool is_surcharge);

    std::vector<MovementRowEntry> unloads_;
    std::vector<MovementRowEntry> loads_;
    TillOperation previous_ = TillOperation::None;
};
