// The price lists' record window: a list's number and descriptions, the reference price that its prices follow, the
// progress box while the database makes or removes the list's price rows, and the change of its prices after a save.
#include "resources/warehouse/price_lists.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/discounts.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/shell/dictionary.h"
#include "app/shell/progress.h"
#include "app/shell/rights.h"
#include "app/warehouse/articles/price_list_change.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/warehouse/messages.h"

#include <memory>

namespace {

constexpr FourCharCode price_lists = "DBLI"_cc;

/// What the window keeps while it is open: the box that stays while the database makes or removes a list's prices.
struct PriceListWindowState {
    std::unique_ptr<ProgressBox> progress;
};

PriceListWindowState& list_state(ArchiveDesc& archive) { return window_state<PriceListWindowState>(archive); }

/// The box shows for as long as the write runs; it goes at the write's end, or at whatever the user does next after a
/// write that failed and told why.
void open_progress(ArchiveDesc& archive, FourCharCode text) {
    PriceListWindowState& state = list_state(archive);
    state.progress.reset();
    state.progress =
        std::make_unique<ProgressBox>(program_text(text), std::max(1, get_catalog_record_count("DBMG"_cc)));
}
void close_progress(ArchiveDesc& archive) { list_state(archive).progress.reset(); }

/// Only a list that follows another list names it.
void show_reference_list(FormView& view, PriceReference reference) {
    set_field_editable(view, "LILR"_cc, reference == PriceReference::OtherList);
}

ErrorCode check_list_number(const FieldCall& call, const PriceListForm& form) {
    const Int16 number = committed(call, form.linr);
    if (get_record_state(price_lists) == record_state::stored || number.get() == 0)
        return ok;
    return TRY_VALUE(db::exists(PriceListKey::by_number, number)) ? msg::code_exists : ok;
}

/// A list may follow itself, as it always could; any other list it follows must exist.
ErrorCode check_reference_list(const FieldCall& call, const PriceListForm& form) {
    const Int16 reference = committed(call, form.lilr);
    if (reference.get() == 0 || reference.get() == form.linr.get())
        return ok;
    return TRY_VALUE(db::exists(PriceListKey::by_number, reference)) ? ok : msg::reference_list_missing;
}

ErrorCode dbli_field_proc(FieldCall& call) {
    // The user is back at the form after a write that failed: its box has gone with it.
    if (ArchiveDesc* archive = find_archive_desc(price_lists))
        close_progress(*archive);
    if (const std::optional<ErrorCode> common = record_page_event(call, price_lists))
        return *common;
    const PriceListForm* form = call.form<PriceListForm>();
    if (!form)
        return ok;
    if (call.n == field_event::reformatted) {
        show_reference_list(call.view, PriceReference{form->litr.get()});
        return ok;
    }
    switch (call.code) {
        case "LINR"_cc: return check_list_number(call, *form);
        case "LILR"_cc: return check_reference_list(call, *form);
        case "LISC"_cc: return normalise_discount_field(call, "LISC"_cc, committed(call, form->lisc).view());
        case "LITR"_cc: show_reference_list(call.view, PriceReference{committed(call, form->litr).get()}); return ok;
        default: return ok;
    }
}

/// The prices of a list that follows a reference price are computed at once, in the window of the price change.
void open_price_change(const DBLIRecord& list) {
    const PriceListChange& change = price_list_change();
    if (list.reference.get() == PriceReference{} || !change)
        return;
    PriceListChangeRequest request{.reference = list.reference.get(), .list = list.number.get()};
    if (request.reference == PriceReference::OtherList)
        request.reference_list = list.reference_list.get();
    request.deviation = list.variation;
    if (const ErrorCode opened = change(request); opened.failed())
        report_error(opened, price_lists);
}

/// The list's number is typed only while it is new: documents and articles name it. Its notes go by its number.
class PriceListWindows : public CodedArchiveSelectors {
public:
    PriceListWindows()
        : CodedArchiveSelectors({.copy_window = "KOLI"_cc, .code_field = "LINR"_cc, .field_proc = dbli_field_proc}) {}

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan data_record) override {
        close_progress(archive);
        // The form's refresh, which follows, shows the reference list as the new list has it.
        return CodedArchiveSelectors::new_record(archive, data_record);
    }
    ErrorCode load(ArchiveDesc& archive) override {
        close_progress(archive);
        TRY(CodedArchiveSelectors::load(archive));
        if (FormView* page = record_form(archive))
            show_reference_list(*page, archive.record_of<DBLIRecord>().reference.get());
        return ok;
    }
    ErrorCode collect(ArchiveDesc& archive) override {
        return archive.record_of<DBLIRecord>().number.get() == 0 ? msg::code_missing : ok;
    }
    ErrorCode before_save(ArchiveDesc& archive) override {
        // A new list and a copied one alike get their rows in the save.
        if (get_record_state(price_lists) != record_state::stored)
            open_progress(archive, "GELI"_cc);
        return ok;
    }
    ErrorCode saved(ArchiveDesc& archive, bool) override {
        close_progress(archive);
        open_price_change(archive.record_of<DBLIRecord>());
        return ok;
    }
    ErrorCode before_delete(ArchiveDesc& archive, RecordId) override {
        open_progress(archive, "CALI"_cc);
        return ok;
    }
    ErrorCode deleted(ArchiveDesc& archive) override {
        close_progress(archive);
        return ok;
    }
    ErrorCode key(ArchiveDesc& archive, std::uint32_t) override {
        close_progress(archive);
        return ok;
    }
    ErrorCode item(ArchiveDesc& archive, int, FourCharCode) override {
        close_progress(archive);
        return ok;
    }
    ErrorCode reset(ArchiveDesc& archive) override {
        close_progress(archive);
        return ok;
    }
    ErrorCode window_closing(ArchiveDesc& archive) override {
        close_progress(archive);
        return ok;
    }
};

} // namespace

/// Named by the archive's declaration in resources/warehouse/price_lists.res, and called when the warehouse registers.
void register_price_lists() {
    declare_archive_windows(archive_declaration(declared::archive(price_lists)), std::make_shared<PriceListWindows>());
}
