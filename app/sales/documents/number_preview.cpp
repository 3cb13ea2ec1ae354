// The number that a document of the type chosen would get, with the type's suffix and causals: only shown, since the
// number is drawn when the document is printed definitively.
#include "app/archives/form_values.h"
#include "app/sales/documents/document_head_parts.h"
#include "app/sales/documents/document_head_rules.h"
#include "app/shell/field_options.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/ui/dialogs/item.h"

namespace {

std::optional<TBTDRecord> find_type(const Text<2>& code) {
    TBTDRecord type;
    if (code.is_blank() || db::value_or_reported(db::find(type, DocumentTypeKey::by_code, code)) == 0)
        return std::nullopt;
    return type;
}

} // namespace

void show_kind_fields(DocumentWindowState& state, DocumentKind kind) {
    const bool delivery_note = kind == DocumentKind::DeliveryNote;
    if (FormView* head = document_head_form(state))
        for (const FourCharCode field : {"DFRG"_cc, "DFBF"_cc}) {
            (void)head->set_field_options(field, SlotFlags::Protected | SlotFlags::Hidden, !delivery_note);
            (void)head->update_field(field);
        }
    if (!state.dialog)
        return;
    for (const FourCharCode mark : {"FATT"_cc, "TIFA"_cc})
        Item(*state.dialog, mark).show(delivery_note);
    for (const FourCharCode mark : {"DIFF"_cc, "TIDF"_cc})
        Item(*state.dialog, mark).show(!delivery_note);
}

ErrorCode preview_document_number(DocumentWindowState& state, const Text<2>& code) {
    const std::optional<TBTDRecord> type = find_type(code);
    if (!type)
        return ok;
    // A type whose causals do not suit its kind is refused, as either causal typed would be: the type before stays.
    TRY(check_document_causals(type->kind.get(), type->stock_causal, type->accounting_causal));
    state.type = type;
    const FiscalYear year = session().fiscal_year;
    std::optional<TBTDRecord> shared;
    if (shares_numbering(*type, year))
        shared = find_type(default_numbering_type(type->kind.get()));
    (void)take_stock_causal(state, type->stock_causal);
    (void)take_accounting_causal(state, type->accounting_causal);
    if (FormView* head = document_head_form(state)) {
        show(*head, "DFNR"_cc, Int32(next_document_number(*type, shared ? &*shared : nullptr, year)));
        show(*head, "DFSU"_cc, type->suffix);
        show(*head, "DFCA"_cc, type->stock_causal);
        show(*head, "DFCN"_cc, type->accounting_causal);
    }
    show_kind_fields(state, type->kind.get());
    return ok;
}
