#include "app/shell/list_layouts.h"

#include "app/shell/dictionary.h"
#include "framework/runtime/resources/resource_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr FourCharCode layouts_type = "SHIX"_cc;
constexpr int layouts_id = 1;

/// Where the previous version kept the deferred VAT list; the list of relevant operations comes after it.
constexpr std::size_t deferred_vat_entry = 62;
constexpr FourCharCode relevant_operations_columns[] = {"ILNR"_cc, "ILDT"_cc, "ILCC"_cc, "ILPI"_cc, "ILCF"_cc};

std::optional<ListLayouts> layouts_of(ByteView stored) {
    if (stored.size() < sizeof(ListLayouts))
        return std::nullopt;
    auto layouts = std::make_optional<ListLayouts>();
    std::memcpy(static_cast<void*>(&*layouts), stored.data(), sizeof(ListLayouts));
    return layouts;
}

/// The dictionary's, or an empty table when it has none.
ListLayouts default_list_layouts() {
    ByteVector stored;
    std::optional<ListLayouts> defaults;
    if (data_dictionary().file.is_open() &&
        RFLoadIntoBuffer(data_dictionary().file, layouts_type, layouts_id, stored).succeeded())
        defaults = list_layouts_from(stored);
    if (defaults)
        return *defaults;
    ListLayouts empty{};
    empty.version = ListLayouts::current_version;
    return empty;
}

} // namespace

CachedColumn CachedColumn::of(const FieldPath& path, std::uint32_t format) {
    CachedColumn column{};
    const std::span<const FieldKey> steps = path.steps();
    const std::size_t size = std::min(steps.size(), column.steps.size());
    column.kind = static_cast<std::uint32_t>(size);
    for (std::size_t i = 0; i < size; ++i)
        column.steps[i] = steps[i].value();
    column.format = format;
    return column;
}

FieldPath CachedColumn::path() const {
    FieldPath path;
    const std::size_t size = std::min<std::size_t>(kind.get(), steps.size());
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t step = steps[i].get();
        (void)path.append(step > 0xFF'FFFF ? FieldKey(FourCharCode{step}) : FieldKey(static_cast<int>(step)));
    }
    return path;
}

int ListLayouts::find(FourCharCode archive) const {
    for (std::size_t i = 0; i < archives.size() && archives[i].archive.get() != FourCharCode::None; ++i)
        if (archives[i].archive.get() == archive)
            return static_cast<int>(i);
    return -1;
}

std::span<const CachedColumn> ListLayouts::columns_of(FourCharCode archive) const {
    const int entry = find(archive);
    if (entry < 0)
        return {};
    const std::size_t first = std::min<std::size_t>(archives[entry].first.get(), columns.size());
    const std::size_t count = std::min<std::size_t>(archives[entry].count.get(), columns.size() - first);
    return {columns.data() + first, count};
}

std::span<CachedColumn> ListLayouts::columns_of(FourCharCode archive) {
    const std::span<const CachedColumn> found = std::as_const(*this).columns_of(archive);
    return {const_cast<CachedColumn*>(found.data()), found.size()};
}

std::size_t ListLayoutWriter::keep(FourCharCode archive, std::span<const CachedColumn> columns) {
    const int entry = layouts_.find(archive);
    if (entry < 0)
        return 0;
    const std::size_t kept = std::min(columns.size(), layouts_.columns.size() - used_);
    std::copy_n(columns.begin(), kept, layouts_.columns.begin() + static_cast<std::ptrdiff_t>(used_));
    layouts_.archives[entry].first = static_cast<std::uint16_t>(used_);
    layouts_.archives[entry].count = static_cast<std::uint16_t>(kept);
    used_ += kept;
    return kept;
}

ListLayouts& list_layouts() {
    static const std::unique_ptr<ListLayouts> layouts = [] {
        auto empty = std::make_unique<ListLayouts>();
        empty->version = ListLayouts::current_version;
        return empty;
    }();
    return *layouts;
}

ErrorCode upgrade_list_layouts(ListLayouts& layouts) {
    if (layouts.archives[deferred_vat_entry].archive.get() != "DBDI"_cc)
        return -1;
    std::size_t end = 0;
    for (const CachedArchive& archive : layouts.archives) {
        if (archive.archive.get() == FourCharCode::None)
            break;
        end = std::max<std::size_t>(end, archive.first.get() + archive.count.get());
    }
    constexpr std::size_t count = std::size(relevant_operations_columns);
    if (end + count > layouts.columns.size())
        return -1;
    layouts.archives[deferred_vat_entry + 1] = {"DBIL"_cc, static_cast<std::uint16_t>(end), count};
    for (std::size_t i = 0; i < count; ++i)
        layouts.columns[end + i] = CachedColumn::of({relevant_operations_columns[i]}, 0);
    layouts.version = ListLayouts::current_version;
    return ok;
}

std::optional<ListLayouts> list_layouts_from(ByteView stored) {
    std::optional<ListLayouts> layouts = layouts_of(stored);
    if (!layouts)
        return std::nullopt;
    if (layouts->version.get() == ListLayouts::current_version)
        return layouts;
    if (layouts->version.get() == ListLayouts::previous_version && upgrade_list_layouts(*layouts).succeeded())
        return layouts;
    return std::nullopt;
}

ErrorCode read_list_layouts(ResFile& prefs) {
    ByteVector stored;
    std::optional<ListLayouts> layouts;
    if (RFLoadIntoBuffer(prefs, layouts_type, layouts_id, stored).succeeded())
        layouts = list_layouts_from(stored);
    // Upgraded or replaced, the layouts are stored as they are now.
    const std::optional<ListLayouts> as_stored = layouts_of(stored);
    const bool rewrite = !layouts || !as_stored || as_stored->version.get() != ListLayouts::current_version;
    list_layouts() = layouts ? *layouts : default_list_layouts();
    return rewrite ? write_list_layouts(prefs) : ok;
}

ErrorCode write_list_layouts(ResFile& prefs) {
    return RFPutResource(prefs, layouts_type, layouts_id, bytes_of(list_layouts()));
}
