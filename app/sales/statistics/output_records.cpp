/*
 * Builds the lines of the partners' files and the names of those files as strings, with no writing
 * to disk. The fixed-width records are laid on a blank FixedRecord, where text cuts what is too
 * long and figure refuses it; the distributor's stock file joins its columns with tabs instead.
 * Functions that can meet a number too wide answer an ErrorCode and assign their output string
 * last, so a failed call leaves the caller's string as it was. Nothing is kept between calls: the
 * sell-out template goes back to the caller, who hands it to sell_out_record for each article.
 */
#include "app/sales/statistics/output_records.h"

#include "app/exchange/flat_files.h"
#include "framework/runtime/text_format.h"
#include "resources/sales/statistics_outputs.h"

#include <algorithm>
#include <array>

namespace {

/// A record of fixed width, blank where nothing was put.
class FixedRecord {
public:
    explicit FixedRecord(std::size_t length) : record_(length, ' ') {}

    /// From the left, cut to the width.
    FixedRecord& text(std::size_t position, std::size_t width, std::string_view value) {
        // Only as many places as the cell has are replaced: a value shorter than its field leaves
        // what already stood behind it. The record keeps its length as long as position plus width
        // stays inside it.
        const std::string cell = printable_field(value.substr(0, width));
        record_.replace(position, cell.size(), cell);
        return *this;
    }

    /// Right-aligned in `fill`; one wider than the field fails. Among zeros a minus goes first, "-00005", so that
    /// the field still reads as the number.
    ErrorCode figure(std::size_t position, std::size_t width, std::string_view value, char fill = '0') {
        // The minus counts towards the width, so "-12345" is refused in a field of five instead of
        // losing a digit.
        if (value.size() > width)
            return msg::statistics_output_number_too_wide;
        const bool signed_zeros = fill == '0' && value.starts_with('-');
        const std::string digits(signed_zeros ? value.substr(1) : value);
        // Sign, fill and digits add up to exactly the width, so the whole field is overwritten.
        // With a blank fill the minus stays beside its digits.
        const std::string cell =
            (signed_zeros ? "-" : "") + std::string(width - value.size(), fill) + printable_field(digits);
        record_.replace(position, width, cell);
        return ok;
    }

    const std::string& str() const { return record_; }

private:
    std::string record_;
};

std::string two_digits(int value) { return TXFormat("%02d", value); }

std::string format_date_ddmmyyyy(DayNumber day) {
    // Eight zeros keep the width of a real date, so the fields after it do not move.
    if (!day.is_set())
        return "00000000";
    const CalendarDate date = calendar_date(day);
    return TXFormat("%02d%02d%04d", date.day, date.month, date.year);
}

/// Rounded half up to `decimals`, as the decimal text writes it without its comma.
std::string rounded_digits(DecimalView value, int decimals) {
    // The rounding works on a copy, as the view belongs to the caller. Without separators the
    // reader must know the decimals from the layout: the text "12,50" becomes "1250".
    Decimal<16> rounded;
    (void)DNResize(value, rounded);
    (void)DNRound(decimals, Rounding::HalfUp, rounded);
    std::string text = DNToText(rounded);
    std::erase(text, ',');
    std::erase(text, '.');
    return text;
}

/// The stock of a file: what is below zero counts as none.
Quantity not_negative(const Quantity& quantity) {
    // The zero is made at the scale of the quantity it replaces.
    return quantity.is_negative() ? Quantity::from_units(0, quantity.scale()) : quantity;
}

} // namespace

// Each character is replaced by one blank, so the length is unchanged and the offsets computed
// from it hold.
std::string printable_field(std::string_view text) {
    std::string cell(text);
    std::ranges::replace_if(
        cell,
        [](char c) {
            // Where char is signed, bytes from 0x80 up would be negative and compare below 0x20;
            // without the cast accented letters would turn into blanks.
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        },
        ' ');
    return cell;
}

std::string format_date_mmddyyyy(DayNumber day) {
    if (!day.is_set())
        return "00/00/0000";
    const CalendarDate date = calendar_date(day);
    return TXFormat("%02d/%02d/%04d", date.month, date.day, date.year);
}

// ---- The product file of the market-data service ----

std::string infoscan_file_name(DayNumber today, TimeOfDay now) {
    // At 14:05:09 on 3 February 2026 the name is 140509030226InfoscanCS.txt. Runs within the same
    // second get the same name.
    const std::uint32_t seconds = DTMillisToSeconds(now);
    const CalendarDate date = calendar_date(today);
    return TXFormat("%02d%02d%02d%02d%02d%02dInfoscanCS.txt", static_cast<int>(seconds / 3600 % 24),
                    static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60), date.day, date.month,
                    date.year % 100);
}

// The header has the length of the product records; what lies past offset 118 stays blank.
std::string infoscan_header(const TBUTRecord& company, DayNumber from, DayNumber to) {
    FixedRecord record(infoscan_record_length);
    record.text(0, 3, "0GB")
        .text(3, 20, company.name.view())
        .text(23, 8, format_date_ddmmyyyy(from))
        .text(31, 8, format_date_ddmmyyyy(to))
        .text(39, 40, company.address.view())
        .text(79, 5, company.postcode.view())
        .text(84, 30, company.town.view())
        .text(114, 2, company.province.view())
        .text(116, 2, "01");
    return record.str();
}

ErrorCode infoscan_product_record(const InfoscanProduct& product, std::string& record) {
    FixedRecord line(infoscan_record_length);
    // Defaults go in first, so that the article's own values can overwrite them; without an
    // article or a barcode the thirteen zeros at 16 remain.
    line.text(0, 1, "2").text(16, 13, std::string(13, '0')).text(71, 4, "0000").text(75, 3, "000");
    std::string sale_price = "0";
    if (const DBMGRecord* article = product.article) {
        line.text(1, 15, article->code.view())
            .text(29, 40, article->description.view())
            .text(69, 2, article->unit.view());
        if (!article->barcode.is_blank())
            line.text(16, 13, article->barcode.view());
        sale_price = rounded_digits(article->sale_price.second, 2);
    }
    // The maker and the figures are written even when the group has no article; the sale price is
    // then "000000".
    line.text(78, 22, product.maker);
    TRY(line.figure(100, 7, rounded_digits(product.loaded, 0)));
    TRY(line.figure(107, 7, rounded_digits(product.unloaded, 0)));
    TRY(line.figure(114, 8, rounded_digits(product.unloaded_value, 2)));
    TRY(line.figure(122, 6, sale_price));
    // The rate has two places and no decimals: 4 gives "04", while one that rounds to three digits
    // fails the record.
    TRY(line.figure(128, 2, product.vat_found ? rounded_digits(product.vat_rate, 0) : std::string("00")));
    line.text(130, 2, "HO");
    record = line.str();
    return ok;
}

// ---- The weekly sell-out file ----

SellOutWeek sell_out_week(DayNumber to_date, DayNumber today) {
    const DayNumber end = to_date.is_set() ? to_date : today;
    const int year = calendar_date(end).year;
    // Weeks are blocks of seven days from 1 January, whatever its weekday, and not ISO weeks. 15
    // January is 14 days on, so 14 / 7 + 1 = 3; 31 December falls in week 53.
    const DayNumber first = day_from_calendar({year, 1, 1}).value_or(end);
    return {year, (end - first) / 7 + 1};
}

std::string sell_out_file_name(SellOutWeek week) { return TXFormat("elnag%d%02d.txt", week.year, week.week); }

std::string sell_out_template(std::string_view partner_code, const TBUTRecord& company, SellOutWeek week,
                              DayNumber today) {
    FixedRecord record(sell_out_record_length);
    record.text(0, 7, partner_code)
        .text(20, 30, company.name.view())
        .text(134, 6, TXFormat("%04d", week.year).substr(0, 4) + two_digits(week.week))
        .text(160, 1, "P")
        .text(161, 8, format_date_yyyymmdd(today));
    return record.str();
}

// Works on a copy of the template, so the same base serves one article after another.
ErrorCode sell_out_record(const std::string& base, const DBMGRecord& article, const Quantity& stock,
                          const Quantity& period, std::string& record) {
    std::string line = base;
    // Pads the value to the full width, unlike FixedRecord::text, so a short value also blanks
    // whatever the base had in the rest of the field.
    const auto put = [&line](std::size_t position, std::size_t width, std::string_view value) {
        const std::string cell = printable_field(value.substr(0, width)) + std::string(width, ' ');
        line.replace(position, width, cell.substr(0, width));
    };
    put(50, 16, article.code.view());
    put(68, 16, article.alternative_code.view());
    put(86, 16, article.barcode.view());
    put(104, 30, article.description.view());
    // One ten-place field serves both numbers, since figure rewrites all of its places.
    FixedRecord numbers(10);
    TRY(numbers.figure(0, 10, DNToText(not_negative(stock))));
    line.replace(140, 10, numbers.str());
    // The quantity is laid out without its sign, which is put in afterwards.
    const bool negative = period.is_negative();
    const std::string quantity = DNToText(negative ? -period : period);
    // The minus takes the first place of the field.
    TRY(numbers.figure(0, 10, quantity));
    if (negative) {
        // Ten digits would fill the field and the minus would replace the first of them. With nine
        // or fewer that place is a zero: "12" becomes "0000000012", then "-000000012".
        if (quantity.size() >= 10)
            return msg::statistics_output_number_too_wide;
        line.replace(150, 10, "-" + numbers.str().substr(1));
    } else {
        line.replace(150, 10, numbers.str());
    }
    record = std::move(line);
    return ok;
}

// ---- The stock file of the distributor ----

std::string stock_file_name(std::string_view partner_code) {
    // For a code of zeros only, or an empty one, the search answers npos, and substr would throw
    // on it; the minimum turns that into an empty rest, which becomes "0". "0000123450" gives
    // 123450.txt.
    std::string digits(partner_code.substr(std::min(partner_code.find_first_not_of('0'), partner_code.size())));
    if (digits.empty())
        digits = "0";
    return digits + ".txt";
}

// The end of the period comes before its beginning in the line, the reverse of the parameters.
std::string stock_file_first_line(std::string_view partner_code, DayNumber from, DayNumber to) {
    const std::string code = printable_field(partner_code);
    return code + "\t" + format_date_mmddyyyy(to) + "\t" + format_date_mmddyyyy(from) + "\t" + code +
           "\tEU\tMSIT\tMFG\t0\t0";
}

// The figures have no width to respect, so nothing here can fail. A tab inside the code would
// shift the columns, hence printable_field.
std::string stock_file_line(const Text<16>& alternative_code, const Quantity& stock, const Quantity& ordered,
                            const Quantity& period) {
    return printable_field(alternative_code.view()) + "\t" + DNToText(stock) + "\t" + DNToText(ordered) + "\t" +
           DNToText(period);
}

// For a file of three articles `lines` is 5.
std::string stock_file_trailer(const Quantity& stock, const Quantity& ordered, const Quantity& period,
                               std::int64_t lines) {
    return "TOTAL\t" + DNToText(stock) + "\t" + DNToText(ordered) + "\t" + DNToText(period) + "\t" +
           std::to_string(lines);
}

// ---- The FLASH2 file of the sales ----

std::string flash_header(const FlashHeader& header) {
    FixedRecord record(flash_header_length);
    // Cut to the five places of its field, so figure cannot refuse it and its answer is dropped
    // below. "12" is written "00012" and an empty code "00000".
    const std::string_view code = header.code.substr(0, 5);
    record.text(0, 3, "HDR")
        .text(3, 6, "FLASH2")
        .text(9, 3, "001")
        .text(12, 9, header.partner_code)
        .text(21, 12, "Tramelco SpA")
        .text(56, 21, header.email)
        .text(126, 8, format_date_yyyymmdd(header.today))
        .text(134, 4, format_time_hhmm(header.now))
        .text(138, 8, format_date_yyyymmdd(header.from.is_set() ? header.from : header.today))
        .text(146, 8, format_date_yyyymmdd(header.to.is_set() ? header.to : header.today))
        .text(159, 1, "0");
    (void)record.figure(154, 5, code);
    return record.str();
}

std::string_view flash_country_code(IsoCountry country) {
    // The place in the list is the number of the country less one: 1 is "BE", 9 "IT", 16 "SM".
    // Reordering the list changes the codes sent.
    static constexpr std::array<std::string_view, 16> codes = {"BE", "DE", "DK", "EL", "ES", "FR", "GB", "IE",
                                                               "IT", "LU", "NL", "PT", "AT", "FI", "SE", "SM"};
    // A negative number becomes a huge one here, so the upper bound catches it as well.
    const auto number = static_cast<std::size_t>(country);
    return number >= 1 && number <= codes.size() ? codes[number - 1] : std::string_view("IT");
}

std::string flash_customer(const DBCFRecord& customer) {
    FixedRecord record(flash_customer_length);
    const std::string_view country = flash_country_code(customer.iso_country.get());
    record.text(0, 3, "CUS")
        .text(3, 6, customer.code.view())
        .text(27, 35, customer.name.view())
        .text(97, 6, customer.postcode.view())
        .text(106, 35, customer.town.view())
        .text(150, 2, country)
        .text(152, 2, country);
    // The VAT number and the tax code share offset 154, the first in 12 places and the second in
    // 16.
    if (!customer.vat_number.is_blank())
        record.text(154, 12, customer.vat_number.view());
    else
        record.text(154, 16, customer.tax_code.view());
    return record.str();
}

namespace {

/// Offset 3: the destination when the document names another, blank when it names none, else the customer.
Text<6> flash_first_party(const FlashRow& row) {
    // A blank destination differs from a filled customer, so offset 3 is then blank and the
    // customer appears only at 20.
    return row.destination != row.customer ? row.destination : row.customer;
}

} // namespace

// Follows the placing done in flash_row and must change along with it.
Text<6> flash_row_customer(const FlashRow& row) {
    const bool second = row.customer != row.destination;
    return second && !row.customer.is_blank() ? row.customer : flash_first_party(row);
}

ErrorCode flash_row(const FlashRow& row, std::string& record) {
    // Both lengths share the layout of the first 159 characters; the extended fields begin right
    // there.
    FixedRecord line(row.extended ? flash_extended_row_length : flash_row_length);
    line.text(0, 3, "PRS").text(3, 6, flash_first_party(row).view());
    if (row.customer != row.destination)
        line.text(20, 6, row.customer.view());
    line.text(37, 16, row.alternative_code.view());
    // Filled with blanks rather than zeros, so a credit note's "-5" reads as eight blanks and
    // "-5".
    TRY(line.figure(77, 10, DNToText(row.quantity), ' '));
    // Tested here because figure would accept the minus and write it before the zeros.
    if (row.document_number < 0)
        return msg::statistics_output_number_too_wide;
    TRY(line.figure(93, 30, std::to_string(row.document_number)));
    line.text(131, 8, format_date_yyyymmdd(row.document_date));
    if (row.extended) {
        if (row.other_customer)
            line.text(159, 6, "<DIFF>");
        line.text(165, 16, row.agreement.view()).text(181, 6, row.agreement_customer.view());
        line.text(187, 40, row.description.view());
    }
    record = line.str();
    return ok;
}

// With three records in all the line is "TRL0000000003".
ErrorCode flash_trailer(std::int64_t records, std::string& record) {
    FixedRecord line(flash_trailer_length);
    line.text(0, 3, "TRL");
    TRY(line.figure(3, 10, std::to_string(records)));
    record = line.str();
    return ok;
}
