// The account cards' record window: the kind of card chosen before its code, the form of each kind, the names of
// the parent cards, and the progressive totals of a sub-account, which the form shows for the selected fiscal year.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/utilities.h"
#include "app/ledger/accounts/account_reports.h"
#include "app/ledger/chart/card_rules.h"
#include "app/ledger/chart/chart.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/bytes.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/rules/amounts.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/ledger/chart.h"
#include "resources/tables/accounting.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace {

constexpr int first_form = 2510; // the form of a card of type t is 2510 + t
constexpr std::size_t figures_offset = offsetof(DBSKRecord, totals);
constexpr std::size_t figures_end = offsetof(DBSKRecord, cost_centre_split);

/// The form's record as the sub-account's; null for the other kinds' forms.
SubAccountCardForm* sub_account_form(FormView& view) {
    return view.shows<SubAccountCardForm>() ? view.form<SubAccountCardForm>() : nullptr;
}

DBSKRecord& card_record(ArchiveDesc& archive) { return archive.record_of<DBSKRecord>(); }

AccountLevel level_of(int type) { return static_cast<AccountLevel>(std::clamp(type, 1, 3)); }

bool previous_year_selected() { return session().fiscal_year == FiscalYear::Previous; }

/// The totals and opening amounts of the selected year: the current one first, then the previous.
std::size_t selected_year() { return previous_year_selected() ? 1 : 0; }

Text<10> shown_code(const FormView& view) {
    Text<10> code;
    (void)view.get_field("PCCD"_cc, writable_bytes_of(code));
    return code;
}

std::optional<DBSKRecord> find_card(const Text<10>& code) {
    DBSKRecord card;
    if (code.is_blank() || db::value_or_reported(db::find(card, AccountKey::by_code, code)) == 0)
        return std::nullopt;
    return card;
}

/// The kind of the group that a code lies under; none when the group is missing.
std::optional<AccountNature> get_group_kind(std::string_view code) {
    const std::optional<DBSKRecord> group = find_card(Text<10>(copy_code_level(code, 10, 1)));
    if (!group)
        return std::nullopt;
    return group->nature.get();
}

void set_amount(FormView& view, FourCharCode field, Amount& target, const Amount& value) {
    target = value;
    (void)view.update_field(field);
}

/// The last-registration balance with the previous year's beside it, and the carried-forward one.
void compute_dbsk_balance(FormView& view, SubAccountCardForm& form) {
    if (const std::optional<Amount> balance = shown_card_balance(form.dar0, form.ave0, form.pcep))
        set_amount(view, "SAL0"_cc, form.sal0, *balance);
    if (const std::optional<Amount> balance = card_balance(form.dar1, form.ave1))
        set_amount(view, "SAL1"_cc, form.sal1, *balance);
}

// ---- The progressive totals ----

/// What the previous year left on a sub-account, in the currency of the current year.
Amount previous_year_balance(const DBSKRecord& card) {
    const ProgressiveTotals& previous = card.totals[1].latest;
    Amount balance = card_balance(previous.debit, previous.credit).value_or(Amount{});
    if (is_currency_changeover(company_rules()))
        balance = convert_amount_to_c2(company_rules(), balance);
    return balance;
}

/// While both years are open and the current one is worked in, a balance-sheet sub-account shows what the previous
/// year left, apart from its own balance, where the company asks for it.
bool shows_previous_year(std::string_view code) {
    if (!has_two_fiscal_years() || previous_year_selected() || session().status.adds_previous_balance.get() == 0)
        return false;
    const std::optional<AccountNature> kind = get_group_kind(code);
    return kind && carries_previous_balance(*kind);
}

void show_sub_account_figures(FormView& view, SubAccountCardForm& form, const DBSKRecord& card) {
    const YearTotals& year = card.totals[selected_year()];
    form.dar0 = year.latest.debit;
    form.ave0 = year.latest.credit;
    form.dat0 = year.latest.date;
    form.dar1 = year.carried_forward.debit;
    form.ave1 = year.carried_forward.credit;
    form.dat1 = year.carried_forward.date;
    form.pxps = card.openings[selected_year()].previous_year;
    form.pcps = card.openings[selected_year()].opening;
    // Worked out afresh at every showing, and never stored.
    form.pcyd = Text<14>();
    form.pcep = Amount{};
    if (shows_previous_year(card.code.view())) {
        form.pcyd = Text<14>(program_text("SKPR"_cc).substr(0, 14));
        form.pcep = previous_year_balance(card);
    }
    compute_dbsk_balance(view, form);
    (void)view.update_field(0);
}

/// The form's figures of the selected year go into the card; its balances are always debit minus credit.
void take_sub_account_figures(const SubAccountCardForm& form, DBSKRecord& card) {
    YearTotals& year = card.totals[selected_year()];
    year.latest = {form.dar0, form.ave0, form.dat0, card_balance(form.dar0, form.ave0).value_or(Amount{})};
    year.carried_forward = {form.dar1, form.ave1, form.dat1, card_balance(form.dar1, form.ave1).value_or(Amount{})};
    card.openings[selected_year()] = {form.pxps, form.pcps};
}

/// The fields that the form of a kind of card shows; the others keep what the card held.
void take_shown_fields(const DBSKRecord& shown, AccountLevel level, DBSKRecord& card) {
    card.code = shown.code;
    card.description = shown.description;
    switch (level) {
        case AccountLevel::Group: card.nature = shown.nature; break;
        case AccountLevel::Account: card.grouping = shown.grouping; break;
        case AccountLevel::SubAccount:
            card.posting_side = shown.posting_side;
            card.grouping = shown.grouping;
            card.concerns_assets = shown.concerns_assets;
            card.eec_grouping = shown.eec_grouping;
            card.other_eec_grouping = shown.other_eec_grouping;
            card.concerns_cost_centres = shown.concerns_cost_centres;
            card.cost_centre_split = shown.cost_centre_split;
            break;
    }
}

// ---- The field procedures ----

/// A new card's code: of its kind, not taken, and under parents that exist, whose names the form shows.
ErrorCode check_card_code(FieldCall& call, AccountLevel level) {
    const Text<10> code(text_of(call.value));
    TRY(check_card_code_class(code.view(), level));
    if (QRMKeyExists("DBSK"_cc, 1, bytes_of(code)))
        return msg::code_exists;
    if (level == AccountLevel::Account)
        return show_parent_card_name(call.view, code.view(), 1, "PCMA"_cc);
    if (level == AccountLevel::SubAccount) {
        if (const ErrorCode account = show_parent_card_name(call.view, code.view(), 2, "PCCO"_cc); account.failed()) {
            // The group's name of a code typed before would belong to another card.
            (void)FMSetFieldAndUpdate(call.view, "PCMA"_cc, std::string_view());
            return account;
        }
        return show_parent_card_name(call.view, code.view(), 1, "PCMA"_cc);
    }
    return ok;
}

/// The user's settings of the totals' columns apply to both groups of totals.
constexpr std::array<SharedFieldSetting, 4> totals_settings = {{{"DARE"_cc, {"DAR0"_cc, "DAR1"_cc}},
                                                                {"AVER"_cc, {"AVE0"_cc, "AVE1"_cc}},
                                                                {"DATA"_cc, {"DAT0"_cc, "DAT1"_cc}},
                                                                {"SALD"_cc, {"SAL0"_cc, "SAL1"_cc}}}};

void apply_totals_settings() {
    const ArchiveDesc* archive = find_archive_desc("DBSK"_cc);
    if (DialogObject* dialog = archive ? open_record_window(*archive).dialog : nullptr)
        apply_shared_field_settings(*archive, *dialog, totals_settings);
}

void sub_account_form_shown(FormView& view, SubAccountCardForm& form) {
    compute_dbsk_balance(view, form);
    if (get_record_state("DBSK"_cc) != record_state::stored) {
        if (form.pctm.get() == 0)
            (void)FMSetFieldAndUpdate(view, "PCTM"_cc, static_cast<std::int16_t>(PostingSide::Either));
        if (form.pcce.get() == 0)
            (void)FMSetFieldAndUpdate(view, "PCCE"_cc, static_cast<std::int16_t>(YesNo::No));
        if (form.pccc.get() == 0)
            (void)FMSetFieldAndUpdate(view, "PCCC"_cc, static_cast<std::int16_t>(YesNo::No));
    }
    // The split of the costs is chosen from the cost centres' own window.
    set_field_editable(view, "PCDR"_cc, false);
    apply_totals_settings();
}

} // namespace

ErrorCode show_parent_card_name(FormView& view, std::string_view code, int level, FourCharCode field) {
    const std::optional<DBSKRecord> parent = find_card(Text<10>(copy_code_level(code, 10, level)));
    if (!parent) {
        (void)FMSetFieldAndUpdate(view, field, std::string_view());
        return msg::eec_parent_missing;
    }
    (void)FMSetFieldAndUpdate(view, field, parent->description.trimmed().substr(0, 30));
    if (level == 2 && get_record_state("DBSK"_cc) != record_state::stored)
        (void)FMSetFieldAndUpdate(view, "PCGR"_cc, parent->grouping.view());
    return ok;
}

ErrorCode check_cee_grouping(const FormView& view, const Text<12>& grouping) {
    if (grouping.is_blank())
        return ok;
    TBXERecord line;
    if (TRY_VALUE(db::find(line, EecGroupingKey::by_code, grouping)) == 0)
        return ok;
    const std::optional<DBSKRecord> group = find_card(Text<10>(copy_code_level(shown_code(view).view(), 10, 1)));
    TBXERecord heading;
    const bool has_heading =
        group && TRY_VALUE(db::find(heading, EecGroupingKey::by_code, split_code_levels(grouping).group)) != 0;
    return judge_eec_grouping(&line, group ? &*group : nullptr, has_heading ? &heading : nullptr);
}

namespace {

/// The alternative grouping takes the balance when it has the other sign, so it lies in the other section of the
/// balance sheet by its nature: only its being a detail line is checked.
ErrorCode check_other_cee_grouping(const Text<12>& grouping) {
    TBXERecord line;
    if (grouping.is_blank() || TRY_VALUE(db::find(line, EecGroupingKey::by_code, grouping)) == 0)
        return ok;
    return judge_eec_grouping(&line, nullptr, nullptr);
}

} // namespace

ErrorCode dbsk_group_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBSK"_cc))
        return *common;
    return call.code == "PCCD"_cc ? check_card_code(call, AccountLevel::Group) : ok;
}

ErrorCode dbsk_account_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBSK"_cc))
        return *common;
    return call.code == "PCCD"_cc ? check_card_code(call, AccountLevel::Account) : ok;
}

ErrorCode dbsk_subaccount_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBSK"_cc))
        return *common;
    SubAccountCardForm* form = sub_account_form(call.view);
    if (!form)
        return ok;
    if (call.n == field_event::reformatted) {
        sub_account_form_shown(call.view, *form);
        return ok;
    }
    switch (call.code) {
        case "PCCD"_cc: return check_card_code(call, AccountLevel::SubAccount);
        case "DAR0"_cc:
        case "AVE0"_cc: {
            Amount& changed = call.code == "DAR0"_cc ? form->dar0 : form->ave0;
            changed = committed(call, changed);
            compute_dbsk_balance(call.view, *form);
            return ok;
        }
        case "PCGC"_cc: return check_cee_grouping(call.view, Text<12>(text_of(call.value)));
        case "PCGA"_cc: return check_other_cee_grouping(Text<12>(text_of(call.value)));
        default: return ok;
    }
}

namespace {

/// The figures that Ctrl with the up arrow lets a sub-account's user correct; each card shown locks them again.
void open_figures(const ArchiveDesc& archive, bool open) {
    FormView* view = record_form(archive);
    if (!view || !sub_account_form(*view))
        return;
    for (const FourCharCode field : {"PXPS"_cc, "PCPS"_cc, "DAR0"_cc, "AVE0"_cc, "DAT0"_cc})
        set_field_editable(*view, field, open);
}

/// The choice shows the kind of card, a bit for each; a disabled choice takes no value, so it is enabled first.
void show_type_choice(DialogObject& dialog, int type) {
    const Item choice(dialog, "TIPO"_cc);
    choice.enable(true);
    choice.set(1U << (std::clamp(type, 1, 3) - 1));
}

/// The field procedure is the one of the card's kind, installed as the kind's form is set.
/// The card as the record window read it (a copy's without its figures); a save of a stored card keeps its unshown
/// fields from it, while a new card, a copy too, holds only what its form shows.
struct LoadedCard {
    DBSKRecord card{};
    RecordId id = 0;
};

class DbskArchive final : public CodedArchiveSelectors {
public:
    DbskArchive()
        : CodedArchiveSelectors({.copy_window = "KOSK"_cc,
                                 .code_field = "PCCD"_cc,
                                 .notes_key_length = static_cast<int>(sizeof(DBSKRecord::code))}) {}

    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::describe(archive));
        archive.card_print = "DBSP"_cc;
        archive.flags = archive.flags | ArchiveFlags::ReadWithRows;
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        archive.record_type = 1;
        if (data_record.size() >= sizeof(AccountCardWindowData))
            reinterpret_cast<AccountCardWindowData*>(data_record.data())->tipo = 1;
        return ok;
    }

    ErrorCode type_changed(ArchiveDesc& archive, int type) override {
        archive.record_type = std::clamp(type, 1, 3);
        if (DialogObject* dialog = open_record_window(archive).dialog)
            show_type_choice(*dialog, archive.record_type);
        return ok;
    }

    ErrorOr<int> record_type(ArchiveDesc& archive, bool from_record, ByteView data_record) override {
        if (from_record)
            return std::clamp(static_cast<int>(card_record(archive).level.get()), 1, 3);
        std::uint32_t mask = 1;
        if (data_record.size() >= sizeof(AccountCardWindowData))
            mask = reinterpret_cast<const AccountCardWindowData*>(data_record.data())->tipo.get();
        else if (DialogObject* dialog = open_record_window(archive).dialog)
            WMItemOp(*dialog, "TIPO"_cc, WGet, &mask);
        return mask == 0 ? 1 : std::countr_zero(mask) + 1;
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan data_record) override {
        TRY(CodedArchiveSelectors::new_record(archive, data_record));
        if (DialogObject* dialog = open_record_window(archive).dialog) {
            Item(*dialog, "TIPO"_cc).enable(true);
            Item(*dialog, "xbut"_cc).enable(false);
        }
        open_figures(archive, false);
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        if (DialogObject* dialog = open_record_window(archive).dialog) {
            show_type_choice(*dialog, archive.record_type);
            Item(*dialog, "TIPO"_cc).enable(false);
            Item(*dialog, "xbut"_cc)
                .enable(archive.record_type == 3 && static_cast<bool>(account_reports().ledger_statement));
        }
        open_figures(archive, false);
        return load_dbsk_progressives(archive, false);
    }

    ErrorCode duplicated(ArchiveDesc& archive) override { return load_dbsk_progressives(archive, true); }

    ErrorCode collect(ArchiveDesc& archive) override { return store_dbsk_progressives(archive); }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        if (archive.record_type == 3 && get_ctrl_updown_key(key) == key_word::up)
            open_figures(archive, true);
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        archive.page_forms[0] = first_form + archive.record_type;
        static const FieldProc procedures[] = {dbsk_group_field_proc, dbsk_account_field_proc,
                                               dbsk_subaccount_field_proc};
        install_record_field_proc(archive, procedures[std::clamp(archive.record_type, 1, 3) - 1]);
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        if (item != "xbut"_cc || value != 1 || archive.record_type != 3)
            return ok;
        const AccountLedgerPrint& print = account_reports().ledger_statement;
        if (!print) {
            (void)show_message_by_code(msg::ledger_print_missing);
            if (DialogObject* dialog = open_record_window(archive).dialog)
                Item(*dialog, "xbut"_cc).enable(false);
            return ok;
        }
        if (require_command_right("PART"_cc, Right::Run) == 0)
            return ok;
        return print("DBSK"_cc, card_record(archive).code.trimmed());
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan buffer) override {
        const ByteSpan title = buffer;
        // From the form, which holds what a new card's user has typed so far.
        DBSKRecord card = card_record(archive);
        if (const FormView* view = record_form(archive)) {
            card.code = shown_code(*view);
            (void)view->get_field("PCDE"_cc, writable_bytes_of(card.description));
        }
        fill_notes_title(title, card.code.view(), card.description.view());
        return ok;
    }

    ErrorCode saved(ArchiveDesc& archive, bool) override {
        LoadedCard& loaded = window_state<LoadedCard>(archive);
        loaded.card = card_record(archive);
        loaded.id = archive.window.record_id;
        return ok;
    }

private:
    ErrorCode load_dbsk_progressives(ArchiveDesc& archive, bool clearing) {
        DBSKRecord& card = card_record(archive);
        if (clearing)
            std::memset(reinterpret_cast<std::uint8_t*>(&card) + figures_offset, 0, figures_end - figures_offset);
        LoadedCard& loaded = window_state<LoadedCard>(archive);
        loaded.card = card;
        loaded.id = clearing ? 0 : archive.window.record_id;
        FormView* view = record_form(archive);
        if (!view)
            return ok;
        if (archive.record_type == 3)
            if (SubAccountCardForm* form = sub_account_form(*view)) {
                show_sub_account_figures(*view, *form, card);
                (void)show_parent_card_name(*view, card.code.view(), 2, "PCCO"_cc);
            }
        if (archive.record_type >= 2)
            (void)show_parent_card_name(*view, card.code.view(), 1, "PCMA"_cc);
        return ok;
    }

    /// The stored card as this window read it; read again should the window have shown another since.
    static ErrorCode stored_card_as_read(ArchiveDesc& archive, RecordId id, DBSKRecord& card) {
        if (const LoadedCard* loaded = archive.window.states.find<LoadedCard>(); loaded && id == loaded->id) {
            card = loaded->card;
            return ok;
        }
        return db::read(card, id);
    }

    ErrorCode store_dbsk_progressives(ArchiveDesc& archive) {
        DBSKRecord& card = card_record(archive);
        const AccountLevel level = level_of(archive.record_type);
        DBSKRecord stored{};
        if (archive.window.record_id != 0)
            TRY(stored_card_as_read(archive, archive.window.record_id, stored));
        stored.head = card.head;
        take_shown_fields(card, level, stored);
        stored.level = level;
        if (level == AccountLevel::SubAccount)
            if (FormView* view = record_form(archive))
                if (const SubAccountCardForm* form = sub_account_form(*view))
                    take_sub_account_figures(*form, stored);
        card = stored;
        return ok;
    }
};

} // namespace

/// Named by the archive's declaration in resources/ledger/chart.res, and called when the ledger registers.
void register_chart() {
    declare_archive_windows(archive_declaration(declared::archive("DBSK"_cc)), std::make_shared<DbskArchive>());
}
