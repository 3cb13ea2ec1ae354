// The records of the VAT models' telematic file, from the company and the returns: each record a table of columns.
#include "app/fiscal/telematic/vat_model_file.h"

#include <array>
#include <utility>
#include <vector>

namespace {

using Kind = TelematicKind;
using Columns = std::vector<TelematicColumn>;

// Positions count from zero, so the record's letter stands at 0 and a field of width w at position
// p is followed by one at p + w. The helpers from here to amount() only fix the kind, and for
// dates and flags the width, to keep the tables below readable.
constexpr TelematicColumn fixed(int position, std::string_view text) { return fixed_column(position, text); }
constexpr TelematicColumn text(int position, int width, std::string_view field) {
    return {position, width, Kind::Text, field};
}
constexpr TelematicColumn upper(int position, int width, std::string_view field) {
    return {position, width, Kind::Upper, field};
}
constexpr TelematicColumn number(int position, int width, std::string_view field) {
    return {position, width, Kind::Number, field};
}
constexpr TelematicColumn digits(int position, int width, std::string_view field) {
    return {position, width, Kind::Digits, field};
}
constexpr TelematicColumn left_digits(int position, int width, std::string_view field) {
    return {position, width, Kind::LeftDigits, field};
}
constexpr TelematicColumn date(int position, std::string_view field) { return {position, 8, Kind::Date, field}; }
constexpr TelematicColumn flag(int position, std::string_view field) { return {position, 1, Kind::Flag, field}; }
constexpr TelematicColumn amount(int position, int width, std::string_view field) {
    return {position, width, Kind::Amount, field};
}

// Record A of the declaration: the company as a natural person or as any other, then the fixed zeros.

constexpr TelematicColumn declaration_header[] = {fixed(0, "A"),        fixed(15, "IVP01"), text(20, 2, "TFOR"),
                                                  text(22, 16, "UTCF"), date(83, "UTDN"),   fixed(434, "00000"),
                                                  fixed(516, "00000"),  fixed(521, "000"),  fixed(524, "000")};

// The fields run from 38 to 214 with one hole, 83 to 90, where the birth date of
// declaration_header falls: 82 + 1 = 83 and 83 + 8 = 91. Moving either table means checking the
// other.
constexpr TelematicColumn natural_person_company[] = {
    text(38, 24, "UTCG"), text(62, 20, "UTNM"),  text(82, 1, "UTSE"),
    text(91, 40, "UTCN"), text(131, 2, "UTPN"),  text(133, 40, "UTLO"),
    text(173, 2, "UTPR"), text(175, 35, "UTIN"), left_digits(210, 5, "UTCC")};

// Starts at 215, where the natural person's block ends, so the two blocks never share a position.
// The town, province, address and postcode have the same codes as in that block but other
// positions, which lets header_record set them once for both.
constexpr TelematicColumn other_company[] = {text(215, 40, "UTRS"), text(275, 40, "UTLO"), text(315, 2, "UTPR"),
                                             text(317, 35, "UTIN"), left_digits(352, 5, "UTCC")};

// Nothing of the company appears here: the tax code, CFIS, comes from the options.
constexpr TelematicColumn communication_header[] = {fixed(0, "A"),        fixed(15, "IVC10"), text(20, 2, "TFOR"),
                                                    text(22, 16, "CFIS"), fixed(521, "0000"), fixed(525, "0000")};

// Records B: what both kinds begin with, then each kind's own.

constexpr TelematicColumn return_opening[] = {fixed(0, "B"), text(1, 16, "DP01"), text(53, 20, "NUMI"),
                                              text(73, 11, "Produttore"), flag(89, "DP02")};

// The hole from 247 to 444 belongs to the amounts that add_amount_columns puts in: DP70 ends at
// 236 + 11 = 247, and eighteen amounts of 11 take 198 characters, up to DP55 at 445.
constexpr TelematicColumn communication_return[] = {
    upper(90, 60, "DP05"), upper(150, 24, "DP06"), upper(174, 20, "DP07"), number(194, 4, "DP09"),
    text(198, 11, "DP08"), text(209, 6, "DP67"),   flag(215, "DP68"),      flag(216, "DP17"),
    flag(217, "DP69"),     text(218, 16, "DP57"),  fixed(234, "0"),        number(235, 1, "DP56"),
    text(236, 11, "DP70"), flag(445, "DP55"),      text(446, 16, "DP58"),  digits(462, 5, "DP59"),
    flag(467, "DP61"),     flag(468, "DP62"),      date(469, "DP60"),      flag(477, "DP63")};

// The hole from 242 to 553 is for the amounts: twenty-four of 13 characters take 312, and 242 +
// 312 = 554, where DP42 begins. The refund DP52 and the credit DP54 stand outside that run, so
// they have columns of their own here.
constexpr TelematicColumn declaration_return[] = {fixed(90, "00000000000000000"),
                                                  fixed(107, "000000"),
                                                  text(113, 60, "DP05"),
                                                  text(173, 24, "DP06"),
                                                  text(197, 20, "DP07"),
                                                  text(217, 11, "DP08"),
                                                  number(228, 4, "DP09"),
                                                  number(232, 2, "DP10"),
                                                  number(234, 1, "DP11"),
                                                  text(235, 2, "DP12"),
                                                  flag(237, "DP13"),
                                                  flag(238, "DP14"),
                                                  flag(239, "DP15"),
                                                  flag(240, "DP16"),
                                                  flag(241, "DP17"),
                                                  text(554, 1, "DP42"),
                                                  date(555, "DP43"),
                                                  text(563, 5, "DP44"),
                                                  text(568, 5, "DP45"),
                                                  flag(573, "DP46"),
                                                  flag(574, "DP47"),
                                                  flag(575, "DP48"),
                                                  flag(576, "DP49"),
                                                  flag(577, "DP50"),
                                                  flag(578, "DP51"),
                                                  amount(579, 13, "DP52"),
                                                  text(592, 1, "DP53"),
                                                  amount(593, 13, "DP54"),
                                                  flag(606, "DP55"),
                                                  fixed(607, "0"),
                                                  number(608, 1, "DP56"),
                                                  text(609, 16, "DP57"),
                                                  text(625, 16, "DP58"),
                                                  digits(641, 5, "DP59"),
                                                  date(646, "DP60"),
                                                  flag(654, "DP61"),
                                                  flag(655, "DP62"),
                                                  flag(656, "DP63"),
                                                  text(657, 16, "DP64"),
                                                  flag(673, "DP65"),
                                                  flag(674, "DP66")};

// The count has nine digits and takes in the B records alone, neither the header nor the trailer.
constexpr TelematicColumn trailer[] = {fixed(0, "Z"), number(15, 9, "Modelli")};

// Ties a column's code to the member that holds its value. The same table builds the columns and
// sets the values, so an amount added to it gets both; its place in the table decides its position
// in the record.
struct AmountField {
    std::string_view code;
    Amount TBDPRecord::*member;
};

/// The communication's eighteen amounts of 11 characters from position 247, in the order of its boxes.
constexpr AmountField communication_amounts[] = {
    {"DP18", &TBDPRecord::sales},
    {"DP71", &TBDPRecord::non_taxable_sales},
    {"DP72", &TBDPRecord::exempt_sales},
    {"DP19", &TBDPRecord::eu_sales},
    {"DP30", &TBDPRecord::vat_unpaid},
    {"DP20", &TBDPRecord::purchases},
    {"DP73", &TBDPRecord::non_taxable_purchases},
    {"DP74", &TBDPRecord::exempt_purchases},
    {"DP21", &TBDPRecord::eu_purchases},
    {"DP31", &TBDPRecord::vat_overpaid},
    {"DP22", &TBDPRecord::gold_taxable},
    {"DP23", &TBDPRecord::gold_vat},
    {"DP75", &TBDPRecord::scrap_taxable},
    {"DP76", &TBDPRecord::scrap_vat},
    {"DP24", &TBDPRecord::vat_payable},
    {"DP25", &TBDPRecord::vat_deducted},
    {"DP26", &TBDPRecord::period_debit},
    {"DP27", &TBDPRecord::period_credit},
};

/// The declaration's twenty-four amounts of 13 characters from position 242, DP18 to DP41.
constexpr AmountField declaration_amounts[] = {
    {"DP18", &TBDPRecord::sales},
    {"DP19", &TBDPRecord::eu_sales},
    {"DP20", &TBDPRecord::purchases},
    {"DP21", &TBDPRecord::eu_purchases},
    {"DP22", &TBDPRecord::gold_taxable},
    {"DP23", &TBDPRecord::gold_vat},
    {"DP24", &TBDPRecord::vat_payable},
    {"DP25", &TBDPRecord::vat_deducted},
    {"DP26", &TBDPRecord::period_debit},
    {"DP27", &TBDPRecord::period_credit},
    {"DP28", &TBDPRecord::variations_debit},
    {"DP29", &TBDPRecord::variations_credit},
    {"DP30", &TBDPRecord::vat_unpaid},
    {"DP31", &TBDPRecord::vat_overpaid},
    {"DP32", &TBDPRecord::previous_debit},
    {"DP33", &TBDPRecord::previous_credit},
    {"DP34", &TBDPRecord::offsettable_credit},
    {"DP35", &TBDPRecord::total_due},
    {"DP36", &TBDPRecord::total_credit},
    {"DP37", &TBDPRecord::special_credits},
    {"DP38", &TBDPRecord::quarterly_interest},
    {"DP39", &TBDPRecord::advance_paid},
    {"DP40", &TBDPRecord::amount_to_pay},
    {"DP41", &TBDPRecord::amount_paid},
};

// Only the value is tied to the code here: unlike the amounts, the flags are scattered, so their
// positions are in the column tables.
struct FlagField {
    std::string_view code;
    Stored<YesNo> TBDPRecord::*member;
};

// Serves both kinds of return. Every DP code that a flag column above uses must have its entry
// here, since return_values sets flags from this table only; DP13, for one, has a column in the
// declaration alone.
constexpr FlagField flags[] = {
    {"DP02", &TBDPRecord::needs_confirmation},
    {"DP13", &TBDPRecord::has_earlier_variations},
    {"DP14", &TBDPRecord::is_correction},
    {"DP15", &TBDPRecord::is_supplement},
    {"DP16", &TBDPRecord::is_of_group},
    {"DP17", &TBDPRecord::is_of_group_member},
    {"DP46", &TBDPRecord::is_unpaid},
    {"DP47", &TBDPRecord::is_subcontractor},
    {"DP48", &TBDPRecord::settles_quarterly},
    {"DP49", &TBDPRecord::refund_for_average_rate},
    {"DP50", &TBDPRecord::refund_for_non_taxable},
    {"DP51", &TBDPRecord::refund_for_assets},
    {"DP55", &TBDPRecord::is_signed},
    {"DP61", &TBDPRecord::is_prepared_by_taxpayer},
    {"DP62", &TBDPRecord::is_prepared_by_sender},
    {"DP63", &TBDPRecord::is_signed_by_intermediary},
    {"DP65", &TBDPRecord::is_certified},
    {"DP66", &TBDPRecord::is_signed_by_certifier},
    {"DP68", &TBDPRecord::has_separate_accounts},
    {"DP69", &TBDPRecord::has_exceptional_events},
};

// Copies the columns into a vector of its own, so the result can be extended, as return_record
// does with the amounts, without touching the constant tables.
Columns joined(std::initializer_list<std::span<const TelematicColumn>> tables) {
    Columns columns;
    for (const auto table : tables)
        columns.insert(columns.end(), table.begin(), table.end());
    return columns;
}

/// The amounts one after the other from `position`, each `width` characters.
void add_amount_columns(Columns& columns, std::span<const AmountField> fields, int position, int width) {
    // For the communication the positions go 247, 258, 269 and on to 434; for the declaration 242,
    // 255, 268 and on to 541. A change of width or of the number of fields moves the end of the
    // run, which must still meet the next fixed column.
    for (const AmountField& field : fields) {
        columns.push_back(amount(position, width, field.code));
        position += width;
    }
}

// The two characters go to TFOR at position 20, in the headers of both kinds.
std::string_view supplier_type(const VatModelFileOptions& options) { return options.by_intermediary ? "10" : "01"; }

// Any stored value other than Yes counts as a company that is not a natural person, and so selects
// the other_company block.
bool is_natural_person(const TBUTRecord& company) { return company.is_natural_person.get() == YesNo::Yes; }

// Fills the values first and then picks the columns: one table for the communication, or the
// common declaration columns joined with the block that suits the company.
ErrorCode header_record(const VatModelFileOptions& options, const TBUTRecord& company, std::string& record,
                        TelematicFault& fault) {
    TelematicValues values;
    values.set_text("TFOR", supplier_type(options));
    // The communication returns here, before any field of the company is read, so `company`
    // matters to declarations only.
    if (options.kind == VatModelFileKind::Communication) {
        values.set_text("CFIS", options.supplier_tax_code.view());
        return fill_telematic_record(communication_header, values, "A", record, fault);
    }
    // These five are wanted whichever block follows. UTLO, for example, lands at 133 for a natural
    // person and at 275 for any other company.
    values.set_text("UTCF", company.tax_code.view());
    values.set_text("UTLO", company.town.view());
    values.set_text("UTPR", company.province.view());
    values.set_text("UTIN", company.address.view());
    values.set_text("UTCC", company.postcode.view());
    // Only the name is peculiar to this block. The birth date's column is still among the
    // declaration's common ones, but no value is set for it on this path.
    if (!is_natural_person(company)) {
        values.set_text("UTRS", company.name.view());
        return fill_telematic_record(joined({declaration_header, other_company}), values, "A", record, fault);
    }
    values.set_text("UTCG", company.surname.view());
    values.set_text("UTNM", company.first_name.view());
    // Whatever is not Female is written as "M", so a sex that was never filled in would come out
    // as "M" too.
    values.set_text("UTSE", company.sex.get() == Sex::Female ? "F" : "M");
    values.set_date("UTDN", company.birth_date);
    values.set_text("UTCN", company.birthplace.view());
    values.set_text("UTPN", company.birth_province.view());
    return fill_telematic_record(joined({declaration_header, natural_person_company}), values, "A", record, fault);
}

/// "1" for a return in lire, or paid or refunded in lire, as the records mark a currency.
std::string_view currency_mark(ReturnCurrency currency, std::string_view lire, std::string_view euro) {
    // Any currency that is not lire takes the second mark. The caller gives both marks because the
    // fields differ: two characters for DP12, one for DP42 and DP53.
    return currency == ReturnCurrency::Lire ? lire : euro;
}

// Sets the values of both kinds without sorting them: the columns that return_record chooses
// decide which are written. Only the list of amounts and the way they are written depend on the
// kind.
TelematicValues return_values(const VatModelFileOptions& options, const TBDPRecord& model) {
    const bool communication = options.kind == VatModelFileKind::Communication;
    // One way of writing holds for all the amounts of a return, so that the boxes of a record are
    // rounded alike or not at all.
    const AmountWriting writing = communication ? AmountWriting::HalfUp : AmountWriting::Stored;
    TelematicValues values;
    values.set_text("DP01", model.tax_code.view());
    values.set_text("NUMI", std::to_string(model.head.number.get()));
    values.set_text("Produttore", options.producer);
    for (const FlagField& field : flags)
        values.set_flag(field.code, (model.*field.member).get() == YesNo::Yes);
    // The two tables have different lengths, eighteen and twenty-four, and hence different types;
    // the conditional needs both made into spans to have one type to yield. A code found in both
    // tables, such as DP30, names the same member in each.
    for (const AmountField& field : communication ? std::span<const AmountField>(communication_amounts)
                                                  : std::span<const AmountField>(declaration_amounts))
        values.set_amount(field.code, model.*field.member, writing);
    // The refund and the credit to offset are in neither amount table because their columns stand
    // alone, at 579 and 593 of the declaration.
    values.set_amount("DP52", model.refund, writing);
    values.set_amount("DP54", model.credit_to_offset, writing);
    values.set_text("DP05", model.name.view());
    values.set_text("DP06", model.surname.view());
    values.set_text("DP07", model.first_name.view());
    values.set_text("DP08", model.vat_number.view());
    values.set_number("DP09", model.year.get());
    values.set_number("DP10", model.month.get());
    values.set_number("DP11", model.quarter.get());
    // DP12 takes two characters, "01" for lire and "10" otherwise, while the payment and the
    // refund below use "0" and "1". The three currencies are stored separately and may differ
    // within one return.
    values.set_text("DP12", currency_mark(model.currency.get(), "01", "10"));
    values.set_text("DP42", currency_mark(model.payment_currency.get(), "0", "1"));
    values.set_date("DP43", model.payment_date);
    values.set_text("DP44", model.payment_bank.view());
    values.set_text("DP45", model.payment_branch.view());
    values.set_text("DP53", currency_mark(model.refund_currency.get(), "0", "1"));
    // The office goes as the number behind its enumerator, into a column one character wide in
    // both kinds, so renumbering the enumerators would change what the file says.
    values.set_number("DP56", static_cast<std::int64_t>(model.signer_office.get()));
    values.set_text("DP57", model.signer_tax_code.view());
    values.set_text("DP58", model.intermediary_tax_code.view());
    values.set_text("DP59", model.assistance_centre.view());
    values.set_date("DP60", model.filed_on);
    values.set_text("DP64", model.certifier_tax_code.view());
    values.set_text("DP67", model.activity_code.view());
    // A blank declaring company is written as eleven zeros, the full width of the DP70 column,
    // rather than left as an empty text.
    values.set_text("DP70", model.declaring_company.is_blank() ? std::string_view("00000000000")
                                                               : model.declaring_company.view());
    return values;
}

// Joins the opening, the kind's own columns and its run of amounts, then fills them from
// return_values. The starts and widths passed here must agree with the holes left in the column
// tables.
ErrorCode return_record(const VatModelFileOptions& options, const TBDPRecord& model, std::string& record,
                        TelematicFault& fault) {
    Columns columns;
    if (options.kind == VatModelFileKind::Communication) {
        columns = joined({return_opening, communication_return});
        add_amount_columns(columns, communication_amounts, 247, 11);
    } else {
        columns = joined({return_opening, declaration_return});
        add_amount_columns(columns, declaration_amounts, 242, 13);
    }
    // The record's name carries the return's number, as in "B 12" for return 12, so that one B
    // record can be told from another; the header and the trailer are plain "A" and "Z".
    const std::string name = "B " + std::to_string(model.head.number.get());
    return fill_telematic_record(columns, return_values(options, model), name, record, fault);
}

} // namespace

bool vat_model_file_takes(VatModelFileKind kind, const TBDPRecord& model) {
    const bool yearly = model.kind.get() == VatReturnKind::Yearly;
    // The two kinds split the returns between them: each return is taken by exactly one, and a
    // return kind added later would fall to the declaration.
    return kind == VatModelFileKind::Communication ? yearly : !yearly;
}

ErrorCode vat_model_file_records(const VatModelFileOptions& options, const TBUTRecord& company,
                                 std::span<const TBDPRecord> models, std::vector<std::string>& records,
                                 TelematicFault& fault) {
    // The first element is kept for the header, which is made last. Working in a local vector
    // leaves the caller's `records` as it was if any step fails.
    std::vector<std::string> made(1);
    for (const TBDPRecord& model : models) {
        if (!vat_model_file_takes(options.kind, model))
            continue;
        // The reference from emplace_back is used only during this call, before the vector can
        // grow again and move its elements. A return that fails ends the whole job: no partial set
        // of records comes out.
        TRY(return_record(options, model, made.emplace_back(), fault));
    }
    // The header's slot is not a return: with three returns taken, `made` holds four elements and
    // the count is 3.
    const auto returns = static_cast<std::int64_t>(made.size() - 1);
    // Tested before the header is made, so a choice with no returns is reported as empty even if
    // the company's own data would not fit.
    if (returns == 0)
        return msg::vat_model_file_empty;
    // front() is asked for only now, since a reference taken before the loop could have been left
    // dangling by the vector's growth.
    TRY(header_record(options, company, made.front(), fault));
    TelematicValues count;
    count.set_number("Modelli", returns);
    TRY(fill_telematic_record(trailer, count, "Z", made.emplace_back(), fault));
    // The caller's vector changes only here, once header, returns and trailer are all made;
    // whatever it held before is replaced.
    records = std::move(made);
    return ok;
}
