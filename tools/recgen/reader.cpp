// Turns the lines of a `.rec` file into declarations. What refers to other declarations is left to the resolver.
#include "tools/recgen/declarations.h"
#include "tools/source/line_reader.h"

#include <algorithm>

namespace recgen {

using source::LineReader;
using source::Node;

namespace {

// Parses declaration lines into enums, layouts, records and keys, and stores them in Declarations.
// Declarations::read splits a text into nodes and hands each to a Reader, which chooses by
// keyword; the lines of a block then go to functions for fields, keys, seeds and the like. Each
// line is read through a LineReader: words in their order, options by name, and finish at the end.
// Mistakes that show within a line or block are refused here, while type names, the fields of keys
// and code lines are kept as written for the resolver.
constexpr source::Range record_sizes{1, 0x7FFF};

/// The structs of records/record_head.h.
constexpr std::string_view head_declarations = R"(
RecordHead 26
  0  number          int 4
  4  created_on DTCR date    "Data creazione"
  6  created_at ORCR time    "Ora creazione"
  10 flags      USFL flags 2 "Indicatori"
  12 created_by WHOC int 2   "Creato dall'utente"
  14 changed_on DTUM date    "Data ultima modifica"
  16 changed_at ORUM time    "Ora ultima modifica"
  20 changed_by WHOM int 2   "Modificato dall'utente"
  22 row_count       int 4
RowHead 6
  0 master int 4
  4 number int 2
)";

// Links a type word to its type and, where the type alone fixes it, to the size in bytes.
struct TypeWord {
    std::string_view word;
    Type type;
    int size; ///< 0 when it follows the word
};

// A word missing from this table is taken as the name of an enum or a group. With size 0 the next
// word gives the size, as in text 30; date is 2 bytes without saying so.
constexpr TypeWord type_words[] = {
    {"text", Type::Text, 0},         {"checkbox", Type::Checkbox, 0},
    {"int", Type::Integer, 0},       {"choice", Type::Choice, 2},
    {"flags", Type::Flags, 0},       {"fourcc", Type::Code, 4},
    {"date", Type::Date, 2},         {"time", Type::Time, 4},
    {"decimal", Type::Decimal, 0},   {"percent", Type::Percent, 4},
    {"quantity", Type::Quantity, 6}, {"amount", Type::Amount, 8},
    {"price", Type::Price, 8},       {"pair", Type::AmountPair, 16},
    {"bytes", Type::Bytes, 0},       {"price_pair", Type::PricePair, 16},
};

// Gives nothing when the option is absent, so the caller supplies the default. An unknown word
// fails with the list of known ones, which the loop has gathered in full by then.
template <class Value>
std::optional<Value> read_choice(LineReader& line, const std::string& key,
                                 std::initializer_list<std::pair<std::string_view, Value>> choices) {
    const std::optional<std::string> word = line.option(key);
    if (!word)
        return std::nullopt;
    std::string known;
    for (const auto& [name, value] : choices) {
        if (name == *word)
            return value;
        known += " " + std::string(name);
    }
    line.fail(key + "= is one of:" + known);
}

void require_integer_size(const LineReader& line, int size) {
    if (size != 1 && size != 2 && size != 4)
        line.fail("the size must be 1, 2 or 4");
}

/// Type words and type names have a small letter; a field's code has none.
bool is_field_code(const source::Token* token) {
    // The token is null at the end of the line. DTCR passes and date does not, which is how the
    // optional code is told from the type that follows it.
    return token && token->is_word() &&
           std::ranges::none_of(token->value, [](char letter) { return letter >= 'a' && letter <= 'z'; });
}

// Splits off an array's count: prices[5] becomes the name prices with count 5. A count below 2 is
// refused, and a name without brackets is no array.
void read_field_name(LineReader& line, Field& field) {
    std::string name = line.word("the field's name");
    if (const std::size_t bracket = name.find('['); bracket != std::string::npos && name.ends_with(']')) {
        // Leaves out both brackets: in prices[5] the first is at 6 and the length is 9, so one
        // character remains.
        const std::string count = name.substr(bracket + 1, name.size() - bracket - 2);
        field.count = static_cast<int>(source::to_number(count, line.where(), {2, record_sizes.max}));
        field.is_array = true;
        name.erase(bracket);
    }
    field.name = source::to_name(name, line.where());
}

void read_field_type(LineReader& line, Field& field) {
    const std::string word = line.word("the field's type");
    const TypeWord* known = std::ranges::find(type_words, word, &TypeWord::word);
    if (known == std::end(type_words)) {
        // The enum or group may be declared later or in another file, so type, size and format
        // keep their defaults until the resolver finds it.
        field.type_name = word;
        return;
    }
    field.type = known->type;
    field.size = known->size ? known->size : line.number("the size after " + word, record_sizes);
    // The list's code stands right after the type word, so it has to be read before the title and
    // the options.
    if (field.type == Type::Choice)
        field.list = line.code("the list of the choices");
    if (field.type == Type::Integer || field.type == Type::Flags)
        require_integer_size(line, field.size);
    if (field.type == Type::Decimal && field.size != 4 && field.size != 6 && field.size != 8 && field.size != 16)
        line.fail("the size must be 4, 6, 8 or 16");
    // Set before read_field_options runs, which changes this format or replaces it.
    field.format = default_format(field.type, field.size);
}

// Clears all the presets first, so that at most one is set afterwards. For example, pcl3 sets
// Preset3 with no decimals, while 2 sets two decimals and no preset.
FieldFormat with_decimals(FieldFormat format, const std::string& decimals, const source::Location& where) {
    constexpr FormatFlag presets[] = {FormatFlag::Preset1, FormatFlag::Preset2, FormatFlag::Preset3,
                                      FormatFlag::Preset4, FormatFlag::Preset5, FormatFlag::Preset6};
    for (const FormatFlag preset : presets)
        format = format.without(preset);
    if (decimals.starts_with("pcl"))
        return format.with_decimals(0).with(presets[source::to_number(decimals.substr(3), where, {1, 6}) - 1]);
    return format.with_decimals(static_cast<int>(source::to_number(decimals, where, {0, 15})));
}

// The order matters: format= replaces the whole format, and width= and decimals= then change parts
// of the result. Read the other way round, format= would undo them.
void read_field_options(LineReader& line, Field& field) {
    if (const auto word = line.bits_option("format"))
        field.format = FieldFormat::from_word(*word);
    if (const auto width = line.number_option("width", {1, FieldFormat::max_width}))
        field.format = field.format.with_width(*width);
    if (const auto decimals = line.option("decimals")) {
        if (field.field_type() != FieldType::Decimal)
            line.fail("decimals= needs a single decimal number");
        field.format = with_decimals(field.format, *decimals, line.where());
    }
    if (const auto lookups = line.option("lookup")) {
        // A field with a type name is refused too, since its type is not known until the resolver
        // runs.
        if (!field.type_name.empty() || (field.type != Type::Text && field.type != Type::Integer))
            line.fail("only a text or an integer can be looked up");
        field.lookups = parse_lookups(*lookups, line.where());
    }
    field.edit = line.bits_option("edit");
    // A field with lookups is upper even if the line does not say so.
    field.upper = line.flag("upper") || !field.lookups.empty();
    field.posted = line.flag("posted");
    field.counter = line.flag("counter");
    field.adjustable = line.flag("adjustable");
    if (line.flag("company"))
        field.owner = FieldOwner::Company;
    else if (line.flag("warehouse"))
        field.owner = FieldOwner::Warehouse;
}

// Reads the offset, name, optional code, type, optional title and options, in that order. In the
// head, 10 flags USFL flags 2 is the field flags at byte 10, with the code USFL and a size of 2. A
// computed field has the word computed in place of the offset.
Field read_field(const Node& node) {
    LineReader line(node);
    Field field{.where = node.where};
    field.computed = line.accept("computed");
    if (!field.computed) {
        // The callers pass on lines whose keyword they do not know, so a line without a number in
        // front is reported as an unknown keyword.
        if (!line.peek() || !source::as_number(line.peek()->value))
            line.fail("unknown keyword " + node.tokens.front().spelling() + "; a field begins with its offset");
        field.offset = line.number("the field's offset", {0, record_sizes.max});
    }
    read_field_name(line, field);
    if (is_field_code(line.peek()))
        field.code = line.code("the field's code");
    read_field_type(line, field);
    field.title = line.optional_text().value_or("");
    read_field_options(line, field);
    line.finish();
    return field;
}

// A member is a bare name, which takes the default value, or a name with a value: Sales=4 arrives
// as one token whose key is the name.
Enum::Member read_member(const Node& node, std::int64_t default_value) {
    LineReader line(node);
    Enum::Member member{.value = default_value};
    if (const source::Token& first = node.tokens.front(); !first.key.empty()) {
        member.name = source::to_name(first.key, node.where);
        member.value = source::to_number(*line.option(first.key), node.where, {.max = 0xFFFF'FFFF});
    } else {
        member.name = line.name("a member's name");
    }
    member.text = line.optional_text().value_or("");
    line.finish();
    return member;
}

Enum read_enum(const Node& node) {
    LineReader line(node);
    Enum declared{.where = node.where, .is_flags = line.word("enum or flags") == "flags"};
    declared.name = line.name("the type's name");
    declared.size = line.number_option("size").value_or(declared.size);
    require_integer_size(line, declared.size);
    if (!declared.is_flags)
        declared.list = line.code_option("list").value_or(FourCharCode::None);

    // Without values, an enum counts 1, 2, 3 and flags double 1, 2, 4. A given value moves the
    // count: after a flag of 8 comes 16, and after one of 0 comes 1.
    std::int64_t next = 1;
    for (const Node& child : line.finish_block()) {
        const Enum::Member& member = declared.members.emplace_back(read_member(child, next));
        // The new member is already in the list, so its own name counts once.
        if (std::ranges::count(declared.members, member.name, &Enum::Member::name) > 1)
            source::fail(child.where, member.name + " is declared twice");
        if (declared.is_flags && member.name == "None")
            source::fail(child.where, "flags have the member None by themselves");
        // An enum loses one bit to the sign: with size 1 it goes up to 127 and flags up to 255.
        // The shift is done in 64 bits because the limit for flags of 4 bytes needs a 33rd bit.
        if (member.value >= std::int64_t{1} << (declared.size * 8 - (declared.is_flags ? 0 : 1)))
            source::fail(child.where, member.name + " does not fit; give the type a size=");
        // Compares two conditions: a missing text must go with a value below 1. A member 0 with a
        // text fails, and so does a member 1 without one.
        if (declared.list != FourCharCode::None && member.text.empty() != (member.value < 1))
            source::fail(child.where, "in a list, the members from 1 up have a text, and no others");
        next = declared.is_flags ? std::max<std::int64_t>(member.value * 2, 1) : member.value + 1;
    }
    return declared;
}

// Reads one field of a key with its modifiers, in either order. name:20:nocase is cut to 20 bytes
// and folded; a|b has two sources, and the record is filed under both.
Key::Segment read_segment(const std::string& spelling, const source::Location& where) {
    const std::vector<std::string> parts = source::split(spelling, ':');
    Key::Segment segment{.spelling = spelling, .sources = source::split(parts.front(), '|')};
    if (segment.sources.size() > 2)
        source::fail(where, "a record is filed at most twice");
    for (const std::string& modifier : std::span(parts).subspan(1)) {
        if (modifier == "nocase")
            segment.folded = true;
        else
            segment.cut_to = static_cast<int>(source::to_number(modifier, where, {1, record_sizes.max}));
    }
    return segment;
}

Key read_key(const Node& node) {
    LineReader line(node);
    line.accept("key");
    Key key{.where = node.where, .number = line.number("the key's number", {1, 99})};
    key.name = line.name("the key's name");
    key.title = line.optional_text().value_or("");
    key.code = line.code_option("code").value_or(FourCharCode::None);
    key.unique = line.flag("unique");
    // Becomes part of the key's definition, so a new revision changes the definition even when the
    // fields stay the same.
    key.revision = line.number_option("revision").value_or(0);
    // Takes each word that is left as a field of the key, so the title, options and flags have to
    // be read before this loop. It runs at least once, since a key needs a field.
    do
        key.segments.push_back(read_segment(line.word("a field of the key"), node.where));
    while (line.peek());
    line.finish();
    return key;
}

int read_size(LineReader& line) {
    const std::optional<int> size = line.number_option("size", record_sizes);
    if (!size)
        line.fail("size= is missing");
    return *size;
}

// Gives nothing without head=, because the defaults differ: a record gets the record head, a
// layout none.
std::optional<HeadKind> read_head_kind(LineReader& line) {
    return read_choice<HeadKind>(line, "head",
                                 {{"none", HeadKind::None}, {"record", HeadKind::Record}, {"row", HeadKind::Row}});
}

// Called only for archives without a master. An archive of rows gets its scope from the master, in
// the resolver.
void read_storage_options(LineReader& line, Record& record) {
    using enum ArchiveScope;
    record.scope = read_choice<ArchiveScope>(line, "scope",
                                             {{"common", Common},
                                              {"company", Company},
                                              {"customers", CustomersGroup},
                                              {"accounts", AccountsGroup},
                                              {"articles", ArticlesGroup}})
                       .value_or(Company);
    record.counter_name = line.option("counter").value_or("");
    // counter= settles the numbering by itself, so ids= is looked at only without it.
    if (!record.counter_name.empty())
        record.numbering = Numbering::Counter;
    else if (const auto numbering = read_choice<Numbering>(
                 line, "ids",
                 {{"company", Numbering::Company}, {"single", Numbering::Single}, {"gapless", Numbering::Gapless}}))
        record.numbering = *numbering;
    record.notes_key =
        read_choice<NotesKey>(line, "notes", {{"key", NotesKey::FirstKey}, {"number", NotesKey::NumberAsText}})
            .value_or(NotesKey::FirstKey);
    record.flat_import = read_choice<bool>(line, "import", {{"flat", true}, {"typed", false}}).value_or(false);
    record.kind_field = line.option("kind").value_or("");
    record.head = read_head_kind(line).value_or(HeadKind::Record);
}

/// All archives' layouts have ids with one prefix, and the last two letters of the archive's code.
FourCharCode layout_id(FourCharCode archive) { return code_from_text("RL" + code_to_text(archive).substr(2)); }

} // namespace

// Adds to a Declarations that it does not own. One is made for each top-level node, so it carries
// nothing from one to the next.
class Reader {
public:
    explicit Reader(Declarations& declarations) : all_(declarations) {}

    void read(const Node& node) {
        if (node.keyword() == "record")
            read_record(node);
        else if (node.keyword() == "layout")
            read_layout(node);
        else if (node.keyword() == "group")
            read_group(node);
        else if (node.keyword() == "enum" || node.keyword() == "flags")
            all_.enums_.push_back(read_enum(node));
        else if (node.keyword() == "planned")
            read_planned(node);
        else
            source::fail(node.where, "unknown keyword " + node.tokens.front().spelling());
    }

private:
    void read_planned(const Node& node) {
        LineReader line(node);
        line.accept("planned");
        while (line.peek())
            all_.planned_.push_back(line.code("an archive's code"));
        line.finish();
    }

    // The layout id stays unset, and the resolver knows a group by that. Code lines are kept as
    // nodes, since the members they name belong to groups that may not have been read yet.
    void read_group(const Node& node) {
        LineReader line(node);
        line.accept("group");
        Layout& group = all_.groups_.emplace_back(Layout{node.where, line.name("the group's name")});
        group.size = read_size(line);
        for (const Node& child : line.finish_block()) {
            if (child.keyword() == "code")
                group.member_code_lines.push_back(child);
            else
                group.fields.push_back(read_field(child));
        }
    }

    void read_layout(const Node& node) {
        LineReader line(node);
        line.accept("layout");
        Layout& layout = all_.layouts_.emplace_back(Layout{.where = node.where, .id = line.code("the layout's id")});
        layout.struct_name = line.name("the name of its struct");
        layout.size = read_size(line);
        layout.head = read_head_kind(line).value_or(HeadKind::None);
        layout.kind_of = line.code_option("of").value_or(FourCharCode::None);
        layout.kind = line.number_option("kind", {1, 99}).value_or(0);
        if ((layout.kind != 0) != (layout.kind_of != FourCharCode::None))
            line.fail("kind= and of= go together");

        // Added before the block is read, because the lines in it may give codes to the head's
        // fields.
        Layout* head = add_head(layout);
        for (const Node& child : line.finish_block())
            read_layout_line(child, layout, head);
    }

    void read_record(const Node& node) {
        LineReader line(node);
        line.accept("record");
        Record& record = all_.records_.emplace_back();
        record.where = node.where;
        record.code = line.code("the archive's code");
        // The code PUNI gives the id RLNI. Two archives with the same last letters would share an
        // id, so the resolver refuses them.
        record.id = layout_id(record.code);
        record.key_struct = line.name("the record's English name") + "Key";
        record.title = line.text("the archive's title");
        record.size = read_size(line);
        record.version = line.number_option("version", {.min = 1}).value_or(1);

        record.master = line.code_option("master").value_or(FourCharCode::None);
        // The master decides what kind of archive this is: rows get a fixed head and first key,
        // and storage options are read only for the others.
        const bool is_row = record.master != FourCharCode::None;
        if (is_row)
            make_row_archive(record);
        else
            read_storage_options(line, record);
        // PUNI gives PUNIRecord, or PUNIRow if it has a master, unless struct= names it.
        const std::string usual_name = code_to_text(record.code) + (is_row ? "Row" : "Record");
        record.struct_name = source::to_name(line.option("struct").value_or(usual_name), node.where);

        Layout* head = add_head(record);
        for (const Node& child : line.finish_block()) {
            if (child.keyword() == "key")
                record.keys.push_back(read_key(child));
            else if (child.keyword() == "seed")
                record.seeds.push_back(read_seed(child));
            else
                read_layout_line(child, record, head);
        }
    }

    // Rows are found by the master's number and then their own. This takes key 1 and the name
    // by_master, so a key line that uses either again is refused by the resolver.
    static void make_row_archive(Record& record) {
        record.head = HeadKind::Row;
        record.keys.push_back(read_key(source::parse("key 1 by_master head.master head.number unique", "").front()));
        // The key came from a string without a path, so errors about it are made to point at the
        // record.
        record.keys.back().where = record.where;
    }

    // Keeps the assignments as tokens; the resolver checks their names and turns enum members into
    // numbers.
    static Seed read_seed(const Node& node) {
        LineReader line(node);
        line.accept("seed");
        Seed seed{node.where, line.remaining_options()};
        line.finish();
        return seed;
    }

    // Adds the head as a field of the layout and returns it, or null if there is none. Each layout
    // gets its own head, because head lines give it codes and titles of its own. The field keeps a
    // pointer to it, so heads_ must not move its elements when it grows.
    Layout* add_head(Layout& layout) {
        if (layout.head == HeadKind::None)
            return nullptr;
        // Parsed once for all layouts; the fields are read from it anew for each.
        static const std::vector<Node> heads = source::parse(head_declarations, "the head");
        // Follows the order in head_declarations: RecordHead first, then RowHead.
        const Node& declaration = heads[layout.head == HeadKind::Record ? 0 : 1];
        LineReader line(declaration);
        Layout& head = all_.heads_.emplace_back(Layout{layout.where, line.name("a name")});
        head.size = line.number("a size");
        // Head fields take the layout's place, since the head's text is no file that an error
        // could point to.
        for (const Node& child : declaration.children)
            head.fields.emplace_back(read_field(child)).where = layout.where;

        // Type, size and group are complete here and there is no type name, so the resolver leaves
        // this field's type alone.
        layout.fields.push_back(
            {.where = layout.where, .name = "head", .type = Type::Group, .size = head.size, .group = &head});
        return &head;
    }

    // A head line needs a head, and a mark line a record head, since only that one has flags.
    // Otherwise both fall through to read_field, which refuses them as unknown keywords.
    static void read_layout_line(const Node& node, Layout& layout, Layout* head) {
        if (node.keyword() == "import")
            layout.import_lines.push_back(node);
        else if (node.keyword() == "code")
            layout.member_code_lines.push_back(node);
        else if (node.keyword() == "head" && head)
            name_head_field(node, *head);
        else if (node.keyword() == "mark" && layout.head == HeadKind::Record)
            read_mark(node, layout);
        else if (Field field = read_field(node); field.computed)
            layout.computed.push_back(std::move(field));
        else
            layout.fields.push_back(std::move(field));
    }

    /// `head number PUNI "Numero Utente"`
    static void name_head_field(const Node& node, Layout& head) {
        LineReader line(node);
        line.accept("head");
        const std::string name = line.word("a field of the head");
        const auto field = std::ranges::find(head.fields, name, &Field::name);
        if (field == head.fields.end())
            line.fail("the head has no field " + name);
        // Errors about this field now point at the head line instead of the record's first line.
        field->where = node.where;
        field->code = line.code("the field's code");
        field->title = line.optional_text().value_or("");
        line.finish();
    }

    /// `mark enciphered 0x2000`
    static void read_mark(const Node& node, Layout& layout) {
        LineReader line(node);
        line.accept("mark");
        // The head's flags have 16 bits; the limit keeps marks out of the top two.
        layout.head_flags.push_back({line.name("the mark's name"), line.number("its bit", {1, 0x3FFF})});
        line.finish();
    }

    Declarations& all_;
};

// Can be called for many files, whose declarations add up; resolve has to wait until the last one
// is read.
void Declarations::read(const std::string& path, std::string_view utf8) {
    files_.push_back(path);
    for (const Node& node : source::parse(utf8, path))
        Reader(*this).read(node);
}

} // namespace recgen
