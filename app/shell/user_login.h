// Who works: the login by user name and password, the administrator's check, and the change of password.
#pragma once

#include "framework/runtime/error.h"

#include <string>

class ProcedureTable;

enum class UserLoginMode { Login = 0, Administrator = 1, CurrentUser = 2 };

/// 0 when the user was accepted; 1 when the window was cancelled or three passwords were refused.
int run_user_login(UserLoginMode mode);

/// The command that switches between logins with and without user names (SWPU).
ErrorCode toggle_user_names();
/// Takes a new password twice; 0 when accepted, and `password` holds it (empty when none was typed), 1 when
/// cancelled.
int run_new_password_form(std::string& password);

/// The command that changes the session user's password (CHPW).
ErrorCode change_password();

void add_login_procedures(ProcedureTable& procedures);
