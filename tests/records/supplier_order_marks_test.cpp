// The marks of an order to a supplier built by the imports: the payment code the last option set gives, the category
// words written over one another, and the note of the destination cut to 60 characters.
#include "records/rules/supplier_order_marks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using enum SupplierOrderOptions;

TEST(SupplierOrderMarks, PaymentCodeOfTheLastOptionSet) {
    struct Case {
        SupplierOrderOptions options;
        const char* code; // nullptr: the supplier's
    };
    const Case cases[] = {
        {None, nullptr},
        {Xerox, "431"},
        {StpTelva, "352"},
        {Xerox | Payment332, "332"},
        {Payment432 | Payment342, "342"},
        {Consip, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Text<8>> code = marked_payment_code(c.options);
        SCOPED_TRACE(static_cast<int>(c.options));
        ASSERT_EQ(code.has_value(), c.code != nullptr);
        if (code) {
            EXPECT_EQ(code->trimmed(), c.code);
            EXPECT_EQ(code->view().size(), 8u);
        }
    }
}

TEST(SupplierOrderMarks, CategoryWordsOverwriteOnlyTheirOwnLength) {
    struct Case {
        SupplierOrderOptions options;
        const char* category;
    };
    const Case cases[] = {
        {Sogei, "SOGEI"},
        {Sogei | OwnContact, "FUJITSU"},
        {StpTelva, "STP_TELV"},
        // SCAN-TELVA after CONSUMAB leaves nothing of it; XEROX after STP_TELV leaves its tail.
        {Consumables | ScanTelva, "SCAN-TELVA"},
        {StpTelva | Xerox, "XEROXELV"},
        {Printers | Lim2009, "LIM2009T"},
    };
    for (const Case& c : cases) {
        Text<50> category;
        write_order_category(c.options, category);
        EXPECT_EQ(category.trimmed(), c.category) << static_cast<int>(c.options);
    }
}

TEST(SupplierOrderMarks, DestinationNoteWithin60Characters) {
    const std::string long_line(40, 'B');
    struct Case {
        const char* name;
        std::string reference, second, telephone, note;
    };
    const Case cases[] = {
        {"all three", "Sig. Neri  ", "Magazzino  ", "02 1234", "Sig. Neri#Magazzino02 1234"},
        {"no reference starts with #", "", "Magazzino", "02 1234", "#Magazzino02 1234"},
        {"the telephone cut to fit", std::string(15, 'A'), long_line, "0212345678",
         std::string(15, 'A') + "#" + long_line + "0212"},
        {"a second line past 60 is cut and ends the note", std::string(30, 'A'), long_line, "0212345678",
         std::string(30, 'A') + "#" + long_line.substr(0, 29)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(destination_note(c.reference, c.second, c.telephone).trimmed(), c.note) << c.name;
}

} // namespace
