/*
 * Builds the words of a period: each set day follows its own word, and a space joins the halves
 * only when both exist.
 */
#include "app/fiscal/period_text.h"

std::string period_text(DayNumber from, DayNumber to, std::string_view from_word, std::string_view to_word) {
    constexpr DateText style = DateText::Separators | DateText::FullYear;
    std::string text;
    if (from.is_set())
        text.append(from_word).append(" ").append(DTDateToText(from, style));
    if (to.is_set())
        text.append(text.empty() ? "" : " ").append(to_word).append(" ").append(DTDateToText(to, style));
    return text;
}
