// The program's archives as one database knows them.
#pragma once

#include "database/core/storage.h"
#include "database/definition.h"

namespace db {

/// Some of a record's fields, as runs of bytes.
class FieldSet {
public:
    struct Run {
        UInt16 offset;
        UInt16 size;

        friend bool operator==(const Run&, const Run&) = default;
    };

    /// In ascending order.
    void add(std::size_t offset, std::size_t size);

    bool empty() const { return runs_.empty(); }
    std::span<const Run> runs() const { return runs_; }
    std::size_t packed_size() const;

    void copy(ByteView from_record, ByteSpan to_record) const;
    ByteVector pack(ByteView record) const;
    void unpack(ByteView packed, ByteSpan record) const;

    friend bool operator==(const FieldSet&, const FieldSet&) = default;

private:
    std::vector<Run> runs_;
};

/// What must stay the same for stored records to be read.
struct Layout {
    int version = 0;
    std::size_t size = 0;
    FieldSet company_part;
    FieldSet warehouse_part;

    friend bool operator==(const Layout&, const Layout&) = default;
};

struct Archive {
    const ArchiveSchema& schema;
    const ArchiveRules& rules;
    Layout layout;
    FieldSet posted;
    ByteVector cleared;
    int number = 0;
    const Archive* rows = nullptr;
    const Archive* master = nullptr;

    FourCharCode code() const { return schema.code; }
    bool has_parts() const { return !layout.company_part.empty() || !layout.warehouse_part.empty(); }
    bool has_record_head() const { return schema.head == HeadKind::Record; }

    /// The others are made and kept by the database itself.
    bool takes_inserts() const {
        return schema.numbering == Numbering::Sequence || schema.numbering == Numbering::Counter;
    }

    /// Who may have a store of it, in a database of that many companies.
    std::vector<int> owners(int company_count) const;
};

/// How an archive in the database differs from the program's.
struct ArchiveChange {
    const Archive* archive;
    bool is_new = false;
    std::optional<Layout> old_layout; ///< if the records must be converted
    std::vector<int> keys_to_drop;
    std::vector<const ArchiveKey*> keys_to_build;
};

/// Whether this program can read a database whose Fact::Format has this value.
ErrorCode check_format(ByteView format);

class Catalogue {
public:
    explicit Catalogue(const Definition& definition);
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    /// Learns the archives' numbers, gives new archives theirs, and lists what must change before they can be used.
    ErrorCode compare(Storage& storage, std::vector<ArchiveChange>& changes);
    /// Notes in the database that a change has been made.
    static ErrorCode record_change(Storage& storage, const ArchiveChange& change);

    const std::vector<Archive>& archives() const { return archives_; }

    /// Null when there is none.
    const Archive* find(FourCharCode code) const;
    const Archive* find_by_number(int number) const;

private:
    std::vector<Archive> archives_;
    std::unordered_map<FourCharCode, const Archive*> by_code_;
};

} // namespace db
