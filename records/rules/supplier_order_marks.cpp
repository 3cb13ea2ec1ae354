/*
 * Turns the option bits of a supplier order into a payment code and a category text, and composes
 * its destination note. The three functions share no state. In the first two the order of the
 * tests is the precedence, because a later match replaces or overwrites an earlier one.
 */
#include "records/rules/supplier_order_marks.h"

#include <algorithm>
#include <string>
#include <utility>

std::optional<Text<8>> marked_payment_code(SupplierOrderOptions options) {
    static constexpr std::pair<SupplierOrderOptions, std::string_view> codes[] = {
        {SupplierOrderOptions::Xerox, "431"},      {SupplierOrderOptions::StpTelva, "352"},
        {SupplierOrderOptions::Payment432, "432"}, {SupplierOrderOptions::Payment342, "342"},
        {SupplierOrderOptions::Payment332, "332"},
    };
    std::optional<Text<8>> code;
    // No early exit: with Payment432 and Payment332 both set, the later table entry gives "332".
    for (const auto& [option, text] : codes)
        if (has(options, option))
            code = Text<8>(text);
    return code;
}

void write_order_category(SupplierOrderOptions options, Text<50>& category) {
    const auto write = [&](std::string_view word) {
        // Nothing after the word is cleared: "LIM2009" over "STAMPANT" leaves "LIM2009T".
        for (std::size_t n = 0; n < word.size() && n < 50; ++n)
            category[n] = word[n];
    };
    if (has(options, SupplierOrderOptions::Consumables))
        write("CONSUMAB");
    if (has(options, SupplierOrderOptions::Printers))
        write("STAMPANT");
    // OwnContact only chooses between the two words; by itself it writes nothing.
    if (has(options, SupplierOrderOptions::Sogei))
        write(has(options, SupplierOrderOptions::OwnContact) ? "FUJITSU" : "SOGEI");
    // Cut to eight characters, so the word's last letter is not written.
    if (has(options, SupplierOrderOptions::StpTelva))
        write(std::string_view("STP_TELVA").substr(0, 8));
    if (has(options, SupplierOrderOptions::Xerox))
        write("XEROX");
    if (has(options, SupplierOrderOptions::Lim2009))
        write("LIM2009");
    if (has(options, SupplierOrderOptions::Consip))
        write("CONSIP");
    if (has(options, SupplierOrderOptions::ScanTelva))
        write("SCAN-TELVA");
}

Text<60> destination_note(std::string_view reference, std::string_view second_line, std::string_view telephone) {
    const auto trimmed = [](std::string_view text) {
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        return text;
    };
    std::string note(trimmed(reference));
    note += '#';
    const std::string_view second = trimmed(second_line);
    // A reference of 8 characters and "#" take 9, which leaves 51: a second line of 52 loses its
    // last character, while one of 45 leaves 6 for the telephone.
    if (note.size() + second.size() > 60)
        return Text<60>(note + std::string(second.substr(0, 60 - note.size())));
    note += second;
    note += trimmed(telephone);
    return Text<60>(note.substr(0, 60));
}
