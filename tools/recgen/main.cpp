// recgen <folder> generated=<folder> [namespace=<name> base=<folder of declarations that it builds on>]
#include "tools/recgen/generator.h"
#include "tools/source/line_reader.h"

// Reads the optional base folder and then the folder itself into one Declarations, resolves them
// together, since either may name types of the other set, and generates files for the target
// folder.
int main(int argc, char** argv) {
    return source::run_compiler(argc, argv, [](const source::Node& arguments) {
        source::LineReader line(arguments);
        const recgen::Target target{.folder = line.word("the folder of the declarations"),
                                    .name_space = line.option("namespace").value_or(""),
                                    .generated = line.option("generated").value_or(".")};
        const std::optional<std::string> base = line.option("base");
        line.finish();

        recgen::Declarations declarations;
        if (base)
            declarations.read_base_folder(*base);
        declarations.read_folder(target.folder);
        declarations.resolve();
        // generate returns before anything is written, so a declaration it refuses leaves the
        // earlier files alone.
        source::write_files(recgen::generate(declarations, target));
    });
}
