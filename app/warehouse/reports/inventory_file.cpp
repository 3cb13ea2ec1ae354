/*
 * Builds the fixed-width text records of the stock list and writes them through an atomic file.
 * The column helpers bring each value to its exact width, and the two record functions join the
 * columns into 120 characters. InventoryFile expects open() first, then write() for each article,
 * then finish(), which either puts the file in place or throws it away. A failed write is
 * remembered in failure_ and answered only by finish().
 */
#include "app/warehouse/reports/inventory_file.h"

#include "framework/runtime/files/file.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>

namespace {

/// From the left, blank-padded, cut to the width.
std::string text_column(std::string_view text, std::size_t width) {
    std::string column(text.substr(0, std::min(text.size(), width)));
    // Control characters become blanks, since a CR or LF inside a description would split the
    // record. The cast keeps bytes above 127, such as accented letters, from comparing as
    // negative.
    for (char& character : column)
        if (static_cast<unsigned char>(character) < ' ')
            character = ' ';
    column.resize(width, ' ');
    return column;
}

/// The value rounded half up to `decimals` and written without its decimal comma; none when it is negative or
/// needs more digits than the width.
std::optional<std::string> digits_column(DecimalView value, int decimals, std::size_t width) {
    // With two decimals and six columns, 12.345 rounds to 12.35, gives "12" and "35", and ends as
    // "001235".
    Decimal<16> rounded;
    if (DNResize(value, rounded).failed() || DNRound(decimals, Rounding::HalfUp, rounded).failed() ||
        rounded.is_negative())
        return std::nullopt;
    char area[48] = {};
    const int length = DNToText(rounded, area);
    const std::string_view text(area, static_cast<std::size_t>(std::max(length, 0)));
    // The first character that is not a digit is taken as the decimal separator, whichever one the
    // conversion writes.
    const std::size_t point = std::min(text.find_first_not_of("0123456789"), text.size());
    std::string digits(text.substr(0, point));
    std::string fraction(point < text.size() ? text.substr(point + 1) : std::string_view());
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    digits += fraction;
    // Leading zeros go before the width is checked, but one digit stays: 0.05 turns from "005"
    // into "5", and "000" into "0".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > width)
        return std::nullopt;
    return std::string(width - digits.size(), '0') + digits;
}

std::string blank_or(std::string_view text, std::size_t width, char filler) {
    const bool blank = text.find_first_not_of(' ') == std::string_view::npos;
    return blank ? std::string(width, filler) : text_column(text, width);
}

} // namespace

std::string inventory_header_record(const InventoryCompany& company) {
    const CalendarDate day = calendar_date(company.day);
    std::string record = "SGB";
    record += text_column(company.name, 20);
    record += TXPutTwoDigits(day.day) + TXPutTwoDigits(day.month) + std::to_string(day.year);
    record += text_column(company.address, 40);
    record += text_column(company.postcode, 5);
    record += text_column(company.town, 30);
    record += text_column(company.province, 2);
    record += "01";
    record += std::string(10, ' ');
    return record;
}

std::optional<std::string> inventory_article_record(const InventoryArticle& article) {
    const std::optional<std::string> stock = digits_column(article.stock, 0, 6);
    const std::optional<std::string> price = digits_column(article.price, 2, 6);
    // With two decimals in six columns the highest price is 9999.99; 10000.00 needs seven digits
    // and leaves the article out.
    if (!stock || !price)
        return std::nullopt;
    const std::optional<std::string> vat = article.vat_rate ? digits_column(*article.vat_rate, 0, 2) : std::nullopt;
    std::string record = "2";
    record += text_column(article.code, 15);
    record += blank_or(article.barcode, 13, '0');
    record += text_column(article.description, 40);
    record += text_column(article.unit, 2);
    record += "0000";
    record += "000";
    record += text_column(article.maker, 22);
    record += *stock;
    record += *price;
    record += vat.value_or("00");
    record += std::string(6, ' ');
    return record;
}

std::string inventory_file_name(const DateTime& now) {
    const std::uint32_t seconds = DTMillisToSeconds(now.time.get());
    const CalendarDate day = calendar_date(now.day);
    // 3725 seconds after midnight give "010205".
    return TXPutTwoDigits(seconds / 3600) + TXPutTwoDigits(seconds / 60 % 60) + TXPutTwoDigits(seconds % 60) +
           TXPutTwoDigits(day.day) + TXPutTwoDigits(day.month) + TXPutTwoDigits(day.year % 100) + "InfoscanINV.txt";
}

ErrorCode InventoryFile::open(const FileSpec& file, const InventoryCompany& company) {
    TRY(file_.open(file));
    return FAWriteExact(file_.file(), inventory_header_record(company) + "\r\n");
}

void InventoryFile::write(const InventoryArticle& article) {
    const std::optional<std::string> record = inventory_article_record(article);
    if (!record) {
        left_out_.push_back(article.code);
        return;
    }
    // After the first failed write nothing more is written, but later articles are still checked
    // and their codes still join left_out_.
    if (failure_.succeeded())
        failure_ = FAWriteExact(file_.file(), *record + "\r\n");
}

ErrorCode InventoryFile::finish() {
    // A file that lacks a record is discarded rather than put in place, and the write's own error
    // is answered.
    if (failure_.failed()) {
        file_.discard();
        return failure_;
    }
    return file_.commit();
}
