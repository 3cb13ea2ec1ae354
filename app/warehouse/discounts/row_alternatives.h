// The choice among the articles that share a code typed on a row, as the movement, document and order windows offer
// it through the discount classes' hook: what the window keeps while the choice is open, and what its answer puts in
// the row.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/text.h"
#include "framework/ui/forms/form_view.h"

#include <memory>

/// The article that the user chose among those that share an alternative code.
struct ChosenAlternative {
    Text<16> code;
};

/// What a window of article rows keeps of the choice while it is open: the code typed and the article that it found
/// first, where the code chosen goes, and whether the row's code was just put there from the choice, which is then
/// not offered again.
struct RowAlternatives {
    Text<16> typed;
    Text<16> found;
    std::shared_ptr<ChosenAlternative> chosen;
    bool put = false;
};

/// Where the codes stand in a window's rows form: rows of `row_fields` fields whose code is the `code_field`-th.
struct RowCodeField {
    int row_fields;
    int code_field;
};

/// With the workstation's preference, offers the articles that share the code typed on a row, of which it found the
/// article `found` first; true when their window opened, and the row waits for the choice. A code just put from the
/// choice is not offered again.
bool offer_row_alternatives(ArchiveDesc& opener, RowAlternatives& alternatives, const Text<16>& typed,
                            const Text<16>& found);
/// Offers again the articles of the code last typed.
void reoffer_row_alternatives(ArchiveDesc& opener, RowAlternatives& alternatives);
/// "Accetta" in the choice: the code chosen is typed into the row's code, as if the user had typed it.
void put_chosen_alternative(RowAlternatives& alternatives, FormView* rows, RowCodeField field);
/// "Annulla" in the choice: the row takes the article that the typed code found first, as if its code had been typed.
void put_found_article(RowAlternatives& alternatives, FormView* rows, RowCodeField field);
