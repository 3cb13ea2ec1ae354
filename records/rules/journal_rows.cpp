#include "records/rules/journal_rows.h"

#include "records/rules/account_codes.h"
#include "records/rules/causals.h"
#include "records/rules/percentages.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <span>

namespace {

bool is_customer_or_supplier(std::string_view code) {
    const AccountCodeKind kind = classify_account_code(code);
    return kind == AccountCodeKind::Customer || kind == AccountCodeKind::Supplier;
}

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

bool makes_integration(VatHandling handling) {
    return handling == VatHandling::ReverseCharge || handling == VatHandling::SelfInvoice ||
           handling == VatHandling::PartialReverseCharge;
}

// The head fields that every layout shares with the stored head, both ways.

template <class Typed>
void copy_common_head(const Typed& typed, DBPNRecord& head) {
    head.head = typed.head;
    head.type = typed.type;
    head.flags = typed.flags;
    head.date = typed.date;
    head.causal = typed.causal;
    head.document_ref = typed.document_ref;
}

template <class Typed>
void copy_common_head(const DBPNRecord& head, Typed& typed) {
    typed.head = head.head;
    typed.type = head.type;
    typed.flags = head.flags.get() & ~entry_flags_set_by_books;
    typed.date = head.date;
    typed.causal = head.causal;
    typed.document_ref = head.document_ref;
}

/// Types 2 and 3.
template <class Document>
void copy_document_head(const Document& typed, DBPNRecord& head) {
    copy_common_head(typed, head);
    head.document_number = typed.document_number;
    head.document_date = typed.document_date;
    head.vat_register = typed.vat_register;
    head.protocol = typed.protocol;
    head.payment_term = typed.payment_term;
    head.collection_causal = typed.collection_causal;
    head.agent = typed.agent;
    head.payment_state = typed.payment_state;
    head.vat_handling = typed.vat_handling;
    head.services = typed.services;
    head.instalments = typed.instalments;
    head.variation_note = typed.variation_note;
    head.traceability = typed.traceability;
    head.deferred_vat = typed.deferred_vat;
    head.foreign_supplier = typed.foreign_supplier;
    head.currency = typed.currency;
}

template <class Document>
void copy_document_head(const DBPNRecord& head, Document& typed) {
    copy_common_head(head, typed);
    typed.document_number = head.document_number;
    typed.document_date = head.document_date;
    typed.vat_register = head.vat_register;
    typed.protocol = head.protocol;
    typed.payment_term = head.payment_term;
    typed.collection_causal = head.collection_causal;
    typed.agent = head.agent;
    typed.payment_state = head.payment_state;
    typed.vat_handling = head.vat_handling;
    typed.services = head.services;
    typed.instalments = head.instalments;
    typed.variation_note = head.variation_note;
    typed.traceability = head.traceability;
    typed.deferred_vat = head.deferred_vat;
    typed.foreign_supplier = head.foreign_supplier;
    typed.currency = head.currency;
}

/// Types 4 and 5.
template <class Takings>
void copy_takings_head(const Takings& typed, DBPNRecord& head) {
    copy_common_head(typed, head);
    head.vat_register = typed.vat_register;
    head.protocol = typed.protocol;
    head.collection_causal = typed.collection_causal;
}

template <class Takings>
void copy_takings_head(const DBPNRecord& head, Takings& typed) {
    copy_common_head(head, typed);
    typed.vat_register = head.vat_register;
    typed.protocol = head.protocol;
    typed.collection_causal = head.collection_causal;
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

/// A partial reverse charge takes back only the VAT of the codes that call for it, or that the table lacks.
bool is_taken_back(VatHandling handling, const TBAIRecord* code) {
    if (handling != VatHandling::PartialReverseCharge)
        return true;
    return code == nullptr || code->needs_reverse_charge == YesNo::Yes;
}

ErrorCode shape_vat_document(const EntryTables& tables, const VatDocument& document, StoredEntry& stored) {
    if (!tables.causal || !causal_fits_entry(document.type, tables.causal->type))
        return msg::causal_does_not_fit_form;
    const TBCCRecord& causal = *tables.causal;
    const bool is_sale = is_sales_causal(causal);
    const VatHandling handling = causal.vat_handling;
    const EntryFixedAccounts fixed = entry_fixed_accounts(document.type, causal, tables.fixed);
    const bool is_split = document.type == EntryType::VatDocument && handling == VatHandling::SplitPayment;
    const bool is_eu_purchase = !is_sale && document.type == EntryType::EuDocument;
    const bool is_integrated = !is_sale && document.type == EntryType::VatDocument && makes_integration(handling);
    const bool is_takings = document.type == EntryType::Takings;
    const Text<10> cash = is_takings && !document.party.is_blank() ? document.party : fixed.cash;

    if (fixed.vat.is_blank() || (is_split && fixed.split.is_blank()) ||
        ((is_eu_purchase || is_integrated) && fixed.integral.is_blank()) || (is_takings && cash.is_blank()))
        return msg::fixed_account_missing;

    // Rows that name the party both ways: it is charged the taxable only.
    const bool has_party_in_vat_rows = is_split || is_eu_purchase;
    // Only a customer or supplier is the entry's party; takings may name their own cash account instead.
    const Text<6> party_code(is_customer_or_supplier(document.party.trimmed()) ? document.party.trimmed() : "");
    VatTotals totals;
    std::vector<DBRNRow> vat_rows;
    for (const VatLine& line : document.lines) {
        // A row left empty in the window is no row of the document.
        const bool is_empty = line.account.is_blank() && line.taxable.is_zero() && line.vat.is_zero() &&
                              line.vat_code.is_blank() && line.description.is_blank();
        if (is_empty)
            continue;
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
        if (!is_split && !is_vat_charged_to_party(document.type, causal, code))
            TRY(add_to(totals.taken_back, line.vat));

        DBRNRow row;
        if (is_sale)
            row = make_row(is_split ? document.party : Text<10>(), is_split ? line.taxable : Amount{}, line.account,
                           line.taxable);
        else
            row = make_row(line.account, cost, has_party_in_vat_rows ? document.party : Text<10>(),
                           has_party_in_vat_rows ? line.taxable : Amount{});
        row.vat_code = line.vat_code;
        row.description = line.description;
        row.taxable = line.taxable;
        row.vat = line.vat;
        row.flags = vat_rows.empty() ? EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow : EntryRowFlags::VatRow;
        if (has_party_in_vat_rows)
            row.open_item = document.open_item;
        if (document.has_currency) {
            row.currency_taxable = line.currency_taxable;
            (is_sale ? row.currency_credit : row.currency_debit) = line.currency_taxable;
            if (has_party_in_vat_rows)
                (is_sale ? row.currency_debit : row.currency_credit) = line.currency_taxable;
        }
        vat_rows.push_back(row);
    }

    stored.rows.clear();
    if (!has_party_in_vat_rows) {
        Amount charged = totals.gross;
        TRY(difference_of(totals.gross, totals.taken_back, charged));
        DBRNRow first = is_takings ? make_row(cash, charged, {}, {})
                        : is_sale  ? make_row(document.party, charged, {}, {})
                                   : make_row({}, {}, document.party, charged);
        first.taxable = totals.taxable;
        TRY(difference_of(charged, totals.taxable, first.vat));
        if (!is_takings)
            first.open_item = document.open_item;
        if (document.has_currency && !is_takings) {
            first.currency_taxable = totals.currency_taxable;
            (is_sale ? first.currency_debit : first.currency_credit) = totals.currency_taxable;
        }
        stored.rows.push_back(first);
    }
    std::ranges::copy(vat_rows, std::back_inserter(stored.rows));

    DBRNRow last;
    if (is_sale)
        last = is_split ? make_row(fixed.split, totals.vat, fixed.vat, totals.vat)
                        : make_row({}, {}, fixed.vat, totals.vat);
    else if (is_split)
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
    if (!last.debit_amount.is_zero() || !last.credit_amount.is_zero())
        stored.rows.push_back(last);

    for (DBRNRow& row : stored.rows)
        row.party = party_code;
    stored.record.taxable = totals.taxable;
    stored.record.vat = totals.vat;
    if (is_credit_causal_type(causal.type)) {
        for (DBRNRow& row : stored.rows)
            negate_amounts(row);
        stored.record.taxable = -stored.record.taxable;
        stored.record.vat = -stored.record.vat;
    }
    return ok;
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

ErrorCode check_type(EntryType expected, EntryType sent) { return sent == expected ? ok : ER_PARAM; }

/// A customer or supplier of a general row: the credit side's when both have one.
Text<6> party_of_row(const DBRNRow& row) {
    if (is_customer_or_supplier(row.credit.trimmed()))
        return Text<6>(row.credit.trimmed());
    if (is_customer_or_supplier(row.debit.trimmed()))
        return Text<6>(row.debit.trimmed());
    return {};
}

} // namespace

bool is_vat_charged_to_party(EntryType type, const TBCCRecord& causal, const TBAIRecord* code) {
    const VatHandling handling = causal.vat_handling;
    if (type == EntryType::VatDocument && handling == VatHandling::SplitPayment)
        return false;
    if (is_sales_causal(causal))
        return true;
    if (type == EntryType::EuDocument)
        return false;
    return !(type == EntryType::VatDocument && makes_integration(handling) && is_taken_back(handling, code));
}

bool causal_fits_entry(EntryType entry, CausalType causal) {
    switch (entry) {
        case EntryType::General: return causal == CausalType::General;
        case EntryType::VatDocument:
        case EntryType::EuDocument: return causal != CausalType::General && causal != CausalType::Takings;
        case EntryType::Takings:
        case EntryType::DailyTakings: return causal == CausalType::Takings;
    }
    return false;
}

bool is_well_formed(const Amount& amount) {
    return (bytes_of(amount)[0] & ~(DecimalView::sign_bit | DecimalView::scale_bits)) == 0;
}

bool is_suspended(VatHandling handling) {
    return handling == VatHandling::Deferred || handling == VatHandling::DeferredSettlement ||
           handling == VatHandling::CashBasis || handling == VatHandling::CashBasisSettlement;
}

bool is_well_formed(const AmountPair& pair) { return is_well_formed(pair.first) && is_well_formed(pair.second); }

bool is_sales_causal(const TBCCRecord& causal) { return get_causal_register_side(causal.type) == 256; }

EntryFlags entry_type_flags(EntryType type, const TBCCRecord& causal) {
    EntryFlags flags = EntryFlags::None;
    switch (type) {
        case EntryType::General: flags = EntryFlags::General; break;
        case EntryType::VatDocument: flags = EntryFlags::VatDocument; break;
        case EntryType::EuDocument: flags = EntryFlags::VatDocument | EntryFlags::EuDocument; break;
        case EntryType::Takings:
        case EntryType::DailyTakings: flags = EntryFlags::Takings; break;
    }
    if (is_sales_causal(causal))
        flags |= EntryFlags::SalesSide;
    if (type == EntryType::VatDocument && causal.vat_handling == VatHandling::SplitPayment)
        flags |= EntryFlags::SplitPayment;
    return flags;
}

EntryFixedAccounts entry_fixed_accounts(EntryType type, const TBCCRecord& causal, const CompanyFixedData& fixed) {
    const bool is_sale = is_sales_causal(causal);
    EntryFixedAccounts accounts;
    switch (type) {
        case EntryType::General: break;
        case EntryType::VatDocument:
            accounts.vat = is_sale ? fixed.sales_vat_account : fixed.purchases_vat_account;
            break;
        case EntryType::EuDocument:
            accounts.vat = is_sale ? fixed.eu_sales_vat_account : fixed.eu_purchases_vat_account;
            break;
        case EntryType::Takings:
        case EntryType::DailyTakings: accounts.vat = fixed.takings_vat_account; break;
    }
    if (type != EntryType::General && is_suspended(causal.vat_handling))
        accounts.vat = fixed.suspended_vat_account;
    accounts.split = fixed.split_payment_vat_account;
    accounts.cash = fixed.takings_cash_account;
    if (type == EntryType::EuDocument)
        accounts.integral = fixed.eu_customer.trimmed();
    else if (causal.vat_handling == VatHandling::SelfInvoice)
        accounts.integral = fixed.self_invoice_customer.trimmed();
    else if (makes_integration(causal.vat_handling))
        accounts.integral = fixed.reverse_charge_customer.trimmed();
    return accounts;
}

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
    TRY(check_type(EntryType::General, typed.record.type));
    if (!has_well_formed_amounts(typed))
        return ER_PARAM;
    stored = {};
    copy_common_head(typed.record, stored.record);
    stored.record.document_number = typed.record.document_number;
    stored.record.document_date = typed.record.document_date;
    stored.record.agent = typed.record.agent;
    stored.record.payment_state = typed.record.payment_state;
    stored.record.vat_handling = typed.record.vat_handling;
    stored.record.deferred_vat = typed.record.deferred_vat;
    stored.record.vat = typed.record.vat;
    stored.record.traceability = typed.record.traceability;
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
    TRY(check_type(EntryType::VatDocument, typed.record.type));
    if (!has_well_formed_amounts(typed))
        return ER_PARAM;
    stored = {};
    copy_document_head(typed.record, stored.record);
    VatDocument document{EntryType::VatDocument, typed.record.party, typed.record.open_item};
    for (const VatEntryRow& row : typed.rows)
        document.lines.push_back({row.counter_account, row.taxable, row.vat, row.vat_code, row.description, {}});
    return shape_vat_document(tables, document, stored);
}

ErrorCode shape_entry(const EntryTables& tables, const TypedEuEntry& typed, StoredEntry& stored) {
    TRY(check_type(EntryType::EuDocument, typed.record.type));
    if (!has_well_formed_amounts(typed))
        return ER_PARAM;
    stored = {};
    copy_document_head(typed.record, stored.record);
    VatDocument document{EntryType::EuDocument, typed.record.party, typed.record.open_item,
                         !typed.record.currency.is_blank()};
    for (const EuEntryRow& row : typed.rows)
        document.lines.push_back(
            {row.counter_account, row.taxable, row.vat, row.vat_code, row.description, row.currency_taxable});
    return shape_vat_document(tables, document, stored);
}

ErrorCode shape_entry(const EntryTables& tables, const TypedTakingsEntry& typed, StoredEntry& stored) {
    TRY(check_type(EntryType::Takings, typed.record.type));
    if (!has_well_formed_amounts(typed))
        return ER_PARAM;
    stored = {};
    copy_takings_head(typed.record, stored.record);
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
    TRY(check_type(EntryType::DailyTakings, typed.record.type));
    if (!has_well_formed_amounts(typed))
        return ER_PARAM;
    if (!tables.causal || !causal_fits_entry(EntryType::DailyTakings, tables.causal->type))
        return msg::causal_does_not_fit_form;
    const Text<10> revenue = tables.causal->proposals[0].credit;
    const Text<10> cash = tables.fixed.takings_cash_account;
    if (revenue.is_blank() || revenue == unused_side || cash.is_blank())
        return msg::fixed_account_missing;
    stored = {};
    copy_takings_head(typed.record, stored.record);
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
    copy_common_head(stored.record, typed.record);
    typed.record.document_number = stored.record.document_number;
    typed.record.document_date = stored.record.document_date;
    typed.record.agent = stored.record.agent;
    typed.record.payment_state = stored.record.payment_state;
    typed.record.vat_handling = stored.record.vat_handling;
    typed.record.deferred_vat = stored.record.deferred_vat;
    typed.record.vat = stored.record.vat;
    typed.record.traceability = stored.record.traceability;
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
    typed = {};
    copy_document_head(stored.record, typed.record);
    const VatDocument document = read_vat_document(tables, stored);
    typed.record.party = document.party;
    typed.record.open_item = document.open_item;
    for (const VatLine& line : document.lines)
        typed.rows.push_back({line.account, line.taxable, line.vat_code, line.vat, line.description, {}, {}});
    typed.record.taxable = unsigned_amount(tables, stored.record.taxable);
    typed.record.vat = unsigned_amount(tables, stored.record.vat);
    return sum_of(typed.record.taxable, typed.record.vat, typed.record.document_total);
}

ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedEuEntry& typed) {
    typed = {};
    copy_document_head(stored.record, typed.record);
    const VatDocument document = read_vat_document(tables, stored);
    typed.record.party = document.party;
    typed.record.open_item = document.open_item;
    for (const VatLine& line : document.lines) {
        typed.rows.push_back(
            {line.account, line.currency_taxable, line.taxable, line.vat_code, line.vat, line.description, {}, {}});
        TRY(add_to(typed.record.currency_taxable, line.currency_taxable));
    }
    typed.record.currency_total = typed.record.currency_taxable;
    typed.record.taxable = unsigned_amount(tables, stored.record.taxable);
    typed.record.vat = unsigned_amount(tables, stored.record.vat);
    return sum_of(typed.record.taxable, typed.record.vat, typed.record.document_total);
}

ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedTakingsEntry& typed) {
    typed = {};
    copy_takings_head(stored.record, typed.record);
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
    copy_takings_head(stored.record, typed.record);
    if (!stored.rows.empty()) {
        typed.record.takings_total = stored.rows.front().debit_amount;
        typed.record.description = stored.rows.front().description;
    }
    return ok;
}
