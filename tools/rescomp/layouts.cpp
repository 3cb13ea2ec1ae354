/*
 * Turns the `layout` and `table` lines of the sources into report resources and into C++ structs
 * for the records of their bands. Reading only collects sources in `layouts_`, because a layout or
 * band may be made from one that is read later. `resolve` then merges each with what it is made
 * from, bases first, and `emit` builds the merged layouts, adds them to the dictionary and writes
 * their structs. Band ids run on from one layout to the next in reading order. `user_modules_file`
 * repeats that numbering over the layouts `emit` has built, so it comes last.
 */
#include "tools/rescomp/layouts.h"

#include "tools/rescomp/dictionary.h"
#include "tools/rescomp/windows.h"

#include <algorithm>

namespace rescomp {

namespace {

// Both `emit` and `user_modules_file` count from here, which keeps a band's id the same in both
// outputs.
constexpr int first_band_id = 1;

/// The first word of a band's line, when it names a field: the key by which a band made from another replaces it.
std::optional<std::string> line_key(const source::Node& node) {
    // Lines that begin with these words name no field. They have no key, so a band made from
    // another can add to them but neither replace nor drop them.
    static const std::set<std::string> keywords = {"line", "text",    "rule",    "hline",  "vline",
                                                   "box",  "picture", "barcode", "page",   "date",
                                                   "time", "compute", "spacing", "sketch", "drop"};
    const std::string word(node.keyword());
    if (word.empty() || keywords.contains(word))
        return std::nullopt;
    // The element is cut off, so `IMPO[2]` has the key `IMPO`. Without a bracket `find` gives npos
    // and the whole word is the key.
    return word.substr(0, word.find('['));
}

/// The lines of a band made from another: a line for a field the other has takes its place, `drop CODE` takes it
/// away, and every other line comes after.
std::vector<const source::Node*> merged_lines(std::vector<const source::Node*> lines,
                                              const std::vector<const source::Node*>& changes) {
    // The changes apply in the order written, and `lines` is a copy, so the band they came from
    // keeps its own. Only pointers move about; the nodes belong to others.
    for (const source::Node* change : changes) {
        if (change->keyword() == "drop") {
            source::LineReader line(*change);
            line.word("drop");
            while (line.peek()) {
                const std::string code = line.word("the code of a line to drop");
                // Takes out every line with this key, so all the elements of a field go together.
                const auto dropped =
                    std::ranges::remove_if(lines, [&](const source::Node* node) { return line_key(*node) == code; });
                // A code that matches nothing is an error, so a misspelt `drop` does not pass
                // unnoticed.
                if (dropped.empty())
                    line.fail("there is no line " + code + " to drop");
                lines.erase(dropped.begin(), dropped.end());
            }
            line.finish();
            continue;
        }
        const std::optional<std::string> key = line_key(*change);
        // The first line with the same key gives up its place, which keeps the order of the base.
        // A change without a key goes to the end.
        const auto same =
            key ? std::ranges::find_if(lines, [&](const source::Node* node) { return line_key(*node) == key; })
                : lines.end();
        if (same != lines.end())
            *same = change;
        else
            lines.push_back(change);
    }
    return lines;
}

/// A band made from `base` with the heading and lines of `own`. In a layout made from another, a band of the same code
/// stays what it was there unless it says otherwise.
BandSource derived_band(const BandSource& base, const BandSource& own) {
    // True when a layout made from another changes a band it took over. Only then do the name and
    // `detail` carry over; a band made from one of another code has to give them itself.
    const bool same = base.code == own.code;
    BandSource band = base;
    band.where = own.where;
    band.code = own.code;
    band.role = own.role;
    band.name = same && own.name.empty() ? base.name : own.name;
    band.detail = (same && base.detail) || own.detail;
    // These flags can be added to those of the base but not taken away.
    band.data = base.data || own.data;
    band.bold = base.bold || own.bold;
    band.rule_above = base.rule_above || own.rule_above;
    band.rule_below = base.rule_below || own.rule_below;
    // Taken from the new band alone, unlike the flags above.
    band.spare = own.spare;
    if (own.subtitle)
        band.subtitle = own.subtitle;
    if (own.record)
        band.record = own.record;
    // The two positions go together. If only the given one were replaced, a band moved from a line
    // to millimetres would keep both.
    if (own.at_line || own.at_mm) {
        band.at_line = own.at_line;
        band.at_mm = own.at_mm;
    }
    if (own.lines)
        band.lines = own.lines;
    if (own.height_mm)
        band.height_mm = own.height_mm;
    band.body = merged_lines(base.body, own.body);
    return band;
}

std::string lower(std::string text) {
    // `std::tolower` is undefined for negative values, which a plain char may hold for characters
    // above 127; hence the unsigned parameter.
    std::ranges::transform(text, text.begin(), [](unsigned char character) { return std::tolower(character); });
    return text;
}

/// Adds a built layout, its bands and its pictures to the dictionary, the bands numbered from `band_id` on, and moves
/// `band_id` past them.
void add_resources(const BuiltLayout& built, Dictionary& dictionary, int& band_id) {
    // The layout's resource gets the id of its first band, so it is made before `band_id` moves
    // on, and from the same value as the bands below.
    dictionary.add(layout_resource_type, built.builder.code(), built.builder.layout_resource(band_id), built.where);
    for (auto& [id, bytes] : built.builder.band_resources(band_id))
        dictionary.add(band_resource_type, id, std::move(bytes), built.where);
    // With `band_id` at 1 and three bands, the next layout starts at 4. The pictures keep the ids
    // they have.
    band_id += static_cast<int>(built.builder.band_count());
    for (const auto& [id, block] : built.pictures)
        dictionary.add_node("pict"_cc, id, block, built.where);
}

} // namespace

void Layouts::read(const source::Node& node, Compilation& compilation) {
    const std::string keyword(node.keyword());
    if (keyword == "layout") {
        // `layout N CODE` is a window's layout of items.
        if (node.tokens.size() > 1 && node.tokens[1].is_word() && source::as_number(node.tokens[1].value)) {
            compilation.kind<Windows>().read(node, compilation);
            return;
        }
        read_layout(node, compilation);
        return;
    }
    if (keyword == "table") {
        // A table takes no further band lines. Forgetting the current layout makes a band line
        // after it fail instead of joining the layout before the table.
        current_.erase(node.where.file);
        read_table(node, compilation);
        return;
    }
    // Band lines may stand after their `layout` line as well as inside its block. They go to the
    // last layout begun in the same file, whatever other files are read in between.
    const auto current = current_.find(node.where.file);
    if (current == current_.end())
        source::fail(node.where, "a " + keyword + " belongs to a layout: write the `layout` line first");
    read_band(node, *current->second, compilation);
}

void Layouts::read_layout(const source::Node& node, Compilation& compilation) {
    source::LineReader line(node);
    line.word("layout");
    // `current_` and `pending_likes_` keep pointers to this layout, so `layouts_` has to be a
    // container whose elements stay where they are as it grows.
    LayoutSource& layout = layouts_.emplace_back();
    layout.where = node.where;
    layout.code = line.code("the layout's code");
    compilation.claim("the report layout " + shown(layout.code), node.where);
    layout.title = line.text("the layout's title");
    if (layout.title.size() > 63)
        line.fail("a layout's title has at most 63 characters");
    layout.landscape = line.flag("landscape");
    layout.fixed = line.flag("fixed");
    layout.without_header = line.flag("noheader");
    // Left empty when not given, so that `derive` can tell this from a width and take the base's.
    layout.columns = line.number_option("columns", {20, 255});
    layout.version = line.number_option("version", {1, 0x7FFFFFFF}).value_or(1);
    // Zero stands for not given, which no line can say itself because the range starts at 1.
    // `derive` fills it from the base.
    layout.form_length = line.number_option("lines", {1, 255}).value_or(0);
    layout.like = line.code_option("like");
    layout.name = line.option("name").value_or(lower(shown(layout.code)));
    // A code that ends in blanks would otherwise carry them into the name: `ab  ` becomes `ab`.
    while (!layout.name.empty() && layout.name.back() == ' ')
        layout.name.pop_back();
    layout.name = source::to_name(layout.name, node.where);
    if (const auto body = line.option("body")) {
        const std::vector<std::string> margins = source::split(*body);
        if (margins.size() != 2)
            line.fail("body= is the top and bottom margin of the body in millimetres: body=95,40");
        layout.body_mm = {static_cast<double>(source::to_number(margins[0], node.where, {0, 300})),
                          static_cast<double>(source::to_number(margins[1], node.where, {0, 300}))};
    }
    // Stays set after the block, for band lines that follow without one.
    current_[node.where.file] = &layout;
    for (const source::Node& child : line.finish_block())
        read_band(child, layout, compilation);
}

// Reads one header, band or footer line, from a block or on its own, and adds it to the layout.
// What the band is made from is only noted here; `derive` brings it in.
void Layouts::read_band(const source::Node& node, LayoutSource& layout, Compilation& compilation) {
    source::LineReader line(node);
    const std::string keyword = line.word("header, band or footer");
    BandSource band{.where = node.where};
    if (keyword == "header") {
        band.role = BandRole::Header;
        // `header none` adds no band. It marks the layout, and layouts made from this one take the
        // mark over.
        if (line.accept("none")) {
            line.finish();
            layout.without_header = true;
            return;
        }
    } else if (keyword == "footer") {
        band.role = BandRole::Footer;
    } else if (keyword != "band") {
        line.fail("unknown keyword " + keyword + ": a layout has header, band and footer lines");
    }
    band.code = line.code("the band's code");
    band.name = line.option("name").value_or("");
    band.detail = line.flag("detail");
    band.data = line.flag("data");
    band.bold = line.flag("bold");
    band.rule_above = line.flag("rule-above");
    band.rule_below = line.flag("rule-below");
    band.spare = line.flag("spare");
    band.at_line = line.number_option("at", {0, 255});
    if (const auto mm = line.option("mm"))
        band.at_mm = static_cast<double>(source::to_number(*mm, node.where, {0, 300}));
    band.lines = line.number_option("lines", {0, 255});
    if (const auto height = line.option("height"))
        band.height_mm = static_cast<double>(source::to_number(*height, node.where, {0, 300}));
    const std::optional<std::string> like = line.option("like");
    if (line.accept("from")) {
        const FourCharCode archive = line.code("the archive whose record the fields come from");
        // Looked up at once, so the record must be known by the time this line is read.
        band.record = compilation.records().find_record(archive);
        if (!band.record)
            line.fail("there is no record " + shown(archive));
    }
    const bool standard = line.flag("standard");
    if (band.role == BandRole::Header)
        band.subtitle = line.optional_text();
    for (const source::Node& child : line.finish_block())
        band.body.push_back(&child);
    // A header is the standard one unless it has lines of its own; `standard` keeps it with them below.
    band.standard = band.role == BandRole::Header && ((band.body.empty() && !like) || standard);
    if (band.subtitle && !band.standard && !like)
        line.fail("a header with lines of its own shows no subtitle; say `standard` to keep the standard header");
    // The layout and the band's code are kept, not a pointer to the band: `bands` still grows, and
    // `derive` may replace it altogether.
    if (like)
        pending_likes_.push_back({&layout, band.code, *like});
    layout.bands.push_back(std::move(band));
}

void Layouts::read_table(const source::Node& node, Compilation& compilation) {
    source::LineReader line(node);
    line.word("table");
    LayoutSource& layout = layouts_.emplace_back();
    layout.where = node.where;
    layout.is_table = true;
    layout.code = line.code("the table's code");
    // Claimed under the same words as a layout, so tables and layouts share one set of codes.
    compilation.claim("the report layout " + shown(layout.code), node.where);
    layout.title = line.text("the table's title");
    layout.name = source::to_name(lower(shown(layout.code)), node.where);
    layout.landscape = line.flag("landscape");
    layout.columns = line.number_option("columns", {20, 255});
    const recgen::Record* record = compilation.records().find_record(layout.code);
    if (!record)
        line.fail("there is no record " + shown(layout.code));
    // The last two characters of the table's code go into the codes of its bands: CLIE gives HDIE,
    // ROIE and FOIE.
    const std::string letters = code_to_text(layout.code).substr(2, 2);
    BandSource header{.where = node.where, .code = code_from_text("HD" + letters), .role = BandRole::Header};
    header.standard = true;
    BandSource row{.where = node.where, .code = code_from_text("RO" + letters), .detail = true, .data = true};
    row.record = record;
    // The row's lines are made from the table's line: one node for each field named.
    const std::size_t first = table_lines_.size();
    while (line.peek()) {
        const source::Token& field = line.token("a field of the table");
        if (!field.is_word())
            line.fail("a table names its fields by their codes");
        // Each field becomes a line of one word, so the row's body reads like that of a band
        // written out by hand.
        table_lines_.push_back({node.where, {field}});
    }
    line.finish();
    // The row points into `table_lines_`, which later tables go on filling, so that container must
    // not move its elements either.
    for (std::size_t i = first; i < table_lines_.size(); ++i)
        row.body.push_back(&table_lines_[i]);
    if (row.body.empty())
        line.fail("a table prints at least one field");
    BandSource foot{.where = node.where, .code = code_from_text("FO" + letters)};
    layout.bands = {header, row, foot};
}

// Takes `BAND` for a band of `within` or `LAYOUT.BAND` for one of any layout, and never returns
// null. Another layout is derived first, so its band comes with all that it took over. The pointer
// holds until that layout's bands change.
const BandSource* Layouts::find_band(const LayoutSource& within, const std::string& reference,
                                     const source::Location& where) {
    const std::size_t point = reference.find('.');
    const LayoutSource* layout = &within;
    std::string band = reference;
    if (point != std::string::npos) {
        const FourCharCode code = source::to_code(reference.substr(0, point), where);
        const auto found = std::ranges::find(layouts_, code, &LayoutSource::code);
        if (found == layouts_.end())
            source::fail(where, "there is no layout " + shown(code));
        // A band of the layout being made, named with its layout, is one of its own.
        layout = &*found == &within ? &within : &derive(*found);
        band = reference.substr(point + 1);
    }
    const FourCharCode code = source::to_code(band, where);
    const auto found = std::ranges::find(layout->bands, code, &BandSource::code);
    if (found == layout->bands.end())
        source::fail(where, "the layout " + shown(layout->code) + " has no band " + shown(code));
    return &*found;
}

// Merges a layout with its base and its bands with theirs, once; later calls return at once. It
// goes down to the bases first, with `chain_` holding the layouts still under way. If A is like B
// and B like A, the chain is A, B when A comes up again, and that fails here instead of recurring
// without end.
LayoutSource& Layouts::derive(LayoutSource& layout) {
    if (derived_.contains(layout.code))
        return layout;
    if (std::ranges::find(chain_, layout.code) != chain_.end())
        source::fail(layout.where, "the layout " + shown(layout.code) + " is made from itself");
    chain_.push_back(layout.code);

    if (layout.like) {
        const auto base = std::ranges::find(layouts_, *layout.like, &LayoutSource::code);
        if (base == layouts_.end())
            source::fail(layout.where, "there is no layout " + shown(*layout.like));
        const LayoutSource& from = derive(*base);
        // A copy, so the base stays as it is for other layouts. Its bands keep their order, the
        // layout's own are merged into those of the same code, and new ones follow at the end.
        std::vector<BandSource> bands = from.bands;
        for (const BandSource& own : layout.bands) {
            const auto same = std::ranges::find(bands, own.code, &BandSource::code);
            if (same == bands.end())
                bands.push_back(own);
            else
                *same = derived_band(*same, own);
        }
        layout.bands = std::move(bands);
        // The flags add up, while the values below come from the base only where this layout gives
        // none. The title, the name and the version are not taken over.
        layout.landscape = layout.landscape || from.landscape;
        layout.fixed = layout.fixed || from.fixed;
        layout.without_header = layout.without_header || from.without_header;
        if (!layout.columns)
            layout.columns = from.columns;
        if (!layout.body_mm)
            layout.body_mm = from.body_mm;
        if (layout.form_length == 0)
            layout.form_length = from.form_length;
    }
    // Bands made from another band of any layout.
    for (const PendingLike& pending : pending_likes_) {
        // This runs after the merge above, so a reference can name a band that came from the base.
        // The references apply in the order written, and a band of the same layout is taken as it
        // stands at that moment.
        if (pending.layout != &layout)
            continue;
        const auto at = std::ranges::find(layout.bands, pending.band, &BandSource::code);
        if (at == layout.bands.end())
            continue;
        BandSource& own = *at;
        const BandSource* base = find_band(layout, pending.reference, own.where);
        if (base == &own)
            source::fail(own.where, "the band " + shown(own.code) + " is made from itself");
        // The merged band is made in full before it is assigned, and no band is added, so `base`
        // and `own` stay valid meanwhile.
        own = derived_band(*base, own);
    }

    // Marked only once all is merged. Until then a second call meets the chain and fails, so
    // nobody gets a layout half made.
    derived_.insert(layout.code);
    chain_.pop_back();
    return layout;
}

void Layouts::resolve(Compilation&) {
    // The order does not matter: a layout already derived as someone's base is passed over.
    for (LayoutSource& layout : layouts_)
        derive(layout);
}

void Layouts::emit(Compilation& compilation) {
    int band_id = first_band_id;
    for (const LayoutSource& layout : layouts_) {
        // Kept in `built_` after this, because `user_modules_file` makes its resources again from
        // there.
        const BuiltLayout& built = built_.emplace_back(build_layout(layout, compilation));
        add_resources(built, compilation.dictionary(), band_id);
        emit_structs(built, compilation.header(layout.where));
    }
}

// Writes a struct for each band that has fields, with a `layout()` that describes them, into a
// namespace named after the layout. The text is gathered first and added in one piece.
void Layouts::emit_structs(const BuiltLayout& built, source::CppFile& header) {
    for (const char* file :
         {"framework/runtime/day_number.h", "framework/runtime/decimal.h", "framework/runtime/text.h",
          "framework/runtime/stored.h", "framework/runtime/fields/record_descriptor.h", "<array>"})
        header.include(file);
    std::string text = "namespace bands::" + built.name + " {\n";
    for (const BuiltLayout::Band& band : built.bands) {
        if (band.fields.empty())
            continue;
        // Two codes can lead to the same member name. Caught here, the mistake is reported at its
        // place in the source and not in the generated header.
        std::set<std::string> members;
        text += "\nstruct " + band.struct_name + " {\n";
        std::vector<std::string> entries;
        // Counted in step with `add_record_field`, so texts of 10 and 40 again get 0 and 10. The
        // halves of a pair have no row of their own here.
        int offset = 0;
        for (const BandRecordField& field : band.fields) {
            if (!members.insert(field.member).second)
                source::fail(field.where,
                             "the band's struct has " + field.member + " already; give another name with as=");
            text += "    " + field.cpp_type + " " + field.member + "{};\n";
            entries.push_back(
                "{" +
                source::join({source::cpp_code(field.code),
                              "FieldType{" + std::to_string(to_underlying(field.type)) + "}",
                              std::to_string(field.size), std::to_string(offset), std::to_string(field.count)}) +
                "}");
            offset += field.size * field.count;
        }
        text += "\n    static RecordLayout layout();\n};\n";
        // If the compiler pads the struct or a member's size differs from the record's, the
        // generated header does not compile, and the offsets below cannot silently be wrong.
        text += "static_assert(sizeof(" + band.struct_name + ") == " + std::to_string(band.record_size) + ");\n";
        // `inline` lets several sources include the header, and the static table outlives the call
        // that hands it out.
        text += "inline RecordLayout " + band.struct_name +
                "::layout() {\n    static constexpr FormField fields[] = {\n        " +
                source::join(entries, ",\n        ") + "};\n    return {fields, sizeof(" + band.struct_name +
                ")};\n}\n";
    }
    header.add(text + "\n} // namespace bands::" + built.name);
}

// Gives a dictionary file with nothing but the built layouts, their bands and pictures. Going
// through `built_` in the same order from the same first id repeats the ids of `emit`; before
// `emit` it has no layouts to add.
std::string Layouts::user_modules_file() const {
    Dictionary modules;
    int band_id = first_band_id;
    for (const BuiltLayout& built : built_)
        add_resources(built, modules, band_id);
    return modules.file_content();
}

} // namespace rescomp
