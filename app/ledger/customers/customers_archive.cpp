// The handler of the customers' and suppliers' record window: each selector names the step, the work is in the
// functions of this folder.
#include "app/archives/archive_windows.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/utilities.h"
#include "app/ledger/accounts/account_reports.h"
#include "app/ledger/archive_registration.h"
#include "app/ledger/customers/customer_rules.h"
#include "app/ledger/customers/customer_window.h"
#include "app/ledger/customers/customers.h"
#include "app/ledger/open_item_prints/open_item_prints.h"
#include "app/shell/company_codes.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/posting/ledger/accounts.h"
#include "framework/comm/links.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbtc.h"
#include "resources/declared_archives.h"

#include <cstddef>
#include <memory>

namespace {

constexpr std::string_view iban_needs_code =
    "E' necessario inserire il codice cliente-fornitore prima di poter creare un nuovo codice IBAN!"_w;

/// The copy window, the code that only a new record's user types, and the field procedure, which works on what the
/// window keeps while it is open.
class CustomersHandler : public CodedArchiveSelectors {
public:
    CustomersHandler()
        : CodedArchiveSelectors({.copy_window = "KOCF"_cc,
                                 .code_field = "CFCD"_cc,
                                 .notes_key_length = static_cast<int>(sizeof(DBCFRecord::code)),
                                 .field_proc = [this](FieldCall& call) { return dbcf_field_proc(state_, call); }}) {}

    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::describe(archive));
        archive.flags = ArchiveFlags::Page1 | ArchiveFlags::ReadWithRows;
        archive.card_print = "DBCP"_cc;
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, Arg data_record) override {
        state_ = {};
        state_.archive = &archive;
        TRY(CodedArchiveSelectors::window_created(archive, data_record));
        state_.default_delivery_term = Text<4>("01  ");
        TBTCRecord term;
        if (db::find(term, DeliveryTermKey::by_code, state_.default_delivery_term).value() <= 0)
            state_.default_delivery_term = Text<4>();
        return ok;
    }

    ErrorCode record_type(ArchiveDesc&, bool, Arg) override { return 1; }

    ErrorCode new_record(ArchiveDesc& archive, Arg data_record) override {
        TRY(CodedArchiveSelectors::new_record(archive, data_record));
        state_.loaded.clear();
        set_buttons(customer_buttons::of_new);
        lock_figures(true);
        if (automatic_codes_on())
            propose_automatic_number(state_);
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        state_.loaded = archive.record;
        set_buttons(customer_buttons::of_stored);
        lock_figures(true);
        if (FormView* view = state_.form()) {
            load_dbcf_progressives(state_, *view, false);
            show_customer(state_, *view);
        }
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override {
        if (FormView* view = state_.form())
            store_dbcf_progressives(state_, archive, *view);
        // A new record asks the storing request for the next free number; the code it shows is only a proposal.
        archive.request_extra.clear();
        if (archive.record_id == 0 && automatic_codes_on()) {
            archive.request_extra = db::automatic_party_code().extra;
            if (const DBCFRecord* sent = as_customer(archive.record))
                state_.proposed_code = sent->code;
        }
        return ok;
    }

    ErrorCode key(ArchiveDesc&, Arg, Arg key) override {
        // Ctrl with the up arrow opens the figures to a correction.
        if (!is_ctrl_key(static_cast<std::uint32_t>(key.integer()), key_word::up))
            return ok;
        lock_figures(false);
        return ok;
    }

    ErrorCode reset(ArchiveDesc&) override {
        // Only a company whose accounting is integrated chooses the control account of a customer.
        if (FormView* view = state_.form()) {
            const bool integrated = has(session().status.flags.get(), StatusFlags::IntegratedAccounting);
            (void)view->set_field_options("CFCR"_cc, SlotFlags::Protected | SlotFlags::Hatched, !integrated);
        }
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, Arg value, FourCharCode item) override {
        if (item != "xbut"_cc)
            return ok;
        return press_button(archive, static_cast<CustomerButton>(value.integer()));
    }

    ErrorCode notes_title(ArchiveDesc&, Arg buffer) override {
        if (FormView* view = state_.form())
            fill_notes_title(buffer.writable_bytes(), shown<Text<6>>(*view, "CFCD"_cc).view(),
                             shown<Text<40>>(*view, "CFDE"_cc).view());
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        // The copy starts from the record shown, as the window has collected it.
        state_.loaded = archive.record;
        lock_figures(true);
        if (FormView* view = state_.form())
            load_dbcf_progressives(state_, *view, true);
        return ok;
    }

    ErrorCode edit_started(ArchiveDesc&) override {
        set_buttons(customer_buttons::of_locked);
        return ok;
    }

    ErrorCode sub_dialog_confirmed(ArchiveDesc&, FourCharCode dialog) override {
        if (dialog == "IBAN"_cc)
            if (FormView* view = state_.form())
                iban_accepted(state_, *view);
        return ok;
    }

    ErrorCode saved(ArchiveDesc& archive, bool inserted) override {
        customer_saved(state_, archive, inserted);
        return ok;
    }

    ErrorCode release(ArchiveDesc&) override {
        state_ = {};
        return ok;
    }

private:
    void set_buttons(std::uint32_t mask) {
        const bool has_email = (state_.buttons & customer_buttons::email) != 0;
        state_.buttons = mask | (has_email ? customer_buttons::email : 0);
        show_email_button(state_, has_email);
    }

    /// The figures that Ctrl with the up arrow opens to a correction; each customer shown locks them again.
    void lock_figures(bool locked) {
        if (FormView* view = state_.form())
            for (const FourCharCode field : {"CFSA"_cc, "CFD0"_cc, "CFA0"_cc, "CFT0"_cc})
                set_field_locked(*view, field, locked);
    }

    std::string shown_code() const {
        FormView* view = state_.form();
        return view ? std::string(shown<Text<6>>(*view, "CFCD"_cc).trimmed()) : std::string();
    }

    ErrorCode press_button(ArchiveDesc& archive, CustomerButton button) {
        const AccountReports& reports = account_reports();
        const std::string code = shown_code();
        switch (button) {
            case CustomerButton::Ledger:
                if (reports.ledger_statement && require_command_right("PART"_cc, Right::Run) != 0)
                    return reports.ledger_statement("DBCF"_cc, code);
                return ok;
            case CustomerButton::DueSchedule:
                if (require_command_right("LIPA"_cc, Right::Run) != 0)
                    return print_cf_due_schedule(code);
                return ok;
            case CustomerButton::Orders: return reports.order_situation ? reports.order_situation(code) : ok;
            case CustomerButton::Card:
                if (reports.movement_card && require_command_right("LISC"_cc, Right::Run) != 0)
                    return reports.movement_card(code);
                return ok;
            case CustomerButton::Iban: return open_iban(archive, code);
            case CustomerButton::Email: return write_email();
            default: return ok;
        }
    }

    ErrorCode open_iban(ArchiveDesc& archive, const std::string& code) {
        if (code.size() < 2) {
            (void)show_message_box(iban_needs_code, 1, ButtonSet::Continue);
            return ok;
        }
        state_.iban = {};
        return open_iban_dialog(archive, state_.iban, related_code('B', code, '0'));
    }

    ErrorCode write_email() {
        FormView* view = state_.form();
        if (!view || !is_internet_enabled())
            return ok;
        const Text<60> address = shown<Text<60>>(*view, "CFEM"_cc);
        if (address.is_blank())
            return ok;
        LinkContext links;
        TRY(INOpenLinks(links));
        const ErrorCode opened = INOpenLink(links, mail_link(address.trimmed()));
        INCloseLinks(links);
        return opened;
    }

    CustomerWindowState state_;
};

} // namespace

ErrorCode dbcf_archive_handler(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second) {
    static const ArchiveHandler handler = as_archive_handler(std::make_shared<CustomersHandler>());
    return handler(archive, event, first, second);
}

DialogObject* CustomerWindowState::open_dialog() const {
    return archive ? open_record_window(*archive).dialog : nullptr;
}

FormView* CustomerWindowState::form() const { return archive ? record_form(*archive) : nullptr; }

bool automatic_codes_on() { return session().status.has_automatic_party_codes.get() != 0; }

void set_field_locked(FormView& view, FourCharCode field, bool locked) { set_field_editable(view, field, !locked); }

void register_customers() {
    declare_ledger_archive(archive_declaration(declared::archive("DBCF"_cc)), dbcf_archive_handler);
}
