#include "app/sales/printing/parcel_label_hooks.h"

#include "app/sales/documents/document_hooks.h"
#include "app/sales/documents/document_state.h"
#include "app/sales/printing/parcel_labels.h"

namespace {

/// The document as its window shows it. While the window edits it, the window holds its record already.
void print_shown_parcel_labels(ArchiveDesc& documents) {
    const DBDFRecord shown = shown_head(document_state(documents));
    const EditState edit = documents.window.edit_state;
    const bool held_by_window = edit == EditState::Editing || edit == EditState::New;
    (void)print_parcel_labels(shown, held_by_window ? 0 : documents.window.record_id);
}

} // namespace

void register_parcel_labels() { set_document_parcel_labels(print_shown_parcel_labels); }
