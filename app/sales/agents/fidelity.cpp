// The fidelity movements' record window: each change of a customer's points, with the receipt that brought it. A new
// movement is proposed the next number, the first causal and today.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "framework/runtime/dates.h"
#include "records/sales/dbpp.h"
#include "resources/declared_archives.h"
#include "resources/sales/agents.h"

#include <string>

namespace {

constexpr FourCharCode fidelity_movements = "DBPP"_cc;
constexpr std::int16_t first_causal = 1;

/// Two workstations may propose the same number: it becomes final when the movement is stored.
void preset_movement(FormView& view) {
    if (get_record_state(fidelity_movements) == record_state::stored)
        return;
    show(view, "PPNR"_cc, Int32(next_status_number(&SystemStatus::last_fidelity_movement)));
    show(view, "PPCA"_cc, Int16(first_causal));
    show(view, "PPDT"_cc, DTToday());
}

ErrorCode fidelity_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, fidelity_movements))
        return *common;
    if (call.n == field_event::reformatted)
        preset_movement(call.view);
    return ok;
}

class FidelityMovementWindows : public CodedArchiveSelectors {
public:
    FidelityMovementWindows() : CodedArchiveSelectors({.copy_window = "KOPP"_cc, .field_proc = fidelity_field_proc}) {}

    ErrorCode duplicated(ArchiveDesc& archive) override {
        if (FormView* page = record_form(archive))
            preset_movement(*page);
        return ok;
    }
    /// The notes of a movement are titled by its number.
    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan title) override {
        if (const DBPPRecord* movement = archive.record_as<DBPPRecord>())
            fill_notes_title(title, std::to_string(movement->head.number.get()), {});
        return ok;
    }
};

} // namespace

/// Named by the archive's declaration in resources/sales/agents.res, and called when the sales subsystem registers.
void register_fidelity_movements() {
    declare_archive_windows(archive_declaration(declared::archive(fidelity_movements)),
                            std::make_shared<FidelityMovementWindows>());
}
