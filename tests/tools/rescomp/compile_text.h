// Runs the resource compiler on texts, as the files a.res, b.res and so on.
#pragma once

#include "tests/tools/source_errors.h"
#include "tools/recgen/declarations.h"
#include "tools/rescomp/compilation.h"

inline source::OutputFiles compile_texts(const std::vector<std::string>& texts, const std::string& records_text = "") {
    recgen::Declarations records;
    records.read("a.rec", records_text);
    records.resolve();

    rescomp::Compilation compilation(records, "generated");
    char letter = 'a';
    for (const std::string& text : texts)
        compilation.read(letter++ + std::string(".res"), text);
    return compilation.finish({"demo", "demo", "dictionary"});
}

/// The same with paths of their own under the folder `demo`, such as `demo/ledger/a.res`.
inline source::OutputFiles compile_files(const std::vector<std::pair<std::string, std::string>>& files,
                                         const std::string& records_text = "") {
    recgen::Declarations records;
    records.read("a.rec", records_text);
    records.resolve();

    rescomp::Compilation compilation(records, "generated");
    for (const auto& [path, text] : files)
        compilation.read(path, text);
    return compilation.finish({"demo", "demo", "dictionary"});
}

inline void compile_text(const std::string& text) { compile_texts({text}); }
