/*
 * Checks how a stored code, list position or amount pair turns into field text and back, using a
 * real company, its data dictionary and the common pool loaded from it. The tests do not hard-code
 * pool offsets: they scan the pool for a descriptor of the kind they need and stop if none is
 * found. Conversions run through a FieldRef over a local buffer, so a result is read straight from
 * the buffer's bytes. Further tests cover a missing pool, the expression hook used by check
 * programs, and the special keys of edit fields.
 */
#include "app/shell/coded_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_checks.h"
#include "app/shell/popup_lists.h"
#include "framework/runtime/fields/expression.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/controls/edit_field.h"
#include "records/core/tbma.h"
#include "records/rules/amounts.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <cstring>
#include <functional>

namespace {

/// The company's warehouse 01 "Magazzino principale", the dictionary and its pool.
class CodedFields : public testing::Test {
protected:
    // The order matters: the pool is read from the dictionary's file, so the dictionary must be
    // open first. "Diversi" is the text the code "#A" is later expected to show.
    void SetUp() override {
        ASSERT_OK(open_data_dictionary());
        ASSERT_OK(load_common_pool(data_dictionary().file));
        session().various_text = "Diversi";
        build_popup_lists();
    }
    // Undoes SetUp in reverse. The currency switch is reset here because it outlives the test that
    // turns it on.
    void TearDown() override {
        set_shows_second_currency(false);
        free_common_pool();
        close_data_dictionary();
    }

    /// The first descriptor of the pool that passes the test.
    static int find_descriptor(const std::function<bool(int)>& wanted) {
        // The scan starts at 2 and takes even offsets, which leaves 0 free to mean that nothing
        // matched. Callers assert on that before using the offset.
        for (int offset = 2; offset < 0x7FFF; offset += 2)
            if (common_pool_kind(offset) != CodedKind::None && wanted(offset))
                return offset;
        return 0;
    }
    static int warehouse_lookup() {
        return find_descriptor([](int offset) {
            // Exactly one lookup is required, into TBMA by key 1, so that a code typed in the
            // tests is resolved in the warehouse table and nowhere else.
            const std::vector<PoolLookup> lookups = get_common_pool_lookups(offset, 4);
            return lookups.size() == 1 && lookups[0].archive == TBMARecord::archive_code && lookups[0].key == 1;
        });
    }

    TestCompany company;
};

std::int16_t position_of(const ByteVector& bytes) {
    Int16 position;
    // Copied rather than cast, because a byte buffer promises no alignment or type for an Int16.
    std::memcpy(&position, bytes.data(), sizeof position);
    return position.get();
}

// Keeps the padding, so comparisons also check the blanks that fill the field.
std::string shown(const std::vector<char>& text) { return std::string(text.begin(), text.end()); }

TEST_F(CodedFields, ACodeOfATableShowsItsDescriptionAndMustExist) {
    const int offset = warehouse_lookup();
    ASSERT_NE(offset, 0);
    std::vector<char> text(24);
    // The result counts the description without its padding: 9 + 1 + 10 = 20 characters in a field
    // of 24, leaving four blanks behind it, or in front when aligned right.
    EXPECT_EQ(lookup_code_description(offset, "01", text, 0).value(), 20);
    EXPECT_EQ(shown(text), "Magazzino principale    ");
    EXPECT_EQ(lookup_code_description(offset, "01", text, coded_flag::align_right).value(), 20);
    EXPECT_EQ(shown(text), "    Magazzino principale");
    EXPECT_EQ(lookup_code_description(offset, "#A", text, 0).value(), 7);
    EXPECT_EQ(shown(text), "Diversi                 ");
    // An empty code is valid and blanks the field, whereas the unknown "99" fails.
    EXPECT_EQ(lookup_code_description(offset, "", text, 0), ok);
    EXPECT_EQ(shown(text), std::string(24, ' '));
    EXPECT_TRUE(lookup_code_description(offset, "99", text, 0).failed());

    // Typed into a field: the code is kept, or its description shown in its place.
    ByteVector code(2, ' ');
    std::string typed = "01  ";
    const FieldRef value{code, FieldType::CodedText};
    EXPECT_OK(coded_text_to_value(value, typed, FieldFormat(4), offset, 0));
    EXPECT_EQ(text_of(code), "01");
    typed = "99  ";
    EXPECT_TRUE(coded_text_to_value(value, typed, FieldFormat(4), offset, 0).failed());
    // A refused code must not touch the value, so the "01" stored before is still there.
    EXPECT_EQ(text_of(code), "01");
    std::vector<char> field(24);
    EXPECT_EQ(coded_value_to_text(value, field, FieldFormat(24), offset, 0).value(), 2);
    EXPECT_EQ(shown(field).substr(0, 3), "01 ");
    EXPECT_EQ(coded_value_to_text(value, field, FieldFormat(24), offset, coded_flag::description).value(), 20);
    EXPECT_EQ(shown(field), "Magazzino principale    ");
}

TEST_F(CodedFields, AnEntryOfAListIsChosenByTheBeginningOfItsText) {
    const int offset = find_descriptor([](int offset) {
        return common_pool_kind(offset) == CodedKind::List && popup_list_entries(common_pool_list(offset)).size() >= 2;
    });
    ASSERT_NE(offset, 0);
    const std::vector<std::string> entries = popup_list_entries(common_pool_list(offset));
    ByteVector position(2);
    const FieldRef value{position, FieldType::CodedNumber};

    // Two lower-case letters are enough to pick the entry, so matching ignores case. Positions
    // count from 1, which makes entries[1] position 2.
    std::string typed = TXToLower(entries[1].substr(0, 2));
    typed.resize(40, ' ');
    EXPECT_OK(coded_text_to_value(value, typed, FieldFormat(40), offset, 0));
    EXPECT_EQ(position_of(position), 2);
    // The conversion also completes the typed text in place, which is why it was widened to 40
    // beforehand.
    EXPECT_EQ(typed.substr(0, entries[1].size()), entries[1]);

    std::vector<char> text(40);
    EXPECT_EQ(coded_value_to_text(value, text, FieldFormat(40), offset, 0).value(),
              static_cast<std::int32_t>(std::min<std::size_t>(entries[1].size(), 40)));
    typed = std::string(40, ' ');
    EXPECT_OK(coded_text_to_value(value, typed, FieldFormat(40), offset, 0));
    // Position 0 stands for no choice, and shows as blanks again.
    EXPECT_EQ(position_of(position), 0);
    EXPECT_OK(coded_value_to_text(value, text, FieldFormat(40), offset, 0));
    EXPECT_EQ(shown(text), std::string(40, ' '));
    typed = "\x01\x02";
    EXPECT_TRUE(coded_text_to_value(value, typed, FieldFormat(2), offset, 0).failed());
}

TEST_F(CodedFields, AnAmountPairIsTypedInTheCurrencyShownAndConvertedToTheOther) {
    const int offset = find_descriptor([](int offset) { return common_pool_kind(offset) == CodedKind::Pair; });
    ASSERT_NE(offset, 0);
    company.set_exchange_rate(1936.27_dec);
    AmountPair pair;
    // The reference covers the bytes of both amounts, so one conversion fills the typed half and
    // the derived half.
    const FieldRef value{writable_bytes_of(pair), FieldType::CodedNumber};
    const FieldFormat format(14, FormatFlag::AlignRight);

    std::string typed = "10,00         ";
    EXPECT_OK(coded_text_to_value(value, typed, format, offset, 0));
    EXPECT_EQ(pair.first, 10_dec);
    EXPECT_EQ(pair.second, convert_amount_to_c2(company_rules(), 10_dec));

    // From here typed text belongs to the second amount, and the first is the one derived.
    set_shows_second_currency(true);
    typed = "1936,27       ";
    EXPECT_OK(coded_text_to_value(value, typed, format, offset, 0));
    EXPECT_EQ(pair.second, 1936.27_dec);
    EXPECT_EQ(pair.first, convert_amount_to_c1(company_rules(), 1936.27_dec));
    std::vector<char> text(14);
    EXPECT_TRUE(coded_value_to_text(value, text, format, offset, 0).succeeded());
    EXPECT_EQ(shown(text), "       1936,27");
}

// Uses plain TEST instead of the fixture, so no pool is loaded when the conversion runs.
TEST(CodedFieldsWithoutPool, AreAFatalFault) {
    ByteVector code(2, ' ');
    std::vector<char> text(4);
    EXPECT_DEATH((void)coded_value_to_text({code, FieldType::CodedText}, text, FieldFormat(4), 2, 0),
                 "CommonPool non inizializzato");
}

TEST_F(CodedFields, CheckProgramsAskWhetherAKeyExistsAndReadTheValueAndItsRecord) {
    ByteVector code{'0', '1'};
    const CheckContext context{{code, FieldType::Text}, ConstRecordDescriptor{TBMARecord::layout().fields, {}}};
    // Pushes the key number, the archive and then 2, the number of values before it. The hook must
    // replace all three with one result, hence the depth of 1.
    const auto exists = [&](const ExpressionValue& archive) {
        ExpressionMachine machine;
        EXPushInteger(machine, 1);
        EXPush(machine, archive);
        EXPushInteger(machine, 2);
        field_form_expression_hook(machine, {ExpressionRequest::Selector::CallFunction, key_exists_function, {}},
                                   context);
        EXPECT_EQ(machine.depth, 1u);
        return EXPop(machine).integer();
    };
    EXPECT_EQ(exists(ExpressionValue(static_cast<std::int64_t>(TBMARecord::archive_code))), 1);
    EXPECT_EQ(exists(ExpressionValue("TBMA")), 1);
    // The context refers to this vector's bytes, so a new code of the same length is seen without
    // rebuilding it.
    code = {'9', '9'};
    EXPECT_EQ(exists(ExpressionValue("TBMA")), 0);

    ExpressionMachine machine;
    field_form_expression_hook(machine, {ExpressionRequest::Selector::PushItem, checked_value_item, {}}, context);
    EXPECT_EQ(EXPop(machine).text(), "99");
    EXPushInteger(machine, 999);
    field_form_expression_hook(machine, {ExpressionRequest::Selector::PushItem, record_field_item, {}}, context);
    // A field number the record does not have answers -1 instead of stopping the program.
    EXPECT_EQ(EXPop(machine).integer(), -1);
}

TEST(SpecialKeys, ReachTheEditFieldsOfDatesAndNumbers) {
    register_field_checks();
    // A negative result marks a special key; 0 in the table means an ordinary one, for which a
    // result of zero or more is accepted. The same '+' gives -1 under filter 5 but is ordinary
    // under filter 16.
    const struct {
        std::uint8_t syntax;
        char key;
        int result;
    } cases[] = {{5, '+', -1}, {5, '-', -2}, {3, '*', -1}, {4, 'e', -2}, {4, 'L', -3}, {16, '+', 0}, {5, '*', 0}};
    for (const auto& [syntax, key, result] : cases) {
        EditField field;
        EFInit(field, {0, 0, 100, 20}, std::nullopt, 10, EditAttributes::None, {.filter_kind = syntax});
        const KeyResult typed = EFTypeChar(field, key);
        if (result != 0)
            EXPECT_EQ(static_cast<int>(typed), result) << syntax << key;
        else
            EXPECT_GE(static_cast<int>(typed), 0) << syntax << key;
    }
}

} // namespace
