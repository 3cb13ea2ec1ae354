// One run of the resource compiler, and what a kind of resource must provide to take part in it.
#pragma once

#include "tools/source/line_reader.h"
#include "tools/source/output.h"

#include <memory>

namespace recgen {
class Declarations;
}

namespace rescomp {

class Compilation;
class Dictionary;

/// Compiles the top-level lines that begin with its keywords. Each pass ends for all kinds before the next begins.
/// A fault is reported with `source::fail`, which ends the run with nothing written.
class Kind {
public:
    virtual ~Kind() = default;

    /// Takes one declaration; files come in the order of their paths. The node lives as long as the compilation.
    virtual void read(const source::Node& node, Compilation& compilation) = 0;

    /// Checks what refers to other declarations, and hands other kinds what they collect.
    virtual void resolve(Compilation&) {}

    /// Adds to the headers, the program and the dictionary.
    virtual void emit(Compilation&) {}
};

/// The one list of all kinds, in kinds.cpp.
void add_kinds(Compilation& compilation);

struct OutputPaths {
    std::string name;       ///< `demo` gives the function `register_demo_resources()`
    std::string folder;     ///< of the sources; that function is declared in `<folder>/resources.h`
    std::string dictionary; ///< the file to write
};

class Compilation {
public:
    /// Has all the kinds of add_kinds. The records must outlive it. Generated C++ goes under `generated_folder`, each
    /// file at the path of its source.
    Compilation(const recgen::Declarations& records, std::string generated_folder);
    ~Compilation();

    void add_kind(std::unique_ptr<Kind> kind, std::initializer_list<std::string_view> keywords);

    /// Another kind, to ask what it has read.
    template <class Wanted>
    Wanted& kind() const {
        for (const std::unique_ptr<Kind>& kind : kinds_)
            if (auto* wanted = dynamic_cast<Wanted*>(kind.get()))
                return *wanted;
        throw std::logic_error("a kind is missing from add_kinds");
    }

    /// The record declarations (tools/recgen/declarations.h).
    const recgen::Declarations& records() const { return records_; }

    /// The header of the resource file of that place: `resources/shell/login.res` gives `resources/shell/login.h`.
    source::CppFile& header(const source::Location& where);

    /// Statements that run when the program registers its resources, such as `RFAddAppResource(...);`, and the
    /// includes they need. Each resource file has its own, compiled apart; they make up the body of one function.
    source::CppFile& program(const source::Location& where);

    /// The same for what belongs to no one file. These statements run last.
    source::CppFile& shared_program() { return shared_program_; }

    /// See dictionary.h.
    Dictionary& dictionary() { return *dictionary_; }

    /// Takes a number or a name for good; `what` is "window 1001". Fails, naming both places, if it was taken before.
    void claim(const std::string& what, const source::Location& where);

    /// Whether `what` was claimed. Ask in `resolve`, when all are in.
    bool is_claimed(const std::string& what) const { return claims_.contains(what); }

    /// The bytes of a file that a declaration names, such as a picture. It is looked for beside the resource file,
    /// then in the same place among the generated files, where another tool may have put it.
    std::string read_data_file(const std::string& name, const source::Location& where) const;

    void read(const std::string& path, std::string_view utf8);

    /// The paths of the files read, sorted.
    std::vector<std::string> paths() const;

    /// Runs the other passes and gives every file to be written.
    source::OutputFiles finish(const OutputPaths& paths);

private:
    struct File {
        std::vector<source::Node> nodes;
        source::CppFile header;
        source::CppFile program;
    };

    void add_program_files(const OutputPaths& paths, source::OutputFiles& outputs) const;

    const recgen::Declarations& records_;
    std::string generated_;
    std::vector<std::unique_ptr<Kind>> kinds_;
    std::map<std::string, Kind*, std::less<>> kind_by_keyword_;
    std::map<std::string, File> files_;
    std::map<std::string, source::Location> claims_;
    source::CppFile shared_program_;
    std::unique_ptr<Dictionary> dictionary_;
};

} // namespace rescomp
