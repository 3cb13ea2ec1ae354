// What the discount-class window keeps while it is open, shared by its handler, the procedures of its two forms and the
// search window that it opens.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/text.h"

#include <optional>

struct FieldCall;

/// The text that the search window hands back on "Accetta".
struct ClassSearchText {
    Text<16> code;
};

struct DiscountClassWindow {
    /// The row last entered, from 0 across the pages: where an article chosen among alternative codes goes.
    std::optional<int> remembered_row;
    /// An article has just been chosen among alternative codes: its check does not offer the choice again.
    bool alternative_just_chosen = false;
};

inline DiscountClassWindow& class_window(ArchiveDesc& archive) { return window_state<DiscountClassWindow>(archive); }

/// The field procedures of the head, for a class of a customer or supplier and for a class of a group, and of the rows.
ErrorCode party_class_head_proc(FieldCall& call);
ErrorCode group_class_head_proc(FieldCall& call);
ErrorCode class_rows_proc(FieldCall& call);

/// The stored rows into the window's rows, each with its description.
void load_class_rows(ArchiveDesc& archive);
/// The window's rows that name a producer, a category or an article become the rows to store, numbered from 1.
void collect_class_rows(ArchiveDesc& archive);
/// A new row: blank, with no net price.
void clear_class_row(ByteSpan row);

/// The first row whose article begins with the text: its page is shown and the caret put on it. False when no row has
/// one.
bool go_to_class_article(ArchiveDesc& archive, const Text<16>& searched);
/// The article chosen among alternative codes goes into the row that asked for the choice, and is checked there.
void take_chosen_alternative(ArchiveDesc& archive, const Text<16>& code);

/// Opens the search window "Ricerca in CS"; its "Accetta" leaves the code in the window's ClassSearchText.
void open_class_search(ArchiveDesc& archive);
