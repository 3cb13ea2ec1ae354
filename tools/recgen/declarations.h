// The record declarations (`.rec`, see records/README.md) as both compilers see them.
#pragma once

#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/schema.h"
#include "tools/source/source.h"

#include <deque>
#include <map>
#include <optional>

namespace recgen {

/// `enum` or `flags`.
struct Enum {
    struct Member {
        std::string name;
        std::int64_t value = 0;
        std::string text;
    };

    source::Location where;
    std::string name;
    bool is_flags = false;
    int size = 2;
    FourCharCode list = FourCharCode::None; ///< the dictionary list that the members' texts make
    std::vector<Member> members;
};

/// The archive in which a code is looked up.
struct Lookup {
    FourCharCode archive = FourCharCode::None;
    int key = 1;
    std::string shown{}; ///< the name of a field of that archive; empty for its `description` or `name`

    bool shows(std::string_view field) const {
        return shown.empty() ? field == "description" || field == "name" : field == shown;
    }
};

inline constexpr std::size_t max_lookups = 4;

/// `DBCF,DBSK` or, with key and shown field, `DBMG:8:code`.
std::vector<Lookup> parse_lookups(std::string_view text, const source::Location& where);

/// What a field holds, as its declaration says it.
enum class Type {
    Text,
    Checkbox,
    Integer,
    Choice, ///< a position in `list`, or a member of an enum
    Flags,
    Code, ///< a FourCharCode
    Date,
    Time,
    Decimal,
    Percent,
    Quantity,
    Amount,
    Price,
    AmountPair,
    PricePair,
    Bytes,
    Group
};

struct Layout;

/// Two amounts, in the company's currency and in the other.
bool is_pair(Type type);

/// How a field of that type is stored when it is looked up nowhere and names no list.
FieldType plain_field_type(Type type);

struct Field {
    source::Location where;
    std::string name;
    FourCharCode code = FourCharCode::None; ///< without one, only C++ sees the field
    std::string title;
    Type type = Type::Text;
    int offset = 0; ///< within its record or group
    int size = 0;   ///< of one element
    int count = 1;
    bool is_array = false;

    std::string type_name; ///< of its enum or group
    const Enum* enumeration = nullptr;
    const Layout* group = nullptr;

    FourCharCode list = FourCharCode::None;
    std::vector<Lookup> lookups;
    FieldFormat format;                ///< how it is shown by default; a coded field's lacks the pool offset
    bool upper = false;                ///< typed in capitals
    std::optional<std::uint32_t> edit; ///< a form's edit format, where the type's own will not do

    FieldOwner owner = FieldOwner::Record;
    bool posted = false;
    bool counter = false;    ///< a last number that postings advance while the record is edited
    bool adjustable = false; ///< posted, and yet a window's user may correct it
    bool computed = false;   ///< not stored: a member function, for keys

    /// Coded with a lookup, a list or a pair. Not for groups.
    FieldType field_type() const;
    ValueKind value_kind() const;
    int end() const { return offset + size * count; }
};

/// The default format of a type that is `size` bytes long; for a pair, that of its first amount.
FieldFormat default_format(Type type, int size);

/// The format of the second amount of a pair.
FieldFormat second_currency_format(Type type);

/// A field that has a code, as the framework's record descriptors list it: a group is followed by its members.
struct LayoutEntry {
    const Field* field;
    FormField entry; ///< with the offset from the start of the record
};

/// One element of one field, however deep in arrays and groups.
struct Value {
    const Field* field;
    std::string name;  ///< `years[2].debit`
    FieldPath path;    ///< empty if the field has no code
    std::string title; ///< with the numbers of its elements
    int offset;
    FieldOwner owner;
    bool posted;
    bool counter;
    bool adjustable;
};

/// A struct: a `group`, a `layout`, or the shape of a `record`.
struct Layout {
    source::Location where;
    std::string struct_name;
    FourCharCode id = FourCharCode::None; ///< of its `qrmc` resource; a group has none
    int size = 0;
    HeadKind head = HeadKind::None;
    std::vector<Field> fields; ///< by offset, beginning with `head` if there is one
    std::vector<Field> computed;
    std::vector<Enum::Member> head_flags;
    std::vector<source::Node> import_lines; ///< the columns of its text import, when not all the titled fields
    /// `code latest.debit PUDA "Title"`: a code for a member of a single group that this one holds, where the group
    /// serves more than once and its own members have none.
    std::vector<source::Node> member_code_lines;

    /// For a layout that is a record kind.
    FourCharCode kind_of = FourCharCode::None;
    int kind = 0;

    std::vector<LayoutEntry> entries() const;
    std::vector<Value> values() const;

    /// As values(), with each pair as its two amounts.
    std::vector<Value> stored_values() const;

    /// Also finds the fields of the head and of groups. Null when there is none.
    const Field* find(FourCharCode code) const;
};

struct Key {
    struct Segment {
        std::string spelling;
        std::vector<std::string> sources; ///< a value's name or a number; two where the filings differ
        bool folded = false;
        int cut_to = 0;
        Field field; ///< the first source, as long as the segment is
    };

    source::Location where;
    int number = 0;
    std::string name;
    std::string title;
    FourCharCode code = FourCharCode::None; ///< by which the search window knows it
    bool unique = false;
    int filings = 1;
    std::vector<Segment> segments;
    int revision = 0;
    std::string definition;
};

struct Seed {
    source::Location where;
    std::vector<source::Token> values; ///< `field=value`
};

struct Record : Layout {
    FourCharCode code = FourCharCode::None;
    std::string key_struct;
    std::string title;
    int version = 1;
    ArchiveScope scope = ArchiveScope::Company;
    Numbering numbering = Numbering::Sequence;
    std::string counter_name;
    CounterField counter;
    NotesKey notes_key = NotesKey::FirstKey;
    FourCharCode master = FourCharCode::None;
    FourCharCode rows = FourCharCode::None;
    bool flat_import = false; ///< `import=flat`: a text import reads it one record per line, and keeps its rows
    std::string kind_field;
    std::vector<Key> keys;
    std::vector<Seed> seeds;
};

class Declarations {
public:
    Declarations() = default;
    Declarations(const Declarations&) = delete;

    void read(const std::string& path, std::string_view utf8);

    /// Reads every `.rec` file in a folder and below.
    void read_folder(const std::string& folder);

    /// The same, first of all, for a part of the program's records: lookups that lead out of it are dropped.
    void read_base_folder(const std::string& folder);

    /// Ties the declarations together and checks them. Call it once, after the last read.
    void resolve();

    const std::vector<std::string>& files() const { return files_; }
    const std::deque<Enum>& enums() const { return enums_; }
    const std::deque<Layout>& groups() const { return groups_; }
    const std::deque<Layout>& layouts() const { return layouts_; }
    const std::deque<Record>& records() const { return records_; }

    /// Null when there is none.
    const Record* find_record(FourCharCode code) const;

    /// A record by its code, or a `layout` by its id.
    const Layout* find_layout(FourCharCode code) const;

    /// The layout of a record kind, null if it is not declared.
    const Layout* find_kind(FourCharCode archive, int kind) const;

    /// An archive that lookups may name before it is declared. Until then they pass over it.
    bool is_planned(FourCharCode code) const;

    /// The number, in its layout, of the field that a lookup shows; none while the archive is only planned.
    std::optional<int> shown_field_number(const Lookup& lookup, const source::Location& where) const;

private:
    friend class Reader;
    friend class Resolver;

    std::vector<std::string> files_;
    std::deque<Enum> enums_;
    std::deque<Layout> groups_;
    std::deque<Layout> heads_; ///< each record has its own, to give the number a code
    std::deque<Layout> layouts_;
    std::deque<Record> records_;
    std::deque<Layout> coded_groups_; ///< a single group's own copy of its type, with the codes of its members
    std::vector<FourCharCode> planned_;
};

} // namespace recgen
