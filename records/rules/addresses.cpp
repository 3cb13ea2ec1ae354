/*
 * Checks the form of postcodes, provinces and e-mail addresses, not whether they exist. Each
 * public check first strips the blanks at both ends and accepts what is then empty. Provinces are
 * looked up in the list from italian_province_codes; an e-mail text is split into single
 * addresses, each judged by is_one_email.
 */
#include "records/rules/addresses.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool is_digit(char character) { return character >= '0' && character <= '9'; }

/// name@domain.tld: something before the one "@", and a dot in the domain with something on either side.
bool is_one_email(std::string_view address) {
    const auto at = address.find('@');
    if (at == 0 || at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos)
        return false;
    if (address.find(' ') != std::string_view::npos)
        return false;
    const std::string_view domain = address.substr(at + 1);
    const auto dot = domain.rfind('.');
    // The last dot is tested: "mail.it" has it at 4 of 7 characters and passes, "mail." has
    // nothing after it and fails.
    return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size() && !domain.starts_with('.');
}

} // namespace

bool is_italian_postcode(std::string_view postcode) {
    postcode = trimmed(postcode);
    return postcode.empty() || (postcode.size() == 5 && std::ranges::all_of(postcode, is_digit));
}

bool is_italian_province(std::string_view province) {
    province = trimmed(province);
    if (province.empty())
        return true;
    if (province.size() != 2)
        return false;
    // toupper is undefined for negative values, hence the casts to unsigned char.
    const std::string upper{static_cast<char>(std::toupper(static_cast<unsigned char>(province[0]))),
                            static_cast<char>(std::toupper(static_cast<unsigned char>(province[1])))};
    // The binary search needs the list to stay sorted.
    return std::ranges::binary_search(italian_province_codes(), std::string_view(upper));
}

bool is_plausible_email(std::string_view address) {
    address = trimmed(address);
    if (address.empty())
        return true;
    std::size_t start = 0;
    while (start <= address.size()) {
        // Without a further separator find_first_of gives npos, which min turns into the end of
        // the text.
        const auto end = std::min(address.find_first_of(";,", start), address.size());
        const std::string_view one = trimmed(address.substr(start, end - start));
        // Empty pieces are skipped, so a trailing ";" does no harm.
        if (!one.empty() && !is_one_email(one))
            return false;
        start = end + 1;
    }
    return true;
}
