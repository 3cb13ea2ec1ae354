// The word that says how a field is shown and parsed.
#pragma once

#include "framework/runtime/flags.h"
#include "framework/runtime/stored.h"

enum class FormatFlag : std::uint32_t {
    None = 0,
    AlignRight = 0x100,
    AnyAlignment = 0x300, ///< Either bit aligns to the right.
    Separators = 0x400,   ///< Between thousands, or between the parts of a date or a time.
    DebitCreditMark = 0x800,
    FourDigitYear = 0x800,
    Seconds = 0x800,
    SignColumn = 0x1000,
    ZeroFill = 0x2000,
    ShowZero = 0x8000, ///< Without it a zero shows as an empty field.
    /// The number of decimals is a preset of the international settings; of several, the lowest-numbered.
    Preset6 = 1u << 23,
    Preset5 = 1u << 24,
    Preset4 = 1u << 25,
    Preset3 = 1u << 26,
    Preset2 = 1u << 27,
    Preset1 = 1u << 28,
    AnyPreset = Preset1 | Preset2 | Preset3 | Preset4 | Preset5 | Preset6,
    KeepTypedDecimals = 1u << 29,
    RoundForDisplay = 1u << 30, ///< Presets 1 and 2 imply it.
    RoundHalfUp = 1u << 31,     ///< Without it decimals are cut.
};
FLAG_ENUM(FormatFlag);

/// `FieldFormat(12, FormatFlag::AlignRight | FormatFlag::Separators).with_decimals(2)`
class FieldFormat {
public:
    static constexpr std::size_t max_width = 255;

    constexpr FieldFormat() = default;
    constexpr explicit FieldFormat(std::size_t width, FormatFlag flags = FormatFlag::None)
        : word_(static_cast<std::uint32_t>(width < max_width ? width : max_width) | to_underlying(flags)) {}

    static constexpr FieldFormat from_word(std::uint32_t word) { return FieldFormat(0, FormatFlag{word}); }

    constexpr std::uint32_t word() const { return word_; }
    constexpr std::size_t width() const { return word() & width_bits; }
    constexpr bool has(FormatFlag flags) const { return (word() & to_underlying(flags)) != 0; }

    /// The count that holds when no preset is chosen.
    constexpr int explicit_decimals() const { return static_cast<int>((word() & decimals_bits) >> 16); }

    /// For the coded types the whole upper half is the place of the field's description in the application's pool.
    constexpr std::uint16_t pool_offset() const { return static_cast<std::uint16_t>(word() >> 16); }

    constexpr FieldFormat with(FormatFlag flags) const { return from_word(word() | to_underlying(flags)); }
    constexpr FieldFormat without(FormatFlag flags) const { return replacing(to_underlying(flags), 0); }
    constexpr FieldFormat with_width(std::size_t width) const {
        return replacing(width_bits, FieldFormat(width).word());
    }
    constexpr FieldFormat with_decimals(int count) const {
        return replacing(decimals_bits, static_cast<std::uint32_t>(count) << 16);
    }
    constexpr FieldFormat with_pool_offset(std::uint16_t offset) const {
        return replacing(upper_half, std::uint32_t{offset} << 16);
    }

    friend constexpr bool operator==(FieldFormat a, FieldFormat b) { return a.word() == b.word(); }

private:
    static constexpr std::uint32_t width_bits = 0xFF;
    static constexpr std::uint32_t decimals_bits = 0xF'0000;
    static constexpr std::uint32_t upper_half = 0xFFFF'0000;

    constexpr FieldFormat replacing(std::uint32_t bits, std::uint32_t value) const {
        return from_word((word() & ~bits) | (value & bits));
    }

    UInt32 word_;
};

static_assert(sizeof(FieldFormat) == 4 && alignof(FieldFormat) == 1);

constexpr std::size_t FVFormatWidth(FieldFormat format) { return format.width(); }

/// The upper half, which forms hand to the field's syntax check.
constexpr int FVFormatHigh(FieldFormat format) { return static_cast<std::int16_t>(format.pool_offset()); }
