// What the database asks of SQLite or PostgreSQL: three ordered tables, and transactions with one writer at a time.
#pragma once

#include "database/engine/presence.h"
#include "database/location.h"

#include <chrono>

namespace db {

/// From `from` up to, but not including, `to`. Names compare as unsigned bytes.
struct NameRange {
    static NameRange with_prefix(std::string prefix);

    std::string from;
    std::string to;
};

struct Page {
    int limit;
    int skip = 0;
};

/// Records made in one statement, one for each entry of a key whose encoded key is a record's id, as four bytes. A
/// record is `record_before`, the source's id as stored in a record, and `record_after`; its entry is `entry_before`,
/// the encoded id, `entry_after`, its own id and filing 0. Their ids follow `first_ref`, in the order of the source's
/// entries, and `ids` holds them as an entry does, four bytes each. A source whose entry is there already is left out.
struct DerivedRecords {
    NameRange source;
    Ref first_ref;
    std::string record_before, record_after;
    std::string entry_before, entry_after;
    std::string ids;
};

/// *Records* are bytes under a Ref. *Keys* are entries that order records. *Facts* are all else, as bytes under a name.
/// A failed write may be reported by any later call, at the latest by commit(); nothing may be committed after one.
class Engine {
public:
    using RecordReader = std::function<void(Ref, std::string_view data)>;
    using KeyReader = std::function<void(std::string_view entry, Ref)>;
    using NamedReader = std::function<void(std::string_view name, std::string_view data)>;
    using FiledReader = std::function<void(std::string_view entry, Ref, std::string_view data)>;

    /// Never creates or changes anything. Fails with one of the errors of a login.
    static ErrorCode open(const Location& location, std::unique_ptr<Engine>& engine);
    /// An empty database, which nobody else sees until its first write transaction is committed. That is also the end
    /// of this object's use.
    static ErrorCode create(const Location& location, std::unique_ptr<Engine>& engine);

    virtual ~Engine() = default;

    /// Until rollback(), reads see the database as it was at one moment.
    virtual ErrorCode begin_snapshot() = 0;
    /// Waiting writers are served in turn. ER_DATABASE_BUSY when the patience runs out. `ahead` may send reads, with
    /// the send_ calls, that are answered in the same wait as the turn, and see what the writer before has committed.
    using SendAhead = std::function<ErrorCode()>;
    virtual ErrorCode begin_write(std::chrono::milliseconds patience, const SendAhead& ahead = {}) = 0;
    /// Durable when it succeeds. After a failure the transaction is still to be rolled back.
    virtual ErrorCode commit() = 0;
    virtual void rollback() = 0;
    /// Ends a snapshot. A server is not waited for: the next wait, which comes anyway, takes its answer.
    virtual void end_snapshot() { rollback(); }

    ErrorCode begin_savepoint();
    ErrorCode release_savepoint();
    ErrorCode undo_savepoint();

    /// ER_NO_KEY when it is absent.
    ErrorCode read_record(Ref ref, ByteVector& data);
    ErrorCode list_records(Ref from, Ref to, int limit, const RecordReader& reader);
    ErrorCode insert_record(Ref ref, ByteView data);
    ErrorCode update_record(Ref ref, ByteView data);
    ErrorCode erase_record(Ref ref);

    ErrorCode list_keys(const NameRange& range, Page page, const KeyReader& reader);
    /// The data is empty where an entry has lost its record.
    ErrorCode list_filed_records(const NameRange& range, int limit, const FiledReader& reader);
    /// Takes as long as the range is.
    ErrorCode count_keys(const NameRange& range);
    ErrorCode insert_key(std::string_view entry, Ref ref);
    ErrorCode erase_key(std::string_view entry);
    ErrorCode erase_keys(const NameRange& range);

    /// Inserts the records and their entries, in two statements that run in the engine whatever their number.
    ErrorCode insert_derived_records(const DerivedRecords& records);
    /// Erases the entries in the range and the records they name, in two statements.
    ErrorCode erase_filed_records(const NameRange& range);

    /// As list_keys and list_filed_records, but sent without waiting: the reader is called, and a failure reported, as
    /// late as the next wait(), so that many share one round trip. The reader must live until then.
    ErrorCode send_list_keys(const NameRange& range, Page page, const KeyReader& reader);
    ErrorCode send_list_filed_records(const NameRange& range, int limit, const FiledReader& reader);
    ErrorCode send_list_facts(const NameRange& range, const NamedReader& reader);
    /// The reader is not called when the record is absent.
    ErrorCode send_read_record(Ref ref, const RecordReader& reader);
    /// The reader gets those that exist.
    ErrorCode send_read_facts(std::span<const std::string> names, const NamedReader& reader);
    ErrorCode wait();

    /// The reader gets those that exist.
    ErrorCode read_facts(std::span<const std::string> names, const NamedReader& reader);
    ErrorCode list_facts(const NameRange& range, int limit, const NamedReader& reader);
    ErrorCode put_fact(std::string_view name, ByteView value);
    ErrorCode erase_fact(std::string_view name);

    /// Becomes one of the database's clients.
    virtual ErrorCode join(std::unique_ptr<Presence>& presence) = 0;
    /// Before a migration, outside a transaction. A server has its administrator's backups instead.
    virtual ErrorCode keep_copy_aside() { return ok; }
    /// Copies the snapshot begun page by page into a new file, which appears whole or not at all; ER_UNSUPPORTED
    /// where the engine keeps no pages of its own to copy.
    virtual ErrorCode copy_pages_into(const std::string&) { return ER_UNSUPPORTED; }
    /// Adds what the engine finds wrong with its own structures.
    virtual ErrorCode verify(std::vector<std::string>&) { return ok; }

    /// Of this connection's link, as SqlLink counts them.
    std::uint64_t waits() { return link().waits(); }
    std::uint64_t rows_read() { return link().rows_read(); }

protected:
    virtual SqlLink& link() = 0;
    /// SQLite joins bytes as a text, which sorts before any bytes, and so must be told that they are bytes.
    virtual bool joins_bytes_as_text() const { return false; }
};

} // namespace db
