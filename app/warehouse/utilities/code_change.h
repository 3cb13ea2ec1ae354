// The code change: one value of a coded field replaced by another in the records of a key range of an archive, such
// as an agent, a category or a payment term that was given a new code.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/text.h"

#include <functional>
#include <string>
#include <vector>

/// The archives offered, in the order of the window's list.
inline constexpr FourCharCode code_change_archives[] = {"DBCF"_cc, "DBSK"_cc, "DBPE"_cc, "DBMG"_cc};

/// A text field of a record that names a record of another archive, as the record's declaration says.
struct CodeField {
    std::string title;
    std::uint16_t offset = 0;
    std::uint16_t size = 0;
    FourCharCode refers_to = FourCharCode::None; ///< the first of the archives it may name
    int key = 1;
};

/// The coded fields of the archive's records, in the order of their declaration; empty for an archive not declared.
std::vector<CodeField> list_linked_code_fields(FourCharCode archive);

/// A new value must be a key of the archive it names (msg::code_not_found), over that key's own length; a blank one is
/// none.
ErrorCode check_new_code(const CodeField& field, std::string_view value);

struct CodeChange {
    FourCharCode archive = FourCharCode::None;
    CodeField field;
    Text<16> old_value; ///< blank matches blank fields
    Text<16> new_value;
    /// Of the records' key 1, over its length; a blank `to_key` has no bound.
    Text<16> from_key, to_key;
    ByteVector conditions; ///< packed; empty passes every record
};

struct CodeChangeOutcome {
    int changed = 0;
    std::vector<std::string> not_changed; ///< the key, and why
    ErrorCode failure;                    ///< of the scan, which stopped it
};

/// Each record is read again, changed and stored through the archive's rules in a transaction of its own; a record that
/// another workstation holds or that the rules refuse is left as it was and named.
using CodeChangeProgress = std::function<void(int read, std::string_view key)>;
CodeChangeOutcome run_code_change(const CodeChange& change, const CodeChangeProgress& progress = {});

/// The window "Variazione dei Codici".
void register_code_change();
