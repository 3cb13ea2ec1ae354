// rescomp <folder> name=<name> generated=<folder> dictionary=<file> [base=<folder>] [records=<folder>]
//   [formats=<file.md>]: also the description of the import formats
// rescomp --modules <file.edic> <source or folder>... [records=<folder>] (or modules=<file.edic>): a user's print
// modules file of the layouts in those sources
#include "tools/recgen/declarations.h"
#include "tools/rescomp/compilation.h"
#include "tools/rescomp/import_templates.h"
#include "tools/rescomp/layouts.h"

#include <filesystem>

// Reads the command line as one source line, resolves the record declarations, then has a
// Compilation read each source and writes the files that finish returns. The records come first
// because the Compilation is built on them already resolved. Naming a modules file changes two
// things: several sources may be given, and the one file that Layouts makes takes the place of all
// other outputs.
int main(int argc, char** argv) {
    return source::run_compiler(argc, argv, [](const source::Node& arguments) {
        source::LineReader line(arguments);
        std::optional<std::string> modules = line.option("modules");
        if (line.accept("--modules"))
            modules = line.word("the modules file to write");
        const std::optional<std::string> name = line.option("name");
        const std::optional<std::string> dictionary = line.option("dictionary");
        const std::string generated = line.option("generated").value_or(".");
        const std::optional<std::string> base_folder = line.option("base");
        const std::optional<std::string> records_folder = line.option("records");
        const std::optional<std::string> formats = line.option("formats");
        // One source is required in both modes; further ones are taken only with a modules file.
        // Otherwise a second word stays on the line for finish.
        std::vector<std::string> sources{line.word(modules ? "a layout's source" : "the folder of the resources")};
        while (modules && line.peek())
            sources.push_back(line.word("a layout's source"));
        line.finish();

        recgen::Declarations records;
        if (base_folder)
            records.read_base_folder(*base_folder);
        if (records_folder)
            records.read_folder(*records_folder);
        records.resolve();

        rescomp::Compilation compilation(records, generated);
        for (const std::string& source : sources) {
            // A folder stands for the `.res` files found in it; anything else is read as a single
            // file, whatever its extension.
            const std::vector<std::string> paths = std::filesystem::is_directory(source)
                                                       ? source::find_files(source, ".res")
                                                       : std::vector<std::string>{source};
            for (const std::string& path : paths)
                compilation.read(path, source::read_file(path, {path}));
        }
        const rescomp::OutputPaths paths{.name = name.value_or("program"),
                                         .folder = sources.front(),
                                         .dictionary = dictionary.value_or("MoxalDic.tdic")};
        // Needed in modules mode too, though its outputs are then dropped: user_modules_file
        // depends on the work done here.
        source::OutputFiles outputs = compilation.finish(paths);
        if (formats)
            outputs[*formats] = rescomp::import_formats_document(records);
        // The assignment replaces the whole set, so a formats document added just above is not
        // written together with a modules file.
        if (modules)
            outputs = {{*modules, compilation.kind<rescomp::Layouts>().user_modules_file()}};
        source::write_files(outputs);
    });
}
