/*
 * Turns a type of entry into its forms and record layouts through one table, and reaches record
 * and form fields by code. The row collection and the head descriptor both start from the same
 * lookup, which first brings the type's number into range.
 */
#include "app/ledger/journal/journal_window.h"

#include "app/archives/amounts.h"
#include "framework/ui/forms/form_def.h"

#include <array>

namespace {

// Type 3, for instance, gives 2519 + 6 = 2525 for the head, and the table adds 1 for its row form,
// 2526.
constexpr int head_form_of(EntryType type) { return journal_layout::first_form + 2 * to_underlying(type); }

// Kept in the order of the type numbers, because entry_type_layout takes the number minus one as
// the index.
const std::array<EntryTypeLayout, 5>& layouts() {
    static const std::array<EntryTypeLayout, 5> all = {{
        {EntryType::General, GeneralEntry::layout(), GeneralEntryRow::layout(), head_form_of(EntryType::General),
         head_form_of(EntryType::General) + 1, "RNDA"_cc, "RNAV"_cc},
        {EntryType::VatDocument, VatEntry::layout(), VatEntryRow::layout(), head_form_of(EntryType::VatDocument),
         head_form_of(EntryType::VatDocument) + 1, "RNCP"_cc, FourCharCode::None},
        {EntryType::EuDocument, EuEntry::layout(), EuEntryRow::layout(), head_form_of(EntryType::EuDocument),
         head_form_of(EntryType::EuDocument) + 1, "RNCP"_cc, FourCharCode::None},
        {EntryType::Takings, TakingsEntry::layout(), TakingsEntryRow::layout(), head_form_of(EntryType::Takings),
         head_form_of(EntryType::Takings) + 1, "RNCP"_cc, FourCharCode::None},
        {EntryType::DailyTakings, DailyTakingsEntry::layout(), DailyTakingsEntryRow::layout(),
         head_form_of(EntryType::DailyTakings), head_form_of(EntryType::DailyTakings) + 1, FourCharCode::None,
         FourCharCode::None},
    }};
    return all;
}

} // namespace

const EntryTypeLayout& entry_type_layout(EntryType type) {
    return layouts()[to_underlying(entry_type_of(to_underlying(type))) - 1];
}

EntryType entry_type_of(int number) {
    return number >= 1 && number <= 5 ? static_cast<EntryType>(number) : EntryType::General;
}

std::optional<RowCollection> row_collection_of(EntryType type) {
    const EntryTypeLayout& layout = entry_type_layout(type);
    const FormDef* form = FMGetFormDef(layout.row_form);
    if (!form || form->row_size <= 0)
        return std::nullopt;
    // Typed rows are described by the form's own fields and row size, apart from layout.row.
    const RecordLayout typed{form->fields, static_cast<std::size_t>(form->row_size)};
    return RowCollection{typed, static_cast<std::size_t>(form->row_size), layout.row, layout.first_account,
                         layout.second_account};
}

RecordDescriptor entry_head(ArchiveDesc& archive, EntryType type) {
    const EntryTypeLayout& layout = entry_type_layout(type);
    // The buffer only grows here, and growing may move it, so a descriptor taken earlier must not
    // be used after this call.
    if (archive.window.record.size() < layout.head.record_size)
        archive.window.record.resize(layout.head.record_size);
    return RecordDescriptor(layout.head, ByteSpan(archive.window.record).first(layout.head.record_size));
}

int form_field_number(const FormView& view, FourCharCode code, int row) {
    if (row < 0)
        return FMFieldIndex(view, code);
    // Rows count from 0 here and from 1 in FMRowField; an error becomes 0, which form_value and
    // set_form_value treat as no field.
    const ErrorCode field = FMRowField(view, code, row + 1);
    return field.value() > 0 ? field.value() : 0;
}

Amount selected_half(const AmountPair& pair) {
    return get_selected_year_currency() == AccountCurrency::Euro ? pair.second : pair.first;
}
