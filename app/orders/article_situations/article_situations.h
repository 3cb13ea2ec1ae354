// The situation of the articles in the orders, the customers' or the suppliers': for each article in code order its
// rows, or each party's rows summed up, with what they have delivered and still have to deliver and what that is
// worth; the same for one article from its card, straight into the preview; and the stock movement rows that name one
// order, from its window's "Situazione".
#pragma once

#include "app/orders/situation_rows.h"
#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/text.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"

#include <cstdint>
#include <string>

enum class OrderSide { Customers, Suppliers };

struct ArticleSituationSelection {
    SituationRows rows = SituationRows::Open;
    /// "Riepilogativa": a line for each party's rows of an article, in place of each row.
    bool summed = true;
    DayNumber from_date, to_date;
    std::int32_t from_number = 0, to_number = 0; ///< the number by which the orders are shown; 0 is no bound
    Text<16> from_article, to_article;           ///< blank is no bound
};

/// Through the print dialog, or straight into the tab-separated file when one is named.
PrintOutcome print_article_situation(OrderSide side, const ArticleSituationSelection& selection, ByteView conditions,
                                     const std::string& tab_separated_file = {});

/// The open rows of the confirmed orders of one article, as its card shows them: straight into the preview, or into
/// the tab-separated file when one is named.
PrintOutcome print_article_open_rows(OrderSide side, const Text<16>& article,
                                     const std::string& tab_separated_file = {});

/// The stock movement rows that name the order, under its head: into the preview, or into the tab-separated file
/// when one is named.
PrintOutcome print_order_movement_situation(const DBORRecord& order, const std::string& tab_separated_file = {});
PrintOutcome print_order_movement_situation(const DBAQRecord& order, const std::string& tab_separated_file = {});

/// The windows "Situazione Articoli" of both kinds of order, the article card's order situations and the order
/// windows' "Situazione".
void register_article_situations();
