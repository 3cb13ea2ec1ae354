// `advance status FIELD NUMBER`: what a posting does to a counter of the company's status record, such as the last
// journal entry's number, while another workstation may hold the record locked: the number is written straight into
// the stored record, as the rules that number new records write it.
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/core/syst.h"
#include "tests/driver/scenario.h"

#include <cstring>

namespace {

const Verb advance_status("advance status", "FIELD NUMBER", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const std::int32_t number = number_in(words[1]);
    ErrorCode result = ER_NOT_FOUND;
    driver.call([&] {
        result = db::modify<SystemStatus>(session().company_number(), [&](SystemStatus& status) -> ErrorCode {
            FieldRef field;
            TRY(FVFieldRef(field, RecordDescriptor(status), code_from_text(words[0])));
            if (field.bytes.size() != sizeof number)
                return ER_PARAM;
            std::memcpy(field.bytes.data(), &number, sizeof number);
            return ok;
        });
    });
    if (result.failed())
        driver.fail("the status record's " + words[0] + " cannot be set: " + std::to_string(result.value()));
});

} // namespace
