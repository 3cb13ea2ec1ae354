// The discount classes' archive handler: the kind of class, chosen for a new one, with its head form; the rows in pages
// of 100; the search of an article among them and the two exports of the class.
#include "resources/warehouse/discount_classes.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/utilities.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/discounts/class_hooks.h"
#include "app/warehouse/discounts/class_window.h"
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/ledger/dbcf.h"
#include "resources/archives/lookups.h"
#include "resources/declared_archives.h"

#include <array>
#include <cstring>

namespace {

constexpr FourCharCode classes = "DBCS"_cc;
constexpr std::size_t type_choice_offset = offsetof(DiscountClassWindowData, tipo);

namespace class_button {
inline constexpr int inventory_report = 1;
inline constexpr int product_master = 2;
inline constexpr int search = 3;
} // namespace class_button

/// The fields of the head that show the customer or supplier of the class, as its record has them.
constexpr std::array<FourCharCode, 6> party_fields = {"CSDE"_cc, "CSDX"_cc, "CSIN"_cc, "CSLO"_cc, "CSCP"_cc, "CSPR"_cc};

DiscountClassType type_of(int value) {
    return value == static_cast<int>(DiscountClassType::OfGroup) ? DiscountClassType::OfGroup
                                                                 : DiscountClassType::OfParty;
}

DialogObject* dialog_of(const ArchiveDesc& archive) { return open_record_window(archive).dialog; }

void show_type_choice(const ArchiveDesc& archive, DiscountClassType type) {
    if (DialogObject* dialog = dialog_of(archive))
        WMItemOp(*dialog, "TIPO"_cc, WSet, {}, static_cast<std::int32_t>(type));
}

void enable_type_choice(const ArchiveDesc& archive, bool enabled) {
    if (DialogObject* dialog = dialog_of(archive))
        Item(*dialog, "TIPO"_cc).enable(enabled);
}

/// The exports are dimmed until their package is there; the search is always there.
void enable_buttons(const ArchiveDesc& archive) {
    DialogObject* dialog = dialog_of(archive);
    if (!dialog)
        return;
    std::uint32_t mask = mask_of(class_button::search);
    if (inventory_report_export())
        mask |= mask_of(class_button::inventory_report);
    if (product_master_export())
        mask |= mask_of(class_button::product_master);
    Item(*dialog, "xbut"_cc).enable_only(mask);
}

// ---- The head ----

/// The customer's name and address, or blanks for a code that names none.
void show_party(FormView& view, const Text<6>& code) {
    DBCFRecord party{};
    if (code.is_blank() || db::value_or_reported(db::find(party, PartyKey::by_code, code)) == 0)
        party = DBCFRecord{};
    const std::array<std::string_view, 6> values = {party.name.view(), party.name_2.view(),   party.address.view(),
                                                    party.town.view(), party.postcode.view(), party.province.view()};
    for (std::size_t i = 0; i < party_fields.size(); ++i)
        (void)FMSetFieldAndUpdate(view, party_fields[i],
                                  ByteView(reinterpret_cast<const std::uint8_t*>(values[i].data()), values[i].size()));
}

/// A class names its customer or its group, as its kind says: the other field is closed.
void preset_head(FormView& view, DiscountClassType type) {
    set_field_editable(view, "CSCG"_cc, type == DiscountClassType::OfGroup);
    set_field_editable(view, "CSCF"_cc, type == DiscountClassType::OfParty);
    const DiscountClassHeadForm* head = view.form<DiscountClassHeadForm>();
    if (!head)
        return;
    // A new class shows the number it will most likely get; the store gives the next one free when it is written.
    if (get_record_state(classes) != record_state::stored)
        (void)FMSetFieldAndUpdate(view, "CSMR"_cc, Int32(next_status_number(&SystemStatus::last_discount_class)));
    show_party(view, type == DiscountClassType::OfParty ? head->cscf : Text<6>());
}

ErrorCode take_party(FieldCall& call, const DiscountClassHeadForm& head) {
    const Text<6> code = committed(call, head.cscf);
    DBCFRecord party;
    if (!code.is_blank() && TRY_VALUE(db::find(party, PartyKey::by_code, code)) == 0)
        return msg::code_not_found;
    show_party(call.view, code);
    return ok;
}

ErrorCode class_head_proc(FieldCall& call, DiscountClassType type) {
    if (const std::optional<ErrorCode> common = record_page_event(call, classes))
        return *common;
    if (call.n == field_event::reformatted) {
        preset_head(call.view, type);
        return ok;
    }
    const DiscountClassHeadForm* head = call.form<DiscountClassHeadForm>();
    if (!head || call.code != "CSCF"_cc)
        return ok;
    return take_party(call, *head);
}

// ---- The handler ----

class DiscountClassWindows final : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOCS"_cc;
        archive.key_length = 0;
        archive.detail_archive = DBRLRow::archive_code;
        archive.page_forms = {forms::discount_class_head, forms::discount_class_rows, 0, 0};
        archive.page_row_width = archive.page_row_stride = static_cast<int>(sizeof(DiscountClassRowsRow));
        archive.record_type = static_cast<int>(DiscountClassType::OfParty);
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        class_window(archive) = DiscountClassWindow{};
        archive.record_type = static_cast<int>(DiscountClassType::OfParty);
        if (type_choice_offset < data_record.size())
            data_record[type_choice_offset] = static_cast<std::uint8_t>(DiscountClassType::OfParty);
        return ok;
    }

    ErrorCode type_changed(ArchiveDesc& archive, int type) override {
        archive.record_type = static_cast<int>(type_of(type));
        show_type_choice(archive, type_of(type));
        return ok;
    }

    ErrorOr<int> record_type(ArchiveDesc& archive, bool from_record, ByteView data_record) override {
        if (from_record)
            return static_cast<int>(type_of(static_cast<int>(archive.record_of<DBCSRecord>().type.get())));
        return static_cast<int>(type_of(type_choice_offset < data_record.size() ? data_record[type_choice_offset] : 0));
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        enable_type_choice(archive, true);
        show_type_choice(archive, type_of(archive.record_type));
        enable_buttons(archive);
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        enable_type_choice(archive, false);
        load_class_rows(archive);
        enable_buttons(archive);
        if (FormView* head = record_form(archive))
            preset_head(*head, type_of(archive.record_type));
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        enable_type_choice(archive, true);
        load_class_rows(archive);
        if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
            load_rows_page(archive, open.window, *open.dialog, true);
            show_rows_page_label(archive, open.window, *open.dialog);
        }
        if (FormView* head = record_form(archive))
            preset_head(*head, type_of(archive.record_type));
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override {
        archive.record_of<DBCSRecord>().type = type_of(archive.record_type);
        collect_class_rows(archive);
        return ok;
    }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        // Ctrl with 1 or 2 chooses the kind of a new class.
        const std::optional<int> digit = get_ctrl_digit_key(key);
        if (digit && *digit >= 1 && *digit <= 2 && archive.window.record_id == 0 &&
            archive.window.edit_state == EditState::New)
            choose_record_type(archive, *digit);
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        const DiscountClassType type = type_of(archive.record_type);
        archive.page_forms = {forms::discount_class_head, forms::discount_class_rows, 0, 0};
        install_record_field_proc(archive,
                                  type == DiscountClassType::OfGroup ? group_class_head_proc : party_class_head_proc);
        if (DialogObject* dialog = dialog_of(archive))
            WMSetFormFieldProc(*dialog, "FM02"_cc, class_rows_proc);
        return ok;
    }

    ErrorCode reset(ArchiveDesc& archive) override {
        class_window(archive) = DiscountClassWindow{};
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        if (item != "xbut"_cc)
            return ok;
        switch (value) {
            case class_button::inventory_report: run_export(archive, inventory_report_export()); return ok;
            case class_button::product_master: run_export(archive, product_master_export()); return ok;
            case class_button::search: open_class_search(archive); return ok;
            default: return ok;
        }
    }

    ErrorCode sub_dialog_confirmed(ArchiveDesc& archive, FourCharCode dialog) override {
        if (dialog == "RICE"_cc) {
            const ClassSearchText& searched = *archive.window.states.share<ClassSearchText>();
            if (!go_to_class_article(archive, searched.code))
                (void)show_message_by_code(msg::class_article_not_found);
        } else if (dialog == "COAL"_cc) {
            take_chosen_alternative(archive, archive.window.states.share<ChosenAlternative>()->code);
        }
        return ok;
    }

    ErrorCode init_row(ArchiveDesc&, ByteSpan row) override {
        clear_class_row(row);
        return ok;
    }

private:
    /// The class as it is stored: the rows that the window read with it.
    static void run_export(ArchiveDesc& archive, const DiscountClassExport& export_file) {
        if (!export_file)
            return;
        std::vector<DBRLRow> rows(static_cast<std::size_t>(std::max(archive.window.rows_in_use, 0)));
        if (!rows.empty())
            std::memcpy(rows.data(), archive.window.rows.data(),
                        std::min(rows.size() * sizeof(DBRLRow), archive.window.rows.size()));
        export_file(archive.record_of<DBCSRecord>(), rows);
    }
};

} // namespace

ErrorCode party_class_head_proc(FieldCall& call) { return class_head_proc(call, DiscountClassType::OfParty); }
ErrorCode group_class_head_proc(FieldCall& call) { return class_head_proc(call, DiscountClassType::OfGroup); }

/// Named by the archive's declaration in resources/warehouse/discount_classes.res, and called when the warehouse
/// registers.
void register_discount_classes() {
    declare_archive_windows(archive_declaration(declared::archive(classes)), std::make_shared<DiscountClassWindows>());
}
