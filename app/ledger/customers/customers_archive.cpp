// The handler of the customers' and suppliers' record window: each selector names the step, the work is in the
// functions of this folder.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/utilities.h"
#include "app/ledger/accounts/account_reports.h"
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
                                 .field_proc = [](FieldCall& call) {
                                     // The field procedure receives no descriptor, so each call
                                     // looks up the archive by its code and reaches the window's
                                     // state through it.
                                     return dbcf_field_proc(state(described_archive("DBCF"_cc)), call);
                                 }}) {}

    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::describe(archive));
        // The flags are assigned and not added, so they replace what the base class set; this must
        // stay after the call above.
        archive.flags = ArchiveFlags::Page1 | ArchiveFlags::ReadWithRows;
        archive.card_print = "DBCP"_cc;
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        CustomerWindowState& shown = state(archive);
        // The state is emptied first, so nothing of a window opened earlier remains. The archive
        // is set before the base class runs because form() and open_dialog() give null without it.
        shown = {};
        shown.archive = &archive;
        TRY(CodedArchiveSelectors::window_created(archive, data_record));
        shown.default_delivery_term = Text<4>("01  ");
        TBTCRecord term;
        // The code is padded to the four places of its type. If the table has no such delivery
        // term, new records get a blank default and not a code that leads nowhere.
        if (db::value_or_reported(db::find(term, DeliveryTermKey::by_code, shown.default_delivery_term)) == 0)
            shown.default_delivery_term = Text<4>();
        return ok;
    }

    ErrorOr<int> record_type(ArchiveDesc&, bool, ByteView) override { return 1; }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan data_record) override {
        TRY(CodedArchiveSelectors::new_record(archive, data_record));
        // Without this, the record read before would still be the base to which the form's fields
        // are laid, and its hidden values would pass into the new one.
        state(archive).loaded.reset();
        set_buttons(archive, customer_buttons::of_new);
        lock_figures(archive, true);
        // Without automatic codes nothing is proposed, and the code is left for the user to type.
        if (automatic_codes_on())
            propose_automatic_number(state(archive));
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        // The copy is taken after the base class has read the record and before the form is filled
        // from it.
        state(archive).loaded = customer_of(archive);
        set_buttons(archive, customer_buttons::of_stored);
        lock_figures(archive, true);
        if (FormView* view = state(archive).form()) {
            load_dbcf_progressives(state(archive), *view, false);
            show_customer(state(archive), *view);
        }
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override {
        // The figures go from the form into the record first, while the form is still there to be
        // read.
        if (FormView* view = state(archive).form())
            store_dbcf_progressives(state(archive), archive, *view);
        // A new record asks the storing request for the next free number; the code it shows is only a proposal.
        archive.window.request_extra.clear();
        // A record_id of 0 marks a record not yet stored. The clearing above matters for the
        // others: an extra left from an earlier insert would ask for a number again.
        if (archive.window.record_id == 0 && automatic_codes_on()) {
            archive.window.request_extra = db::automatic_party_code().extra;
            // The code is remembered as it is sent, since customer_saved compares it with the one
            // that the database stored.
            if (const DBCFRecord* sent = archive.record_as<DBCFRecord>())
                state(archive).proposed_code = sent->code;
        }
        return ok;
    }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        // Ctrl with the up arrow opens the figures to a correction.
        if (!is_ctrl_key(key, key_word::up))
            return ok;
        // The fields stay open until the next load, new record or duplicate locks them again.
        lock_figures(archive, false);
        return ok;
    }

    ErrorCode reset(ArchiveDesc& archive) override {
        // Only a company whose accounting is integrated chooses the control account of a customer.
        if (FormView* view = state(archive).form()) {
            // The last argument switches the options on, hence the negation: without integrated
            // accounting the field is protected and hatched, with it both options are taken off.
            const bool integrated = has(session().status.flags.get(), StatusFlags::IntegratedAccounting);
            (void)view->set_field_options("CFCR"_cc, SlotFlags::Protected | SlotFlags::Hatched, !integrated);
        }
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        if (item != "xbut"_cc)
            return ok;
        // The value is the button's number from 1, as in CustomerButton; a number outside the
        // enumeration reaches the default case and does nothing.
        return press_button(archive, static_cast<CustomerButton>(value));
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan buffer) override {
        // Without an open form the buffer stays as it came.
        if (FormView* view = state(archive).form())
            fill_notes_title(buffer, shown<Text<6>>(*view, "CFCD"_cc).view(), shown<Text<40>>(*view, "CFDE"_cc).view());
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        // The copy starts from the record shown, as the window has collected it.
        state(archive).loaded = customer_of(archive);
        // Figures opened by the key for the record shown do not stay open in its copy.
        lock_figures(archive, true);
        if (FormView* view = state(archive).form())
            load_dbcf_progressives(state(archive), *view, true);
        return ok;
    }

    // Adds the IBAN button to those of a stored record: the mask goes from 15 to 31.
    ErrorCode edit_started(ArchiveDesc& archive) override {
        set_buttons(archive, customer_buttons::of_locked);
        return ok;
    }

    // The dialog may outlive the window, so its confirmation can arrive when there is no form;
    // nothing is then stored or shown.
    ErrorCode sub_dialog_confirmed(ArchiveDesc& archive, FourCharCode dialog) override {
        if (dialog == "IBAN"_cc)
            if (FormView* view = state(archive).form())
                iban_accepted(state(archive), *view);
        return ok;
    }

    // The record is already stored at this point, so the answer is ok whatever the steps that
    // follow it meet; they show their own messages.
    ErrorCode saved(ArchiveDesc& archive, bool inserted) override {
        customer_saved(state(archive), archive, inserted);
        return ok;
    }

private:
    static CustomerWindowState& state(ArchiveDesc& archive) { return window_state<CustomerWindowState>(archive); }

    static void set_buttons(ArchiveDesc& archive, std::uint32_t mask) {
        // The e-mail bit depends on the customer's address and not on the window's step, so it is
        // read before the mask overwrites it. With buttons at 47 (15 and 32), a mask of 31 gives
        // 63.
        const bool has_email = (state(archive).buttons & customer_buttons::email) != 0;
        state(archive).buttons = mask | (has_email ? customer_buttons::email : 0);
        show_email_button(state(archive), has_email);
    }

    /// The figures that Ctrl with the up arrow opens to a correction; each customer shown locks them again.
    static void lock_figures(ArchiveDesc& archive, bool locked) {
        // With no form open there is nothing to lock, and the call does nothing.
        if (FormView* view = state(archive).form())
            for (const FourCharCode field : {"CFSA"_cc, "CFD0"_cc, "CFA0"_cc, "CFT0"_cc})
                set_field_locked(*view, field, locked);
    }

    // Gives the code without its padding, or an empty string when no form is open; open_iban
    // relies on this length.
    static std::string shown_code(ArchiveDesc& archive) {
        FormView* view = state(archive).form();
        return view ? std::string(shown<Text<6>>(*view, "CFCD"_cc).trimmed()) : std::string();
    }

    ErrorCode press_button(ArchiveDesc& archive, CustomerButton button) {
        const AccountReports& reports = account_reports();
        const std::string code = shown_code(archive);
        switch (button) {
            case CustomerButton::Ledger:
                // The report is tested first, so the user is not asked about a right for a report
                // that is not there. A right answered with 0 ends the press with ok and not with
                // an error.
                if (reports.ledger_statement && require_command_right("PART"_cc, Right::Run) != 0)
                    return reports.ledger_statement("DBCF"_cc, code);
                return ok;
            case CustomerButton::DueSchedule:
                if (require_command_right("LIPA"_cc, Right::Run) != 0)
                    return print_cf_due_schedule(code);
                return ok;
            // This button asks for no right here, unlike the other three reports.
            case CustomerButton::Orders: return reports.order_situation ? reports.order_situation(code) : ok;
            case CustomerButton::Card:
                if (reports.movement_card && require_command_right("LISC"_cc, Right::Run) != 0)
                    return reports.movement_card(code);
                return ok;
            case CustomerButton::Iban: return open_iban(archive, code);
            case CustomerButton::Email: return write_email(archive);
            default: return ok;
        }
    }

    ErrorCode open_iban(ArchiveDesc& archive, const std::string& code) {
        // related_code replaces the first character, so a code of one character would keep nothing
        // of the customer: "7" would give "B00000", the same as "8".
        if (code.size() < 2) {
            (void)show_message_box(iban_needs_code, 1, ButtonSet::Continue);
            return ok;
        }
        // Each opening gets a record of its own. A dialog opened earlier keeps the old one alive
        // through its pointer, and iban_accepted reads only the newest.
        state(archive).iban = std::make_shared<IbanDialogRecord>();
        // Customer "C00042" gets the branch code "B00042"; a shorter "C12" gets "B12000".
        return open_iban_dialog(archive, state(archive).iban, related_code('B', code, '0'));
    }

    static ErrorCode write_email(ArchiveDesc& archive) {
        FormView* view = state(archive).form();
        if (!view || !is_internet_enabled())
            return ok;
        const Text<60> address = shown<Text<60>>(*view, "CFEM"_cc);
        if (address.is_blank())
            return ok;
        LinkContext links;
        // A failure here returns before there is anything to close.
        TRY(INOpenLinks(links));
        // The result is kept and not returned through TRY, so that the links are closed after a
        // failure too.
        const ErrorCode opened = INOpenLink(links, mail_link(address.trimmed()));
        INCloseLinks(links);
        return opened;
    }
};

} // namespace

// The archive is null until window_created sets it, and the answer is then null as well.
DialogObject* CustomerWindowState::open_dialog() const {
    return archive ? open_record_window(*archive).dialog : nullptr;
}

// May be null at any step, which is why the callers in this file test it before use.
FormView* CustomerWindowState::form() const { return archive ? record_form(*archive) : nullptr; }

bool automatic_codes_on() { return session().status.has_automatic_party_codes.get() != 0; }

// The sense is turned round: locked means not editable.
void set_field_locked(FormView& view, FourCharCode field, bool locked) { set_field_editable(view, field, !locked); }

/// Named by the archive's declaration in resources/ledger/customers.res, and called when the ledger registers.
void register_customers() {
    // One handler is registered for the archive. It has no fields of its own; what changes while a
    // window is open belongs in CustomerWindowState, which window_created empties.
    declare_archive_windows(archive_declaration(declared::archive("DBCF"_cc)), std::make_shared<CustomersHandler>());
}
