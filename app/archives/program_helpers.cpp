/*
 * Wraps calls of the framework for long procedures and typed input: failures are reported to the
 * user where they occur, waits can keep the windows painted, and menus are saved, disabled and
 * later restored. Typed text is copied or converted into a field's stored bytes.
 */
#include "app/archives/program_helpers.h"

#include "database/errors.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/tasks/ticks.h"
#include "framework/ui/shell/cursors.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/shell.h"

#include <algorithm>

void report_error_some(ErrorCode code) { report_error(code, "SOME"_cc); }

void report_scan_error(ErrorCode code) {
    if (code.failed() && code != ER_END_OF_SCAN)
        report_error(code, "ENDS"_cc);
}

OwnedHandle alloc_handle_or_report(std::size_t size) {
    OwnedHandle handle = MMNewHandle(size);
    // The allocation yields only a null handle and no error code, so a plain -1 is reported.
    if (!handle)
        report_error(-1, "NEWH"_cc);
    return handle;
}

// The error is reported here and returned as well, so a caller can stop without reporting it
// again.
ErrorCode resize_handle_or_report(MemHandle handle, std::size_t size) {
    const ErrorCode resized = MMSetHandleSize(handle, size);
    if (resized.failed())
        report_error(resized, "SHSI"_cc);
    return resized;
}

void wait_ticks(int ticks) {
    if (ticks <= 1) {
        SHWaitTicks(ticks);
        return;
    }
    // The end is fixed once, so time spent painting counts towards the wait: 30 ticks end 30 after
    // the start, not after 30 rounds.
    const Ticks end = SHTickCount() + static_cast<Ticks>(ticks);
    while (!tick_reached(SHTickCount(), end)) {
        SHFlushEvents(EventKinds::Paint | EventKinds::Activation);
        SHWaitTicks(1);
    }
}

void restore_cursor_on_activate(int selector) {
    if (selector == 1)
        (void)GXSetCursor(Cursor::Arrow);
}

std::optional<SavedMenus> disable_menu_bar() {
    MenuBar* bar = shell_globals().menu_bar.get();
    if (!bar)
        return std::nullopt;
    // The state is saved before the company's menu is enabled again, so restoring brings back what
    // stood before both steps.
    SavedMenus saved = MNSaveAndDisableMenus(*bar);
    // The company's menu stays, so that the user can still see where the procedure works.
    MNEnableMenus(*bar, true, {"COMP"_cc});
    return saved;
}

void restore_menu_bar(const SavedMenus& saved) {
    if (MenuBar* bar = shell_globals().menu_bar.get())
        MNRestoreMenus(*bar, saved);
}

ErrorCode convert_text_to_field(std::string_view text, ByteSpan target, const FormField& field) {
    switch (field.type.get()) {
        case FieldType::Text:
        case FieldType::CodedText: {
            // The shortest of the three sizes wins: 12 characters for an 8-byte field copy 8.
            // Target bytes beyond a shorter text are left untouched.
            const std::size_t length = std::min({text.size(), std::size_t(field.size), target.size()});
            std::copy_n(text.begin(), length, target.begin());
            return static_cast<std::int32_t>(length);
        }
        case FieldType::Integer:
        case FieldType::Date:
        case FieldType::CodedNumber:
        case FieldType::Decimal: {
            if (target.size() < field.size)
                return ER_PARAM;
            const FormField source{
                .id = field.id, .type = FieldType::Text, .size = static_cast<std::uint16_t>(text.size()), .offset = 0};
            FormField destination = field;
            // `target` holds the field alone, not a whole record, so the field's offset in its
            // record must not apply.
            destination.offset = 0;
            TRY(FVConvertField(source, bytes_of(text), destination, target));
            return static_cast<std::int32_t>(field.size);
        }
        default: return static_cast<std::int32_t>(text.size());
    }
}

std::string int_to_text(std::int64_t number) { return std::to_string(number); }
