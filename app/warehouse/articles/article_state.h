// What the article window keeps while it is open, shared by its handler, the field procedures of its forms and the
// windows that it opens (active supplier, active price list).
#pragma once

#include "app/archives/articles.h"
#include "app/shell/archive_desc.h"
#include "database/types.h"
#include "framework/platform/window_id.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"

#include <array>
#include <cstdint>

class DialogObject;

/// The suppliers of the article as the window edits them: the record takes them when the article is saved.
struct SupplierCopy {
    std::array<ArticleSupplier, 3> suppliers{};
    std::int16_t active = 1; ///< 1 to 3
};

/// What a new article's codes are built from: the numbers proposed when it was started.
struct ArticleNumbering {
    std::int32_t next_article = 0;
    std::int32_t next_barcode = 0;
    std::int32_t next_distributor = 0;
    Text<4> prefix;
    bool told_used_up = false; ///< the user has heard that a counter is used up
};

/// The article's price in the company's active list, as the standard form shows and edits it.
struct ActiveListPrice {
    bool changed = false; ///< the user typed over the price since it was shown
    RecordId article{};   ///< the record number of the article shown
    DBLPRecord row{};     ///< its row in the list, when it has one
};

/// Shared by the handler and the field procedures of one article window; gone when the window closes.
struct ArticleWindowState {
    ArchiveDesc* archive = nullptr;
    WindowId window = WindowId::None;
    DialogObject* dialog = nullptr;

    SupplierCopy suppliers;
    /// The stored figures that the form does not show whole, as the record was loaded: a save puts them back.
    std::array<StockYear, 2> stock{};
    std::array<RotationIndex, 2> rotation{};
    std::array<FifoValue, 2> fifo{};
    ArticleNumbering numbering;
    ActiveListPrice list_price;
    YesNo loaded_lots = YesNo::No; ///< lot management as the article was loaded

    /// The record as it was read or duplicated: a save carries over what no form shows. Blank for a new article.
    DBMGRecord loaded{};
    /// The codes that the window proposed for a new article: the insert may give others in their place, and keeps a
    /// code that the user typed over its proposal.
    Text<16> proposed_code;
    Text<16> proposed_barcode;
    Text<16> proposed_distributor_code;
    bool duplicate = false;     ///< the article shown is a copy not yet stored
    DepositTitleTable titles{}; ///< of the company, as the window was opened
    int page = 1;               ///< of the standard form, from 1
};

/// 0 when the user works in the current fiscal year, 1 in the previous one: the year block, rotation and FIFO entry.
int working_year();

/// The state of the article window of that descriptor.
ArticleWindowState& article_state(ArchiveDesc& archive);
