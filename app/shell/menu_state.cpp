#include "app/shell/dictionary.h"
#include "app/shell/menus.h"
#include "app/shell/repairs/repairs.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "app/shell/status_window.h"
#include "database/qrm.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/shell.h"

namespace {

void apply_state(MenuBar& bar, MenuState state) {
    using enum MenuControl;
    if (state == MenuState::Closed) {
        MNEnableMenus(bar, false, {AllMenus, On, "ARCH"_cc, "COMP"_cc, "HELP"_cc, "MANU"_cc, "CREA"_cc});
        MNEnableItems(bar, false,
                      {"ARCH"_cc, "MANU"_cc, On, "APRI"_cc, "PGST"_cc, "APST"_cc, "QUIT"_cc, "XPRO"_cc, "ETKF"_cc,
                       "EXPA"_cc, "XOPL"_cc, "CRAR"_cc, "NUAR"_cc});
    } else {
        MNEnableMenus(bar, true, {AllMenus});
        MNEnableItems(bar, true, {"ARCH"_cc, "MANU"_cc, "COMP"_cc, "AMMI"_cc, "CREA"_cc});
    }
}

} // namespace

void refresh_menu_texts() {
    MenuBar* bar = shell_globals().menu_bar.get();
    if (!bar)
        return;
    const bool open = shell_state().menu_state == MenuState::Open;
    (void)MNSetItemText(*bar, "APRI"_cc, program_text(open ? "CHPD"_cc : "APPD"_cc));
    if (open) {
        const bool two_years = has_two_fiscal_years();
        (void)MNSetItemText(*bar, "XXES"_cc, program_text(two_years ? "CHPR"_cc : "PNES"_cc));
        MNEnableItems(*bar, session().fiscal_year == FiscalYear::Current, {"XXES"_cc});
        MNEnableItems(*bar, two_years, {"CAMB"_cc});
        (void)MNSetItemText(*bar, "SWPU"_cc,
                            program_text(QRMNeedsUserName() == UserNames::NotNeeded ? "ATPU"_cc : "DIPU"_cc));
        // The lots' archives serve only a company that keeps lots in its loads or unloads.
        MNEnableItems(*bar, session().status.lot_managed_in.get() != LotMovementFlags::None, {"DBLO"_cc, "DBML"_cc});
    }
    // The supplier's site is offered under its own address.
    if (const std::string site = supplier_web_site(); !site.empty())
        (void)MNSetItemText(*bar, "HTTP"_cc, site);
    // Adding a company needs an open database.
    MNEnableItems(*bar, open, {"AGAZ"_cc});
}

void set_menu_state(MenuState state) {
    ShellState& shell = shell_state();
    if (shell.menu_state == state)
        return;
    shell.menu_state = state;
    if (MenuBar* bar = shell_globals().menu_bar.get())
        apply_state(*bar, state);
    refresh_menu_texts();
    update_main_status_window();
}

void refresh_menus() {
    MenuBar* bar = shell_globals().menu_bar.get();
    if (!bar)
        return;
    const ShellState& shell = shell_state();
    build_main_menus(*bar, {.modules = shell.modules,
                            .customer_edition = shell.customer_edition,
                            .maintenance = shell.maintenance,
                            .edi_orders = shell.edi_orders});
    SHRebuildAccelerators();
    MNInstallMenuBar(*bar);
    apply_state(*bar, shell.menu_state == MenuState::Open ? MenuState::Open : MenuState::Closed);
    refresh_menu_texts();
}
