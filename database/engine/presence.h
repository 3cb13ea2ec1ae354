// A client among the others: the client list, messages and record locks. None of it is part of a transaction.
#pragma once

#include "database/client_records.h"
#include "database/engine/sql_link.h"

#include <memory>
#include <optional>
#include <string>

namespace db {

/// Names one record in the whole database. Positive and below 2^51.
using Ref = std::int64_t;
inline constexpr int ref_bits = 51;

/// Client ids are from 1 to this, and are used again.
inline constexpr int last_client_id = 1023;

struct HeldLock {
    Ref ref;
    int holder;
};

/// The client and its locks go when this object does, or its process, or its connection.
class Presence {
public:
    /// Messages to this address wait for whichever client asks first.
    static constexpr int any_client = 0;

    virtual ~Presence() = default;

    int id() const { return id_; }

    /// Returns 0, or the id of the other client that holds it. Locks are not counted: the caller must not hold it.
    virtual ErrorCode lock(Ref ref) = 0;
    virtual ErrorCode unlock(Ref ref) = 0;
    /// The id of another client that holds it, or 0.
    virtual ErrorCode other_holder(Ref ref) = 0;
    /// 1 if another client holds it, else 0; without asking who, so that it costs little.
    virtual ErrorCode is_held_by_other(Ref ref) { return TRY_VALUE(other_holder(ref)) != 0 ? 1 : 0; }
    virtual ErrorCode list_others_locks(std::vector<HeldLock>& locks) = 0;

    /// ER_DATABASE_BUSY unless it is the only client. Then none can join until admit_others().
    virtual ErrorCode exclude_others() = 0;
    virtual ErrorCode admit_others() = 0;

    /// Its id, address and port are filled in here, as is the mark of a removed client.
    ErrorCode describe_self(ClientSessionRecord description);
    /// In the order of their ids.
    ErrorCode list_clients(std::vector<ClientSessionRecord>& clients);
    ErrorCode remove_client(int client);
    ErrorCode send_message(int client, std::string_view text);
    /// The oldest.
    ErrorCode take_message(int client, std::optional<std::string>& text);

    /// Of its own link, as SqlLink counts them.
    std::uint64_t waits() { return link().waits(); }

protected:
    /// Takes the lowest free id, and drops what an earlier client left under it.
    ErrorCode enrol();

    /// 1 if no other client had it.
    virtual ErrorCode claim_id(int id) = 0;
    virtual ErrorCode list_live_ids(std::vector<int>& ids) = 0;
    virtual SqlLink& link() = 0;

    std::uint32_t address_ = 0;
    int port_ = 0;

private:
    int id_ = 0;
};

} // namespace db
