// The rows of a fiscal document as its rows page works on them: text rows inserted and written back from the
// description dialog, repeated articles with quick entry, articles that lead nowhere, and the checks before a save,
// in which an error is never hidden by a warning.
#include "app/archives/row_pages.h"
#include "app/archives/sub_dialogs.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/ui/forms/form_def.h"
#include "records/rules/company_rules.h"
#include "resources/archives/lookups.h"
#include "resources/sales/document_rows.h"
#include "resources/warehouse/messages.h"
#include "tests/app/sales/document_archive.h"
#include "tests/app/support/first_start.h"
#include "tests/support/testing.h"

#include <algorithm>

namespace {

// Whole euros in the second amount of the pair, the one used under the euro rules.
AmountPair euros(int count) { return {{}, Amount::from_units(count, 0)}; }

// Only the fields these tests rely on are filled. An associated article also needs its
// primary_article, which the caller sets before adding the record.
DBMGRecord article(std::string_view code, ArticleType type = ArticleType::Standard) {
    DBMGRecord made{};
    made.code = Text<16>(code);
    made.description = Text<40>(std::string("Articolo ") + std::string(code));
    made.unit = Text<4>("PZ");
    made.type = type;
    made.has_lots = YesNo::No;
    return made;
}

/// A document window's descriptor and state, without the window: its store of rows in pages of 100, and a rows form
/// that the field procedure is handed as the window would hand it.
class DocumentRows : public EmptyArchiveProgram {
protected:
    // The setup runs inside the program through the driver. ASSERT_TRUE leaves only the lambda, so
    // if the rows do not open the constructor still finishes, with rows_view unset. The lambda is
    // also what allows the assertion here, since it returns and a constructor may not contain it.
    DocumentRows() {
        driver.call([this] {
            ASSERT_TRUE(open_document_rows(archive));
            rows_view = FMNewFormView(WindowId::None, *FMLoadForm(forms::document_rows), {});
        });
    }
    // The view is disposed of inside the program too, and in this destructor's body, which runs
    // before the members and the base class are destroyed.
    ~DocumentRows() override {
        driver.call([this] { FMDisposeFormView(rows_view); });
    }

    DocumentWindowState& state() { return document_state(archive); }
    DocumentRowEntry& entry(int row) { return document_row(archive, row); }
    DBDFRecord& head() { return archive.record_of<DBDFRecord>(); }
    std::string code(int row) { return text_of(entry(row).shown.rica); }

    // Writes straight to the store, without the field procedure: no article is looked up and no
    // check is made. Fields not named here keep what the row held before, so tests that reuse rows
    // clear them first when that matters.
    void put_article_row(int row, std::string_view code, int quantity = 1, int price = 10) {
        DocumentRowEntry& made = entry(row);
        made.shown.rica = Text<16>(code);
        made.shown.riqt = units(quantity);
        made.shown.ripu = euros(price);
        made.flags = DocumentRowFlags::InUse;
    }
    // Replaces the whole document type, so everything but the kind goes back to its default.
    void set_kind(DocumentKind kind) {
        TBTDRecord type{};
        type.kind = kind;
        state().type = type;
    }
    // Enters the program by itself, so the tests call it before their own driver.call block,
    // whereas type_into belongs inside one.
    void add(const DBMGRecord& made) {
        driver.call([&] { ASSERT_OK(db::append(made)); });
    }

    /// Types into a field of a row of the page shown; the answer of the procedure. Called from inside the program.
    ErrorCode type_into(int row, FourCharCode field, const auto& value) {
        DocumentRowsForm* form = rows_view->form<DocumentRowsForm>();
        if (!form)
            return ER_PARAM;
        // The form holds one page and the store holds them all: row 2 of page 1 is form row 2 but
        // store row 102. The stored row is copied in first, so that the procedure sees the row's
        // other fields as they are and not as an earlier call left them.
        form->rows[row] = entry(archive.window.current_page * document_page_rows + row).shown;
        // The form numbers its fields row after row, so a field's number is its place within a row
        // plus a full set of fields for each row above it.
        const int number = row * document_row_fields + FMFieldIndex(*rows_view, field);
        // A failure to set the text is returned at once, before the field procedure runs, so a
        // test can receive an error that the procedure did not give.
        TRY(FMSetFieldText(*rows_view, number, ByteView(bytes_of(value))));
        FieldCall call{*rows_view, rows_view->record(), field, number, {}};
        return doc_rows_field_proc(state())(call);
    }
    ErrorCode type_article(int row, std::string_view code) { return type_into(row, "RICA"_cc, Text<16>(code)); }

    ArchiveDesc archive;
    std::shared_ptr<FormView> rows_view;
};

TEST_F(DocumentRows, ATextGoesBelowTheCurrentRowFortyCharactersARowAndTheRowsBelowMoveDown) {
    driver.call([&] {
        put_article_row(0, "A");
        put_article_row(1, "B");
        state().current_row = 0;
        const std::string text = std::string(40, 'x') + "y";
        ASSERT_OK(insert_description_rows(state(), text));
        EXPECT_EQ(entry(1).shown.rica, text_row_code);
        EXPECT_EQ(std::string(entry(1).shown.ride.view()), std::string(40, 'x'));
        // The last piece is filled with spaces up to 40 characters, so comparing it with a bare
        // "y" would fail.
        EXPECT_EQ(std::string(entry(2).shown.ride.view()), "y" + std::string(39, ' ')) << "41 characters, two rows";
        EXPECT_TRUE(entry(2).in_use());
        // -1 is the mark of a row that is tied to no article.
        EXPECT_EQ(entry(2).article_id.get(), -1);
        EXPECT_EQ(entry(2).print_mask.get(), print_everywhere);
        EXPECT_EQ(code(3), "B");
        // The two new rows took up blank ones at the end of the store, so it stays at one page of
        // 100. A page is added only when the blank rows do not suffice, as in the next test.
        EXPECT_EQ(document_row_count(archive), document_page_rows);
        ASSERT_OK(insert_description_rows(state(), ""));
        EXPECT_EQ(code(3), "B") << "no text, no row";
    });
}

TEST_F(DocumentRows, ThreeTextRowsIntoAFullPageAddAPageAndKeepEveryRow) {
    driver.call([&] {
        for (int row = 0; row < document_page_rows; ++row)
            put_article_row(row, "A" + std::to_string(row));
        state().current_row = 50;
        EXPECT_EQ(count_free_rows(state(), 3), 0) << "the page is full";
        // 120 characters make three rows, 51 to 53. The rows that were at 51 to 99 go to 54 to
        // 102, so the store must grow before anything moves or the last three would be lost. Row
        // 103 is the first blank one after them.
        ASSERT_OK(insert_description_rows(state(), std::string(120, 't')));
        EXPECT_EQ(document_row_count(archive), 2 * document_page_rows);
        for (int row = 51; row <= 53; ++row)
            EXPECT_EQ(entry(row).shown.rica, text_row_code) << row;
        for (int row = 0; row < document_page_rows; ++row) {
            const int now = row <= 50 ? row : row + 3;
            EXPECT_EQ(code(now), "A" + std::to_string(row)) << row;
        }
        EXPECT_TRUE(entry(103).is_blank());
    });
}

TEST_F(DocumentRows, FreeRowsAreThoseBelowTheCurrentOneWhenBlankElseThoseAtTheEndOfTheStore) {
    // used lists the rows filled beforehand, and free and end are the results expected: how many
    // rows are free, and the index at which they begin.
    struct Case {
        int current;
        std::vector<int> used;
        int needed;
        int free;
        int end;
    };
    // When all is blank below the current row, the count stops at the number needed: 5, though 99
    // are blank. When a row below is used, the whole blank tail is counted whatever is needed:
    // with row 10 the last one used, 100 less 11 gives 89.
    const Case cases[] = {
        {0, {0}, 5, 5, 1},          // all blank below
        {0, {0, 2, 10}, 5, 89, 11}, // a row below is used: the blank rows after the last used one
        {97, {97}, 5, 2, 98},       // two rows left in the store
        {99, {99}, 3, 0, 100},      // the last row of the store
    };
    for (const Case& c : cases) {
        driver.call([&] {
            // All the cases share one store, so it is emptied before each; a row left by the case
            // before would change the count.
            for (int row = 0; row < document_row_count(archive); ++row)
                clear_doc_row_entry(state(), row);
            for (const int row : c.used)
                put_article_row(row, "A");
            state().current_row = c.current;
            // Starts at an index that no row has, so a call that never sets it is noticed.
            int end = -1;
            EXPECT_EQ(count_free_rows(state(), c.needed, &end), c.free) << c.current;
            EXPECT_EQ(end, c.end) << c.current;
        });
    }
}

TEST_F(DocumentRows, TheDescriptionDialogsLinesEditTheRowsItWasOpenedOnAndAddOrRemoveTextRows) {
    struct Case {
        int lines;
        std::vector<std::string> codes; ///< of rows 0 to 4 after
    };
    const std::string hash = std::string(text_row_code.view());
    // The dialog was opened on three rows, the article and its two texts. Five lines therefore
    // need two more, which sends B from row 3 to row 5. With fewer lines the spare rows are
    // emptied where they stand and B is not pulled up.
    const Case cases[] = {
        {5, {"A", hash, hash, hash, hash}}, // two more rows: B moves down by two
        {3, {"A", hash, hash, "B", ""}},    // as many lines as rows
        {1, {"A", "", "", "B", ""}},        // the text rows left over are emptied
        {0, {"A", "", "", "B", ""}},        // no line: the article row keeps its code
    };
    for (const Case& c : cases) {
        driver.call([&] {
            for (int row = 0; row < document_row_count(archive); ++row)
                clear_doc_row_entry(state(), row);
            put_article_row(0, "A");
            set_text_row(state(), 1, "uno");
            set_text_row(state(), 2, "due");
            put_article_row(3, "B");
            state().current_row = 0;
            // Together with current_row this tells which rows the lines belong to, here 0 to 2. A
            // wrong count would overwrite B or leave an old text behind.
            state().description_rows_opened = 3;
            SubDialogState& dialog = sub_dialogs(archive);
            // The whole dialog is reset, so lines from the previous case cannot be taken for lines
            // of this one.
            dialog = SubDialogState{};
            for (int line = 0; line < c.lines; ++line) {
                dialog.rows[static_cast<std::size_t>(line)] = Text<40>("riga " + std::to_string(line));
                dialog.row_flags[static_cast<std::size_t>(line)] = PrintOn::Invoices;
            }
            ASSERT_OK(apply_description_lines(state()));
            for (int row = 0; row < 5; ++row)
                EXPECT_EQ(code(row), c.codes[static_cast<std::size_t>(row)]) << c.lines << " lines, row " << row;
            // The first line is the article row's own description, not a text row. With no lines
            // the description is emptied, while the code stays.
            EXPECT_EQ(text_of(entry(0).shown.ride), c.lines > 0 ? "riga 0" : "") << c.lines;
            if (c.lines == 5) {
                EXPECT_EQ(code(5), "B");
                EXPECT_EQ(text_of(entry(4).shown.ride), "riga 4");
                EXPECT_EQ(entry(4).print_mask.get(), static_cast<int>(PrintOn::Invoices));
                EXPECT_EQ(entry(4).shown.risl, document_lot_none);
                // The article row takes the print choice of its line just as the text rows do.
                EXPECT_EQ(entry(0).print_mask.get(), static_cast<int>(PrintOn::Invoices));
            }
        });
    }
}

TEST_F(DocumentRows, WithQuickEntryARepeatedArticleAddsAUnitToItsRowAndTheSecondLineStaysEmpty) {
    add(article("VITE"));
    add(article("DADO"));
    (void)driver.take_beeps();
    driver.call([&] {
        SystemStatus& status = session().status;
        ASSERT_OK(QRMUpdate_Local_Systatus(status));
        // Quick entry hangs on this flag, which must be in place before the first article is
        // typed: it already makes row 0 start with one unit. The assignment replaces any other
        // scanner flags.
        status.scanner = ScannerFlags::Enabled;
        ASSERT_OK(QRMWrite_Systatus(status));
        ASSERT_OK(type_article(0, "VITE"));
        EXPECT_EQ(entry(0).shown.riqt, units(1)) << "quick entry gives one unit";
        ASSERT_OK(type_article(1, "DADO"));
        // Row 1 holds another article, so the match must be looked for among all the rows above
        // and not just in the last one.
        ASSERT_OK(type_article(2, "VITE"));
        EXPECT_EQ(entry(0).shown.riqt, units(2));
        // The unit went to row 0, so row 2 must be left both blank and not in use, or the article
        // would count twice.
        EXPECT_TRUE(entry(2).is_blank());
        EXPECT_FALSE(entry(2).in_use());
        EXPECT_EQ(code(1), "DADO");
    });
    EXPECT_EQ(driver.take_beeps(), 1) << "the repeated article beeps, and only it";
}

TEST_F(DocumentRows, ATextRowIsTypedAsHashAndCodesThatLeadNowhereAreRefusedKeepingTheirText) {
    DBMGRecord first = article("ASS1", ArticleType::Associated);
    // ASS1 leads to ASS2 and ASS2 back to ASS1, so following the primary articles never reaches
    // one that stands by itself. The lookup has to give up with an error and not go round for
    // ever.
    first.primary_article = Text<16>("ASS2");
    add(first);
    DBMGRecord second = article("ASS2", ArticleType::Associated);
    second.primary_article = Text<16>("ASS1");
    add(second);
    add(article("VITE"));
    DBMGRecord link = article("ASS3", ArticleType::Associated);
    link.primary_article = Text<16>("VITE");
    add(link);
    driver.call([&] {
        ASSERT_OK(type_article(0, "#"));
        EXPECT_EQ(entry(0).shown.rica, text_row_code);
        EXPECT_TRUE(entry(0).in_use());

        EXPECT_EQ(type_article(1, "NESSUNO"), msg::code_not_found);
        EXPECT_EQ(code(1), "NESSUNO") << "the refused code stays as typed";
        // Typed over the refused code in the same row: a refusal does not keep the row from being
        // tried again.
        EXPECT_EQ(type_article(1, "ASS1"), msg::linked_article_unreadable) << "associated articles in a ring";
        ASSERT_OK(type_article(1, "ASS3"));
        EXPECT_EQ(code(1), "VITE") << "an associated article gives way to its primary one";
        // -1 would mean that the code was replaced without the article being found.
        EXPECT_NE(entry(1).article_id.get(), -1);
    });
}

TEST_F(DocumentRows, BeforeASaveAnErrorWinsOverTheWarningsMetBeforeIt) {
    driver.call([&] {
        // The head gets a date within the selected year before any check is run.
        head().date = company_rules().dates_of(company_rules().selected_year).first;
        struct Case {
            DocumentKind kind;
            int quantity;
            int price;
            bool agent_required;
            ErrorCode error;
            std::vector<ErrorCode> warnings;
        };
        // The first two cases have the same row and differ only in the agent option. The error
        // therefore comes from the option alone, and the two warnings are still reported beside
        // it.
        const Case cases[] = {
            {DocumentKind::Invoice,
             0,
             0,
             true,
             msg::document_agent_required,
             {msg::row_without_quantity, msg::row_without_price}},
            {DocumentKind::Invoice, 0, 0, false, ok, {msg::row_without_quantity, msg::row_without_price}},
            {DocumentKind::DeliveryNote, 2, 0, false, ok, {}}, // a delivery note may go without prices
            {DocumentKind::Invoice, 2, 5, false, ok, {}},
        };
        for (const Case& c : cases) {
            set_kind(c.kind);
            put_article_row(0, "VITE", c.quantity, c.price);
            // Assigns all the feature flags at once, so this option is the only one that can be
            // on. The rows never name an agent, which is what makes the first case fail.
            program_prefs().feature_flags = c.agent_required ? document_option::agent_required : 0u;
            const DocumentProblems found = find_document_problems(state());
            EXPECT_EQ(found.error, c.error) << static_cast<int>(c.kind) << c.quantity << c.price;
            // The lists are compared in order too: the missing quantity comes before the missing
            // price.
            EXPECT_EQ(found.warnings, c.warnings) << static_cast<int>(c.kind) << c.quantity << c.price;
        }
        program_prefs().feature_flags = 0u;
        clear_doc_row_entry(state(), 0);
        EXPECT_EQ(find_document_problems(state()).error, msg::document_without_rows);
        // The text is put in row 5 with nothing above it, so the check has to look through all the
        // rows and not stop at the first blank one.
        set_text_row(state(), 5, "solo testo");
        EXPECT_EQ(find_document_problems(state()).error, ok) << "a text row is a row";
    });
}

} // namespace
