// The texts that fields, page numbers, dates and times print: the field's value in the item's format.
#include "app/print/band_renderer.h"
#include "app/print/print_manager_state.h"
#include "framework/runtime/fields/field_value.h"

namespace {

inline constexpr std::size_t longest_item_text = 512;

/// The bits of a format that choose the decimals from the international settings.
inline constexpr std::uint32_t decimal_presets = 0x1F80'0000;

std::string limited(std::string text) {
    if (text.size() > longest_item_text)
        text.resize(longest_item_text);
    return text;
}

/// A value in the item's format. An amount is printed whole or not at all: one longer than its display width shows
/// asterisks, as an integer does, rather than losing its last digits.
std::string value_text(ConstFieldRef value, FieldFormat format) {
    if (value.type == FieldType::Decimal && format.width() > 0) {
        const std::string whole = FVValueToText(value, format.with_width(FieldFormat::max_width));
        if (without_blanks(whole).size() > format.width())
            return std::string(format.width(), '*');
    }
    return FVValueToText(value, format);
}

std::string format_special(const PrintContext& job, ItemKind kind, std::uint32_t format) {
    const FieldFormat shown = FieldFormat::from_word(format);
    switch (kind) {
        case ItemKind::PageNumber: {
            const Int32 page = job.page_number;
            return FVValueToText({bytes_of(page), FieldType::Integer}, shown);
        }
        case ItemKind::PrintDate: return FVValueToText({bytes_of(job.date), FieldType::Date}, shown);
        case ItemKind::PrintTime: {
            const UInt32 time = job.time;
            return FVValueToText({bytes_of(time), FieldType::Time}, shown);
        }
        default: return {};
    }
}

/// The half of an amount pair that the print currency `___E` chooses, at that currency's decimals.
std::string format_amount_pair(ConstFieldRef value, std::uint32_t format) {
    if (value.bytes.size() < sizeof(AmountPair))
        return {};
    const int currency = FVGetIndexVariable(IndexVariable::E) == 2 ? 2 : 1;
    const ByteView half = value.bytes.subspan(currency == 2 ? sizeof(Amount) : 0, sizeof(Amount));
    const auto& decimals = print_manager::state().services.amount_decimals;
    FieldFormat shown = FieldFormat::from_word(format);
    if (decimals)
        shown = FieldFormat::from_word(format & ~decimal_presets)
                    .with_decimals(decimals(currency))
                    .with(FormatFlag::RoundForDisplay);
    return value_text({half, FieldType::Decimal}, shown);
}

/// The text of the list's entry that the value numbers, in the item's width and alignment.
std::string format_list_entry(ConstFieldRef value, FourCharCode list, std::uint32_t format) {
    Int32 entry = 0;
    if (FVConvertValue(value, field_of(entry)).failed())
        return {};
    const auto& list_entry = print_manager::state().services.list_entry;
    const std::string text = list_entry ? list_entry(list, entry) : std::string{};
    return FVValueToText(field_of(std::string_view(text)), FieldFormat::from_word(format));
}

std::optional<ConstFieldRef> find_value(const PrintBand& band, FieldKey key, std::span<const FieldKey> further) {
    FormField entry;
    if (FVFindFieldPathEx(band.fields, key, entry, further).failed())
        return std::nullopt;
    const ConstFieldRef value = entry.in(ByteView(band.record));
    if (value.bytes.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::string format_band_value(const PrintContext& job, const PrintBand& band, FieldKey key,
                              std::span<const FieldKey> further, std::uint32_t format) {
    switch (key.value()) {
        case image_page_number: return limited(format_special(job, ItemKind::PageNumber, format));
        case image_print_date: return limited(format_special(job, ItemKind::PrintDate, format));
        case image_print_time: return limited(format_special(job, ItemKind::PrintTime, format));
        default: break;
    }
    const auto value = find_value(band, key, further);
    return value ? limited(value_text(*value, FieldFormat::from_word(format))) : std::string{};
}

std::string PMFormatItem(PrintContext& job, const PrintBand& band, const PrintItem& item) {
    if (!item.is_field())
        return limited(format_special(job, item.kind(), item.head.format));
    const std::span<const FieldKey> steps = item.path.steps();
    if (steps.empty())
        return {};
    const auto value = find_value(band, steps.front(), steps.subspan(1));
    if (!value)
        return {};
    if (has(item.extras, FieldExtra::TextList))
        return limited(format_list_entry(*value, item.text_list, item.head.format));
    if (has(item.extras, FieldExtra::AmountPair))
        return limited(format_amount_pair(*value, item.head.format));
    return limited(value_text(*value, FieldFormat::from_word(item.head.format)));
}
