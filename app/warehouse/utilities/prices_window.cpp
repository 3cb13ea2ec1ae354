// The window "Variazione dei Listini": which price to change and how, the articles it concerns, and "Accetta" that
// runs the change. The price lists' window opens it preset for one list.
#include "app/archives/discounts.h"
#include "app/archives/layout_windows.h"
#include "app/archives/tables/table_forms.h"
#include "app/print/print_state.h"
#include "app/print/print_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/price_list_change.h"
#include "app/warehouse/utilities/prices.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/warehouse/price_utilities.h"

#include <algorithm>
#include <any>

namespace {

// The same form item is read by window_shown, which fills it, and by run_price_list_change, which
// takes the range and the prices from it.
constexpr FourCharCode form_item = "FM01"_cc;
constexpr FourCharCode window_code = "VARL"_cc;
// kind_list goes with the control TIPO in the registration; the other two are applied by
// target_changed and variation_changed whenever their control changes.
constexpr int kind_list = 11511, target_list = 11512, variation_list = 11514;

enum RunKind { variation = 1, generation = 2 };
/// The bit of the radio button "Variazione in percentuale"; the other is a fixed price.
constexpr std::uint32_t by_percentage = 1;

/// What the price lists' window hands over as it opens this one.
DialogHandOver<PriceListChangeRequest>& preset_hand_over() {
    // One object serves both sides: the price lists' window puts its request here and set_defaults
    // takes it out while this window opens.
    static DialogHandOver<PriceListChangeRequest> hand_over;
    return hand_over;
}

void set_defaults(DialogObject& dialog) {
    PriceListChangeData& data = dialog.data<PriceListChangeData>();
    data.kind = variation;
    data.target = static_cast<std::uint8_t>(PriceListKind::Numbered);
    data.source = static_cast<std::uint8_t>(PriceListKind::Catalogue);
    data.variation = by_percentage;
    data.recalculate = 1;
    data.rounding = 1;
    // The preset comes after the plain defaults because it overrides just the kind and the source.
    // The target stays on the numbered lists, so the list number it brings belongs to a field that
    // lock_fields leaves open.
    std::optional<PriceListChangeRequest> preset = preset_hand_over().take();
    if (!preset)
        return;
    data.kind = generation;
    data.source = static_cast<std::uint8_t>(preset->reference);
    // The form is filled once it shows.
    print_window_extra(dialog) = *preset;
}

// Any value but 1 counts as a fixed price, here and in every caller, so the locks, the expression
// check and the change itself agree.
bool lists_by_percentage(DialogObject& dialog) { return dialog.data<PriceListChangeData>().variation.get() == 1; }

/// A list number is typed only for the numbered lists; the source only when generating; the expression and its
/// rounding only for a variation by percentage, the fixed price only without.
void lock_fields(DialogObject& dialog) {
    const PriceListChangeData& data = dialog.data<PriceListChangeData>();
    lock_form_field(dialog, "NGOV"_cc, price_list_kind(data.target) != PriceListKind::Numbered);
    // The source number needs both conditions: with a generation from the catalogue it is locked,
    // with a generation from a numbered list it is open, with a variation in place it is locked
    // whatever the source.
    lock_form_field(dialog, "NORI"_cc,
                    data.kind == variation || price_list_kind(data.source) != PriceListKind::Numbered);
    const bool percentage = lists_by_percentage(dialog);
    lock_form_field(dialog, "PRFX"_cc, percentage);
    lock_form_field(dialog, "PEVA"_cc, !percentage);
    lock_form_field(dialog, "ARRO"_cc, !percentage);
}

void target_changed(DialogObject& dialog) {
    WMApplyControlList(dialog, target_list, dialog.data<PriceListChangeData>().target);
    lock_fields(dialog);
}

void variation_changed(DialogObject& dialog) {
    // The list is given 1 or 2, not the raw control value, so a value other than 1 shows as the
    // fixed price, just as lists_by_percentage reads it.
    WMApplyControlList(dialog, variation_list, lists_by_percentage(dialog) ? 1 : 2);
    lock_fields(dialog);
}

void window_shown(DialogObject& dialog) {
    std::any& kept = print_window_extra(dialog);
    // The pointer form of any_cast answers null when nothing was kept, which is the case of a
    // window opened on its own; the form then keeps its own contents.
    if (const auto* preset = std::any_cast<PriceListChangeRequest>(&kept)) {
        if (auto* form = WMGetFormRecord<PriceListChangeRangeForm>(dialog, form_item)) {
            form->ngov = preset->list;
            form->nori = preset->reference_list;
            form->peva = preset->deviation;
            WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
        }
        // The preset is dropped after its last use, since the pointer above looks into it, and
        // even if the form was not found. A second showing would otherwise overwrite what was
        // typed in the meantime.
        kept.reset();
    }
    // Both run with or without a preset, so that lists and locks match the defaults from the start
    // and not just after the first click.
    target_changed(dialog);
    variation_changed(dialog);
}

/// An expression that does not read is refused with the parser's message; one taken from the table of discounts is
/// written out.
ErrorCode change_form_fields(FieldCall& call) {
    // Only the expression is checked here; the other fields, and calls without a positive n, are
    // accepted as they are.
    if (call.n <= 0 || call.code != "PEVA"_cc)
        return ok;
    const PriceListChangeRangeForm* form = call.form<PriceListChangeRangeForm>();
    if (!form)
        return ok;
    return normalise_discount_field(call, "PEVA"_cc, committed(call, form->peva).view());
}

PriceChange change_of(DialogObject& dialog, const PriceListChangeRangeForm& form) {
    const PriceListChangeData& data = dialog.data<PriceListChangeData>();
    // The recalculation is switched off for a numbered list, although its box starts ticked,
    // because no price of the article follows from such a list. Rounding 2 cuts; every other value
    // rounds up.
    return {.generate = data.kind == generation,
            .target = price_list_kind(data.target),
            .source = price_list_kind(data.source),
            .target_list = form.ngov.get(),
            .source_list = form.nori.get(),
            .fixed_price = !lists_by_percentage(dialog),
            .recalculate = data.recalculate.get() != 0 && price_list_kind(data.target) != PriceListKind::Numbered,
            .rounding = data.rounding == 2 ? Rounding::Cut : Rounding::Up,
            .from_code = form.dcod,
            .to_code = form.acod,
            .category = form.cate,
            .product_type = form.tipo,
            .supplier = form.forn,
            .variation = form.peva,
            .step = form.arro,
            .fixed = form.prfx};
}

std::string joined(const std::vector<std::string>& codes) {
    std::string text;
    // At most 40 codes are written, so that a long run still gives a readable message: 41 codes
    // end with ", ...", exactly 40 do not.
    for (std::size_t i = 0; i < codes.size() && i < 40; ++i)
        text += (i == 0 ? "" : ", ") + codes[i];
    if (codes.size() > 40)
        text += ", ...";
    return text;
}

// The messages are independent: a run that failed still names the articles it had refused or found
// locked until then.
void tell_outcome(const PriceChangeOutcome& outcome) {
    if (outcome.failure.failed()) {
        (void)show_message_by_code(msg::price_change_stopped);
        // A dash stands for the last article when the run failed before changing one.
        const std::string last = outcome.last_changed.empty() ? "-" : outcome.last_changed;
        (void)show_message_box(TXFormat(program_text("VLFI"_cc), outcome.changed, last, message_text(outcome.failure)),
                               1, ButtonSet::Error);
    }
    if (!outcome.refused.empty())
        (void)show_message_box(TXFormat(program_text("VLNO"_cc), joined(outcome.refused)), 1, ButtonSet::Information);
    if (!outcome.locked.empty())
        (void)show_message_box(TXFormat(program_text("VLLK"_cc), joined(outcome.locked)), 1, ButtonSet::Information);
}

void run_price_list_change(DialogObject& dialog, ByteView) {
    const auto* form = WMGetFormRecord<PriceListChangeRangeForm>(dialog, form_item);
    if (!form)
        return;
    // The change is copied out of the form once, and the checks and the run below all work on this
    // copy.
    const PriceChange change = change_of(dialog, *form);
    if (const ErrorCode lists = check_price_lists(change); lists.failed()) {
        (void)show_message_by_code(lists);
        return;
    }
    Amount parsed;
    // The expression is parsed in either case, but its failure counts only for a variation by
    // percentage. The parsed amount is not used further: change_prices receives the text.
    if (const ErrorCode expression = parse_discount_expression(change.variation.view(), parsed);
        !change.fixed_price && expression.failed()) {
        (void)show_message_by_code(expression);
        return;
    }
    // From here on every way out has to clear the client state again, as the two below do; the
    // checks that can refuse the input therefore come first.
    if (declare_client_state(window_code).failed())
        return;
    const int articles = db::progress_total(DBMGRecord::archive_code);
    ProgressWindow progress;
    if (!progress.start(program_text("VLPR"_cc), articles)) {
        clear_client_state();
        return;
    }
    // The answer of the callback is what stops the run: once the user has cancelled it is false,
    // and the article just announced is not changed.
    const PriceChangeOutcome outcome = change_prices(company_rules(), change, [&](int read, const Text<16>& code) {
        progress.step(read);
        progress.set_code_text(without_padding(code.view()));
        return !progress.is_cancelled();
    });
    progress.finish(articles);
    // The state is cleared before the outcome is told, so it is not held while the messages are on
    // the screen.
    clear_client_state();
    tell_outcome(outcome);
}

} // namespace

void register_price_utilities() {
    // LIS1 and VRZN react through functions that also apply a control list; TIPO and LIS2 only
    // alter which fields are locked.
    add_print_window({
        .code = window_code,
        .member = members::varl,
        .window = windows::price_list_change,
        .defaults = set_defaults,
        .form_fields = change_form_fields,
        .control_item = "TIPO"_cc,
        .control_list = kind_list,
        .reactions = {{"TIPO"_cc, lock_fields},
                      {"LIS1"_cc, target_changed},
                      {"LIS2"_cc, lock_fields},
                      {"VRZN"_cc, variation_changed}},
        .shown = window_shown,
        .report = run_price_list_change,
    });
    // The opening is passed as a function, so that the request can already be in place when
    // set_defaults looks for it.
    set_price_list_change([](const PriceListChangeRequest& request) -> ErrorCode {
        (void)preset_hand_over().hand(request,
                                      [] { return open_layout_window(members::varl, windows::price_list_change); });
        return ok;
    });
}
