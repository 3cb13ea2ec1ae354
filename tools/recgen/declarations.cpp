/*
 * Answers what the generators ask of the record declarations: how a field is stored and shown,
 * what a layout contains once its groups are opened up, and which archive a lookup leads to.
 * Layouts are flattened in two ways, both by recursion through the groups. entries() lists coded
 * fields once each, arrays included, while values() lists each element of each array. Both results
 * point into the Field objects of the declarations, which must therefore outlive them. Lookups are
 * parsed here and later turned into field numbers, which are positions in entries().
 */
#include "tools/recgen/declarations.h"

#include "tools/source/line_reader.h"
#include "tools/source/output.h"

#include <algorithm>

namespace recgen {

namespace {

constexpr FormatFlag grouped_number = FormatFlag::AlignRight | FormatFlag::Separators;
constexpr FormatFlag rounded_number = grouped_number | FormatFlag::RoundForDisplay | FormatFlag::RoundHalfUp;
constexpr int amount_width = 17;

/// The members of a single group count as fields of what holds it; those of a repeated one follow its own entry.
void add_entries(const Layout& layout, int base, std::vector<LayoutEntry>& entries) {
    for (const Field& field : layout.fields) {
        const int offset = base + field.offset;
        // A single group gets no entry even when it has a code. A repeated group without a code is
        // left out together with its members.
        if (field.group && !field.is_array) {
            add_entries(*field.group, offset, entries);
        } else if (field.code != FourCharCode::None) {
            // The place is kept as an index because the entries added below may move the vector's
            // storage. The type set here is provisional: the number of members is known only after
            // the recursion. With the group at place 5 and 9 entries afterwards, it has 9 - 5 - 1
            // = 3, which includes the entries of nested groups.
            const std::size_t place = entries.size();
            entries.push_back({&field, {field.code, field.field_type(), field.size, offset, field.count}});
            if (field.group) {
                add_entries(*field.group, offset, entries);
                entries[place].entry.type = group_type(entries.size() - place - 1);
            }
        }
    }
}

Value element_of(const Value& holder, const Field& field, int element) {
    Value value = holder;
    value.field = &field;
    value.name += (holder.name.empty() ? "" : ".") + field.name;
    // Elements count from 1: the third of a field at offset 10 with size 8 lies 10 + 2 * 8 = 26
    // bytes into its holder.
    value.offset += field.offset + (element - 1) * field.size;
    // These marks are inherited: once an enclosing group has one, a member cannot take it back.
    // The owner differs, as a member may name another one.
    value.posted |= field.posted;
    value.counter |= field.counter;
    value.adjustable |= field.adjustable;
    if (field.owner != FieldOwner::Record)
        value.owner = field.owner;
    if (field.code != FourCharCode::None)
        value.path.append(field.code);
    if (field.is_array) {
        value.name += "[" + std::to_string(element) + "]";
        value.path.append(element);
        value.title += " " + std::to_string(element);
    }
    return value;
}

/// `holder.title` gathers the numbers of the enclosing elements.
void add_values(const Layout& layout, const Value& holder, bool has_path, std::vector<Value>& values) {
    for (const Field& field : layout.fields) {
        // A path needs a code at each step, except that a single group without one is passed
        // through. A repeated group without a code cuts off everything inside it, however deep.
        const bool is_reachable = has_path && (field.code != FourCharCode::None || (field.group && !field.is_array));
        for (int element = 1; element <= field.count; ++element) {
            Value value = element_of(holder, field, element);
            if (field.group) {
                add_values(*field.group, value, is_reachable, values);
                continue;
            }
            // The group's own title is not used, only the numbers: `debit` titled "Debit" in
            // years[2] becomes "Debit 2". A field without a title stays without one, numbers or
            // not.
            value.title = field.title.empty() ? "" : field.title + value.title;
            // element_of() has already appended the codes it met, so a partial path has to be
            // cleared.
            if (!is_reachable)
                value.path = {};
            values.push_back(std::move(value));
        }
    }
}

} // namespace

std::vector<Lookup> parse_lookups(std::string_view text, const source::Location& where) {
    std::vector<Lookup> lookups;
    for (const std::string& one : source::split(text)) {
        const std::vector<std::string> parts = source::split(one, ':');
        if (parts.size() > 3)
            source::fail(where, "a lookup is ARCHIVE, ARCHIVE:key or ARCHIVE:key:shown_field");
        // Parts that are left out keep the defaults of Lookup: `DBCF` means key 1 and an empty
        // `shown`, `DBMG:8:code` sets all three.
        Lookup& lookup = lookups.emplace_back(Lookup{.archive = source::to_code(parts[0], where)});
        if (parts.size() > 1)
            lookup.key = static_cast<int>(source::to_number(parts[1], where, {1, 99}));
        if (parts.size() > 2)
            lookup.shown = parts[2];
    }
    if (lookups.size() > max_lookups)
        source::fail(where, "a field is looked up in at most four archives");
    return lookups;
}

bool is_pair(Type type) { return type == Type::AmountPair || type == Type::PricePair; }

FieldType plain_field_type(Type type) {
    switch (type) {
        case Type::Text:
        case Type::Checkbox: return FieldType::Text;
        case Type::Date: return FieldType::Date;
        case Type::Time: return FieldType::Time;
        case Type::Decimal:
        case Type::Percent:
        case Type::Quantity:
        case Type::Amount:
        case Type::Price: return FieldType::Decimal;
        case Type::AmountPair:
        case Type::PricePair: return FieldType::CodedNumber;
        // Choices, flags, codes, bytes and groups end here as well, and so would a type added to
        // the enum without a case of its own.
        default: return FieldType::Integer;
    }
}

FieldType Field::field_type() const {
    switch (type) {
        // The answer depends on `lookups`, so it changes for a field whose lookups
        // read_base_folder() drops.
        case Type::Text: return lookups.empty() ? FieldType::Text : FieldType::CodedText;
        case Type::Integer: return lookups.empty() ? FieldType::Integer : FieldType::CodedNumber;
        case Type::Choice: return list == FourCharCode::None ? FieldType::Integer : FieldType::CodedNumber;
        default: return plain_field_type(type);
    }
}

ValueKind Field::value_kind() const {
    switch (type) {
        case Type::Text:
        case Type::Checkbox: return ValueKind::Text;
        case Type::Integer:
        case Type::Choice: return ValueKind::Signed;
        case Type::Time:
        case Type::Flags:
        case Type::Code: return ValueKind::Unsigned;
        case Type::Date: return ValueKind::Date;
        // Amounts, prices, quantities and percentages are Decimal. A whole pair counts as a
        // CodedNumber and so gives Bytes; stored_values() splits it into halves that are Decimal.
        default: return field_type() == FieldType::Decimal ? ValueKind::Decimal : ValueKind::Bytes;
    }
}

FieldFormat default_format(Type type, int size) {
    switch (type) {
        case Type::Integer:
        case Type::Flags:
        // Room for the digits of the largest unsigned number: 2 bytes give 5, 4 give 10, 8 give
        // 20. One byte needs the exception, since 1 * 5 / 2 is 2 and 255 has three digits.
        case Type::Code: return FieldFormat(size == 1 ? 3 : size * 5 / 2, FormatFlag::AlignRight);
        case Type::Choice: return FieldFormat(20);
        case Type::Date: return FieldFormat(10, FormatFlag::Separators | FormatFlag::FourDigitYear);
        case Type::Time: return FieldFormat(8, FormatFlag::Separators | FormatFlag::Seconds);
        case Type::Decimal: return FieldFormat(size * 2 + 1, rounded_number).with_decimals(2);
        case Type::Percent: return FieldFormat(7, rounded_number).with_decimals(2);
        case Type::Quantity: return FieldFormat(14, rounded_number | FormatFlag::Preset2);
        case Type::Amount: return FieldFormat(amount_width, rounded_number | FormatFlag::Preset1);
        case Type::Price: return FieldFormat(amount_width, rounded_number | FormatFlag::Preset4);
        case Type::AmountPair: return FieldFormat(amount_width, rounded_number | FormatFlag::Preset3);
        case Type::PricePair: return FieldFormat(amount_width, rounded_number | FormatFlag::Preset6);
        default: return FieldFormat(size);
    }
}

FieldFormat second_currency_format(Type type) {
    return FieldFormat(amount_width,
                       rounded_number | (type == Type::PricePair ? FormatFlag::Preset4 : FormatFlag::Preset5));
}

std::vector<LayoutEntry> Layout::entries() const {
    std::vector<LayoutEntry> entries;
    add_entries(*this, 0, entries);
    return entries;
}

std::vector<Value> Layout::values() const {
    std::vector<Value> values;
    add_values(*this, Value{}, true, values);
    return values;
}

std::vector<Value> Layout::stored_values() const {
    // Static because the returned values point to it. It stands for either half of amount and
    // price pairs alike and has no name or code, so those must be taken from the Value.
    static const Field half{.type = Type::Amount, .size = 8};
    std::vector<Value> stored;
    for (Value& value : values()) {
        if (is_pair(value.field->type)) {
            value.field = &half;
            // The copy becomes the first half and `value` itself the second: a pair at offset 40
            // gives halves at 40 and 48, with the same path and title.
            stored.push_back(value);
            stored.back().name += ".first";
            value.name += ".second";
            value.offset += half.size;
        }
        stored.push_back(std::move(value));
    }
    return stored;
}

const Field* Layout::find(FourCharCode code) const {
    for (const Field& field : fields) {
        if (field.code == code)
            return &field;
        // Depth first, in the order of the fields: a group's members are searched before the field
        // that follows it, and the first match wins.
        if (const Field* member = field.group ? field.group->find(code) : nullptr)
            return member;
    }
    return nullptr;
}

void Declarations::read_folder(const std::string& folder) {
    for (const std::string& path : source::find_files(folder, ".rec"))
        read(path, source::read_file(path, {path}));
}

void Declarations::read_base_folder(const std::string& folder) {
    read_folder(folder);
    // Runs over all the records read so far, not just this folder's. After another read it would
    // also strip lookups from those records, which is why this read has to come first.
    for (Record& record : records_)
        for (Field& field : record.fields)
            std::erase_if(field.lookups, [&](const Lookup& lookup) { return !find_record(lookup.archive); });
}

const Record* Declarations::find_record(FourCharCode code) const {
    const auto found = std::ranges::find(records_, code, &Record::code);
    return found == records_.end() ? nullptr : &*found;
}

const Layout* Declarations::find_layout(FourCharCode code) const {
    const auto found = std::ranges::find(layouts_, code, &Layout::id);
    return found == layouts_.end() ? find_record(code) : &*found;
}

const Layout* Declarations::find_kind(FourCharCode archive, int kind) const {
    for (const Layout& layout : layouts_)
        if (layout.kind_of == archive && layout.kind == kind)
            return &layout;
    return nullptr;
}

bool Declarations::is_planned(FourCharCode code) const {
    // Declaring the archive is enough to end its planned state; its code may stay in the list.
    return !find_record(code) && std::ranges::find(planned_, code) != planned_.end();
}

std::optional<int> Declarations::shown_field_number(const Lookup& lookup, const source::Location& where) const {
    if (is_planned(lookup.archive))
        return std::nullopt;
    const std::string archive = code_to_text(lookup.archive);
    const Record* record = find_record(lookup.archive);
    if (!record)
        source::fail(where, "there is no archive " + archive);
    // The default key 1 is checked too, so an archive without a key 1 cannot be looked up by its
    // code alone.
    if (std::ranges::find(record->keys, lookup.key, &Key::number) == record->keys.end())
        source::fail(where, archive + " has no key " + std::to_string(lookup.key));

    const std::vector<LayoutEntry> entries = record->entries();
    // The number is the position among the coded entries, from 1, not the index in `fields`:
    // uncoded fields are skipped and group members counted. With no shown field named, whichever
    // of `description` and `name` comes first is taken.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (lookup.shows(entries[i].field->name))
            return static_cast<int>(i + 1);
    const std::string wanted = lookup.shown.empty() ? "description" : lookup.shown;
    source::fail(where, archive + " has no field " + wanted + " with a code; write ARCHIVE:key:shown_field");
}

} // namespace recgen
