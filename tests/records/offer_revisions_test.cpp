/*
 * Runs next_revision_code over one table of cases, each a current code (or none) and a step, and
 * compares the result with a full 16-character text. Next raises the number after the last point,
 * and Below adds a level that starts at 01. The expected texts carry their trailing blanks, so a
 * result of another length fails as well.
 */
#include "records/rules/offer_revisions.h"
#include "tests/support/testing.h"

#include <optional>
#include <string>

namespace {

constexpr std::size_t width = 16;

// resize cuts as well as pads, so a text given here must not be longer than 16 characters.
std::string padded(std::string text) {
    text.resize(width, ' ');
    return text;
}

TEST(OfferRevisions, FollowTheLastLevelOrOpenOneBelow) {
    struct Case {
        std::optional<std::string_view> current;
        RevisionStep step;
        std::string expected;
    };
    // Sixteen dashes are the answer for a refusal. "12345678901234" has 14 characters and ".01"
    // would make it 17, while 13 characters and ".01" fill the width exactly.
    const std::string dashes(width, '-');
    const Case cases[] = {
        {std::nullopt, RevisionStep::Next, padded("01")},
        {std::nullopt, RevisionStep::Below, padded("01")},
        {"01              ", RevisionStep::Next, padded("02")},
        {"09", RevisionStep::Next, padded("10")},
        {"99", RevisionStep::Next, padded("100")},
        {"1.9", RevisionStep::Next, padded("1.10")},
        {"02.01", RevisionStep::Next, padded("02.02")},
        {"02.", RevisionStep::Next, padded("02.")},
        // What follows the last point is read as far as it has digits.
        {"A.B", RevisionStep::Next, padded("A.01")},
        {"02", RevisionStep::Below, padded("02.01")},
        {"02.01", RevisionStep::Below, padded("02.01.01")},
        {"1234567890123", RevisionStep::Below, padded("1234567890123.01")},
        // A revision that would not fit is refused whole, never cut.
        {"12345678901234", RevisionStep::Below, dashes},
        {"123456789012345", RevisionStep::Below, dashes},
        {"123456789012345.", RevisionStep::Next, dashes},
        {"12345678901234.9", RevisionStep::Next, dashes},
        {"9999999999999999", RevisionStep::Next, dashes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(next_revision_code(c.current, c.step, width), c.expected)
            << (c.current ? std::string(*c.current) : "none") << (c.step == RevisionStep::Below ? " below" : " next");
}

} // namespace
