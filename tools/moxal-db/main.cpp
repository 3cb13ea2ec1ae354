// moxal-db: what an administrator does to a database from the command line.
#include "database/administration.h"
#include "database/company_templates.h"
#include "database/connection.h"
#include "database/database.h"
#include "framework/runtime/text_tools.h"
#include "framework/runtime/windows_1252.h"
#include "records/core/tbma.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using db::Location;

namespace {

using Arguments = std::span<const std::string>;

constexpr std::string_view usage = R"(usage: moxal-db create DATABASE [TEMPLATE]
       moxal-db add-warehouse DATABASE CODE DESCRIPTION [COMPANY]
       moxal-db copy DATABASE NEW-DATABASE
       moxal-db check DATABASE

DATABASE is the path of a .moxl file, or a PostgreSQL connection string such as "host=server dbname=moxal".
TEMPLATE is a file, or Vuoto or Preimpostato, the templates that come with the program.
)";

/// A file of that name, else a template that comes with the program.
ErrorCode read_template(const std::string& name, std::string& text) {
    std::ifstream file(name, std::ios::binary);
    // Forces a first read, so that something that opens but cannot be read, as a folder can on
    // some platforms, also counts as failed. An empty file only reaches its end, which fail() does
    // not report, and is taken as an empty template.
    file.peek();
    if (file.fail()) {
        if (const std::optional<db::CompanyTemplate> shipped = db::template_named(name))
            return db::read_company_template(*shipped, text);
        return db::failure(ER_NOT_FOUND, name + " cannot be read, nor is it Vuoto or Preimpostato");
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return ok;
}

/// New books in a file may go into a folder that is not there yet, such as the program's data folder before its first
/// start: it is made with its parents.
ErrorCode make_folder_for(const Location& location) {
    if (location.kind != Location::Kind::File)
        return ok;
    std::error_code error;
    // A bare name such as books.moxl has no parent path; made absolute, it gets the working folder
    // as its parent. A folder that exists already is no error for create_directories.
    const std::filesystem::path folder = std::filesystem::absolute(location.address, error).parent_path();
    if (!error)
        std::filesystem::create_directories(folder, error);
    return error ? db::failure(ER_NOT_FOUND, folder.string() + ": " + error.message()) : ok;
}

ErrorCode create(Arguments arguments) {
    std::string template_text;
    // The template is read before any folder is made, so a mistyped template name leaves nothing
    // behind on the disk.
    if (arguments.size() > 1)
        TRY(read_template(arguments[1], template_text));
    const Location books = Location::parse(arguments[0]);
    TRY(make_folder_for(books));
    return create_database(books, template_text);
}

template <std::size_t Size>
ErrorCode set_text(Text<Size>& field, const std::string& utf8) {
    const std::optional<std::string> text = from_utf8(utf8);
    // The length is measured after the conversion, not in UTF-8 bytes, so an accented letter does
    // not count double. A text of nothing but padding is refused as empty.
    if (!text || without_padding(*text).empty() || text->size() > Size)
        return db::failure(ER_PARAM, '"' + utf8 + "\" is not a text of 1 to " + std::to_string(Size) + " characters");
    field = *text;
    return ok;
}

ErrorCode choose_company(const std::string& text) {
    int company = 0;
    // The number has to reach to the end of the text: for 12a the parse stops at the a, and the
    // answer is the same as for a company that does not exist.
    const bool is_number =
        std::from_chars(text.data(), text.data() + text.size(), company).ptr == text.data() + text.size();
    const ErrorCode result = is_number ? QRMClientSetCurrentAzienda(company) : ER_NO_KEY;
    return result == ER_NO_KEY ? db::failure(result, "there is no company " + text) : result;
}

ErrorCode add_warehouse(Arguments arguments) {
    db::Request<TBMARecord> warehouse;
    // Both texts are checked before the connection is opened, so a bad argument is reported
    // without touching the database. The company, if one is given, has to be chosen between
    // opening and inserting.
    TRY(set_text(warehouse.record.code, arguments[1]));
    TRY(set_text(warehouse.record.description, arguments[2]));
    // As forms take it.
    warehouse.record.code = TXToUpper(warehouse.record.code.view());
    warehouse.record.is_fiscal = YesNo::Yes;

    db::Connection connection;
    TRY(connection.open(Location::parse(arguments[0])));
    if (arguments.size() > 3)
        TRY(choose_company(arguments[3]));
    const ErrorCode result = warehouse.insert();
    // Only a taken key gets a message of its own, with the code as it was typed rather than in
    // capitals; other failures pass through unchanged.
    return result == ER_TABLE_KEY_TAKEN ? db::failure(result, "warehouse " + arguments[1] + " exists already") : result;
}

ErrorCode copy(Arguments arguments) {
    const Location copy = Location::parse(arguments[1]);
    TRY(make_folder_for(copy));
    return copy_database(Location::parse(arguments[0]), copy);
}

ErrorCode check(Arguments arguments) {
    std::vector<std::string> faults;
    const ErrorCode result = check_database(Location::parse(arguments[0]), faults);
    // The faults are printed before `result` is looked at, so those found before a check broke off
    // are still shown.
    for (const std::string& fault : faults)
        std::cout << fault << '\n';
    TRY(result);
    // Faults make the command fail even though the check itself ran through, so that scripts see
    // it in the exit code.
    if (!faults.empty())
        return db::failure(ER_DATA_DAMAGED, "faults found: " + std::to_string(faults.size()));
    std::cout << "ok\n";
    return ok;
}

// The bounds count what follows the command's name. main() enforces them before `run`, and the
// commands rely on that: they index their required arguments unchecked and test the size only for
// optional ones.
struct Command {
    std::string_view name;
    std::size_t fewest_arguments;
    std::size_t most_arguments;
    ErrorCode (*run)(Arguments);
};

constexpr Command commands[] = {
    {"create", 1, 2, create}, {"add-warehouse", 3, 4, add_warehouse}, {"copy", 2, 2, copy}, {"check", 1, 1, check}};

} // namespace

int main(int argc, char** argv) {
    const std::string_view name = argc > 1 ? argv[1] : "";
    // Skips the program's and the command's names. For `moxal-db copy a b` argc is 4 and two
    // arguments remain; with no command, min() keeps the start from passing the end.
    const std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
    for (const Command& command : commands) {
        // A known command with the wrong number of arguments ends up at the usage text, just as an
        // unknown one does.
        if (command.name != name || arguments.size() < command.fewest_arguments ||
            arguments.size() > command.most_arguments)
            continue;
        const ErrorCode result = command.run(arguments);
        if (result.failed())
            std::cerr << "moxal-db: " << to_utf8(last_error_text()) << " (error " << result.value() << ")\n";
        return result.failed() ? 1 : 0;
    }
    // Help that was asked for is normal output with exit code 0. Otherwise the usage is an error
    // message with code 2, distinct from the 1 of a command that ran and failed.
    const bool was_asked = name == "--help" || name == "-h";
    (was_asked ? std::cout : std::cerr) << usage;
    return was_asked ? 0 : 2;
}
