/*
 * Finds a company template by name and builds its text from files in the shared resources folder.
 * The position in the files table is also the value of CompanyTemplate, so both must keep the same
 * order. Templates build on one another: each is the text of all files up to its own.
 */
#include "database/company_templates.h"

#include "database/errors.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_tools.h"

#include <fstream>
#include <sstream>

namespace db {
namespace {

struct TemplateFile {
    std::string_view name;
    std::string_view file;
};

constexpr TemplateFile files[] = {{"Vuoto", "vuoto.txt"}, {"Preimpostato", "preimpostato.txt"}};

ErrorCode append_file(std::string_view name, std::string& text) {
    FileSpec folder;
    TRY(FAGetSharedResFolder(folder));
    std::string path;
    TRY(native_path(folder.with_name("templates\\" + std::string(name)), path));
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    // An empty file passes, as only opening and reading are tested.
    if (file.bad() || !file.is_open())
        return failure(ER_NOT_FOUND, "manca il modello " + path);
    // A file without a last end of line would join the next file's first line to its last.
    text += contents.view();
    if (!text.empty() && !text.ends_with('\n'))
        text += '\n';
    return ok;
}

} // namespace

std::optional<CompanyTemplate> template_named(std::string_view name) {
    for (std::size_t i = 0; i < std::size(files); ++i)
        if (TXToUpper(files[i].name) == TXToUpper(name))
            return static_cast<CompanyTemplate>(i);
    return std::nullopt;
}

ErrorCode read_company_template(CompanyTemplate kind, std::string& text) {
    text.clear();
    // Kind 1 reads file 0 and then file 1. If one fails, text keeps what was read before it.
    for (std::size_t i = 0; i <= static_cast<std::size_t>(kind); ++i)
        TRY(append_file(files[i].file, text));
    return ok;
}

} // namespace db
