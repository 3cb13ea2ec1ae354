#include "app/shell/messages.h"

#include "app/shell/dictionary.h"
#include "database/errors.h"
#include "framework/platform/system_dialogs.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/system.h"

#include <array>
#include <vector>

namespace {

struct Button {
    std::string_view caption;
    int result;
};

struct ButtonGroup {
    std::vector<Button> buttons;
    platform::AlertIcon icon = platform::AlertIcon::Question;
};

ButtonGroup group_of(ButtonSet set) {
    using enum ButtonSet;
    using platform::AlertIcon;
    switch (set) {
        case Confirm: return {{{"Continua", 0}, {"Annulla", 1}}};
        case Error: return {{{"Correggi", 0}}, AlertIcon::Stop};
        case Warning: return {{{"Prosegui", 0}, {"Correggi", 1}}, AlertIcon::Warning};
        case FiscalYear: return {{{"Precedente", 3}, {"Corrente", 2}}};
        case NoYes: return {{{"No", 1}, {"S\xEC", 0}}};
        case Continue: return {{{"Continua", 0}}, AlertIcon::Information};
        case Cancel: return {{{"Annulla", 0}}, AlertIcon::Information};
        case Generate: return {{{"Generare", 2}, {"Nessuna", 1}}};
        case GeneratePay: return {{{"Generare", 2}, {"Pagare", 3}, {"Nessuna", 1}}};
        case GenerateMove: return {{{"Generare", 2}, {"Movimentare", 3}, {"Nessuna", 1}}};
    }
    return {{{"Continua", 0}}};
}

} // namespace

int show_message_box(std::string_view text, int beeps, ButtonSet set) {
    const ButtonGroup group = group_of(set);
    platform::AlertRequest request{.text = std::string(text), .icon = group.icon};
    for (const Button& button : group.buttons)
        request.buttons.push_back(button.caption);
    // Escape takes the button that changes nothing: the last of a set, or its only one.
    request.escape_button = group.buttons.size() - 1;
    for (int beep = 0; beep < beeps; ++beep)
        SHBeep();
    const platform::AlertBox box(request);
    wait_for_system(SystemWait::Dialog, [&] { return box.answer().has_value(); });
    return group.buttons[*box.answer()].result;
}

std::string message_text(ErrorCode code) {
    const int number = code.value() == -5 ? 2007 : -code.value();
    const DataDictionary& dictionary = data_dictionary();
    std::string text;
    const bool found = number <= 4000
                           ? number > 2000 && TXListRefGetText(dictionary.errors, number - 2000, text).succeeded()
                           : TXListRefGetText(dictionary.warnings, number - 4000, text).succeeded();
    if (found && !text.empty())
        return text;
    return TXFormat("%s %d", program_text("UNKN"_cc), code.value());
}

int show_message_by_code(ErrorCode code) {
    const std::string text = message_text(code);
    if (!is_warning(code)) {
        (void)show_message_box(text, 1, ButtonSet::Error);
        return 1;
    }
    return show_message_box(text, 1, ButtonSet::Warning) != 0 ? 1 : -1;
}

int is_ok_or_warning(ErrorCode code) { return code.value() >= 0 || is_warning(code) ? 0 : -1; }

int confirm_by_code(ErrorCode code) { return show_message_box(message_text(code), 1, ButtonSet::Confirm); }
