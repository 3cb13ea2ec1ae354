/*
 * Makes customers from a running number alone, so the same number gives the same record in every
 * run and no list has to be kept. The records become tab-separated lines in two forms: trimmed
 * columns for a whole file written to disk, and padded columns appended to a line in memory. Both
 * forms and the field list keep one column order, so a change to one of them must be made in all
 * three.
 */
#include "benchmarks/textio/customer_data.h"

#include "framework/runtime/windows_1252.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace customer_data {
namespace {

// The three arrays are read with one index, so a town, its province and its postcode must stay at
// the same position.
constexpr std::array towns = {"Forlì"_w, "Città di Castello"_w, "Cesena"_w, "Sant'Agata Feltria"_w, "Bologna"_w};
constexpr std::array provinces = {"FC", "PG", "FC", "RN", "BO"};
constexpr std::array postcodes = {"47121", "06012", "47521", "47866", "40121"};

/// Ten digits and the check digit of an Italian VAT number.
std::string vat_number(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010d", 1'000'000 + n);
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        int digit = digits[i] - '0';
        // Every second digit is doubled, and 9 is taken off a result of two digits, which equals
        // adding its digits: 7 becomes 14, then 5.
        if (i % 2 == 1 && (digit *= 2) > 9)
            digit -= 9;
        sum += digit;
    }
    // The outer remainder turns a 10 into 0. For n = 7 the digits 0001000007 sum to 7 and the
    // check digit is 3; for n = 4 the sum is 10 and the digit is 0.
    return std::string(digits, 10) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

/// The format is Windows-1252, as the record's text.
std::string numbered(std::string_view format, int n) {
    // Room for 63 characters; snprintf cuts off anything longer.
    char text[64];
    std::snprintf(text, sizeof text, std::string(format).c_str(), n);
    return text;
}

DictionaryPath path_of(FourCharCode field) { return DictionaryPath::of(FieldPath{field}).value(); }

/// A text column at its full width.
template <std::size_t N>
void append_padded(std::string& line, const Text<N>& text) {
    line.append(text.view());
    line += '\t';
}

} // namespace

// n must not be negative. The code takes a letter for each ten thousand and four digits for the
// rest, so 12,345 becomes CB2345; from 260,000 on the letter would pass Z.
DBCFRecord customer(int n) {
    DBCFRecord record;
    const std::size_t town = static_cast<std::size_t>(n) % towns.size();
    // Beyond the codes of the preset company's own customers, C99990 and the like.
    record.code = Text<6>("C" + std::string(1, static_cast<char>('A' + n / 10'000)) + numbered("%04d", n % 10'000));
    record.name = Text<40>(numbered(n % 3 == 0 ? "Caffè Cliente %d Srl"_w : "Cliente %d S.n.c.", n));
    record.address = Text<40>(numbered("Via dell'Università, %d"_w, n % 200 + 1));
    record.town = Text<40>(towns[town]);
    record.postcode = Text<6>(postcodes[town]);
    record.province = Text<2>(provinces[town]);
    record.vat_number = Text<12>(vat_number(n));
    record.tax_code = Text<16>(vat_number(n));
    record.telephone = Text<60>(numbered("0543 %06d", n));
    record.summary_account = static_cast<std::int16_t>(1 + n % 5);
    return record;
}

// The order is that of the columns in the written lines: nine texts, then the summary account.
std::vector<ExchangeField> columns() {
    std::vector<ExchangeField> fields;
    for (const FourCharCode code : {"CFCD"_cc, "CFDE"_cc, "CFIN"_cc, "CFLO"_cc, "CFCP"_cc, "CFPR"_cc, "CFPI"_cc,
                                    "CFCF"_cc, "CFTE"_cc, "CFCR"_cc}) {
        ExchangeField& field = fields.emplace_back();
        field.path = path_of(code);
        field.set_title(code_to_text(code));
    }
    return fields;
}

void write_customer_file(const std::filesystem::path& path, int count) {
    // Binary mode keeps the bytes and the "\r\n" line ends as they are on every platform.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    std::string line;
    bool written = true;
    for (int n = 0; n < count && written; ++n) {
        const DBCFRecord record = customer(n);
        line.clear();
        for (const std::string_view column :
             {record.code.trimmed(), record.name.trimmed(), record.address.trimmed(), record.town.trimmed(),
              record.postcode.trimmed(), record.province.trimmed(), record.vat_number.trimmed(),
              record.tax_code.trimmed(), record.telephone.trimmed()}) {
            line.append(column);
            line += '\t';
        }
        line += std::to_string(record.summary_account.get());
        line += "\r\n";
        written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    // fclose stands first so that the file is closed even after a short write; it also reports
    // errors that appear only when the last buffered bytes go out.
    if (std::fclose(file) != 0 || !written)
        throw std::runtime_error("cannot write " + path.string());
}

void append_export_line(std::string& line, const DBCFRecord& customer) {
    append_padded(line, customer.code);
    append_padded(line, customer.name);
    append_padded(line, customer.address);
    append_padded(line, customer.town);
    append_padded(line, customer.postcode);
    append_padded(line, customer.province);
    append_padded(line, customer.vat_number);
    append_padded(line, customer.tax_code);
    append_padded(line, customer.telephone);
    char number[16];
    // Left-aligned in five places, so account 3 is followed by four spaces.
    std::snprintf(number, sizeof number, "%-5d", customer.summary_account.get());
    line += number;
    line += "\r\n";
}

} // namespace customer_data
