// The fiscal documents' archive handler: the pages of the window and their procedures, the rows between the stored
// rows and the window's entries, the marks of the document's state, its buttons and keys, and the answers of the
// dialogs it opens.
#include "resources/sales/document_window.h"

#include "app/archives/archive_registration.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/sales/documents/document_state.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/declared_archives.h"
#include "resources/sales/document_detail.h"
#include "resources/sales/document_head.h"
#include "resources/sales/document_rows.h"

#include <algorithm>

namespace {

void install_page_procs(DocumentWindowState& state) {
    DialogObject* dialog = state.archive ? open_record_window(*state.archive).dialog : nullptr;
    if (!dialog)
        return;
    WMSetFormFieldProc(*dialog, "FM01"_cc, document_head_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM02"_cc, document_rows_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM03"_cc, vat_summary_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM04"_cc, document_detail_field_proc(state));
}

/// The documents go by the internal number that the database gives them from the company's counter; the head, the
/// rows in pages of 100, the VAT summary and the current row's detail are the four pages.
class FiscalDocumentWindows final : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.key_length = 0;
        archive.detail_archive = DBRIRow::archive_code;
        archive.page_row_width = sizeof(DocumentRowsRow);
        archive.page_row_stride = sizeof(DocumentRowEntry);
        archive.page_forms = {forms::document_head, forms::document_rows, forms::document_vat_summary,
                              forms::document_row_detail};
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan) override {
        DocumentWindowState& state = document_state(archive);
        state = DocumentWindowState{};
        state.archive = &archive;
        const OpenRecordWindow open = open_record_window(archive);
        state.window = open.window;
        state.dialog = open.dialog;
        state.lots.resize(static_cast<std::size_t>(std::max(0, document_row_count(archive))));
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        install_page_procs(document_state(archive));
        return ok;
    }

    ErrorCode init_row(ArchiveDesc& archive, ByteSpan row) override {
        DocumentRowEntry* entry = record_at<DocumentRowEntry>(row);
        if (!entry)
            return ok;
        *entry = DocumentRowEntry{};
        const std::ptrdiff_t offset = row.data() - archive.window.page_rows.data();
        if (archive.page_row_stride > 0 && offset >= 0)
            row_lots(document_state(archive), static_cast<int>(offset / archive.page_row_stride)).clear();
        return ok;
    }

    ErrorCode rows_grown(ArchiveDesc& archive, int, int new_count) override {
        DocumentWindowState& state = document_state(archive);
        state.lots.resize(static_cast<std::size_t>(std::max(new_count, document_row_count(archive))));
        return ok;
    }
};

} // namespace

/// Named by the archive's declaration in resources/sales/document_window.res, and called when the sales register.
void register_fiscal_documents() {
    declare_archive_windows(archive_declaration(declared::archive(DBDFRecord::archive_code)),
                            std::make_shared<FiscalDocumentWindows>());
}
