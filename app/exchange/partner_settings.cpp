/*
 * Reads three strings from the preferences file in one opening and strips their padding.
 */
#include "app/exchange/partner_records.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text.h"

LocationNumbers installation_location_numbers() {
    LocationNumbers numbers;
    ResFile prefs;
    // If the file does not open, the caller gets three empty strings and no error.
    if (open_prefs_file(prefs).failed())
        return numbers;
    (void)get_pref_string(prefs, pref_string::sender_location, numbers.sender);
    (void)get_pref_string(prefs, pref_string::receiver_location, numbers.receiver);
    (void)get_pref_string(prefs, pref_string::buyer_location, numbers.buyer);
    (void)RFCloseFile(prefs);
    // A location number is 13 digits, so padding left on would spoil it.
    for (std::string* number : {&numbers.sender, &numbers.receiver, &numbers.buyer})
        *number = std::string(without_padding(*number));
    return numbers;
}
