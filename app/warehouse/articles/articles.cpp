// The handler of the article window: which forms each type of article shows, a new article's numbers, the extra
// buttons that follow the edit, and what the article's buttons and keys reach. The forms' work is in the files of
// this folder.
#include "database/posting/warehouse/articles.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/form_values.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/utilities.h"
#include "app/shell/dictionary.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "app/warehouse/articles/active_list.h"
#include "app/warehouse/articles/active_supplier.h"
#include "app/warehouse/articles/article_hooks.h"
#include "app/warehouse/articles/article_window.h"
#include "app/warehouse/articles/kits.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/declared_archives.h"
#include "resources/warehouse/articles.h"
#include "resources/warehouse/messages.h"

#include <cstring>
#include <memory>

namespace {

/// The extra buttons (`xbut`), numbered from 1 in the order they show.
enum class ArticleButton : int { Lots = 1, CustomerOrders, SupplierOrders, ActiveSupplier, ActiveList, Prices, Card };
constexpr std::uint32_t bit(ArticleButton button) { return 1u << (static_cast<int>(button) - 1); }
/// A standard article shown: all but "Forn.Attivo", which waits for the lock.
constexpr std::uint32_t shown_buttons = 0x7F & ~bit(ArticleButton::ActiveSupplier);
constexpr std::uint32_t locked_buttons = 0x7F;

/// The module of the program that offers associated articles and prices by weight.
constexpr std::uint32_t associated_module = 0x80;
/// The module of the program that asks the distributor what it holds of an article.
constexpr std::uint32_t distributor_module = 0x400;
/// The popup of a new article's type: standard and kit, and associated articles with their module.
constexpr std::uint32_t types_without_associated = 0x3;
constexpr std::uint32_t all_types = 0x7;

/// The record window's data record: the type chosen, then the page shown.
constexpr std::size_t type_choice_offset = 0;
constexpr std::size_t page_choice_offset = 1;

bool module_on(std::uint32_t module) { return (shell_state().modules & module) != 0; }

DialogObject* dialog_of(const ArchiveDesc& archive) { return open_record_window(archive).dialog; }
FormView* page_of(const ArchiveDesc& archive, FourCharCode page) {
    DialogObject* dialog = dialog_of(archive);
    return dialog ? WMGetFormView(*dialog, page) : nullptr;
}

Text<16> shown_code(const ArchiveDesc& archive) {
    FormView* view = page_of(archive, "FM01"_cc);
    return view ? shown<Text<16>>(*view, "MGCD"_cc) : Text<16>();
}

void enable_buttons(const ArchiveDesc& archive, std::uint32_t mask) {
    DialogObject* dialog = dialog_of(archive);
    if (!dialog)
        return;
    // A button whose package is not there yet stays dimmed.
    const ArticleHooks& hooks = article_hooks();
    const std::pair<ArticleButton, bool> present[] = {
        {ArticleButton::Lots, static_cast<bool>(hooks.lots)},
        {ArticleButton::CustomerOrders, static_cast<bool>(hooks.customer_orders)},
        {ArticleButton::SupplierOrders, static_cast<bool>(hooks.supplier_orders)},
        {ArticleButton::Prices, static_cast<bool>(hooks.price_sheet)},
        {ArticleButton::Card, static_cast<bool>(hooks.card)}};
    for (const auto& [button, there] : present)
        if (!there)
            mask &= ~bit(button);
    Item(*dialog, "xbut"_cc).enable_only(mask);
}

void enable_item(const ArchiveDesc& archive, FourCharCode item, bool on) {
    if (DialogObject* dialog = dialog_of(archive))
        Item(*dialog, item).enable(on);
}

/// The distributor's stock is asked over the internet, by its module.
bool asks_distributor() {
    return static_cast<bool>(article_hooks().availability) && module_on(distributor_module) && is_internet_enabled();
}

/// The rotation index is recalculated for a stored standard article that is only shown.
void enable_side_buttons(const ArchiveDesc& archive, bool rotation) {
    enable_item(archive, "RIRO"_cc,
                rotation && archive.record_type == standard_type && static_cast<bool>(article_hooks().rotation));
    enable_item(archive, "QTOL"_cc, asks_distributor());
}

void common_button_update(const ArchiveDesc& archive, bool rotation) {
    enable_side_buttons(archive, rotation);
    enable_buttons(archive, archive.record_type == standard_type ? shown_buttons : 0);
}

/// A new standard article's codes are given by the insert, in place of those that the window proposed; a code typed
/// over its proposal is kept. Kits and associated articles are given none: their forms propose none.
db::RequestOptions new_article_codes(const ArticleWindowState& state) {
    return db::automatic_article_codes({.article_code = numbers_article_codes(),
                                        .barcode = numbers_barcodes(),
                                        .distributor_code = numbers_distributor_codes(),
                                        .layout = article_code_layout(),
                                        .prefix = state.numbering.prefix,
                                        .proposed_code = state.proposed_code,
                                        .proposed_barcode = state.proposed_barcode,
                                        .proposed_distributor_code = state.proposed_distributor_code});
}

class ArticleWindows : public CodedArchiveSelectors {
public:
    ArticleWindows()
        : CodedArchiveSelectors(
              {.copy_window = "KOMG"_cc, .code_field = "MGCD"_cc, .notes_key_length = sizeof(Text<16>)}) {}

    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::describe(archive));
        archive.flags = archive.flags | ArchiveFlags::Page1 | ArchiveFlags::Page2 | ArchiveFlags::HasRows |
                        ArchiveFlags::ReadWithRows;
        archive.detail_archive = "DBMX"_cc;
        archive.card_print = "DBMP"_cc;
        archive.record_type = standard_type;
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        ArticleWindowState& state = article_state(archive);
        const OpenRecordWindow open = open_record_window(archive);
        state.window = open.window;
        state.dialog = open.dialog;
        archive.record_type = standard_type;
        if (type_choice_offset < data_record.size())
            data_record[type_choice_offset] = static_cast<std::uint8_t>(standard_type);
        if (page_choice_offset < data_record.size())
            data_record[page_choice_offset] = 1;
        load_deposit_titles(state.titles);
        return ok;
    }

    ErrorCode type_changed(ArchiveDesc& archive, int type) override {
        archive.record_type = article_type_of(type);
        if (DialogObject* dialog = dialog_of(archive))
            WMItemOp(*dialog, "TIPO"_cc, WSet | WSync, {}, archive.record_type);
        return ok;
    }

    ErrorOr<int> record_type(ArchiveDesc& archive, bool from_record, ByteView data_record) override {
        int type = archive.record_type;
        if (from_record) {
            if (const DBMGRecord* article = archive.record_as<DBMGRecord>())
                type = article->type.get() == ArticleType{} ? standard_type : static_cast<int>(article->type.get());
        } else if (type_choice_offset < data_record.size()) {
            type = data_record[type_choice_offset];
        }
        return article_type_of(type);
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan data_record) override {
        TRY(CodedArchiveSelectors::new_record(archive, data_record));
        ArticleWindowState& state = article_state(archive);
        if (DialogObject* dialog = dialog_of(archive)) {
            Item(*dialog, "TIPO"_cc).enable(true);
            Item(*dialog, "TIPO"_cc).enable_only(module_on(associated_module) ? all_types : types_without_associated);
        }
        state.suppliers = blank_suppliers();
        state.loaded = DBMGRecord{};
        state.duplicate = false;
        // The proposals stay: the form proposed the new article's codes as it was refreshed, before this step.
        begin_on_first_page(archive);
        enable_side_buttons(archive, false);
        enable_buttons(archive, archive.record_type == standard_type ? shown_buttons : 0);
        // A new article shows the active list too: it has no row there yet, so a price typed for it is not kept.
        state.list_price = ActiveListPrice{};
        show_active_list_price(archive, session().status.till_price_list.get(), ActiveListReference::Number);
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        if (DialogObject* dialog = dialog_of(archive))
            Item(*dialog, "TIPO"_cc).enable(false);
        load_dbmg_form(article_state(archive), archive, page_of(archive, "FM01"_cc), page_of(archive, "FM02"_cc),
                       false);
        common_button_update(archive, true);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        ArticleWindowState& state = article_state(archive);
        begin_on_first_page(archive);
        prepare_numbering(state);
        load_dbmg_form(state, archive, page_of(archive, "FM01"_cc), page_of(archive, "FM02"_cc), true);
        // A copy not yet stored has no movements to reckon a rotation from.
        common_button_update(archive, false);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override {
        ArticleWindowState& state = article_state(archive);
        collect_dbmg_form(state, archive, page_of(archive, "FM01"_cc), page_of(archive, "FM02"_cc));
        // No counter is written here: a refused save would use a number, and two workstations would draw the same.
        archive.window.request_extra.clear();
        if (archive.window.record_id == 0 && archive.record_type == standard_type)
            archive.window.request_extra = new_article_codes(state).extra;
        return ok;
    }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        const EditState edit = archive.window.edit_state;
        if (const std::optional<int> digit = get_ctrl_digit_key(key)) {
            if (*digit >= standard_type && *digit <= associated_type && edit == EditState::New)
                choose_record_type(archive, *digit);
            return ok;
        }
        if (archive.record_type == standard_type && is_ctrl_key(key, key_word::up)) {
            if (FormView* view = page_of(archive, "FM01"_cc))
                set_field_editable(*view, "MGLO"_cc, true);
            return ok;
        }
        if (is_ctrl_key(key, '*') && edit == EditState::ReadOnly && archive.record_type == standard_type)
            return recalculate_rotation(archive);
        if (is_ctrl_key(key, '/') && edit == EditState::Editing)
            return offer_take_over_zeroing(archive);
        if (is_ctrl_key(key, '|') && article_hooks().stock_check)
            return article_hooks().stock_check(shown_code(archive));
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        const int type = article_type_of(archive.record_type);
        archive.page_forms = {first_form_of(type), first_form_of(type) + 1, 0, 0};
        archive.flags =
            type == kit_type ? archive.flags | ArchiveFlags::RowList : archive.flags & ~ArchiveFlags::RowList;
        DialogObject* dialog = dialog_of(archive);
        if (!dialog)
            return ok;
        ArticleWindowState& state = article_state(archive);
        switch (type) {
            case kit_type:
                WMSetFormFieldProc(*dialog, "FM01"_cc, kit_head_field_proc);
                WMSetFormFieldProc(*dialog, "FM02"_cc, kit_rows_field_proc);
                break;
            case associated_type:
                WMSetFormFieldProc(*dialog, "FM01"_cc, associated_field_proc);
                WMSetFormFieldProc(*dialog, "FM02"_cc, [](FieldCall&) { return ErrorCode(ok); });
                break;
            default:
                WMSetFormFieldProc(*dialog, "FM01"_cc,
                                   [&state](FieldCall& call) { return standard_article_proc(state, call); });
                WMSetFormFieldProc(*dialog, "FM02"_cc, [](FieldCall&) { return ErrorCode(ok); });
                break;
        }
        Item(*dialog, "VSFM"_cc).show(type == kit_type);
        Item(*dialog, "PAGE"_cc).show(type == standard_type);
        // A new article whose type is changed: kits and associated articles have none of the extra buttons.
        if (archive.window.record_id == 0)
            enable_buttons(archive, type == standard_type ? shown_buttons : 0);
        if (shown_code(archive).is_blank())
            state.suppliers = blank_suppliers();
        return ok;
    }

    ErrorCode reset(ArchiveDesc& archive) override {
        // The counters that a new article's codes are proposed from, as other workstations have left them; the
        // insert gives the codes for good, so a copy that cannot be read again only proposes an older number.
        (void)QRMUpdate_Local_Systatus(session().status);
        // Before the new record's page is filled, which proposes the codes.
        prepare_numbering(article_state(archive));
        article_state(archive).list_price.changed = false;
        if (FormView* view = page_of(archive, "FM01"_cc); view && view->shows<StandardArticleForm>()) {
            set_field_editable(*view, "MGPP"_cc, module_on(associated_module));
            set_field_editable(*view, "MGCP"_cc, keeps_counter_accounts());
            set_field_editable(*view, "MGCO"_cc, keeps_counter_accounts());
        }
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        switch (item) {
            case "PAGE"_cc: return show_page(archive, value);
            case "RIRO"_cc: return recalculate_rotation(archive);
            case "QTOL"_cc: return ask_supplier_availability(archive);
            case "xbut"_cc: return press_button(archive, static_cast<ArticleButton>(value));
            default: return ok;
        }
    }

    ErrorCode edit_started(ArchiveDesc& archive) override {
        enable_item(archive, "RIRO"_cc, false);
        enable_item(archive, "QTOL"_cc, asks_distributor());
        enable_buttons(archive, archive.record_type == standard_type ? locked_buttons : 0);
        return ok;
    }

    ErrorCode saved(ArchiveDesc& archive, bool inserted) override {
        ArticleWindowState& state = article_state(archive);
        if (inserted) {
            // The insert gave the codes for good, and the list price goes to the number just given.
            state.list_price.article = archive.window.head.number.get();
            tell_given_codes(archive);
        }
        state.duplicate = false;
        return store_active_list_price(archive);
    }

    ErrorCode currency_toggled(ArchiveDesc& archive, bool second) override {
        if (FormView* view = page_of(archive, "FM01"_cc); view && archive.record_type == standard_type) {
            show_averages(*view, second);
            (void)view->update_field("MGRC"_cc);
        }
        return ok;
    }

private:
    /// A new article, a copy among them, begins where its code is typed.
    static void begin_on_first_page(ArchiveDesc& archive) {
        if (DialogObject* dialog = dialog_of(archive))
            Item(*dialog, "PAGE"_cc).set(1);
        (void)show_page(archive, 1);
    }

    static ErrorCode show_page(ArchiveDesc& archive, int page) {
        FormView* view = page_of(archive, "FM01"_cc);
        if (!view || view->page_count() == 0)
            return ok;
        article_state(archive).page = page;
        // A field that refuses what was typed keeps its page, and says why.
        (void)view->set_page(page);
        return ok;
    }

    /// The codes that the insert gave: the user hears of them when another workstation had taken those proposed.
    static void tell_given_codes(ArchiveDesc& archive) {
        DBMGRecord stored;
        FormView* view = page_of(archive, "FM01"_cc);
        if (!view || !view->shows<StandardArticleForm>() || db::read(stored, archive.window.head.number.get()).failed())
            return;
        if (stored.code == shown<Text<16>>(*view, "MGCD"_cc) && stored.barcode == shown<Text<16>>(*view, "MGBC"_cc) &&
            stored.distributor_code == shown<Text<16>>(*view, "MGA2"_cc))
            return;
        show(*view, "MGCD"_cc, stored.code);
        show(*view, "MGBC"_cc, stored.barcode);
        show(*view, "MGA2"_cc, stored.distributor_code);
        (void)show_message_box(
            TXFormat(program_text("ARGI"_cc), std::string(stored.code.trimmed()).c_str(),
                     stored.barcode.is_blank() ? "nessuno" : std::string(stored.barcode.trimmed()).c_str()),
            1, ButtonSet::Continue);
    }

    static ErrorCode recalculate_rotation(ArchiveDesc& archive) {
        const ArticleHooks& hooks = article_hooks();
        FormView* view = page_of(archive, "FM01"_cc);
        if (!hooks.rotation || !view || archive.window.edit_state != EditState::ReadOnly ||
            archive.record_type != standard_type)
            return ok;
        std::optional<ProgressBox> progress;
        RotationIndex result{};
        const ErrorCode done = hooks.rotation(
            shown_code(archive), session().fiscal_year,
            [&progress](int step, int total) {
                if (!progress)
                    progress.emplace(program_text("ELCO"_cc), total);
                progress->step(step);
            },
            result);
        progress.reset();
        if (done.failed())
            return ok; // an article that is not there ends the action without a word
        show(*view, "MGRO"_cc, result.index);
        show(*view, "MGDR"_cc, result.date);
        show_permanence_index(*view);
        return ok;
    }

    static ErrorCode offer_take_over_zeroing(ArchiveDesc& archive) {
        if (show_message_box(program_text("AZUR"_cc), 1, ButtonSet::NoYes) != 0)
            return ok;
        // The working year's take-over block goes to zero in the saved copy, which the next save stores.
        article_state(archive).stock[working_year()].taken_over = {};
        archive.flags = archive.flags | ArchiveFlags::ChangedBySubDialog;
        return ok;
    }

    static ErrorCode ask_supplier_availability(ArchiveDesc& archive) {
        FormView* view = page_of(archive, "FM01"_cc);
        DialogObject* dialog = dialog_of(archive);
        if (!view || !dialog || !is_internet_enabled())
            return ok;
        record_steps::modify_record(open_record_window(archive).window, *dialog, archive);
        if (archive.window.edit_state != EditState::Editing)
            return ok;
        Text<16> code = shown<Text<16>>(*view, "MGCD"_cc);
        if (numbers_article_codes())
            code = shown<Text<16>>(*view, "MGAF"_cc);
        const Text<6> fixed = distributor_supplier();
        if (!fixed.is_blank() && shown<Text<6>>(*view, "MGCF"_cc) == fixed)
            code = shown<Text<16>>(*view, "MGA2"_cc);
        SupplierAvailability answer;
        const ErrorCode asked = query_supplier_availability(code, answer);
        if (asked == msg::availability_not_configured) {
            (void)show_message_by_code(asked);
            return ok;
        }
        if (asked.failed()) {
            record_steps::cancel_record(open_record_window(archive).window, *dialog, archive, false);
            (void)show_message_box(TXFormat(program_text("ERAV"_cc), asked.value()), 1, ButtonSet::Error);
            return ok;
        }
        show(*view, "MGDO"_cc, answer.stock);
        show(*view, "MGFU"_cc, answer.future_stock);
        show(*view, "MGDD"_cc, DTToday());
        (void)WMSetModified(*dialog, Modified::Form);
        (void)record_steps::save_record(open_record_window(archive).window, *dialog, archive);
        return ok;
    }

    static ErrorCode press_button(ArchiveDesc& archive, ArticleButton button) {
        const ArticleHooks& hooks = article_hooks();
        const Text<16> code = shown_code(archive);
        const auto run = [&](const ArticleAction& action, FourCharCode right) -> ErrorCode {
            if (!action || (right != FourCharCode::None && require_command_right(right, Right::Run) == 0))
                return ok;
            return action(code);
        };
        switch (button) {
            case ArticleButton::Lots: return run(hooks.lots, "LILO"_cc);
            case ArticleButton::CustomerOrders: return run(hooks.customer_orders, "SIAO"_cc);
            case ArticleButton::SupplierOrders: return run(hooks.supplier_orders, "SIAA"_cc);
            case ArticleButton::ActiveSupplier: open_active_supplier_window(archive); return ok;
            case ArticleButton::ActiveList: open_active_list_window(archive); return ok;
            case ArticleButton::Prices: return run(hooks.price_sheet, "LILI"_cc);
            case ArticleButton::Card: return run(hooks.card, "SCHE"_cc);
            default: return ok;
        }
    }
};

} // namespace

/// Named by the archive's declaration in resources/warehouse/articles.res, and called when the warehouse registers.
void register_articles() {
    declare_archive_windows(archive_declaration(declared::archive("DBMG"_cc)), std::make_shared<ArticleWindows>());
}
