/*
 * Collects the values of a window's data record, gives each a byte offset and writes the matching
 * struct. Values are added in the order of the lines, some pinned to an offset, and then `place`
 * settles the rest and the total size. `place_of` and `write_struct` read those offsets and so
 * must come after it. The index that `add` gives stays valid because the list itself is never
 * reordered.
 */
#include "tools/rescomp/window_record.h"

#include <algorithm>
#include <map>

namespace rescomp {

namespace {

constexpr source::Range value_sizes{1, 65535};

struct FixedType {
    std::string cpp;
    int size;
};

// Each size must be the real size of the C++ type, since offsets are counted from it and the
// generated struct is asserted against the sum.
const std::map<std::string, FixedType> fixed_types = {{"byte", {"std::uint8_t", 1}},
                                                      {"int16", {"Int16", 2}},
                                                      {"uint16", {"UInt16", 2}},
                                                      {"int32", {"Int32", 4}},
                                                      {"uint32", {"UInt32", 4}},
                                                      {"date", {"DayNumber", 2}},
                                                      {"code", {"Stored<FourCharCode>", 4}}};

std::string byte_array(int size) { return "std::array<std::uint8_t, " + std::to_string(size) + ">"; }

} // namespace

std::string name_from_code(FourCharCode code) {
    std::string name;
    // Unsigned, because the character functions are undefined for negative values.
    for (const unsigned char character : code_to_text(code))
        if (std::isalnum(character))
            name += static_cast<char>(std::tolower(character));
    // Covers a code without any letter or digit, which gives just `n`.
    if (name.empty() || std::isdigit(name.front()))
        return "n" + name;
    return source::is_cpp_keyword(name) ? name + "_" : name;
}

int WindowRecord::add(Value value) {
    if (const auto other = std::ranges::find(values_, value.name, &Value::name); other != values_.end())
        source::fail_clash(value.where,
                           "the data record has " + value.name + " already; give another name with as=", other->where);
    values_.push_back(std::move(value));
    // Counts from 0, unlike the item numbers.
    return static_cast<int>(values_.size()) - 1;
}

int WindowRecord::add_for_item(source::LineReader& line, FourCharCode code, std::string type, int size) {
    const std::string name = source::to_name(line.option("as").value_or(name_from_code(code)), line.where());
    return add({line.where(), name, std::move(type), size, line.pin()});
}

void WindowRecord::read_value(source::LineReader& line) {
    // The pin is taken first although it stands last on the line, after the type.
    Value value{.where = line.where(), .offset = line.pin()};
    value.name = line.name("the value's name");
    const std::string type = line.word("its type");
    if (const auto fixed = fixed_types.find(type); fixed != fixed_types.end()) {
        value.type = fixed->second.cpp;
        value.size = fixed->second.size;
    } else if (type == "text" || type == "decimal" || type == "bytes") {
        value.size = line.number("its size in bytes", value_sizes);
        const std::string size = "<" + std::to_string(value.size) + ">";
        // `text 32` becomes `Text<32>` with 32 bytes, `bytes 16` an array of 16.
        value.type = type == "text" ? "Text" + size : type == "decimal" ? "Decimal" + size : byte_array(value.size);
    } else {
        line.fail("unknown type " + type);
    }
    line.finish();
    add(std::move(value));
}

// Compares half-open ranges: a value at 4 with 2 bytes is hit by an offset of 5 but not by 6.
// Values without an offset are passed over. `except` is recognised by its address, so it must be
// the element of the list and not a copy.
const WindowRecord::Value* WindowRecord::occupant(int offset, int size, const Value& except) const {
    const auto found = std::ranges::find_if(values_, [&](const Value& value) {
        return &value != &except && value.offset && *value.offset < offset + size &&
               offset < *value.offset + value.size;
    });
    return found == values_.end() ? nullptr : &*found;
}

void WindowRecord::place(std::optional<int> given_size, const source::Location& where) {
    int next = 0;
    for (Value& value : values_) {
        if (!value.offset) {
            // Steps past each value in the way, including pinned ones that come later in the list.
            // With an int16, an int32 and an int16 pinned at 4, the first lies at 0, the second
            // would cover 2 to 5 and moves to 6, and bytes 2 and 3 stay free. `next` grows at each
            // step, so the loop ends.
            while (const Value* other = occupant(next, value.size, value))
                next = *other->offset + other->size;
            value.offset = next;
        } else if (const Value* other = occupant(*value.offset, value.size, value)) {
            source::fail_clash(value.where, value.name + " overlaps " + other->name + " in the data record",
                               other->where);
        }
        next = *value.offset + value.size;
        size_ = std::max(size_, next);
    }
    // Without a given size this compares the size with itself and cannot fail. A larger given size
    // leaves spare bytes at the end.
    if (size_ > given_size.value_or(size_))
        source::fail(where, "the data record needs " + std::to_string(size_) + " bytes, more than its size=");
    size_ = given_size.value_or(size_);
}

std::string WindowRecord::place_of(int value) const {
    return "{" + std::to_string(*values_[value].offset) + ", " + std::to_string(values_[value].size) + "}";
}

void WindowRecord::write_struct(const std::string& name, source::CppFile& header) const {
    if (size_ == 0)
        return;
    for (const char* file : {"framework/runtime/day_number.h", "framework/runtime/four_char_code.h",
                             "framework/runtime/text.h", "framework/ui/dialogs/data_record.h"})
        header.include(file);
    // Sorted as a copy, since place_of still needs the original indexes. Pins can put a later line
    // at a lower offset.
    std::vector<Value> values = values_;
    std::ranges::sort(values, {}, &Value::offset);

    int end = 0;
    const auto reserve_up_to = [&](int offset) {
        // Fills a gap so that the next member lands on its offset. Bytes 2 and 3 become a two-byte
        // array `reserved_2`, a name that is unique because it is the start of the gap.
        if (offset > end)
            header.add("    " + byte_array(offset - end) + " reserved_" + std::to_string(end) + "{};");
    };
    header.add("\nstruct " + name + " {");
    for (const Value& value : values) {
        if (value.type.starts_with("Decimal"))
            header.include("framework/runtime/decimal.h");
        reserve_up_to(*value.offset);
        header.add("    " + value.type + " " + value.name + "{};");
        end = *value.offset + value.size;
    }
    reserve_up_to(size_);
    header.add("};\nstatic_assert(sizeof(" + name + ") == " + std::to_string(size_) + ");");
}

} // namespace rescomp
