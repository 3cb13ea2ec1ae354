// What an archive's handler reaches of its record window: the open window and its first page, the page's field
// procedure, a field open to typing or read-only, the page's checking request; and the handler of an archive whose
// records go by a code, which only a new record's user may type.
#pragma once

#include "app/archives/archive_decl.h"
#include "app/shell/archive_desc.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/day_number.h"
#include "framework/ui/forms/form_view.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

class DialogObject;

/// The record window of an archive while it is open; both null once it is closed. Looked up when needed, so that
/// nothing outlives the window.
struct OpenRecordWindow {
    WindowId window = WindowId::None;
    DialogObject* dialog = nullptr;
};
OpenRecordWindow open_record_window(const ArchiveDesc& archive);

/// What the state that a handler keeps for its record window reaches of it: the window's dialog and a page's form,
/// both null while the window is closed.
struct RecordWindowPages {
    ArchiveDesc* archive = nullptr;

    DialogObject* dialog() const;
    FormView* page(FourCharCode code) const;
    /// A page's record as the struct generated for its form; null while the window is closed, or when the page shows
    /// another form.
    template <class Form>
    Form* page_record(FourCharCode code) const {
        FormView* view = page(code);
        return view ? view->form<Form>() : nullptr;
    }
    /// The checking request of the window's pages, as when the user leaves them, which stores the record; ok while
    /// the window is closed.
    ErrorCode save() const;
};

/// Checks or clears a box of the record window (its confirmed or delivered mark); nothing while the window is closed.
void set_record_window_mark(const ArchiveDesc* archive, FourCharCode item, bool on);

/// The form of the window's first page; null while the window is closed.
FormView* record_form(const ArchiveDesc& archive);
/// Installs the field procedure on that page, when the window is open.
void install_record_field_proc(const ArchiveDesc& archive, FieldProc procedure);
/// A field of that page open to typing, or read-only and hatched.
void set_record_field_editable(const ArchiveDesc& archive, FourCharCode field, bool editable);
/// The checking request of the record window's first page; ER_NOT_FOUND while the window is closed.
ErrorCode save_record_window_form(FourCharCode archive);
/// What every record page does on entering a field (nothing), on leaving it and on asking for a selection (the page's
/// checking request); none for the other events, which the page's own procedure handles.
std::optional<ErrorCode> record_page_event(const FieldCall& call, FourCharCode archive);

/// The title that the notes window asks a handler for: the record's code in its first bytes, the description after.
inline constexpr std::size_t notes_title_code_length = 20;
inline constexpr std::size_t notes_title_description_length = 40;
/// Lays the code and the description into that title; a buffer too short for the whole description stays as it is.
void fill_notes_title(ByteSpan title, std::string_view code, std::string_view description);
/// The title of the notes of a record that goes by its number and its day: the number, then the day in digits.
void fill_dated_notes_title(ByteSpan title, std::int32_t number, DayNumber day);

/// How the record window of an archive that goes by a code behaves.
struct CodedRecordWindow {
    FourCharCode copy_window = FourCharCode::None; ///< the member code of the list's copy window
    /// The code's field on the first page: open to typing for a new record, read-only for a stored one. None for an
    /// archive whose key the program gives.
    FourCharCode code_field = FourCharCode::None;
    int notes_key_length = 0; ///< the first bytes of the form that name the record's notes; 0 for its number
    FieldProc field_proc;     ///< installed on the first page; none where the handler installs its own
};

/// The selectors that such an archive shares; an archive overrides the others and calls these from its own.
class CodedArchiveSelectors : public ArchiveSelectors {
public:
    explicit CodedArchiveSelectors(CodedRecordWindow window) : window_(std::move(window)) {}

    ErrorCode describe(ArchiveDesc& archive) override;
    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override;
    ErrorCode set_pages(ArchiveDesc& archive) override;
    ErrorCode new_record(ArchiveDesc& archive, ByteSpan data_record) override;
    ErrorCode load(ArchiveDesc& archive) override;

private:
    CodedRecordWindow window_;
};
