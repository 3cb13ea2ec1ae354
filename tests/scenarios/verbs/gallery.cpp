// A made-up program that shows the window with every kind of item, to try the item verbs on.
#include "tests/framework/ui/dialogs/resources/gallery.h"

#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/scenario.h"
#include "tests/framework/ui/dialogs/resources/resources.h"

namespace {

// Both the row count of LIST and the number INDI is set to, so a selected row's number can be
// passed on to INDI unchanged.
constexpr int customer_count = 250;

ListAnswer customer_row(ListCall& call) {
    static constexpr std::string_view names[] = {"Ferramenta Alfa Srl", "Bianchi & Figli Snc", "Cartoleria del Corso",
                                                 "Edilnord Spa"};
    if (call.selector == ListSelector::Header)
        call.text = "Ragione sociale";
    // Rows count from 1, hence the subtraction; the four names repeat down the list, so row 5
    // gives (5 - 1) % 4 = 0, the first name again.
    if (call.selector == ListSelector::Row)
        call.text = names[(call.row - 1) % std::size(names)];
    // Any other selector gets the same answer, with the call's text left as it came.
    return ListAnswer::DrawText;
}

ErrorCode gallery_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    auto& data = dialog.data<GallData>();
    if (event.operation == WLayout) {
        data.sort = data.zone = 1;
        data.qual = mask_of(1);
        data.list.row_count = customer_count;
        WMSetListRowProc(dialog, "LIST"_cc, customer_row);
    }
    if (event.operation == WSet)
        Item(dialog, "INDI"_cc).set(customer_count);
    // Choice 1 in SORT disables ZONE, and every other choice enables it.
    if (event.changed("SORT"_cc))
        Item(dialog, "ZONE"_cc).enable(data.sort != 1);
    // A change in LIST carries its selected row to NSEL as text and to INDI as a selection; xbut
    // shows only while the event's `a` is zero.
    if (event.changed("LIST"_cc)) {
        Item(dialog, "NSEL"_cc).set(std::to_string(data.list.selected_row));
        Item(dialog, "INDI"_cc).select(data.list.selected_row);
        Item(dialog, "xbut"_cc).show(!event.a);
    }
    if (event.changed("buts"_cc))
        dialog.request_close();
    return ok;
}

const Verb start("start gallery", "", [](Workstation& station, const Words&) {
    register_dialogs_resources();
    ProcedureTable procedures;
    procedures.add_window_proc(0, "demo_window_proc", gallery_proc);
    station.start(dialog_main_proc(procedures));
    // Sent once the program has been started with the procedure table that holds gallery_proc.
    station.driver().call([] { SHMemberSend(members::gall, MemberMessage::Open, OpenFlags::ByNumber, windows::gall); });
});

} // namespace
