/*
 * Converts movements between the stored rows of an asset and the rows of its window, and picks
 * from a window row what the figures read. Totals and saving both combine the page with the rows
 * loaded earlier, so that movements beyond the page are neither left out of the sums nor lost.
 */
#include "app/ledger/assets/asset_rows.h"

#include "app/ledger/linked_rows.h"

AssetRowEntry asset_row_entry_of(const DBRCRow& row, bool clear_link) {
    // With clear_link the hidden link becomes 0, so that the window row no longer points to a
    // journal entry.
    return {.rcdt = row.date,
            .rcnd = row.document_number,
            .rcca = static_cast<std::int16_t>(row.movement.get()),
            .rcpn = row.normal_rate,
            .rcpa = row.early_rate,
            .rcpc = row.accelerated_rate,
            .rcim = row.amount,
            .rcde = row.description,
            .rcau = clear_link ? 0 : row.journal_entry.get()};
}

AssetMovementFigures movement_figures(const AssetRowEntry& row) {
    // An undated row still gives figures, but with dated false.
    return {.dated = is_row_in_use(row),
            .causal = row.rcca.get(),
            .normal_rate = row.rcpn,
            .early_rate = row.rcpa,
            .accelerated_rate = row.rcpc,
            .amount = row.rcim};
}

std::vector<AssetMovementFigures> asset_rows_for_figures(std::span<const AssetRowEntry> shown,
                                                         std::span<const DBRCRow> loaded) {
    std::vector<AssetMovementFigures> figures;
    for (const AssetRowEntry& row : rows_with_those_past_page(
             shown, loaded, [](const DBRCRow&row, bool clear) { return asset_row_entry_of(row, clear); }))
        figures.push_back(movement_figures(row));
    return figures;
}

std::vector<DBRCRow> asset_rows_to_store(std::span<const AssetRowEntry> shown, std::span<const DBRCRow> loaded,
                                         std::span<const DBRCRow> stored_now, std::int32_t asset) {
    return merge_rows(shown, loaded, stored_now, asset,
                      [](const AssetRowEntry& entry, const DBRCRow* kept) -> std::optional<DBRCRow> {
                          // An empty result leaves the undated row out of what is stored.
                          if (!is_row_in_use(entry))
                              return std::nullopt;
                          // Starting from the row read at this place keeps the stored fields that
                          // the window does not carry. The journal link is taken from the entry
                          // instead, because after an insertion or a move the row read here may
                          // belong to another movement.
                          DBRCRow row = kept ? *kept : DBRCRow{};
                          row.journal_entry = entry.rcau.get();
                          row.date = entry.rcdt;
                          row.document_number = entry.rcnd;
                          row.movement = static_cast<AssetMovement>(entry.rcca.get());
                          row.normal_rate = entry.rcpn;
                          row.early_rate = entry.rcpa;
                          row.accelerated_rate = entry.rcpc;
                          row.amount = entry.rcim;
                          row.description = entry.rcde;
                          return row;
                      });
}
