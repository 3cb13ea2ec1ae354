// What one print of an archive list carries, and what some kinds of list add to the walk over their archive: the
// IBAN of customers and company banks, the tax-code check, the labels' columns, a page for each article and the rows
// of discount classes.
#pragma once

#include "app/fiscal/archive_lists/archive_lists.h"
#include "app/print/print_front.h"
#include "database/types.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/rules/company_rules.h"

#include <cstring>
#include <optional>
#include <string>

namespace archive_lists {

struct ListRun;

/// What one list of a kind prints: its layout, the page heading that replaces the layout's (none: no heading at
/// all), and the band of each record.
struct ListLayout {
    FourCharCode layout = FourCharCode::None;
    FourCharCode band = FourCharCode::None;
    std::optional<FourCharCode> page_heading;
};

/// One kind of list. The hooks are null where a kind adds nothing.
struct ListKind {
    FourCharCode archive;
    RecordLayout (*record_layout)();
    std::size_t code_length;
    FourCharCode code_field;
    FourCharCode group_field;  ///< None: the kind has no group
    FourCharCode number_field; ///< the number that key 1 orders, for the archives that are numbered
    std::string_view prefix;   ///< the first letter of every code that the kind lists
    bool prefix_ends_walk;     ///< on key 1 the first other code ends the list, as all others follow
    FourCharCode title;        ///< the text of the heading's title, TITL
    ListLayout full;
    ListLayout summary;                            ///< "Stampa Riassuntiva"; none: the full list
    ListLayout by_description;                     ///< on key 2; none: the full list
    FourCharCode agent_field = FourCharCode::None; ///< the agent that the warehouse's customers are chosen by
    bool in_columns = false;                       ///< labels, side by side in the columns the user asks for
    /// The key that the warehouse window's "ordinato per" walks; none: the key of that number.
    int (*key_of)(int sort) = nullptr;
    /// The band of a record, where it depends on the record.
    FourCharCode (*band_of)(ByteView record) = nullptr;
    /// Whether the record is printed, beyond the ranges, the group and the conditions.
    bool (*keeps)(const ListRun& run, ByteView record) = nullptr;
    /// Adds to the band what the record's own fields do not give.
    void (*fill)(ListRun& run, ByteView record, RecordDescriptor band) = nullptr;
    /// Before the band and after it; false once the print is cancelled.
    bool (*before)(ListRun& run, ByteView record) = nullptr;
    bool (*after)(ListRun& run, ByteView record, RecordId id) = nullptr;
};

/// A kind of list with what the user chose for it.
struct ListRun {
    const ListKind& kind;
    ReportPrint& print;
    ByteView conditions;
    int key = 1;
    std::string from, to; ///< codes, trimmed
    std::string group;    ///< empty: every group
    NumberRange numbers;
    std::string from_agent, to_agent;
    std::string category; ///< articles: only those of the category
    bool only_moved = false;
    int label_columns = 1;
    ListLayout layout;
    CompanyRules rules;
    int printed = 0;
    /// A read failed and was told: the list is not whole, and is not kept.
    bool failed = false;
};

template <class Record>
Record record_of(ByteView bytes) {
    Record record{};
    std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    return record;
}

FourCharCode account_band(ByteView record);
void fill_party(ListRun& run, ByteView record, RecordDescriptor band);
bool keeps_flagged_party(const ListRun& run, ByteView record);
bool after_label(ListRun& run, ByteView record, RecordId id);
void fill_company_bank(ListRun& run, ByteView record, RecordDescriptor band);
void fill_agent(ListRun& run, ByteView record, RecordDescriptor band);
bool keeps_article(const ListRun& run, ByteView record);
bool before_article(ListRun& run, ByteView record);
void fill_discount_class(ListRun& run, ByteView record, RecordDescriptor band);
bool after_discount_class(ListRun& run, ByteView record, RecordId id);

} // namespace archive_lists
