// The checks, postings and deletion rules that the database runs for requests.
#pragma once

#include "database/errors.h"
#include "database/request.h"
#include "database/with_rows.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace db {

/// When a rule runs among the rules of the same sort on its archive: phase by phase in this order, whatever the order
/// in which the subsystems add them, and within a phase in the order added. What a later phase reads, the earlier ones
/// have written: the records take their codes and references before a party is checked, the journal's own rows are
/// shaped and numbered before the entry moves the other archives, and the bills follow what the journal left.
enum class RulePhase {
    CodeTables,
    SalesTables,
    Parties,
    Chart,
    Banks,
    Payees,
    Journal,
    JournalPostings,
    Bills,
    Fees,
    Assets,
    CostCentres,
    CostMovements,
    Warehouse,
    Orders,
    Added, ///< after every declared phase: a rule added with no phase of its own
};

/// The rules of one sort on one archive, kept in the order in which they run.
template <class Rule>
class PhasedRules {
public:
    void add(RulePhase phase, Rule rule) {
        const auto at = std::ranges::upper_bound(phases_, phase);
        const auto index = at - phases_.begin();
        phases_.insert(at, phase);
        rules_.insert(rules_.begin() + index, std::move(rule));
    }
    void push_back(Rule rule) { add(RulePhase::Added, std::move(rule)); }

    auto begin() const { return rules_.begin(); }
    auto end() const { return rules_.end(); }
    bool empty() const { return rules_.empty(); }
    std::size_t size() const { return rules_.size(); }

private:
    std::vector<RulePhase> phases_;
    std::vector<Rule> rules_;
};

/// What a rule knows of its request. It reads and writes with the calls of database/database.h, which then belong to
/// the request's transaction and ignore record locks. A rule shows nothing.
struct RuleContext {
    int company;
    ByteView extra;                    ///< what the request carries for its rules beside the rows
    const RecordBytes* sent = nullptr; ///< of an insert or update: as it came, its posted fields untouched
    bool is_storing = false;           ///< for a code rule: an insert, rather than a check that uses up nothing
    bool is_made_by_rule = false;      ///< the request or deletion comes from another record's rule
    bool is_purge = false;             ///< a raw deletion (QRMKillArchFromRecID) that runs the postings

    /// Whether the request carries that mark (`marked_options`).
    bool carries(std::string_view mark) const { return text_of(extra) == mark; }

    /// For a `prepare` that lets a change to a posted field through.
    template <class Record>
    WithRows<Record> as_sent() const {
        return WithRows<Record>::from_bytes(*sent);
    }
};

/// A request that a record brings with it: checked with the record, so that its refusals and warnings come before
/// anything is written, and stored after the record and its postings, in the same transaction.
struct DependentRequest {
    FourCharCode archive;
    int kind = 0;    ///< the layout of `bytes`: the common one, or a record kind that the archive converts
    RecordId id = 0; ///< 0 for an insert
    RecordBytes bytes;
    RequestOptions options;

    /// An insert in the common layout or in a record kind, such as WithRows<EuEntry, EuEntryRow>.
    template <class Head, class Row>
    static DependentRequest insert(const WithRows<Head, Row>& whole, RequestOptions options = {}) {
        int kind = 0;
        if constexpr (requires { Head::record_kind; })
            kind = Head::record_kind;
        return {Head::archive_code, kind, 0, whole.to_bytes(), std::move(options)};
    }
};
using DependentRequests = std::vector<DependentRequest>;

/// The rules of one archive, on plain bytes. `old` is null for an insert, and `now` for a deletion.
struct ArchiveRules {
    using Observer = std::function<ErrorCode(const RuleContext&, const RecordBytes* old, const RecordBytes* now)>;
    using Editor = std::function<ErrorCode(const RuleContext&, const RecordBytes* old, RecordBytes& now)>;
    using Converter = std::function<ErrorCode(const RuleContext&, RecordBytes&)>;
    using Bringer = std::function<ErrorCode(const RuleContext&, const RecordBytes* old, const RecordBytes& now,
                                            DependentRequests& requests)>;

    struct Conversion {
        Converter to_common;
        Converter from_common;
    };

    PhasedRules<Editor> codings; ///< give a new record its code, before its keys are checked
    PhasedRules<Observer> checks;
    PhasedRules<Editor> preparations;
    PhasedRules<Observer> postings;
    std::vector<Bringer> bringers; ///< requests that a check, an insert or an update sends with the record
    PhasedRules<Observer> deletion_checks;
    std::map<int, Conversion> conversions; ///< by record kind
    /// A raw deletion (QRMKillArchFromRecID) runs the postings too, for an archive whose records move others that
    /// must not be left behind.
    bool posts_raw_deletions = false;
};

/// An archive may have several rules of each sort. They run by their phase, and any error undoes the whole request.
class Rules {
public:
    template <class Record>
    using Whole = WithRows<Record>;

    /// The rules added while it lives run in that phase.
    class Phase {
    public:
        Phase(Rules& rules, RulePhase phase) : rules_(rules), before_(std::exchange(rules.phase_, phase)) {}
        ~Phase() { rules_.phase_ = before_; }
        Phase(const Phase&) = delete;
        Phase& operator=(const Phase&) = delete;

    private:
        Rules& rules_;
        RulePhase before_;
    };

    /// The phase of the rules added now.
    RulePhase phase() const { return phase_; }

    /// Gives a new record its code, for a check as for an insert, before its unique keys are compared. Only an insert
    /// (`context.is_storing`) may take the number for good.
    template <class Record>
    void give_code(ErrorCode (*rule)(const RuleContext&, Whole<Record>& now)) {
        of(Record::archive_code).codings.add(phase_, [rule](const RuleContext& context, Bytes, RecordBytes& now) {
            auto typed = Whole<Record>::from_bytes(now);
            const ErrorCode result = rule(context, typed);
            now = typed.to_bytes();
            return result;
        });
    }

    /// Only reads. Answers ok, a warning or an error.
    template <class Record>
    void check(ErrorCode (*rule)(const RuleContext&, const Whole<Record>* old, const Whole<Record>& now)) {
        of(Record::archive_code).checks.add(phase_, [rule](const RuleContext& context, Bytes old, Bytes now) {
            return rule(context, Typed<Record>(old), *Typed<Record>(now));
        });
    }

    /// Completes the record and its rows before they are stored. A new record has its number already, and may be given
    /// another.
    template <class Record>
    void prepare(ErrorCode (*rule)(const RuleContext&, const Whole<Record>* old, Whole<Record>& now)) {
        of(Record::archive_code)
            .preparations.add(phase_, [rule](const RuleContext& context, Bytes old, RecordBytes& now) {
                auto typed = Whole<Record>::from_bytes(now);
                const ErrorCode result = rule(context, Typed<Record>(old), typed);
                now = typed.to_bytes();
                return result;
            });
    }

    /// Carries the change into other records, after the record itself was stored or deleted.
    template <class Record>
    void post(ErrorCode (*rule)(const RuleContext&, const Whole<Record>* old, const Whole<Record>* now)) {
        of(Record::archive_code).postings.add(phase_, [rule](const RuleContext& context, Bytes old, Bytes now) {
            return rule(context, Typed<Record>(old), Typed<Record>(now));
        });
    }

    /// Only reads: adds the requests that the record brings with it, worked out from the record as the rules made it
    /// (for a check, before its preparations and without its number). They are checked when it is checked, and stored
    /// after its postings; a refusal of one refuses the whole, and their warnings join the record's.
    template <class Record>
    void bring(ErrorCode (*rule)(const RuleContext&, const Whole<Record>* old, const Whole<Record>& now,
                                 DependentRequests& requests)) {
        of(Record::archive_code)
            .bringers.push_back(
                [rule](const RuleContext& context, Bytes old, const RecordBytes& now, DependentRequests& requests) {
                    return rule(context, Typed<Record>(old), Whole<Record>::from_bytes(now), requests);
                });
    }

    /// Only reads. Answers ok, record_in_use or a refusal; the strictest answer wins.
    template <class Record>
    void may_delete(ErrorCode (*rule)(const RuleContext&, const Whole<Record>& stored)) {
        of(Record::archive_code).deletion_checks.add(phase_, [rule](const RuleContext& context, Bytes old, Bytes) {
            return rule(context, *Typed<Record>(old));
        });
    }

    /// Between a record kind, some WithRows<Layout, RowLayout>, and the common layout. Both only read.
    template <class Record, class Kind>
    void convert(int kind, ErrorCode (*to_common)(const RuleContext&, const Kind&, Whole<Record>&),
                 ErrorCode (*from_common)(const RuleContext&, const Whole<Record>&, Kind&)) {
        of(Record::archive_code).conversions[kind] = {converter(to_common), converter(from_common)};
    }

    /// For a rule that serves many archives, or that has data of its own.
    ArchiveRules& of(FourCharCode archive) { return archives_[archive]; }
    const ArchiveRules& of(FourCharCode archive) const;

private:
    using Bytes = const RecordBytes*;

    template <class Record>
    class Typed {
    public:
        explicit Typed(Bytes bytes) {
            if (bytes)
                value_ = Whole<Record>::from_bytes(*bytes);
        }
        operator const Whole<Record>*() const { return value_ ? &*value_ : nullptr; }

    private:
        std::optional<Whole<Record>> value_;
    };

    template <class From, class To>
    static ArchiveRules::Converter converter(ErrorCode (*rule)(const RuleContext&, const From&, To&)) {
        return [rule](const RuleContext& context, RecordBytes& bytes) {
            To converted;
            const ErrorCode result = rule(context, From::from_bytes(bytes), converted);
            bytes = converted.to_bytes();
            return result;
        };
    }

    std::map<FourCharCode, ArchiveRules> archives_;
    RulePhase phase_ = RulePhase::Added;
};

} // namespace db

/// Adds the rules of every subsystem.
void register_rules(db::Rules& rules);
