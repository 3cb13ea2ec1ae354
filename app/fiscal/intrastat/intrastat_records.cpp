// The archive of the Intrastat data: a list and one page over the fields of a record, in which a generated record is
// corrected, or one is added with the number that the company's counter gives next.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/ledger/dbdi.h"
#include "resources/declared_archives.h"
#include "resources/fiscal/intrastat.h"

#include <string>

namespace {

constexpr FourCharCode intrastat_records = "DBDI"_cc;

ErrorCode intrastat_field_proc(FieldCall& call);

/// The number that the next record stored will get, as the company's status says now.
void propose_number(FormView& view) { (void)FMSetFieldAndUpdate(view, "DINR"_cc, next_intrastat_number()); }

/// The internal number that the form shows; the record's own while the form has none.
std::int32_t shown_number(const ArchiveDesc& archive) {
    if (FormView* page = record_form(archive))
        if (const IntrastatEntryForm* form = page->form<IntrastatEntryForm>())
            return form->dinr.get();
    return archive.window.head.number.get();
}

/// A record goes by the internal number that the program gives it, its notes too.
class IntrastatWindows : public CodedArchiveSelectors {
public:
    IntrastatWindows() : CodedArchiveSelectors({.field_proc = intrastat_field_proc}) {}

    ErrorCode duplicated(ArchiveDesc& archive) override {
        if (FormView* page = record_form(archive))
            propose_number(*page);
        return ok;
    }
    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan title) override {
        fill_notes_title(title, std::to_string(shown_number(archive)), {});
        return ok;
    }
};

ErrorCode intrastat_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, intrastat_records))
        return *common;
    // A copy keeps what it copied; it only needs a number of its own.
    if (call.n == field_event::reformatted && get_record_state(intrastat_records) != record_state::stored)
        propose_number(call.view);
    return ok;
}

} // namespace

/// Named by the archive's declaration in resources/fiscal/intrastat.res, and called when the fiscal subsystem
/// registers. The declaration has no command: the list opens from the window of the Intrastat generation.
void register_intrastat_records() {
    declare_archive_windows(archive_declaration(declared::archive("DBDI"_cc)), std::make_shared<IntrastatWindows>());
}
