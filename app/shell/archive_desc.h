// What the shared list and record windows know of an archive while a user is logged in, and the handler through
// which each archive adds its own behaviour.
#pragma once

#include "database/request_block.h"
#include "database/types.h"
#include "framework/platform/graphics/geometry.h"
#include "framework/runtime/arg.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/fields/key_entry.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/tasks/ticks.h"
#include "records/record_head.h"
#include "records/stored_types.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

struct ArchiveDesc;
class ArchiveSelectors;

/// What the shared windows tell an archive's handler; the arguments are noted where they are used.
enum class ArchiveEvent : int {
    Describe = 1,      ///< at login: fill the static fields; a failure ends the login step
    WindowCreated = 2, ///< (-, the dialog's data record)
    TypeChanged = 3,   ///< (new type)
    RecordType = 4,    ///< (1 after a read, or 0 and the dialog's data record): answer the record type
    NewRecord = 5,     ///< (-, the dialog's data record): fill the defaults
    Load = 6,          ///< the record is in the pages: show what derives from it
    Collect = 7,       ///< page 1 is in the record: complete it before it is written
    Key = 9,           ///< (the event's value, key code)
    SetPages = 10,     ///< set the page forms of the current record type
    Reset = 11,        ///< before another record is shown
    Item = 12,         ///< (item value, item code)
    WindowClosing = 13,
    Release = 14,    ///< at logout or a change of company: free what the handler holds
    NotesTitle = 15, ///< (-, 60 bytes to fill with code and description)
    Duplicated = 16, ///< clear what a copy must not keep
    EditStarted = 17,
    SubDialogConfirmed = 18, ///< (-, the sub-dialog's code)
    BeforeSave = 19,
    Saved = 20,        ///< (1 when inserted)
    FindKey = 21,      ///< (-, key text): answer the record id, or 0 or less
    BeforeDelete = 22, ///< (-, record id)
    Deleted = 23,
    SubDialogCancelled = 24, ///< (-, the sub-dialog's code)
    CurrencyToggled = 25,    ///< (1 when the second currency is shown)
    InitRow = 26,            ///< (-, the row)
    RowsGrown = 27,          ///< (old count, new count)
    ModifiersChanged = 28,   ///< (-, new modifier mask)
    PageChanged = 29,        ///< (current page from 0, page count)
};

using ArchiveHandler = std::function<ErrorCode(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second)>;

enum class ArchiveFlags : std::uint32_t {
    None = 0,
    RowList = 0x2,
    Page1 = 0x4,
    Page2 = 0x8,
    Page3 = 0x10,
    Page4 = 0x20,
    ReadWithRows = 0x80,
    HasRows = 0x100,
    SecondRowList = 0x200,
    TableList = 0x400,
    ChangedBySubDialog = 0x800,
    UnsavedDuplicate = 0x1000,
    NotesChanged = 0x2000,
    FindAfterSave = 0x4000,
    ListZoomed = 0x8000,
    SecondCurrency = 0x10000,
    PagedRows = 0x20000,
    ImportItemSet = 0x40000,
};
FLAG_ENUM(ArchiveFlags);

/// Where a list column's field lies in the record's description: a kind, then codes and element numbers, the rest
/// zero. Kept as it is in the preferences.
struct DictionaryPath {
    enum class Kind : std::uint32_t {
        None = 0,
        Plain = 1,              ///< field
        Element = 2,            ///< field, element
        GroupMember = 3,        ///< group, group element, field
        GroupMemberElement = 4, ///< group, group element, field, element
    };

    Stored<Kind> kind;
    std::array<UInt32, 8> words{};

    /// None for a path of another shape.
    static std::optional<DictionaryPath> of(const FieldPath& path);
    FieldPath field_path() const;
    /// The same field's first element, for a path of kind 1; none for the others.
    std::optional<DictionaryPath> as_first_element() const;

    friend bool operator==(const DictionaryPath&, const DictionaryPath&) = default;
};
static_assert(sizeof(DictionaryPath) == 36);

/// One column of an archive's list, and one field that the column chooser offers.
struct ListColumn {
    static constexpr std::uint32_t width_bits = 0xFF;
    static constexpr std::uint32_t shows_description = 0x400; ///< of a coded field: its description, not its code

    std::array<char, 32> title{}; ///< ends with a zero byte
    FormField field{};
    UInt32 format;
    DictionaryPath path{};

    std::string_view title_text() const;
    void set_title(std::string_view text);
    int width() const { return static_cast<int>(format.get() & width_bits); }
};
static_assert(sizeof(ListColumn) == 84);

/// The record window's state of its record.
enum class EditState : std::int16_t { None = 0, ReadOnly = -1, New = -2, Editing = -3 };

inline constexpr std::size_t record_kinds = 6;

/// A selection's records read in full so that it can be sorted by any column: each entry is the record id, then the
/// record.
struct LoadedSelection {
    std::size_t record_size = 0;
    ByteVector entries;

    std::size_t entry_size() const { return record_size + sizeof(std::uint32_t); }
    int count() const { return entry_size() == 0 ? 0 : static_cast<int>(entries.size() / entry_size()); }
    ByteSpan entry(int n) {
        return ByteSpan(entries).subspan(static_cast<std::size_t>(n - 1) * entry_size(), entry_size());
    }
    ByteView entry(int n) const {
        return ByteView(entries).subspan(static_cast<std::size_t>(n - 1) * entry_size(), entry_size());
    }
};

/// What an archive's handler and the procedures of its forms keep while its record window is open, one value of each
/// type: made on first use, destroyed when the window closes, so that nothing typed in one window reaches another.
class WindowStateSlots {
public:
    template <class State>
    State& get() {
        if (State* held = find<State>())
            return *held;
        return *share<State>();
    }
    /// The value shared, for a window that outlives the event that opened it and refers to what its opener keeps.
    template <class State>
    std::shared_ptr<State> share() {
        const std::type_index type(typeid(State));
        for (const auto& [held, value] : slots_)
            if (held == type)
                return std::static_pointer_cast<State>(value);
        std::shared_ptr<State> made = std::make_shared<State>();
        slots_.emplace_back(type, made);
        return made;
    }
    /// The value of that type, or null when nobody has asked for it since the window opened.
    template <class State>
    State* find() const {
        for (const auto& [held, value] : slots_)
            if (held == std::type_index(typeid(State)))
                return static_cast<State*>(value.get());
        return nullptr;
    }
    /// Every value is let go, the last made first; one that a dialog still shares lives until that dialog ends.
    void clear() {
        while (!slots_.empty()) {
            // Out of the list before it goes, so that a value whose end asks for another finds the list whole.
            const std::shared_ptr<void> going = std::move(slots_.back().second);
            slots_.pop_back();
        }
    }

private:
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> slots_;
};

/// The list window's cache of an archive: where it stands, the selection shown, the rows read ahead and drawn.
struct ArchiveListCache {
    int list_position = 0; ///< from 1; the list count + 1 for a new record
    int last_position_read = 0;
    bool sequential = false;
    int key_number = 1;
    int record_count = 0;
    int list_count = 0;
    std::optional<std::vector<RecordSpec>> selection; ///< none while no selection is shown
    std::optional<LoadedSelection> selection_records; ///< after a header click on a shown selection
    int sorted_column = 0;                            ///< from 1; the column shaded in the header, 0 for none
    FormField key_field{};                            ///< of the current index: how typed text becomes a key
    int cascade_slot = -1;                            ///< of the list window, while it holds one
    std::map<int, RecordId> drawn_rows;               ///< the record that each row showed when it was last drawn
    Ticks counter_time = 0;                           ///< when the counters were last refreshed

    int read_ahead_size = 0;
    int read_ahead_first = 0;
    int read_ahead_count = 0;
    ByteVector list_buffer; ///< the shown entry, then the read-ahead cache; each slot one largest record
    FIKeyEntry last_key{};  ///< of the last list read
    std::uint32_t stamp_seen = 0;
    std::vector<ListColumn> columns;          ///< shown in the list, from login to logout
    std::vector<ListColumn> available_fields; ///< offered while the column chooser is open
};

/// The record window's state: the record shown in its pages, the edit under way and what the handler keeps.
struct RecordWindowState {
    EditState edit_state = EditState::None;
    int record_kind = 0;
    ByteVector record;
    ByteVector rows;
    int rows_allocated = 0;
    int rows_in_use = 0;
    RecordId record_id = 0; ///< 0 while the record is new
    RecordHead head{};
    ByteVector notes;

    int access_code = 0;  ///< the page lock code while the record may be typed in (normally 0)
    ByteVector page_rows; ///< detail rows in pages of 100, page_row_stride bytes each
    int page_rows_allocated = 0;
    int page_count = 1;
    int current_page = 0;       ///< from 0
    bool template_mode = false; ///< the window edits the record template
    ByteVector record_template; ///< of the current record type; empty when there is none
    ByteVector request_extra;   ///< what the handler's rules read beside the record, sent with each write
    std::string saved_title;    ///< of the window, while it edits the template
    std::uint32_t modifier_mask = 0;
    WindowStateSlots states; ///< see window_state
};

/// What the shared windows know of an archive while a user is logged in: its description, which the handler fills
/// at login, then its list's cache and its record window's state.
struct ArchiveDesc {
    FourCharCode code = FourCharCode::None;
    ArchiveHandler handler;

    // Filled by the handler when it describes the archive
    int list_window = 0;
    int record_window = 0;
    int record_layout_id = 0;
    int sort_list_id = 0;
    FourCharCode copy_window = FourCharCode::None;
    std::array<int, 4> page_forms{};
    int record_type = 1; ///< of the record shown; the handler's default when it describes the archive
    ArchiveFlags flags = ArchiveFlags::None;
    Rect page_rect;
    FourCharCode card_print = FourCharCode::None;
    FourCharCode detail_archive = FourCharCode::None;
    int key_length = 0;
    int key_offset = 0;
    int page_row_width = 0;
    int page_row_stride = 0;
    int page1_access_code = 0;
    std::array<int, record_kinds> record_sizes{};
    std::array<int, record_kinds> row_sizes{};
    int largest_record = 0;
    int largest_row = 0;
    /// The question to ask before that record is deleted in place of the usual one, as a message code; ok for the
    /// usual one. Empty: always the usual one.
    std::function<ErrorCode(const ArchiveDesc& archive, RecordId id)> delete_question;

    // What the server and the session give
    ByteVector key_layouts; ///< from QRMGetKeyInfo; empty when the server gave none
    int user_setting_first = 0;
    int user_setting_count = 0;

    ArchiveListCache list;
    RecordWindowState window;

    /// The record shown, as the struct generated for a record of the archive (of its kind, for one that names its
    /// kind); null when the struct is another archive's or longer than the record.
    template <class Record>
    Record* record_as();
    template <class Record>
    const Record* record_as() const;
    /// The same for a handler that knows its archive: the record grows to the struct's size, and a descriptor of
    /// another archive is a fault that ends the program.
    template <class Record>
    Record& record_of();
};

/// Whether a record of `size` bytes and `kind` of `archive` is what a struct of `wanted` with `wanted_size` bytes, of
/// `wanted_kind` unless that is negative, reads. A mismatch is a fault of the program: it is reported, so that a test
/// fails on it, and the caller goes on without the record.
bool archive_record_fits(FourCharCode archive, std::size_t size, int kind, FourCharCode wanted, std::size_t wanted_size,
                         int wanted_kind);

template <class Record>
const Record* ArchiveDesc::record_as() const {
    static_assert(alignof(Record) == 1);
    int kind = -1;
    if constexpr (requires { Record::record_kind; })
        kind = Record::record_kind;
    if (!archive_record_fits(code, window.record.size(), window.record_kind, Record::archive_code, sizeof(Record),
                             kind))
        return nullptr;
    return &record_in<Record>(window.record);
}

template <class Record>
Record* ArchiveDesc::record_as() {
    const ArchiveDesc& self = *this;
    return self.record_as<Record>() ? record_at<Record>(window.record) : nullptr;
}

template <class Record>
Record& ArchiveDesc::record_of() {
    if (window.record.size() < sizeof(Record))
        window.record.resize(sizeof(Record));
    Record* typed = record_as<Record>();
    if (!typed)
        report_fatal("Reality Check: an archive's record read as another's", ER_REALITY_CHECK, code);
    return *typed;
}

/// The state of type `State` that the archive's record window keeps, made on first use and destroyed when the window
/// closes (and at logout): `window_state<JournalEditState>(archive)`.
template <class State>
State& window_state(ArchiveDesc& archive) {
    return archive.window.states.get<State>();
}

/// Each subsystem registers the selectors of its archives (app/archives/archive_decl.h), which live as long as the
/// program; an archive without them gets no descriptor.
void register_archive_handler(FourCharCode archive, std::shared_ptr<ArchiveSelectors> selectors);
/// A handler written as one function, as a test's stand-in is.
void register_archive_handler(FourCharCode archive, ArchiveHandler handler);
const ArchiveHandler* get_archive_handler(FourCharCode archive);

/// Null for an archive that this login has no descriptor for.
ArchiveDesc* find_archive_desc(FourCharCode archive);
/// The descriptor of an archive whose window is open, for a form's procedure that is not handed one; a fatal error
/// when there is none, as no such form can then be shown.
ArchiveDesc& described_archive(FourCharCode archive);

/// At login: a descriptor for every archive of the catalogue that has a handler. A failure is reported with its tag.
ErrorCode build_archive_descriptors();
/// At a change of company: the counts again, and no selection.
void renew_archive_descriptors();
/// At logout: every handler frees what it holds.
void release_archive_descriptors();

/// As counted at login or at the change of company; 0 for an archive that this login has no descriptor for.
int get_archive_record_count(FourCharCode archive);

/// Every list reads its records afresh, as many ahead as the workstation's options now say.
void reset_read_ahead();

/// The records in the descriptor's current index.
ErrorCode count_archive_records(ArchiveDesc& archive);

/// What a user's field setting becomes for the record window: 0x1801 hides the field, 1 protects it, 0 leaves it.
std::uint32_t field_setting_value(std::uint32_t stored);
