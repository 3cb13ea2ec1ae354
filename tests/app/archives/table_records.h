// What the table tests do in the window that is open: show a stored record of a declared table, take a refusal.
#pragma once

#include "app/archives/record_window.h"
#include "app/shell/archive_desc.h"
#include "tests/driver/driver.h"

#include <string>

inline void show_table_record(Driver& driver, FourCharCode table, RecordId id) {
    driver.call([&] { run_record_command(*find_archive_desc(table), RecordCommand::ShowRecord, id); });
}

/// The message of the alert that is open, which is then closed; empty when none is open.
inline std::string take_refusal(Driver& driver) {
    const auto alert = driver.alert();
    if (!alert)
        return {};
    std::string text = alert->text;
    driver.answer("Correggi");
    return text;
}
