// `open list NUMBER`: the list window of the code table whose list window has that number, as its menu command would
// open it, for the tables that no menu leads to yet.
#include "app/archives/archive_commands.h"
#include "app/archives/tables_handler.h"
#include "tests/driver/scenario.h"

#include <algorithm>

namespace {

const Verb open_list("open list", "NUMBER", [](Workstation& station, const Words& words) {
    const int number = number_in(words[0]);
    const auto tables = table_settings();
    const auto table = std::ranges::find(tables, number, &TableSettings::list_member);
    if (number == 0 || table == tables.end())
        station.driver().fail("no table has the list window " + words[0]);
    station.driver().call([&] { (void)open_table_list_window(table->code); });
});

} // namespace
