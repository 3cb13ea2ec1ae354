// The archive handler of the offers to customers: the pages of the window and their procedures, the rows between the
// stored rows and the window's entries, the revision of the offer, and the marks of a confirmed and of an accepted
// offer.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/orders/offers/offer_state.h"
#include "app/orders/order_vat_summary.h"
#include "app/shell/field_options.h"
#include "app/shell/messages.h"
#include "app/shell/popup_lists.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/amounts.h"
#include "records/rules/document_totals.h"
#include "records/rules/offer_revisions.h"
#include "records/rules/percentages.h"
#include "records/tables/tbtd.h"
#include "resources/declared_archives.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

/// "Revisione" alone is lit: the bar's other buttons have no work in this window.
constexpr std::uint32_t revision_button = mask_of(1);

DialogObject* dialog_of(const ArchiveDesc& archive) { return open_record_window(archive).dialog; }

void light_buttons(const ArchiveDesc& archive) {
    if (DialogObject* dialog = dialog_of(archive))
        Item(*dialog, "xbut"_cc).enable_only(revision_button);
}

void show_first_head_page(OfferWindowState& state) {
    if (DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr)
        Item(*dialog, "PAGE"_cc).set(1u);
    if (FormView* head = offer_head_form(state); head && head->page_count() >= 1)
        (void)head->set_page(1);
}

/// The code of the list's entry at that position; blank for none, and for the mark of a list with no types.
Text<2> code_at(FourCharCode list, int position) {
    std::array<char, 2> code{' ', ' '};
    if (position <= 0 || get_code_from_list(list, position, code) < 0 || code[0] == '-')
        return Text<2>();
    return Text<2>(std::string_view(code.data(), code.size()));
}

/// The code that the pop-up chose, or the one loaded while the pop-up shows none.
Text<2> chosen_code(FourCharCode list, int position, const Text<2>& loaded) {
    const Text<2> chosen = code_at(list, position);
    return chosen.is_blank() ? loaded : chosen;
}

std::int16_t position_of(FourCharCode list, const Text<2>& code) {
    if (code.is_blank())
        return 0;
    return static_cast<std::int16_t>(std::max(find_code_in_list(list, code.view()), 0));
}

AmountPair sum_of(const CompanyRules& rules, std::initializer_list<AmountPair> amounts) {
    AmountPair total;
    for (const AmountPair& amount : amounts)
        add_amount_pair(rules, amount, total);
    return total;
}

void clear_entry(OfferRowEntry& entry) { entry = OfferRowEntry{}; }

/// A stored row into its entry and its page row: what the row holds, before its article is read.
void load_entry(OfferRowEntry& entry, const DBRYRow& row) {
    clear_entry(entry);
    entry.shown.ryca = row.article;
    entry.shown.ryde = row.description;
    entry.shown.ryum = row.unit;
    entry.shown.ryqt = row.quantity;
    entry.shown.rypu = row.unit_price;
    entry.shown.rysc = row.discount;
    entry.shown.ryci = row.vat_code;
    entry.agent = row.agent;
    entry.kept_6 = row.kept_6;
    entry.kept_2 = row.kept_2;
    entry.reference = row.reference;
    entry.agreement = row.agreement;
    entry.vat_rate = row.vat_rate;
    entry.row_flags = row.flags.get() & 0x1F;
    entry.quantity = row.fiscal_quantity;
    entry.kept_pair_1 = row.kept_pair_1;
    entry.kept_pair_2 = row.kept_pair_2;
    entry.kept_pair_3 = row.kept_pair_3;
    entry.article_id = row.article_number;
    entry.loaded_article_id = row.article_number;
    entry.flags =
        row.vat_code.is_blank() ? OrderEntryFlags::InUse : OrderEntryFlags::InUse | OrderEntryFlags::HasVatCode;
}

/// A stored row as the page row and its entry give it; its number counts the rows that have a code.
ErrorOr<DBRYRow> stored_row_of(const CompanyRules& rules, const OfferRowEntry& entry, std::int32_t offer, int number) {
    DBRYRow row{};
    row.head.master = offer;
    row.head.number = static_cast<std::int16_t>(number);
    row.article_number = entry.article_id;
    row.article = entry.shown.ryca;
    row.description = entry.shown.ryde;
    row.unit = entry.shown.ryum;
    row.quantity = entry.shown.ryqt;
    row.unit_price = entry.shown.rypu;
    row.discount = entry.shown.rysc;
    row.vat_code = entry.shown.ryci;
    row.agent = entry.agent;
    row.kept_6 = entry.kept_6;
    row.kept_2 = entry.kept_2;
    row.reference = entry.reference;
    row.agreement = entry.agreement;
    row.vat_rate = entry.vat_rate;
    row.net_unit_price = entry.net_unit_price;
    row.fiscal_quantity = entry.shown.ryqt;
    row.fiscal_unit_price = entry.net_unit_price;
    row.unit_price_with_vat =
        calc_percent_of_amount_pair(rules, entry.net_unit_price, entry.vat_rate, PercentOptions::AddBase);
    row.total = TRY_VALUE(order_row_total(rules, entry.net_unit_price, entry.shown.ryqt));
    row.flags = entry.row_flags;
    row.kept_pair_1 = entry.kept_pair_1;
    row.kept_pair_2 = entry.kept_pair_2;
    row.kept_pair_3 = entry.kept_pair_3;
    return row;
}

/// After a read (copy false) or a copy: the window's state, the head's list positions and transport marks, the rows
/// and their entries with their articles' figures, the marks and the totals.
void load_offer(OfferWindowState& state, bool copy) {
    ArchiveDesc& archive = *state.archive;
    DBOFRecord& head = archive.record_of<DBOFRecord>();
    if (copy)
        head.flags = OfferFlags::None;
    state.confirmed = has(head.flags.get(), OfferFlags::Confirmed);
    state.transport_by = head.transport_by.get();
    state.global_discount = head.global_discount;
    state.document_type = head.document_type;
    state.proposed_order_type = head.proposed_order_type;

    if (FormView* page = offer_head_form(state)) {
        show(*page, "OFTX"_cc, Int16(position_of("l_tp"_cc, head.document_type)));
        show(*page, "OFOX"_cc, Int16(position_of("l_to"_cc, head.proposed_order_type)));
        show(*page, "OFMX"_cc, Text<2>(state.transport_by == TransportBy::Sender ? "X " : ""));
        show(*page, "OFTD"_cc, Text<2>(state.transport_by == TransportBy::Recipient ? "X " : ""));
        if (copy) {
            // A copy is a new offer: the next internal number as a proposal, its first revision, urgent.
            show(*page, "OFNI"_cc, Int32(next_offer_internal_number()));
            show(*page, "OFRE"_cc, Text<16>(next_revision_code(std::nullopt, RevisionStep::Next, Text<16>{}.size())));
            show(*page, "OFUR"_cc, Stored<YesNo>(YesNo::Yes));
        }
    }
    sum_offer_expenses(state);

    const std::vector<DBRYRow> rows = window_rows<DBRYRow>(archive);
    const int count = std::min(static_cast<int>(rows.size()), offer_rows);
    for (int n = 0; n < offer_rows; ++n) {
        OfferRowEntry& entry = offer_row_entry(state, n);
        if (n >= count) {
            // What an offer shown before left behind.
            clear_entry(entry);
            continue;
        }
        load_entry(entry, rows[static_cast<std::size_t>(n)]);
        (void)recompute_offer_row_entry(state, n);
        if (entry.shown.ryca.is_blank() || entry.shown.ryca[0] == '#')
            continue;
        DBMGRecord article;
        const RecordId id = db::value_or_reported(db::find(article, ArticleKey::by_code, entry.shown.ryca));
        if (id > 0)
            take_offer_article_figures(state, entry, article, id);
    }
    redraw_offer_rows_page(state);
    set_record_window_mark(state.archive, "CONF"_cc, state.confirmed);
    set_record_window_mark(state.archive, "ACTA"_cc, head.state.get() == OfferState::Accepted);
    state.current_row = 0;
    set_offer_actions_field_option(state);
    refresh_offer_detail(state);
}

/// Before a write: the head's type, proposed order type, transport and flags, the totals, and the stored rows from
/// the page and the entries. Figures that cannot be computed are not stored.
ErrorCode collect_offer(OfferWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    take_offer_rows_from_page(state);
    DBOFRecord& head = archive.record_of<DBOFRecord>();
    if (const FormView* page = offer_head_form(state)) {
        head.document_type = chosen_code("l_tp"_cc, shown<Int16>(*page, "OFTX"_cc).get(), state.document_type);
        head.proposed_order_type =
            chosen_code("l_to"_cc, shown<Int16>(*page, "OFOX"_cc).get(), state.proposed_order_type);
    }
    if (state.confirmed)
        head.flags = head.flags.get() | OfferFlags::Confirmed;
    head.transport_by = state.transport_by;

    const ErrorOr<OrderFigures> figures = compute_offer_figures(state);
    if (figures.failed()) {
        (void)show_message_by_code(document_figures_message(figures.error()));
        return ER_CANCELLED;
    }
    head.taxable = figures.value().taxable;
    head.vat = figures.value().vat;
    head.total = figures.value().total;

    const CompanyRules rules = company_rules();
    std::vector<DBRYRow> rows;
    for (OfferRowEntry& entry : state.entries) {
        if (entry.is_blank())
            continue;
        ErrorOr<DBRYRow> row = stored_row_of(rules, entry, head.head.number.get(), static_cast<int>(rows.size()) + 1);
        if (row.failed()) {
            (void)show_message_by_code(row.error());
            return ER_CANCELLED;
        }
        entry.quantity = entry.shown.ryqt;
        rows.push_back(row.value());
    }
    set_window_rows(archive, rows);
    return ok;
}

/// "Revisione": the next revision of the one shown, or with Ctrl a revision below it. A revision that does not fit
/// shows as dashes, for the user to correct.
void revise(OfferWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    const OpenRecordWindow open = open_record_window(archive);
    FormView* head = offer_head_form(state);
    if (!head || !open.dialog)
        return;
    // An offer shown only is taken into edit first; one that another workstation holds is not revised.
    if (archive.window.edit_state == EditState::ReadOnly)
        record_steps::modify_record(open.window, *open.dialog, archive);
    if (archive.window.edit_state != EditState::Editing && archive.window.edit_state != EditState::New)
        return;
    const Text<16> current = shown<Text<16>>(*head, "OFRE"_cc);
    const RevisionStep step = has(WMGetModifiers(), ModifierKeys::Control) ? RevisionStep::Below : RevisionStep::Next;
    // An offer whose revision was emptied starts again from the first.
    const std::optional<std::string_view> from =
        current.is_blank() ? std::nullopt : std::optional<std::string_view>(current.view());
    show(*head, "OFRE"_cc, Text<16>(next_revision_code(from, step, Text<16>{}.size())));
    // The revision is a change of the offer, to be saved as the user's own.
    (void)WMSetModified(*open.dialog, WMGetModified(*open.dialog) | Modified::Form);
    set_record_buttons(open.window, *open.dialog, archive);
}

void install_page_procs(OfferWindowState& state) {
    DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr;
    if (!dialog)
        return;
    WMSetFormFieldProc(*dialog, "FM01"_cc, offer_head_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM02"_cc, offer_rows_field_proc(state));
    // The detail page only shows: nothing typed there needs an answer.
    WMSetFormFieldProc(*dialog, "FM03"_cc, [](FieldCall&) -> ErrorCode { return ok; });
}

/// The offers go by the internal number that the database gives them from the company's counter, and by the
/// progressive number of their type; the rows page holds all of an offer's rows.
class OfferWindows final : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOOF"_cc;
        archive.key_length = 0;
        archive.detail_archive = DBRYRow::archive_code;
        archive.page_forms = {forms::offer_head, forms::offer_rows, forms::offer_row_detail, 0};
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        // The rows are shown first, the current row's detail and the totals on demand.
        if (offsetof(OfferWindowData, most) < data_record.size())
            data_record[offsetof(OfferWindowData, most)] = 1;
        if (offsetof(OfferWindowData, page) < data_record.size())
            data_record[offsetof(OfferWindowData, page)] = 1;
        OfferWindowState& state = offer_state(archive);
        state = OfferWindowState{};
        state.archive = &archive;
        state.today = DTToday();
        DepositTitleTable titles{};
        load_deposit_titles(titles);
        state.deposit_classes = classes_of(titles);
        return ok;
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        OfferWindowState& state = offer_state(archive);
        state.transport_by = TransportBy::None;
        state.global_discount = DiscountText();
        light_buttons(archive);
        show_first_head_page(state);
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        OfferWindowState& state = offer_state(archive);
        load_offer(state, false);
        light_buttons(archive);
        show_first_head_page(state);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        OfferWindowState& state = offer_state(archive);
        // A copy is a new offer: unconfirmed, with the next internal number as a proposal.
        load_offer(state, true);
        light_buttons(archive);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override { return collect_offer(offer_state(archive)); }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        install_page_procs(offer_state(archive));
        return ok;
    }

    ErrorCode reset(ArchiveDesc& archive) override {
        OfferWindowState& state = offer_state(archive);
        state.confirmed = false;
        state.document_type = Text<2>();
        state.proposed_order_type = Text<2>();
        state.transport_by = TransportBy::None;
        state.current_row = 0;
        state.global_discount = DiscountText();
        for (OfferRowEntry& entry : state.entries)
            clear_entry(entry);
        set_record_window_mark(state.archive, "CONF"_cc, false);
        set_record_window_mark(state.archive, "ACTA"_cc, false);
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        OfferWindowState& state = offer_state(archive);
        switch (item) {
            case "PAGE"_cc:
                if (FormView* head = offer_head_form(state); head && value >= 1 && value <= head->page_count())
                    (void)head->set_page(value);
                return ok;
            case "xbut"_cc:
                if (value == 1)
                    revise(state);
                return ok;
            default: return ok;
        }
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan title) override {
        if (const DBOFRecord* head = archive.record_as<DBOFRecord>())
            fill_dated_notes_title(title, head->head.number.get(), head->date);
        return ok;
    }

    ErrorCode edit_started(ArchiveDesc& archive) override {
        light_buttons(archive);
        return ok;
    }
};

} // namespace

OfferWindowState& offer_state(ArchiveDesc& archive) {
    OfferWindowState& state = window_state<OfferWindowState>(archive);
    state.archive = &archive;
    return state;
}

OfferRowEntry& offer_row_entry(OfferWindowState& state, int row) {
    return state.entries.at(static_cast<std::size_t>(std::clamp(row, 0, offer_rows - 1)));
}

FormView* offer_head_form(const OfferWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM01"_cc) : nullptr;
}
FormView* offer_rows_form(const OfferWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM02"_cc) : nullptr;
}
FormView* offer_detail_form(const OfferWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM03"_cc) : nullptr;
}

std::int32_t next_offer_internal_number() { return next_status_number(&SystemStatus::last_offer); }

void sum_offer_expenses(OfferWindowState& state) {
    FormView* head = offer_head_form(state);
    if (!head)
        return;
    const AmountPair total =
        sum_of(company_rules(), {shown<AmountPair>(*head, "OFSI"_cc), shown<AmountPair>(*head, "OFST"_cc),
                                 shown<AmountPair>(*head, "OFSN"_cc), shown<AmountPair>(*head, "OFSV"_cc)});
    show(*head, "OFTS"_cc, total);
    if (FormView* detail = offer_detail_form(state))
        show(*detail, "OFTS"_cc, total);
}

void set_offer_actions_field_option(OfferWindowState& state) {
    FormView* head = offer_head_form(state);
    DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr;
    if (!head || !dialog)
        return;
    // The corrective actions belong to a review that did not pass.
    const bool not_passed = shown<Stored<YesNo>>(*head, "OFE1"_cc).get() == YesNo::No;
    set_field_options(*dialog, "FM01"_cc, "OFAC"_cc, SlotFlags::Protected | SlotFlags::Hatched, !not_passed);
}

void propose_offer_number(FormView& head, int position) {
    const Text<2> code = code_at("l_tp"_cc, position);
    if (code.is_blank())
        return;
    const std::optional<TBTDRecord> type = db::find_coded<TBTDRecord>(DocumentTypeKey::by_code, code);
    if (!type)
        return;
    const bool previous_year = session().fiscal_year == FiscalYear::Previous;
    const std::int32_t last = previous_year ? type->last_number_previous_year.get() : type->last_number.get();
    show(head, "OFNP"_cc, Int32(last + 1));
    show(head, "OFSU"_cc, type->suffix);
}

/// Named by the archive's declaration in resources/orders/offers.res, and called when the orders register.
void register_offers() {
    declare_archive_windows(archive_declaration(declared::archive(DBOFRecord::archive_code)),
                            std::make_shared<OfferWindows>());
}
