/*
 * Turns what an open item's pages show into figures and into rows to store, working on its
 * arguments alone and returning new values. A row's date decides whether it counts, both in the
 * balance and in what is saved. The sign lives in two forms, characters on the page and a flag in
 * the stored row, and the conversions here keep them in step. Stored rows are brought into page
 * form before they are summed, so one calculation serves both.
 */
#include "app/ledger/open_items/open_item_figures.h"

#include "records/rules/amounts.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <cstring>

RowSign row_sign(const Text<2>& shown) {
    // Tested first because front() needs a character. After it only the first character matters:
    // "-" and "--" decrease, and other text increases.
    if (shown.trimmed().empty())
        return RowSign::Blank;
    return shown.trimmed().front() == '-' ? RowSign::Decreases : RowSign::Increases;
}

Text<2> sign_text(RowSign sign) {
    switch (sign) {
        case RowSign::Increases: return Text<2>("++");
        case RowSign::Decreases: return Text<2>("--");
        case RowSign::Blank: break;
    }
    return Text<2>();
}

OpenItemFigures compute_open_item_balance(const CompanyRules& rules, const AmountPair& taxable, const AmountPair& vat,
                                          std::span<const OpenItemRowEntry> rows) {
    OpenItemFigures figures{.total = taxable};
    add_amount_pair(rules, vat, figures.total);
    // The balance starts from the finished total, so rows never alter the total itself. Taxable
    // 100 and VAT 22 give 122; a "+" row of 30 and a "-" row of 50 then leave a balance of 102.
    figures.balance = figures.total;
    for (const OpenItemRowEntry& row : rows) {
        if (!is_row_in_use(row))
            continue;
        if (row_sign(row.rpse) == RowSign::Decreases)
            subtract_amount_pair(rules, row.rpim, figures.balance);
        else
            add_amount_pair(rules, row.rpim, figures.balance);
    }
    return figures;
}

AmountPair compute_preset_imbalance(const CompanyRules& rules, const AmountPair& total,
                                    std::span<const InstalmentEntry> instalments) {
    AmountPair imbalance = total;
    for (const InstalmentEntry& instalment : instalments)
        if (instalment.due.is_set())
            subtract_amount_pair(rules, instalment.amount, imbalance);
    return imbalance;
}

bool adds_up(const CompanyRules& rules, const AmountPair& imbalance) {
    return half_of(imbalance, rules.currency_of(rules.selected_year)).is_zero();
}

ErrorCode check_head_causal(const TBCCRecord* causal) {
    if (!causal || causal->open_item_handling.get() != OpenItemHandling::OpensItem)
        return msg::causal_not_for_open_items;
    return ok;
}

std::optional<RowSign> row_causal_sign(const TBCCRecord* causal) {
    if (!causal)
        return std::nullopt;
    switch (causal->open_item_handling.get()) {
        case OpenItemHandling::Increases: return RowSign::Increases;
        case OpenItemHandling::Decreases: return RowSign::Decreases;
        // A causal that opens an item ends here too, so one that suits the head is refused on a
        // row.
        default: return std::nullopt;
    }
}

std::array<InstalmentEntry, 12> pack_preset_instalments(std::span<const InstalmentEntry> shown) {
    std::array<InstalmentEntry, 12> packed{};
    std::size_t next = 0;
    for (const InstalmentEntry& instalment : shown)
        if (instalment.due.is_set() && next < packed.size())
            packed[next++] = instalment;
    return packed;
}

std::optional<int> first_undated_row_with_data(std::span<const OpenItemRowEntry> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OpenItemRowEntry& row = rows[i];
        if (is_row_in_use(row))
            continue;
        // A sign or a journal link alone does not count as data.
        if (!row.rpnd.is_blank() || !row.rpca.is_blank() || is_amount_pair_nonzero(row.rpim) || !row.rpde.is_blank())
            return static_cast<int>(i);
    }
    return std::nullopt;
}

OpenItemRowEntry row_entry_of(const DBRPRow& row, bool clear_link) {
    const bool decreases = has(row.flags.get(), OpenItemRowFlags::Decreases);
    return {.rpau = clear_link ? 0 : row.journal_entry.get(),
            .rpdd = row.date,
            .rpnd = row.document_number,
            .rpse = sign_text(decreases ? RowSign::Decreases : RowSign::Increases),
            .rpca = row.causal,
            .rpim = row.amount,
            .rpde = row.description};
}

std::vector<OpenItemRowEntry> rows_for_balance(std::span<const OpenItemRowEntry> shown,
                                               std::span<const DBRPRow> loaded) {
    return rows_with_those_past_page(shown, loaded,
                                     [](const DBRPRow& row, bool clear) { return row_entry_of(row, clear); });
}

DBRPRow stored_row_of(const OpenItemRowEntry& entry, const DBRPRow* kept) {
    DBRPRow row = kept ? *kept : DBRPRow{};
    row.journal_entry = entry.rpau.get();
    row.date = entry.rpdd;
    row.document_number = entry.rpnd;
    row.causal = entry.rpca;
    row.amount = entry.rpim;
    row.description = entry.rpde;
    // The flag is cleared before the sign is applied, so a row changed from "-" to "+" loses it
    // while its other flags survive. A blank sign is stored as an increase.
    const OpenItemRowFlags flags = row.flags.get() & ~OpenItemRowFlags::Decreases;
    row.flags = row_sign(entry.rpse) == RowSign::Decreases ? flags | OpenItemRowFlags::Decreases : flags;
    return row;
}

std::vector<DBRPRow> rows_to_store(std::span<const OpenItemRowEntry> shown, std::span<const DBRPRow> loaded,
                                   std::span<const DBRPRow> stored_now, std::int32_t item) {
    return merge_rows(shown, loaded, stored_now, item,
                      [](const OpenItemRowEntry& entry, const DBRPRow* kept) -> std::optional<DBRPRow> {
                          if (!is_row_in_use(entry))
                              return std::nullopt;
                          return stored_row_of(entry, kept);
                      });
}
