// The constant tables that describe archives to the database. They are generated from the `.rec` declarations.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <span>
#include <string_view>
#include <vector>

/// How the bytes of a field or of a key segment are read. Numbers are little-endian and compare by value.
enum class ValueKind : std::uint8_t {
    Text,       ///< blank-padded; compares as unsigned bytes
    FoldedText, ///< key segments only: a description, compared without regard to case
    Signed,     ///< an integer of any size; also choices
    Unsigned,   ///< flags, four-character codes and times of day
    Date,       ///< a DayNumber; compares as Unsigned
    Decimal,
    Bytes ///< opaque; cleared to zeros, compared as unsigned bytes
};

/// What a value belongs to. The last two make the record's company part, kept apart even when the record is shared.
enum class FieldOwner : std::uint8_t { Record, Company, Warehouse };

/// One value of a record. Arrays, groups and pairs are spelled out: `head.flags`, `rates[2]`, `years[1].debit`,
/// `limit.second`; elements count from 1.
struct ArchiveField {
    std::string_view name;
    ValueKind kind;
    std::uint16_t offset;
    std::uint16_t size;
    FieldOwner owner = FieldOwner::Record;
    bool posted = false; ///< only posting rules change it
    /// A last number or date that postings advance even while the record is edited under lock: a write of the
    /// whole record keeps the stored value unless its sender changed it.
    bool counter = false;
    /// A posted figure that the user of a window may correct: a write of the whole record by the holder of its lock
    /// takes it when it differs from every copy read under the lock, and an insert keeps it as sent.
    bool adjustable = false;
};

struct KeySegment {
    ValueKind kind;
    std::uint16_t size;
};

struct ArchiveKey {
    int number;
    std::string_view name;
    std::span<const KeySegment> segments;
    std::uint16_t size; ///< of all the segments
    bool unique;
    int filings; ///< how many entries a record has in this key: 1, or 2 for a row filed under both its accounts

    /// Writes the `size` bytes of entry `filing` (from 0) of a whole record, each segment laid out as in a record.
    void (*build)(ByteView record, int filing, ByteSpan key);

    /// Differs whenever the entries would. A database that has stored another one must build the key anew.
    std::string_view definition;
};

/// Whether companies share an archive. For the three groups each company decides, by a bit of its separation flags.
enum class ArchiveScope : std::uint8_t { Common, Company, CustomersGroup, AccountsGroup, ArticlesGroup };

/// The bit that, when set, gives a company its own store of such an archive; 0 where there is no choice.
constexpr std::uint32_t separation_flag(ArchiveScope scope) {
    switch (scope) {
        case ArchiveScope::CustomersGroup: return 0x1;
        case ArchiveScope::AccountsGroup: return 0x2;
        case ArchiveScope::ArticlesGroup: return 0x4;
        default: return 0;
    }
}

enum class HeadKind : std::uint8_t { None, Record, Row }; ///< see record_head.h

/// Where the id of a new record comes from.
enum class Numbering : std::uint8_t {
    Sequence, ///< a hidden one, never reused; also for rows
    Counter,  ///< ArchiveSchema::counter
    Company,  ///< one record for each company, whose number is its id
    Single,   ///< one record, with id 1
    Gapless   ///< 1 to the count: a journal
};

/// An Int32 field of `SYST` or `CMMN` that holds the last number given out.
struct CounterField {
    FourCharCode block = FourCharCode::None;
    std::uint16_t offset = 0;
};

/// What callers pass to name the record whose notes they want.
enum class NotesKey : std::uint8_t { FirstKey, NumberAsText };

/// Another shape in which requests may carry a record. Only the common layout, kind 0, is stored.
struct RecordKind {
    int kind;
    std::uint16_t size;
    std::uint16_t row_size;
};

/// A value for set_field_from_text.
struct SeedValue {
    std::string_view field;
    std::string_view text;
};

/// A record that every new store of the archive begins with; the fields not named are cleared.
using SeedRow = std::span<const SeedValue>;

/// A field whose code, unless blank, names a record of another archive by that archive's key. A field that may name
/// one of several archives has an entry for each.
struct CodeLookup {
    std::string_view field;
    FourCharCode archive;
    int key;
};

struct ArchiveSchema {
    FourCharCode code;
    std::string_view title;
    std::uint16_t size;
    int version;
    ArchiveScope scope; ///< rows have their master's
    HeadKind head;
    Numbering numbering;
    CounterField counter;
    NotesKey notes_key;
    FourCharCode master;                  ///< of a row archive, else None
    FourCharCode rows;                    ///< of a master that has rows, else None
    std::span<const ArchiveField> fields; ///< by offset, the head's too; the bytes between them are undeclared
    std::span<const ArchiveKey> keys;     ///< by number, maybe with gaps; key 1 of rows is master and row number
    std::span<const RecordKind> kinds;
    std::string_view kind_field; ///< the integer field that holds a record's own kind; empty without kinds
    std::span<const SeedRow> seeds;
    std::span<const CodeLookup> lookups; ///< by field, as declared

    /// Null when there is none. Key 1 of a row archive also answers to the number `ROWS`.
    const ArchiveKey* find_key(int number) const;
    const ArchiveField* find_field(std::string_view name) const;
    const RecordKind* find_kind(int kind) const;

    /// Blanks in the texts and zeros elsewhere, as in a newly constructed struct.
    ByteVector cleared_record() const;
};

/// A set of archives, in a fixed order. The tables that it points to must outlive it.
class Schema {
public:
    Schema() = default;
    explicit Schema(std::span<const ArchiveSchema* const> archives);

    std::span<const ArchiveSchema* const> archives() const { return archives_; }

    /// Null for an unknown code.
    const ArchiveSchema* find(FourCharCode code) const;

    /// This schema and the archives of `more`, which replace those with the same code.
    Schema with(const Schema& more) const;

private:
    std::vector<const ArchiveSchema*> archives_;
};

/// The archives of `records/core`, which the database itself needs.
const Schema& core_schema();

/// Every archive declared under `records/`.
const Schema& program_schema();

void clear_field(const ArchiveField& field, ByteSpan record);

/// Stores a value as seed rows and templates write it, in Windows-1252: a text; an integer (`-12`, `0x77840`, or
/// `this_year`); a date (`31/12/2026`, or `31/12` in this year); a decimal (`1936.27`, keeping its decimals).
/// ER_PARAM if it is malformed, ER_RANGE if it does not fit; the record is then unchanged.
ErrorCode set_field_from_text(const ArchiveField& field, ByteSpan record, std::string_view text, int this_year);
