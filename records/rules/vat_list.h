// The yearly list of customers and suppliers for VAT purposes ("Elenco IVA Clienti-Fornitori"): what a journal row adds
// to the twelve totals a party keeps for it, and which parties its file and its print take.
#pragma once

#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"

#include <array>
#include <cstddef>
#include <cstdint>

/// The twelve totals in the order of the party's record: the documents, then the variation notes alone.
enum class VatListTotal : std::uint8_t {
    Taxable,
    Vat,
    NonTaxable,
    Exempt,
    VatNotShown,
    VatIncluded,
    NotesTaxable,
    NotesVat,
    NotesNonTaxable,
    NotesExempt,
    NotesVatNotShown,
    NotesVatIncluded,
};
inline constexpr std::size_t vat_list_total_count = 12;

/// A party's twelve totals, indexed by `VatListTotal`.
struct VatListFigures {
    std::array<Amount, vat_list_total_count> amounts{};

    Amount& operator[](VatListTotal total) { return amounts[static_cast<std::size_t>(total)]; }
    const Amount& operator[](VatListTotal total) const { return amounts[static_cast<std::size_t>(total)]; }
    bool is_zero() const;
};

VatListFigures vat_list_figures(const DBCFRecord& party);
/// Writes only the twelve totals; the rest of the record stays as it is.
void set_vat_list_figures(DBCFRecord& party, const VatListFigures& figures);

/// The line of the list to which a row at this VAT code adds; a code missing from the table counts as taxable.
VatListKind vat_list_reference(const TBAIRecord* code);

/// Whether the entry adds to the lists at all: not a general entry, its causal known and not kept out of the lists,
/// its VAT register known.
bool entry_adds_to_vat_lists(const DBPNRecord& entry, const TBCCRecord& causal, bool register_known);

/// The rows of an entry that count: those that carry VAT and count in the VAT totals. The party's own row, the VAT
/// account's and the split payment's second VAT row do not; the split payment's first row, its VAT row, does.
bool row_counts_in_vat_list(const DBRNRow& row);

/// Adds one counted row to the totals of the party it names. A row at a code out of the lists, an EU row and a row of
/// a document dated in another year add nothing; from 2007 a variation note also adds to the notes' own totals.
void add_row_to_cf_vat_list(const CompanyRules& rules, int list_year, const DBPNRecord& entry, const DBRNRow& row,
                            VatListKind reference, VatListFigures& figures);

bool are_cf_vat_list_totals_zero(const DBCFRecord& party);
/// The VAT progressives of the VAT year in progress, which the journal keeps: all eight amounts and both counts zero.
bool are_cf_vat_progressives_zero(const VatListTotals& progressives);
/// Whether the list's file takes the party for that year; `include_all` takes every party with totals.
bool is_cf_in_vat_list_file(const DBCFRecord& party, int year, bool include_all);
/// Whether the yearly print of the parties' VAT data takes it: it has VAT progressives this VAT year and is not kept
/// out of the lists.
bool is_cf_in_vat_list_print(const DBCFRecord& party);
