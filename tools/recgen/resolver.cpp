// Ties the declarations to each other, and refuses those that cannot be right.
#include "records/record_key.h"
#include "tools/recgen/declarations.h"
#include "tools/source/line_reader.h"

#include <algorithm>

namespace recgen {

using source::fail;
using source::Location;

namespace {

// Turns the declarations as read into ones that the writers can use, and fails on those that
// contradict each other. Resolver::resolve goes over the groups, layouts and records in passes
// that build on each other: names, types and sizes, places, member codes, and then keys, seeds,
// masters, counters, kinds and lookups. Results are stored in the same objects and linked by
// pointers, so the collections in Declarations must not move their elements from then on.
// UniqueNames finds duplicates within one set and reports both places.
class UniqueNames {
public:
    // The text is both the message and what is compared, so it has to say what sort of thing it
    // names. That lets one set hold a key's number and its name without a false clash.
    void add(const std::string& what, const Location& where) {
        if (const auto [first, is_new] = places_.emplace(what, where); !is_new)
            source::fail_clash(where, what + " is declared twice", first->second);
    }

private:
    std::map<std::string, Location> places_;
};

std::string bytes_of_field(const Field& field) {
    // The end is one past the last byte: offset 4 with 2 bytes gives bytes 4 to 5.
    return field.name + " (bytes " + std::to_string(field.offset) + " to " + std::to_string(field.end() - 1) + ")";
}

// Needs the sizes that resolve_types fills in. The header writer relies on the order made here
// when it fills the gaps.
void place_fields(Layout& layout) {
    std::ranges::stable_sort(layout.fields, {}, &Field::offset);
    UniqueNames names;
    const Field* previous = nullptr;
    for (const Field& field : layout.fields) {
        names.add("the field " + field.name, field.where);
        // The fields so far are sorted and do not overlap, so only the one just before can reach
        // into this one.
        if (previous && field.offset < previous->end())
            source::fail_clash(field.where, bytes_of_field(field) + " overlaps " + bytes_of_field(*previous),
                               previous->where);
        if (field.end() > layout.size)
            fail(field.where, bytes_of_field(field) + " does not fit in size=" + std::to_string(layout.size));
        previous = &field;
    }
    // Computed fields have no place, but they become members of the same struct and share its
    // names.
    for (const Field& field : layout.computed)
        names.add("the field " + field.name, field.where);
}

void check_codes(const Layout& layout) {
    // A new set for each layout: a code has to be unique within its struct, not across the
    // archives.
    UniqueNames codes;
    for (const LayoutEntry& entry : layout.entries())
        codes.add("the field code " + code_to_text(entry.field->code) + " of " + layout.struct_name,
                  entry.field->where);
}

void give_enum(Field& field, const Enum& enumeration) {
    field.enumeration = &enumeration;
    field.type = enumeration.is_flags ? Type::Flags : Type::Choice;
    field.size = enumeration.size;
    field.list = enumeration.list;
    // A format that the field's line has set stays; only an untouched one is derived from the
    // enum.
    if (field.format != FieldFormat())
        return;
    // With a list, the field is as wide as its longest text: Euro and Dollaro give 7. Without one,
    // it is shown as an integer of its size.
    std::size_t width = 0;
    for (const Enum::Member& member : enumeration.members)
        width = std::max(width, member.text.size());
    field.format = field.list == FourCharCode::None ? default_format(Type::Integer, field.size) : FieldFormat(width);
}

void give_group(Field& field, const Layout& group) {
    field.group = &group;
    field.type = Type::Group;
    field.size = group.size;
    if (field.code != FourCharCode::None && !field.is_array)
        fail(field.where, "only a repeated group has a code; the members of a single one are reached by theirs");
}

const Value* find_value(const std::vector<Value>& values, const std::string& name) {
    const auto found = std::ranges::find(values, name, &Value::name);
    return found == values.end() ? nullptr : &*found;
}

/// A stored value with its offset in the record, a computed field, or a constant, which is an Int16.
Field key_source(const Record& record, const std::vector<Value>& values, const std::string& name,
                 const Location& where) {
    if (source::as_number(name))
        return {.type = Type::Integer, .size = 2};
    if (const auto found = std::ranges::find(record.computed, name, &Field::name); found != record.computed.end())
        return *found;
    const Value* value = find_value(values, name);
    if (!value)
        fail(where, "there is no field " + name + "; of an array, a group or a pair, name one value");
    if (value->owner != FieldOwner::Record)
        fail(where, name + " is in the company part, which cannot be in a key");
    // Works on a copy, because the field's own offset counts from the group that holds it, while a
    // key needs the offset in the record: a member at 4 in a group at 40 is at 44.
    Field field = *value->field;
    field.offset = value->offset;
    return field;
}

// Settles the type and size of one segment and adds it to the key's definition. With a single
// source, front and back are the same name and the comparison of the two sides holds by itself.
void resolve_segment(const Record& record, const std::vector<Value>& values, Key& key, Key::Segment& segment) {
    segment.field = key_source(record, values, segment.sources.front(), key.where);
    const Field last = key_source(record, values, segment.sources.back(), key.where);
    // Compared before the cut, so the whole fields have to agree, not just the part that is kept.
    if (last.type != segment.field.type || last.size != segment.field.size)
        fail(key.where, "the two sides of " + segment.spelling + " differ in type or size");
    if ((segment.folded || segment.cut_to) && segment.field.type != Type::Text)
        fail(key.where, "only a text can be cut or nocase: " + segment.spelling);
    // A cut can only shorten: 20 makes a text of 30 bytes 20 long, and 40 leaves it at 30.
    if (segment.cut_to)
        segment.field.size = std::min(segment.cut_to, segment.field.size);
    key.filings = std::max(key.filings, static_cast<int>(segment.sources.size()));

    // Offsets stand for the names, so that renaming a field does not make every database build the key again.
    for (const std::string& name : segment.sources) {
        const Value* value = find_value(values, name);
        // A stored value adds its offset, while a constant or a computed field has none and adds
        // its name. A text at 26 cut to 20 adds @26|, then the number of its kind, a colon, 20 and
        // a space.
        key.definition += (value ? "@" + std::to_string(value->offset) : name) + "|";
    }
    // Folding counts as a kind of its own, so adding nocase changes the definition too.
    const ValueKind kind = segment.folded ? ValueKind::FoldedText : segment.field.value_kind();
    key.definition += std::to_string(to_underlying(kind)) + ":" + std::to_string(segment.field.size) + " ";
}

void resolve_keys(Record& record) {
    // The values point at the record's fields, so these must be sorted and complete by now and
    // must not move while the list is in use.
    const std::vector<Value> values = record.stored_values();
    std::ranges::stable_sort(record.keys, {}, &Key::number);
    UniqueNames names;
    for (Key& key : record.keys) {
        names.add("key " + std::to_string(key.number), key.where);
        names.add("the key " + key.name, key.where);
        std::size_t size = 0;
        for (Key::Segment& segment : key.segments) {
            resolve_segment(record, values, key, segment);
            size += segment.field.size;
        }
        // A key without code= goes by the code of its first field.
        if (key.code == FourCharCode::None)
            key.code = key.segments.front().field.code;
        // Adds up the sizes after cutting, so a cut can bring a key under the limit.
        if (size > max_key_size)
            fail(key.where, "the key is longer than " + std::to_string(max_key_size) + " bytes");
        // Closes the definition: a unique key with revision 2 ends in unique r2, one that is not
        // unique in r2.
        key.definition += (key.unique ? "unique r" : "r") + std::to_string(key.revision);
    }
}

/// `Euro` or `Sales|Purchases` as a number.
std::string member_values(const Enum& enumeration, const std::string& names, const Location& where) {
    std::int64_t bits = 0;
    for (const std::string& name : source::split(names, '|')) {
        const auto member = std::ranges::find(enumeration.members, name, &Enum::Member::name);
        if (member == enumeration.members.end())
            fail(where, enumeration.name + " has no member " + name);
        // Several names are joined bit by bit: with Sales as 1 and Purchases as 2, Sales|Purchases
        // gives 3.
        bits |= member->value;
    }
    return std::to_string(bits);
}

void resolve_seeds(Record& record) {
    const std::vector<Value> values = record.stored_values();
    for (Seed& seed : record.seeds) {
        for (source::Token& assignment : seed.values) {
            const Value* value = find_value(values, assignment.key);
            if (!value)
                fail(seed.where, "there is no field " + assignment.key);
            // Numbers stay as they are, and so do the values of fields without an enum; only
            // member names are replaced, in the seed itself.
            if (value->field->enumeration && !source::as_number(assignment.value))
                assignment.value = member_values(*value->field->enumeration, assignment.value, seed.where);
        }
    }
}

} // namespace

class Resolver {
public:
    // Groups come first, so when a layout or record copies a group to code its members, the
    // group's own code lines have been applied.
    explicit Resolver(Declarations& declarations) : all_(declarations) {
        for (Layout& group : all_.groups_)
            structs_.push_back(&group);
        for (Layout& layout : all_.layouts_)
            structs_.push_back(&layout);
        for (Record& record : all_.records_)
            structs_.push_back(&record);
    }

    void resolve() {
        // Has to be first: later passes look things up by name or code and take the first match,
        // which is right only if there is no second.
        check_names();
        for (Layout* layout : structs_)
            resolve_types(*layout);
        // A separate pass, because a field's end depends on its size, and resolve_types has to set
        // that first.
        for (Layout* layout : structs_)
            place_fields(*layout);
        // Waits until the types are resolved, since it follows the fields to their groups.
        for (Layout* layout : structs_)
            code_members(*layout);
        for (const Layout* layout : structs_)
            check_codes(*layout);
        // Keys, seeds and counters use offsets, which are final only now. A counter may lie in
        // another record, so all of them must have been placed.
        for (Record& record : all_.records_) {
            resolve_keys(record);
            resolve_seeds(record);
            resolve_master(record);
            resolve_counter(record);
        }
        check_kinds();
        for (Layout* layout : structs_)
            resolve_lookups(*layout);
    }

private:
    // Enums, structs and key structs are entered with the same words, the name, because they end
    // up in one C++ namespace. Codes, layout ids and kinds have words of their own and cannot
    // clash with them.
    void check_names() const {
        UniqueNames names;
        for (const Record& record : all_.records_) {
            names.add("the archive " + code_to_text(record.code), record.where);
            // They name its layout RLxx and its import template IMxx.
            names.add("the last two letters " + code_to_text(record.code).substr(2) + " of an archive's code",
                      record.where);
            names.add("the name " + record.key_struct, record.where);
        }
        for (const Enum& enumeration : all_.enums_)
            names.add("the name " + enumeration.name, enumeration.where);
        for (const Layout* layout : structs_) {
            names.add("the name " + layout->struct_name, layout->where);
            if (layout->id != FourCharCode::None)
                names.add("the layout id " + code_to_text(layout->id), layout->where);
            if (layout->kind)
                names.add("kind " + std::to_string(layout->kind) + " of " + code_to_text(layout->kind_of),
                          layout->where);
        }
    }

    void resolve_types(Layout& layout) const {
        for (Field& field : layout.computed)
            resolve_type(field);
        // Layouts and records have an id, so the size test below applies to groups alone.
        for (Field& field : layout.fields) {
            resolve_type(field);
            // So no group holds itself, and sorting the groups by size puts each after those it holds.
            if (layout.id == FourCharCode::None && field.group && field.size >= layout.size)
                fail(field.where, "a group must be smaller than the group that holds it");
        }
    }

    // Only fields with a type name are left to do; those with a type word were finished by the
    // reader, and the head was linked there.
    void resolve_type(Field& field) const {
        if (field.type_name.empty())
            return;
        const auto enumeration = std::ranges::find(all_.enums_, field.type_name, &Enum::name);
        const auto group = std::ranges::find(all_.groups_, field.type_name, &Layout::struct_name);
        if (enumeration != all_.enums_.end())
            give_enum(field, *enumeration);
        else if (group != all_.groups_.end())
            give_group(field, *group);
        else
            fail(field.where, "unknown type " + field.type_name);
    }

    /// The group type stays one struct in C++; the field takes a copy of its layout in which the members are coded.
    void code_members(Layout& layout) const {
        for (const source::Node& node : layout.member_code_lines) {
            source::LineReader line(node);
            line.accept("code");
            const std::vector<std::string> names = source::split(line.word("a group's field and its member"), '.');
            const FourCharCode code = line.code("the member's code");
            const std::string title = line.optional_text().value_or("");
            line.finish();

            // Anything but exactly two names leaves the holder at the end, so it fails below. An
            // array is refused because one code could not tell its elements apart.
            const auto holder =
                names.size() == 2 ? std::ranges::find(layout.fields, names[0], &Field::name) : layout.fields.end();
            if (holder == layout.fields.end() || !holder->group || holder->is_array)
                line.fail("name a single group of this one and one of its members: holder.member");
            Layout& copy = copy_of_group(*holder);
            const auto member = std::ranges::find(copy.fields, names[1], &Field::name);
            if (member == copy.fields.end() || member->group || member->code != FourCharCode::None)
                line.fail(names[1] + " is not an uncoded field of " + copy.struct_name);
            // Changes the copy only, so other fields of the same group type keep their members
            // uncoded.
            member->code = code;
            member->title = title;
            member->where = node.where;
        }
    }

    // The first code line for a field makes the copy, and later ones find it by its address and
    // add to it. The copy keeps the struct's name and place, so headers still use and include the
    // one struct. Fields point into coded_groups_, which must not move its elements when it grows.
    Layout& copy_of_group(Field& field) const {
        for (Layout& copy : all_.coded_groups_)
            if (&copy == field.group)
                return copy;
        Layout& copy = all_.coded_groups_.emplace_back(*field.group);
        field.group = &copy;
        return copy;
    }

    void resolve_master(Record& rows) const {
        if (rows.master == FourCharCode::None)
            return;
        const auto master = std::ranges::find(all_.records_, rows.master, &Record::code);
        // An archive of rows has a row head, so it cannot be a master in turn.
        if (master == all_.records_.end() || master->head != HeadKind::Record)
            fail(rows.where, "the master " + code_to_text(rows.master) + " is not an archive with a record head");
        if (master->rows != FourCharCode::None)
            source::fail_clash(rows.where, "a master has one archive of rows", all_.find_record(master->rows)->where);
        // Links both ways: the master learns its rows, which also makes a second archive of rows
        // fail above, and the rows take over its scope.
        master->rows = rows.code;
        rows.scope = master->scope;
    }

    void resolve_counter(Record& record) const {
        if (record.counter_name.empty())
            return;
        const std::string block_name = record.counter_name.substr(0, 5);
        const Record* block =
            block_name == "SYST." || block_name == "CMMN." ? all_.find_record(code_from_text(block_name)) : nullptr;
        const std::vector<Value> values = block ? block->values() : std::vector<Value>();
        // The block's name includes the dot, so the field's name begins right after it:
        // SYST.last_order is looked up as last_order.
        const Value* counter = block ? find_value(values, record.counter_name.substr(block_name.size())) : nullptr;
        if (!counter || counter->field->type != Type::Integer || counter->field->size != 4)
            fail(record.where, "counter=" + record.counter_name + " is not an `int 4` field of SYST or CMMN");
        // The offset fits into 16 bits, since the reader allows no record larger than 0x7FFF
        // bytes.
        record.counter = {block->code, static_cast<std::uint16_t>(counter->offset)};
    }

    void check_kinds() const {
        for (const Record& record : all_.records_)
            if (!record.kind_field.empty() && !find_value(record.values(), record.kind_field))
                fail(record.where, "there is no field " + record.kind_field);
        for (const Layout& layout : all_.layouts_) {
            if (!layout.kind)
                continue;
            const Record* record = all_.find_record(layout.kind_of);
            if (!record)
                fail(layout.where, "there is no archive " + code_to_text(layout.kind_of));
            if (record->master == FourCharCode::None && record->kind_field.empty())
                fail(record->where, "an archive with kinds names the field that holds the kind: kind=<field>");
            // Rows have no kind= of their own, so each of their kinds needs a layout of the same
            // kind on the master's side.
            if (record->master != FourCharCode::None && !all_.find_kind(record->master, layout.kind))
                fail(layout.where, "the master has no layout of this kind");
        }
    }

    // A lookup that leads to no shown field is dropped here rather than refused. The field stays
    // upper, which the reader set while the lookup was still there.
    void resolve_lookups(Layout& layout) const {
        for (Field& field : layout.fields)
            std::erase_if(field.lookups,
                          [&](const Lookup& lookup) { return !all_.shown_field_number(lookup, field.where); });
    }

    Declarations& all_;
    // Points at the groups, layouts and records within Declarations; the heads are not among them.
    std::vector<Layout*> structs_;
};

// To be called once, after the last read: keys add to their definitions, and a master that already
// has its rows is refused.
void Declarations::resolve() { Resolver(*this).resolve(); }

} // namespace recgen
