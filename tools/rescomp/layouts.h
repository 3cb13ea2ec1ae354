// Report layouts (`layout`, `header`, `band`, `footer`, `table`): bands written in character columns and lines, from
// which come both the items in points and the character image. See docs/layouts.md.
#pragma once

#include "framework/runtime/resources/report_layout_builder.h"
#include "tools/recgen/declarations.h"
#include "tools/rescomp/compilation.h"

#include <deque>

namespace rescomp {

/// A code as messages show it, without its trailing blanks.
inline std::string shown(FourCharCode code) {
    std::string text = code_to_text(code);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

enum class BandRole { Band, Header, Footer };

/// A band as its lines give it; a band made from another one starts as a copy of it.
struct BandSource {
    source::Location where;
    FourCharCode code = FourCharCode::None;
    BandRole role = BandRole::Band;
    std::string name; ///< of its struct
    bool detail = false;
    bool data = false;
    bool bold = false;
    bool rule_above = false;
    bool rule_below = false;
    /// A header that is not the page header: one more for PMSetLayoutBands.
    bool spare = false;
    /// The page header that the compiler makes; the text under the title, with `{CODE:type}` fields.
    bool standard = false;
    std::optional<std::string> subtitle;
    const recgen::Record* record = nullptr;
    /// Fixed on the page: its first line, or its top in millimetres.
    std::optional<int> at_line;
    std::optional<double> at_mm;
    std::optional<int> lines;
    std::optional<double> height_mm;
    std::vector<const source::Node*> body;
};

struct LayoutSource {
    source::Location where;
    FourCharCode code = FourCharCode::None;
    std::string title;
    std::string name; ///< of its namespace
    bool landscape = false;
    /// Bands placed by the author: the body is the whole printable area unless `body=` says otherwise.
    bool fixed = false;
    std::optional<std::pair<double, double>> body_mm; ///< top and bottom margins of the body
    std::optional<int> columns;
    int version = 1;
    int form_length = 0;
    bool without_header = false;
    std::optional<FourCharCode> like;
    std::vector<BandSource> bands;
    /// Made by `table`; its line is all it has.
    bool is_table = false;
};

/// One field of a band's record, as its struct has it.
struct BandRecordField {
    source::Location where;
    FourCharCode code = FourCharCode::None;
    FieldType type = FieldType::Text;
    int size = 0;
    int count = 1;
    std::string member;
    std::string cpp_type;
};

/// A layout ready to be stored: the builder, and what the header of its source gets.
struct BuiltLayout {
    source::Location where;
    LayoutBuilder builder;
    std::string name;
    struct Band {
        std::string struct_name;
        std::vector<BandRecordField> fields;
        int record_size = 0;
    };
    std::vector<Band> bands;
    /// Pictures that its items name, by id.
    std::vector<std::pair<std::int32_t, ByteVector>> pictures;
};

class Layouts : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;
    void resolve(Compilation& compilation) override;
    void emit(Compilation& compilation) override;

    /// The file of a user's print modules: these layouts, and the tree of their pictures. Call after `finish`.
    std::string user_modules_file() const;

    const std::deque<BuiltLayout>& built() const { return built_; }

private:
    void read_layout(const source::Node& node, Compilation& compilation);
    void read_band(const source::Node& node, LayoutSource& layout, Compilation& compilation);
    void read_table(const source::Node& node, Compilation& compilation);
    LayoutSource& derive(LayoutSource& layout);
    const BandSource* find_band(const LayoutSource& within, const std::string& reference,
                                const source::Location& where);
    static void emit_structs(const BuiltLayout& built, source::CppFile& header);

    /// A band written `like=`, made from the other once all are read.
    struct PendingLike {
        LayoutSource* layout;
        FourCharCode band;
        std::string reference;
    };

    std::deque<LayoutSource> layouts_;
    std::map<std::string, LayoutSource*> current_; ///< by file: the layout that top-level bands belong to
    std::vector<PendingLike> pending_likes_;
    std::deque<source::Node> table_lines_;
    std::set<FourCharCode> derived_;
    std::vector<FourCharCode> chain_; ///< the layouts being made, each from the next
    std::deque<BuiltLayout> built_;
};

/// Builds one layout whose bands are all resolved. Pictures are read through the compilation.
BuiltLayout build_layout(const LayoutSource& layout, Compilation& compilation);

} // namespace rescomp
