// The lists of the master archives: account cards, customers, suppliers, banks, agents, company banks, payees,
// articles, price lists and discount classes, each walked in the order of a key within a range of codes, a group and
// the user's conditions; and the fiscal-code check and the customers' and suppliers' labels, which walk the same
// archive as the customers' list.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/text.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"

#include <cstdint>

/// What the list of the accounting archives ("Archivi di Contabilità") prints, as its pop-up numbers it.
enum class AccountingArchiveKind : std::uint8_t {
    Accounts = 1,
    Customers = 2,
    Suppliers = 3,
    Banks = 4,
    Agents = 5,
    FiscalCodeCheck = 6,
    Labels = 7,
    CompanyBanks = 8,
    Payees = 9,
};

/// What the list of the warehouse archives prints, as its pop-up numbers it.
enum class WarehouseArchiveKind : std::uint8_t {
    Articles = 1,
    Customers = 2,
    Suppliers = 3,
    Banks = 4,
    PriceLists = 5,
    DiscountClasses = 6,
    Agents = 7,
    CompanyBanks = 8,
};

/// A range of codes as typed; a blank end does not bound.
template <std::size_t N>
struct CodeRange {
    Text<N> from;
    Text<N> to;
};

/// A range of numbers as typed; 0 at either end does not bound.
struct NumberRange {
    std::int32_t from = 0;
    std::int32_t to = 0;
};

/// The options and the forms of the accounting archives' window.
struct AccountingArchiveListValues {
    AccountingArchiveKind kind = AccountingArchiveKind::Accounts;
    int sort = 1; ///< 1 by code, 2 by description: the key walked
    bool only_group = false;
    int label_columns = 1;   ///< labels only, 1 to 6
    bool summary = false;    ///< "Stampa Riassuntiva": the narrower list, where the archive has one
    bool only_moved = false; ///< the fiscal-code check only: the records with figures in their VAT lists
    CodeRange<10> accounts;
    Text<2> account_grouping;
    CodeRange<6> parties; ///< customers, suppliers and payees
    Text<4> party_group;
    CodeRange<6> banks; ///< banks and company banks
    Text<4> bank_grouping;
    CodeRange<4> agents;
};

/// The options and the forms of the warehouse archives' window.
struct WarehouseArchiveListValues {
    WarehouseArchiveKind kind = WarehouseArchiveKind::Articles;
    /// The entry of "ordinato per": 1 code, 2 description, 3 category and code, then 4 the alternative code and 5
    /// the bar code for articles; 6 the number and 7 the group for the archives that have them.
    int sort = 1;
    bool only_group = false;
    bool summary = false;
    CodeRange<16> articles;
    Text<6> category;
    bool only_category = false;
    CodeRange<6> parties;
    CodeRange<4> party_agents;
    Text<4> party_group;
    CodeRange<6> banks; ///< banks and company banks
    Text<4> bank_grouping;
    NumberRange price_lists;
    NumberRange discount_classes;
    CodeRange<6> discount_class_parties;
    Text<4> discount_class_group;
    CodeRange<4> agents;
};

/// Prints the list that the window asks for, narrowed by the user's packed conditions (empty: none). It ends
/// quietly when the archive has no handler, the dialog is cancelled or the layout is missing, and tells the user of
/// a page that cannot start or a read that fails; a list that a failed read cut short is not kept.
void print_archive_lists(const AccountingArchiveListValues& values, ByteView conditions);
void print_archive_lists(const WarehouseArchiveListValues& values, ByteView conditions);

/// The 27 characters of a customer's or supplier's IBAN: the country of its bank, its check digits and letter, the
/// bank's ABI and CAB and its account number.
Text<27> party_iban(const DBCFRecord& party, const DBBARecord& bank);
/// The same for a company bank, from its branch.
Text<27> company_bank_iban(const DBBZRecord& account, const DBBARecord& branch);
/// Whether the fiscal-code check lists the customer or supplier: a tax code of neither 16 nor 11 characters, or a
/// VAT number shorter than 11 for one who is not a private person; with `only_moved`, only while its VAT lists hold
/// a figure.
bool fails_fiscal_code_check(const DBCFRecord& party, bool only_moved);

/// The window "Archivi di Contabilità"; "Agenti" is offered once the agents have an archive handler.
void register_archive_lists();
