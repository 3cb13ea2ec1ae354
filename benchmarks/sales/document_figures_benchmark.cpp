// What the fiscal documents' window works out after a quantity is committed: the row's amounts, its article's stock
// after the document, and the document's VAT summary and totals. A document of 1,000 rows may take at most twelve
// times as long as one of 100, so that nothing in it grows faster than its rows.
#include "app/archives/row_pages.h"
#include "app/sales/documents/document_state.h"
#include "benchmarks/harness/comparison.h"

#include <string>

namespace {

/// A document window's store of rows without the window: rows of ten articles under three VAT codes.
class Document {
public:
    explicit Document(int rows) : rows_(rows) {
        archive_.code = DBDFRecord::archive_code;
        archive_.page_row_width = sizeof(DocumentRowsRow);
        archive_.page_row_stride = sizeof(DocumentRowEntry);
        archive_.flags = ArchiveFlags::PagedRows;
        archive_.record_of<DBDFRecord>().causal = Text<4>("VE");
        DocumentWindowState& state = document_state(archive_);
        TBTDRecord type{};
        type.kind = DocumentKind::Invoice;
        state.type = type;
        state.movement = DocumentMovement::Unload;
        (void)ensure_document_rows(state, rows);
        constexpr const char* codes[] = {"22", "10", "4"};
        constexpr int rates[] = {22, 10, 4};
        for (int n = 0; n < rows; ++n) {
            DocumentRowEntry& entry = document_row(archive_, n);
            entry.shown.rica = Text<16>("ART" + std::to_string(n % 10));
            entry.shown.riqt = Quantity::from_units(n % 7 + 1, 0);
            entry.shown.ripu = {{}, Amount::from_units(1250 + n, 2)};
            entry.shown.risc = DiscountText("10+5");
            entry.shown.rici = Text<4>(codes[n % 3]);
            entry.vat_rate = Percent::from_units(rates[n % 3], 0);
            entry.article_id = n % 10 + 1;
            entry.stock = Quantity::from_units(5000, 0);
            entry.flags = DocumentRowFlags::InUse | DocumentRowFlags::HasVatCode;
            (void)compute_entry_amounts(state, entry);
        }
    }

    /// A new quantity in the middle row, and what follows from it.
    void commit_quantity(int quantity) {
        DocumentWindowState& state = document_state(archive_);
        const int row = rows_ / 2;
        DocumentRowEntry& entry = document_row(archive_, row);
        entry.shown.riqt = Quantity::from_units(quantity, 0);
        (void)compute_entry_amounts(state, entry);
        refresh_row_figures(state, row);
        (void)refresh_doc_totals(state);
    }

private:
    ArchiveDesc archive_;
    int rows_;
};

Comparison::Side committing(int rows) {
    return [rows](benchmark::State& state) {
        Document document(rows);
        int quantity = 1;
        for (auto _ : state)
            document.commit_quantity(quantity++ % 9 + 1);
    };
}

const Comparison quantity_committed("sales.quantity_committed in 1,000 rows against 100", 12.0, committing(1000),
                                    committing(100));

} // namespace
