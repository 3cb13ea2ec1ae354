// `fill rows FIRST LAST FIELD TEXT...` types the same fields into each row of a form from FIRST to LAST, as `fill row`
// and `key Tab` would one row at a time: for a document of hundreds of rows, which a scenario would not spell out.

#include "tests/driver/scenario.h"

namespace {

const Verb fill_rows("fill rows", "FIRST LAST FIELD TEXT...", [](Workstation& station, const Words& words) {
    const int first = number_in(words.at(0));
    const int last = number_in(words.at(1));
    if (words.size() < 4 || words.size() % 2 != 0 || first < 1 || last < first)
        return station.driver().fail("the rows need a first and a last number, and each field its text");
    for (int row = first; row <= last; ++row)
        for (std::size_t i = 2; i + 1 < words.size(); i += 2) {
            bind_verb({"fill", "row", std::to_string(row), words[i], words[i + 1]})(station);
            bind_verb({"key", "Tab"})(station);
        }
});

} // namespace
