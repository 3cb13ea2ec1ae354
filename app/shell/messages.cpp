/*
 * Shows a text or a message code in a box with a chosen set of buttons and turns the button
 * pressed into a result number. The set becomes a ButtonGroup, which prepare_box stores in the
 * dialog's state; message_box_proc reads it there to translate a click or a key into the dialog's
 * result. The modal box dispatches events until that result is no longer negative, while the
 * modeless one goes back to its caller and is asked through result(). Codes get their text from
 * the error and warning lists of the data dictionary before a box is opened.
 */
#include "app/shell/messages.h"

#include "app/shell/dictionary.h"
#include "app/shell/member_window.h"
#include "app/shell/status_window.h"
#include "database/errors.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/text_tools.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/members/members.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/system.h"
#include "resources/ledger/journal.h"
#include "resources/shell/field_checks.h"
#include "resources/shell/message_box.h"

#include <array>

namespace {

enum class BoxIcon { Error, Warning, Question, Information };

// Button numbers count from 1 and results is indexed from 0, so button n gives results[n - 1].
// Results must not be negative, because a negative dialog result means that no button has been
// pressed yet.
struct ButtonGroup {
    FourCharCode item;
    std::array<int, 3> results; ///< of the buttons from the left
    int count;
    int escape; ///< the button, from 1, that Esc takes: the one that changes nothing
    BoxIcon icon;
};

// The order of the results must follow the order of the buttons in the dialog item. For NoYes,
// button 1 gives 1 and button 2 gives 0, and Esc takes button 1, so it answers 1. A value outside
// the enumeration falls through to a single button that gives 0.
ButtonGroup group_of(ButtonSet set) {
    using enum ButtonSet;
    constexpr BoxIcon Question = BoxIcon::Question;
    switch (set) {
        case Confirm: return {"butt"_cc, {0, 1}, 2, 2, Question};
        case Error: return {"fmbt"_cc, {0}, 1, 1, BoxIcon::Error};
        case Warning: return {"fmwa"_cc, {0, 1}, 2, 2, BoxIcon::Warning};
        case FiscalYear: return {"eser"_cc, {3, 2}, 2, 2, Question};
        case NoYes: return {"nosi"_cc, {1, 0}, 2, 1, Question};
        // A box with a single button asks nothing: it informs.
        case Continue: return {"cont"_cc, {0}, 1, 1, BoxIcon::Information};
        case Cancel: return {"annu"_cc, {0}, 1, 1, BoxIcon::Information};
        case Generate: return {"pnpe"_cc, {2, 1}, 2, 2, Question};
        case GeneratePay: return {"pnp2"_cc, {2, 3, 1}, 3, 3, Question};
        case GenerateMove: return {"pnce"_cc, {2, 3, 1}, 3, 3, Question};
        case Information: return {"cont"_cc, {0}, 1, 1, BoxIcon::Information};
        case WarningToCorrect: return {"fmwc"_cc, {0, 1}, 2, 2, BoxIcon::Warning};
    }
    return {"cont"_cc, {0}, 1, 1, Question};
}

FourCharCode icon_item(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Error: return "IERR"_cc;
        case BoxIcon::Warning: return "IWRN"_cc;
        case BoxIcon::Question: return "IASK"_cc;
        case BoxIcon::Information: return "IINF"_cc;
    }
    return "IASK"_cc;
}

/// The button of the group whose caption begins with the letter, from 1; 0 for none.
int button_of_letter(DialogObject& dialog, FourCharCode group, char letter) {
    const DialogItem* item = dialog.find(group);
    if (!item || letter == 0)
        return 0;
    // The first match wins, so two captions with the same initial leave the second one without a
    // letter key. Case is ignored.
    for (const ItemPart& part : item->kind->read().parts)
        if (!part.caption.empty() && TXToUpper(part.caption.front()) == TXToUpper(letter))
            return part.number;
    return 0;
}

} // namespace

// A carriage return with a line feed after it counts as one break: "a\r\nb" becomes "a\nb", and
// "a\r\rb" keeps its empty line. A line feed on its own passes unchanged.
std::string box_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r') {
            shown += '\n';
            if (at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
        } else {
            shown += text[at];
        }
    }
    return shown;
}

int press_box_key(DialogObject& dialog, FourCharCode group, int escape, std::int32_t key) {
    // Esc is tested before the modifiers, so it works whichever of them are held. A letter counts
    // only alone or with Shift; other combinations press nothing.
    const char character = key_character(key);
    if (character == '\x1b')
        return escape;
    if ((key_modifiers(key) & ~Modifiers::Shift) != Modifiers::None)
        return 0;
    return button_of_letter(dialog, group, character);
}

namespace {

struct MessageBoxState {
    ButtonGroup group{};
};

ErrorCode message_box_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    const ButtonGroup& group = dialog.state<MessageBoxState>().group;
    // The state starts with an empty group, and events can arrive before prepare_box has filled
    // it; until then there is no button to press.
    if (group.count == 0)
        return ok;
    int button = 0;
    if (event.changed(group.item))
        button = event.b.integer();
    else if (event.operation == WKey)
        button = press_box_key(dialog, group.item, group.escape, event.b.integer());
    // Zero stands for no button, and the upper bound keeps the index inside the results this group
    // really has.
    if (button >= 1 && button <= group.count)
        WMSetDialogResult(dialog, group.results[button - 1]);
    return ok;
}

} // namespace

namespace {

/// Fills a box that has just opened, and gives it the size of its text.
DialogObject* prepare_box(const MemberWindow& box, std::string_view text, const ButtonGroup& group) {
    DialogObject* dialog = box.dialog();
    if (!dialog)
        return nullptr;
    // The group goes in first, since message_box_proc ignores every event until it is there.
    dialog->state<MessageBoxState>().group = group;
    for (const BoxIcon icon : {BoxIcon::Error, BoxIcon::Warning, BoxIcon::Question, BoxIcon::Information})
        Item(*dialog, icon_item(icon)).show(icon == group.icon);
    Item(*dialog, "MESG"_cc).set(box_text(text));
    Item(*dialog, group.item).show();
    // The size depends on the text and on the buttons shown, so the fitting comes after both, and
    // the centring after the fitting.
    WMRefitDialog(*dialog);
    box.center();
    // Marks the box as unanswered; the loop in run_message_box would end at once on a result of 0
    // or more.
    WMSetDialogResult(*dialog, -1);
    return dialog;
}

} // namespace

int run_message_box(std::string_view text, ButtonSet set) {
    const ButtonGroup group = group_of(set);
    const MemberWindow box(members::alrt, windows::alrt);
    DialogObject* dialog = prepare_box(box, text, group);
    // A box that could not be opened gives -1, which is no button's result. Callers that compare
    // with 0 therefore take it as a refusal to go on.
    if (!dialog)
        return -1;
    // Shared ownership keeps the dialog alive after its window has closed, because both the loop's
    // condition and the result are read from it afterwards.
    const std::shared_ptr<DialogObject> kept = dialog->shared_from_this();
    SHDropTypedAhead();
    SHDispatchUntil([&] { return kept->closed || WMGetDialogResult(*kept) >= 0; });
    const int result = WMGetDialogResult(*kept);
    // Escape is the answer of a box that went without one, as when the program quits.
    return result >= 0 ? result : group.results[group.escape - 1];
}

ModelessMessageBox::ModelessMessageBox(std::string_view text, ButtonSet set)
    : window_(std::make_unique<MemberWindow>(members::alrm, windows::alrm)) {
    (void)prepare_box(*window_, text, group_of(set));
    // It is seen before the caller goes on.
    for (int pass = 0; pass < 4; ++pass)
        SHFlushEvents(EventKinds::Paint | EventKinds::Activation);
}

// Defined here because the header only declares MemberWindow, and unique_ptr needs the complete
// type to delete it.
ModelessMessageBox::~ModelessMessageBox() = default;

int ModelessMessageBox::result() const {
    const DialogObject* dialog = window_->dialog();
    // A box that never opened or has been closed reads as unanswered, so an answer has to be
    // fetched while the box is still open.
    return dialog && !dialog->closed ? WMGetDialogResult(*dialog) : -1;
}

int show_message_box(std::string_view text, int beeps, ButtonSet set) {
    // The first beep comes before the window and the menus change, the rest after: with beeps at
    // 3, one sounds here and two in the loop. The two guard objects last until the box has been
    // answered.
    if (beeps > 0)
        SHBeep();
    const StatusWindowHidden hidden;
    const MenusDisabled menus;
    for (int beep = 1; beep < beeps; ++beep)
        SHBeep();
    return run_message_box(text, set);
}

// Codes are negative and their size picks the list: -2007 is entry 7 of the errors, -4012 entry 12
// of the warnings. Codes from -2000 upwards, success included, have no text here.
std::string program_message_text(ErrorCode code) {
    const int number = -code.value();
    const DataDictionary& dictionary = data_dictionary();
    std::string text;
    const bool found = number <= 4000
                           ? number > 2000 && TXListRefGetText(dictionary.errors, number - 2000, text).succeeded()
                           : TXListRefGetText(dictionary.warnings, number - 4000, text).succeeded();
    return found ? text : std::string();
}

std::string message_text(ErrorCode code) {
    // A message box says of -5 what the program says when memory runs out.
    if (std::string text = program_message_text(code == -5 ? ErrorCode(-2007) : code); !text.empty())
        return text;
    return TXFormat("%s %d", program_text("UNKN"_cc), code.value());
}

namespace {

/// A VAT number or tax code that does not check is rarely right, and a sales document's number that another
/// customer's invoice holds is kept only by choosing to: Return goes back to correct them.
bool corrects_by_default(ErrorCode code) {
    return code == msg::vat_number_wrong || code == msg::fiscal_code_wrong || code == msg::document_number_in_use;
}

} // namespace

// An error offers no choice, so its box's result is dropped. For a warning only result 0,
// "Prosegui", gives -1; Esc, "Correggi" and a box that could not open all give 1.
int show_message_by_code(ErrorCode code) {
    const std::string text = message_text(code);
    if (!is_warning(code)) {
        (void)show_message_box(text, 1, ButtonSet::Error);
        return 1;
    }
    const ButtonSet buttons = corrects_by_default(code) ? ButtonSet::WarningToCorrect : ButtonSet::Warning;
    return show_message_box(text, 1, buttons) != 0 ? 1 : -1;
}

// The texts are joined with an empty line between them, and the single answer holds for all of
// them.
int show_warnings(std::span<const ErrorCode> warnings) {
    std::string text;
    for (const ErrorCode warning : warnings)
        text += (text.empty() ? "" : "\n\n") + message_text(warning);
    return show_message_box(text, 1, ButtonSet::Warning) != 0 ? 1 : -1;
}

int is_ok_or_warning(ErrorCode code) { return code.value() >= 0 || is_warning(code) ? 0 : -1; }

int confirm_by_code(ErrorCode code) { return show_message_box(message_text(code), 1, ButtonSet::Confirm); }

void add_message_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(81, "message_box_proc", message_box_proc);
}
