/*
 * Builds, renews and releases the descriptors through which the shared windows work on each
 * archive. Handlers must be registered before login, because building walks the catalogue, copies
 * each archive's handler into a new descriptor and lets it fill in the details before the buffers
 * are sized. The descriptors live in the session area, where the look-ups here find them by code
 * until logout clears them. The remaining functions turn list columns' field paths and users'
 * field settings into the forms that the windows use.
 */
#include "app/shell/archive_desc.h"

#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/text_records.h"
#include "framework/runtime/program_registry.h"
#include "records/schema.h"

#include <cstring>
#include <map>
#include <string>

namespace {

constexpr std::size_t key_info_size = 1024;
// Rows that the buffer has room for at the start; `rows_allocated` records the same number.
constexpr int first_rows = 100;
// Protected, dimmed and hidden: the field is neither shown nor entered.
constexpr std::uint32_t hidden_field = 0x1801;
// The values of a field setting that hide it ("Nascosto").
constexpr std::uint32_t hidden_setting = 3, hidden_bit = 0x4, protected_bit = 0x2;

using ArchiveHandlers = std::map<FourCharCode, ArchiveHandler>;

ArchiveHandlers& handlers() { return program_registry().part<ArchiveHandlers>(); }

// These two archives are passed over both at login and at a change of company, so neither step
// sets their counts.
bool is_counted(FourCharCode code) { return code != "SYST"_cc && code != "TBXF"_cc; }

// Only the first index and a count are kept, so the settings of one archive must lie next to one
// another in the session's list.
void locate_user_settings(ArchiveDesc& archive) {
    std::vector<UserSetting>& settings = session().user_settings;
    archive.user_setting_count = 0;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (settings[i].code.get() != archive.code)
            continue;
        if (archive.user_setting_count == 0)
            archive.user_setting_first = static_cast<int>(i);
        ++archive.user_setting_count;
        // Converted in place, so this must run only once on the loaded settings: a second pass
        // would turn 0x1801, and likewise 1, into 0 and show the field again.
        settings[i].value = field_setting_value(settings[i].value.get());
    }
}

/// An archive that cannot be counted is shown as empty, and the work goes on.
void count_or_report(ArchiveDesc& archive) {
    if (const ErrorCode counted = count_archive_records(archive); counted.failed()) {
        report_error(counted, "FINF"_cc);
        archive.list.record_count = 0;
        archive.list.list_count = 0;
    }
}

// The order matters: the handler's Describe sets the flags, sizes and detail archive that the
// later steps read, and the buffers can be sized only after that. Missing key information is
// tolerated; a missing schema or a failing handler ends the login step.
ErrorCode describe(ArchiveDesc& archive) {
    std::array<std::uint8_t, key_info_size> key_info{};
    int length = 0;
    // A reported length above the buffer's 1024 bytes is clipped, so the copy stays inside it.
    if (QRMGetKeyInfo(archive.code, key_info, length).succeeded() && length > 0)
        archive.key_layouts.assign(key_info.begin(), key_info.begin() + std::min<int>(length, key_info_size));

    const ArchiveSchema* schema = program_schema().find(archive.code);
    if (!schema) {
        report_error(ER_NOT_FOUND, "LDCM"_cc);
        return ER_NOT_FOUND;
    }
    // Set before the handler is called, which therefore finds the schema's size in place for kind
    // 0.
    archive.record_sizes[0] = archive.largest_record = schema->size;
    if (const ErrorCode described = archive.handler(archive, ArchiveEvent::Describe, {}, {}); described.failed()) {
        report_error(described, "ARII"_cc);
        return described;
    }
    if (has(archive.flags, ArchiveFlags::HasRows)) {
        // A detail archive named by the handler takes precedence over the one in the schema.
        const FourCharCode rows = archive.detail_archive != FourCharCode::None ? archive.detail_archive : schema->rows;
        const ArchiveSchema* row_schema = program_schema().find(rows);
        if (!row_schema) {
            report_error(ER_NOT_FOUND, "LDCD"_cc);
            return ER_NOT_FOUND;
        }
        archive.detail_archive = rows;
        archive.row_sizes[0] = row_schema->size;
    }
    // One buffer serves every kind of record, so it takes the size of the largest; kinds that are
    // not used stay at 0 and do not count.
    for (std::size_t kind = 0; kind < record_kinds; ++kind) {
        archive.largest_record = std::max(archive.largest_record, archive.record_sizes[kind]);
        archive.largest_row = std::max(archive.largest_row, archive.row_sizes[kind]);
    }
    archive.list.read_ahead_size = program_prefs().read_ahead.get();
    archive.window.record.assign(archive.largest_record, 0);
    archive.window.rows.assign(static_cast<std::size_t>(first_rows) * archive.largest_row, 0);
    archive.window.rows_allocated = first_rows;

    ItemSet items;
    // The first two letters of the code give way to "IM": TBXF looks for the item set IMXF.
    // Finding none is no error, the flag just stays off.
    const FourCharCode item_set = code_from_text("IM" + code_to_text(archive.code).substr(2));
    if (data_dictionary().file.is_open() && FMLoadItemSet(items, data_dictionary().file, item_set).succeeded())
        archive.flags = archive.flags | ArchiveFlags::ImportItemSet;
    archive.list.sequential = false;
    archive.list.selection.reset();
    locate_user_settings(archive);
    if (is_counted(archive.code))
        count_or_report(archive);
    return ok;
}

} // namespace

// The number of steps selects the kind: one is a plain field, three a member of a group element.
// An empty path or one of five steps or more has no kind.
std::optional<DictionaryPath> DictionaryPath::of(const FieldPath& path) {
    // Codes and element numbers alternate from a code: field, element, member, element.
    static constexpr Kind kinds[] = {Kind::None, Kind::Plain, Kind::Element, Kind::GroupMember,
                                     Kind::GroupMemberElement};
    const std::span<const FieldKey> steps = path.steps();
    if (steps.empty() || steps.size() >= std::size(kinds))
        return std::nullopt;
    DictionaryPath result;
    result.kind = kinds[steps.size()];
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Steps 0 and 2 must be codes, 1 and 3 element numbers; an index variable is refused,
        // since a stored path needs a fixed number.
        if (steps[i].is_index_variable() || steps[i].is_code() != (i % 2 == 0))
            return std::nullopt;
        result.words[i] = steps[i].value();
    }
    return result;
}

// The reverse of `of`: only the words that the kind uses are read, and an unknown kind gives an
// empty path.
FieldPath DictionaryPath::field_path() const {
    const auto step = [this](std::size_t i) { return FieldKey(FourCharCode{words[i].get()}); };
    const auto number = [this](std::size_t i) { return FieldKey(static_cast<int>(words[i].get())); };
    switch (kind.get()) {
        case Kind::Plain: return {step(0)};
        case Kind::Element: return {step(0), number(1)};
        case Kind::GroupMember: return {step(0), number(1), step(2)};
        case Kind::GroupMemberElement: return {step(0), number(1), step(2), number(3)};
        default: return {};
    }
}

std::optional<DictionaryPath> DictionaryPath::as_first_element() const {
    if (kind.get() != Kind::Plain)
        return std::nullopt;
    DictionaryPath element = *this;
    element.kind = Kind::Element;
    element.words[1] = 1;
    return element;
}

// A title without a zero byte is taken at its full 32 characters, as find then gives npos.
std::string_view ListColumn::title_text() const {
    const std::string_view text(title.data(), title.size());
    return text.substr(0, text.find('\0'));
}

// Clearing first both ends the text and removes the rest of a longer old title. At most 31
// characters are kept.
void ListColumn::set_title(std::string_view text) {
    title.fill(0);
    text.copy(title.data(), std::min(text.size(), title.size() - 1));
}

// Hiding is tested first: 3 and 6 both contain the protected bit but give 0x1801, while 2 gives 1
// and 1 gives 0.
std::uint32_t field_setting_value(std::uint32_t stored) {
    if (stored == hidden_setting || (stored & hidden_bit) != 0)
        return hidden_field;
    return (stored & protected_bit) != 0 ? 1 : 0;
}

// A second handler for the same code ends the program instead of replacing the first.
void register_archive_handler(FourCharCode archive, ArchiveHandler handler) {
    ArchiveHandlers& registered =
        program_registry().to_fill<ArchiveHandlers>("the handler of the archive " + code_to_text(archive));
    if (!registered.try_emplace(archive, std::move(handler)).second)
        report_fatal("the archive " + code_to_text(archive) + " has two handlers");
}

void register_archive_handler(FourCharCode archive, std::shared_ptr<ArchiveSelectors> selectors) {
    // The function holds a share of the selectors, so they live as long as any copy of it, those
    // in the descriptors included.
    register_archive_handler(
        archive, [selectors = std::move(selectors)](ArchiveDesc& desc, ArchiveEvent event, Arg first, Arg second) {
            return selectors->dispatch(desc, event, first, second);
        });
}

const ArchiveHandler* get_archive_handler(FourCharCode archive) {
    const auto found = handlers().find(archive);
    return found == handlers().end() ? nullptr : &found->second;
}

// The pointer holds until the descriptors are cleared, at logout or when they are built again.
ArchiveDesc* find_archive_desc(FourCharCode archive) {
    for (const std::shared_ptr<ArchiveDesc>& desc : session().archives)
        if (desc->code == archive)
            return desc.get();
    return nullptr;
}

ArchiveDesc& described_archive(FourCharCode code) {
    ArchiveDesc* archive = find_archive_desc(code);
    if (!archive)
        report_fatal("Reality Check: a window of an archive without a descriptor");
    return *archive;
}

ErrorCode build_archive_descriptors() {
    SessionArea& area = session();
    area.archives.clear();
    // A copy, so the loop is not disturbed if the session's catalogue changes while the handlers
    // run.
    const std::vector<CatalogEntry> catalogue = area.catalogue;
    std::optional<ProgressBox> progress;
    if (!catalogue.empty())
        progress.emplace(program_text("WAPR"_cc), static_cast<int>(catalogue.size()));
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        // The box exists whenever this is reached, as an empty catalogue never enters the loop.
        progress->step(static_cast<int>(i));
        const ArchiveHandler* handler = get_archive_handler(catalogue[i].code.get());
        if (!handler)
            continue;
        auto archive = std::make_shared<ArchiveDesc>();
        archive->code = catalogue[i].code.get();
        archive->handler = *handler;
        archive->list.stamp_seen = catalogue[i].stamp.get();
        // Listed before it is described, so find_archive_desc already finds it during Describe.
        // After a failure it stays in the list with those built before it.
        area.archives.push_back(archive);
        TRY(describe(*archive));
        restore_list_columns(*archive);
    }
    return ok;
}

void renew_archive_descriptors() {
    for (const std::shared_ptr<ArchiveDesc>& archive : session().archives) {
        archive->list.sequential = false;
        // Dropped before counting, because the list count would otherwise be the size of the old
        // selection.
        archive->list.selection.reset();
        if (is_counted(archive->code))
            count_or_report(*archive);
    }
}

void release_archive_descriptors() {
    begin_saving_list_columns();
    // Columns are saved while the descriptor is still whole, then the handler releases what it
    // holds. Its result is ignored so that one failure does not keep the others from their turn.
    for (const std::shared_ptr<ArchiveDesc>& archive : session().archives) {
        save_list_columns(*archive);
        (void)archive->handler(*archive, ArchiveEvent::Release, {}, {});
        archive->window.states.clear();
        archive->window.record.clear();
        archive->window.rows.clear();
        archive->key_layouts.clear();
    }
    // Cleared only after the loop, so a handler can still reach the descriptors of other archives
    // while it releases.
    session().archives.clear();
}

int get_archive_record_count(FourCharCode code) {
    const ArchiveDesc* archive = find_archive_desc(code);
    return archive ? archive->list.record_count : 0;
}

void reset_read_ahead() {
    for (const std::shared_ptr<ArchiveDesc>& archive : session().archives) {
        archive->list.read_ahead_size = program_prefs().read_ahead.get();
        // With no rows counted as read ahead, the old cache is no longer used.
        archive->list.read_ahead_first = 0;
        archive->list.read_ahead_count = 0;
    }
}

ErrorCode count_archive_records(ArchiveDesc& archive) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, archive.code, RequestCode::Count, 0);
    // The count is of the index that the list currently uses.
    header.key_number = archive.list.key_number;
    QRMRequestRef request = QRMInitNewReq(header);
    TRY(QRMProcessReq(*request));
    CountReply reply{};
    const ByteView data = QRMGetRAWDataPtr(*request);
    // No more than the reply's size is copied, and a shorter answer leaves the missing bytes at
    // zero.
    std::memcpy(&reply, data.data(), std::min(data.size(), sizeof reply));
    archive.list.record_count = reply.count.get();
    // With a selection shown the list has only its entries, while `record_count` still tells the
    // whole index.
    archive.list.list_count =
        archive.list.selection ? static_cast<int>(archive.list.selection->size()) : archive.list.record_count;
    return QRMDestroyReq(request);
}

bool archive_record_fits(FourCharCode archive, std::size_t size, int kind, FourCharCode wanted, std::size_t wanted_size,
                         int wanted_kind) {
    // A longer record fits, a shorter one does not: 300 bytes serve a struct of 256, 200 do not. A
    // negative wanted kind accepts any.
    if (archive == wanted && size >= wanted_size && (wanted_kind < 0 || kind == wanted_kind))
        return true;
    report_error(ER_REALITY_CHECK, archive,
                 "Reality Check: a record of " + code_to_text(archive) + " (" + std::to_string(size) + " bytes, kind " +
                     std::to_string(kind) + ") read as one of " + code_to_text(wanted) + " (" +
                     std::to_string(wanted_size) + " bytes, kind " + std::to_string(wanted_kind) + ")");
    return false;
}
