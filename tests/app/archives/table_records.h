// A record of a declared table shown in the table's record window, which is already open.
#pragma once

#include "app/archives/record_window.h"
#include "app/shell/archive_desc.h"
#include "tests/driver/driver.h"

inline void show_table_record(Driver& driver, FourCharCode table, RecordId id) {
    driver.call([&] { run_record_command(*find_archive_desc(table), RecordCommand::ShowRecord, id); });
}
