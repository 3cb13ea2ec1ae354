// The records of the banks' interbank files: credit transfers to suppliers, and the bank receipts (RiBa) and direct
// debits (RID) that the company collects. Every record is 120 characters; each kind of record is a table of columns
// that one writer fills from plain values, so that the files are built and checked with no window and no database.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t bank_record_length = 120;

/// How a column shows its value. Every column is exactly its width; a value that does not fit a number or an amount
/// column stops the file rather than being cut.
enum class BankColumnKind : std::uint8_t {
    Fixed,  ///< the column's own text
    Text,   ///< from the left, blank-padded, cut to the width; control characters become blanks
    Code,   ///< without its trailing blanks, right-aligned and zero-filled (the SIA code)
    Number, ///< decimal, right-aligned and zero-filled
    Date,   ///< ddmmyy; "000000" for no date
    Time,   ///< hhmmss
    Amount, ///< whole cents or whole units, as the value says, right-aligned and zero-filled
};

/// The values that the columns of the three files take.
enum class BankField : std::uint8_t {
    None,
    Sequence, ///< the transfer's or the bill's number in the file, from 1
    Sia,      ///< of the company bank
    CreationDate,
    CreationTime,
    CurrencyMark, ///< "E" for the euro, "I" for the lira
    // The company's account and the branch that keeps it
    CompanyAbi,
    CompanyCab,
    CompanyAccount,
    CompanyCountry,
    CompanyCheckDigits,
    CompanyCin,
    // The company's own data
    CompanyName,
    CompanyAddress,
    CompanyTown,
    CompanyId, ///< the VAT number, or the tax code of a company that has none
    // The supplier paid or the customer charged, its account and its branch
    PartyCode,
    PartyAbi,
    PartyCab,
    PartyAccount,
    PartyCountry,
    PartyCheckDigits,
    PartyCin,
    PartyBank, ///< the branch's description
    PartyName,
    PartyName2,
    PartyAddress,
    PartyPostcode,
    PartyTown,
    PartyProvince,
    PartyId, ///< the tax code, or what stands in its place in the record
    // The operation
    Execution,
    ValueDate,
    DueDate,
    Amount,
    Description, ///< 90 characters of the description or the references
    // The trailer
    Count, ///< transfers or bills
    Total,
    Records,
    Size_
};

/// Which variant of a file a column belongs to.
enum class BankVariant : std::uint8_t { All, Cbi, Plain };

struct BankColumn {
    int position; ///< from 1
    int width;
    BankColumnKind kind;
    BankField field = BankField::None;
    std::string_view fixed = {};
    BankVariant only = BankVariant::All;
};

enum class AmountCoding : std::uint8_t { Cents, Units };

/// One value of a record. Only the member of the column's kind is read.
struct BankValue {
    std::string_view text;
    std::int64_t number = 0;
    DayNumber day;
    TimeOfDay time = 0;
    ::Amount amount;
    AmountCoding coding = AmountCoding::Cents;
};

class BankValues {
public:
    BankValue& operator[](BankField field) { return values_[static_cast<std::size_t>(field)]; }
    const BankValue& operator[](BankField field) const { return values_[static_cast<std::size_t>(field)]; }

    void set(BankField field, std::string_view text) { (*this)[field].text = text; }
    void set(BankField field, std::int64_t number) { (*this)[field].number = number; }
    void set(BankField field, DayNumber day) { (*this)[field].day = day; }
    void set_time(BankField field, TimeOfDay time) { (*this)[field].time = time; }
    void set(BankField field, const ::Amount& amount, AmountCoding coding) {
        (*this)[field].amount = amount;
        (*this)[field].coding = coding;
    }

private:
    std::array<BankValue, static_cast<std::size_t>(BankField::Size_)> values_{};
};

/// The record of 120 characters that the columns make of the values; the columns of the other variant are left
/// blank. Fails with a message of bank_files.res when a number or an amount does not fit, an amount is negative or
/// has more than two significant decimals.
ErrorCode fill_bank_record(std::span<const BankColumn> columns, const BankValues& values, std::string& record,
                           BankVariant variant = BankVariant::All);

/// The whole cents or units of an amount, the digits that its column shows. Fewer than two decimals are scaled to
/// cents; a whole-units coding keeps the integer part.
ErrorCode amount_in_file(const ::Amount& amount, AmountCoding coding, std::int64_t& result);

/// A branch and an account at it, as the records give them.
struct BankAccountData {
    Text<6> abi;
    Text<6> cab;
    Text<2> country;
    Text<2> check_digits;
    Text<1> cin;
    Text<20> account;
};

/// Name and address of a supplier or a customer: the correspondence block when it has a correspondence name.
struct BankFileAddress {
    Text<40> name;
    Text<40> name_2;
    Text<40> address;
    Text<6> postcode;
    Text<40> town;
    Text<2> province;
};

struct BankFileCompany {
    Text<40> name;
    Text<40> address;
    Text<40> town;
    Text<12> vat_number;
    Text<16> tax_code;

    /// The VAT number, or the tax code when there is none.
    std::string_view identifier() const { return vat_number.is_blank() ? tax_code.view() : vat_number.view(); }
};

/// The day and time at which a file is made, which its header and its trailer repeat.
struct BankFileStamp {
    DayNumber day;
    TimeOfDay time = 0;
};

// Credit transfers ("Bonifici"): a header PC, for each transfer the records 10, 16, 17, 20, 30, 40, then 50 or up
// to five 60, then 70, and a trailer EF. The records follow each other with no line ends.

struct CbiTransfer {
    ::Amount amount; ///< in euro
    Text<6> supplier;
    std::string description;
    DayNumber execution;
    DayNumber value_date;
    BankAccountData beneficiary_account;
    Text<40> beneficiary_bank;
    BankFileAddress beneficiary;
    Text<16> beneficiary_tax_code;
    Text<6> sia;
    BankAccountData company_account;
    BankFileCompany company;
};

std::string cbi_header(const Text<6>& sia, const Text<6>& abi, BankFileStamp stamp);
/// Appends the transfer's records, numbered `number`.
ErrorCode cbi_transfer_records(const CbiTransfer& transfer, std::int64_t number, std::vector<std::string>& records);
/// `records` counts the header and the trailer; the total is in cents.
ErrorCode cbi_trailer(const Text<6>& sia, const Text<6>& abi, BankFileStamp stamp, std::int64_t transfers,
                      std::int64_t total, std::int64_t records, std::string& record);

// Bank receipts (RiBa): a header IB (the CBI variant) or RB (the plain one), seven records for each bill (14, 20, 30,
// 40, 50, 51, 70) and a trailer EF. Direct debits (RID): a header IR, for each bill the records 10, 20, 30, 40, then
// 50 or up to five 60, then 70, and a trailer EF.

enum class CollectionFormat { CbiReceipts, PlainReceipts, DirectDebits };

struct CollectionInvoice {
    Text<10> number;
    DayNumber date;
};

/// What the company bank and the company give every record of a file.
struct CollectionSender {
    Text<6> sia;
    BankAccountData account; ///< the company bank's number and its branch's ABI and CAB
    BankFileCompany company;
    bool euro = true; ///< the currency of the year worked in; gives the mark and the amounts' coding
};

struct CollectionBill {
    DayNumber due;
    AmountPair amount;
    Text<6> customer;
    Text<6> debtor_abi;
    Text<6> debtor_cab;
    Text<40> debtor_bank;
    BankFileAddress name_block; ///< the lines and address of the correspondence block, or of the main one
    BankFileAddress main_block; ///< the main block, which the plain receipts always take
    Text<12> vat_number;
    Text<16> tax_code;
    Text<20> account; ///< the customer's account, which a direct debit charges
    Text<1> cin;
    std::array<CollectionInvoice, 30> invoices{};
    Text<40> traceability;
};

/// The amount that the format writes: the euro in cents, or the lira in whole units.
ErrorCode collection_amount(CollectionFormat format, const CollectionSender& sender, const CollectionBill& bill,
                            std::int64_t& result);

std::string collection_header(CollectionFormat format, const CollectionSender& sender, BankFileStamp stamp);
/// Appends the bill's records, numbered `number`.
ErrorCode collection_bill_records(CollectionFormat format, const CollectionSender& sender, const CollectionBill& bill,
                                  std::int64_t number, std::vector<std::string>& records);
/// `records` counts the header and the trailer; the total is in the file's coding.
ErrorCode collection_trailer(CollectionFormat format, const CollectionSender& sender, BankFileStamp stamp,
                             std::int64_t bills, std::int64_t total, std::int64_t records, std::string& record);

/// The debt references of a direct debit: each invoice that has a number as "number-dd/mm/yy ", the trailing blanks
/// dropped, at most 450 characters.
std::string direct_debit_references(std::span<const CollectionInvoice> invoices);
/// The references of a bank receipt's record 50, positions 11 to 100: the traceability reference when there is one
/// (CBI variant only), otherwise the first three invoices.
std::string receipt_references(const CollectionBill& bill, bool cbi_variant);
