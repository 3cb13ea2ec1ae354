// The file of the stock list for an outside inventory service: a header record with the company, then one record of
// 120 characters for each article listed, each ended by CR LF. A number that does not fit its columns leaves its
// article out of the file, rather than being cut into another number.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/text.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr std::size_t inventory_record_length = 120;
/// A stock list whose from-code begins with it writes the file.
inline constexpr std::string_view inventory_file_trigger = "#INFOSCAN";

struct InventoryCompany {
    std::string name, address, postcode, town, province;
    DayNumber day; ///< of the list
};

struct InventoryArticle {
    std::string code, barcode, description, unit, maker;
    Quantity stock;
    Amount price; ///< the sale price in the second currency
    std::optional<Percent> vat_rate;
};

std::string inventory_header_record(const InventoryCompany& company);
/// None when the stock or the price is negative or has more digits than its columns; a VAT rate that does not fit
/// writes "00", as an unknown one does.
std::optional<std::string> inventory_article_record(const InventoryArticle& article);

/// Its name: the time as hhmmss, the day as ddmmyy, then "InfoscanINV.txt".
std::string inventory_file_name(const DateTime& now);

/// The file while the list is printed: written under a temporary name, in place only once the list has ended.
class InventoryFile {
public:
    /// Writes the header; a failure to create the file is the answer.
    ErrorCode open(const FileSpec& file, const InventoryCompany& company);
    /// The article's record, or its code among those left out.
    void write(const InventoryArticle& article);
    /// Puts the file in place. The codes left out are then in left_out().
    ErrorCode finish();
    void discard() { file_.discard(); }
    const std::vector<std::string>& left_out() const { return left_out_; }

private:
    AtomicFile file_;
    ErrorCode failure_ = ok;
    std::vector<std::string> left_out_;
};
