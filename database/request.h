// Reads, checks and stores a record with its rows, through the archive's rules.
#pragma once

#include "database/errors.h"
#include "database/types.h"
#include "database/with_rows.h"
#include "framework/runtime/four_char_code.h"

namespace db {

struct RequestOptions {
    NumberChoice number = NumberChoice::Next;
    Warehouse warehouse = Warehouse::Reference;
    ByteVector extra; ///< for the rules: RuleContext::extra
};

/// Options that carry a mark by which the archive's rules know the request (`RuleContext::carries`).
inline RequestOptions marked_options(std::string_view mark) {
    RequestOptions options;
    options.extra.assign(mark.begin(), mark.end());
    return options;
}

// On plain bytes in the common layout. For the writes, id 0 stands for a new record.
ErrorCode load_record(FourCharCode archive, RecordId id, RecordBytes& bytes, Warehouse warehouse);
/// A check gives every warning in `warnings`, if asked, and the first as its answer.
ErrorCode check_record(FourCharCode archive, RecordId id, RecordBytes bytes, const RequestOptions& options,
                       std::vector<ErrorCode>* warnings = nullptr);
ErrorCode store_record(FourCharCode archive, RecordId id, RecordBytes& bytes, const RequestOptions& options);

///     Request<DBPNRecord> entry;
///     entry.record.date = today;
///     entry.rows = {debit, credit};
///     const RecordId number = TRY_VALUE(entry.insert());
///
/// A request is stored whole or not at all. After a success, `record` and `rows` are as the rules completed them.
template <class Record>
class Request : public WithRows<Record> {
public:
    RequestOptions options;

    /// The record and its rows, as they were at one moment; or ER_NO_KEY.
    ErrorCode load(RecordId id) {
        RecordBytes bytes;
        TRY(load_record(Record::archive_code, id, bytes, options.warehouse));
        adopt(id, bytes);
        return ok;
    }

    /// Both store nothing, and answer ok, a warning or an error: the first warning, of the record or of a request that
    /// it brings; `warnings` gets them all.
    ErrorCode check_insert(std::vector<ErrorCode>* warnings = nullptr) const {
        return check_record(Record::archive_code, 0, this->to_bytes(), options, warnings);
    }
    ErrorCode check_update(std::vector<ErrorCode>* warnings = nullptr) const {
        return id_ == 0 ? ER_BAD_CALL : check_record(Record::archive_code, id_, this->to_bytes(), options, warnings);
    }

    /// Returns the new record's number. A warning does not stop it.
    ErrorCode insert() { return store(0); }

    /// Replaces the record that was loaded or inserted, or the one named, and all its rows.
    ErrorCode update() { return update(id_); }
    ErrorCode update(RecordId id) { return id == 0 ? ER_BAD_CALL : store(id); }

    /// 0 until a record was loaded or stored.
    RecordId id() const { return id_; }

private:
    ErrorCode store(RecordId id) {
        RecordBytes bytes = this->to_bytes();
        adopt(TRY_VALUE(store_record(Record::archive_code, id, bytes, options)), bytes);
        return id_;
    }

    void adopt(RecordId id, const RecordBytes& bytes) {
        static_cast<WithRows<Record>&>(*this) = WithRows<Record>::from_bytes(bytes);
        id_ = id;
    }

    RecordId id_ = 0;
};

} // namespace db
