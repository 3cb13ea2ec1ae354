// `put raw record ARCHIVE FIELD VALUE...`: a record written straight into the database, as an import or another
// program leaves it, with each field named by its code and given as text (a choice by its number).
#include "app/archives/record_forms.h"
#include "database/qrm.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/windows_1252.h"
#include "tests/driver/scenario.h"

namespace {

std::string put_raw_record(const Words& words) {
    const FourCharCode archive = code_from_text(words[0]);
    const RecordLayout layout = archive_record_layout(archive);
    if (layout.record_size == 0)
        return "the dictionary has no archive " + words[0];
    ByteVector record(layout.record_size);
    const RecordDescriptor described(layout, record);
    FVClearRecord(described);
    for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
        FieldRef field;
        if (FVFieldRef(field, described, code_from_text(words[i])).failed())
            return words[0] + " has no field " + words[i];
        const std::string text = from_utf8_lossy(words[i + 1]);
        const ConstFieldRef value{bytes_of(std::string_view(text)), FieldType::Text};
        if (FVConvertValue(value, field).failed())
            return "the field " + words[i] + " does not take \"" + words[i + 1] + "\"";
    }
    const ErrorCode stored = QRMPutArchFromREFRecID(archive, 0, record, Warehouse::Reference);
    return stored.failed() ? "the database refused the record: " + std::to_string(stored.value()) : std::string();
}

const Verb put_record("put raw record", "ARCHIVE FIELD VALUE...", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (words.size() % 2 == 0)
        driver.fail("each field needs its value");
    std::string failure;
    driver.call([&] { failure = put_raw_record(words); });
    if (!failure.empty())
        driver.fail(failure);
});

} // namespace
