// The amount pairs whose euro half the recalculation works out from the lira half, by archive.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/four_char_code.h"
#include "records/rules/company_rules.h"

#include <cstdint>
#include <span>
#include <vector>

/// An amount is rounded to the euro's decimals of amounts, a price to those of unit prices.
enum class PairKind { Amount, Price };

struct EuroPair {
    std::uint16_t first;  ///< the offset of the lira half
    std::uint16_t second; ///< of the euro half
    PairKind kind;
    bool company_part; ///< kept apart for each company, even in a record that the companies share
};

/// Every archive that the recalculation may run, in the order it runs them.
std::vector<FourCharCode> euro_archive_codes();

/// The pairs that it converts in the archive's records; none for an archive that it leaves alone.
std::vector<EuroPair> euro_pairs(FourCharCode archive);

/// Whether the record changed: a second run over the same record changes nothing.
bool convert_euro_pairs(const CompanyRules& rules, std::span<const EuroPair> pairs, ByteSpan record);
