/*
 * Decides what a journal row adds to a party's yearly VAT totals and which parties are then
 * listed. A caller checks the entry and the row, looks up the reference of the VAT code, and adds
 * the row to a set of figures. Those figures are loaded from the party's record and written back
 * by separate calls, so adding a row does not touch the record itself. The file is chosen by these
 * totals, the print by the separate VAT progressives.
 */
#include "records/rules/vat_list.h"

#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"

#include <algorithm>
#include <string_view>

namespace {

/// The record's totals in the order of `VatListTotal`.
constexpr std::array<Amount DBCFRecord::*, vat_list_total_count> party_totals = {
    &DBCFRecord::vat_list_taxable,
    &DBCFRecord::vat_list_vat,
    &DBCFRecord::vat_list_non_taxable,
    &DBCFRecord::vat_list_exempt,
    &DBCFRecord::vat_list_vat_not_shown,
    &DBCFRecord::vat_list_vat_included,
    &DBCFRecord::vat_list_notes_taxable,
    &DBCFRecord::vat_list_notes_vat,
    &DBCFRecord::vat_list_notes_non_taxable,
    &DBCFRecord::vat_list_notes_exempt,
    &DBCFRecord::vat_list_notes_vat_not_shown,
    &DBCFRecord::vat_list_notes_vat_included,
};

/// The total that the taxable of a row at this reference adds to, among the six of the documents; none for a
/// reference whose rows add only their VAT.
std::optional<VatListTotal> taxable_total(VatListKind reference) {
    // Both exempt kinds share one total. The default also covers NotListed, which
    // add_row_to_cf_vat_list turns away before asking.
    switch (reference) {
        case VatListKind::Taxable: return VatListTotal::Taxable;
        case VatListKind::Exempt:
        case VatListKind::OtherExempt: return VatListTotal::Exempt;
        case VatListKind::NonTaxable: return VatListTotal::NonTaxable;
        case VatListKind::VatNotShown: return VatListTotal::VatNotShown;
        case VatListKind::VatIncluded: return VatListTotal::VatIncluded;
        default: return std::nullopt;
    }
}

/// The notes' own totals follow the documents' six in the same order.
VatListTotal of_notes(VatListTotal total) {
    // Valid only for the first six totals: Exempt is 3 and NotesTaxable 6, which gives 9,
    // NotesExempt. A notes total passed in would run past the enum.
    return static_cast<VatListTotal>(static_cast<int>(total) + static_cast<int>(VatListTotal::NotesTaxable));
}

/// A VAT number that is a lone "0" marks a party that has none and is kept out of the lists.
bool has_zero_vat_number(const DBCFRecord& party) {
    // Leading spaces are dropped too, so a right-aligned "0" is recognised. A blank number ends up
    // empty and does not count as zero.
    std::string_view number = party.vat_number.trimmed();
    while (!number.empty() && number.front() == ' ')
        number.remove_prefix(1);
    return number == "0";
}

// Only an explicit No keeps a party out; any other value of the field leaves it in.
bool is_kept_out(const DBCFRecord& party) {
    return has_zero_vat_number(party) || party.is_in_vat_lists.get() == YesNo::No;
}

/// Until 2007 only the parties with a VAT number were listed.
constexpr int first_year_without_vat_number = 2008;
// Together with the constant above, this bounds the years 2006 and 2007, in which a blank VAT
// number excludes a party from the file.
constexpr int first_year_of_vat_number_lists = 2006;
/// From this year the variation notes are also listed apart.
constexpr int first_year_of_listed_notes = 2007;

} // namespace

bool VatListFigures::is_zero() const {
    return std::ranges::all_of(amounts, [](const Amount& amount) { return amount.is_zero(); });
}

VatListFigures vat_list_figures(const DBCFRecord& party) {
    VatListFigures figures;
    // The index is both the position in party_totals and the value of VatListTotal, so the table
    // and the enum must keep the same order.
    for (std::size_t n = 0; n < vat_list_total_count; ++n)
        figures.amounts[n] = party.*party_totals[n];
    return figures;
}

void set_vat_list_figures(DBCFRecord& party, const VatListFigures& figures) {
    for (std::size_t n = 0; n < vat_list_total_count; ++n)
        party.*party_totals[n] = figures.amounts[n];
}

VatListKind vat_list_reference(const TBAIRecord* code) { return code ? code->list_kind.get() : VatListKind::Taxable; }

bool entry_adds_to_vat_lists(const DBPNRecord& entry, const TBCCRecord& causal, bool register_known) {
    // The causal's field is compared with No, so a value that is neither Yes nor No still lets the
    // entry add.
    return !has(entry.flags.get(), EntryFlags::General) && causal.adds_to_vat_lists.get() != YesNo::No &&
           register_known;
}

bool row_counts_in_vat_list(const DBRNRow& row) {
    // Both flags are needed: a VAT row that also skips the VAT totals is not counted.
    return has(row.flags.get(), EntryRowFlags::VatRow) && !has(row.flags.get(), EntryRowFlags::SkipsVatTotals);
}

void add_row_to_cf_vat_list(const CompanyRules& rules, int list_year, const DBPNRecord& entry, const DBRNRow& row,
                            VatListKind reference, VatListFigures& figures) {
    if (reference == VatListKind::NotListed || has(row.flags.get(), EntryRowFlags::EuDocument))
        return;
    // The document's own date decides, so a 2007 document adds nothing to the 2008 list whatever
    // other dates the entry has.
    if (calendar_date(entry.document_date).year != list_year)
        return;
    const std::optional<VatListTotal> taxable = taxable_total(reference);
    // There is no return here: a note falls through to the documents' totals as well. In 2007 a
    // note of taxable 100 and VAT 20 at a taxable code adds 100 to both NotesTaxable and Taxable,
    // and 20 to both NotesVat and Vat; in 2006 only Taxable and Vat move.
    if (entry.variation_note.get() == YesNo::Yes && list_year >= first_year_of_listed_notes) {
        add_amount_cur(rules, row.vat, figures[VatListTotal::NotesVat]);
        if (taxable)
            add_amount_cur(rules, row.taxable, figures[of_notes(*taxable)]);
    }
    add_amount_cur(rules, row.vat, figures[VatListTotal::Vat]);
    // Without a taxable total, the row has added its VAT alone.
    if (taxable)
        add_amount_cur(rules, row.taxable, figures[*taxable]);
}

bool are_cf_vat_list_totals_zero(const DBCFRecord& party) { return vat_list_figures(party).is_zero(); }

bool are_cf_vat_progressives_zero(const VatListTotals& progressives) {
    // Each amount is tested by itself, not their sum, so 50 taxable and -50 exempt do not pass as
    // zero.
    const auto zero = [](const auto& amounts) {
        return std::ranges::all_of(amounts, [](const Amount& amount) { return amount.is_zero(); });
    };
    return zero(progressives.taxable) && zero(progressives.exempt) && zero(progressives.non_taxable) &&
           zero(progressives.vat) &&
           std::ranges::all_of(progressives.documents, [](const auto& count) { return count.get() == 0; });
}

bool is_cf_in_vat_list_file(const DBCFRecord& party, int year, bool include_all) {
    // Comes before include_all, so a party without totals is left out even then.
    if (are_cf_vat_list_totals_zero(party))
        return false;
    // Skips the remaining tests, so it also takes parties marked as kept out and those with a
    // blank VAT number.
    if (include_all)
        return true;
    if (is_kept_out(party))
        return false;
    if (year >= first_year_of_vat_number_lists && year < first_year_without_vat_number)
        return !party.vat_number.is_blank();
    return true;
}

bool is_cf_in_vat_list_print(const DBCFRecord& party) {
    // Neither the twelve totals nor a blank VAT number matters here, so the print and the file can
    // take different parties.
    return !are_cf_vat_progressives_zero(party.vat_lists[0].latest) && !is_kept_out(party);
}
