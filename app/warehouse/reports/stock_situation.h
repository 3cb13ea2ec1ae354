// The stock of a range of articles spread over the warehouses and the deposit titles, in quantity or in value, as it
// stands or at an until-day: by warehouse and goods state, by deposit title, or as the availability of the titles.
#pragma once

#include "app/print/print_state.h"
#include "app/warehouse/reports/article_walk.h"
#include "framework/runtime/bytes.h"

#include <functional>
#include <string>

enum class SituationKind { ByWarehouse = 1, ByDepositTitle, Availability };

struct StockSituationSelection {
    SituationKind kind = SituationKind::ByWarehouse;
    ArticleOrder order = ArticleOrder::ByDescription;
    Text<16> from_code;
    Text<16> to_code;
    bool values = false;
    /// Blank: every warehouse, every title.
    Text<2> warehouse;
    Text<2> deposit;
    bool one_warehouse = false;
    bool one_deposit = false;
    bool with_zero = false;
    DayNumber until;
    /// Empties the window's until-day, which the situations by title do once the print has started with a day not
    /// later than the take-over; none leaves it.
    std::function<void()> clear_until;
};

/// The refusal of a warehouse or title that the kind asks for alone and that is blank or not in its table; ok
/// otherwise. It comes before the print dialog, and the form keeps what was typed.
ErrorCode check_situation_choice(const StockSituationSelection& selection);

/// The report of the window "Stampa della Situazione Giacenze". `tab_separated_file` sends it there, without the
/// dialog.
PrintOutcome print_stock_situation(const StockSituationSelection& selection, ByteView conditions,
                                   const std::string& tab_separated_file = {});
