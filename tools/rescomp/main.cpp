// rescomp <folder> name=<name> generated=<folder> dictionary=<file> [base=<folder>] [records=<folder>]
#include "tools/recgen/declarations.h"
#include "tools/rescomp/compilation.h"

int main(int argc, char** argv) {
    return source::run_compiler(argc, argv, [](const source::Node& arguments) {
        source::LineReader line(arguments);
        const rescomp::OutputPaths paths{.name = line.option("name").value_or("program"),
                                         .folder = line.word("the folder of the resources"),
                                         .dictionary = line.option("dictionary").value_or("MoxalDic.tdic")};
        const std::string generated = line.option("generated").value_or(".");
        const std::optional<std::string> base_folder = line.option("base");
        const std::optional<std::string> records_folder = line.option("records");
        line.finish();

        recgen::Declarations records;
        if (base_folder)
            records.read_base_folder(*base_folder);
        if (records_folder)
            records.read_folder(*records_folder);
        records.resolve();

        rescomp::Compilation compilation(records, generated);
        for (const std::string& path : source::find_files(paths.folder, ".res"))
            compilation.read(path, source::read_file(path, {path}));
        source::write_files(compilation.finish(paths));
    });
}
