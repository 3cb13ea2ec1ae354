// The source of a `.rec` file: its record layouts, and the tables of records/schema.h.
#include "tools/recgen/generator.h"
#include "tools/source/line_reader.h"

#include <algorithm>

namespace recgen {

using source::cpp_code;
using source::cpp_text;
using source::join;
using std::to_string;

namespace {

template <class Enumeration>
std::string enumerator(const std::string& type, Enumeration value) {
    return type + "{" + to_string(to_underlying(value)) + "}";
}

std::string braced(const std::vector<std::string>& parts) { return "{" + join(parts) + "}"; }

std::string boolean(bool value) { return value ? "true" : "false"; }

/// `years[1].debit` counts from 1, C++ from 0.
std::string member_access(const std::string& value_name) {
    std::string access;
    for (const std::string& piece : source::split(value_name, '[')) {
        std::size_t digits = 0;
        access += access.empty() ? piece : "[" + to_string(std::stoi(piece, &digits) - 1);
        if (digits > 0)
            access += piece.substr(digits);
    }
    return "record." + access;
}

std::string source_expression(const Record& record, const std::string& name) {
    if (source::as_number(name))
        return name;
    const bool is_computed = std::ranges::find(record.computed, name, &Field::name) != record.computed.end();
    return member_access(name) + (is_computed ? "()" : "");
}

class TableWriter {
public:
    explicit TableWriter(const Declarations& declarations) : all_(declarations) {}

    source::CppFile write(const std::string& path) {
        file_.include(source::with_extension(path, ".h"));
        file_.include("records/schema.h");
        for (const Layout& layout : all_.layouts())
            if (layout.where.file == path)
                write_layout(layout);
        for (const Record& record : all_.records()) {
            if (record.where.file == path) {
                write_layout(record);
                write_archive(record);
            }
        }
        return file_;
    }

private:
    /// Gives what stands for the table where a span is wanted.
    std::string write_table(const std::string& type, const std::string& name, const std::vector<std::string>& rows) {
        if (rows.empty())
            return "{}";
        const std::string full_name = prefix_ + name;
        file_.add("constexpr " + type + " " + full_name + "[] = {\n    " + join(rows, ",\n    ") + "};\n\n");
        return full_name;
    }

    void write_layout(const Layout& layout) {
        prefix_ = layout.struct_name + "_";
        std::vector<std::string> rows;
        for (const auto& [field, entry] : layout.entries())
            rows.push_back(braced({cpp_code(entry.id), enumerator("FieldType", entry.type.get()), to_string(entry.size),
                                   to_string(entry.offset), to_string(entry.count)}));
        const std::string table = write_table("FormField", "entries", rows);
        file_.add("RecordLayout " + layout.struct_name + "::layout() { return " +
                  braced({table, to_string(layout.size)}) + "; }\n\n");
    }

    std::string write_fields(const Record& record) {
        std::vector<std::string> rows;
        for (const Value& value : record.stored_values())
            rows.push_back(
                braced({cpp_text(value.name), enumerator("ValueKind", value.field->value_kind()),
                        to_string(value.offset), to_string(value.field->size), enumerator("FieldOwner", value.owner),
                        boolean(value.posted), boolean(value.counter), boolean(value.adjustable)}));
        return write_table("ArchiveField", "fields", rows);
    }

    std::string write_key_builder(const Record& record, const Key& key) {
        std::vector<std::string> arguments;
        for (const Key::Segment& segment : key.segments) {
            std::string argument = source_expression(record, segment.sources.front());
            if (segment.sources.size() > 1)
                argument = "filing == 0 ? " + argument + " : " + source_expression(record, segment.sources.back());
            arguments.push_back(argument);
        }
        const std::string name = prefix_ + "build_" + key.name;
        file_.add("static void " + name + "(ByteView bytes, [[maybe_unused]] int filing, ByteSpan key) {");
        file_.add("    const auto& record = record_in<" + record.struct_name + ">(bytes);");
        file_.add("    " + record.key_struct + "::" + key.name + "(" + join(arguments) + ").copy_to(key);\n}\n\n");
        return name;
    }

    std::string write_keys(const Record& record) {
        std::vector<std::string> rows;
        for (const Key& key : record.keys) {
            std::vector<std::string> segments;
            int size = 0;
            for (const Key::Segment& segment : key.segments) {
                const ValueKind kind = segment.folded ? ValueKind::FoldedText : segment.field.value_kind();
                segments.push_back(braced({enumerator("ValueKind", kind), to_string(segment.field.size)}));
                size += segment.field.size;
            }
            rows.push_back(braced({to_string(key.number), cpp_text(key.name),
                                   write_table("KeySegment", "segments_" + key.name, segments), to_string(size),
                                   boolean(key.unique), to_string(key.filings), write_key_builder(record, key),
                                   cpp_text(key.definition)}));
        }
        return write_table("ArchiveKey", "keys", rows);
    }

    std::string write_kinds(const Record& record) {
        std::vector<std::string> rows;
        for (const Layout& layout : all_.layouts()) {
            if (layout.kind_of != record.code || record.master != FourCharCode::None)
                continue;
            const Layout* row = all_.find_kind(record.rows, layout.kind);
            rows.push_back(braced({to_string(layout.kind), to_string(layout.size), to_string(row ? row->size : 0)}));
        }
        return write_table("RecordKind", "kinds", rows);
    }

    std::string write_seeds(const Record& record) {
        std::vector<std::string> rows;
        for (const Seed& seed : record.seeds) {
            std::vector<std::string> values;
            for (const source::Token& value : seed.values)
                values.push_back(braced({cpp_text(value.key), cpp_text(value.value)}));
            rows.push_back(write_table("SeedValue", "seed_" + to_string(rows.size() + 1), values));
        }
        return write_table("SeedRow", "seeds", rows);
    }

    std::string write_lookups(const Record& record) {
        std::vector<std::string> rows;
        for (const Value& value : record.stored_values())
            for (const Lookup& lookup : value.field->lookups)
                if (all_.find_record(lookup.archive))
                    rows.push_back(braced({cpp_text(value.name), cpp_code(lookup.archive), to_string(lookup.key)}));
        return write_table("CodeLookup", "lookups", rows);
    }

    void write_archive(const Record& record) {
        const std::vector<std::string> members = {
            ".code = " + cpp_code(record.code),
            ".title = " + cpp_text(record.title),
            ".size = " + to_string(record.size),
            ".version = " + to_string(record.version),
            ".scope = " + enumerator("ArchiveScope", record.scope),
            ".head = " + enumerator("HeadKind", record.head),
            ".numbering = " + enumerator("Numbering", record.numbering),
            ".counter = " + braced({cpp_code(record.counter.block), to_string(record.counter.offset)}),
            ".notes_key = " + enumerator("NotesKey", record.notes_key),
            ".master = " + cpp_code(record.master),
            ".rows = " + cpp_code(record.rows),
            ".fields = " + write_fields(record),
            ".keys = " + write_keys(record),
            ".kinds = " + write_kinds(record),
            ".kind_field = " + cpp_text(record.kind_field),
            ".seeds = " + write_seeds(record),
            ".lookups = " + write_lookups(record)};
        file_.add("extern constexpr ArchiveSchema " + table_name(record) + " = {\n    " + join(members, ",\n    ") +
                  "};\n\n");
    }

    const Declarations& all_;
    source::CppFile file_;
    std::string prefix_; ///< of the names of the current struct's tables
};

} // namespace

source::CppFile tables_for(const Declarations& declarations, const std::string& path) {
    return TableWriter(declarations).write(path);
}

} // namespace recgen
