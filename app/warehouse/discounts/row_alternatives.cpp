/*
 * Keeps the state of an open choice in the caller's RowAlternatives: the offer fills it, and
 * either answer empties `chosen` and types one code into the row through put_code. That typing
 * raises `put`, which makes the next offer decline.
 */
#include "app/warehouse/discounts/row_alternatives.h"

#include "app/shell/program_prefs.h"
#include "app/warehouse/discounts/class_hooks.h"

#include <utility>

bool offer_row_alternatives(ArchiveDesc& opener, RowAlternatives& alternatives, const Text<16>& typed,
                            const Text<16>& found) {
    // Read and cleared before the preference is looked at, so a raised flag holds back one offer
    // at most, even with the preference off.
    const bool put = std::exchange(alternatives.put, false);
    if (put || (program_prefs().alternative_codes_list.get() & document_option::offers_alternative_codes) == 0)
        return false;
    // The window's handler takes the code chosen from `alternatives` once it hears COAL.
    alternatives.typed = typed;
    alternatives.found = found;
    alternatives.chosen = offer_alternative_codes(opener, typed);
    return alternatives.chosen != nullptr;
}

void reoffer_row_alternatives(ArchiveDesc& opener, RowAlternatives& alternatives) {
    alternatives.chosen = offer_alternative_codes(opener, alternatives.typed);
}

namespace {

/// The code typed into the row's code for the user, who is not offered alternatives for it again.
void put_code(RowAlternatives& alternatives, FormView* rows, RowCodeField field, const Text<16>& code) {
    if (code.is_blank() || !rows || !go_to_row_code(*rows, field.row_fields, field.code_field))
        return;
    // Raised before the typing, so that an offer made in response to it already finds the flag
    // set.
    alternatives.put = true;
    type_chosen_alternative(*rows, ChosenAlternative{.code = code});
}

} // namespace

void put_chosen_alternative(RowAlternatives& alternatives, FormView* rows, RowCodeField field) {
    if (const std::shared_ptr<ChosenAlternative> chosen = std::move(alternatives.chosen))
        put_code(alternatives, rows, field, chosen->code);
}

void put_found_article(RowAlternatives& alternatives, FormView* rows, RowCodeField field) {
    // Without an open choice nothing is typed, since `found` may be left from an earlier one.
    if (std::exchange(alternatives.chosen, nullptr))
        put_code(alternatives, rows, field, alternatives.found);
}
