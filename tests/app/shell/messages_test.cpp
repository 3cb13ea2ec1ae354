/*
 * Checks how the shell sorts result codes into success or failure, and how it finds words for a
 * code or a kind of document. The second test needs the data dictionary, which it opens first and
 * closes at the end.
 */
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

TEST(Messages, ErrorsWarningsAndSuccessAreToldApart) {
    // Codes from -4001 down to -5999 are warnings and count as success. Their neighbours -4000 and
    // -6000 are errors and give -1, so both ends of the range are checked.
    const std::pair<int, int> cases[] = {{0, 0},      {5, 0},      {-4500, 0},  {-4001, 0}, {-5999, 0},
                                         {-4000, -1}, {-2151, -1}, {-6000, -1}, {-1, -1}};
    for (const auto& [code, answer] : cases)
        EXPECT_EQ(is_ok_or_warning(code), answer) << code;
}

TEST(Messages, ACodeFindsItsTextOrShowsItsNumber) {
    ASSERT_OK(open_data_dictionary());
    EXPECT_THAT(message_text(-2151), testing::HasSubstr("permesso"));
    EXPECT_THAT(message_text(-3901), testing::HasSubstr("parola chiave errati"));
    // A code without a text gives the UNKN words, a blank and the number.
    EXPECT_EQ(message_text(-2999), program_text("UNKN"_cc) + " -2999");
    EXPECT_EQ(message_text(-1), program_text("UNKN"_cc) + " -1");
    // Two codes share one text.
    EXPECT_EQ(message_text(-5), message_text(-2007));
    EXPECT_EQ(program_text("ADMI"_cc), "*Amministratore");
    // For kind 1 the flag chooses between two labels.
    EXPECT_EQ(document_type_label(1, false), program_text("DDTN"_cc));
    EXPECT_EQ(document_type_label(1, true), program_text("DDTD"_cc));
    EXPECT_EQ(document_type_label(7, false), program_text("FATD"_cc));
    EXPECT_EQ(document_type_label(5, false), program_text("DFDE"_cc));
    EXPECT_EQ(document_type_label(8, false), "");
    // Every kind of document: invoices of every sort, the others, and none before the first.
    const std::pair<int, FourCharCode> kinds[] = {{0, FourCharCode::None}, {2, "FATD"_cc}, {3, "FATD"_cc},
                                                  {4, "DFDE"_cc},          {6, "DFDE"_cc}, {10, FourCharCode::None}};
    // `FourCharCode::None` stands for a kind without a label, for which an empty string is
    // expected.
    for (const auto& [kind, text] : kinds)
        EXPECT_EQ(document_type_label(kind, true), text == FourCharCode::None ? "" : program_text(text)) << kind;
    close_data_dictionary();
}

} // namespace
