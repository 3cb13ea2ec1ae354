// The record window of the cost-centre movements: a head, the rows in pages of 100 and the detail of the row chosen.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/stored.h"
#include "framework/runtime/text.h"
#include "records/ledger/cost_centres.h"
#include "resources/ledger/cost_centres.h"

class FormView;

/// A row as the window keeps it: what the rows page shows, then what the detail shows and the journal row that made
/// it, which no page shows but a save keeps.
struct CostMovementWorkRow {
    CostMovementRowsRow shown;
    Int32 journal_entry;
    Int16 journal_row;
    Text<24> description;
    DayNumber period_start;
    DayNumber period_end;
    Int16 out_of_budget;
    Int16 repeatable;
    Text<8> job;
    Text<8> contract;
    Text<8> grouping;
    Text<8> project;
    Int32 shares;
    Int16 journal_side;
};
static_assert(sizeof(CostMovementWorkRow) == 170);

/// A new row: blank codes and descriptions, no amount, out of budget and repeatable "Sì".
void init_cost_movement_row(CostMovementWorkRow& row);
/// The stored row as the window keeps it, descriptions left blank; and back, numbered by the caller.
CostMovementWorkRow work_row_of(const DBRBRow& row);
DBRBRow stored_row_of(const CostMovementWorkRow& row);
/// The rows to store: those that name a cost centre, in their order, numbered from 1.
std::vector<DBRBRow> collect_cost_movement_rows(std::span<const CostMovementWorkRow> rows, std::int32_t master);

/// When the caret enters another row of the rows page, the detail shows that row.
void track_dbmc_row(ArchiveDesc& archive, FormView& rows, int event);
