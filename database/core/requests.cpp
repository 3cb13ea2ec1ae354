#include "database/core/requests.h"

#include "database/core/writes.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"

#include <algorithm>

namespace db {
namespace {

using RuleKind = Session::RuleKind;

bool has_sizes(const RecordBytes& bytes, const RecordKind& sizes) {
    if (bytes.record.size() != sizes.size)
        return false;
    return bytes.rows.empty() || (sizes.row_size != 0 && bytes.rows.size() % sizes.row_size == 0 &&
                                  bytes.rows.size() / sizes.row_size <= INT16_MAX);
}

ErrorCode check_sizes(const Archive& archive, int kind, const RecordBytes& bytes) {
    const std::optional<RecordKind> sizes = sizes_of_kind(archive, kind);
    return sizes && has_sizes(bytes, *sizes) ? ok : ER_BAD_CALL;
}

ErrorCode convert(Session& session, const Archive& archive, const RuleContext& context, int from, int to,
                  RecordBytes& bytes) {
    TRY(check_sizes(archive, from, bytes));
    if (from == to)
        return ok;
    const bool is_to_common = to == common_record_kind;
    const auto conversion = archive.rules.conversions.find(is_to_common ? from : to);
    if (conversion != archive.rules.conversions.end()) {
        const Session::RuleScope scope(session, RuleKind::Reading);
        TRY((is_to_common ? conversion->second.to_common : conversion->second.from_common)(context, bytes));
    }
    return check_sizes(archive, to, bytes);
}

int own_kind(const ArchiveSchema& schema, ByteView record) {
    const ArchiveField* field = schema.kinds.empty() ? nullptr : schema.find_field(schema.kind_field);
    if (!field)
        return common_record_kind;
    int kind = 0;
    std::ranges::copy(record.subspan(field->offset, std::min<std::size_t>(field->size, sizeof kind)),
                      writable_bytes_of(kind).begin());
    return schema.find_kind(kind) ? kind : common_record_kind;
}

ErrorCode read_stored(const Store& store, RecordId id, Rows rows, RecordBytes& bytes) {
    TRY(store.read(id, bytes.record));
    bytes.rows.clear();
    if (rows == Rows::Omit || !store.archive().rows)
        return ok;
    std::vector<Hit> hits;
    TRY(store.rows().read_rows(id, hits));
    if (std::ssize(hits) != head_of(bytes.record).row_count)
        return store.storage().damaged(code_to_text(store.schema().code) + " " + std::to_string(id) +
                                       ": le righe non sono quelle dichiarate");
    bytes.rows = joined_records(hits);
    return ok;
}

/// The status blocks have writes of their own, which merge; rows and journals are not requested one by one.
bool takes_updates(const Archive& archive) {
    return !archive.master && archive.schema.numbering != Numbering::Gapless &&
           archive.code() != SystemStatus::archive_code && archive.code() != CommonData::archive_code;
}

/// An insert or an update on its way through the rules.
class Submission {
public:
    Submission(Session& session, const WriteRequest& request, RecordBytes bytes)
        : session_(session), request_(request), id_(request.id), is_made_by_rule_(session.is_in_rule()),
          sent_(std::move(bytes)), context_{session.company, request.options.extra, nullptr, false, is_made_by_rule_} {}

    RecordBytes now;

    /// Makes `now` what the rules are to see. Only a store may use up a number.
    ErrorCode begin(bool is_storing) {
        TRY(session_.open_store(request_.archive, store_, request_.options.warehouse));
        if (!takes_updates(archive()) || (is_insert() && !archive().takes_inserts()))
            return ER_BAD_CALL;
        TRY(convert(session_, archive(), context_, request_.kind, common_record_kind, sent_));
        context_.sent = &sent_;
        now = sent_;
        if (is_insert()) {
            // A coding rule may decline a number that the sender wants kept, before that number is checked.
            TRY(give_code(is_storing));
            const bool keeps_number = request_.options.number == NumberChoice::Keep && archive().has_record_head();
            id_ = keeps_number ? head_of(now.record).number.get() : 0;
        } else {
            const ErrorCode result = read_stored(store_, id_, Rows::Include, stored_);
            TRY(result == ER_NO_KEY ? ER_RECORD_VANISHED : result);
            TRY(session_.check_not_locked(store_.id().ref(id_)));
        }
        restore_posted_fields();
        keep_advanced_counters();
        take_adjusted_figures();
        fill_heads();
        return ok;
    }

    ErrorCode check_keys() const {
        if (is_insert() && id_ < 0)
            return ER_BAD_CALL;
        if (is_insert() && TRY_VALUE(store_.contains(id_)) == 1)
            return ER_KEY_TAKEN;
        return store_.check_unique_keys(now.record, id_);
    }

    /// An error wins over a warning, and the first warning over later ones. `warnings` gets each one.
    ErrorCode run_checks(std::vector<ErrorCode>* warnings = nullptr) const {
        const Session::RuleScope scope(session_, RuleKind::Reading);
        ErrorCode warning = ok;
        for (const auto& check : archive().rules.checks) {
            const ErrorCode result = check(context_, old(), &now);
            if (!is_warning(result))
                TRY(result);
            else if (warning == ok)
                warning = result;
            if (is_warning(result) && warnings)
                add_warning(*warnings, result);
        }
        // A rule may have taken a failed read for an absent record.
        TRY(session_.storage.status());
        return warning;
    }

    /// The requests that the record brings with it, from the record as it is now.
    ErrorCode gather_dependents(bool is_storing, DependentRequests& requests) const {
        if (archive().rules.bringers.empty())
            return ok;
        const Session::RuleScope scope(session_, RuleKind::Reading);
        RuleContext context = context_;
        context.is_storing = is_storing;
        for (const auto& bring : archive().rules.bringers)
            TRY(bring(context, old(), now, requests));
        return session_.storage.status();
    }

    /// Each dependent request is checked as a request of its own, inside this one's snapshot.
    ErrorCode check_dependents(std::vector<ErrorCode>* warnings) const {
        DependentRequests requests;
        TRY(gather_dependents(false, requests));
        ErrorCode warning = ok;
        for (DependentRequest& dependent : requests) {
            const Session::RuleScope scope(session_, RuleKind::Reading);
            const WriteRequest write{dependent.archive, dependent.id, dependent.kind, dependent.options};
            const ErrorCode result = check_whole(session_, write, std::move(dependent.bytes), warnings);
            if (!is_warning(result))
                TRY(result);
            else if (warning == ok)
                warning = result;
        }
        return warning;
    }

    static void add_warning(std::vector<ErrorCode>& warnings, ErrorCode warning) {
        if (std::ranges::find(warnings, warning) == warnings.end())
            warnings.push_back(warning);
    }

    /// Returns the id.
    ErrorCode store() {
        const Session::RuleScope scope(session_, RuleKind::Writing);
        if (is_insert())
            TRY(number_as(id_));
        TRY(run_preparations());
        TRY(is_insert() ? insert() : update());
        TRY(insert_rows());
        const JournalEvent event = is_insert() ? JournalEvent::Insert : JournalEvent::Update;
        TRY(session_.journal.add_record_event(event, store_, id_, now.record));
        session_.note_change(event, store_, id_, now.record);
        for (const auto& post : archive().rules.postings)
            TRY(post(context_, old(), &now));
        TRY(store_dependents());
        return id_;
    }

    std::uint32_t store_number() const { return store_.id().number(); }

private:
    const Archive& archive() const { return store_.archive(); }
    bool is_insert() const { return request_.id == 0; }
    const RecordBytes* old() const { return is_insert() ? nullptr : &stored_; }

    std::size_t row_size() const { return archive().rows ? archive().rows->schema.size : 1; }
    std::size_t count_rows(const RecordBytes& bytes) const { return bytes.rows.size() / row_size(); }
    ByteSpan row_of(RecordBytes& bytes, std::size_t index) const {
        return ByteSpan(bytes.rows).subspan(index * row_size(), row_size());
    }

    /// A new record's code is given before its keys are checked, so that a code that another workstation took
    /// meanwhile is replaced rather than refused.
    ErrorCode give_code(bool is_storing) {
        if (archive().rules.codings.empty())
            return ok;
        const Session::RuleScope scope(session_, is_storing ? RuleKind::Writing : RuleKind::Reading);
        RuleContext context = context_;
        context.is_storing = is_storing;
        for (const auto& code : archive().rules.codings) {
            TRY(code(context, nullptr, now));
            TRY(check_sizes(archive(), common_record_kind, now));
        }
        return ok;
    }

    /// A row keeps what was posted to the stored row of the same number.
    void restore_posted_fields() {
        archive().posted.copy(is_insert() ? archive().cleared : stored_.record, now.record);
        for (std::size_t i = 0; i < count_rows(now); ++i) {
            const ByteView source = i < count_rows(stored_) ? row_of(stored_, i) : ByteView(archive().rows->cleared);
            archive().rows->posted.copy(source, row_of(now, i));
        }
    }

    /// The field holds in `record` what it held in one of the copies that the sender was given or sent under the lock.
    bool is_as_in_a_copy(ByteView record, const ArchiveField& field) const {
        const auto value = record.subspan(field.offset, field.size);
        return std::ranges::any_of(request_.copies_under_lock, [&](const ByteVector& copy) {
            return copy.size() == record.size() &&
                   std::ranges::equal(value, ByteView(copy).subspan(field.offset, field.size));
        });
    }

    /// Postings advance a counter despite the lock, so the sender's copy of one that it did not change may be old.
    void keep_advanced_counters() {
        if (is_insert() || stored_.record.size() != now.record.size())
            return;
        for (const ArchiveField& field : archive().schema.fields)
            if (field.counter && is_as_in_a_copy(now.record, field))
                std::ranges::copy(ByteView(stored_.record).subspan(field.offset, field.size),
                                  now.record.begin() + field.offset);
    }

    /// A user may correct a posted figure in its window; the others' postings to the figures he left alone stay.
    void take_adjusted_figures() {
        if (sent_.record.size() != now.record.size())
            return;
        for (const ArchiveField& field : archive().schema.fields) {
            if (!field.adjustable)
                continue;
            const bool is_changed =
                is_insert() || (!request_.copies_under_lock.empty() && !is_as_in_a_copy(sent_.record, field));
            if (is_changed)
                std::ranges::copy(ByteView(sent_.record).subspan(field.offset, field.size),
                                  now.record.begin() + field.offset);
        }
    }

    void fill_heads() {
        if (is_insert()) {
            set_new_head(session_, store_, id_, now.record);
        } else {
            keep_head(store_, stored_.record, now.record);
            renew_change_stamp(session_, store_, now.record);
        }
        if (archive().rows)
            head_of(now.record).row_count = static_cast<std::int32_t>(count_rows(now));
        for (std::size_t i = 0; i < count_rows(now); ++i)
            row_head_of(row_of(now, i)) = {id_, static_cast<std::int16_t>(i + 1)};
    }

    /// After the record and its postings: what they posted is there for the dependent requests' own rules.
    ErrorCode store_dependents() {
        DependentRequests requests;
        TRY(gather_dependents(true, requests));
        for (DependentRequest& dependent : requests) {
            const WriteRequest write{dependent.archive, dependent.id, dependent.kind, dependent.options};
            TRY(store_whole(session_, write, dependent.bytes));
        }
        return ok;
    }

    /// A number that a preparation replaces goes back to the counter, so that the series has no gap.
    ErrorCode number_as(RecordId wanted) {
        if (is_numbered_)
            TRY(give_back_number(session_, store_, id_, counter_before_));
        id_ = TRY_VALUE(take_number(session_, store_, wanted, &counter_before_));
        is_numbered_ = true;
        fill_heads();
        return ok;
    }

    ErrorCode run_preparations() {
        for (const auto& prepare : archive().rules.preparations) {
            TRY(prepare(context_, old(), now));
            TRY(check_sizes(archive(), common_record_kind, now));
            if (is_insert() && archive().has_record_head() && head_of(now.record).number != id_)
                TRY(number_as(head_of(now.record).number));
            else
                fill_heads();
        }
        return ok;
    }

    /// Notes written ahead are meant for the record of the next request sent, not one that its rules make.
    ErrorCode insert() {
        const auto notes = session_.held_notes.find(store_number());
        if (!is_made_by_rule_ && notes != session_.held_notes.end() &&
            has(head_of(sent_.record).flags, HeadFlags::HasNotes)) {
            head_of(now.record).flags |= HeadFlags::HasNotes;
            TRY(store_.write_notes(id_, notes->second));
        }
        return insert_record(store_, id_, now.record, Parts::Write);
    }

    ErrorCode update() {
        // The keys to replace are those of the record as it is now, in case a preparation has written to it.
        ByteVector current;
        TRY(store_.read_bare(id_, current));
        TRY(erase_changed_rows());
        return rewrite_record(store_, id_, current, now.record, Parts::Write);
    }

    /// The stored rows that the update sends again as they are, up to the first that it changes, stay with their
    /// ids and keys, so that marking a document with many rows writes its head alone; the others go, and
    /// insert_rows() writes them anew. Rows that share a key other than the first then still come in their order.
    ErrorCode erase_changed_rows() {
        kept_rows_ = 0;
        if (!archive().rows)
            return ok;
        std::vector<Hit> rows;
        TRY(store_.rows().read_rows(id_, rows));
        bool is_replacing = false;
        for (const Hit& row : rows) {
            is_replacing = is_replacing || kept_rows_ >= count_rows(now) ||
                           record_in<RowHead>(row.record).number.get() != static_cast<int>(kept_rows_ + 1) ||
                           !std::ranges::equal(row.record, row_of(now, kept_rows_));
            if (!is_replacing)
                ++kept_rows_;
            else
                TRY(store_.rows().erase(row.id, row.record));
        }
        return ok;
    }

    ErrorCode insert_rows() {
        for (std::size_t i = kept_rows_; i < count_rows(now); ++i)
            TRY(insert_record(store_.rows(), TRY_VALUE(store_.rows().take_next_id()), row_of(now, i), Parts::Write));
        return ok;
    }

    Session& session_;
    const WriteRequest& request_;
    RecordId id_;
    bool is_made_by_rule_;
    RecordBytes sent_;
    RecordBytes stored_;
    RuleContext context_;
    Store store_;
    bool is_numbered_ = false;
    std::int32_t counter_before_ = 0;
    std::size_t kept_rows_ = 0; ///< by an update: the first rows of `now`, which are stored as they are
};

ErrorCode judge_deletion(Session& session, const Store& store, RecordId id, RecordBytes& stored) {
    if (store.archive().master || !store.archive().takes_inserts())
        return ER_BAD_CALL;
    TRY(read_stored(store, id, Rows::Include, stored));
    TRY(session.check_not_locked(store.id().ref(id)));
    const RuleContext context{.company = session.company, .is_made_by_rule = session.is_in_rule()};
    const Session::RuleScope scope(session, RuleKind::Reading);
    ErrorCode answer = ok;
    for (const auto& may_delete : store.archive().rules.deletion_checks)
        if (TRY_VALUE(may_delete(context, &stored, nullptr)) == record_in_use)
            answer = record_in_use;
    TRY(session.storage.status());
    return answer;
}

} // namespace

std::optional<RecordKind> sizes_of_kind(const Archive& archive, int kind) {
    if (kind == common_record_kind)
        return RecordKind{kind, archive.schema.size, archive.rows ? archive.rows->schema.size : std::uint16_t{0}};
    const RecordKind* found = archive.schema.find_kind(kind);
    return found ? std::optional(*found) : std::nullopt;
}

ErrorCode read_whole(Session& session, const Store& store, RecordId id, Rows rows, int& kind, RecordBytes& bytes) {
    const Storage::Snapshot snapshot(session.storage);
    const bool may_convert = kind != common_record_kind && !store.schema().kinds.empty();
    TRY(read_stored(store, id, may_convert ? Rows::Include : rows, bytes));
    if (kind == own_record_kind)
        kind = own_kind(store.schema(), bytes.record);
    TRY(convert(session, store.archive(), {session.company}, common_record_kind, kind, bytes));
    if (rows == Rows::Omit)
        bytes.rows.clear();
    return session.storage.status();
}

ErrorCode check_whole(Session& session, const WriteRequest& request, RecordBytes bytes,
                      std::vector<ErrorCode>* warnings) {
    const Storage::Snapshot snapshot(session.storage);
    TRY(session.storage.read_store_states_ahead());
    Submission submission(session, request, std::move(bytes));
    TRY(submission.begin(false));
    TRY(submission.check_keys());
    const ErrorCode own = submission.run_checks(warnings);
    if (!is_warning(own))
        TRY(own);
    const ErrorCode brought = submission.check_dependents(warnings);
    if (!is_warning(brought))
        TRY(brought);
    return own != ok ? own : brought;
}

ErrorCode store_whole(Session& session, const WriteRequest& request, RecordBytes& bytes) {
    Submission submission(session, request, std::move(bytes));
    const RecordId id = TRY_VALUE(session.write([&]() -> ErrorCode {
        TRY(submission.begin(true));
        if (const ErrorCode result = submission.run_checks(); !is_warning(result))
            TRY(result);
        return submission.store();
    }));
    if (request.id == 0 && !session.is_in_rule())
        session.held_notes.erase(submission.store_number());
    bytes = std::move(submission.now);
    return id;
}

ErrorCode check_deletion(Session& session, FourCharCode archive, RecordId id) {
    const Storage::Snapshot snapshot(session.storage);
    Store store;
    TRY(session.open_store(archive, store));
    RecordBytes stored;
    return judge_deletion(session, store, id, stored);
}

ErrorCode delete_whole(Session& session, FourCharCode archive, RecordId id) {
    return session.write([&]() -> ErrorCode {
        Store store;
        TRY(session.open_store(archive, store));
        RecordBytes stored;
        const ErrorCode answer = TRY_VALUE(judge_deletion(session, store, id, stored));
        TRY(session.journal.add_record_event(JournalEvent::Delete, store, id, stored.record));
        if (answer == record_in_use) {
            TRY(set_mark(store, id, HeadFlags::MarkedForDeletion, true));
            head_of(stored.record).flags |= HeadFlags::MarkedForDeletion;
            session.note_change(JournalEvent::Update, store, id, stored.record);
            return answer;
        }
        TRY(erase_record(store, id, stored.record));
        session.note_change(JournalEvent::Delete, store, id, stored.record);
        const Session::RuleScope scope(session, RuleKind::Writing);
        for (const auto& post : store.archive().rules.postings)
            TRY(post({session.company}, &stored, nullptr));
        return ok;
    });
}

ErrorCode kill_raw(Session& session, const Store& store, RecordId id, ByteVector& record) {
    const ArchiveRules& rules = store.archive().rules;
    const bool posts = rules.posts_raw_deletions && !rules.postings.empty();
    RecordBytes whole;
    if (posts)
        TRY(read_stored(store, id, Rows::Include, whole));
    TRY(delete_raw(store, id, record));
    if (!posts)
        return ok;
    const Session::RuleScope scope(session, RuleKind::Writing);
    const RuleContext context{.company = session.company, .is_purge = true};
    for (const auto& post : rules.postings)
        TRY(post(context, &whole, nullptr));
    return ok;
}

} // namespace db
