/*
 * Turns the parties of a year's VAT list into the fixed-length records of its file.
 * VatListPass::add merges neighbouring parties into entries and, in the same step, sums whole-unit
 * amounts per entry and per side. vat_list_file_records lays out the heading, the two passes,
 * their totals and the heading again as a trailer, stopping at the first value that fails. One
 * slot table per side drives the collecting, the entry slots and the totals record, so an amount
 * left out of a table is neither summed nor written. Parties must be added in grouping-code order
 * before the records are made.
 */
#include "records/rules/vat_list_file.h"

#include "framework/runtime/text_format.h"
#include "records/rules/amounts.h"
#include "records/rules/rounding.h"
#include "resources/fiscal/telematic.h"

#include <algorithm>
#include <span>

namespace {

/// Until 2007 the list named its parties by VAT number; from 2008 by fiscal code.
constexpr int first_year_by_tax_code = 2008;

/// Where an amount of an entry goes: the row and column of its slot, after the quadro letters of the side.
struct AmountSlot {
    VatListTotal total;
    int row;
    std::string_view column;
};

/// The customers' amounts, in the order of their slots; the taxable including VAT is a supplier's only.
constexpr std::array<AmountSlot, 10> customer_slots = {{
    {VatListTotal::Taxable, 4, "001"},
    {VatListTotal::Vat, 4, "002"},
    {VatListTotal::NonTaxable, 5, "001"},
    {VatListTotal::Exempt, 6, "001"},
    {VatListTotal::VatNotShown, 7, "001"},
    {VatListTotal::NotesTaxable, 8, "001"},
    {VatListTotal::NotesVat, 8, "002"},
    {VatListTotal::NotesNonTaxable, 9, "001"},
    {VatListTotal::NotesExempt, 10, "001"},
    {VatListTotal::NotesVatNotShown, 11, "001"},
}};

// The two rows for amounts including VAT push the later rows down, so the sides' codes differ:
// NonTaxable is row 6 here and 5 for customers, NotesNonTaxable row 11 against 9.
constexpr std::array<AmountSlot, 12> supplier_slots = {{
    {VatListTotal::Taxable, 4, "001"},
    {VatListTotal::Vat, 4, "002"},
    {VatListTotal::VatIncluded, 5, "001"},
    {VatListTotal::NonTaxable, 6, "001"},
    {VatListTotal::Exempt, 7, "001"},
    {VatListTotal::VatNotShown, 8, "001"},
    {VatListTotal::NotesTaxable, 9, "001"},
    {VatListTotal::NotesVat, 9, "002"},
    {VatListTotal::NotesVatIncluded, 10, "001"},
    {VatListTotal::NotesNonTaxable, 11, "001"},
    {VatListTotal::NotesExempt, 12, "001"},
    {VatListTotal::NotesVatNotShown, 13, "001"},
}};

std::span<const AmountSlot> slots_of(VatListSide side) {
    if (side == VatListSide::Customers)
        return customer_slots;
    return supplier_slots;
}

std::string_view quadro_of(VatListSide side) { return side == VatListSide::Customers ? "CL" : "FR"; }

/// The records of the entries hold 70 slots after their kind.
constexpr std::size_t slots_per_record = 70;

std::size_t index(VatListTotal total) { return static_cast<std::size_t>(total); }

/// The header and the trailer, which differ only in their first character.
constexpr std::array<TelematicColumn, 13> heading_columns = {{
    {0, 1, TelematicKind::Text, "kind"},
    fixed_column(1, "ECF"),
    fixed_column(4, "00"),
    fixed_column(6, "38"),
    {8, 16, TelematicKind::Upper, "company tax code"},
    {24, 11, TelematicKind::Text, "company VAT number"},
    {249, 16, TelematicKind::Upper, "obliged subject"},
    {265, 4, TelematicKind::Number, "year"},
    fixed_column(269, "0000"),
    fixed_column(273, "0000"),
    {277, 16, TelematicKind::Upper, "intermediary"},
    {293, 5, TelematicKind::Digits, "CAF number"},
    {298, 1, TelematicKind::Text, "commitment"},
}};
constexpr TelematicColumn commitment_date_column = {299, 8, TelematicKind::Date, "commitment date"};

/// A company that is a natural person names itself by its person's data, any other by its denomination and seat.
constexpr std::array<TelematicColumn, 6> person_columns = {{
    {35, 26, TelematicKind::Upper, "surname"},
    {61, 25, TelematicKind::Upper, "first name"},
    {86, 1, TelematicKind::Text, "sex"},
    {87, 8, TelematicKind::Date, "birth date"},
    {95, 40, TelematicKind::Upper, "birthplace"},
    {135, 2, TelematicKind::Upper, "birth province"},
}};
// These columns fill 137 to 248, after the person's 35 to 136 and before the obliged subject at
// 249, so the two blocks never share a position.
constexpr std::array<TelematicColumn, 3> firm_columns = {{
    {137, 70, TelematicKind::Upper, "denomination"},
    {207, 40, TelematicKind::Upper, "seat town"},
    {247, 2, TelematicKind::Upper, "seat province"},
}};

// Sets the values of both a person and a firm and lets the chosen columns decide which are laid
// out.
ErrorCode heading_record(const VatListHeading& heading, char kind, std::string& record, TelematicFault& fault) {
    const TBUTRecord& company = heading.company;
    const bool person = company.is_natural_person.get() == YesNo::Yes;
    const bool intermediary = !heading.intermediary.is_blank();
    TelematicValues values;
    values.set_text("kind", std::string_view(&kind, 1));
    values.set_text("company tax code", company.tax_code.view());
    values.set_text("company VAT number", company.vat_number.view());
    values.set_text("obliged subject", heading.obliged_subject.view());
    values.set_number("year", heading.year);
    values.set_text("intermediary", heading.intermediary.view());
    values.set_text("CAF number", heading.caf_number.view());
    // A blank intermediary gives "0" whatever `prepared_by_taxpayer` says, which matters because
    // that flag defaults to true; with one, the taxpayer's own preparation gives "1" and otherwise
    // "2".
    values.set_text("commitment", !intermediary ? "0" : heading.prepared_by_taxpayer ? "1" : "2");
    values.set_date("commitment date", intermediary ? heading.commitment_date : DayNumber());
    values.set_text("surname", company.surname.view());
    values.set_text("first name", company.first_name.view());
    values.set_text("sex", company.sex.get() == Sex::Female ? "F" : "M");
    values.set_date("birth date", company.birth_date);
    values.set_text("birthplace", company.birthplace.view());
    values.set_text("birth province", company.birth_province.view());
    values.set_text("denomination", company.name.view());
    values.set_text("seat town", company.town.view());
    values.set_text("seat province", company.province.view());

    std::vector<TelematicColumn> columns(heading_columns.begin(), heading_columns.end());
    columns.push_back(commitment_date_column);
    if (person)
        columns.insert(columns.end(), person_columns.begin(), person_columns.end());
    else
        columns.insert(columns.end(), firm_columns.begin(), firm_columns.end());
    return fill_telematic_record(columns, values, std::string_view(&kind, 1), record, fault, vat_list_record_length);
}

/// A slot that is written even when its text is blank: the identity of an entry.
void add_identity_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view text) {
    NSPSlot& slot = slots.emplace_back();
    slot.bytes.fill(' ');
    const std::string code = make_nsp_field_code(quadro, row, "001");
    std::ranges::copy(code, slot.bytes.begin());
    // An over-long text is cut to the room after the field code rather than reported as a fault.
    text = without_padding(text).substr(0, nsp_slot_length - nsp_code_length);
    std::ranges::transform(text, slot.bytes.begin() + nsp_code_length, [](char character) {
        // As a signed char, a byte from 0x80 up would be negative and pass for a control
        // character; the cast keeps such bytes from turning into blanks.
        const auto byte = static_cast<unsigned char>(character);
        return byte < 0x20 || byte == 0x7F ? ' ' : character;
    });
}

// Appends the slots of one entry in row order: its number, both codes whichever one groups the
// year, then its amounts.
ErrorCode entry_slots(VatListSide side, const VatListEntry& entry, int number, NSPSlots& slots, TelematicFault& fault) {
    const std::string_view quadro = quadro_of(side);
    add_nsp_int_slot(slots, quadro, 1, "001", number);
    add_identity_slot(slots, quadro, 2, entry.tax_code.view());
    add_identity_slot(slots, quadro, 3, entry.vat_number.view());
    for (const AmountSlot& place : slots_of(side)) {
        // The flag decides, not the sum: parties of 100 and -100 cancel to zero, yet the amount
        // counts as present and goes on to the writer.
        if (!entry.present[index(place.total)])
            continue;
        Amount amount = entry.amounts[place.total];
        if (add_nsp_amount_slot(slots, quadro, place.row, place.column, amount, AmountWriting::HalfUp).failed()) {
            // Names the entry and the slot: the seventh supplier gives "2 (voce 7)" with the code
            // of the failing field.
            fault = {TXFormat("%d (voce %d)", static_cast<int>(side), number),
                     make_nsp_field_code(quadro, place.row, place.column)};
            return msg::telematic_value_too_long;
        }
    }
    return ok;
}

ErrorCode side_records(const VatListPass& pass, std::vector<std::string>& records, TelematicFault& fault) {
    NSPSlots slots;
    int number = 0;
    for (const VatListEntry& entry : pass.entries())
        TRY(entry_slots(pass.side(), entry, ++number, slots, fault));
    // Customers give '1' and suppliers '2', between the header's '0' and the totals' '3'.
    const char kind = static_cast<char>('0' + static_cast<int>(pass.side()));
    for (std::string& record :
         nsp_slot_records(slots, std::string_view(&kind, 1), slots_per_record, vat_list_record_length))
        records.push_back(std::move(record));
    return ok;
}

ErrorCode totals_record(const VatListPass& customers, const VatListPass& suppliers, std::string& record,
                        TelematicFault& fault) {
    // The amounts begin after the kind and the two counts, 1 + 8 + 8 characters; slot n starts at
    // 17 + 20n, so the first supplier amount, n = 10, starts at 217.
    constexpr int first_amount = 17;
    constexpr int amount_width = 20;
    std::vector<TelematicColumn> columns = {
        fixed_column(0, "3"),
        {1, 8, TelematicKind::Number, "customers"},
        {9, 8, TelematicKind::Number, "suppliers"},
    };
    // The columns keep views of these names, so all are in place before the first column refers to
    // one; a later growth of the vector could move the characters from under the views.
    std::vector<std::string> names;
    names.reserve(customer_slots.size() + supplier_slots.size());
    TelematicValues values;
    values.set_number("customers", static_cast<std::int64_t>(customers.entries().size()));
    values.set_number("suppliers", static_cast<std::int64_t>(suppliers.entries().size()));
    for (const VatListPass* pass : {&customers, &suppliers})
        for (const AmountSlot& place : slots_of(pass->side()))
            names.push_back(make_nsp_field_code(quadro_of(pass->side()), place.row, place.column));
    // Must walk the sides and slots in the same order as the loop that made the names, or names
    // and amounts would part.
    std::size_t n = 0;
    for (const VatListPass* pass : {&customers, &suppliers})
        for (const AmountSlot& place : slots_of(pass->side())) {
            const std::string& name = names[n];
            columns.push_back(
                {first_amount + amount_width * static_cast<int>(n), amount_width, TelematicKind::Amount, name});
            values.set_amount(name, pass->totals()[place.total], AmountWriting::HalfUp);
            ++n;
        }
    return fill_telematic_record(columns, values, "3", record, fault, vat_list_record_length);
}

} // namespace

bool vat_list_groups_by_vat_number(int year) { return year < first_year_by_tax_code; }

VatListPass::VatListPass(VatListSide side, int year)
    : side_(side), by_vat_number_(vat_list_groups_by_vat_number(year)) {}

// Looks only at the last entry: codes A, B, A make three entries, which is why the parties must
// come sorted.
bool VatListPass::joins_last(const DBCFRecord& party) const {
    if (entries_.empty())
        return false;
    const VatListEntry& last = entries_.back();
    if (by_vat_number_)
        return !party.vat_number.is_blank() && party.vat_number == last.vat_number;
    return !party.tax_code.is_blank() && party.tax_code == last.tax_code;
}

void VatListPass::add(const DBCFRecord& party) {
    if (!joins_last(party)) {
        VatListEntry& entry = entries_.emplace_back();
        // Both codes come from the first party; a later one that joins by the grouping code does
        // not change the other code.
        entry.vat_number = party.vat_number;
        entry.tax_code = party.tax_code;
    }
    VatListEntry& entry = entries_.back();
    const VatListFigures figures = vat_list_figures(party);
    // Only the side's own slots are taken, so a customer's amount including VAT goes neither into
    // the entry nor into the totals.
    for (const AmountSlot& place : slots_of(side_)) {
        Amount whole = figures[place.total];
        // Each party is made whole before it is added, so the side's totals equal the sum of the
        // entries as written: parties that become 10 and 10 give 20, whatever fractions they had.
        make_amount_whole(whole);
        // A figure that is zero once whole does not mark the amount as present.
        if (whole.is_zero())
            continue;
        entry.amounts[place.total] = rounded_sum(0, entry.amounts[place.total], whole);
        totals_[place.total] = rounded_sum(0, totals_[place.total], whole);
        entry.present[index(place.total)] = true;
    }
}

ErrorCode vat_list_file_records(const VatListHeading& heading, const VatListPass& customers,
                                const VatListPass& suppliers, std::vector<std::string>& records,
                                TelematicFault& fault) {
    // The caller's vector is emptied first; on a failure it keeps the records finished before it.
    records.clear();
    std::string record;
    TRY(heading_record(heading, '0', record, fault));
    records.push_back(record);
    TRY(side_records(customers, records, fault));
    TRY(side_records(suppliers, records, fault));
    TRY(totals_record(customers, suppliers, record, fault));
    records.push_back(record);
    TRY(heading_record(heading, '9', record, fault));
    records.push_back(record);
    return ok;
}
