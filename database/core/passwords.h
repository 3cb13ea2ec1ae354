// Users' passwords, of which only salted hashes are kept, apart from the records.
#pragma once

#include "database/core/store.h"

namespace db {

/// A blank text removes the password.
ErrorCode store_password(Storage& storage, RecordId user, std::string_view text);
/// 1 or 0.
ErrorCode is_password_set(Storage& storage, RecordId user);
/// ok or ER_WRONG_USER_OR_PASSWORD.
ErrorCode verify_password(Storage& storage, RecordId user, std::string_view text);

// These two do nothing unless the store is that of the users.

/// Blanks the record's password field, whose text, if it has one, becomes the user's password.
ErrorCode take_password(const Store& store, RecordId id, ByteSpan record);
ErrorCode drop_password(const Store& store, RecordId id);

} // namespace db
