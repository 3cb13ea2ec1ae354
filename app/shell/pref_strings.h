// The named texts of a resource file, such as the data path and the bar-code font of the preferences file.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <string>
#include <string_view>

class ResFile;

/// The text of that name; a failure, and the text left as it was, when the file lacks it.
ErrorCode get_pref_string(ResFile& file, FourCharCode name, std::string& text);
/// Replaces the text of that name, or adds it.
ErrorCode put_pref_string(ResFile& file, FourCharCode name, std::string_view text);

/// The names that the preferences file keeps.
namespace pref_string {
inline constexpr FourCharCode data_path = "path"_cc;
inline constexpr FourCharCode modem_number = "nrte"_cc;
inline constexpr FourCharCode modem_setup = "inim"_cc;
inline constexpr FourCharCode label_font = "ffon"_cc;
inline constexpr FourCharCode bar_code_font = "falf"_cc;
/// The supplier whose articles the distributor is asked for by the distributor's own code; blank for none.
inline constexpr FourCharCode distributor_supplier = "fvzs"_cc;
/// The firm's customer account at the parcel carrier (7 digits) and its departure depot (3), which two formats of the
/// courier file of the documents list write.
inline constexpr FourCharCode courier_account = "vacm"_cc;
inline constexpr FourCharCode courier_depot = "vlnp"_cc;
/// The GLN location numbers (13 digits) of the firm, and of the partner that receives its inventory reports and of
/// the buyer they name; blank until set, and an export that needs one is refused while it is blank.
inline constexpr FourCharCode sender_location = "glns"_cc;
inline constexpr FourCharCode receiver_location = "glnr"_cc;
inline constexpr FourCharCode buyer_location = "glnb"_cc;
/// The web site and the support mail address of the program's supplier, which the help menu offers; blank until the
/// supplier sets them, and then not offered.
inline constexpr FourCharCode supplier_web_site = "supw"_cc;
inline constexpr FourCharCode supplier_support_mail = "supm"_cc;
} // namespace pref_string
