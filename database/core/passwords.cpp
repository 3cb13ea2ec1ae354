/*
 * Hashes passwords with libsodium and keeps each hash as a storage fact named after the user's id.
 * Storing and verifying strip padding alike, so a padded record field and a typed text compare
 * equal. An empty fact stands for no password, which is how removal works.
 */
#include "database/core/passwords.h"

#include "records/core/tbpu.h"

#include <sodium.h>

namespace db {
namespace {

std::string password_name(RecordId user) { return fact_name(Fact::Password, {static_cast<std::uint32_t>(user)}); }

} // namespace

ErrorCode store_password(Storage& storage, RecordId user, std::string_view text) {
    text = without_padding(text);
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    // A blank text skips the hashing, so the zeroed array yields an empty view and the fact is
    // overwritten with nothing.
    if (!text.empty() && (sodium_init() < 0 ||
                          crypto_pwhash_str(hash.data(), text.data(), text.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                            crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0))
        return ER_NO_MEMORY;
    return storage.set_fact(password_name(user), bytes_of(std::string_view(hash.data())));
}

ErrorCode is_password_set(Storage& storage, RecordId user) {
    ByteVector hash;
    TRY(storage.read_fact(password_name(user), hash));
    return hash.empty() ? 0 : 1;
}

ErrorCode verify_password(Storage& storage, RecordId user, std::string_view text) {
    text = without_padding(text);
    ByteVector stored;
    TRY(storage.read_fact(password_name(user), stored));
    // A user without a hash is matched by a blank text alone, and a blank text never matches a
    // stored hash.
    if (stored.empty() || text.empty())
        return stored.empty() && text.empty() ? ok : ER_WRONG_USER_OR_PASSWORD;
    if (sodium_init() < 0)
        return ER_NO_MEMORY;
    // The fact was stored without its terminating zero, which libsodium's verification needs.
    const std::string hash(text_of(stored));
    return crypto_pwhash_str_verify(hash.c_str(), text.data(), text.size()) == 0 ? ok : ER_WRONG_USER_OR_PASSWORD;
}

ErrorCode take_password(const Store& store, RecordId id, ByteSpan record) {
    if (store.schema().code != TBPURecord::archive_code)
        return ok;
    auto& user = view_as<TBPURecord>(record);
    const ErrorCode result = user.password.is_blank() ? ok : store_password(store.storage(), id, user.password.view());
    // The field is blanked even when storing failed, but only after its text has been used.
    user.password = "";
    user.head.flags &= ~TBPURecord::enciphered_password;
    return result;
}

ErrorCode drop_password(const Store& store, RecordId id) {
    return store.schema().code == TBPURecord::archive_code ? store_password(store.storage(), id, {}) : ok;
}

} // namespace db
