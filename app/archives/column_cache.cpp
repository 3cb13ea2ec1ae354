// The columns of every archive's list between logins, and in the preferences between runs.
#include "app/archives/archive_windows.h"
#include "app/archives/column_chooser.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/resources/item_list.h"

#include <algorithm>
#include <cstring>

namespace {

// The same type and id are read from the preferences file and from the dictionary, whose copy
// supplies the defaults.
constexpr FourCharCode layouts_type = "SHIX"_cc;
constexpr int layouts_id = 1;
/// The place of the last archive that the previous version knew, and the archive and columns that it lacked.
constexpr std::size_t last_previous_archive = 62;
constexpr FourCharCode previous_last_archive = "DBDI"_cc;
constexpr FourCharCode added_archive = "DBIL"_cc;
// These become plain columns with a cleared format when upgrade_list_layouts adds the archive.
constexpr std::array<FourCharCode, 5> added_columns = {"ILNR"_cc, "ILDT"_cc, "ILCC"_cc, "ILPI"_cc, "ILCF"_cc};

/// The entries until the first empty one.
std::span<ColumnCacheEntry> entries_in_use(ListLayouts& layouts) {
    // An entry without an archive ends the list, so the entries in use must stay contiguous from
    // the front: one emptied in the middle would hide those behind it. With no empty entry the
    // whole array is in use.
    const auto end = std::ranges::find_if(
        layouts.archives, [](const ColumnCacheEntry& entry) { return entry.archive.get() == FourCharCode::None; });
    return {layouts.archives.begin(), end};
}

/// Where the next archive's columns may begin: after the columns of every entry.
std::size_t end_of_columns(ListLayouts& layouts) {
    std::size_t end = 0;
    // The farthest end counts, not the sum of the columns. Entries at 0 with 5 columns and at 20
    // with 4 give 24, so a gap between them is not filled. No entries give 0.
    for (const ColumnCacheEntry& entry : entries_in_use(layouts))
        end = std::max<std::size_t>(end, std::size_t{entry.first.get()} + entry.count.get());
    return end;
}

/// The key fields of the archive's indexes, each once, in the order of the indexes.
std::vector<FieldPath> index_fields(FourCharCode archive) {
    ListRef list;
    std::vector<FieldPath> fields;
    // The list's id is the archive's code with its first two characters replaced: DBIL leads to
    // KSIL.
    const FourCharCode id = code_from_text("KS" + code_to_text(archive).substr(2));
    // A closed dictionary or a list that cannot be loaded gives no fields, which
    // default_columns_of takes as no default columns.
    if (!data_dictionary().file.is_open() ||
        TXLoadListResource(list, data_dictionary().file, item_list_type, id).failed())
        return fields;
    // A negative count is taken as an empty list. The items are numbered from 1.
    const int count = std::max(TXListRefCount(list).value(), 0);
    for (int number = 1; number <= count; ++number) {
        ResourceId field;
        if (TXListRefGetId(list, number, field).failed() || !field.is_code())
            continue;
        const FieldPath path{field.code()};
        if (std::ranges::find(fields, path) == fields.end())
            fields.push_back(path);
    }
    return fields;
}

/// The archive's entry in the dictionary's own list layouts, with its columns; none when it has none.
std::optional<std::vector<CachedColumn>> dictionary_columns_of(FourCharCode archive) {
    ByteVector stored;
    ListLayouts layouts{};
    // The size is tested along with the version because the copy below reads a whole ListLayouts
    // from the block.
    if (!data_dictionary().file.is_open() ||
        RFLoadIntoBuffer(data_dictionary().file, layouts_type, layouts_id, stored).failed() ||
        stored_block_version(stored) != ListLayouts::current_version || stored.size() < sizeof layouts)
        return std::nullopt;
    std::memcpy(writable_bytes_of(layouts).data(), stored.data(), sizeof layouts);
    for (const ColumnCacheEntry& entry : entries_in_use(layouts)) {
        if (entry.archive.get() != archive)
            continue;
        // Both values are cut to the pool, so a damaged entry cannot lead outside it. In a pool of
        // 100, a start of 95 with 10 columns gives 5, and a start of 120 gives none.
        const std::size_t first = std::min<std::size_t>(entry.first.get(), layouts.columns.size());
        const std::size_t count = std::min<std::size_t>(entry.count.get(), layouts.columns.size() - first);
        // An entry with no columns gives an empty list, which differs from none:
        // default_columns_of then looks no further.
        return std::vector<CachedColumn>(layouts.columns.begin() + static_cast<std::ptrdiff_t>(first),
                                         layouts.columns.begin() + static_cast<std::ptrdiff_t>(first + count));
    }
    return std::nullopt;
}

/// The declared fields of the archive, each once.
std::vector<FieldPath> declared_fields(FourCharCode archive) {
    std::vector<FieldPath> fields;
    for (const FourCharCode code : default_list_columns(archive))
        if (const FieldPath path{code}; std::ranges::find(fields, path) == fields.end())
            fields.push_back(path);
    return fields;
}

/// The default columns of an archive, as cache entries: the dictionary's, else those of its declaration, else the
/// fields of its indexes; described fields only.
std::vector<CachedColumn> default_columns_of(FourCharCode archive, const RecordLayout& layout) {
    // The dictionary's columns are taken as they are, without the test for described fields below;
    // build_list_column deals with a field that the record lacks.
    if (std::optional<std::vector<CachedColumn>> columns = dictionary_columns_of(archive))
        return std::move(*columns);
    std::vector<FieldPath> fields = declared_fields(archive);
    if (fields.empty())
        fields = index_fields(archive);
    std::vector<CachedColumn> columns;
    DictionaryCards* cards = dictionary_cards();
    for (const FieldPath& field : fields) {
        const std::optional<DictionaryPath> path = DictionaryPath::of(field);
        FormField entry;
        DictionaryCards::Card card;
        // A field needs a dictionary path, a place in the record and a readable card. The format 0
        // lets build_list_column take the card's format when the column is built.
        if (path && cards && FVFindFieldPath(layout.fields, field, entry).succeeded() &&
            cards->read(field, card).succeeded())
            columns.push_back({*path, 0});
    }
    return columns;
}

/// A new entry for the archive with those columns; false when the cache has no room for them.
bool add_cache_entry(FourCharCode archive, std::span<const CachedColumn> columns) {
    ListLayouts& layouts = column_cache().layouts;
    const std::size_t place = entries_in_use(layouts).size();
    const std::size_t first = end_of_columns(layouts);
    // Both limits are tested before anything is written, so a false answer leaves the cache as it
    // was.
    if (place >= layouts.archives.size() || first + columns.size() > layouts.columns.size())
        return false;
    std::ranges::copy(columns, layouts.columns.begin() + static_cast<std::ptrdiff_t>(first));
    // The 16-bit casts hold as long as the pool has no more than 65,535 places.
    layouts.archives[place] = {archive, static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(columns.size())};
    return true;
}

} // namespace

// One cache serves the whole run, created at the first call; loading, showing and saving the
// columns all work on this same object.
ColumnCache& column_cache() {
    static ColumnCache cache;
    return cache;
}

int find_cached_columns(FourCharCode archive) {
    // None marks the unused entries, so it is never looked up as an archive.
    if (archive == FourCharCode::None)
        return -1;
    const std::span<ColumnCacheEntry> entries = entries_in_use(column_cache().layouts);
    const auto found =
        std::ranges::find(entries, archive, [](const ColumnCacheEntry& entry) { return entry.archive.get(); });
    // The entries in use start at the front of the array, so the distance is also the index into
    // layouts.archives.
    return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

ErrorCode upgrade_list_layouts(ListLayouts& layouts) {
    // The marker archive must stand in exactly its expected place. Otherwise the block is refused
    // before anything in it is changed.
    if (layouts.archives[last_previous_archive].archive.get() != previous_last_archive)
        return -1;
    // The new columns go behind those in use: with 300 places taken they fill 300 to 304, and the
    // new entry gets a start of 300 and a count of 5.
    const std::size_t first = end_of_columns(layouts);
    if (first + added_columns.size() > layouts.columns.size())
        return -1;
    layouts.archives[last_previous_archive + 1] = {added_archive, static_cast<std::uint16_t>(first),
                                                   static_cast<std::uint16_t>(added_columns.size())};
    for (std::size_t i = 0; i < added_columns.size(); ++i) {
        CachedColumn& column = layouts.columns[first + i];
        // Clearing the column first removes whatever the unused place held, including a format
        // that would otherwise override the card's.
        column = {};
        column.path.kind = DictionaryPath::Kind::Plain;
        column.path.words[0] = code_value(added_columns[i]);
    }
    // list_layouts_from returns an upgraded block as it stands, so the version has to be set here.
    // Without it the next load would upgrade the block again and append the same columns once
    // more.
    layouts.version = ListLayouts::current_version;
    return ok;
}

// Tries the stored block if it is current, then the stored block after an upgrade, then the
// defaults, and ends with empty layouts. The result carries the current version in each case, so
// it can be saved as it is.
ListLayouts list_layouts_from(ByteView stored, ByteView defaults) {
    ListLayouts layouts{};
    const auto take = [&layouts](ByteView block) {
        // A block that is too short is refused and leaves the layouts untouched; bytes beyond the
        // structure are ignored.
        if (block.size() < sizeof layouts)
            return false;
        std::memcpy(writable_bytes_of(layouts).data(), block.data(), sizeof layouts);
        return true;
    };
    const std::uint32_t version = stored_block_version(stored);
    if (version == ListLayouts::current_version && take(stored))
        return layouts;
    if (version == ListLayouts::previous_version && take(stored) && upgrade_list_layouts(layouts).succeeded())
        return layouts;
    // A failed upgrade has left the old block in layouts, so here it is either overwritten by the
    // defaults or cleared.
    if (stored_block_version(defaults) != ListLayouts::current_version || !take(defaults))
        layouts = {};
    layouts.version = ListLayouts::current_version;
    return layouts;
}

ErrorCode load_list_layouts() {
    ResFile file;
    TRY(open_prefs_file(file));
    ByteVector stored, defaults;
    // Preferences without this resource are an ordinary case and are not reported. Other failures
    // are reported, but loading goes on with what is at hand.
    if (const ErrorCode read = RFLoadIntoBuffer(file, layouts_type, layouts_id, stored);
        read.failed() && read != ER_NOT_FOUND)
        report_error(read, "SHIX"_cc);
    // The defaults are fetched for a block of the previous version too, because its upgrade may
    // fail.
    if (stored_block_version(stored) != ListLayouts::current_version && data_dictionary().file.is_open())
        if (const ErrorCode read = RFLoadIntoBuffer(data_dictionary().file, layouts_type, layouts_id, defaults);
            read.failed() && read != ER_NOT_FOUND)
            report_error(read, "RPRI"_cc);
    ColumnCache& cache = column_cache();
    cache.layouts = list_layouts_from(stored, defaults);
    cache.columns_in_use = 0;
    // The test looks at the block as it was read, not at the cache, which is current by now. A
    // block that was upgraded or replaced is thus written back, and the next run can take it
    // directly.
    if (stored_block_version(stored) != ListLayouts::current_version || stored.size() < sizeof(ListLayouts))
        TRY(RFPutResource(file, layouts_type, layouts_id, bytes_of(cache.layouts)));
    return RFCloseFile(file);
}

// Writes the cache as it stands. Columns changed in a window are included only after
// begin_saving_list_columns and save_list_columns have moved them into the pool.
ErrorCode save_list_layouts() {
    ResFile file;
    TRY(open_prefs_file(file));
    TRY(RFPutResource(file, layouts_type, layouts_id, bytes_of(column_cache().layouts)));
    return RFCloseFile(file);
}

int fixed_list_columns(FourCharCode archive) {
    if (archive == "DBAC"_cc || archive == "DBCA"_cc || archive == "DBDR"_cc)
        return 2;
    if (archive == "DBLO"_cc)
        return 3;
    if (archive == "DBPA"_cc)
        return 4;
    return 1;
}

FieldFormat format_fitting_title(FieldFormat format, std::string_view title) {
    // A short code's column would cut its title short.
    return format.with_width(std::max(format.width(), title.size()));
}

std::optional<ListColumn> build_list_column(const RecordLayout& layout, const DictionaryPath& path,
                                            std::uint32_t cached_format) {
    ListColumn column;
    column.path = path;
    // Only a field that the record lacks gives no column; one that merely has no card still gets a
    // column below.
    if (FVFindFieldPath(layout.fields, path.field_path(), column.field).failed())
        return std::nullopt;
    DictionaryCards* cards = dictionary_cards();
    DictionaryCards::Card card;
    bool described = cards && cards->read(path.field_path(), card).succeeded();
    // A field that became an array since its column was chosen is found again as its first element.
    if (!described && cards)
        if (const std::optional<DictionaryPath> element = path.as_first_element())
            if (cards->read(element->field_path(), card).succeeded()) {
                // The column carries the element's path from here on. restore_list_columns copies
                // it back into the cache, so the next build finds the card at once.
                column.path = *element;
                (void)FVFindFieldPath(layout.fields, element->field_path(), column.field);
                described = true;
            }
    // Without a card there is no title or format to use, so the column shows a question mark and
    // takes the field's size as its format.
    if (!described) {
        column.set_title("?");
        column.format = column.field.size.get();
        return column;
    }
    column.set_title(card.title);
    // A format other than 0 is kept as it is, even when narrower than the title. Only 0, which
    // means that none has been stored, takes the card's format widened to fit.
    if (cached_format != 0) {
        column.format = cached_format;
        return column;
    }
    column.format = format_fitting_title(card.format, column.title_text()).word();
    return column;
}

void restore_list_columns(ArchiveDesc& archive) {
    // Clearing comes before the tests, so that an early return leaves no columns from an earlier
    // login.
    archive.list.columns.clear();
    archive.list.available_fields.clear();
    // Without a dictionary nothing describes the fields that a column would show.
    if (archive.code == "TBXF"_cc || archive.code == "SYST"_cc || !data_dictionary().file.is_open())
        return;
    const std::optional<ArchiveLayout> layout = load_archive_layout(archive.code);
    if (!layout) {
        report_error(ER_NOT_FOUND, "SOME"_cc, code_to_text(archive.code));
        return;
    }
    int place = find_cached_columns(archive.code);
    if (place < 0) {
        // Preferences written before the archive existed know nothing of it: it starts with its default columns.
        const std::vector<CachedColumn> defaults = default_columns_of(archive.code, layout->layout());
        // When the cache is full the default columns are still shown, but without an entry.
        // save_list_columns finds no place for them and stores nothing.
        if (!add_cache_entry(archive.code, defaults)) {
            for (const CachedColumn& column : defaults)
                if (const std::optional<ListColumn> built = build_list_column(layout->layout(), column.path, 0))
                    archive.list.columns.push_back(*built);
            return;
        }
        place = find_cached_columns(archive.code);
    }
    ListLayouts& layouts = column_cache().layouts;
    ColumnCacheEntry& entry = layouts.archives[static_cast<std::size_t>(place)];
    const std::size_t first = entry.first.get();
    // The inner minimum keeps the subtraction from wrapping when the start lies beyond the pool;
    // the count is then 0 and the loop does not run.
    const std::size_t count =
        std::min<std::size_t>(entry.count.get(), layouts.columns.size() - std::min(first, layouts.columns.size()));
    for (std::size_t i = 0; i < count; ++i) {
        CachedColumn& cached = layouts.columns[first + i];
        // An entry that is damaged, or names a field that the record no longer has, is passed over.
        const std::optional<ListColumn> column = build_list_column(layout->layout(), cached.path, cached.format.get());
        if (!column)
            continue;
        // The path may have changed to the first element of an array, and the cache has to follow
        // it.
        cached.path = column->path;
        archive.list.columns.push_back(*column);
    }
}

void begin_saving_list_columns() {
    // The columns of archives that this login did not describe, or that it showed none of, stay as they were, moved
    // to the front of the pool; the others are written anew after them.
    ColumnCache& cache = column_cache();
    ListLayouts& layouts = cache.layouts;
    // The columns are gathered apart from the pool, because moving them in place could overwrite
    // those of an entry not yet reached.
    std::vector<CachedColumn> kept;
    for (ColumnCacheEntry& entry : entries_in_use(layouts)) {
        // An archive with columns on show is skipped, since save_list_columns will give its entry
        // a new place.
        if (const ArchiveDesc* archive = find_archive_desc(entry.archive.get());
            archive && !archive->list.columns.empty())
            continue;
        const std::size_t first = std::min<std::size_t>(entry.first.get(), layouts.columns.size());
        const std::size_t count = std::min<std::size_t>(entry.count.get(), layouts.columns.size() - first);
        // The size so far is the entry's new start: two kept entries with 4 and 3 columns start at
        // 0 and 4, and the next free place is 7.
        entry.first = static_cast<std::uint16_t>(kept.size());
        entry.count = static_cast<std::uint16_t>(count);
        kept.insert(kept.end(), layouts.columns.begin() + static_cast<std::ptrdiff_t>(first),
                    layouts.columns.begin() + static_cast<std::ptrdiff_t>(first + count));
    }
    std::ranges::copy(kept, layouts.columns.begin());
    // save_list_columns appends from this position. Until it has run for a skipped archive, that
    // entry still has its old start, which may now lie over other columns, so it must follow for
    // each of them before the layouts are saved.
    cache.columns_in_use = static_cast<int>(kept.size());
}

void save_list_columns(ArchiveDesc& archive) {
    ColumnCache& cache = column_cache();
    ListLayouts& layouts = cache.layouts;
    // An archive with no columns on show keeps the entry that begin_saving_list_columns has
    // already moved.
    if (const int place = find_cached_columns(archive.code); place >= 0 && !archive.list.columns.empty()) {
        ColumnCacheEntry& entry = layouts.archives[static_cast<std::size_t>(place)];
        // The entry starts at the first free place: with 7 in use and three columns to save it
        // gets a start of 7 and a count of 3, and 10 are in use afterwards.
        entry.first = static_cast<std::uint16_t>(cache.columns_in_use);
        int copied = 0;
        for (const ListColumn& column : archive.list.columns) {
            // A full pool cuts the list short, and the count below covers only the columns that
            // were copied.
            if (static_cast<std::size_t>(cache.columns_in_use) >= layouts.columns.size())
                break;
            layouts.columns[static_cast<std::size_t>(cache.columns_in_use++)] = {column.path, column.format};
            ++copied;
        }
        entry.count = static_cast<std::uint16_t>(copied);
    }
    // The lists are cleared even when nothing was stored. A second call for the same archive then
    // finds no columns and leaves its entry alone.
    archive.list.columns.clear();
    archive.list.available_fields.clear();
    archive.window.notes.clear();
}

// Visits the fields in the order of the record, with arrays and repeated groups spelled out
// element by element. The answer is the sum of what the visitor returned, or an error when there
// are no dictionary cards.
ErrorCode walk_dictionary_fields(const RecordLayout& layout, const DictionaryFieldVisitor& visit) {
    DictionaryCards* cards = dictionary_cards();
    if (!cards)
        return ER_NOT_FOUND;
    int accepted = 0;
    const auto visit_path = [&](const FieldPath& field) {
        const std::optional<DictionaryPath> path = DictionaryPath::of(field);
        FormField entry;
        DictionaryCards::Card card;
        // A field without a path, a place in the layout or a card is passed over silently and adds
        // nothing to the sum.
        if (!path || FVFindFieldPath(layout.fields, field, entry).failed() || cards->read(field, card).failed())
            return;
        accepted += visit(entry, *path, card.format, card.title);
    };
    const FieldTable fields = layout.fields;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const FormField& entry = fields[index];
        if (is_group(entry.type)) {
            // A group: its members follow, once for each of its instances.
            const std::size_t members = std::min(group_number(entry.type), fields.size() - index - 1);
            // A count of 0 or 1 both mean a single instance.
            const int instances = entry.count.get() < 2 ? 1 : entry.count.get();
            for (std::size_t m = index + 1; m <= index + members; ++m) {
                const FormField& member = fields[m];
                if (is_group(member.type))
                    continue;
                for (int instance = 1; instance <= instances; ++instance) {
                    // Members of a single group are addressed by their own id, those of a repeated
                    // group through the group and instance. A group of 2 instances with a member
                    // of 3 elements gives six paths, from instance 1, element 1 to instance 2,
                    // element 3.
                    if (member.count.get() < 2)
                        visit_path(entry.count.get() < 2 ? FieldPath{member.id}
                                                         : FieldPath{entry.id, instance, member.id});
                    else
                        for (int element = 1; element <= member.count.get(); ++element)
                            visit_path(entry.count.get() < 2 ? FieldPath{member.id, element}
                                                             : FieldPath{entry.id, instance, member.id, element});
                }
            }
            // The members have been visited already and must not come up again as fields of their
            // own. For a group at index 4 with 3 members this gives 7, and the loop goes on at 8.
            index += members;
        } else if (entry.count.get() < 2) {
            visit_path({entry.id});
        } else {
            // Elements are numbered from 1, as the instances of a group are.
            for (int element = 1; element <= entry.count.get(); ++element)
                visit_path({entry.id, element});
        }
    }
    return accepted;
}
