/*
 * Drives a run: `read` parses a file and hands each top-level node to the kind that owns its
 * keyword, and `finish` then has the kinds resolve and emit before it gathers the outputs. In
 * these passes the kinds fill a header and a program per resource file, plus a shared program and
 * a dictionary. Each file's statements become one function, and a generated registration function
 * calls them all. Files are kept sorted by path, so the output doesn't depend on the order of
 * reading.
 */
#include "tools/rescomp/compilation.h"

#include "tools/rescomp/archives.h"
#include "tools/rescomp/dictionary.h"

#include <algorithm>
#include <filesystem>

namespace rescomp {

namespace {

/// `resources/shell/login.res` gives `add_resources_shell_login`.
std::string adder_name(const std::string& path) {
    // Different paths can give one name: `a/b-c.res` and `a/b_c.res` both become `add_a_b_c`.
    // `read` claims the name, so such a clash fails there and not when the generated program is
    // linked.
    std::string name = "add_" + source::with_extension(path, "");
    std::ranges::replace_if(
        name, [](unsigned char character) { return !std::isalnum(character); }, '_');
    return name;
}

// Includes are carried over one by one, because they must stand outside the braces that now
// enclose the body.
source::CppFile as_function(const source::CppFile& statements, const std::string& name) {
    source::CppFile file;
    for (const std::string& header : statements.includes())
        file.include(header);
    file.add("void " + name + "() {\n" + statements.body() + "}");
    return file;
}

} // namespace

Compilation::Compilation(const recgen::Declarations& records, std::string generated_folder)
    : records_(records), generated_(std::move(generated_folder)), dictionary_(std::make_unique<Dictionary>()) {
    // Runs in the body, when all members exist, since it calls back into `add_kind`.
    add_kinds(*this);
}

// Defined here because the header only declares `Dictionary`, and destroying its `unique_ptr`
// needs the whole type.
Compilation::~Compilation() = default;

// The order of calls is the order in which kinds resolve and emit. The keyword map holds plain
// pointers, which stay good when the vector grows because the kinds themselves don't move.
void Compilation::add_kind(std::unique_ptr<Kind> kind, std::initializer_list<std::string_view> keywords) {
    for (const std::string_view keyword : keywords)
        if (!kind_by_keyword_.emplace(keyword, kind.get()).second)
            throw std::logic_error("two kinds have the keyword " + std::string(keyword));
    kinds_.push_back(std::move(kind));
}

// Works only for a place in a file already given to `read`; for another, `at` throws.
source::CppFile& Compilation::header(const source::Location& where) { return files_.at(where.file).header; }

source::CppFile& Compilation::program(const source::Location& where) { return files_.at(where.file).program; }

void Compilation::claim(const std::string& what, const source::Location& where) {
    if (const auto [first, is_new] = claims_.emplace(what, where); !is_new)
        source::fail_clash(where, what + " is declared twice", first->second);
}

std::string Compilation::read_data_file(const std::string& name, const source::Location& where) const {
    const std::filesystem::path beside = std::filesystem::path(where.file).replace_filename(name);
    const std::filesystem::path generated = generated_ / beside;
    // The file beside the source wins when both exist. When neither does, the path beside it is
    // the one passed on, so a failure concerns the place where the author would put the file.
    return source::read_file(!exists(beside) && exists(generated) ? generated : beside, where);
}

void Compilation::read(const std::string& path, std::string_view utf8) {
    // Also stops the same path from being read twice, which would replace nodes that kinds may
    // still refer to.
    claim("the function " + adder_name(path), {path});
    File& file = files_[path];
    // The nodes are stored before any kind sees them, and map entries stay where they are as files
    // are added, so references to them last.
    file.nodes = source::parse(utf8, path);
    for (const source::Node& node : file.nodes) {
        const auto kind = kind_by_keyword_.find(node.keyword());
        if (kind == kind_by_keyword_.end())
            source::fail(node.where, "unknown keyword " + node.tokens.front().spelling());
        kind->second->read(node, *this);
    }
}

std::vector<std::string> Compilation::paths() const {
    std::vector<std::string> paths;
    for (const auto& [path, file] : files_)
        paths.push_back(path);
    return paths;
}

source::OutputFiles Compilation::finish(const OutputPaths& paths) {
    for (const std::unique_ptr<Kind>& kind : kinds_)
        kind->resolve(*this);
    // A separate loop, so that whatever one kind hands another in `resolve` has arrived before the
    // first `emit`, even if the receiver comes earlier in the list.
    for (const std::unique_ptr<Kind>& kind : kinds_)
        kind->emit(*this);

    // Files are turned into text only now, because kinds may add to any header or program until
    // the last `emit` ends.
    source::OutputFiles outputs;
    for (const auto& [path, file] : files_) {
        const std::string generated = generated_ + "/" + path;
        outputs[source::with_extension(generated, ".h")] = file.header.as_header(path);
        outputs[source::with_extension(generated, ".cpp")] =
            as_function(file.program, adder_name(path)).as_source(path);
    }
    add_program_files(paths, outputs);
    kind<Archives>().add_files(*this, paths, generated_, outputs);
    outputs[paths.dictionary] = dictionary_->file_content();
    return outputs;
}

void Compilation::add_program_files(const OutputPaths& paths, source::OutputFiles& outputs) const {
    const std::string function = "register_" + paths.name + "_resources";
    const std::string stem = paths.folder + "/resources";
    // These sources would generate files at paths that the tool writes itself:
    // `resources/resources.res` would give the same `resources/resources.h` as the header of the
    // registration function.
    std::vector<std::string> reserved{stem + ".res", paths.folder + "/declared_archives.res",
                                      paths.folder + "/declared_rules.res"};
    for (const std::string& subsystem : Archives::subsystems(*this, paths.folder))
        reserved.push_back(paths.folder + "/" + subsystem + "/declared_handlers.res");
    for (const std::string& name : reserved)
        if (files_.contains(name))
            source::fail({name}, "this file name is reserved");

    source::CppFile header;
    header.add("/// Hands the compiled resources to the framework.\nvoid " + function + "();");
    outputs[generated_ + "/" + stem + ".h"] = header.as_header(paths.folder);

    source::CppFile program;
    program.include(stem + ".h");
    for (const std::string& included : shared_program_.includes())
        program.include(included);
    // The adders are defined in the other generated programs, so each is declared here before the
    // function that calls it.
    for (const auto& [path, file] : files_)
        program.add("void " + adder_name(path) + "();");
    program.add("\nvoid " + function + "() {");
    for (const auto& [path, file] : files_)
        program.add("    " + adder_name(path) + "();");
    // The shared statements close the function body, after every adder call.
    program.add(shared_program_.body() + "}");
    outputs[generated_ + "/" + stem + ".cpp"] = program.as_source(paths.folder);
}

} // namespace rescomp
