// The lots' record window: a lot of an article, with the dates and the fields that the company requires, and its
// progressive quantities, which the lot's movements keep and Ctrl+Up opens to typing. "Scheda" prints the lot's card.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/utilities.h"
#include "app/shell/session_area.h"
#include "app/warehouse/lots/lot_card.h"
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/lots.h"
#include "resources/archives/lookups.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/warehouse/lot_messages.h"
#include "resources/warehouse/lots.h"
#include "resources/warehouse/messages.h"

#include <array>

namespace {

constexpr FourCharCode lots = "DBLO"_cc;
constexpr FourCharCode card_button = "xbut"_cc;
constexpr std::array<FourCharCode, 3> quantity_fields = {"LOCA"_cc, "LOSC"_cc, "LOGI"_cc};

/// The first characters of the article's description, or blanks for an article that does not exist.
void show_article_description(FormView& view, const Text<16>& code) {
    DBMGRecord article{};
    Text<16> description;
    if (!code.is_blank() && db::value_or_reported(db::find(article, ArticleKey::by_code, code)) != 0)
        description = article.description.view();
    show(view, "LODM"_cc, description);
}

/// The stock is what was loaded less what was unloaded.
void show_stock(FormView& view) {
    Quantity stock = shown<Quantity>(view, "LOCA"_cc);
    const Quantity unloaded = shown<Quantity>(view, "LOSC"_cc);
    (void)DNSubtract(ScaleRule::Larger, Rounding::Cut, unloaded, stock);
    show(view, "LOGI"_cc, stock);
}

/// A new or copied lot shows the number that it will most likely get: the last one given, read afresh, plus one.
void preset_lot(FormView& view) {
    if (get_record_state(lots) != record_state::stored)
        show(view, "LONI"_cc, Int32(next_status_number(&SystemStatus::last_lot)));
    show_stock(view);
}

/// The lot's article must exist; a blank code names none.
ErrorCode take_article(const FieldCall& call, const LotForm& form) {
    const Text<16> code = committed(call, form.locd);
    if (code.is_blank())
        return msg::code_not_found;
    DBMGRecord article;
    if (TRY_VALUE(db::find(article, ArticleKey::by_code, code)) == 0)
        return msg::code_not_found;
    show_article_description(call.view, code);
    return ok;
}

/// The lot as the company wants it before it is stored, or the message that says what is missing.
ErrorCode check_lot(const LotForm& form) {
    if (form.locd.is_blank())
        return msg::code_missing;
    const LotRequiredFlags required = session().status.lot_required_fields.get();
    if (has(required, LotRequiredFlags::Identifier) && form.lode.is_blank())
        return msg::lot_identifier_missing;
    if (has(required, LotRequiredFlags::ExpiryDate) && !form.lods.is_set())
        return msg::lot_expiry_missing;
    if (has(required, LotRequiredFlags::ProductionDate) && !form.lodp.is_set())
        return msg::lot_production_missing;
    if (form.lods.is_set() && form.lods < form.lodp)
        return msg::lot_expiry_before_production;
    return ok;
}

ErrorCode lot_field_proc(FieldCall& call) {
    const LotForm* form = call.form<LotForm>();
    if ((call.n == field_event::leaving || call.n == field_event::selection) && form)
        TRY(check_lot(*form));
    if (const std::optional<ErrorCode> common = record_page_event(call, lots))
        return *common;
    if (call.n == field_event::reformatted) {
        preset_lot(call.view);
        return ok;
    }
    if (!form)
        return ok;
    switch (call.code) {
        case "LOCD"_cc: return take_article(call, *form);
        case "LOCA"_cc:
        case "LOSC"_cc: show_stock(call.view); return ok;
        default: return ok;
    }
}

/// "Scheda" waits for the package that prints the card.
void enable_card(const ArchiveDesc& archive) {
    if (DialogObject* dialog = open_record_window(archive).dialog)
        Item(*dialog, card_button).enable(static_cast<bool>(lot_card_print()));
}

/// The lots go by the number that the database gives them from the company's counter; only a new lot's article may be
/// typed.
class LotWindows : public CodedArchiveSelectors {
public:
    LotWindows()
        : CodedArchiveSelectors({.copy_window = "KOLO"_cc, .code_field = "LOCD"_cc, .field_proc = lot_field_proc}) {}

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        TRY(CodedArchiveSelectors::window_created(archive, data_record));
        enable_card(archive);
        return ok;
    }
    ErrorCode new_record(ArchiveDesc& archive, ByteSpan data_record) override {
        TRY(CodedArchiveSelectors::new_record(archive, data_record));
        protect_quantities(archive);
        return ok;
    }
    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        protect_quantities(archive);
        if (FormView* form = record_form(archive))
            show_article_description(*form, archive.record_of<DBLORecord>().article);
        return ok;
    }
    ErrorCode duplicated(ArchiveDesc& archive) override {
        set_record_field_editable(archive, "LOCD"_cc, true);
        if (FormView* form = record_form(archive)) {
            show_article_description(*form, shown<Text<16>>(*form, "LOCD"_cc));
            preset_lot(*form);
        }
        return ok;
    }
    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        // Ctrl+Up: the progressive quantities and the stock may be typed over, to mend them by hand.
        if (get_ctrl_updown_key(key) == std::optional<char>(key_word::up))
            for (const FourCharCode field : quantity_fields)
                set_record_field_editable(archive, field, true);
        return ok;
    }
    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        if (item != card_button || value != 1 || !lot_card_print())
            return ok;
        if (const FormView* form = record_form(archive))
            lot_card_print()(shown<Int32>(*form, "LONI"_cc).get());
        return ok;
    }

private:
    static void protect_quantities(const ArchiveDesc& archive) {
        for (const FourCharCode field : quantity_fields)
            set_record_field_editable(archive, field, false);
    }
};

} // namespace

/// Named by the archive's declaration in resources/warehouse/lots.res, and called when the warehouse registers.
void register_lots() {
    declare_archive_windows(archive_declaration(declared::archive(lots)), std::make_shared<LotWindows>());
}
