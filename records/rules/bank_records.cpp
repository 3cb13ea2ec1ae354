/*
 * Builds the fixed-width text records of bank files for credit transfers, bank receipts and direct
 * debits. Constant tables say which value goes at which position, and the callers gather the
 * values of a transfer or bill into one BankValues that several tables then read. fill_bank_record
 * walks a table, cell_of turns each value into characters, and amount_in_file converts money to
 * whole units or cents. A transfer or bill adds its records to the caller's list only when they
 * could all be made. Sequence numbers, counts and totals for the trailers come from the caller.
 */
#include "records/rules/bank_records.h"

#include "framework/runtime/text_tools.h"
#include "resources/ledger/bank_files.h"

#include <algorithm>
#include <array>

namespace {

using enum BankField;
using Kind = BankColumnKind;
using Table = std::span<const BankColumn>;

// The width is the text's own length, so a fixed column fills exactly what it spells. It reads no
// value, hence the field None. Positions count from 1 in these tables.
constexpr BankColumn fixed(int position, std::string_view text, BankVariant only = BankVariant::All) {
    return {position, static_cast<int>(text.size()), Kind::Fixed, None, text, only};
}
constexpr BankColumn text(int position, int width, BankField field, BankVariant only = BankVariant::All) {
    return {position, width, Kind::Text, field, {}, only};
}
// Unlike a text column, which is filled with blanks on the right, a code is filled with zeros on
// the left: "123" in 5 places becomes "00123".
constexpr BankColumn code(int position, int width, BankField field) { return {position, width, Kind::Code, field}; }
constexpr BankColumn number(int position, int width, BankField field) { return {position, width, Kind::Number, field}; }
constexpr BankColumn date(int position, BankField field) { return {position, 6, Kind::Date, field}; }
constexpr BankColumn time(int position, BankVariant only = BankVariant::All) {
    return {position, 6, Kind::Time, CreationTime, {}, only};
}
constexpr BankColumn amount(int position, int width) { return {position, width, Kind::Amount, BankField::Amount}; }
// Every record between the header and the trailer carries the number of its transfer or bill in
// positions 4 to 10, which ties the records of one payment together.
constexpr BankColumn sequence() { return number(4, 7, Sequence); }

constexpr std::string_view zeros_15 = "000000000000000";

/// The first record of a file of credit transfers or direct debits: its code, the sender's SIA and bank, when it was
/// made, in euro.
constexpr std::array<BankColumn, 6> opening_record(std::string_view record_code) {
    return {fixed(2, record_code),  code(4, 5, Sia), text(9, 5, CompanyAbi),
            date(14, CreationDate), time(20),        fixed(114, "E")};
}

// Credit transfers

constexpr auto cbi_pc = opening_record("PC");

// The order's main record: the dates, the amount in cents with its sign, then the ordering account
// and the beneficiary's. Positions that no column names, such as 104 to 113, stay blank.
constexpr BankColumn cbi_10[] = {fixed(2, "10"),
                                 sequence(),
                                 date(17, Execution),
                                 date(23, ValueDate),
                                 fixed(29, "48000"),
                                 amount(34, 13),
                                 fixed(47, "+"),
                                 text(48, 5, CompanyAbi),
                                 text(53, 5, CompanyCab),
                                 text(58, 12, CompanyAccount),
                                 text(70, 5, PartyAbi),
                                 text(75, 5, PartyCab),
                                 text(80, 12, PartyAccount),
                                 code(92, 5, Sia),
                                 fixed(97, "4"),
                                 text(98, 6, PartyCode),
                                 fixed(114, "1"),
                                 fixed(120, "E")};

// The columns from 11 to 37 adjoin without a gap and together spell the 27 characters of an
// Italian IBAN: country 2, check digits 2, CIN 1, ABI 5, CAB 5 and account 12. Moving one of them
// breaks the whole code. Record 17 does the same for the beneficiary.
constexpr BankColumn cbi_16[] = {fixed(2, "16"),
                                 sequence(),
                                 text(11, 2, CompanyCountry),
                                 text(13, 2, CompanyCheckDigits),
                                 text(15, 1, CompanyCin),
                                 text(16, 5, CompanyAbi),
                                 text(21, 5, CompanyCab),
                                 text(26, 12, CompanyAccount)};

constexpr BankColumn cbi_17[] = {fixed(2, "17"),
                                 sequence(),
                                 text(11, 2, PartyCountry),
                                 text(13, 2, PartyCheckDigits),
                                 text(15, 1, PartyCin),
                                 text(16, 5, PartyAbi),
                                 text(21, 5, PartyCab),
                                 text(26, 12, PartyAccount)};

constexpr BankColumn cbi_20[] = {fixed(2, "20"),
                                 sequence(),
                                 text(11, 30, CompanyName),
                                 text(41, 30, CompanyAddress),
                                 text(71, 30, CompanyTown),
                                 text(101, 16, CompanyId)};

constexpr BankColumn cbi_30[] = {fixed(2, "30"), sequence(), text(11, 40, PartyName), text(51, 40, PartyName2),
                                 text(101, 16, PartyId)};

// Shared by transfers and receipts. Direct debits have their own record 40, which leaves out the
// party's bank.
constexpr BankColumn address_40[] = {fixed(2, "40"),
                                     sequence(),
                                     text(11, 30, PartyAddress),
                                     text(41, 5, PartyPostcode),
                                     text(46, 23, PartyTown),
                                     text(69, 2, PartyProvince),
                                     text(71, 40, PartyBank)};

constexpr BankColumn description_50[] = {fixed(2, "50"), sequence(), text(11, 90, Description)};
constexpr BankColumn description_60[] = {fixed(2, "60"), sequence(), text(11, 90, Description)};

// Shared by transfers and direct debits; the CIN at 111 is the beneficiary's in the former and the
// debtor's in the latter.
constexpr BankColumn closing_70[] = {fixed(2, "70"), sequence(), text(111, 1, PartyCin)};

// The total goes into the second of the two 15-digit places, at 68, with zeros in the first. The
// trailers of receipts and direct debits have them the other way round, so the tables are not
// interchangeable.
constexpr BankColumn cbi_ef[] = {
    fixed(2, "EF"),       code(4, 5, Sia),     text(9, 5, CompanyAbi), date(14, CreationDate), time(20),
    number(46, 7, Count), fixed(53, zeros_15), number(68, 15, Total),  number(83, 7, Records), fixed(114, "E")};

// Bank receipts, in the CBI variant and the plain one

constexpr BankColumn receipt_header[] = {fixed(2, "IB", BankVariant::Cbi),
                                         fixed(2, "RB", BankVariant::Plain),
                                         code(4, 5, Sia),
                                         text(9, 5, CompanyAbi),
                                         date(14, CreationDate),
                                         time(20, BankVariant::Cbi),
                                         text(114, 1, CurrencyMark, BankVariant::Cbi)};

constexpr BankColumn receipt_14[] = {fixed(2, "14"),
                                     sequence(),
                                     date(23, DueDate),
                                     fixed(29, "30000"),
                                     amount(34, 13),
                                     fixed(47, "-"),
                                     text(48, 5, CompanyAbi),
                                     text(53, 5, CompanyCab),
                                     text(58, 12, CompanyAccount, BankVariant::Cbi),
                                     text(70, 5, PartyAbi),
                                     text(75, 5, PartyCab),
                                     code(92, 5, Sia),
                                     fixed(97, "4"),
                                     text(98, 6, PartyCode),
                                     text(120, 1, CurrencyMark, BankVariant::Cbi)};

constexpr BankColumn company_20[] = {fixed(2, "20"), sequence(), text(11, 40, CompanyName)};

// The second name has 20 places here against 40 in the other records 30, because the tax
// identifier starts at 71; a longer one is cut.
constexpr BankColumn receipt_30[] = {fixed(2, "30"), sequence(), text(11, 40, PartyName), text(51, 20, PartyName2),
                                     text(71, 16, PartyId)};

constexpr BankColumn receipt_50[] = {fixed(2, "50"), sequence(), text(11, 90, Description), text(101, 16, CompanyId)};

// The bill's number appears twice, in 7 digits at 4 and in 10 digits at 11: bill 12 gives 0000012
// and 0000000012.
constexpr BankColumn receipt_51[] = {fixed(2, "51"), sequence(), number(11, 10, Sequence), text(21, 20, CompanyName)};

constexpr BankColumn receipt_70[] = {fixed(2, "70"), sequence()};

constexpr BankColumn receipt_ef[] = {fixed(2, "EF"),
                                     code(4, 5, Sia),
                                     text(9, 5, CompanyAbi),
                                     date(14, CreationDate),
                                     time(20, BankVariant::Cbi),
                                     number(46, 7, Count),
                                     number(53, 15, Total),
                                     fixed(68, zeros_15),
                                     number(83, 7, Records),
                                     text(114, 1, CurrencyMark, BankVariant::Cbi)};

// Direct debits

constexpr auto debit_header = opening_record("IR");

// The due date is written twice, at 11 and at 23, from the same value.
constexpr BankColumn debit_10[] = {fixed(2, "10"),
                                   sequence(),
                                   date(11, DueDate),
                                   date(23, DueDate),
                                   fixed(29, "50000"),
                                   amount(34, 13),
                                   fixed(47, "-"),
                                   text(48, 5, CompanyAbi),
                                   text(53, 5, CompanyCab),
                                   text(58, 12, CompanyAccount),
                                   text(70, 5, PartyAbi),
                                   text(75, 5, PartyCab),
                                   text(80, 12, PartyAccount),
                                   code(92, 5, Sia),
                                   fixed(97, "4"),
                                   text(98, 6, PartyCode),
                                   fixed(120, "E")};

constexpr BankColumn debit_30[] = {fixed(2, "30"), sequence(), text(11, 40, PartyName), text(51, 40, PartyName2)};

constexpr BankColumn debit_40[] = {fixed(2, "40"),
                                   sequence(),
                                   text(11, 30, PartyAddress),
                                   text(41, 5, PartyPostcode),
                                   text(46, 23, PartyTown),
                                   text(69, 2, PartyProvince)};

constexpr BankColumn debit_ef[] = {
    fixed(2, "EF"),       code(4, 5, Sia),       text(9, 5, CompanyAbi), date(14, CreationDate), time(20),
    number(46, 7, Count), number(53, 15, Total), fixed(68, zeros_15),    number(83, 7, Records), fixed(114, "E")};

constexpr std::size_t description_length = 90;
// Five times description_length, so a description takes at most five records 60.
constexpr std::size_t longest_description = 450;
/// Where the second column of a receipt's references starts in its description.
constexpr std::size_t second_reference_column = 40;

/// Blanks in place of control characters, which would break a bank's reading of the record.
char printable(char character) {
    // Where char is signed, accented letters of a single-byte character set are negative and would
    // pass for control characters without the cast. One character replaces one character, so the
    // columns keep their places.
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F ? ' ' : character;
}

// The digits must not be longer than the width, or the unsigned subtraction wraps round to an
// enormous length. digits_in checks this first, and cell_of cuts a code to the width.
std::string zero_filled(std::string_view digits, int width) {
    return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + std::string(digits);
}

ErrorCode digits_in(std::int64_t value, int width, std::string& cell) {
    // Refused before the conversion, since a minus sign would otherwise end up behind the filling
    // zeros, as in "00-5".
    if (value < 0)
        return msg::bank_file_negative_amount;
    const std::string digits = std::to_string(value);
    if (digits.size() > static_cast<std::size_t>(width))
        return msg::bank_file_number_too_long;
    cell = zero_filled(digits, width);
    return ok;
}

std::string date_digits(DayNumber day, std::string_view separator = {}) {
    // An unset day is written from a default CalendarDate instead of being converted.
    const CalendarDate calendar = day.is_set() ? calendar_date(day) : CalendarDate{};
    return TXPutTwoDigits(calendar.day) + std::string(separator) + TXPutTwoDigits(calendar.month) +
           std::string(separator) + TXPutTwoDigits(calendar.year);
}

// Text and codes that are too long are cut, while numbers and amounts that are too long are
// errors, since a cut figure would be a different one. Number and Amount are the only kinds that
// can fail. Dates and times return without being fitted to the width, so their text has to come
// out at six characters by itself.
ErrorCode cell_of(const BankColumn& column, const BankValue& value, std::string& cell) {
    const auto width = static_cast<std::size_t>(column.width);
    switch (column.kind) {
        case Kind::Fixed: cell = column.fixed; return ok;
        case Kind::Text: cell = value.text.substr(0, width); break;
        case Kind::Code: cell = zero_filled(without_padding(value.text).substr(0, width), column.width); break;
        case Kind::Number: return digits_in(value.number, column.width, cell);
        case Kind::Date: cell = date_digits(value.day); return ok;
        case Kind::Time: cell = DTTimeToText(value.time, TimeText::Seconds); return ok;
        case Kind::Amount: {
            std::int64_t units = 0;
            TRY(amount_in_file(value.amount, value.coding, units));
            const ErrorCode fits = digits_in(units, column.width, cell);
            // digits_in knows only numbers, so its message for a figure that is too long is
            // exchanged for the one about amounts; other results pass unchanged.
            return fits == msg::bank_file_number_too_long ? msg::bank_file_amount_too_long : fits;
        }
    }
    std::ranges::transform(cell, cell.begin(), printable);
    cell.resize(width, ' ');
    return ok;
}

// With the default variant, columns that belong to a single variant are left out, so the receipt
// tables that hold such columns need theirs passed. Nothing is added to the list when the record
// fails.
ErrorCode append(std::vector<std::string>& records, std::span<const BankColumn> columns, const BankValues& values,
                 BankVariant variant = BankVariant::All) {
    std::string record;
    TRY(fill_bank_record(columns, values, record, variant));
    records.push_back(std::move(record));
    return ok;
}

/// One record 50 for a text of at most 90 characters, else a record 60 for every 90 of its first 450.
ErrorCode append_description(std::vector<std::string>& records, std::string_view description, BankValues& values) {
    description = description.substr(0, longest_description);
    // An empty description also takes this branch and gives a blank record 50, so a payment always
    // has at least one description record. A text of 200 characters gives three records 60, from
    // characters 0, 90 and 180, the last with 20 characters and blanks.
    if (description.size() <= description_length) {
        values.set(Description, description);
        return append(records, description_50, values);
    }
    for (std::size_t start = 0; start < description.size(); start += description_length) {
        values.set(Description, description.substr(start, description_length));
        TRY(append(records, description_60, values));
    }
    return ok;
}

/// The fields that a bank account fills: the company's or the party's.
struct AccountFields {
    // The two constants below fill these members by position, so their lists must keep this order,
    // which differs from the order of the columns in the records.
    BankField abi, cab, account, country, check_digits, cin;
};
constexpr AccountFields company_account_fields{CompanyAbi,     CompanyCab,         CompanyAccount,
                                               CompanyCountry, CompanyCheckDigits, CompanyCin};
constexpr AccountFields party_account_fields{PartyAbi,     PartyCab,         PartyAccount,
                                             PartyCountry, PartyCheckDigits, PartyCin};

void set_account(BankValues& values, const AccountFields& fields, const BankAccountData& account) {
    values.set(fields.abi, account.abi.view());
    values.set(fields.cab, account.cab.view());
    values.set(fields.account, account.account.view());
    values.set(fields.country, account.country.view());
    values.set(fields.check_digits, account.check_digits.view());
    values.set(fields.cin, account.cin.view());
}

void set_company_account(BankValues& values, const Text<6>& sia, const BankAccountData& account) {
    values.set(Sia, sia.view());
    set_account(values, company_account_fields, account);
}

// Fills only the name and address. The party's bank and tax identifier come from elsewhere, and
// the callers set them separately.
void set_postal(BankValues& values, const BankFileAddress& postal) {
    values.set(PartyName, postal.name.view());
    values.set(PartyName2, postal.name_2.view());
    values.set(PartyAddress, postal.address.view());
    values.set(PartyPostcode, postal.postcode.view());
    values.set(PartyTown, postal.town.view());
    values.set(PartyProvince, postal.province.view());
}

void set_company(BankValues& values, const BankFileCompany& company) {
    values.set(CompanyName, company.name.view());
    values.set(CompanyAddress, company.address.view());
    values.set(CompanyTown, company.town.view());
    values.set(CompanyId, company.identifier());
}

void set_stamp(BankValues& values, BankFileStamp stamp) {
    values.set(CreationDate, stamp.day);
    values.set_time(CreationTime, stamp.time);
}

std::string_view currency_mark(const CollectionSender& sender) { return sender.euro ? "E" : "I"; }

/// Direct debits are always in euro cents; the plain receipts always in whole lire.
bool in_cents(CollectionFormat format, const CollectionSender& sender) {
    return format == CollectionFormat::DirectDebits || (format == CollectionFormat::CbiReceipts && sender.euro);
}

/// The half of the bill's pair that the format writes, in the coding it writes it.
struct FileAmount {
    // The leading colons are needed: plain Amount would find the BankField enumerator that using
    // enum brings into this namespace, not the type. The member is a reference into the bill, so
    // the bill must outlive the FileAmount.
    const ::Amount& amount;
    AmountCoding coding;
};

// Cents are read from the second half of the pair and whole units from the first. For direct
// debits the sender's euro flag changes nothing. collection_amount and collection_bill_records
// both choose through here, so a total summed from the former agrees with the amounts in the
// records.
FileAmount file_amount(CollectionFormat format, const CollectionSender& sender, const CollectionBill& bill) {
    if (in_cents(format, sender))
        return {bill.amount.second, AmountCoding::Cents};
    return {bill.amount.first, AmountCoding::Units};
}

// Direct debits come out as Cbi too, but their tables have no column that depends on the variant.
BankVariant variant_of(CollectionFormat format) {
    return format == CollectionFormat::PlainReceipts ? BankVariant::Plain : BankVariant::Cbi;
}

// The common start of header, bills and trailer, so that all three show the same sender and
// currency mark.
BankValues sender_values(const CollectionSender& sender) {
    BankValues values;
    set_company_account(values, sender.sia, sender.account);
    set_company(values, sender.company);
    values.set(CurrencyMark, currency_mark(sender));
    return values;
}

// The trimmed number, a hyphen and the date with slashes: invoice 123 of 5 March begins
// "123-05/03/".
std::string reference_of(const CollectionInvoice& invoice) {
    return std::string(invoice.number.trimmed()) + "-" + date_digits(invoice.date, "/");
}

// Overwrites and never inserts, so the area keeps its length. In an area of 90, a text placed at
// 40 has room for 50 characters and loses the rest; from the end onwards nothing is written.
void place(std::string& area, std::size_t at, std::string_view text) {
    if (at < area.size())
        area.replace(at, std::min(text.size(), area.size() - at), text.substr(0, area.size() - at));
}

} // namespace

ErrorCode fill_bank_record(std::span<const BankColumn> columns, const BankValues& values, std::string& record,
                           BankVariant variant) {
    // The record starts out blank and is handed over only when every column succeeded, so on an
    // error the caller's record keeps its earlier content. Position 1 stays blank, since the
    // tables begin at 2.
    std::string result(bank_record_length, ' ');
    for (const BankColumn& column : columns) {
        if (column.only != BankVariant::All && column.only != variant)
            continue;
        std::string cell;
        TRY(cell_of(column, values[column.field], cell));
        // Positions count from 1 and the string from 0. As many characters are replaced as the
        // cell holds, so the record keeps its length.
        result.replace(static_cast<std::size_t>(column.position - 1), cell.size(), cell);
    }
    record = std::move(result);
    return ok;
}

ErrorCode amount_in_file(const ::Amount& amount, AmountCoding coding, std::int64_t& result) {
    if (amount.is_negative())
        return msg::bank_file_negative_amount;
    // "-1234,50": all the decimals after whatever decimal point is current.
    const std::string full = DNToText(amount);
    std::string_view text = full;
    if (text.starts_with('-'))
        text.remove_prefix(1);
    const std::size_t point = std::min(text.find_first_not_of("0123456789"), text.size());
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point < text.size() ? text.substr(point + 1) : std::string_view();
    // Sixteen digits are the limit because the cents add two more: the largest result then has 18
    // digits, which std::int64_t still holds.
    if (whole.size() > 16)
        return msg::bank_file_amount_too_long;
    std::int64_t units = 0;
    for (const char digit : whole)
        units = units * 10 + (digit - '0');
    // Whole units drop the decimals without checking or rounding them: 1234,56 gives 1234.
    if (coding == AmountCoding::Units) {
        result = units;
        return ok;
    }
    // Decimals after the second are accepted only as zeros, so no fraction of a cent is lost
    // unnoticed: 1234,500 gives 123450, while 1234,505 is an error.
    if (fraction.size() > 2 && fraction.substr(2).find_first_not_of('0') != std::string_view::npos)
        return msg::bank_file_amount_decimals;
    // A missing decimal counts as zero, so 1234,5 is read as 5 tenths and no hundredths and gives
    // 123450.
    const int tenths = fraction.size() > 0 ? fraction[0] - '0' : 0;
    const int hundredths = fraction.size() > 1 ? fraction[1] - '0' : 0;
    result = units * 100 + tenths * 10 + hundredths;
    return ok;
}

std::string cbi_header(const Text<6>& sia, const Text<6>& abi, BankFileStamp stamp) {
    BankValues values;
    values.set(Sia, sia.view());
    values.set(CompanyAbi, abi.view());
    set_stamp(values, stamp);
    std::string record;
    (void)fill_bank_record(cbi_pc, values, record); // holds no number nor amount
    return record;
}

// Adds 8 to 12 records: six from the tables, one to five for the description and the closing one.
// The number of records in the trailer therefore has to be counted, not worked out from the number
// of transfers.
ErrorCode cbi_transfer_records(const CbiTransfer& transfer, std::int64_t number, std::vector<std::string>& records) {
    BankValues values;
    values.set(Sequence, number);
    values.set(Execution, transfer.execution);
    values.set(ValueDate, transfer.value_date);
    values.set(BankField::Amount, transfer.amount, AmountCoding::Cents);
    set_company_account(values, transfer.sia, transfer.company_account);
    set_company(values, transfer.company);
    set_account(values, party_account_fields, transfer.beneficiary_account);
    set_postal(values, transfer.beneficiary);
    values.set(PartyCode, transfer.supplier.view());
    values.set(PartyBank, transfer.beneficiary_bank.view());
    values.set(PartyId, transfer.beneficiary_tax_code.view());

    // The records gather in a list of their own, so an error halfway leaves no part of the
    // transfer in the caller's list.
    std::vector<std::string> made;
    for (const Table table :
         {Table(cbi_10), Table(cbi_16), Table(cbi_17), Table(cbi_20), Table(cbi_30), Table(address_40)})
        TRY(append(made, table, values));
    TRY(append_description(made, transfer.description, values));
    TRY(append(made, closing_70, values));
    records.insert(records.end(), made.begin(), made.end());
    return ok;
}

// The figures are written as given. The total has to be in cents like the amounts of the
// transfers, and a negative figure or one wider than its column is an error.
ErrorCode cbi_trailer(const Text<6>& sia, const Text<6>& abi, BankFileStamp stamp, std::int64_t transfers,
                      std::int64_t total, std::int64_t records, std::string& record) {
    BankValues values;
    values.set(Sia, sia.view());
    values.set(CompanyAbi, abi.view());
    set_stamp(values, stamp);
    values.set(Count, transfers);
    values.set(Total, total);
    values.set(Records, records);
    return fill_bank_record(cbi_ef, values, record);
}

ErrorCode collection_amount(CollectionFormat format, const CollectionSender& sender, const CollectionBill& bill,
                            std::int64_t& result) {
    const FileAmount written = file_amount(format, sender, bill);
    return amount_in_file(written.amount, written.coding, result);
}

std::string collection_header(CollectionFormat format, const CollectionSender& sender, BankFileStamp stamp) {
    BankValues values = sender_values(sender);
    set_stamp(values, stamp);
    std::string record;
    // The results can be dropped because neither table has a number or an amount, the only kinds
    // of column that can fail.
    if (format == CollectionFormat::DirectDebits)
        (void)fill_bank_record(debit_header, values, record);
    else
        (void)fill_bank_record(receipt_header, values, record, variant_of(format));
    return record;
}

std::string direct_debit_references(std::span<const CollectionInvoice> invoices) {
    std::string text;
    for (const CollectionInvoice& invoice : invoices)
        if (!invoice.number.is_blank())
            text += reference_of(invoice) + " ";
    // Each reference was added with a blank after it, and this takes off the last one. The cut at
    // 450 characters may fall inside a reference.
    text = std::string(without_padding(text));
    return text.substr(0, longest_description);
}

std::string receipt_references(const CollectionBill& bill, bool cbi_variant) {
    std::string area(description_length, ' ');
    const auto& invoices = bill.invoices;
    // With a traceability text only the first invoice is named, at offset 40. The description
    // starts at position 11, so that offset is position 51 of the record.
    if (cbi_variant && !bill.traceability.is_blank()) {
        place(area, 0, bill.traceability.view());
        if (!invoices[0].number.is_blank())
            place(area, second_reference_column, reference_of(invoices[0]));
        return area;
    }
    const std::string first = reference_of(invoices[0]);
    place(area, 0, first);
    // The second reference follows the first after two blanks and the third has a fixed place:
    // with references of 15 characters they start at 0, 17 and 40.
    if (!invoices[1].number.is_blank())
        place(area, first.size() + 2, reference_of(invoices[1]));
    if (!invoices[2].number.is_blank())
        place(area, second_reference_column, reference_of(invoices[2]));
    return area;
}

// Values are set for all formats alike, and the tables pick what they need: the debtor's account
// and CIN, for example, are read only by the direct debit tables, and the bank only by the
// receipts' record 40. A direct debit adds 6 to 10 records, a receipt always 7.
ErrorCode collection_bill_records(CollectionFormat format, const CollectionSender& sender, const CollectionBill& bill,
                                  std::int64_t number, std::vector<std::string>& records) {
    const BankVariant variant = variant_of(format);
    BankValues values = sender_values(sender);
    values.set(Sequence, number);
    values.set(DueDate, bill.due);
    const FileAmount written = file_amount(format, sender, bill);
    values.set(BankField::Amount, written.amount, written.coding);
    values.set(PartyCode, bill.customer.view());
    values.set(PartyAbi, bill.debtor_abi.view());
    values.set(PartyCab, bill.debtor_cab.view());
    values.set(PartyBank, bill.debtor_bank.view());
    values.set(PartyAccount, bill.account.view());
    values.set(PartyCin, bill.cin.view());
    // Plain receipts take the address from the main block, the other formats from the name block.
    // This has to come before the names are set below, because set_postal writes the names too.
    set_postal(values, format == CollectionFormat::PlainReceipts ? bill.main_block : bill.name_block);
    // The names always come from the block that the correspondence name chooses.
    values.set(PartyName, bill.name_block.name.view());
    values.set(PartyName2, bill.name_block.name_2.view());

    std::vector<std::string> made;
    if (format == CollectionFormat::DirectDebits) {
        for (const Table table : {Table(debit_10), Table(company_20), Table(debit_30), Table(debit_40)})
            TRY(append(made, table, values));
        const std::string references = direct_debit_references(bill.invoices);
        TRY(append_description(made, references, values));
        TRY(append(made, closing_70, values));
    } else {
        // A single character does not count as a VAT number, and the tax code is written in its
        // place.
        const bool has_vat_number = bill.vat_number.trimmed().size() >= 2;
        values.set(PartyId, has_vat_number ? bill.vat_number.view() : bill.tax_code.view());
        const std::string references = receipt_references(bill, variant == BankVariant::Cbi);
        values.set(Description, references);
        for (const Table table : {Table(receipt_14), Table(company_20), Table(receipt_30), Table(address_40),
                                  Table(receipt_50), Table(receipt_51), Table(receipt_70)})
            TRY(append(made, table, values, variant));
    }
    records.insert(records.end(), made.begin(), made.end());
    return ok;
}

// The total must be in the unit that collection_amount returns for the same format and sender,
// cents or whole units, because it is written here without conversion.
ErrorCode collection_trailer(CollectionFormat format, const CollectionSender& sender, BankFileStamp stamp,
                             std::int64_t bills, std::int64_t total, std::int64_t records, std::string& record) {
    BankValues values = sender_values(sender);
    set_stamp(values, stamp);
    values.set(Count, bills);
    values.set(Total, total);
    values.set(Records, records);
    return format == CollectionFormat::DirectDebits ? fill_bank_record(debit_ef, values, record)
                                                    : fill_bank_record(receipt_ef, values, record, variant_of(format));
}
