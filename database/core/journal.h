// Writes the activity journal and the log of internal errors.
#pragma once

#include "database/core/store.h"

#include <deque>

struct IERRRecord;
struct LGLGRecord;

namespace db {

class Session;

class Journal {
public:
    explicit Journal(Session& session) : session_(session) {}

    bool records_events = true;

    /// As part of the open transaction.
    ErrorCode add_record_event(JournalEvent event, const Store& store, RecordId id, ByteView record);

    // These wait, outside any transaction, until the writer is free. The day, time, client and user are filled in.
    void queue(LGLGRecord entry, std::string_view text);
    void queue(IERRRecord entry);

    /// Queues those that other clients have left.
    void inherit();
    /// Asks for another attempt at writing them.
    void retry() { is_due_ = !queued_.empty(); }
    /// Never waits, and reports nothing.
    void write_queued();
    /// Adds those queued to the outermost transaction, which is about to commit: a writer that is never free for
    /// long would otherwise refuse them at every attempt.
    ErrorCode append_queued();
    /// After that transaction: forgets those it has committed, or keeps them all for another attempt.
    void end_appended(bool committed);
    /// At logout: leaves what could not be written to the other clients, or to the next one.
    void bequeath();

private:
    struct Queued {
        FourCharCode archive;
        ByteVector record;
    };

    void sign(LGLGRecord& entry) const;
    void queue(FourCharCode archive, ByteView record);
    ErrorCode append(FourCharCode archive, ByteSpan record);

    Session& session_;
    std::deque<Queued> queued_;
    std::size_t appended_ = 0; ///< the first of queued_, written in the transaction that is about to commit
    bool is_due_ = false;
};

} // namespace db
