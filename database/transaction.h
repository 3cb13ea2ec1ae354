// Makes a procedure all-or-nothing.
#pragma once

#include "framework/runtime/error.h"

#include <memory>

namespace db {

class Session;

/// Whether this connection has a transaction open. While it has, the program starts no other work of its own.
bool is_in_transaction();

/// Rolled back unless committed. Transactions nest, and a request that fails inside one undoes only itself.
///
/// It keeps every other workstation from writing: never ask the user a question while one is open. If it could not
/// begin, or the engine fails, every call inside it fails and so does commit().
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// The failure that commit() is already bound to give, or ok.
    ErrorCode status() const;

    /// Ends the transaction, whatever the result.
    ErrorCode commit();

private:
    std::weak_ptr<Session> session_;
    std::size_t depth_ = 0; ///< 0 once it has ended
};

} // namespace db
