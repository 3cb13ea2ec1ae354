// Where the articles' labels join the windows that print them: the window "Etichette" and the stock movement's
// button "Etichette".
#include "app/warehouse/prints/article_label_hooks.h"

#include "app/archives/record_forms.h"
#include "app/archives/record_window_access.h"
#include "app/warehouse/movements/movement_hooks.h"
#include "app/warehouse/movements/movement_state.h"
#include "app/warehouse/prints/article_labels.h"
#include "app/warehouse/prints/label_print.h"
#include "app/warehouse/shop/shop_labels.h"
#include "framework/runtime/fields/field_value.h"

namespace {

/// The rows as the window holds them, with the head it shows.
void print_shown_movement_labels(ArchiveDesc& movements, bool shop_labels) {
    // With Control held the button prints the shop's price labels, one for each row with an article.
    if (shop_labels) {
        std::vector<Text<16>> articles;
        for (int row = 0; row < row_entry_count(movements); ++row)
            articles.push_back(row_entry(movements, row).shown.rmca);
        (void)print_movement_shop_labels(articles);
        return;
    }
    const DBMVRecord* stored = movements.record_as<DBMVRecord>();
    DBMVRecord head = stored != nullptr ? *stored : DBMVRecord{};
    // The head as typed, saved or not, and of the type that the window shows.
    if (DialogObject* dialog = open_record_window(movements).dialog) {
        const RecordDescriptor page = page_image(*dialog, "FM01"_cc);
        if (!page.record.empty())
            FVCopyMatchingFields(page, RecordDescriptor(DBMVRecord::layout().fields, writable_bytes_of(head)));
    }
    head.type = movement_state(movements).type();
    std::vector<MovementLabelRow> rows;
    for (int row = 0; row < row_entry_count(movements); ++row) {
        const MovementRowEntry& entry = row_entry(movements, row);
        rows.push_back({.article = entry.shown.rmca, .quantity = entry.shown.rmqt});
    }
    (void)print_movement_labels(head, rows);
}

} // namespace

void register_article_labels() {
    set_label_print([](const LabelSelection& selection, ByteView conditions) {
        (void)print_article_labels(selection, conditions);
    });
    set_movement_labels(print_shown_movement_labels);
}
