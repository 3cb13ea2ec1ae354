// The situations of the orders of customers and of suppliers: their rows, already delivered or still to deliver, by
// party and article, row by row, by party, by order, by delivery date or (customers) by destination; and the open rows
// of one party, which its card shows in the preview. The layouts work out each row's figures and their totals.
#pragma once

#include "app/orders/situation_rows.h"
#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class SituationExposition {
    Summary = 1,    ///< "Riepilogativa": a line for each article of each party
    Normal,         ///< every row under its party
    PartyTotals,    ///< a line for each party
    OrderTotals,    ///< a line for each order
    ByDeliveryDate, ///< every row in the order of its delivery date
    ByDestination,  ///< customers only: every row under its customer and destination
};

struct OrderSituationSelection {
    SituationRows rows = SituationRows::Open;
    SituationExposition exposition = SituationExposition::Summary;
    bool unconfirmed = false; ///< "Includi gli ordini da confermare"
    bool page_break = false;  ///< customers only: a page for each customer (or destination)
    DayNumber from_date, to_date;
    DayNumber from_delivery, to_delivery;
    std::int32_t from_number = 0, to_number = 0; ///< the number the company shows; 0 is no bound
    Text<6> from_party, to_party;
    Text<4> agent; ///< customers only; blank for all
};

/// Prints the situation of the customers' (or the suppliers') orders, through the print dialog or, when a file is
/// named, straight to that tab-separated file. The conditions are those of the window's "Altre Opzioni", empty for
/// none.
PrintOutcome print_customer_order_situation(const OrderSituationSelection& selection, ByteView conditions,
                                            const std::string& tab_separated_file = {});
PrintOutcome print_supplier_order_situation(const OrderSituationSelection& selection, ByteView conditions,
                                            const std::string& tab_separated_file = {});

/// The open rows of confirmed orders of one customer (or supplier), in the preview, or to a tab-separated file when
/// one is named.
PrintOutcome print_customer_open_rows(std::string_view customer, const std::string& tab_separated_file = {});
PrintOutcome print_supplier_open_rows(std::string_view supplier, const std::string& tab_separated_file = {});

/// The windows "Situazione Ordini Clienti" and "Situazione Ordini Fornitori", and the situation of the cards.
void register_order_situations();
