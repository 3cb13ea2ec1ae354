/*
 * Turns trees of MenuEntry into Qt menus for the frame's bar and for pop-ups. Building makes only
 * the structure, and a second pass writes texts and states into it, so a bar whose structure still
 * fits is updated without being rebuilt. A choice in the bar is posted as an input event, while a
 * pop-up stores it for its owner to ask for.
 */
#include "framework/platform/menus.h"

#include "framework/platform/desk/frame.h"
#include "framework/platform/desk/input_translation.h"
#include "framework/platform/graphics/qt_types.h"
#include "framework/platform/qt_text.h"

#include <QApplication>
#include <QMenuBar>
#include <algorithm>

namespace platform {
namespace {

using Entries = std::vector<MenuEntry>;
using OnChoice = std::function<void(int command)>;

bool is_separator(const MenuEntry& entry) { return entry.text.empty() && !entry.is_menu; }

// Compares commands, separators, nesting and the number of entries, but not texts or states, which
// set_states can change in place.
bool has_shape(const QWidget& menu, const Entries& entries) {
    return std::ranges::equal(menu.actions(), entries, [](const QAction* action, const MenuEntry& entry) {
        if (action->data() != entry.command || action->isSeparator() != is_separator(entry))
            return false;
        return action->menu() ? entry.is_menu && has_shape(*action->menu(), entry.entries) : !entry.is_menu;
    });
}

// The parent owns what is made here. The actions have no text until set_states runs.
void build(QWidget& parent, const Entries& entries, const OnChoice& on_choice) {
    for (const MenuEntry& entry : entries) {
        QAction* action = nullptr;
        if (entry.is_menu) {
            auto* menu = new QMenu(&parent);
            build(*menu, entry.entries, on_choice);
            action = menu->menuAction();
        } else {
            action = new QAction(&parent);
            action->setSeparator(is_separator(entry));
            QObject::connect(action, &QAction::triggered, [action, on_choice, command = entry.command] {
                // Qt has flipped the mark, which is the program's to change.
                action->setChecked(action->isCheckable());
                on_choice(command);
            });
        }
        action->setData(entry.command);
        parent.addAction(action);
    }
}

// Walks actions and entries in step without checking for the end, so the menu must already have
// the shape of the entries.
void set_states(QWidget& menu, const Entries& entries) {
    auto entry = entries.begin();
    for (QAction* action : menu.actions()) {
        action->setText(to_qt_text(entry->text));
        action->setEnabled(entry->enabled);
        // Checkable only while marked: the handler in build reads this back to restore the mark
        // after a click.
        action->setCheckable(entry->checked);
        action->setChecked(entry->checked);
        if (action->menu())
            set_states(*action->menu(), entry->entries);
        ++entry;
    }
}

/// The bar keeps whether it offers any menu: a disabled bar disables the actions of its menus in turn, so they
/// cannot tell.
constexpr const char* offers_menus = "offers_menus";

// Each top-level entry must be a menu, as its aboutToShow signal is connected below. Deleting a
// menu also takes its action off the bar.
void rebuild(QMenuBar& bar, const Entries& menus) {
    for (QAction* action : bar.actions())
        delete action->menu();
    build(bar, menus, [](int command) { post_input(EventKind::MenuCommand, WindowId::None, command); });
    for (QAction* action : bar.actions())
        QObject::connect(action->menu(), &QMenu::aboutToShow, [] { post_input(EventKind::MenuOpening); });
}

} // namespace

void set_menu_bar(const Entries& menus) {
    if (!frame())
        return;
    QMenuBar& bar = *frame()->menuBar();
    if (!has_shape(bar, menus))
        rebuild(bar, menus);
    set_states(bar, menus);
    // With no menus at all this is false, and the bar is disabled.
    bar.setProperty(offers_menus, std::ranges::any_of(menus, [](const MenuEntry& entry) { return entry.enabled; }));
    update_menu_bar_access();
}

void update_menu_bar_access() {
    Frame* const shown = frame();
    if (!shown)
        return;
    QMenuBar& bar = *shown->menuBar();
    const QVariant offered = bar.property(offers_menus);
    // Before the first set_menu_bar the property is invalid, which counts as offering menus.
    bar.setEnabled((!offered.isValid() || offered.toBool()) && !shown->desk().is_modal_active());
}

bool menu_is_open() { return QApplication::activePopupWidget() != nullptr; }

struct PopUpMenu::Widget {
    QMenu menu{frame()};
    int choice = 0;
};

PopUpMenu::PopUpMenu(const Entries& entries, Point on_screen, int minimum_width, int current)
    : widget_(std::make_unique<Widget>()) {
    QMenu& menu = widget_->menu;
    // The handler holds `this`, so the object must stay where it was constructed.
    build(menu, entries, [this](int command) { widget_->choice = command; });
    set_states(menu, entries);
    menu.setMinimumWidth(minimum_width);
    // Returns at once; the choice arrives later, through the handler.
    menu.popup(to_qt(on_screen));
    for (QAction* action : menu.actions())
        if (action->data() == current && action->isEnabled() && !action->isSeparator())
            menu.setActiveAction(action);
}

PopUpMenu::~PopUpMenu() = default;
bool PopUpMenu::is_open() const { return widget_->menu.isVisible(); }
int PopUpMenu::choice() const { return widget_->choice; }

} // namespace platform
