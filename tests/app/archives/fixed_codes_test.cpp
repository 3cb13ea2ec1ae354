// The fixed codes: what each page shows of the record and the status, and the window that changes and stores them.
#include "app/archives/archive_commands.h"
#include "app/archives/tables/fixed_codes.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/forms/form_def.h"
#include "framework/ui/members/members.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbxe.h"
#include "resources/resources.h"
#include "resources/tables/fixed_codes.h"
#include "tests/app/archives/table_records.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using testing::HasSubstr;

// The round trip below goes through these pages one after another, so a page left out here would
// leave its fields unset in the stored record and fail the byte comparison.
constexpr FixedCodesPage all_pages[] = {
    FixedCodesPage::Accounting, FixedCodesPage::Takings, FixedCodesPage::Warehouse,      FixedCodesPage::Invoicing,
    FixedCodesPage::Bills,      FixedCodesPage::Assets,  FixedCodesPage::SupplierOrders, FixedCodesPage::Till};

/// Every field of the record holds a value of its own: texts their letters, numbers their position.
CompanyFixedData every_field_filled() {
    // The record starts value-initialized, so whatever the walk does not fill keeps its initial
    // value, the same one that an empty record to store into starts with.
    CompanyFixedData fixed{};
    // Counts each field visited, whatever its type, so a field's value depends on its position in
    // the record and not on how many fields of its own type come before it.
    int n = 0;
    EXPECT_OK(FVForEachField(RecordDescriptor(fixed), [&n](const FieldVisit& visit) {
        ++n;
        switch (visit.field.type) {
            case FieldType::Text:
                // The letters start one further on with each field: the first field visited, n =
                // 1, reads BCD and so on, and the next CDE. They wrap after Z, so fields 26
                // positions apart begin with the same letter.
                for (std::size_t i = 0; i < visit.field.bytes.size(); ++i)
                    visit.field.bytes[i] = static_cast<std::uint8_t>('A' + (n + i) % 26);
                return ok;
            case FieldType::Decimal: {
                // The third field, for example, gets 3 * 100 + 1 = 301 units with two decimals,
                // which is 3.01. The conversion then writes it in the field's own format, whatever
                // its size in the record.
                const Amount value = Amount::from_units(n * 100 + 1, 2);
                return FVConvertValue(field_of(value), visit.field);
            }
            case FieldType::CodedNumber:
                // Only a coded number as large as an AmountPair is filled, as its bytes are
                // overwritten with a whole pair. At position 4 the pair is 4.07 and 0.43: the two
                // halves differ, so a page that swapped them would show.
                if (visit.field.bytes.size() == sizeof(AmountPair)) {
                    const AmountPair pair{Amount::from_units(n * 100 + 7, 2), Amount::from_units(n * 10 + 3, 2)};
                    std::memcpy(visit.field.bytes.data(), &pair, sizeof pair);
                }
                return ok;
            default: return ok;
        }
    }));
    // The head is the database's, which no page shows.
    fixed.head = RecordHead{};
    return fixed;
}

// Each page is loaded from the filled record into an image of its form and stored from that image
// into one record that starts empty. After the last page that record must equal the filled one,
// which takes every page together.
TEST(FixedCodesPages, EveryFieldOfTheRecordIsOnAPageAndStoredFromIt) {
    // No program is started in this test, so it registers the resources itself before it asks for
    // the form definitions.
    register_program_resources();
    const CompanyFixedData filled = every_field_filled();
    SystemStatus status{};
    status.extraordinary_income_grouping = "E.A.15";
    status.last_party_number = 41;

    CompanyFixedData stored{};
    SystemStatus stored_status{};
    // The two statuses hold different party numbers, 41 and 99, so a page that stored the whole
    // status instead of its grouping would turn the 99 into 41.
    stored_status.last_party_number = 99;
    for (const FixedCodesPage page : all_pages) {
        const FormDef* form = FMGetFormDef(fixed_codes_form(page));
        ASSERT_NE(form, nullptr) << static_cast<int>(page);
        // The image has the size that the form declares and is made anew for each page, so nothing
        // that one page loaded can be stored by the next.
        ByteVector image(static_cast<std::size_t>(form->record_size));
        load_fixed_codes_page(page, filled, status, RecordDescriptor(form->fields, image));
        store_fixed_codes_page(page, ConstRecordDescriptor(form->fields, image), stored, stored_status);
    }
    // Byte for byte: a field that no page showed, or that a page took back elsewhere, would differ.
    EXPECT_EQ(ByteVector(bytes_of(stored).begin(), bytes_of(stored).end()),
              ByteVector(bytes_of(filled).begin(), bytes_of(filled).end()));
    // The byte comparison covers these elements already; checked by name, a mismatch tells which
    // field is wrong rather than giving two long runs of bytes.
    EXPECT_EQ(stored.charge_brackets[3].fixed, filled.charge_brackets[3].fixed);
    EXPECT_EQ(stored.bill_brackets[4].charge, filled.bill_brackets[4].charge);
    EXPECT_EQ(stored.apportioned_purchase_accounts[9], filled.apportioned_purchase_accounts[9]);
    // Of the status, the page takes its grouping and nothing else.
    EXPECT_EQ(stored_status.extraordinary_income_grouping, status.extraordinary_income_grouping);
    EXPECT_EQ(stored_status.last_party_number.get(), 99);
}

// Storing is tried here on a record that already holds values: the page must overwrite its own
// fields and leave the others as they are. The blank grouping is then read on the accounting page,
// which is the one that shows it.
TEST(FixedCodesPages, APageStoresItsOwnFieldsOnlyAndAnEmptyGroupingShowsBlank) {
    register_program_resources();
    const CompanyFixedData filled = every_field_filled();
    const FormDef* form = FMGetFormDef(fixed_codes_form(FixedCodesPage::Invoicing));
    ASSERT_NE(form, nullptr);
    ByteVector image(static_cast<std::size_t>(form->record_size));
    const SystemStatus no_grouping{};
    load_fixed_codes_page(FixedCodesPage::Invoicing, filled, no_grouping, RecordDescriptor(form->fields, image));

    // The image was loaded before these changes. The bracket threshold is on the invoicing page,
    // so storing brings back its old value; the customer account is on another page, so its new
    // code must survive.
    CompanyFixedData stored = filled;
    stored.charge_brackets[1].threshold = {};
    stored.customer_accounts[2] = "99.99.999";
    SystemStatus status{};
    store_fixed_codes_page(FixedCodesPage::Invoicing, ConstRecordDescriptor(form->fields, image), stored, status);
    EXPECT_EQ(stored.charge_brackets[1].threshold, filled.charge_brackets[1].threshold);
    EXPECT_EQ(stored.customer_accounts[2], Text<10>("99.99.999")) << "another page's field stays";

    const FormDef* accounting = FMGetFormDef(fixed_codes_form(FixedCodesPage::Accounting));
    ASSERT_NE(accounting, nullptr);
    ByteVector first(static_cast<std::size_t>(accounting->record_size));
    load_fixed_codes_page(FixedCodesPage::Accounting, filled, no_grouping, RecordDescriptor(accounting->fields, first));
    // The field is compared as raw bytes over its whole width: an empty grouping must fill the
    // image with 12 spaces, not with zero bytes or with fewer characters.
    ConstFieldRef grouping;
    ASSERT_OK(FVFieldRef(grouping, ConstRecordDescriptor(accounting->fields, first), "FXPS"_cc));
    EXPECT_EQ(std::string(grouping.bytes.begin(), grouping.bytes.end()), std::string(12, ' '));
}

/// Whether what is typed would reach the field: neither it nor its form is closed to typing.
bool takes_typing(FormDriver& page, std::string_view field) {
    // Both conditions are needed: a single field can be protected on an open form, and a lock on
    // the form closes fields that are not protected themselves.
    return !page.is_protected(field) && page.view().lock_code() == 0;
}

// The tests below work on the real window in a program started on an empty archive, so each
// appends the records whose codes it types.
class FixedCodesWindowTest : public EmptyArchiveProgram {
protected:
    DialogDriver open_fixed_codes() {
        // The result of the command is dropped, and the window is found afterwards through its
        // member entry. The command must therefore have run before the entry is read.
        driver.call([] { (void)open_tbxf_window(); });
        return DialogDriver(driver, SHMemberEntry(177)->window);
    }

    // Takes the message of the pending refusal, and gives an empty text when there is none. Tests
    // therefore compare with an empty text to prove that an entry was accepted.
    std::string refusal() { return take_refusal(driver); }
};

TEST_F(FixedCodesWindowTest, ModifyNeedsTheModifyRight) {
    driver.call([] {
        // The code and the mask in the same slot belong together: they state what this user may do
        // with TBXF. The window still opens with this mask, but the modify command is refused.
        session().user.right_codes[0] = "TBXF"_cc;
        session().user.right_masks[0] = static_cast<UserRights>(2);
    });
    DialogDriver window = open_fixed_codes();
    FormDriver page(driver, window);
    window.press("Modifica");
    EXPECT_THAT(refusal(), HasSubstr("permesso"));
    EXPECT_FALSE(takes_typing(page, "FXC1"));
}

// One accept writes to two records: the page's fields to the company's record and the grouping to
// the status. The status is shared with other workstations, so only the grouping may be changed in
// it.
TEST_F(FixedCodesWindowTest, AcceptStoresThePageAndTheGroupingAloneIntoTheStatus) {
    DBSKRecord account;
    account.code = "03.01.001";
    ASSERT_OK(db::append(account));
    DBCFRecord customer;
    customer.code = "C00001";
    ASSERT_OK(db::append(customer));
    TBXERecord grouping;
    grouping.code = "EA15";
    ASSERT_OK(db::append(grouping));

    DialogDriver window = open_fixed_codes();
    FormDriver page(driver, window);
    window.press("Modifica");
    page.enter("FXC1", "03.01.001");
    page.enter("FXFC", "C00001");
    page.enter("FXPS", "EA15");
    // Another workstation gives out a customer number while this one types.
    ASSERT_OK(db::modify<SystemStatus>(1, [](SystemStatus& status) {
        // This goes straight to the database, so the copy of the status in the session still has
        // the older number. Storing that copy whole would put the older number back and lose the
        // 77.
        status.last_party_number = 77;
        return ok;
    }));
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");
    EXPECT_FALSE(takes_typing(page, "FXC1")) << "the record is given back once stored";

    // Company index 0, which the session uses here, has its data in record 1. The records are read
    // from the database and not from the session, to see what was really stored.
    CompanyFixedData fixed;
    ASSERT_OK(db::read(fixed, 1));
    EXPECT_EQ(fixed.customer_accounts[0], Text<10>("03.01.001"));
    EXPECT_EQ(fixed.eu_customer, Text<6>("C00001"));
    SystemStatus status;
    ASSERT_OK(db::read(status, 1));
    EXPECT_EQ(status.extraordinary_income_grouping, Text<12>("EA15"));
    EXPECT_EQ(status.last_party_number.get(), 77);
    // The session must follow what was stored. Its status also has to show the 77, which was
    // written past it, so the accept takes over the status as the database has it and not just the
    // new grouping.
    driver.call([] {
        EXPECT_EQ(session().fixed_data.customer_accounts[0], Text<10>("03.01.001"));
        EXPECT_EQ(session().status.last_party_number.get(), 77);
    });
}

// A failed store must leave the database, the session and the page as they were, so that the user
// can simply accept again. The same edit is tried first with a company that has no record, then
// with the right one.
TEST_F(FixedCodesWindowTest, ARecordThatCannotBeReadAgainIsNotStoredAndStaysInEdit) {
    DBSKRecord account;
    account.code = "03.01.001";
    ASSERT_OK(db::append(account));
    TBXERecord grouping;
    grouping.code = "EA15";
    ASSERT_OK(db::append(grouping));

    DialogDriver window = open_fixed_codes();
    FormDriver page(driver, window);
    window.press("Modifica");
    page.enter("FXC1", "03.01.001");
    page.enter("FXPS", "EA15");
    // The caret leaves the last field before the company is changed, so that the typed code is
    // dealt with while the record can still be read.
    driver.key("Tab");
    // The company's record cannot be read again before it is stored: the window now looks for a company that has none.
    driver.call([] { session().company_index = 1; });
    // The reporter is replaced only while the button is pressed. It collects the tags through a
    // reference to this local vector, so the previous one has to be put back before the vector
    // goes out of scope.
    std::vector<FourCharCode> reported;
    const ErrorReporter previous =
        set_error_reporter([&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
    window.press("Accetta");
    set_error_reporter(previous);
    EXPECT_EQ(reported, std::vector{"XFR1"_cc}) << "the failure is told once";

    EXPECT_TRUE(takes_typing(page, "FXC1")) << "what was typed stays, with the record taken";
    EXPECT_EQ(page.text("FXC1"), "03.01.001");
    EXPECT_TRUE(window.is_enabled("Accetta")) << "the page still counts as changed";
    // The grouping belongs to another record, which could be read and written without trouble. It
    // must stay blank all the same, as the page is stored whole or not at all.
    SystemStatus status;
    ASSERT_OK(db::read(status, 1));
    EXPECT_TRUE(status.extraordinary_income_grouping.is_blank()) << "nothing of the page is stored";
    driver.call([] {
        EXPECT_TRUE(session().fixed_data.customer_accounts[0].is_blank());
        EXPECT_TRUE(session().status.extraordinary_income_grouping.is_blank());
    });

    // Once the record can be read, the same edit is stored.
    driver.call([] { session().company_index = 0; });
    // Modifica is not pressed again: the page stayed in edit after the failure, with its entries,
    // and accepting is enough.
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");
    CompanyFixedData fixed;
    ASSERT_OK(db::read(fixed, 1));
    EXPECT_EQ(fixed.customer_accounts[0], Text<10>("03.01.001"));
    ASSERT_OK(db::read(status, 1));
    EXPECT_EQ(status.extraordinary_income_grouping, Text<12>("EA15"));

    // An edit given up shows the record as it is read again; one that cannot be read leaves the page empty, not as
    // typed.
    window.press("Modifica");
    // A second field is typed so that the page counts as changed and giving it up asks for
    // confirmation. FXC1 holds a stored code and FXC2 an unstored one, and after the failed read
    // both must be blank.
    page.enter("FXC2", "03.01.001");
    driver.call([] { session().company_index = 1; });
    window.press("Annulla");
    driver.answer("Continua");
    ASSERT_TRUE(driver.alert()) << "the failed read is told";
    driver.answer(driver.alert()->buttons.front());
    EXPECT_EQ(page.text("FXC1"), "");
    EXPECT_EQ(page.text("FXC2"), "");
    EXPECT_FALSE(takes_typing(page, "FXC2"));
    // The index is put back so that the program ends with the company whose record exists.
    driver.call([] { session().company_index = 0; });
}

// The widths are checked as a chain: the natural width must fit in the width laid out, and that
// one in the view. The first page is left out of the height check alone, since it may scroll down.
TEST_F(FixedCodesWindowTest, EveryPageShowsWholeAcrossItsViewAndOnlyTheFirstScrollsDown) {
    DialogDriver window = open_fixed_codes();
    const std::string_view pages[] = {"Contabilità", "Corrispettivi Ventilati", "Magazzino", "Fatturazione", "Effetti",
                                      "Cespiti",     "Ordini a Fornitori",      "POS"};
    for (const std::string_view name : pages) {
        // The window opens on the first page, so that one is not chosen again.
        if (window.text("TIPO") != name)
            window.choose("TIPO", name);
        // A page wider or higher than the view would be laid out beyond it, and only part of it would show.
        const DialogItem& form = window.item("FM01");
        const Rect view = window.item("VIEW").body();
        EXPECT_LE(form.size.natural.width, form.rect.width()) << name;
        EXPECT_LE(form.rect.width(), view.width()) << name;
        if (name != pages[0]) {
            EXPECT_LE(form.rect.height(), view.height()) << name;
        }
    }
}

TEST_F(FixedCodesWindowTest, ACodeOfTheWrongKindIsRefusedWithItsMessage) {
    // Type and handling of open items are set independently, so a causal can break either rule or
    // both. V1 and V2 differ only in the handling, which tells the rule on items from the one on
    // type.
    const auto causal = [](std::string_view code, CausalType type, OpenItemHandling items) {
        TBCCRecord record;
        record.code = code;
        record.type = type;
        record.open_item_handling = items;
        ASSERT_OK(db::append(record));
    };
    causal("V1", CausalType::CustomerInvoice, OpenItemHandling::OpensItem);
    causal("V2", CausalType::CustomerInvoice, OpenItemHandling::Increases);
    causal("G1", CausalType::General, OpenItemHandling::None);
    causal("T1", CausalType::Takings, OpenItemHandling::OpensItem);
    // One argument fills both the warehouse and the deposit of a side, so an empty text leaves
    // that side without either. VB has neither side, VE the entry only and VF both, which makes VF
    // the one that passes for a counter sale.
    const auto stock = [](std::string_view code, StockCausalType type, CausalGoods goods, std::string_view entry,
                          std::string_view exit) {
        TBCMRecord record;
        record.code = code;
        record.type = type;
        record.goods = goods;
        record.entry_warehouse = entry;
        record.entry_deposit = entry;
        record.exit_warehouse = exit;
        record.exit_deposit = exit;
        ASSERT_OK(db::append(record));
    };
    stock("GI", StockCausalType::OpeningStock, CausalGoods::Own, "01", "");
    stock("CF", StockCausalType::Purchase, CausalGoods::Own, "01", "");
    stock("VB", StockCausalType::CounterSale, CausalGoods::Own, "", "");
    stock("VE", StockCausalType::CounterSale, CausalGoods::Own, "01", "");
    stock("RC", StockCausalType::CustomerReturn, CausalGoods::Own, "", "");
    stock("RE", StockCausalType::CustomerReturn, CausalGoods::Own, "01", "");
    stock("VF", StockCausalType::CounterSale, CausalGoods::Own, "01", "01");
    for (const std::string_view code : {"C00001", "F00001"}) {
        DBCFRecord party;
        party.code = code;
        ASSERT_OK(db::append(party));
    }

    // Take SECC: G1 has the right type but no reopening of items, V1 is wrong in both and gets the
    // message on items, and V2 passes on items and gets the message on type. Similarly VB lacks
    // both warehouses and is told of the entry first.
    struct Case {
        std::string_view page, field, text;
        ErrorCode refusal;
    };
    // When two rules fail, the message told is the one the field's rules give precedence.
    const Case cases[] = {
        {"Contabilità", "FXCE", "G1", msg::causal_not_customer_invoice},
        {"Contabilità", "FXCE", "T1", msg::causal_handles_open_items},
        {"Contabilità", "FXCA", "V1", msg::causal_handles_open_items},
        {"Contabilità", "FXCP", "T1", msg::causal_handles_open_items},
        {"Contabilità", "FXFC", "F00001", msg::not_a_customer_code},
        {"Contabilità", "FXDO", "C00001", msg::not_a_supplier_code},
        {"Corrispettivi Ventilati", "COCA", "G1", msg::causal_not_takings},
        {"Magazzino", "FXZP", "CF", msg::causal_not_own_opening_stock},
        {"Magazzino", "FXZT", "GI", msg::causal_not_held_opening_stock},
        {"Fatturazione", "FXPA", "V1", msg::causal_not_general},
        {"Effetti", "SECC", "G1", msg::causal_not_reopening_items},
        {"Effetti", "SECC", "V1", msg::causal_not_reopening_items},
        {"Effetti", "SECC", "V2", msg::causal_not_general},
        {"POS", "FXCR", "F00001", msg::not_a_customer_code},
        {"POS", "FXVE", "CF", msg::causal_not_counter_sale},
        {"POS", "FXVE", "VB", msg::counter_sale_without_entry_warehouse},
        {"POS", "FXVE", "VE", msg::counter_sale_without_exit_warehouse},
        {"POS", "FXRE", "VE", msg::causal_not_customer_return},
        {"POS", "FXRE", "RC", msg::counter_return_without_entry_deposit},
        {"POS", "FXRE", "RE", msg::counter_return_without_exit_deposit},
    };
    DialogDriver window = open_fixed_codes();
    std::string_view shown = "Contabilità";
    window.press("Modifica");
    for (const Case& c : cases) {
        if (c.page != shown) {
            // The page left was changed: its changes go.
            window.choose("TIPO", c.page);
            // Without an alert the text is empty and the check fails with a message, instead of
            // reading an alert that is not there. Each page in the table has at least one row that
            // types into it, so leaving it does ask.
            EXPECT_THAT(driver.alert().value_or(AlertState{}).text, HasSubstr("si perdono"));
            driver.answer("Continua");
            window.press("Modifica");
            shown = c.page;
        }
        // The driver is made anew for each row, because choosing another page puts another form in
        // the window.
        FormDriver page(driver, window);
        page.enter(c.field, c.text);
        driver.key("Tab");
        std::string expected;
        // The expected text is looked up inside the running program and turned into UTF-8, the
        // form in which the refusal is read.
        driver.call([&] { expected = to_utf8(message_text(c.refusal)); });
        EXPECT_EQ(refusal(), expected) << c.field << " " << c.text;
        EXPECT_EQ(page.current(), std::string(c.field)) << "the caret stays";
        // The refused code keeps the caret in its field. Emptying the field lets the caret leave,
        // which the next row needs in order to type elsewhere.
        page.enter(c.field, "");
        driver.key("Tab");
        EXPECT_EQ(refusal(), "") << "an empty code is no code of the wrong kind";
    }
    // A causal of the right kind, with all it needs, passes.
    FormDriver page(driver, window);
    // The last row of the table left the window on the POS page in edit, so the field can be typed
    // into directly.
    page.enter("FXVE", "VF");
    driver.key("Tab");
    EXPECT_EQ(refusal(), "");
}

} // namespace
