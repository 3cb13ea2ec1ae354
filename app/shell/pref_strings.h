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
/// What the partners' files of the warehouse and the sales statistics carry of the firm that asked for them: the
/// partner codes of the sell-out file (7 characters), of the stock file (10 digits) and of the FLASH2 file (9), the
/// latter's e-mail address, and the customer of the invoice that the warehouse statistic makes, with the codes it
/// carries. Blank until set; an output that needs one is refused while it is blank. The configuration's field of each
/// has the same code in capitals.
inline constexpr FourCharCode sell_out_partner = "sopc"_cc;
inline constexpr FourCharCode stock_partner = "stpc"_cc;
inline constexpr FourCharCode flash_partner = "flpc"_cc;
inline constexpr FourCharCode flash_email = "flem"_cc;
inline constexpr FourCharCode invoice_customer = "sicc"_cc;
inline constexpr FourCharCode invoice_name = "sicn"_cc;
inline constexpr FourCharCode invoice_address = "sica"_cc;
inline constexpr FourCharCode invoice_town = "sict"_cc;
inline constexpr FourCharCode invoice_postcode = "sicp"_cc;
inline constexpr FourCharCode invoice_province = "sicr"_cc;
inline constexpr FourCharCode invoice_vat_number = "sicv"_cc;
inline constexpr FourCharCode invoice_agent = "siag"_cc;
inline constexpr FourCharCode invoice_payment_term = "sipg"_cc;
inline constexpr FourCharCode invoice_causal = "sicm"_cc;
inline constexpr FourCharCode invoice_accounting_causal = "sicb"_cc;
inline constexpr FourCharCode invoice_warehouse = "sima"_cc; ///< the exit warehouse and the exit deposit title
/// The partners' settings above, in that order; the FLASH2 file's two belong to the sales statistic, the others to the
/// warehouse statistic.
inline constexpr FourCharCode partner_settings[] = {
    sell_out_partner,   stock_partner,   flash_partner,        flash_email,      invoice_customer,
    invoice_name,       invoice_address, invoice_town,         invoice_postcode, invoice_province,
    invoice_vat_number, invoice_agent,   invoice_payment_term, invoice_causal,   invoice_accounting_causal,
    invoice_warehouse,
};
constexpr bool is_flash_setting(FourCharCode name) { return name == flash_partner || name == flash_email; }
/// The extraction of the serial numbers that one customer received of one article in a period: the customer (6
/// characters), the article (16) and the period's first and last day (ddmmyyyy); blank until set.
inline constexpr FourCharCode serial_customer = "esmc"_cc;
inline constexpr FourCharCode serial_article = "esma"_cc;
inline constexpr FourCharCode serial_from = "esmd"_cc;
inline constexpr FourCharCode serial_to = "esmf"_cc;
/// The web site and the support mail address of the program's supplier, which the help menu offers; blank until the
/// supplier sets them, and then not offered.
inline constexpr FourCharCode supplier_web_site = "supw"_cc;
inline constexpr FourCharCode supplier_support_mail = "supm"_cc;
} // namespace pref_string
