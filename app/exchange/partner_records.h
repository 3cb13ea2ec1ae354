// The records of the fixed-width files that go to trading partners: the inventory report and the product master of a
// discount class, and the invoice file of the customer edition. Each kind of record is a table of columns (position
// from 0, width, what fills it) read by one writer, so that the files are built and checked with no window and no
// database. A number that does not fit its column fails the record; it is never cut.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "records/core/tbut.h"
#include "records/warehouse/dbmg.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// How a column shows its value. Every column is exactly its width; the record is blank where no column stands.
enum class PartnerColumnKind : std::uint8_t {
    Fixed,   ///< the column's own text
    Text,    ///< from the left, blank-padded, cut to the width; control characters become blanks
    Figure,  ///< a text from the left that must fit whole: a number written as text
    Number,  ///< whole, right-aligned and zero-filled
    Decimal, ///< `decimals` of its width are decimals, without a point, zero-filled; rounded half up
    Amount,  ///< as the decimal text writes it (minus, digits, decimal comma), right-aligned and zero-filled
    Date,    ///< yyyymmdd
    Time,    ///< hhmm
};

enum class PartnerField : std::uint8_t {
    None,
    // The head of a message
    Sender,   ///< the GLN of the firm that sends the file
    Receiver, ///< the GLN of the partner that receives it, or its identifier
    ReceiverQualifier,
    Buyer,
    MessageNumber,
    Today,
    Now,
    // The firm
    CompanyName,
    CompanyAddress,
    CompanyTown,
    CompanyProvince,
    CompanyPostcode,
    CompanyVatNumber,
    DeliveryParty, ///< the code by which the partner knows the customer
    // An article's line
    LineNumber,
    Barcode,
    ArticleCode,
    AlternativeCode,
    DistributorCode,
    Description,
    MinimumOrder,
    MaximumStock,
    Price,
    ProducerName,
    VatRate,
    VatMark,
    Width,
    Height,
    Depth,
    Weight,
    CompanionMark,
    CompanionAmount,
    Count,
    // The invoice file
    CreditMark,   ///< "X", or a blank for a credit note
    CreditLetter, ///< "A", or "B" for a credit note
    DocumentDate,
    DocumentNumber, ///< the number, "/" and the suffix when there is one
    Total,
    Sign, ///< "-" for a credit note, else a blank
    GroupCode,
    SecondGroupCode,
    NoteNumber, ///< of the delivery note that the rows belong to
    NoteDate,
    GroupQuantity, ///< of the group, as decimal text
    Size_
};

struct PartnerColumn {
    int position; ///< from 0
    int width;
    PartnerColumnKind kind;
    PartnerField field = PartnerField::None;
    std::string_view fixed = {};
    int decimals = 0;
};

/// One value of a record. Only the member of the column's kind is read.
struct PartnerValue {
    std::string_view text;
    std::int64_t number = 0;
    ::Amount decimal;
    DayNumber day;
    TimeOfDay time = 0;
};

class PartnerValues {
public:
    PartnerValue& operator[](PartnerField field) { return values_[static_cast<std::size_t>(field)]; }
    const PartnerValue& operator[](PartnerField field) const { return values_[static_cast<std::size_t>(field)]; }

    void set(PartnerField field, std::string_view text) { (*this)[field].text = text; }
    void set(PartnerField field, std::int64_t number) { (*this)[field].number = number; }
    void set(PartnerField field, DecimalView value);
    void set(PartnerField field, DayNumber day) { (*this)[field].day = day; }
    void set_time(PartnerField field, TimeOfDay time) { (*this)[field].time = time; }

private:
    std::array<PartnerValue, static_cast<std::size_t>(PartnerField::Size_)> values_{};
};

/// The record of `length` characters that the columns make of the values. Fails with a message of
/// partner_files.res when a number does not fit its column or is negative where the column has no sign.
ErrorCode fill_partner_record(std::span<const PartnerColumn> columns, std::size_t length, const PartnerValues& values,
                              std::string& record);

// The inventory report and the product master

/// The firm's GLN location numbers, which the installation's settings give: the sender's, and the receiver's and
/// buyer's of the inventory report.
struct LocationNumbers {
    std::string sender;
    std::string receiver;
    std::string buyer;
};

/// Whether a location number is one: 13 digits.
bool is_location_number(std::string_view number);

/// When the file is made: its head and its date record repeat it.
struct PartnerStamp {
    DayNumber day;
    TimeOfDay time = 0;
};

/// BGM, NAS and NAB of the inventory report numbered `message`.
ErrorCode inventory_report_head(const LocationNumbers& locations, std::int64_t message, PartnerStamp stamp,
                                const TBUTRecord& company, std::vector<std::string>& records);
/// NAD and DTM: the customer as the partner knows it, and the day.
ErrorCode inventory_report_party(const Text<16>& delivery_party, PartnerStamp stamp, std::vector<std::string>& records);
/// The LIN record of an article at its price, numbered from 1.
ErrorCode inventory_report_line(std::int64_t line, const DBMGRecord& article, const ::Amount& price,
                                std::string& record);
/// CNT: the number of the class's rows.
ErrorCode inventory_report_count(std::int64_t rows, std::string& record);

/// BGM and NAS of the product master: `receiver` is the customer's identifier at the partner.
ErrorCode product_master_head(std::string_view sender, const Text<30>& receiver, std::int64_t message,
                              PartnerStamp stamp, const TBUTRecord& company, std::vector<std::string>& records);

/// What a product master's line needs beside its article.
struct ProductMasterLine {
    ::Amount price;
    std::string_view producer_name;
    Percent vat_rate;
    Text<4> vat_code;
    bool has_companion = false;
    ::Amount companion; ///< the first other component's price of the article's companion kit
};

/// The LIA record of an article.
ErrorCode product_master_line(const DBMGRecord& article, const ProductMasterLine& line, std::string& record);

/// The code that the VAT code gives the partner: A03 for NI17 and A03, A04, A05; blank for the others.
std::string_view product_master_vat_mark(const Text<4>& vat_code);

// The invoice file of the customer edition

struct InvoiceFileHead {
    bool credit_note = false;
    DayNumber date;
    std::int32_t number = 0;
    Text<2> suffix;
    ::Amount total; ///< in the second currency
};

/// A row of the document as the file reads it.
struct InvoiceFileRow {
    Text<16> article;
    Text<40> description;
    Text<30> reference;
    ::Quantity quantity;
    ::Amount net_unit_value; ///< in the second currency
};

/// The delivery note that a description row "DdT nr. 123 del 05/03/16" names for the rows after it: its number, and
/// its date as 20160305; both blank when the row is no such reference, the date blank when it names none.
struct DeliveryNoteReference {
    std::string number;
    std::string date;
};
/// Whether the row is a reference row, and which delivery note it names.
bool delivery_note_reference(const InvoiceFileRow& row, DeliveryNoteReference& reference);

/// The header record, then a record for each group of rows with the same two codes of their reference, in the order
/// of the codes; a group carries the delivery note of its last row. Amounts are rounded half up to
/// `amount_decimals`.
ErrorCode customer_invoice_records(const InvoiceFileHead& head, std::span<const InvoiceFileRow> rows,
                                   int amount_decimals, std::vector<std::string>& records);

/// "Tramelco_PZR_Fatture_125.txt".
std::string customer_invoice_file_name(std::int32_t number);

/// The location numbers as the program's configuration keeps them: blank where none is set.
LocationNumbers installation_location_numbers();
