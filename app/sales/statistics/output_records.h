// The records of the files that partners ask of the warehouse and the sales statistics: the market-data service's
// product file, the manufacturer's weekly sell-out file, the distributor's stock file and the FLASH2 file of the
// sales. They are made here from plain values, with no window and no database. A number that does not fit its field
// fails the record with msg::statistics_output_number_too_wide; it is never cut.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "records/core/tbut.h"
#include "records/ledger/dbcf.h"
#include "records/warehouse/dbmg.h"

#include <cstdint>
#include <string>
#include <string_view>

/// Blanks in place of tabs, line ends and the other control characters, which would break a partner's reading.
std::string printable_field(std::string_view text);

/// Month, day and year, "03/15/2026"; "00/00/0000" for no date.
std::string format_date_mmddyyyy(DayNumber day);

// ---- The product file of the market-data service ----

inline constexpr std::size_t infoscan_record_length = 132;

/// Time as hhmmss, date as ddmmyy, then "InfoscanCS.txt".
std::string infoscan_file_name(DayNumber today, TimeOfDay now);

/// The header: the company, and the period from `from` to `to`.
std::string infoscan_header(const TBUTRecord& company, DayNumber from, DayNumber to);

/// What the product record of a group takes beside its article.
struct InfoscanProduct {
    const DBMGRecord* article = nullptr; ///< none: the article fields stay blank
    std::string_view maker;              ///< the name of the article's producer, else of its first supplier
    Quantity loaded;
    Quantity unloaded;
    Amount unloaded_value; ///< in the second currency
    Percent vat_rate;
    bool vat_found = false;
};
ErrorCode infoscan_product_record(const InfoscanProduct& product, std::string& record);

// ---- The weekly sell-out file ----

inline constexpr std::size_t sell_out_record_length = 169;

/// The year and the week of the period's end: the week counts from 1 January of that year.
struct SellOutWeek {
    int year = 0;
    int week = 0;
};
SellOutWeek sell_out_week(DayNumber to_date, DayNumber today);
/// "elnag" + year + two-digit week + ".txt": elnag202603.txt.
std::string sell_out_file_name(SellOutWeek week);

/// The values that every record repeats: the partner's code of the firm, its name, the week and today.
std::string sell_out_template(std::string_view partner_code, const TBUTRecord& company, SellOutWeek week,
                              DayNumber today);
/// An article's record on the template: stock (negative as zero) and the period's quantity.
ErrorCode sell_out_record(const std::string& base, const DBMGRecord& article, const Quantity& stock,
                          const Quantity& period, std::string& record);

// ---- The stock file of the distributor ----

/// The partner code's significant digits and ".txt".
std::string stock_file_name(std::string_view partner_code);
std::string stock_file_first_line(std::string_view partner_code, DayNumber from, DayNumber to);
/// The alternative code in 16 characters, then stock, ordered and the period's quantity as decimal text.
std::string stock_file_line(const Text<16>& alternative_code, const Quantity& stock, const Quantity& ordered,
                            const Quantity& period);
/// "TOTAL", the three totals and the number of lines of the file, counting the first and this one.
std::string stock_file_trailer(const Quantity& stock, const Quantity& ordered, const Quantity& period,
                               std::int64_t lines);

// ---- The FLASH2 file of the sales ----

inline constexpr std::size_t flash_header_length = 160;
inline constexpr std::size_t flash_customer_length = 172;
inline constexpr std::size_t flash_row_length = 159;
inline constexpr std::size_t flash_extended_row_length = 227;
inline constexpr std::size_t flash_trailer_length = 13;

struct FlashHeader {
    std::string_view partner_code;
    std::string_view email;
    DayNumber today;
    TimeOfDay now = 0;
    DayNumber from;
    DayNumber to;
    std::string_view code; ///< what was typed after "#" or "$"
};
std::string flash_header(const FlashHeader& header);

/// The country code of the customer's nation in the file: that of the first sixteen, else "IT".
std::string_view flash_country_code(IsoCountry country);
std::string flash_customer(const DBCFRecord& customer);

/// A row of a document as the file lists it.
struct FlashRow {
    Text<6> customer;
    Text<6> destination;
    Text<16> alternative_code;
    Quantity quantity; ///< negative for a credit note
    std::int32_t document_number = 0;
    DayNumber document_date;
    /// The extended record: the row's framework agreement, its customer and the article's description.
    bool extended = false;
    bool other_customer = false; ///< the agreement names another customer than the row's
    Text<16> agreement;
    Text<6> agreement_customer;
    Text<40> description;
};
/// The customer whose code the agreement's is compared with: the one at 20, else the one at 3.
Text<6> flash_row_customer(const FlashRow& row);
ErrorCode flash_row(const FlashRow& row, std::string& record);
/// "TRL" and the number of records, this one included.
ErrorCode flash_trailer(std::int64_t records, std::string& record);
