// `archive`: the numbers of an archive's list and record windows, its first form, sort menu and default columns, its
// scope among companies, its menu command and its selection category, declared once beside its forms. They go into
// one generated header, `<folder>/declared_archives.h`, which any layer may include. The line also names the function
// that registers the archive's handler and those that add its rules: `<folder>/<subsystem>/declared_handlers.h` calls
// the handlers of a subsystem's folder, for that subsystem's registration, and `<folder>/declared_rules.h` the rules,
// for the database's.
#pragma once

#include "tools/rescomp/compilation.h"

namespace rescomp {

class Archives : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;
    void resolve(Compilation& compilation) override;

    /// The header of all declared archives, at `generated/<folder>/declared_archives.h`, and those that call their
    /// handlers and rules.
    void add_files(const Compilation& compilation, const OutputPaths& paths, const std::string& generated,
                   source::OutputFiles& outputs) const;

    /// The subsystems' folders, each of which gets a header of handlers even when it has none, so that the build knows
    /// the files beforehand: `resources/ledger/payees.res` is of `ledger`.
    static std::vector<std::string> subsystems(const Compilation& compilation, const std::string& folder);

private:
    struct Archive {
        source::Location where;
        FourCharCode code;
        std::string title;
        FourCharCode command = FourCharCode::None;
        bool table = false;
        std::string scope = "Company";
        int list_member = 0;
        int record_member = 0;
        int record_layout = 0;
        std::string form; ///< a number or the name of a form
        int form_number = 0;
        std::string window_layout; ///< a number or the name of a layout; empty for the standard one
        int window_layout_number = 0;
        int sort_menu = 4510;
        std::vector<FourCharCode> columns;
        source::Location columns_where;
        int list_width = 0;
        int list_height = 0;
        std::uint32_t flags = 0;
        int selection_category = 0;
        bool search_only = false;
        int notes_key = -1;
        int import_key_length = 0;
        int type_offset = -1;
        int type_base = 0;
        bool zero_type_is_one = false;
        bool type_first = false;
        std::vector<int> page_rect;
        bool own_window = false;        ///< its record window and member are declared by lines of their own
        std::string handler;            ///< the function that registers its handler, or nothing
        std::vector<std::string> rules; ///< the functions that add its rules, in the order they are called

        bool has_windows() const { return record_layout != 0; }
    };

    void add_handler_files(const Compilation& compilation, const OutputPaths& paths, const std::string& generated,
                           source::OutputFiles& outputs) const;
    void add_rules_file(const OutputPaths& paths, const std::string& generated, source::OutputFiles& outputs) const;

    std::vector<Archive> archives_;
};

} // namespace rescomp
