/*
 * Compiles an `itemset` block into a dictionary entry. The heading gives the set's code and
 * separators; each child line picks the default list or that of one record type, and its paths are
 * added there. The finished set goes into the compilation's dictionary under its code. Import
 * templates read their `import` lines with the same path reader.
 */
#include "tools/rescomp/item_sets.h"

#include "tools/rescomp/dictionary.h"

namespace rescomp {

namespace {

constexpr source::Range record_types{0, 999};

FieldPath to_path(const std::string& word, const source::Location& where) {
    FieldPath path;
    for (const std::string_view step : source::split(word, '.')) {
        const std::size_t bracket = step.ends_with(']') ? step.find('[') : std::string_view::npos;
        bool fits = path.append(source::to_code(step.substr(0, bracket), where));
        if (bracket != std::string_view::npos) {
            // For `ABCD[12]` the bracket is at 4 and the size is 8, so 8 - 4 - 2 = 2 characters
            // remain: `12`.
            const std::string_view element = step.substr(bracket + 1, step.size() - bracket - 2);
            fits = path.append(static_cast<int>(source::to_number(element, where, {1, 0xFFFF})));
        }
        if (!fits)
            source::fail(where, "the path " + word + " is too long");
    }
    return path;
}

ColumnList& columns_for(source::LineReader& line, ItemSet& set) {
    if (line.accept("columns"))
        return set.default_columns;
    if (!line.accept("type"))
        line.fail("expected `columns` or `type`");
    const std::size_t type = line.number("the record type", record_types);
    // Never shrinks, so types may come in any order: type 3 first makes four lists, 0 to 2 empty.
    // Growing can move the lists, so the returned reference holds only until the next call.
    set.record_types.resize(std::max(set.record_types.size(), type + 1));
    return set.record_types[type];
}

} // namespace

ColumnList read_columns(source::LineReader& line) {
    ColumnList columns;
    while (line.peek())
        columns.push_back(to_path(line.word("a field's code"), line.where()));
    line.finish();
    return columns;
}

void ItemSets::read(const source::Node& node, Compilation& compilation) {
    source::LineReader heading(node);
    heading.accept("itemset");
    const FourCharCode id = heading.code("the set's code");
    ItemSet set{separator_classes(heading.option("field_ends").value_or("\t"),
                                  heading.option("record_ends").value_or("\r"),
                                  heading.option("ignored").value_or(""))};
    for (const source::Node& child : heading.finish_block()) {
        source::LineReader line(child);
        ColumnList& columns = columns_for(line, set);
        // Appending lets several lines build up one list.
        for (const FieldPath& path : read_columns(line))
            columns.push_back(path);
    }
    ids_.insert(id);
    compilation.dictionary().add(item_set_resource, id, build_item_set_block(set), node.where);
}

} // namespace rescomp
