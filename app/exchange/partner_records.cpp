/*
 * Lays out the records of three partner files: an inventory report, a product master and a
 * customer invoice file. The constant tables say where each column stands and which PartnerField
 * feeds it. The public functions fill a PartnerValues and pass it with a table to
 * fill_partner_record, which has cell_of render the columns and puts the cells into a line of
 * blanks. Values and layout meet only through the field, so one value can feed several columns and
 * several records. The invoice rows are first grouped by code and merged.
 */
#include "app/exchange/partner_records.h"

#include "app/exchange/flat_files.h"
#include "framework/runtime/text_format.h"
#include "records/rules/account_codes.h"
#include "resources/exchange/partner_files.h"

#include <algorithm>
#include <tuple>

namespace {

using enum PartnerField;
using Kind = PartnerColumnKind;

// The width comes from the text itself, so the two cannot disagree. cell_of returns such a cell
// without padding it.
constexpr PartnerColumn fixed(int position, std::string_view text) {
    return {position, static_cast<int>(text.size()), Kind::Fixed, None, text};
}
// Too long a text is cut at the width without an error, a shorter one is filled with blanks on the
// right. Use it for names and codes whose end may be lost.
constexpr PartnerColumn text(int position, int width, PartnerField field) {
    return {position, width, Kind::Text, field};
}
// For numbers that arrive as text. They stand at the left with blanks after them, as a text does,
// but one that is too long is an error, because a cut number would be a different number.
constexpr PartnerColumn figure(int position, int width, PartnerField field) {
    return {position, width, Kind::Figure, field};
}
// A whole number with leading zeros: 42 in six places is 000042. Negative values and those with
// too many digits are refused by put_int_zero_padded.
constexpr PartnerColumn number(int position, int width, PartnerField field) {
    return {position, width, Kind::Number, field};
}
/// `whole` digits before the decimals and `decimals` after them.
constexpr PartnerColumn decimal(int position, int whole, int decimals, PartnerField field) {
    // The width covers both parts and no decimal point is written: a price of 3.5 in decimal(209,
    // 12, 3, Price) is 000000000003500 and ends just before position 224. The decimals are stored
    // as well, since cell_of must split the width again.
    return {position, whole + decimals, Kind::Decimal, field, {}, decimals};
}
// Unlike a Decimal column this one keeps the decimal point of the number's text: 12.50 in 29
// places is 24 zeros followed by 12.50.
constexpr PartnerColumn amount(int position, int width, PartnerField field) {
    return {position, width, Kind::Amount, field};
}
constexpr PartnerColumn date(int position, PartnerField field) { return {position, 8, Kind::Date, field}; }
constexpr PartnerColumn time(int position) { return {position, 4, Kind::Time, Now}; }

constexpr std::string_view zeros_15 = "000000000000000";
/// What identifies a party by its GLN location number.
constexpr std::string_view gln = "14";

// The inventory report

constexpr std::size_t inventory_head_length = 171;
// Positions count from 0, as they are used directly as offsets into the record. The message number
// fills 115 to 149, so the date at 150 follows without a gap; places that no column covers, such
// as 162 to 170, stay blank.
constexpr PartnerColumn inventory_bgm[] = {fixed(0, "BGM"),
                                           text(3, 13, Sender),
                                           fixed(38, gln),
                                           text(56, 13, Receiver),
                                           fixed(91, gln),
                                           fixed(109, "INVRPF"),
                                           number(115, 35, MessageNumber),
                                           date(150, Today),
                                           time(158)};

// The last column ends at 233; the blanks up to this length belong to the record all the same.
constexpr std::size_t inventory_sender_length = 564;
constexpr PartnerColumn inventory_nas[] = {fixed(0, "NAS"),
                                           text(3, 13, Sender),
                                           fixed(20, gln),
                                           text(23, 40, CompanyName),
                                           text(93, 40, CompanyAddress),
                                           text(163, 35, CompanyTown),
                                           text(198, 2, CompanyProvince),
                                           text(207, 6, CompanyPostcode),
                                           fixed(216, "IT"),
                                           fixed(219, "IT"),
                                           text(221, 12, CompanyVatNumber)};

// Shared by the NAB and NAD records, whose columns cover only the first few places.
constexpr std::size_t party_length = 305;
constexpr PartnerColumn inventory_nab[] = {fixed(0, "NAB"), text(3, 13, Buyer), fixed(20, gln)};
constexpr PartnerColumn inventory_nad[] = {fixed(0, "NAD"), text(3, 16, DeliveryParty), fixed(20, "92")};

constexpr std::size_t date_length = 27;
constexpr PartnerColumn inventory_dtm[] = {fixed(0, "DTM"), date(15, Today)};

constexpr std::size_t inventory_line_length = 227;
// The barcode is set once in inventory_report_line and appears in three columns. The text at 152
// is a constant, so each line states the same quantity whatever the article. Moving a column means
// checking its neighbours: the description is cut at 35 so that it ends where that quantity
// begins.
constexpr PartnerColumn inventory_lin[] = {fixed(0, "LIN"),
                                           number(3, 6, LineNumber),
                                           text(9, 16, Barcode),
                                           fixed(44, "EN"),
                                           text(47, 16, Barcode),
                                           text(82, 16, Barcode),
                                           text(117, 35, Description), // of 40, up to the quantity
                                           fixed(152, "000000000001000"),
                                           fixed(167, "PCE"),
                                           fixed(170, zeros_15),
                                           fixed(185, "PCE"),
                                           fixed(188, zeros_15),
                                           fixed(206, "PCE"),
                                           decimal(209, 12, 3, Price),
                                           fixed(224, "EUR")};

constexpr std::size_t count_length = 18;
// The three columns fill the 18 characters exactly: 42 rows give CNT000000000042000.
constexpr PartnerColumn inventory_cnt[] = {fixed(0, "CNT"), number(3, 12, Count), fixed(15, "000")};

// The product master

constexpr std::size_t product_head_length = 174;
// Differs from the inventory head in the receiver: it may have 35 characters, and the qualifier
// right after it comes from a value, as product_master_head decides it for the receiver at hand.
constexpr PartnerColumn product_bgm[] = {fixed(0, "BGM"),
                                         text(3, 13, Sender),
                                         fixed(38, gln),
                                         text(56, 35, Receiver),
                                         text(91, 2, ReceiverQualifier),
                                         fixed(109, "ANPROD"),
                                         number(115, 35, MessageNumber),
                                         date(150, Today),
                                         time(158)};

constexpr std::size_t product_sender_length = 219;
constexpr PartnerColumn product_nas[] = {fixed(0, "NAS"),
                                         text(3, 13, Sender),
                                         fixed(20, gln),
                                         text(23, 40, CompanyName),
                                         text(93, 40, CompanyAddress),
                                         text(163, 35, CompanyTown),
                                         text(198, 2, CompanyProvince),
                                         text(207, 6, CompanyPostcode),
                                         fixed(216, "IT")};

constexpr std::size_t product_line_length = 630;
// AlternativeCode feeds two columns. The VAT rate has three whole and four decimal digits, so 22
// is written 0220000. MaximumStock has no decimals: it is rounded half up to a whole number, and
// one above 99999 is refused. The last column ends exactly at product_line_length, so a wider one
// would need a longer record too.
constexpr PartnerColumn product_lia[] = {fixed(0, "LIA"),
                                         text(3, 16, Barcode),
                                         fixed(38, "EN"),
                                         text(76, 16, ArticleCode),
                                         text(111, 16, AlternativeCode),
                                         text(146, 16, DistributorCode),
                                         text(201, 35, Description),
                                         decimal(281, 12, 3, MinimumOrder),
                                         fixed(296, "PCE"),
                                         decimal(299, 5, 0, MaximumStock),
                                         decimal(304, 12, 3, Price),
                                         fixed(319, "AAB"),
                                         fixed(322, "EUR"),
                                         fixed(325, "PCE"),
                                         fixed(368, "1"),
                                         text(370, 16, AlternativeCode),
                                         text(405, 35, ProducerName),
                                         decimal(440, 3, 4, VatRate),
                                         text(447, 3, VatMark),
                                         decimal(450, 12, 3, Width),
                                         decimal(465, 12, 3, Height),
                                         decimal(480, 12, 3, Depth),
                                         fixed(540, "CMT"),
                                         decimal(543, 5, 3, Weight),
                                         fixed(559, "KGM"),
                                         fixed(614, "N"),
                                         fixed(615, "0000000"),
                                         text(622, 1, CompanionMark),
                                         decimal(623, 4, 3, CompanionAmount)};

// The invoice file

constexpr std::size_t invoice_head_length = 519;
constexpr std::string_view invoice_title = "Fattura Tramelco-PZR";
// The amount ends at 108 and its sign has a column of its own at 109. The title stands in the
// record twice, from one constant, so that both places change together.
constexpr PartnerColumn invoice_head[] = {fixed(0, "1"),
                                          text(1, 1, CreditMark),
                                          fixed(2, "K"),
                                          text(3, 1, CreditLetter),
                                          date(4, DocumentDate),
                                          text(20, 16, DocumentNumber),
                                          fixed(36, "PZR"),
                                          fixed(50, "EUR"),
                                          amount(80, 29, Total),
                                          text(109, 1, Sign),
                                          fixed(110, "X"),
                                          fixed(145, invoice_title),
                                          fixed(230, "B"),
                                          fixed(365, "5"),
                                          fixed(469, invoice_title)};

constexpr std::size_t invoice_row_length = 241;
// DocumentNumber and Sign are the values already set for the head. Total is the same field as in
// the head too, but it is set anew for each group before its row is written.
constexpr PartnerColumn invoice_row[] = {
    fixed(0, "2"),           text(1, 16, DocumentNumber),   figure(17, 6, LineNumber),
    text(23, 10, GroupCode), text(33, 5, SecondGroupCode),  text(38, 10, NoteNumber),
    fixed(57, "I5"),         text(59, 8, NoteDate),         amount(74, 29, Total),
    text(103, 1, Sign),      figure(104, 17, GroupQuantity)};

/// Blanks in place of control characters, which would break the partner's reading of the record.
char printable(char character) {
    // Where char is signed, an accented Windows-1252 letter is negative and would pass for a
    // control character without this cast.
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F ? ' ' : character;
}

// Fills with zeros on the left and refuses a longer text, as a number that lost its first digits
// would still look like a valid one.
ErrorCode right_aligned(std::string_view text, int width, std::string& cell) {
    if (text.size() > static_cast<std::size_t>(width))
        return msg::exchange_number_too_wide;
    cell = std::string(static_cast<std::size_t>(width) - text.size(), '0') + std::string(text);
    return ok;
}

// Renders one value as its column asks. Text and Figure leave the switch to have control
// characters blanked and the width filled up; the other kinds return at once, as their cells are
// already complete. Only the member of the value that belongs to the kind is read, so a field must
// be set with the type that its column expects.
ErrorCode cell_of(const PartnerColumn& column, const PartnerValue& value, std::string& cell) {
    const auto width = static_cast<std::size_t>(column.width);
    switch (column.kind) {
        case Kind::Fixed: cell = column.fixed; return ok;
        case Kind::Text: cell = value.text.substr(0, width); break;
        case Kind::Figure:
            if (value.text.size() > width)
                return msg::exchange_number_too_wide;
            cell = value.text;
            break;
        case Kind::Number: return put_int_zero_padded(value.number, column.width, cell);
        case Kind::Decimal:
            // The sign argument 0 means that there is no place for a sign, so a negative price,
            // size or weight makes the whole record fail.
            return put_decimal_zero_padded(value.decimal, column.width - column.decimals, column.decimals, 0, cell);
        case Kind::Amount: return right_aligned(DNToText(value.decimal), column.width, cell);
        case Kind::Date: cell = format_date_yyyymmdd(value.day); return ok;
        case Kind::Time: cell = format_time_hhmm(value.time); return ok;
    }
    std::ranges::transform(cell, cell.begin(), printable);
    cell.resize(width, ' ');
    return ok;
}

// Adds a record only when it was filled without error. Records added before a failure stay in
// `records`, so a caller that gets an error holds an incomplete list.
ErrorCode append(std::vector<std::string>& records, std::span<const PartnerColumn> columns, std::size_t length,
                 const PartnerValues& values) {
    std::string record;
    TRY(fill_partner_record(columns, length, values, record));
    records.push_back(std::move(record));
    return ok;
}

// Date and time come from one stamp, so that the records built from it agree even when the export
// runs past midnight.
void set_stamp(PartnerValues& values, PartnerStamp stamp) {
    values.set(Today, stamp.day);
    values.set_time(Now, stamp.time);
}

void set_company(PartnerValues& values, const TBUTRecord& company) {
    values.set(CompanyName, company.name.view());
    values.set(CompanyAddress, company.address.view());
    values.set(CompanyTown, company.town.view());
    values.set(CompanyProvince, company.province.view());
    values.set(CompanyPostcode, company.postcode.view());
    values.set(CompanyVatNumber, company.vat_number.view());
}

// The invoice file's rows

/// A row record before the groups are merged: its codes, delivery note and figures.
struct InvoiceGroup {
    std::string group;
    std::string second_group;
    DeliveryNoteReference note;
    ::Quantity quantity;
    ::Amount amount;
};

constexpr std::string_view reference_prefix = "DdT nr. ";
// A longer number is cut to this length, which is also the width of the NoteNumber column.
constexpr std::size_t longest_note_number = 10;
/// The date begins five characters after the number: " del ".
constexpr std::size_t date_distance = 5;

/// Characters of a text from `start`, as many as there are up to `count`.
std::string part_of(std::string_view text, std::size_t start, std::size_t count) {
    // substr throws when the start lies past the end of the text, so a short text has to be caught
    // first and gives an empty part.
    return start < text.size() ? std::string(text.substr(start, count)) : std::string();
}

/// Net unit value times quantity, with every decimal of the product before it is rounded.
ErrorCode row_amount(const InvoiceFileRow& row, int decimals, ::Amount& amount) {
    Decimal<16> product = row.net_unit_value;
    // The scales add up to the decimals that the exact product can have, limited to what the
    // decimal type holds. Rounding twice could change the result: 1.01 times 0.49 is 0.4949, which
    // is 0.49 at two decimals, while a first rounding to 0.495 would lead to 0.50.
    const int exact = std::min(row.quantity.scale() + row.net_unit_value.scale(), max_decimal_scale);
    TRY(DNMultiply(exact, Rounding::HalfUp, row.quantity, product));
    TRY(DNRound(decimals, Rounding::HalfUp, product));
    return DNResize(product, amount);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// dd/mm/yy as 20yymmdd; empty for anything else.
std::string note_date(std::string_view text) {
    // The length is tested first, because the fixed places read after it must exist. 05/03/24
    // becomes 20240305.
    if (text.size() != 8 || !is_digit(text[0]) || !is_digit(text[1]) || !is_digit(text[3]) || !is_digit(text[4]) ||
        !is_digit(text[6]) || !is_digit(text[7]))
        return {};
    return "20" + std::string(text.substr(6, 2)) + std::string(text.substr(3, 2)) + std::string(text.substr(0, 2));
}

// Adds quantity and amount of `from` to `into` without rounding: the sum keeps the larger of the
// two scales, so 1.5 and 2.25 make 3.75. The codes and the note of `into` stay as they are.
ErrorCode add_group(const InvoiceGroup& from, InvoiceGroup& into) {
    TRY(DNAdd(ScaleRule::Larger, Rounding::None, from.quantity, into.quantity));
    return DNAdd(ScaleRule::Larger, Rounding::None, from.amount, into.amount);
}

} // namespace

void PartnerValues::set(PartnerField field, DecimalView value) {
    PartnerValue& slot = (*this)[field];
    slot.decimal = ::Amount();
    // A value too large for the column's field fails there; one too large for an Amount is its largest.
    if (DNResize(value, slot.decimal).failed())
        DNSetMaximum(slot.decimal);
}

ErrorCode fill_partner_record(std::span<const PartnerColumn> columns, std::size_t length, const PartnerValues& values,
                              std::string& record) {
    std::string filled(length, ' ');
    for (const PartnerColumn& column : columns) {
        std::string cell;
        TRY(cell_of(column, values[column.field], cell));
        // A cell replaces as many characters as it has, so the record keeps its length. This
        // relies on the table: a column that passed `length` would make the record longer. Where
        // columns overlap, the later one in the table would win.
        filled.replace(static_cast<std::size_t>(column.position), cell.size(), cell);
    }
    // The caller's record changes only when every column could be rendered.
    record = std::move(filled);
    return ok;
}

// Tests the form only: thirteen characters, each a digit. The check digit is not calculated.
bool is_location_number(std::string_view number) {
    return number.size() == 13 && std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; });
}

// Adds the BGM, NAS and NAB records in that order, all from one set of values. The buyer is used
// by the last of them alone.
ErrorCode inventory_report_head(const LocationNumbers& locations, std::int64_t message, PartnerStamp stamp,
                                const TBUTRecord& company, std::vector<std::string>& records) {
    PartnerValues values;
    values.set(Sender, locations.sender);
    values.set(Receiver, locations.receiver);
    values.set(Buyer, locations.buyer);
    values.set(MessageNumber, message);
    set_stamp(values, stamp);
    set_company(values, company);
    TRY(append(records, inventory_bgm, inventory_head_length, values));
    TRY(append(records, inventory_nas, inventory_sender_length, values));
    return append(records, inventory_nab, party_length, values);
}

// Adds the NAD record of one delivery party and, right after it, the DTM record with the day of
// the stamp. The time is set too, but neither record has a column for it.
ErrorCode inventory_report_party(const Text<16>& delivery_party, PartnerStamp stamp,
                                 std::vector<std::string>& records) {
    PartnerValues values;
    values.set(DeliveryParty, delivery_party.view());
    set_stamp(values, stamp);
    TRY(append(records, inventory_nad, party_length, values));
    return append(records, inventory_dtm, date_length, values);
}

ErrorCode inventory_report_line(std::int64_t line, const DBMGRecord& article, const ::Amount& price,
                                std::string& record) {
    PartnerValues values;
    values.set(LineNumber, line);
    values.set(Barcode, article.barcode.view());
    values.set(Description, article.description.view());
    values.set(Price, price);
    return fill_partner_record(inventory_lin, inventory_line_length, values, record);
}

// The count is written as given, not worked out here, so the caller must count the rows it wrote.
// A negative one is refused.
ErrorCode inventory_report_count(std::int64_t rows, std::string& record) {
    PartnerValues values;
    values.set(Count, rows);
    return fill_partner_record(inventory_cnt, count_length, values, record);
}

ErrorCode product_master_head(std::string_view sender, const Text<30>& receiver, std::int64_t message,
                              PartnerStamp stamp, const TBUTRecord& company, std::vector<std::string>& records) {
    PartnerValues values;
    values.set(Sender, sender);
    values.set(Receiver, receiver.view());
    // A receiver known by its GLN has 13 characters; any other identifier is mutually agreed.
    values.set(ReceiverQualifier, receiver.trimmed().size() == 13 ? gln : std::string_view("ZZ"));
    values.set(MessageNumber, message);
    set_stamp(values, stamp);
    set_company(values, company);
    TRY(append(records, product_bgm, product_head_length, values));
    return append(records, product_nas, product_sender_length, values);
}

// NI17 shares its mark with A03. Any other code gives an empty text, which the VatMark column
// turns into three blanks.
std::string_view product_master_vat_mark(const Text<4>& vat_code) {
    if (vat_code == "NI17" || vat_code == "A03")
        return "A03";
    if (vat_code == "A04")
        return "A04";
    if (vat_code == "A05")
        return "A05";
    return {};
}

ErrorCode product_master_line(const DBMGRecord& article, const ProductMasterLine& line, std::string& record) {
    PartnerValues values;
    values.set(Barcode, article.barcode.view());
    values.set(ArticleCode, article.code.view());
    values.set(AlternativeCode, article.alternative_code.view());
    values.set(DistributorCode, article.distributor_code.view());
    values.set(Description, article.description.view());
    values.set(MinimumOrder, article.minimum_order);
    values.set(MaximumStock, article.maximum_stock);
    values.set(Price, line.price);
    values.set(ProducerName, line.producer_name);
    values.set(VatRate, line.vat_rate);
    values.set(VatMark, product_master_vat_mark(line.vat_code));
    values.set(Width, article.width);
    values.set(Height, article.height);
    values.set(Depth, article.depth);
    values.set(Weight, article.weight);
    // The mark and the amount have to agree: without a companion the mark is N and line.companion
    // is ignored, whatever it holds.
    values.set(CompanionMark, line.has_companion ? std::string_view("Y") : std::string_view("N"));
    values.set(CompanionAmount, line.has_companion ? line.companion : ::Amount());
    return fill_partner_record(product_lia, product_line_length, values, record);
}

// Tells a row that names a delivery note from a row of goods. On false `reference` is untouched,
// and customer_invoice_records depends on that to carry the last note over the goods rows that
// follow it.
bool delivery_note_reference(const InvoiceFileRow& row, DeliveryNoteReference& reference) {
    const std::string_view description = row.description.trimmed();
    if (!row.article.view().starts_with('#') || !description.starts_with(reference_prefix))
        return false;
    const std::string_view rest = description.substr(reference_prefix.size());
    const std::size_t blank = rest.find(' ');
    // For "DdT nr. 123/A del 05/03/24" the rest is "123/A del 05/03/24" with its first blank at 5:
    // the number is 123/A, and the date is read from place 10. Without a blank, npos loses against
    // the limit and up to ten characters are taken. The date starts out empty, so that of an
    // earlier note cannot remain.
    reference = {std::string(rest.substr(0, std::min(blank, longest_note_number))), {}};
    // Only a number that ends at a blank is followed by " del " and a date dd/mm/yy.
    if (blank != std::string_view::npos)
        reference.date = note_date(part_of(rest, blank + date_distance, 8));
    return true;
}

ErrorCode customer_invoice_records(const InvoiceFileHead& head, std::span<const InvoiceFileRow> rows,
                                   int amount_decimals, std::vector<std::string>& records) {
    const std::string number = format_doc_number(16, head.number, head.suffix);
    const std::string_view sign = head.credit_note ? "-" : " ";
    // One set of values serves the head and the rows, so whatever the rows do not set again keeps
    // what the head was given.
    PartnerValues values;
    values.set(CreditMark, head.credit_note ? std::string_view(" ") : std::string_view("X"));
    values.set(CreditLetter, head.credit_note ? std::string_view("B") : std::string_view("A"));
    values.set(DocumentDate, head.date);
    values.set(DocumentNumber, number);
    values.set(Total, head.total);
    values.set(Sign, sign);
    TRY(append(records, invoice_head, invoice_head_length, values));

    std::vector<InvoiceGroup> groups;
    DeliveryNoteReference last_note;
    // Relies on the order of the document: a note row applies to the goods rows after it, until
    // the next note row replaces it. Note rows themselves produce no record.
    for (const InvoiceFileRow& row : rows) {
        if (delivery_note_reference(row, last_note))
            continue;
        if (row.quantity.is_zero())
            continue;
        // The codes are cut from fixed places of the reference: characters 4 to 13 and 20 to 24,
        // counted from 0. A reference of 20 characters or fewer has an empty second code, and such
        // rows form a group among themselves.
        InvoiceGroup group{.group = part_of(row.reference.view(), 4, 10),
                           .second_group = part_of(row.reference.view(), 20, 5),
                           .quantity = row.quantity};
        // A note counts only with both number and date; otherwise the group leaves the two columns
        // blank rather than filling one of them.
        if (!last_note.number.empty() && !last_note.date.empty())
            group.note = last_note;
        // Rounded row by row, before the merge. Two rows of 0.005 at two decimals therefore make
        // 0.02, not 0.01, and a group's total is the sum of its rounded rows.
        TRY(row_amount(row, amount_decimals, group.amount));
        groups.push_back(std::move(group));
    }
    // Stable, so that a group carries the delivery note of its last row in the document.
    std::ranges::stable_sort(groups, [](const InvoiceGroup& a, const InvoiceGroup& b) {
        return std::tie(a.group, a.second_group) < std::tie(b.group, b.second_group);
    });

    // Counts the records written rather than the rows read, so the line numbers run from 1 without
    // gaps after merging.
    std::int64_t written = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Equal codes are neighbours after the sort, so each group is added to the one after it
        // until the codes change. Quantities 2, 3 and 5 of one code become 2, 5 and 10, and only
        // the 10 is written. Testing i + 1 first keeps the last group from reading past the end.
        if (i + 1 < groups.size() && groups[i].group == groups[i + 1].group &&
            groups[i].second_group == groups[i + 1].second_group) {
            TRY(add_group(groups[i], groups[i + 1]));
            continue;
        }
        const InvoiceGroup& group = groups[i];
        const std::string line = std::to_string(++written);
        // The quantity keeps the decimal point of its text and, being a Figure, stands at the left
        // of its 17 places. One with more characters ends the export with an error.
        const std::string quantity = DNToText(group.quantity);
        values.set(LineNumber, std::string_view(line));
        values.set(GroupCode, group.group);
        values.set(SecondGroupCode, group.second_group);
        values.set(NoteNumber, group.note.number);
        values.set(NoteDate, group.note.date);
        values.set(Total, group.amount);
        values.set(GroupQuantity, std::string_view(quantity));
        TRY(append(records, invoice_row, invoice_row_length, values));
    }
    return ok;
}

// The number is written without leading zeros, unlike in make_counter_file_name, so names of
// different length do not sort by number.
std::string customer_invoice_file_name(std::int32_t number) { return TXFormat("Tramelco_PZR_Fatture_%d.txt", number); }
