// The print engine's start and end: what it needs of the dictionary and the session, and what it offers the windows.
#include "app/print/label_barcodes.h"
#include "app/print/preview_window.h"
#include "app/print/print_devices.h"
#include "app/print/print_registration.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "app/shell/session_area.h"
#include "framework/runtime/error_report.h"

namespace {

/// The dictionary's pictures, which layouts name; users' print modules chain theirs in front of it.
SDTree& layout_pictures() {
    static SDTree tree;
    return tree;
}

void open_layout_pictures() {
    SDTree& tree = layout_pictures();
    if (SDOpenRoot(tree).failed() || SDLoadFromResFile(tree, data_dictionary().file).failed())
        SDCloseRoot(tree); // a layout's pictures are then not drawn; its texts and fields still are
}

int amount_decimals(int currency) {
    return company_rules().decimals(currency == 2 ? AccountCurrency::Euro : AccountCurrency::Lire);
}

/// The text of a choice's entry, from 1; empty for an entry the list does not have.
std::string list_entry(FourCharCode list, std::int32_t entry) {
    const std::vector<std::string> entries = popup_list_entries(list);
    if (entry < 1 || static_cast<std::size_t>(entry) > entries.size())
        return {};
    return entries[static_cast<std::size_t>(entry) - 1];
}

void build_port_lists() {
    std::vector<std::string> names;
    build_port_list(names, printer_ports_list, false);
    build_port_list(names, serial_ports_list, true);
}

} // namespace

void register_print_engine() {
    open_layout_pictures();
    install_label_barcodes(SDIsOpen(layout_pictures()) ? &layout_pictures() : nullptr);
    PMSetItemTextServices({.amount_decimals = amount_decimals, .list_entry = list_entry});
    load_print_devices();
    build_port_lists();
    register_print_front();
    register_preview_commands();
}

void release_print_engine() {
    save_page_setups();
    free_print_devices();
    if (SDIsOpen(layout_pictures()))
        SDCloseRoot(layout_pictures());
}
