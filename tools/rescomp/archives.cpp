#include "tools/rescomp/archives.h"

#include "tools/recgen/declarations.h"
#include "tools/rescomp/forms.h"
#include "tools/rescomp/initializer.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace rescomp {

namespace {

constexpr source::Range resource_numbers{1, 32767};
constexpr source::Range member_numbers{1, 1000};
/// The list window's creation record is numbered this much below the record window's.
constexpr int list_window_offset = 10000;

struct Scope {
    std::string_view word;
    std::string_view cpp;
};
constexpr std::array scopes{Scope{"company", "Company"}, Scope{"common", "Common"},
                            Scope{"customers", "CustomersGroup"}, Scope{"accounts", "AccountsGroup"},
                            Scope{"articles", "ArticlesGroup"}};

/// The words that set the descriptor's flags, with the bits of ArchiveFlags (app/shell/archive_desc.h).
struct FlagWord {
    std::string_view word;
    std::uint32_t bits;
};
constexpr std::array flag_words{FlagWord{"rows", 0x100}, FlagWord{"row_list", 0x2}, FlagWord{"second_row_list", 0x200},
                                FlagWord{"read_with_rows", 0x80}, FlagWord{"paged_rows", 0x20000}};
constexpr std::array<std::uint32_t, 4> page_flags{0x4, 0x8, 0x10, 0x20};

/// The record's scope, where it is declared; `scope=` only for an archive whose record is not.
std::string scope_of(source::LineReader& line, const recgen::Record* record) {
    static constexpr std::array<std::string_view, 5> by_enumerator{"Common", "Company", "CustomersGroup",
                                                                   "AccountsGroup", "ArticlesGroup"};
    const std::optional<std::string> word = line.option("scope");
    if (record) {
        if (word)
            line.fail(code_to_text(record->code) + " has its scope in its record's declaration");
        return std::string(by_enumerator.at(static_cast<std::size_t>(record->scope)));
    }
    if (!word)
        return "Company";
    const auto found = std::ranges::find(scopes, *word, &Scope::word);
    if (found == scopes.end())
        line.fail("the scope is company, common, customers, accounts or articles, not " + *word);
    return std::string(found->cpp);
}

/// `800x560`.
std::pair<int, int> size_of(const std::string& text, source::LineReader& line) {
    const std::vector<std::string> sides = source::split(text, 'x');
    if (sides.size() != 2)
        line.fail("size= is a width and a height, such as 800x560");
    return {static_cast<int>(source::to_number(sides[0], line.where(), {1, 32767})),
            static_cast<int>(source::to_number(sides[1], line.where(), {1, 32767}))};
}

std::vector<int> numbers_of(const std::string& text, std::size_t count, std::string_view what,
                            source::LineReader& line) {
    const std::vector<std::string> words = source::split(text, ',');
    if (words.size() != count)
        line.fail(std::string(what) + " has " + std::to_string(count) + " numbers");
    std::vector<int> numbers;
    for (const std::string& word : words)
        numbers.push_back(static_cast<int>(source::to_number(word, line.where(), {-32768, 32767})));
    return numbers;
}

std::string lower(FourCharCode code) {
    std::string text = code_to_text(code);
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    text.erase(std::ranges::find(text, ' '), text.end());
    return text;
}

/// A function that the declaration names: one name, never named by another declaration.
std::string function_name(const std::string& word, const source::Location& where, Compilation& compilation) {
    std::string name = source::to_name(word, where);
    compilation.claim("the function " + name, where);
    return name;
}

/// The subsystem's folder below the resources' folder, or nothing for a file that lies in no such folder.
std::string subsystem_of(const std::string& path, const std::string& folder) {
    const std::string prefix = folder + "/";
    if (!path.starts_with(prefix))
        return {};
    const std::string below = path.substr(prefix.size());
    const std::size_t slash = below.find('/');
    return slash == std::string::npos ? std::string() : below.substr(0, slash);
}

/// `ledger` gives `register_ledger_handlers`.
std::string handlers_function(const std::string& subsystem) {
    std::string name = "register_" + subsystem + "_handlers";
    std::ranges::replace_if(
        name, [](unsigned char character) { return !std::isalnum(character) && character != '_'; }, '_');
    return name;
}

} // namespace

std::vector<std::string> Archives::subsystems(const Compilation& compilation, const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& path : compilation.paths())
        if (const std::string subsystem = subsystem_of(path, folder);
            !subsystem.empty() && std::ranges::find(found, subsystem) == found.end())
            found.push_back(subsystem);
    return found;
}

void Archives::read(const source::Node& node, Compilation& compilation) {
    source::LineReader line(node);
    line.accept("archive");
    Archive archive{.where = node.where, .code = line.code("the archive's code")};
    compilation.claim("the archive " + code_to_text(archive.code), node.where);
    archive.title = line.optional_text().value_or("");
    archive.table = line.flag("table");
    archive.scope = scope_of(line, compilation.records().find_record(archive.code));
    if (const auto command = line.code_option("command")) {
        archive.command = *command;
        compilation.claim("the command " + code_to_text(*command), node.where);
    }
    archive.list_member = line.number_option("list", member_numbers).value_or(0);
    archive.record_member = line.number_option("record", member_numbers).value_or(0);
    archive.record_layout = line.number_option("window", {list_window_offset + 1, 32767}).value_or(0);
    archive.form_number = line.number_option("form", resource_numbers).value_or(0);
    archive.window_layout_number = line.number_option("items", resource_numbers).value_or(0);
    archive.sort_menu = line.number_option("sort", resource_numbers).value_or(4510);
    archive.selection_category = line.number_option("selection", {1, 255}).value_or(0);
    archive.search_only = line.flag("search_only");
    if (const auto size = line.option("size"))
        std::tie(archive.list_width, archive.list_height) = size_of(*size, line);
    const int pages = line.number_option("pages", {1, 4}).value_or(1);
    for (int page = 0; page < pages; ++page)
        archive.flags |= page_flags[static_cast<std::size_t>(page)];
    for (const FlagWord& flag : flag_words)
        if (line.flag(flag.word))
            archive.flags |= flag.bits;
    archive.notes_key = line.number_option("notes", {-1, 255}).value_or(-1);
    archive.import_key_length = line.number_option("key_length", {0, 255}).value_or(0);
    if (const auto types = line.option("types")) {
        const std::vector<int> numbers = numbers_of(*types, 2, "types=", line);
        archive.type_offset = numbers[0];
        archive.type_base = numbers[1];
    }
    archive.zero_type_is_one = line.flag("zero_type_is_one");
    archive.type_first = line.flag("type_first");
    if (const auto page = line.option("page"))
        archive.page_rect = numbers_of(*page, 4, "page=", line);
    if (const auto handler = line.option("handler"))
        archive.handler = function_name(*handler, node.where, compilation);
    if (const auto rules = line.option("rules"))
        for (const std::string& name : source::split(*rules, ','))
            archive.rules.push_back(function_name(name, node.where, compilation));

    const bool has_windows = archive.record_layout != 0;
    if (has_windows && (archive.title.empty() || archive.form_number == 0))
        line.fail("an archive with a record window needs a title and form=");
    if (!has_windows &&
        (archive.list_member != 0 || archive.record_member != 0 || archive.command != FourCharCode::None))
        line.fail("members and a command need window=, the record window's number");
    // The program makes the windows and places the members, unless the archive's record window is declared apart.
    archive.own_window = line.flag("own_window");
    if (archive.own_window && archive.list_member != 0)
        line.fail("an archive with a record window of its own has no list");
    if (!archive.own_window) {
        for (const int member : {archive.list_member, archive.record_member})
            if (member != 0)
                compilation.claim("member " + std::to_string(member), node.where);
        if (has_windows) {
            compilation.claim("window " + std::to_string(archive.record_layout), node.where);
            compilation.claim("window " + std::to_string(archive.record_layout - list_window_offset), node.where);
        }
    }

    for (const source::Node& child : line.finish_block()) {
        source::LineReader columns(child);
        if (!columns.accept("columns"))
            columns.fail("expected columns and the fields that a list shows first");
        if (!archive.columns.empty())
            columns.fail("the archive has its columns already");
        archive.columns_where = child.where;
        while (columns.peek())
            archive.columns.push_back(columns.code("a column's field"));
        columns.finish();
    }
    archives_.push_back(std::move(archive));
}

void Archives::resolve(Compilation& compilation) {
    for (const Archive& archive : archives_) {
        if (archive.own_window)
            for (const std::string& what :
                 {"window " + std::to_string(archive.record_layout), "member " + std::to_string(archive.record_member)})
                if (!compilation.is_claimed(what))
                    source::fail(archive.where, "the archive's own_window needs its " + what);
        // A record window of its own shows the pages it chooses.
        if (archive.form_number != 0 && !archive.own_window &&
            !compilation.is_claimed("form " + std::to_string(archive.form_number)))
            source::fail(archive.where, "there is no form " + std::to_string(archive.form_number));
        // The record window shows its record in its first page: a form of another record would lose what it shows.
        if (const FourCharCode shown = compilation.kind<Forms>().record_of(archive.form_number);
            shown != FourCharCode::None && shown != archive.code)
            source::fail(archive.where, "form " + std::to_string(archive.form_number) + " shows " +
                                            code_to_text(shown) + ", not " + code_to_text(archive.code));
        if (archive.window_layout_number != 0 &&
            !compilation.is_claimed("layout " + std::to_string(archive.window_layout_number)))
            source::fail(archive.where, "there is no layout " + std::to_string(archive.window_layout_number));
        if (archive.has_windows() && !compilation.is_claimed("entries " + std::to_string(archive.sort_menu)))
            source::fail(archive.where, "there is no sort menu, entries " + std::to_string(archive.sort_menu));
        const recgen::Record* record = compilation.records().find_record(archive.code);
        for (const FourCharCode column : archive.columns)
            if (record && !record->find(column))
                source::fail(archive.columns_where,
                             code_to_text(archive.code) + " has no field " + code_to_text(column));
    }
}

void Archives::add_files(const Compilation& compilation, const OutputPaths& paths, const std::string& generated,
                         source::OutputFiles& outputs) const {
    const SelectionForms& selections = compilation.kind<SelectionForms>();
    source::CppFile header;
    header.include("records/declared_archive.h");
    header.include("<array>");
    header.add("namespace declared {\n");
    std::vector<std::string> rows;
    for (const Archive& archive : archives_) {
        std::string columns;
        if (!archive.columns.empty()) {
            std::vector<std::string> codes;
            for (const FourCharCode column : archive.columns)
                codes.push_back(source::cpp_code(column));
            columns = lower(archive.code) + "_columns";
            header.add("inline constexpr FourCharCode " + columns + "[] = {" + source::join(codes) + "};");
        }
        const auto non_zero = [](int value) { return value != 0 ? std::to_string(value) : std::string(); };
        std::string page_rect;
        if (!archive.page_rect.empty()) {
            std::vector<std::string> sides;
            for (const int side : archive.page_rect)
                sides.push_back(std::to_string(side));
            page_rect = "{{" + source::join(sides) + "}}";
        }
        char flags[16];
        std::snprintf(flags, sizeof flags, "0x%X", archive.flags);
        rows.push_back(
            Initializer()
                .add("archive", source::cpp_code(archive.code))
                .add("command", archive.command != FourCharCode::None ? source::cpp_code(archive.command) : "")
                .text("title", archive.title)
                .flag("table", archive.table)
                .add("scope", archive.scope != "Company" ? "ArchiveScope::" + archive.scope : "")
                .add("list_member", non_zero(archive.list_member))
                .add("record_member", non_zero(archive.record_member))
                .add("record_layout", non_zero(archive.record_layout))
                .add("form", non_zero(archive.form_number))
                .add("window_layout", non_zero(archive.window_layout_number))
                .add("sort_menu", archive.sort_menu != 4510 ? std::to_string(archive.sort_menu) : "")
                .add("columns", columns)
                .add("list_width", non_zero(archive.list_width))
                .add("list_height", non_zero(archive.list_height))
                .add("flags", archive.flags != page_flags[0] ? std::string(flags) : "")
                .add("selection_category", non_zero(archive.selection_category))
                .flag("search_only", archive.search_only)
                .add("selection_form", non_zero(selections.form_of(archive.code)))
                .add("notes_key", archive.notes_key != -1 ? std::to_string(archive.notes_key) : "")
                .add("import_key_length", non_zero(archive.import_key_length))
                .add("type_offset", archive.type_offset != -1 ? std::to_string(archive.type_offset) : "")
                .add("type_base", non_zero(archive.type_base))
                .flag("zero_type_is_one", archive.zero_type_is_one)
                .flag("type_first", archive.type_first)
                .add("page_rect", page_rect)
                .cpp());
    }
    header.add("\n/// Every archive that the resources declare, in the order of their files.\n"
               "inline constexpr std::array<DeclaredArchive, " +
               std::to_string(rows.size()) + "> archives{" +
               (rows.empty() ? std::string() : "{\n    " + source::join(rows, ",\n    ") + "}") + "};");
    header.add("\n/// The archive's declaration; one that the resources do not declare does not compile.\n"
               "consteval const DeclaredArchive& archive(FourCharCode code) {\n"
               "    // No pointer is compared: GCC does not evaluate a comparison of pointers when the undefined-behaviour\n"
               "    // sanitizer checks them.\n"
               "    for (const DeclaredArchive& declared : archives)\n"
               "        if (declared.archive == code)\n"
               "            return declared;\n"
               "    throw \"the resources do not declare this archive\";\n"
               "}\n\n} // namespace declared");
    outputs[generated + "/" + paths.folder + "/declared_archives.h"] = header.as_header(paths.folder);
    add_handler_files(compilation, paths, generated, outputs);
    add_rules_file(paths, generated, outputs);
}

void Archives::add_handler_files(const Compilation& compilation, const OutputPaths& paths, const std::string& generated,
                                 source::OutputFiles& outputs) const {
    for (const Archive& archive : archives_)
        if (!archive.handler.empty() && subsystem_of(archive.where.file, paths.folder).empty())
            source::fail(archive.where,
                         "a handler is registered by its subsystem: declare the archive in a folder of " +
                             paths.folder + "/, such as " + paths.folder + "/ledger/");
    for (const std::string& subsystem : subsystems(compilation, paths.folder)) {
        source::CppFile header;
        header.include("framework/runtime/program_registry.h");
        std::vector<std::string> calls;
        for (const Archive& archive : archives_)
            if (!archive.handler.empty() && subsystem_of(archive.where.file, paths.folder) == subsystem) {
                header.add("void " + archive.handler + "();");
                calls.push_back("    " + archive.handler + "();\n");
            }
        const std::string function = "inline void " + handlers_function(subsystem);
        const std::string definition =
            calls.empty()
                ? function + "(ProgramRegistry&) {}\n"
                : function + "(ProgramRegistry& registry) {\n    const UseProgramRegistry filling(registry);\n" +
                      source::join(calls, "") + "}\n";
        header.add("\nnamespace declared {\n\n/// Registers the handlers that the archives of " + paths.folder + "/" +
                   subsystem +
                   "/ name, in the order of their\n/// declarations, in the registry that the subsystem fills.\n" +
                   definition + "\n} // namespace declared");
        outputs[generated + "/" + paths.folder + "/" + subsystem + "/declared_handlers.h"] =
            header.as_header(paths.folder);
    }
}

void Archives::add_rules_file(const OutputPaths& paths, const std::string& generated,
                              source::OutputFiles& outputs) const {
    std::vector<std::string> declarations, calls;
    for (const Archive& archive : archives_)
        for (const std::string& rules : archive.rules) {
            declarations.push_back("void " + rules + "(Rules& rules);\n");
            calls.push_back("    db::" + rules + "(rules);\n");
        }
    source::CppFile header;
    const std::string definition =
        calls.empty() ? "inline void add_rules(db::Rules&) {}\n"
                      : "inline void add_rules(db::Rules& rules) {\n" + source::join(calls, "") + "}\n";
    header.add(
        "namespace db {\n\nclass Rules;\n" + source::join(declarations, "") +
        "\n} // namespace db\n\nnamespace declared {\n\n"
        "/// Adds the rules that the archives name, in the order of their declarations; each function opens the\n"
        "/// phase in which its rules run.\n" +
        definition + "\n} // namespace declared");
    outputs[generated + "/" + paths.folder + "/declared_rules.h"] = header.as_header(paths.folder);
}

} // namespace rescomp
