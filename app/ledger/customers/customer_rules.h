// What the customers' window derives from its fields without asking anybody: the country code of a nation, the
// proposal of an automatic code, the residual credit, and the codes and bank texts that follow from a customer's.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/text.h"
#include "records/rules/company_rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The nation that a new customer starts with, and its country's entry in the list of Union countries.
inline constexpr int home_nation = 112;
inline constexpr int home_iso_country = 9;
/// The entry that stands for a country outside the European Union.
inline constexpr int outside_union = 30;
/// The largest number that five digits hold.
inline constexpr int last_automatic_number = 99999;

/// The edit format of a VAT number: an Italian one is checked as one, a foreign one is taken as typed.
std::uint16_t vat_number_edit_format(int iso_country);

/// The Union country entry of a nation; outside_union for every nation that is not in the Union.
int iso_country_of_nation(int nation);

/// "C" and the number in five digits; none past last_automatic_number, whose cut digits would name another customer.
std::optional<Text<6>> make_auto_cf_code(int number);

/// The limit less the accounting exposure, the bills falling due and the invoices still to issue, each currency at
/// its own decimals.
AmountPair residual_credit(const CompanyRules& rules, const AmountPair& limit, const AmountPair& exposure,
                           const AmountPair& bills, const AmountPair& to_invoice);

/// Whether the customer is over its credit, judged in the currency in which the company keeps its accounts.
bool is_over_credit(const AmountPair& residual, AccountCurrency accounts_currency);

/// A code with another first letter: "P" for the payee of a supplier, "B" for the branch that its IBAN creates. The
/// places that the trimmed code leaves empty take `filler`.
Text<6> related_code(char letter, std::string_view code, char filler);

/// The CIN of a branch's ABI and CAB and an account; blank when they make fewer than 22 characters.
char bank_check_letter(std::string_view abi, std::string_view cab, std::string_view account);

/// The national bank code as it is checked before a save: CIN, ABI, CAB and the trimmed account.
std::string national_bank_code(char cin, std::string_view abi, std::string_view cab, std::string_view account);

/// The account as the IBAN shows it: its first 12 characters, right-aligned and filled with "0" on the left; blank
/// while there is no account.
Text<12> iban_account(std::string_view account);

/// The link that writes to an address, as the text of a record holds it, for the framework's link call, which
/// converts and percent-encodes the address itself. Only a "?", which would start the link's subject, copies and
/// body there, is encoded here, so that what follows it stays part of the address.
std::string mail_link(std::string_view address);
