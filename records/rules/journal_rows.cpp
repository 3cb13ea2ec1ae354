#include "records/rules/journal_rows.h"

#include "records/rules/account_codes.h"
#include "records/rules/causals.h"
#include "records/rules/percentages.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <span>

namespace {

Text<10> side_code(const Text<10>& code) { return code.is_blank() ? Text<10>(unused_side) : code; }

/// A total that does not fit is the entry's fault, not the program's.
ErrorCode add_to(Amount& total, const Amount& amount) {
    return DNAdd(ScaleRule::Larger, Rounding::Cut, amount, total).failed() ? msg::amount_overflow : ok;
}

ErrorCode sum_of(const Amount& a, const Amount& b, Amount& sum) {
    sum = a;
    return add_to(sum, b);
}

ErrorCode difference_of(const Amount& a, const Amount& b, Amount& difference) {
    difference = a;
    return DNSubtract(ScaleRule::Larger, Rounding::Cut, b, difference).failed() ? msg::amount_overflow : ok;
}

template <class... Amounts>
bool are_well_formed(const Amounts&... amounts) {
    return (is_well_formed(amounts) && ...);
}

bool instalments_are_well_formed(std::span<const InstalmentEntry> instalments) {
    return std::ranges::all_of(instalments,
                               [](const InstalmentEntry& instalment) { return is_well_formed(instalment.amount); });
}

DBRNRow make_row(const Text<10>& debit, const Amount& debit_amount, const Text<10>& credit,
                 const Amount& credit_amount) {
    DBRNRow row{};
    row.debit = side_code(debit);
    row.credit = side_code(credit);
    row.debit_amount = debit_amount;
    row.credit_amount = credit_amount;
    return row;
}

void negate_amounts(DBRNRow& row) {
    for (Amount* amount : {&row.debit_amount, &row.credit_amount, &row.taxable, &row.vat, &row.currency_debit,
                           &row.currency_credit, &row.currency_taxable})
        *amount = -*amount;
}

bool is_credit_note(const EntryTables& tables) { return tables.causal && is_credit_causal_type(tables.causal->type); }

Amount unsigned_amount(const EntryTables& tables, const Amount& amount) {
    return is_credit_note(tables) ? -amount : amount;
}

// The head fields that each layout shares with the stored head, listed once for both ways: `each(stored, typed)`
// is called for every pair.

struct CommonHead {
    template <class Stored, class Typed, class Each>
    static void fields(Stored& head, Typed& typed, Each each) {
        each(head.head, typed.head);
        each(head.type, typed.type);
        each(head.date, typed.date);
        each(head.causal, typed.causal);
        each(head.document_ref, typed.document_ref);
    }
};

/// Type 1.
struct GeneralHead {
    template <class Stored, class Typed, class Each>
    static void fields(Stored& head, Typed& typed, Each each) {
        CommonHead::fields(head, typed, each);
        each(head.document_number, typed.document_number);
        each(head.document_date, typed.document_date);
        each(head.agent, typed.agent);
        each(head.payment_state, typed.payment_state);
        each(head.vat_handling, typed.vat_handling);
        each(head.deferred_vat, typed.deferred_vat);
        each(head.vat, typed.vat);
        each(head.traceability, typed.traceability);
    }
};

/// Types 2 and 3.
struct DocumentHead {
    template <class Stored, class Typed, class Each>
    static void fields(Stored& head, Typed& typed, Each each) {
        CommonHead::fields(head, typed, each);
        each(head.document_number, typed.document_number);
        each(head.document_date, typed.document_date);
        each(head.vat_register, typed.vat_register);
        each(head.protocol, typed.protocol);
        each(head.payment_term, typed.payment_term);
        each(head.collection_causal, typed.collection_causal);
        each(head.agent, typed.agent);
        each(head.payment_state, typed.payment_state);
        each(head.vat_handling, typed.vat_handling);
        each(head.services, typed.services);
        each(head.instalments, typed.instalments);
        each(head.variation_note, typed.variation_note);
        each(head.traceability, typed.traceability);
        each(head.deferred_vat, typed.deferred_vat);
        each(head.foreign_supplier, typed.foreign_supplier);
        each(head.currency, typed.currency);
    }
};

/// Types 4 and 5.
struct TakingsHead {
    template <class Stored, class Typed, class Each>
    static void fields(Stored& head, Typed& typed, Each each) {
        CommonHead::fields(head, typed, each);
        each(head.vat_register, typed.vat_register);
        each(head.protocol, typed.protocol);
        each(head.collection_causal, typed.collection_causal);
    }
};

template <class Head, class Typed>
void copy_head(const Typed& typed, DBPNRecord& head) {
    Head::fields(head, typed, [](auto& to, const auto& from) { to = from; });
    head.flags = typed.flags;
}

/// The flags that the books set do not come back to the layout.
template <class Head, class Typed>
void copy_head(const DBPNRecord& head, Typed& typed) {
    Head::fields(head, typed, [](const auto& from, auto& to) { to = from; });
    typed.flags = head.flags.get() & ~entry_flags_set_by_books;
}

/// ER_PARAM for an entry that is not of its layout's type or holds a malformed amount.
template <class Typed>
ErrorCode check_layout(EntryType type, const Typed& typed) {
    return typed.record.type == type && has_well_formed_amounts(typed) ? ok : ER_PARAM;
}

// Types 2 to 4 share one shape: a first row on the party or the cash, a VAT row for each typed row, a last row on
// the VAT account.

struct VatLine {
    Text<10> account;
    Amount taxable;
    Amount vat;
    Text<4> vat_code;
    Text<24> description;
    Amount currency_taxable;
};

struct VatDocument {
    EntryType type;
    Text<10> party;     ///< P; for takings the customer who stands for the cash
    Text<12> open_item; ///< of the party's rows
    bool has_currency = false;
    std::vector<VatLine> lines;
};

/// Everything the rows need, summed over the typed rows.
struct VatTotals {
    Amount taxable;
    Amount vat;
    Amount deductible; ///< Σ(V−N)
    Amount taken_back; ///< R: the VAT that the integration entry charges instead of P
    Amount gross;      ///< Σ(T+V)
    Amount currency_taxable;
};

const TBAIRecord* find_code(const EntryTables& tables, const Text<4>& code, std::optional<TBAIRecord>& holder) {
    holder = code.is_blank() || !tables.vat_code ? std::nullopt : tables.vat_code(code);
    return holder ? &*holder : nullptr;
}

/// What the causal and the type decide about the rows of a VAT document.
struct VatDocumentShape {
    const TBCCRecord* causal = nullptr;
    EntryFixedAccounts fixed;
    Text<10> cash; ///< of takings: the account that they name, or the company's
    bool is_sale = false;
    bool is_split = false;
    bool is_takings = false;
    bool has_party_in_vat_rows = false; ///< the rows name the party both ways: it is charged the taxable only
};

ErrorCode shape_of(const EntryTables& tables, const VatDocument& document, VatDocumentShape& shape) {
    if (!tables.causal || !causal_fits_entry(document.type, tables.causal->type))
        return msg::causal_does_not_fit_form;
    const TBCCRecord& causal = *tables.causal;
    const VatHandling handling = causal.vat_handling;
    shape.causal = &causal;
    shape.is_sale = is_sales_causal(causal);
    shape.fixed = entry_fixed_accounts(document.type, causal, tables.fixed);
    shape.is_split = document.type == EntryType::VatDocument && handling == VatHandling::SplitPayment;
    shape.is_takings = document.type == EntryType::Takings;
    shape.cash = shape.is_takings && !document.party.is_blank() ? document.party : shape.fixed.cash;
    const bool is_eu_purchase = !shape.is_sale && document.type == EntryType::EuDocument;
    const bool is_integrated = !shape.is_sale && document.type == EntryType::VatDocument && makes_integration(handling);
    shape.has_party_in_vat_rows = shape.is_split || is_eu_purchase;

    const EntryFixedAccounts& fixed = shape.fixed;
    if (fixed.vat.is_blank() || (shape.is_split && fixed.split.is_blank()) ||
        ((is_eu_purchase || is_integrated) && fixed.integral.is_blank()) || (shape.is_takings && shape.cash.is_blank()))
        return msg::fixed_account_missing;
    return ok;
}

/// A row left empty in the window is no row of the document.
bool is_empty(const VatLine& line) {
    return line.account.is_blank() && line.taxable.is_zero() && line.vat.is_zero() && line.vat_code.is_blank() &&
           line.description.is_blank();
}

/// Adds the VAT row of a typed row, and its amounts to the totals.
ErrorCode add_vat_row(const EntryTables& tables, const VatDocumentShape& shape, const VatDocument& document,
                      const VatLine& line, VatTotals& totals, std::vector<DBRNRow>& rows) {
    const bool is_sale = shape.is_sale;
    const bool has_party = shape.has_party_in_vat_rows;
    std::optional<TBAIRecord> holder;
    const TBAIRecord* code = find_code(tables, line.vat_code, holder);
    const Amount non_deductible = is_sale ? Amount{} : calc_vat_amount(tables.rules, code, line.vat);
    Amount cost, deductible, gross;
    TRY(sum_of(line.taxable, non_deductible, cost));
    TRY(difference_of(line.vat, non_deductible, deductible));
    TRY(sum_of(line.taxable, line.vat, gross));
    TRY(add_to(totals.taxable, line.taxable));
    TRY(add_to(totals.vat, line.vat));
    TRY(add_to(totals.deductible, deductible));
    TRY(add_to(totals.gross, gross));
    TRY(add_to(totals.currency_taxable, line.currency_taxable));
    // A split payment's VAT goes to its own account; any other VAT that the party is not charged is taken back.
    if (!shape.is_split && !is_vat_charged_to_party(document.type, *shape.causal, code))
        TRY(add_to(totals.taken_back, line.vat));

    DBRNRow row;
    if (is_sale)
        row = make_row(shape.is_split ? document.party : Text<10>(), shape.is_split ? line.taxable : Amount{},
                       line.account, line.taxable);
    else
        row =
            make_row(line.account, cost, has_party ? document.party : Text<10>(), has_party ? line.taxable : Amount{});
    row.vat_code = line.vat_code;
    row.description = line.description;
    row.taxable = line.taxable;
    row.vat = line.vat;
    row.flags = rows.empty() ? EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow : EntryRowFlags::VatRow;
    if (has_party)
        row.open_item = document.open_item;
    if (document.has_currency) {
        row.currency_taxable = line.currency_taxable;
        (is_sale ? row.currency_credit : row.currency_debit) = line.currency_taxable;
        if (has_party)
            (is_sale ? row.currency_debit : row.currency_credit) = line.currency_taxable;
    }
    rows.push_back(row);
    return ok;
}

/// The first row, on the party or the cash: charged the gross less the VAT taken back.
ErrorCode party_row(const VatDocumentShape& shape, const VatDocument& document, const VatTotals& totals,
                    DBRNRow& first) {
    Amount charged;
    TRY(difference_of(totals.gross, totals.taken_back, charged));
    first = shape.is_takings ? make_row(shape.cash, charged, {}, {})
            : shape.is_sale  ? make_row(document.party, charged, {}, {})
                             : make_row({}, {}, document.party, charged);
    first.taxable = totals.taxable;
    TRY(difference_of(charged, totals.taxable, first.vat));
    if (!shape.is_takings)
        first.open_item = document.open_item;
    if (document.has_currency && !shape.is_takings) {
        first.currency_taxable = totals.currency_taxable;
        (shape.is_sale ? first.currency_debit : first.currency_credit) = totals.currency_taxable;
    }
    return ok;
}

/// The last row, on the VAT account; none when it moves nothing.
std::optional<DBRNRow> vat_account_row(const VatDocumentShape& shape, const VatTotals& totals) {
    const EntryFixedAccounts& fixed = shape.fixed;
    DBRNRow last;
    if (shape.is_sale)
        last = shape.is_split ? make_row(fixed.split, totals.vat, fixed.vat, totals.vat)
                              : make_row({}, {}, fixed.vat, totals.vat);
    else if (shape.is_split)
        last = make_row(fixed.vat, totals.deductible, fixed.split, totals.vat);
    else
        last = make_row(fixed.vat, totals.deductible, totals.taken_back.is_zero() ? Text<10>() : fixed.integral,
                        totals.taken_back);
    last.flags = EntryRowFlags::SkipsVatTotals;
    // All the VAT taken back, or none deductible: the side that moves nothing is not used.
    if (last.debit_amount.is_zero())
        last.debit = unused_side;
    if (last.credit_amount.is_zero())
        last.credit = unused_side;
    if (last.debit_amount.is_zero() && last.credit_amount.is_zero())
        return std::nullopt;
    return last;
}

ErrorCode shape_vat_document(const EntryTables& tables, const VatDocument& document, StoredEntry& stored) {
    VatDocumentShape shape;
    TRY(shape_of(tables, document, shape));
    VatTotals totals;
    std::vector<DBRNRow> vat_rows;
    for (const VatLine& line : document.lines)
        if (!is_empty(line))
            TRY(add_vat_row(tables, shape, document, line, totals, vat_rows));

    stored.rows.clear();
    if (!shape.has_party_in_vat_rows) {
        DBRNRow first;
        TRY(party_row(shape, document, totals, first));
        stored.rows.push_back(first);
    }
    std::ranges::copy(vat_rows, std::back_inserter(stored.rows));
    if (const std::optional<DBRNRow> last = vat_account_row(shape, totals))
        stored.rows.push_back(*last);

    // Only a customer or supplier is the entry's party; takings may name their own cash account instead.
    const Text<6> party_code(is_party_code(document.party.trimmed()) ? document.party.trimmed() : "");
    for (DBRNRow& row : stored.rows)
        row.party = party_code;
    stored.record.taxable = totals.taxable;
    stored.record.vat = totals.vat;
    if (is_credit_causal_type(shape.causal->type)) {
        for (DBRNRow& row : stored.rows)
            negate_amounts(row);
        stored.record.taxable = -stored.record.taxable;
        stored.record.vat = -stored.record.vat;
    }
    return ok;
}

/// Types 2 and 3; only an EU document has rows in a currency.
template <class Typed>
ErrorCode shape_document(const EntryTables& tables, EntryType type, const Typed& typed, StoredEntry& stored) {
    using Row = typename decltype(Typed::rows)::value_type;
    constexpr bool has_currency_rows = requires(const Row& row) { row.currency_taxable; };
    TRY(check_layout(type, typed));
    stored = {};
    copy_head<DocumentHead>(typed.record, stored.record);
    VatDocument document{type, typed.record.party, typed.record.open_item,
                         has_currency_rows && !typed.record.currency.is_blank()};
    for (const Row& row : typed.rows) {
        VatLine& line = document.lines.emplace_back();
        line = {row.counter_account, row.taxable, row.vat, row.vat_code, row.description, {}};
        if constexpr (has_currency_rows)
            line.currency_taxable = row.currency_taxable;
    }
    return shape_vat_document(tables, document, stored);
}

/// The typed rows are the VAT rows, with their account on the side that the party is not charged on.
VatDocument read_vat_document(const EntryTables& tables, const StoredEntry& stored) {
    const bool is_sale =
        tables.causal ? is_sales_causal(*tables.causal) : has(stored.record.flags.get(), EntryFlags::SalesSide);
    VatDocument document{stored.record.type};
    document.has_currency = !stored.record.currency.is_blank();
    if (!stored.rows.empty())
        document.party = stored.rows.front().party.trimmed();
    for (const DBRNRow& row : stored.rows) {
        const bool names_party =
            !document.party.is_blank() && (row.debit == document.party || row.credit == document.party);
        if (names_party && document.open_item.is_blank())
            document.open_item = row.open_item;
        if (!has(row.flags.get(), EntryRowFlags::VatRow))
            continue;
        VatLine& line = document.lines.emplace_back();
        line.account = is_sale ? row.credit : row.debit;
        line.taxable = unsigned_amount(tables, row.taxable);
        line.vat = unsigned_amount(tables, row.vat);
        line.vat_code = row.vat_code;
        line.description = row.description;
        if (document.has_currency)
            line.currency_taxable = unsigned_amount(tables, row.currency_taxable);
    }
    return document;
}

/// Types 2 and 3: the totals come back without the sign of a credit note.
template <class Typed>
ErrorCode read_document(const EntryTables& tables, const StoredEntry& stored, Typed& typed) {
    using Row = typename decltype(Typed::rows)::value_type;
    constexpr bool has_currency_rows = requires(Row & row) { row.currency_taxable; };
    typed = {};
    copy_head<DocumentHead>(stored.record, typed.record);
    const VatDocument document = read_vat_document(tables, stored);
    typed.record.party = document.party;
    typed.record.open_item = document.open_item;
    for (const VatLine& line : document.lines) {
        Row& row = typed.rows.emplace_back();
        row.counter_account = line.account;
        row.taxable = line.taxable;
        row.vat_code = line.vat_code;
        row.vat = line.vat;
        row.description = line.description;
        if constexpr (has_currency_rows) {
            row.currency_taxable = line.currency_taxable;
            TRY(add_to(typed.record.currency_taxable, line.currency_taxable));
        }
    }
    if constexpr (has_currency_rows)
        typed.record.currency_total = typed.record.currency_taxable;
    typed.record.taxable = unsigned_amount(tables, stored.record.taxable);
    typed.record.vat = unsigned_amount(tables, stored.record.vat);
    return sum_of(typed.record.taxable, typed.record.vat, typed.record.document_total);
}

/// A customer or supplier of a general row: the credit side's when both have one.
Text<6> party_of_row(const DBRNRow& row) {
    if (is_party_code(row.credit.trimmed()))
        return Text<6>(row.credit.trimmed());
    if (is_party_code(row.debit.trimmed()))
        return Text<6>(row.debit.trimmed());
    return {};
}

} // namespace

bool is_well_formed(const Amount& amount) {
    return (bytes_of(amount)[0] & ~(DecimalView::sign_bit | DecimalView::scale_bits)) == 0;
}

Text<12> open_item_reference(const Text<2>& year, const Text<10>& document) {
    return Text<12>(std::string(year.view()) + std::string(document.view()));
}

OpenItemReference split_open_item_reference(const Text<12>& reference) {
    const std::string_view text = reference.view();
    return {Text<2>(text.substr(0, Text<2>::size())), Text<10>(text.substr(Text<2>::size()))};
}

bool is_well_formed(const AmountPair& pair) { return is_well_formed(pair.first) && is_well_formed(pair.second); }

// Well-formed amounts

bool has_well_formed_amounts(const TypedGeneralEntry& entry) {
    return are_well_formed(entry.record.vat) && std::ranges::all_of(entry.rows, [](const GeneralEntryRow& row) {
               return are_well_formed(row.debit_amount, row.credit_amount);
           });
}

bool has_well_formed_amounts(const TypedVatEntry& entry) {
    return std::ranges::all_of(entry.rows,
                               [](const VatEntryRow& row) { return are_well_formed(row.taxable, row.vat); }) &&
           instalments_are_well_formed(entry.record.instalments);
}

bool has_well_formed_amounts(const TypedEuEntry& entry) {
    return std::ranges::all_of(
               entry.rows,
               [](const EuEntryRow& row) { return are_well_formed(row.taxable, row.vat, row.currency_taxable); }) &&
           instalments_are_well_formed(entry.record.instalments);
}

bool has_well_formed_amounts(const TypedTakingsEntry& entry) {
    return std::ranges::all_of(entry.rows, [](const TakingsEntryRow& row) { return are_well_formed(row.gross); });
}

bool has_well_formed_amounts(const TypedDailyTakingsEntry& entry) {
    return are_well_formed(entry.record.takings_total);
}

bool has_well_formed_amounts(const StoredEntry& entry) {
    return are_well_formed(entry.record.taxable, entry.record.vat) &&
           instalments_are_well_formed(entry.record.instalments) &&
           std::ranges::all_of(entry.rows, [](const DBRNRow& row) {
               return are_well_formed(row.debit_amount, row.credit_amount, row.taxable, row.vat, row.currency_debit,
                                      row.currency_credit, row.currency_taxable);
           });
}

// Typed to stored

ErrorCode shape_entry(const EntryTables&, const TypedGeneralEntry& typed, StoredEntry& stored) {
    TRY(check_layout(EntryType::General, typed));
    stored = {};
    copy_head<GeneralHead>(typed.record, stored.record);
    for (const GeneralEntryRow& typed_row : typed.rows) {
        const bool is_empty = typed_row.debit.is_blank() && typed_row.credit.is_blank() &&
                              typed_row.debit_amount.is_zero() && typed_row.credit_amount.is_zero() &&
                              typed_row.description.is_blank() && typed_row.open_item.is_blank();
        if (is_empty)
            continue;
        DBRNRow row = make_row(typed_row.debit, typed_row.debit_amount, typed_row.credit, typed_row.credit_amount);
        row.open_item = typed_row.open_item;
        row.description = typed_row.description;
        row.party = party_of_row(row);
        stored.rows.push_back(row);
    }
    return ok;
}

ErrorCode shape_entry(const EntryTables& tables, const TypedVatEntry& typed, StoredEntry& stored) {
    return shape_document(tables, EntryType::VatDocument, typed, stored);
}

ErrorCode shape_entry(const EntryTables& tables, const TypedEuEntry& typed, StoredEntry& stored) {
    return shape_document(tables, EntryType::EuDocument, typed, stored);
}

ErrorCode shape_entry(const EntryTables& tables, const TypedTakingsEntry& typed, StoredEntry& stored) {
    TRY(check_layout(EntryType::Takings, typed));
    stored = {};
    copy_head<TakingsHead>(typed.record, stored.record);
    VatDocument document{EntryType::Takings, typed.record.party};
    const AccountCurrency currency = tables.rules.currency_of(tables.rules.selected_year);
    for (const TakingsEntryRow& row : typed.rows) {
        std::optional<TBAIRecord> holder;
        const TBAIRecord* code = find_code(tables, row.vat_code, holder);
        const Amount vat = code ? calc_included_percent(tables.rules, code->rate, row.gross, currency) : Amount{};
        Amount taxable;
        TRY(difference_of(row.gross, vat, taxable));
        document.lines.push_back({row.counter_account, taxable, vat, row.vat_code, row.description, {}});
    }
    return shape_vat_document(tables, document, stored);
}

ErrorCode shape_entry(const EntryTables& tables, const TypedDailyTakingsEntry& typed, StoredEntry& stored) {
    TRY(check_layout(EntryType::DailyTakings, typed));
    if (!tables.causal || !causal_fits_entry(EntryType::DailyTakings, tables.causal->type))
        return msg::causal_does_not_fit_form;
    // The revenue is the account that the causal proposes first on the credit side.
    const Text<10> revenue = tables.causal->proposals.front().credit;
    const Text<10> cash = tables.fixed.takings_cash_account;
    if (revenue.is_blank() || revenue == unused_side || cash.is_blank())
        return msg::fixed_account_missing;
    stored = {};
    copy_head<TakingsHead>(typed.record, stored.record);
    const Amount& total = typed.record.takings_total;
    DBRNRow first = make_row(cash, total, {}, {});
    DBRNRow sale = make_row({}, {}, revenue, total);
    for (DBRNRow* row : {&first, &sale}) {
        row->taxable = total;
        row->description = typed.record.description;
    }
    sale.flags = EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow | EntryRowFlags::SkipsVatTotals;
    stored.rows = {first, sale};
    stored.record.taxable = total;
    return ok;
}

// Stored to typed

ErrorCode read_entry(const EntryTables&, const StoredEntry& stored, TypedGeneralEntry& typed) {
    typed = {};
    copy_head<GeneralHead>(stored.record, typed.record);
    for (const DBRNRow& row : stored.rows) {
        GeneralEntryRow& typed_row = typed.rows.emplace_back();
        typed_row.debit = row.debit;
        typed_row.credit = row.credit;
        typed_row.debit_amount = row.debit_amount;
        typed_row.credit_amount = row.credit_amount;
        typed_row.open_item = row.open_item;
        typed_row.description = row.description;
        TRY(add_to(typed.record.debit_total, row.debit_amount));
        TRY(add_to(typed.record.credit_total, row.credit_amount));
    }
    return difference_of(typed.record.debit_total, typed.record.credit_total, typed.record.imbalance);
}

ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedVatEntry& typed) {
    return read_document(tables, stored, typed);
}

ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedEuEntry& typed) {
    return read_document(tables, stored, typed);
}

ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedTakingsEntry& typed) {
    typed = {};
    copy_head<TakingsHead>(stored.record, typed.record);
    const VatDocument document = read_vat_document(tables, stored);
    // The cash is the company's unless the entry named another.
    const bool has_own_cash = !stored.rows.empty() && stored.rows.front().debit != tables.fixed.takings_cash_account;
    typed.record.party = has_own_cash ? stored.rows.front().debit : Text<10>();
    for (const VatLine& line : document.lines) {
        TakingsEntryRow& row = typed.rows.emplace_back();
        row.counter_account = line.account;
        TRY(sum_of(line.taxable, line.vat, row.gross));
        row.vat_code = line.vat_code;
        row.description = line.description;
        TRY(add_to(typed.record.takings_total, row.gross));
    }
    return ok;
}

ErrorCode read_entry(const EntryTables&, const StoredEntry& stored, TypedDailyTakingsEntry& typed) {
    typed = {};
    copy_head<TakingsHead>(stored.record, typed.record);
    if (!stored.rows.empty()) {
        typed.record.takings_total = stored.rows.front().debit_amount;
        typed.record.description = stored.rows.front().description;
    }
    return ok;
}
