// The header of a `.rec` file: its enums, structs and typed keys.
#include "framework/runtime/windows_1252.h"
#include "tools/recgen/generator.h"

#include <algorithm>

namespace recgen {

using std::to_string;

namespace {

// Writes one header as text: the enums, groups, records and layouts declared under a given path
// become C++ types that match their stored bytes. HeaderWriter::write fixes the order, since a
// struct needs the types of its members complete before it. write_fields turns offsets into
// members and fills the gaps, and static assertions in the output check the result. The
// declarations must be resolved first, because the types, sizes and sorted offsets used here are
// settled by the resolver.
std::string integer_type(int size, bool is_unsigned) {
    // Sizes are in bytes: 2 gives std::int16_t, or std::uint16_t when unsigned.
    return (is_unsigned ? "std::uint" : "std::int") + to_string(size * 8) + "_t";
}

std::string byte_array(int size) { return "std::array<std::uint8_t, " + to_string(size) + ">"; }

std::string element_type(const Field& field) {
    // Comes before the switch because a field with an enum also has the type Choice or Flags,
    // which would give it a plain integer.
    if (field.enumeration)
        return "Stored<" + field.enumeration->name + ">";
    switch (field.type) {
        case Type::Text:
        case Type::Checkbox: return "Text<" + to_string(field.size) + ">";
        case Type::Integer:
        case Type::Choice: return "Stored<" + integer_type(field.size, false) + ">";
        case Type::Time:
        case Type::Flags: return "Stored<" + integer_type(field.size, true) + ">";
        case Type::Code: return "Stored<FourCharCode>";
        case Type::Date: return "DayNumber";
        case Type::Decimal: return "Decimal<" + to_string(field.size) + ">";
        case Type::Percent: return "Percent";
        case Type::Quantity: return "Quantity";
        case Type::Amount:
        case Type::Price: return "Amount";
        case Type::AmountPair:
        case Type::PricePair: return "AmountPair";
        case Type::Bytes: return byte_array(field.size);
        // A group whose members were coded for one field is a copy that keeps the struct's name,
        // so both spell the same C++ type.
        case Type::Group: return field.group->struct_name;
    }
    return {};
}

std::string comment(const std::string& text) { return text.empty() ? "" : " ///< " + to_utf8(text); }

// Keeps the path by reference, so it must not outlive the caller's string; header_for uses it
// within one expression.
class HeaderWriter {
public:
    HeaderWriter(const Declarations& declarations, const std::string& path) : all_(declarations), path_(path) {}

    source::CppFile write() {
        file_.include("records/stored_types.h");
        for (const Enum& enumeration : all_.enums())
            if (enumeration.where.file == path_)
                write_enum(enumeration);
        // Groups go before the records and layouts, which hold them by value.
        for (const Layout* group : groups_by_size())
            write_struct(*group, {});
        for (const Record& record : all_.records())
            if (record.where.file == path_)
                write_record(record);
        for (const Layout& layout : all_.layouts())
            if (layout.where.file == path_)
                write_struct(layout, kind_constants(layout));
        return file_;
    }

private:
    std::vector<const Layout*> groups_by_size() const {
        std::vector<const Layout*> groups;
        for (const Layout& group : all_.groups())
            if (group.where.file == path_)
                groups.push_back(&group);
        // The resolver makes a group larger than those it holds, so rising size puts each struct
        // after the ones it needs.
        std::ranges::stable_sort(groups, {}, &Layout::size);
        return groups;
    }

    void write_enum(const Enum& enumeration) {
        file_.add("enum class " + enumeration.name + " : " + integer_type(enumeration.size, enumeration.is_flags) +
                  " {");
        // The reader refuses a declared None in flags, so this member cannot clash.
        if (enumeration.is_flags)
            file_.add("    None = 0,");
        for (const Enum::Member& member : enumeration.members) {
            const std::string value = enumeration.is_flags ? source::cpp_hex(static_cast<std::uint32_t>(member.value))
                                                           : to_string(member.value);
            file_.add("    " + member.name + " = " + value + "," + comment(member.text));
        }
        file_.add(enumeration.is_flags ? "};\nFLAG_ENUM(" + enumeration.name + ");\n\n" : "};\n\n");
    }

    static std::vector<std::string> kind_constants(const Layout& layout) {
        if (!layout.kind)
            return {};
        return {"static constexpr FourCharCode archive_code = " + source::cpp_code(layout.kind_of) + ";",
                "static constexpr int record_kind = " + to_string(layout.kind) + ";"};
    }

    void write_record(const Record& record) {
        std::vector<std::string> constants = {
            "static constexpr FourCharCode archive_code = " + source::cpp_code(record.code) + ";",
            "using Key = " + record.key_struct + ";"};
        // A master and its rows name each other, so neither header could wait for the other's
        // struct; a forward declaration is enough for an alias.
        for (const auto& [alias, code] : {std::pair("Row", record.rows), std::pair("Master", record.master)}) {
            if (const Record* other = all_.find_record(code)) {
                file_.add("struct " + other->struct_name + ";");
                constants.push_back("using " + std::string(alias) + " = " + other->struct_name + ";");
            }
        }

        // The keys take the record's struct as a template argument, so it is declared ahead of
        // them and defined after them.
        file_.add("struct " + record.struct_name + ";\n\nstruct " + record.key_struct + " {");
        for (const Key& key : record.keys) {
            std::vector<std::string> types = {record.struct_name};
            // The segment's field is the resolver's copy with the cut applied: a text of 30 bytes
            // cut to 20 gives Text<20>.
            for (const Key::Segment& segment : key.segments)
                types.push_back(element_type(segment.field));
            file_.add("    static constexpr RecordKey<" + source::join(types) + "> " + key.name + "{" +
                      to_string(key.number) + "};");
        }
        file_.add("};\n\n/// " + to_utf8(record.title));
        write_struct(record, constants);
    }

    void write_struct(const Layout& layout, const std::vector<std::string>& constants) {
        file_.add("struct " + layout.struct_name + " {");
        for (const std::string& constant : constants)
            file_.add("    " + constant);
        for (const Enum::Member& mark : layout.head_flags)
            file_.add("    static constexpr HeadFlags " + mark.name + "{" +
                      source::cpp_hex(static_cast<std::uint32_t>(mark.value)) + "};");
        // Groups have no layout id, and so get no layout() function.
        if (layout.id != FourCharCode::None) {
            file_.add("    static constexpr FourCharCode layout_id = " + source::cpp_code(layout.id) + ";");
            file_.add("    static RecordLayout layout();\n\n");
        }
        write_fields(layout);
        // If the compiler pads the struct, or a member's type has another size, the generated
        // header does not compile, instead of reading shifted bytes.
        file_.add("};\nstatic_assert(sizeof(" + layout.struct_name + ") == " + to_string(layout.size) + ");");
        for (const Field& field : layout.fields)
            file_.add("static_assert(offsetof(" + layout.struct_name + ", " + field.name +
                      ") == " + to_string(field.offset) + ");");
        file_.add("");
    }

    // Relies on fields sorted by offset. With 4 bytes at 0, 2 bytes at 10 and a size of 16, it
    // writes reserved_4 with 6 bytes between them and reserved_12 with 4 bytes at the end.
    void write_fields(const Layout& layout) {
        int end = 0;
        for (const Field& field : layout.fields) {
            write_reserve(end, field.offset);
            include_type_of(field);
            const std::string type = field.is_array
                                         ? "std::array<" + element_type(field) + ", " + to_string(field.count) + ">"
                                         : element_type(field);
            const std::string code = field.code == FourCharCode::None ? "" : code_to_text(field.code) + " ";
            // An array of plain bytes has no initial value of its own, hence the braces.
            file_.add("    " + type + " " + field.name + (field.type == Type::Bytes ? "{};" : ";") +
                      comment(std::string(without_padding(code + field.title))));
            end = field.end();
        }
        write_reserve(end, layout.size);
        // Computed fields take no bytes; each is only declared here, as a const member function.
        for (const Field& field : layout.computed) {
            include_type_of(field);
            file_.add("\n    " + element_type(field) + " " + field.name + "() const;");
        }
    }

    // The offset in the name keeps it unique within the struct. Fields that touch get nothing
    // between them.
    void write_reserve(int from, int to) {
        if (from < to)
            file_.add("    " + byte_array(to - from) + " reserved_" + to_string(from) + "{};");
    }

    void include_type_of(const Field& field) {
        if (field.type_name.empty())
            return;
        // Once resolved, a field with a type name has either a group or an enum, so without a
        // group the enum is there.
        const std::string& declared_in = (field.group ? field.group->where : field.enumeration->where).file;
        if (declared_in != path_)
            file_.include(source::with_extension(declared_in, ".h"));
    }

    const Declarations& all_;
    const std::string& path_;
    source::CppFile file_;
};

} // namespace

source::CppFile header_for(const Declarations& declarations, const std::string& path) {
    return HeaderWriter(declarations, path).write();
}

} // namespace recgen
