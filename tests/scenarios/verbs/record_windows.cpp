// `record window of ARCHIVE`: the program's own record window of that archive, with a new record; `show record CODE`
// shows the carrier with that code in the carriers' window.
#include "app/archives/layout_windows.h"
#include "app/archives/record_window.h"
#include "app/archives/tables_handler.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/tables/tbve.h"
#include "tests/driver/scenario.h"

namespace {

const Verb program_record_window("record window of", "ARCHIVE", [](Workstation& station, const Words& words) {
    bool opened = false;
    station.driver().call([&] {
        ArchiveDesc* archive = find_archive_desc(code_from_text(words[0]));
        if (!archive || open_layout_window(archive->record_window, archive->record_layout_id) != -1)
            return;
        run_record_command(*archive, RecordCommand::New);
        opened = true;
    });
    if (!opened)
        station.driver().fail("the archive " + words[0] + " has no record window");
});

const Verb show_record("show record", "CODE", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    RecordId id = 0;
    driver.call([&] {
        id = db::required(db::find_id(CarrierKey::by_code, words[0])).value();
        if (ArchiveDesc* archive = find_archive_desc("TBVE"_cc); archive && id > 0)
            run_record_command(*archive, RecordCommand::ShowRecord, id);
    });
    if (id <= 0)
        driver.fail("there is no carrier " + words[0]);
});

// `show element ARCHIVE CODE`: the element with that code, in the archive's open record window.
const Verb show_element("show element", "ARCHIVE CODE", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const FourCharCode code = code_from_text(words[0]);
    ErrorCode id = ER_NOT_FOUND;
    driver.call([&] {
        const TableSettings* table = find_table_settings(code);
        std::string key = words[1];
        if (table && table->import_key_length > 0)
            key.resize(static_cast<std::size_t>(table->import_key_length), ' ');
        id = QRMKey2RecID(code, 1, bytes_of(std::string_view(key)));
        if (ArchiveDesc* archive = find_archive_desc(code); archive && id.value() > 0)
            run_record_command(*archive, RecordCommand::ShowRecord, id.value());
    });
    if (id.value() <= 0)
        driver.fail("there is no " + words[1] + " in " + words[0]);
});

} // namespace
