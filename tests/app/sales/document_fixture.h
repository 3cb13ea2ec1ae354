// A fiscal document window's descriptor and state, without the window: its store of rows in pages of 100, articles
// stored as the tests need them, and the sums of the rows as the window would show them.
#pragma once

#include "app/archives/business_tables.h"
#include "app/archives/sub_dialogs.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/rules/amounts.h"
#include "records/tables/tbai.h"
#include "tests/app/sales/document_archive.h"
#include "tests/app/support/first_start.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <string>
#include <string_view>

inline DBMGRecord article(std::string_view code, std::string_view price = "0",
                          ArticleType type = ArticleType::Standard) {
    DBMGRecord made{};
    made.code = Text<16>(code);
    made.description = Text<40>(std::string("Articolo ") + std::string(code));
    made.unit = Text<4>("PZ");
    made.vat_code = Text<4>("22");
    made.sale_price = euros(price);
    made.type = type;
    made.has_lots = YesNo::No;
    return made;
}

class DocumentStore : public EmptyArchiveProgram {
protected:
    DocumentStore() {
        driver.call([this] {
            ASSERT_TRUE(open_document_rows(archive));
            TBAIRecord vat{};
            vat.code = Text<4>("22");
            vat.description = Text<40>("Aliquota ordinaria");
            vat.rate = Percent::from_units(22, 0);
            if (get_vat_rate(vat.code).is_zero()) {
                ASSERT_OK(db::append(vat));
            }
        });
    }

    DocumentWindowState& state() { return document_state(archive); }
    DocumentRowEntry& entry(int row) { return document_row(archive, row); }
    DBDFRecord& head() { return archive.record_of<DBDFRecord>(); }

    void add(const DBMGRecord& made) {
        driver.call([&] { ASSERT_OK(db::append(made)); });
    }
    void set_status(const std::function<void(SystemStatus&)>& change) {
        driver.call([&] {
            SystemStatus& status = session().status;
            ASSERT_OK(QRMUpdate_Local_Systatus(status));
            change(status);
            ASSERT_OK(QRMWrite_Systatus(status));
        });
    }
    /// Lots are kept in unloads from `since`, and the document unloads on `since`.
    void keep_unload_lots(DayNumber since) {
        set_status([since](SystemStatus& status) {
            status.lot_managed_in = LotMovementFlags::Unload;
            status.lot_unloads_since = since;
        });
        driver.call([&] {
            state().movement = DocumentMovement::Unload;
            head().date = since;
        });
    }
    /// Rows with these codes from row 0, each an article row in use.
    void type_codes(const std::vector<std::string>& codes) {
        for (std::size_t n = 0; n < codes.size(); ++n) {
            DocumentRowEntry& typed = entry(static_cast<int>(n));
            typed.shown.rica = Text<16>(codes[n]);
            typed.flags = DocumentRowFlags::InUse;
        }
    }
    std::vector<std::string> codes(int from, int to) {
        std::vector<std::string> found;
        for (int row = from; row < to; ++row)
            found.push_back(text_of(entry(row).shown.rica));
        return found;
    }
    /// What the rows in use are worth, net of their discounts.
    Amount net_of_rows() {
        Amount sum;
        for (int row = 0; row < document_row_count(archive); ++row)
            if (entry(row).is_article())
                add_amount_2dec(half_of(entry(row).net, AccountCurrency::Euro), sum);
        return sum;
    }

    ArchiveDesc archive;
};
