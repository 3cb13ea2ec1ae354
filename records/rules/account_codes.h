// What kind of code a user typed into an account field, and the small rules on accounts and document codes.
#pragma once

#include "records/core/tbxf.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbtd.h"

#include <optional>
#include <string>
#include <string_view>

/// Single bits, so that a set of kinds is one mask.
enum class AccountCodeKind {
    None = 0,
    Customer = 1,    ///< C and 1 to 5 characters
    Supplier = 2,    ///< F and 1 to 5 characters
    Group = 4,       ///< begins with a digit, no separator
    Account = 8,     ///< group and account
    SubAccount = 16, ///< group, account and sub-account
    Wildcard = 32,   ///< #
};
FLAG_ENUM(AccountCodeKind);

/// The levels are separated by "." or ":". A code that holds a zero byte or a byte above 127 is none.
AccountCodeKind classify_account_code(std::string_view code);
/// Whether a code names a customer or a supplier.
bool is_party_code(std::string_view code);

struct CodeSeparators {
    int count = 0;
    int first = 0;  ///< from 1; 0 for none
    int second = 0; ///< the position of the last one after the first
};
CodeSeparators find_code_separators(std::string_view text);

/// The code up to its n-th level (only "." separates here), blank-padded to `length`.
std::string copy_code_level(std::string_view code, std::size_t length, int level);

struct CodeLevels {
    int dots = 0; ///< -1 when the code ends with a dot
    Text<12> group, account, sub_account;
};
/// Each level's target gets the characters before its dot, and the deepest level present the whole code.
CodeLevels split_code_levels(const Text<12>& code);

/// Which of the two codes of a row names the customer or supplier, with its amount.
struct PartyChoice {
    int answer = 0; ///< 1 the first, 2 the second, 0 or negative neither
    Text<6> code;
    Amount amount;
};
PartyChoice pick_customer_supplier_code(const Text<10>& first, const Text<10>& second, const Amount& first_amount,
                                        const Amount& second_amount);

/// The position among the fixed codes of the control account that a customer's or supplier's figures also go to:
/// 1 to 5 for a customer, 6 to 10 for a supplier. A `summary_account` outside its own range means the first, as the
/// card is stored.
int control_account_position(const DBCFRecord& party);
/// The control account of the fixed codes at a position from 1 to 10: 1 to 5 the customers', 6 to 10 the
/// suppliers'; blank for another position.
Text<10> fixed_control_account(const CompanyFixedData& fixed, int position);
/// 1 to 5 for the customers' control accounts of the fixed codes, 6 to 10 for the suppliers'; 0 for another.
int find_fixed_account(const CompanyFixedData& fixed, const Text<10>& code);
/// ok, or msg::not_a_subaccount.
ErrorCode check_subaccount_code(const Text<10>& code);
/// ok, or msg::not_a_free_subaccount for a code that is no sub-account or is a control account.
ErrorCode check_free_subaccount(const CompanyFixedData& fixed, const Text<10>& code);

/// ok, or the warning of the tax code or VAT number that the customer or supplier lacks.
ErrorCode check_cf_tax_codes(const DBCFRecord& party);

/// The print layout of a type of document: its own, or that of its kind.
FourCharCode get_dbdf_layout_code(const TBTDRecord& type);

/// "125/A": the number and, unless it is blank, the suffix, cut to `length` characters.
std::string format_doc_number(std::size_t length, int number, const Text<2>& suffix);

/// By the flags of an order's head, which its rows set: 1 unconfirmed, 2 confirmed, 3 partly fulfilled, 4 fulfilled.
int get_order_status_from_flags(std::uint32_t flags);
int derive_document_state(std::uint32_t flags, int a, int b, std::int32_t c);

/// Sixteen "#" stand for no code.
bool clear_hash_code(Text<16>& code);
/// A 16-bit field stored high byte first.
std::int16_t get_swapped_short(const std::uint8_t* field);
/// A code of two characters matches every longer code that begins with it.
int compare_codes(std::string_view a, std::string_view b, std::size_t length);

/// What a record that selects by customer, category and article is called in lists: one description, or the
/// customer's name and the category's side by side. None when the combination has no description.
std::optional<std::string> compose_selection_description(std::size_t length, const Text<6>& customer,
                                                         const Text<6>& category, const Text<16>& article,
                                                         std::string_view customer_name,
                                                         std::string_view category_description,
                                                         std::string_view article_description);
