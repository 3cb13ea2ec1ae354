/*
 * Keeps the callables that other code installs for the discount-class window, together in one part
 * of the program registry, and helps a chosen code into its row. Setters go through `to_fill`,
 * getters through `installed`, and a getter's result may be empty. After a choice,
 * `go_to_row_code` must place the caret before `type_chosen_alternative` types there.
 */
#include "app/warehouse/discounts/class_hooks.h"

#include "framework/runtime/program_registry.h"

#include <algorithm>
#include <utility>

namespace {

struct InstalledClassHooks {
    DiscountClassExport inventory_report;
    DiscountClassExport product_master;
    AlternativeCodesChoice alternative_codes;
};

InstalledClassHooks& installed() { return program_registry().part<InstalledClassHooks>(); }
InstalledClassHooks& to_fill(std::string_view what) { return program_registry().to_fill<InstalledClassHooks>(what); }

} // namespace

void set_inventory_report_export(DiscountClassExport export_file) {
    to_fill("the discount classes' inventory report").inventory_report = std::move(export_file);
}
const DiscountClassExport& inventory_report_export() { return installed().inventory_report; }

void set_product_master_export(DiscountClassExport export_file) {
    to_fill("the discount classes' product master").product_master = std::move(export_file);
}
const DiscountClassExport& product_master_export() { return installed().product_master; }

void set_alternative_codes_choice(AlternativeCodesChoice choice) {
    to_fill("the choice among alternative codes").alternative_codes = std::move(choice);
}
const AlternativeCodesChoice& alternative_codes_choice() { return installed().alternative_codes; }

std::shared_ptr<ChosenAlternative> offer_alternative_codes(ArchiveDesc& opener, const Text<16>& typed) {
    const AlternativeCodesChoice& choice = alternative_codes_choice();
    if (!choice)
        return nullptr;
    // Shared with the choice, which fills it in later; if no window opens, it is dropped and the
    // caller gets null.
    auto chosen = std::make_shared<ChosenAlternative>();
    return choice(opener, typed, chosen) ? chosen : nullptr;
}

bool go_to_row_code(FormView& rows, int row_fields, int code_field) {
    // Fields run on from row to row. With 5 to a row and the caret in field 14, 13 / 5 gives row
    // 2; `max` turns a current field of 0 into the first row.
    const int row = std::max(FMCurrentField(rows) - 1, 0) / row_fields;
    return FMGotoField(rows, false, row * row_fields + code_field - 1).succeeded();
}

void type_chosen_alternative(FormView& rows, const ChosenAlternative& chosen) {
    (void)FMTypeText(rows, chosen.code.trimmed());
    (void)FMHandleKey(rows, '\t');
}
