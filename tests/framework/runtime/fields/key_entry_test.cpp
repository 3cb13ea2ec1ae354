/*
 * Builds index entries from key bytes and checks how their bodies compare for each type of key. An
 * entry joins the key, a record number and optional data, and the second test reads each of them
 * back. The order tables compare neighbours only, in both directions.
 */
#include "framework/runtime/fields/key_entry.h"
#include "tests/support/testing.h"

namespace {

// The two entries get different record numbers, yet equal keys must compare as 0: only the bodies
// decide.
int compare(const KeyShape& shape, std::string_view sought, std::string_view key) {
    FIKeyEntry a;
    FIKeyEntry b;
    EXPECT_OK(FIKeyBuild(shape, a, bytes_of(sought), 1));
    EXPECT_OK(FIKeyBuild(shape, b, bytes_of(key), 2));
    return compare_keys(shape, a.body, b.body);
}

TEST(KeyEntry, EachTypeOrdersItsKeys) {
    const struct {
        // LeadingNumber sorts by value, so 9X precedes 10A and text without a number comes last.
        // Its two long numbers exceed 64 bits and must still be told apart.
        KeyShape shape;
        std::vector<std::string_view> ascending;
    } cases[] = {
        {{KeyType::Bytes, 2}, {"A", "AB", "a", "\xE0"}},
        {{KeyType::SignAndMagnitude, 1}, {"", "\x7F", "\xFF", "\x80"}},
        {{KeyType::TextIgnoringCase, 2}, {"_", "a", "B", "\xC0", "\xE0"}},
        {{KeyType::CountedText, 0}, {"", "AB", "ABC", "B"}},
        {{KeyType::Document, 18},
         {"ABCDEF991234", "ABCDEF051", "abcdef059", "ABCDEF0509", "ABCDEF059/a", "ABCDEF059/B", "ABCDEF0510",
          "ABCDEF059999999999", "ABCDEF05X", "ABCDEG321"}},
        {{KeyType::LeadingNumber, 30}, {"9X", "10A", "99999999999999999999", "100000000000000000000", "A"}},
    };
    for (const auto& [shape, keys] : cases) {
        for (std::size_t i = 1; i < keys.size(); ++i) {
            EXPECT_LT(compare(shape, keys[i - 1], keys[i]), 0) << keys[i];
            EXPECT_GT(compare(shape, keys[i], keys[i - 1]), 0) << keys[i];
        }
    }
    // Neither case nor trailing blanks count here.
    EXPECT_EQ(compare({KeyType::CountedTextIgnoringCase, 5}, "ab", "AB  "), 0);
    // Only the number in front is compared; the letters after it do not break the tie.
    EXPECT_EQ(compare({KeyType::LeadingNumber, 5}, "12ABC", "12XYZ"), 0);
}

TEST(KeyEntry, HoldsKeyRecordAndData) {
    const KeyShape shape{KeyType::CountedText, 10, 2};
    FIKeyEntry entry;
    // The key is ten bytes wide: what follows is not read, and the trailing blanks are not stored.
    EXPECT_EQ(FIKeyBuild(shape, entry, bytes_of("ABC       ignored"), 7), 16);
    // Three bytes more than before: one for the D and two of data, since the shape allows two and
    // the z is cut.
    EXPECT_EQ(FIKeyBuildWithData(shape, entry, bytes_of("ABCD "), 1111, bytes_of("xyz")), 19);
    // A key too long for an entry is refused, and the entry keeps what the call before stored, as
    // the next lines show.
    EXPECT_EQ(FIKeyBuildWithData({KeyType::Bytes, 99, 2}, entry, bytes_of("Z"), 1, bytes_of("xy")), ER_RANGE);
    EXPECT_EQ(FIKeyGetRecID(entry), 1111);
    EXPECT_EQ(FIKeyGetText(shape, entry), "ABCD");
    EXPECT_EQ(text_of(FIKeyGetData(shape, entry)), "xy");
}

} // namespace
