// The company's own bank accounts: the branch's data on the form, the CIN and the IBAN built from the account's
// parts, the credit still available, and an account's fields for a report's band.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/text.h"
#include "records/rules/company_rules.h"

#include <string>

class FormView;
struct FieldCall;
struct CompanyBankAccountForm;

/// The parts of an Italian IBAN as an account keeps them; ABI and CAB take their first five characters, the account
/// number its first twelve, blanks included.
struct IbanParts {
    std::string_view country;
    std::string_view check_digits;
    std::string_view cin;
    std::string_view abi;
    std::string_view cab;
    std::string_view account;
};
/// ABI, CAB and account number: the 22 characters that the CIN letter is computed over.
std::string bank_coordinates(const IbanParts& parts);
/// The 27 characters: country, check digits, CIN and the coordinates, each padded to its width.
std::string compose_iban(const IbanParts& parts);

/// A credit line less what is used of it, each currency at its decimals.
AmountPair available_credit(const CompanyRules& rules, const AmountPair& granted, const AmountPair& used);

ErrorCode dbbz_field_proc(FieldCall& call);

/// Each sets its fields on the form and redraws them.
void show_dbbz_bank(FormView& view, CompanyBankAccountForm& form);
void set_dbbz_cin(FormView& view, CompanyBankAccountForm& form);
/// The IBAN into `BZBB`; -1 when it fails the IBAN test.
ErrorCode build_dbbz_iban(FormView& view, CompanyBankAccountForm& form, bool redraw);
void compute_dbbz_availability(FormView& view, CompanyBankAccountForm& form);

/// The account's fields that the band record shares with it by code; the band stays as it was when there is none.
void prn_fill_dbbz_fields(const Text<6>& code, RecordDescriptor band);
