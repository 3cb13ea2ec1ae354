// The bar codes of article labels: a picture item of the label layout flagged ItemFlag::UserDrawn is drawn here, as
// an EAN-13 symbol or as Code 39, from the article of the label's detail band.
#pragma once

#include "app/print/print_job.h"
#include "framework/platform/graphics/geometry.h"
#include "framework/runtime/fields/record_descriptor.h"

#include <string>
#include <string_view>

/// The fields of the label's detail band that hold the codes: those of the articles' record, which a label layout
/// names.
inline constexpr FourCharCode label_article_code_field = "MGCD"_cc;
inline constexpr FourCharCode label_alternative_code_field = "MGAF"_cc;
inline constexpr FourCharCode label_barcode_field = "MGBC"_cc;

/// The length of a code on a label.
inline constexpr std::size_t label_code_length = 16;

/// What the label format of the company and the preferences say. The numbers are those stored: type 2 is Code 39,
/// any other EAN-13; code 1 the bar code, 2 the article's code, 3 the alternative code, any other prints blanks.
struct LabelBarcodeSettings {
    int type = 1;
    int printed_code = 1;
    int font_size_code = 0;
    std::string font_name = "Code 39";
};

/// From the company's status record and the preference `falf`, read anew for every label.
LabelBarcodeSettings label_barcode_settings();

/// The points of the Code 39 text: 1 9, 2 10, 3 12, 4 14, 5 18, 7 32; above 7 the number itself; 0 and 6 24.
int code39_points(int size_code);

/// The code between the two stars that start and stop a Code 39 symbol, without its trailing blanks.
std::string wrap_code39_text(std::string_view code);

/// The 16 characters that the settings choose from the band's record, padded with blanks.
std::string label_code(const LabelBarcodeSettings& settings, ConstRecordDescriptor record);

/// The 95 modules of an EAN-13 symbol, '1' for a bar, for a code of 13 digits; the check digit is encoded as it is.
/// Empty for any other code.
std::string ean13_modules(std::string_view code);

/// The bars of a Code 39 symbol, 'n' and 'w' for narrow and wide elements, bars and spaces in turn, a narrow space
/// between characters. Lower-case letters are taken as capitals; empty when a character has no Code 39 symbol.
std::string code39_elements(std::string_view wrapped);

/// Draws on the current port. The rectangle is in device units, `scale_x` and `scale_y` device units per point.
void draw_barcode(const LabelBarcodeSettings& settings, std::string_view code, const Rect& rect, double scale_x,
                  double scale_y);

/// The print manager's item procedure: the code from the record of the running layout's detail band.
ErrorCode draw_label_barcode(PrintContext& job, PrintBand& band, const PrintItem& item, const Rect& device_rect,
                             std::uint32_t picture);

/// Once at start, in place of PMInit: hands the print manager the picture tree and draw_label_barcode.
void install_label_barcodes(SDTree* pictures);
