// The telematic file of the yearly customer and supplier VAT list: a header, the customers' and the suppliers' entries
// in self-naming slots, a record of the totals and a trailer, each 1800 characters. Parties that share a VAT number
// (until 2007) or a fiscal code (from 2008) and follow one another make one entry.
#pragma once

#include "records/core/tbut.h"
#include "records/ledger/dbcf.h"
#include "records/rules/telematic_records.h"
#include "records/rules/vat_list.h"

#include <array>
#include <string>
#include <vector>

inline constexpr std::size_t vat_list_record_length = 1800;

enum class VatListSide : std::uint8_t { Customers = 1, Suppliers = 2 };

/// One entry of the list: the identity of its first party and the whole-unit amounts of all its parties. An amount
/// is present once a party brought a nonzero one to it; only present amounts are written.
struct VatListEntry {
    Text<12> vat_number;
    Text<16> tax_code;
    VatListFigures amounts;
    std::array<bool, vat_list_total_count> present{};
};

/// The entries of one side as its parties come, in the order of the key that the year groups by.
class VatListPass {
public:
    VatListPass(VatListSide side, int year);

    /// Adds a party that the file takes: to the entry before when it shares its grouping code, else to a new one. A
    /// blank code shares nothing.
    void add(const DBCFRecord& party);

    VatListSide side() const { return side_; }
    const std::vector<VatListEntry>& entries() const { return entries_; }
    /// The side's totals of the amounts that its entries carry.
    const VatListFigures& totals() const { return totals_; }

private:
    bool joins_last(const DBCFRecord& party) const;

    VatListSide side_;
    bool by_vat_number_;
    std::vector<VatListEntry> entries_;
    VatListFigures totals_;
};

/// Whether the year's list groups its parties by VAT number, and is read in that key's order; else by fiscal code.
bool vat_list_groups_by_vat_number(int year);

/// What the header and the trailer say of the company and of who sends the file.
struct VatListHeading {
    TBUTRecord company{};
    int year = 0;
    Text<16> obliged_subject;
    Text<16> intermediary;
    Text<5> caf_number;
    bool prepared_by_taxpayer = true;
    DayNumber commitment_date;
};

/// The whole file, record after record: the header, the customers' records, the suppliers', the totals and the
/// trailer. Fails, naming the record and the value in `fault`, when a number does not fit its field.
ErrorCode vat_list_file_records(const VatListHeading& heading, const VatListPass& customers,
                                const VatListPass& suppliers, std::vector<std::string>& records, TelematicFault& fault);
