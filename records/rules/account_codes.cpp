/*
 * Sorts account texts into kinds and builds the party, control account and sub-account rules on
 * that one classification. classify_account_code strips the padding and reads the separator
 * positions from find_code_separators; the party choice, the control account position and the
 * sub-account checks all go through it, so a change to its cases shifts their answers too. The
 * control accounts share one numbering, with 0 left for no match. The remaining functions stand
 * apart and turn flags, document kinds, stored bytes and names into states, layouts and texts. No
 * state is kept between calls.
 */
#include "records/rules/account_codes.h"

#include "framework/runtime/text_tools.h"
#include "resources/archives/rules.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

bool is_separator(char character) { return character == '.' || character == ':'; }

// The cast matters where char is signed: a byte above 127 would otherwise be negative and pass the
// comparison.
bool is_plain_text(std::string_view code) {
    return std::ranges::none_of(code, [](char c) { return c == '\0' || static_cast<unsigned char>(c) > 127; });
}

// Also cuts: a text longer than `length` loses its end.
std::string padded(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

/// The fixed codes' control accounts by position: the customers' first, then as many for the suppliers.
constexpr int control_accounts_per_side =
    static_cast<int>(std::tuple_size_v<decltype(CompanyFixedData::customer_accounts)>);
// Positions start at 1 so that find_fixed_account can return 0 for no match. With five accounts
// per side the customers get 1 to 5 and the suppliers 6 to 10.
constexpr int first_customer_position = 1;
constexpr int first_supplier_position = first_customer_position + control_accounts_per_side;
constexpr int last_supplier_position = first_supplier_position + control_accounts_per_side - 1;

/// The bits of an order head's flags that its status word follows, and the status words.
constexpr std::uint32_t order_confirmed = 0x1, order_fulfilled = 0x2, order_partly_fulfilled = 0x4;
enum OrderStatus { Unconfirmed = 1, Confirmed = 2, PartlyFulfilled = 3, Fulfilled = 4 };

} // namespace

CodeSeparators find_code_separators(std::string_view text) {
    CodeSeparators found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_separator(text[i]))
            continue;
        // Positions count from 1, so 0 can mean that there is no separator. From the third
        // separator on, `second` is overwritten, so callers must look at `count` before they rely
        // on it.
        const int position = static_cast<int>(i) + 1;
        if (++found.count == 1)
            found.first = position;
        else
            found.second = position;
    }
    return found;
}

AccountCodeKind classify_account_code(std::string_view code) {
    code = without_padding(code);
    const int length = static_cast<int>(code.size());
    // The test for an empty code must come before the reads of code[0] below.
    if (length == 0 || !is_plain_text(code))
        return AccountCodeKind::None;
    if (code[0] == '#')
        return AccountCodeKind::Wildcard;
    // Only capitals count. A lone "C", or "C" with more than five characters after it, falls
    // through to the digit test and ends as None.
    if ((code[0] == 'C' || code[0] == 'F') && length >= 2 && length <= 6)
        return code[0] == 'C' ? AccountCodeKind::Customer : AccountCodeKind::Supplier;
    if (!TXIsDigit(code[0]))
        return AccountCodeKind::None;
    const CodeSeparators separators = find_code_separators(code);
    if (separators.count > 2)
        return AccountCodeKind::None;
    if (separators.count == 0)
        return AccountCodeKind::Group;
    // Both sides of the separator need a character: "12." has its separator at position 3, which
    // is also its length, and is refused. The shortest account is "1.2".
    if (separators.first == 1 || separators.first == length || length < 3)
        return AccountCodeKind::None;
    if (separators.count == 1)
        return AccountCodeKind::Account;
    // The same for the last level. "12.34.5" has separators at 3 and 6 and length 7, so it is a
    // sub-account; "12..5" has them at 3 and 4 and is None.
    if (separators.second == separators.first + 1 || separators.second == length)
        return AccountCodeKind::None;
    return AccountCodeKind::SubAccount;
}

bool is_party_code(std::string_view code) {
    const AccountCodeKind kind = classify_account_code(code);
    return kind == AccountCodeKind::Customer || kind == AccountCodeKind::Supplier;
}

std::string copy_code_level(std::string_view code, std::size_t length, int level) {
    std::string copy;
    int dots = 0;
    for (std::size_t i = 0; i < std::min(code.size(), length); ++i) {
        // The dot that ends the wanted level is not copied: "12.34.56" at level 2 gives "12.34". A
        // code with fewer dots than `level` is copied whole, up to `length`.
        if (code[i] == '.' && ++dots == level)
            break;
        copy += code[i];
    }
    return padded(std::move(copy), length);
}

CodeLevels split_code_levels(const Text<12>& code) {
    CodeLevels levels;
    const std::string_view significant = code.trimmed();
    if (significant.empty()) {
        levels.group = code;
        return levels;
    }
    // Indexed by the number of dots met so far. "12.34.56" puts "12" in the group, "12.34" in the
    // account and the whole code in the sub-account, with `dots` at 2.
    Text<12>* const targets[] = {&levels.group, &levels.account, &levels.sub_account};
    for (std::size_t i = 0; i < significant.size(); ++i) {
        if (significant[i] != '.')
            continue;
        // Keeps the index inside the three targets while `dots` goes on counting. With three dots
        // or more, the whole code then replaces the prefix in the sub-account.
        if (levels.dots < 3)
            *targets[levels.dots] = significant.substr(0, i);
        ++levels.dots;
    }
    *targets[std::min(levels.dots, 2)] = code;
    // Must stay after the whole code is stored, because -1 would be no valid index into the
    // targets.
    if (significant.back() == '.')
        levels.dots = -1;
    return levels;
}

PartyChoice pick_customer_supplier_code(const Text<10>& first, const Text<10>& second, const Amount& first_amount,
                                        const Amount& second_amount) {
    enum Column { Party, SubAccount, Wildcard, Other };
    // Groups, accounts and codes of no kind all share the column Other.
    const auto column = [](const Text<10>& code) {
        switch (classify_account_code(code.view())) {
            case AccountCodeKind::Customer:
            case AccountCodeKind::Supplier: return Party;
            case AccountCodeKind::SubAccount: return SubAccount;
            case AccountCodeKind::Wildcard: return Wildcard;
            default: return Other;
        }
    };
    // Rows by the first code, columns by the second.
    static constexpr int answers[4][4] = {
        {-2, 1, 1, 1},
        {2, -1, 0, -4},
        {2, 0, -3, -4},
        {-4, -4, -4, -4},
    };
    PartyChoice choice;
    // Tested before the table, which would answer -4 here, since None counts as Other. A single
    // None still goes to the table: "C12" with a blank second code gives row Party, column Other,
    // answer 1.
    if (classify_account_code(first.view()) == AccountCodeKind::None &&
        classify_account_code(second.view()) == AccountCodeKind::None) {
        choice.answer = -3;
        return choice;
    }
    // A party in the first code wins unless the second is a party too (-2). A party in the second
    // wins only beside a sub-account or a wildcard. For 0 and the negative answers, code and
    // amount keep their defaults.
    choice.answer = answers[column(first)][column(second)];
    if (choice.answer == 1) {
        // A party code has at most 6 characters, so the cut from 10 drops only padding.
        choice.code = first.view().substr(0, 6);
        choice.amount = first_amount;
    } else if (choice.answer == 2) {
        choice.code = second.view().substr(0, 6);
        choice.amount = second_amount;
    }
    return choice;
}

int control_account_position(const DBCFRecord& party) {
    // A card whose code is not a supplier's is handled as a customer's.
    const bool is_supplier = classify_account_code(party.code.view()) == AccountCodeKind::Supplier;
    const int first = is_supplier ? first_supplier_position : first_customer_position;
    const int last = is_supplier ? last_supplier_position : first_supplier_position - 1;
    const int position = party.summary_account.get();
    // A supplier with 7 keeps 7; a customer with 7 gets 1, so no party ends up on the other side's
    // accounts.
    return position >= first && position <= last ? position : first;
}

Text<10> fixed_control_account(const CompanyFixedData& fixed, int position) {
    // Each range is checked before the position becomes an index from 0: position 7 reads the
    // suppliers' entry 1.
    if (position >= first_customer_position && position < first_supplier_position)
        return fixed.customer_accounts[position - first_customer_position];
    if (position >= first_supplier_position && position <= last_supplier_position)
        return fixed.supplier_accounts[position - first_supplier_position];
    return {};
}

int find_fixed_account(const CompanyFixedData& fixed, const Text<10>& code) {
    // When a code is entered at several positions, the lowest one is returned, so a customers'
    // account comes before a suppliers'.
    for (int position = first_customer_position; position <= last_supplier_position; ++position)
        if (fixed_control_account(fixed, position) == code)
            return position;
    return 0;
}

ErrorCode check_subaccount_code(const Text<10>& code) {
    return classify_account_code(code.view()) == AccountCodeKind::SubAccount ? ok : msg::not_a_subaccount;
}

ErrorCode check_free_subaccount(const CompanyFixedData& fixed, const Text<10>& code) {
    // The kind is tested first, so a blank code is refused before the lookup, where it could match
    // a control account that was left blank.
    return check_subaccount_code(code).succeeded() && find_fixed_account(fixed, code) == 0 ? ok
                                                                                           : msg::not_a_free_subaccount;
}

ErrorCode check_cf_tax_codes(const DBCFRecord& party) {
    const bool has_vat_number = !party.vat_number.is_blank(), has_tax_code = !party.tax_code.is_blank();
    // A private party needs only the tax code. This comes first, so the two flags below have no
    // effect on it.
    if (party.is_private == YesNo::Yes)
        return has_tax_code ? ok : msg::tax_code_missing;
    // Of the others, only natural persons and parties in the VAT lists are checked, and these need
    // both numbers.
    if (party.is_natural_person != YesNo::Yes && party.is_in_vat_lists != YesNo::Yes)
        return ok;
    if (has_vat_number && has_tax_code)
        return ok;
    if (!has_vat_number && !has_tax_code)
        return msg::vat_number_and_tax_code_missing;
    return has_tax_code ? msg::vat_number_missing : msg::tax_code_missing;
}

FourCharCode get_dbdf_layout_code(const TBTDRecord& type) {
    // A layout set on the type wins over its kind; a zero code means that none is set.
    if (type.print_layout.get() != FourCharCode{})
        return type.print_layout;
    switch (type.kind.get()) {
        case DocumentKind::DeliveryNote: return "DOCT"_cc;
        case DocumentKind::CreditNote: return "NOCR"_cc;
        case DocumentKind::ProForma: return "FAPF"_cc;
        case DocumentKind::FiscalReceipt: return "RIFI"_cc;
        case DocumentKind::DebitNote: return "NODE"_cc;
        case DocumentKind::InvoiceReceipt: return "FARF"_cc;
        case DocumentKind::CustomerOrder: return "ORD1"_cc;
        case DocumentKind::SupplierOrder: return "AQD1"_cc;
        // Every kind not listed above shares this layout.
        default: return "FATI"_cc;
    }
}

std::string format_doc_number(std::size_t length, int number, const Text<2>& suffix) {
    std::string text = std::to_string(number);
    if (!suffix.is_blank())
        text += "/" + std::string(suffix.view());
    // The cut takes the end, so the suffix goes first: 12345 with "A" in 5 characters gives
    // "12345".
    return text.substr(0, length);
}

int get_order_status_from_flags(std::uint32_t flags) {
    // Without the confirmed bit the other two are ignored: 0x6 is unconfirmed, 0x5 partly
    // fulfilled and 0x7 fulfilled, since the fulfilled bit is tested before the partly fulfilled
    // one.
    if ((flags & order_confirmed) == 0)
        return Unconfirmed;
    if (flags & order_fulfilled)
        return Fulfilled;
    return flags & order_partly_fulfilled ? PartlyFulfilled : Confirmed;
}

int derive_document_state(std::uint32_t flags, int a, int b, std::int32_t c) {
    // With the bit 2 clear, the other arguments play no part and the state is 1. With it set, only
    // the exact combination 1, 2, 0 gives 2.
    if ((flags & 2) == 0)
        return 1;
    return a == 1 && b == 2 && c == 0 ? 2 : 3;
}

// Returns true only when it changed the code, so a caller can tell whether there is something to
// write back.
bool clear_hash_code(Text<16>& code) {
    if (code != Text<16>("################"))
        return false;
    code = Text<16>();
    return true;
}

std::int16_t get_swapped_short(const std::uint8_t* field) {
    // Reads two bytes one at a time, so neither the alignment of the field nor the machine's byte
    // order matters. 0x01 0x02 gives 258 and 0xFF 0xFE gives -2.
    return static_cast<std::int16_t>(field[0] << 8 | field[1]);
}

int compare_codes(std::string_view a, std::string_view b, std::size_t length) {
    // Only the second code can shorten the comparison, so the order of arguments matters: "12.34"
    // against "12" gives 0, but "12" against "12.34" gives -1 at length 10.
    if (without_padding(b).size() == 2)
        length = 2;
    const int sign = a.substr(0, length).compare(b.substr(0, length));
    // Reduces the result to -1, 0 or 1, as compare promises only its sign.
    return (sign > 0) - (sign < 0);
}

std::optional<std::string> compose_selection_description(std::size_t length, const Text<6>& customer,
                                                         const Text<6>& category, const Text<16>& article,
                                                         std::string_view customer_name,
                                                         std::string_view category_description,
                                                         std::string_view article_description) {
    const bool has_customer = !customer.is_blank(), has_category = !category.is_blank(),
               has_article = !article.is_blank();
    const int codes = has_customer + has_category + has_article;
    // No code at all is a valid selection with a blank description, unlike nullopt, which means
    // that no description could be made.
    if (codes == 0)
        return padded({}, length);
    if (codes == 1) {
        const std::string_view description = has_customer   ? customer_name
                                             : has_category ? category_description
                                                            : article_description;
        if (description.empty())
            return std::nullopt;
        return padded(std::string(description.substr(0, 40)), length);
    }
    if (has_customer && has_category && !has_article) {
        // The first name is filled to 18 characters so that "--" stands in the same column in each
        // row of a list; the text takes 38 characters before the final padding or cut.
        std::string text = padded(std::string(customer_name.substr(0, 18)), 18) + "--" +
                           padded(std::string(category_description.substr(0, 18)), 18);
        return padded(std::move(text), length);
    }
    return std::nullopt;
}
