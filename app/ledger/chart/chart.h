// The chart of accounts' window: groups, accounts and sub-accounts in one archive, each kind with its own form.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"

#include <string_view>

/// The field procedures of the three forms.
ErrorCode dbsk_group_field_proc(FieldCall& call);
ErrorCode dbsk_account_field_proc(FieldCall& call);
ErrorCode dbsk_subaccount_field_proc(FieldCall& call);

/// The description of the card at that level of the code (1 its group, 2 its account) into the field; when the card
/// is missing the field is emptied and the answer is msg::eec_parent_missing. On a new card the account's grouping
/// becomes the sub-account's.
ErrorCode show_parent_card_name(FormView& view, std::string_view code, int level, FourCharCode field);

/// The EEC grouping of the sub-account whose code the form shows, as typed into its field.
ErrorCode check_cee_grouping(const FormView& view, const Text<12>& grouping);
