// What the open items' record window keeps while it is open, and what its handler and its field procedures share.
#pragma once

#include "app/archives/record_window_access.h"
#include "app/ledger/linked_rows.h"
#include "app/ledger/open_items/open_item_figures.h"
#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbpa.h"
#include "resources/ledger/open_items.h"

#include <cstdint>
#include <span>
#include <vector>

class DialogObject;

/// What the record window of the open items keeps while it is open.
struct OpenItemWindow : RecordWindowPages {
    DueDateSource type = DueDateSource::Computed; ///< the kind of due dates of the window
    DBPARecord loaded{};                          ///< as read: what no form shows is written back from it
    LinkedRows<DBRPRow> linked;

    /// The fields that the heads of both kinds share, whichever head the page shows.
    OpenItemHeadFields* head() const { return page_record<OpenItemHeadFields>("FM01"_cc); }
    /// The preview of the first instalments, on the head of a computed item only.
    OpenItemHeadForm* computed_head() const {
        return type == DueDateSource::Computed ? page_record<OpenItemHeadForm>("FM01"_cc) : nullptr;
    }
    PresetInstalmentsForm* instalments() const {
        return type == DueDateSource::Preset ? page_record<PresetInstalmentsForm>("FM02"_cc) : nullptr;
    }
    std::span<OpenItemRowEntry> movements() const {
        OpenItemMovementsForm* rows = page_record<OpenItemMovementsForm>("FM03"_cc);
        return rows ? std::span<OpenItemRowEntry>(rows->rows) : std::span<OpenItemRowEntry>();
    }
};

/// The state of the record window, which goes with the window.
OpenItemWindow& item_window();

DBPARecord& item_record(ArchiveDesc& archive);
/// The number after the last that the company has given, read afresh from the database.
int next_open_item_number();
std::array<InstalmentEntry, 12> as_instalments(const PresetInstalmentsForm& form);
/// Draws the page again from its record.
void redraw(FourCharCode page);
/// Total, balance and, for preset due dates, the imbalance, from what the pages hold.
void update_balance();

ErrorCode dbpa_head_field_proc(FieldCall& call);
ErrorCode preset_instalments_field_proc(FieldCall& call);
ErrorCode dbpa_rows_field_proc(FieldCall& call);
