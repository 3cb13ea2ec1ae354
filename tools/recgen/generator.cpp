/*
 * Builds the C++ sources for a target folder as a map from path to text; nothing is written to
 * disk here. Each declaration file in the folder yields a header and a source, and one more source
 * gathers the folder's archive tables into schema functions. A target with a namespace has its
 * files wrapped in it and gets a schema header as well. Declarations from other folders take part
 * in the reading but produce no files.
 */
#include "tools/recgen/generator.h"

#include <filesystem>

namespace recgen {

namespace {

// The slash keeps `records` from matching `records_old/a.rec`; subfolders of any depth do match.
bool is_in(const std::string& path, const std::string& folder) { return path.starts_with(folder + "/"); }

/// `const Schema& <function>()`, which holds the archives declared in `folder` and those of the schema `base`.
void add_schema_function(source::CppFile& file, const Declarations& declarations, const std::string& function,
                         const std::string& folder, const std::string& base) {
    std::vector<std::string> tables;
    for (const Record& record : declarations.records()) {
        if (is_in(record.where.file, folder)) {
            file.add("extern const ArchiveSchema " + table_name(record) + ";");
            tables.push_back("&" + table_name(record));
        }
    }
    file.add("\nconst Schema& " + function + "() {");
    // The generated static is built at the first call, so the base schema is complete by then
    // whatever the order in which the program's sources are initialised.
    file.add("    static const Schema all = " + base + ".with(Schema(std::vector<const ArchiveSchema*>{" +
             source::join(tables) + "}));");
    file.add("    return all;\n}\n\n");
}

void add_schema_files(const Declarations& declarations, const Target& target, source::OutputFiles& outputs) {
    const std::string stem = target.generated + "/" + target.folder + "/schema";
    source::CppFile list;
    list.include("records/schema.h");
    if (target.name_space.empty()) {
        add_schema_function(list, declarations, "core_schema", target.folder + "/core", "Schema()");
        add_schema_function(list, declarations, "program_schema", target.folder, "core_schema()");
    } else {
        // The unqualified core_schema() is found from inside the namespace because the target
        // without one defines it at global scope.
        add_schema_function(list, declarations, "schema", target.folder, "core_schema()");
        source::CppFile header;
        header.include("records/schema.h");
        header.add("/// The core archives and those of this folder.\nconst Schema& schema();");
        outputs[stem + ".h"] = target.enclose(header).as_header(target.folder);
    }
    outputs[stem + ".cpp"] = target.enclose(list).as_source(target.folder);
}

} // namespace

source::CppFile Target::enclose(const source::CppFile& file) const {
    if (name_space.empty())
        return file;
    source::CppFile enclosed;
    // The includes have to stay outside the namespace, or everything the headers declare would
    // land in it.
    for (const std::string& header : file.includes())
        enclosed.include(header);
    enclosed.add("namespace " + name_space + " {\n\n" + file.body() + "\n}");
    return enclosed;
}

std::string table_name(const Record& record) { return record.struct_name + "_archive"; }

source::OutputFiles generate(const Declarations& declarations, const Target& target) {
    source::OutputFiles outputs;
    for (const std::string& path : declarations.files()) {
        // A schema.rec would generate the same two paths as add_schema_files(), which runs last
        // and would overwrite them.
        if (path == target.folder + "/schema.rec")
            source::fail({path}, "this file name is reserved");
        if (std::filesystem::exists(source::with_extension(path, ".h")))
            source::fail({path}, "a header of the same name would hide the generated one");
        // Comes after the two checks, so they also cover declaration files read from other
        // folders.
        if (!is_in(path, target.folder))
            continue;
        const std::string generated = target.generated + "/" + path;
        outputs[source::with_extension(generated, ".h")] =
            target.enclose(header_for(declarations, path)).as_header(path);
        outputs[source::with_extension(generated, ".cpp")] =
            target.enclose(tables_for(declarations, path)).as_source(path);
    }
    add_schema_files(declarations, target, outputs);
    return outputs;
}

} // namespace recgen
