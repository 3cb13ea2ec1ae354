/*
 * Works out the deferred-VAT window's figures from values passed in, with no window or database.
 * Rows read from storage become page rows through row_entry_of; those of the page and those past
 * it are then joined for the balance. On a save the way is reversed, and page rows are merged back
 * into stored ones. Both ways count a row only when it has its due date.
 */
#include "app/ledger/deferred_vat/deferred_vat_figures.h"

#include "app/ledger/linked_rows.h"
#include "records/rules/amounts.h"
#include "resources/ledger/journal.h"

AmountPair compute_dbfd_balance(const CompanyRules& rules, const AmountPair& vat,
                                std::span<const DeferredVatRowEntry> rows) {
    AmountPair balance = vat;
    // With VAT of 220, dated rows of 100 and 50 and an undated one of 30, the balance is 70.
    for (const DeferredVatRowEntry& row : rows)
        if (is_row_in_use(row))
            subtract_amount_pair(rules, row.rdiv, balance);
    return balance;
}

ErrorCode judge_dbfd_causal(const TBCCRecord* causal, DeferralKind kind) {
    // A missing causal and a general one get the same answer, and the test also guards the reads
    // below.
    if (!causal || causal->type.get() == CausalType::General)
        return msg::causal_does_not_fit_form;
    const VatHandling handling = causal->vat_handling.get();
    const bool fits = kind == DeferralKind::CashBasis
                          ? handling == VatHandling::CashBasis || handling == VatHandling::CashBasisSettlement
                          : handling == VatHandling::Deferred || handling == VatHandling::DeferredSettlement;
    return fits ? ok : msg::causal_does_not_fit_form;
}

// With clear_link the entry number becomes 0 and the rest is copied unchanged.
DeferredVatRowEntry row_entry_of(const DBRDRow& row, bool clear_link) {
    return {.rdau = clear_link ? 0 : row.journal_entry.get(),
            .rdde = row.due_date,
            .rddd = row.document_date,
            .rdnd = row.document_number,
            .rdca = row.causal,
            .rdiv = row.vat};
}

std::vector<DeferredVatRowEntry> rows_for_balance(std::span<const DeferredVatRowEntry> shown,
                                                  std::span<const DBRDRow> loaded) {
    return rows_with_those_past_page(shown, loaded,
                                     [](const DBRDRow& row, bool clear) { return row_entry_of(row, clear); });
}

std::vector<DBRDRow> rows_to_store(std::span<const DeferredVatRowEntry> shown, std::span<const DBRDRow> loaded,
                                   std::span<const DBRDRow> stored_now, std::int32_t record) {
    return merge_rows(shown, loaded, stored_now, record,
                      [](const DeferredVatRowEntry& entry, const DBRDRow* kept) -> std::optional<DBRDRow> {
                          // Clearing the date of a row is thus enough to drop it from the save.
                          if (!is_row_in_use(entry))
                              return std::nullopt;
                          // Starting from the row read keeps the fields that the page does not
                          // show; a new row starts empty.
                          DBRDRow row = kept ? *kept : DBRDRow{};
                          row.journal_entry = entry.rdau.get();
                          row.due_date = entry.rdde;
                          row.document_date = entry.rddd;
                          row.document_number = entry.rdnd;
                          row.causal = entry.rdca;
                          row.vat = entry.rdiv;
                          return row;
                      });
}
