// The coded fields of forms: codes that name a record of a table, entries of a list of choices, and amounts kept in
// both currencies. The dictionary's pool describes each; a field's format carries the place of its description.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/fields/field_ref.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/resources/resource_file.h"

#include <span>
#include <string_view>
#include <vector>

/// The result of a code that names a record marked as no longer in use; its description has been shown all the same.
inline constexpr ErrorCode code_not_in_use = ErrorCode(-2013);

/// The flags of the converters: bits 0 and 1 align the text to the right; 4 shows a table code's description.
namespace coded_flag {
inline constexpr int align_right = 0x3;
inline constexpr int description = 0x4;
} // namespace coded_flag

/// Reads the dictionary's pool; kept until free_common_pool.
ErrorCode load_common_pool(ResFile& dictionary);
void free_common_pool();
bool common_pool_loaded();

/// What the descriptor at that offset describes; None for a missing pool or a place that holds none.
enum class CodedKind { None = 0, Lookup = 1, List = 2, Pair = 3 };
CodedKind common_pool_kind(int offset);

/// The list of choices that the descriptor at that offset names; None for another kind or a missing pool.
FourCharCode common_pool_list(int offset);

/// One of the tables that a code may name: the code is a key of that number, and field `field` (from 1, in the
/// record's layout) describes it.
struct PoolLookup {
    FourCharCode archive = FourCharCode::None;
    int key = 0;
    int field = 0;
};

/// The tables of a lookup descriptor, at most `maximum`; none for the other kinds.
std::vector<PoolLookup> get_common_pool_lookups(int offset, std::size_t maximum);

/// Fills `output` with the description of `code`: blanks for an empty code; the text "Diversi" for a code that begins
/// with "#"; else the shown field of the first table that has it. The length written, the descriptor's result for a
/// missing code, or code_not_in_use.
ErrorCode lookup_code_description(int offset, std::string_view code, std::span<char> output, int flags);

/// The framework's coded types, shown as text and parsed back; `offset` is the place of the field's descriptor.
ErrorCode coded_value_to_text(ConstFieldRef value, std::span<char> output, FieldFormat format, int offset, int flags);
ErrorCode coded_text_to_value(FieldRef value, std::span<char> text, FieldFormat format, int offset, int flags);

/// Whether amount pairs are shown and typed in their second currency; the windows set it from the fiscal year.
bool shows_second_currency();
void set_shows_second_currency(bool shown);
/// Shows pairs in the second currency, or the first, while it lives; then as before.
class ShownCurrency {
public:
    explicit ShownCurrency(bool second) : before_(shows_second_currency()) { set_shows_second_currency(second); }
    ~ShownCurrency() { set_shows_second_currency(before_); }
    ShownCurrency(const ShownCurrency&) = delete;
    ShownCurrency& operator=(const ShownCurrency&) = delete;

private:
    bool before_;
};

/// The fields of an archive's records as the dictionary lays them out; empty without a pool or a layout. Valid until
/// the pool is freed.
FieldTable dictionary_record_fields(FourCharCode archive);

/// Hands the two converters to the framework, for the fields of forms, lists and reports.
void register_coded_fields();
