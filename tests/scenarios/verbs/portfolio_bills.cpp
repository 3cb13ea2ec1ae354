// `set pair ARCHIVE KEYFIELD KEY FIELD AMOUNT`: gives an amount pair of a record, found by its first key as `expect
// raw record` finds it, the amount in euro and its conversion in lire, straight in the database; `put raw record` sets
// only one half of a pair. `expect pdf lacks PATH TEXT`: the text of a printed PDF does not hold the part.
#include "app/archives/record_forms.h"
#include "database/qrm.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/fields/field_value.h"
#include "records/rules/company_rules.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>

namespace {

std::string set_pair(const Words& words) {
    const FourCharCode archive = code_from_text(words[0]);
    const RecordLayout layout = archive_record_layout(archive);
    if (layout.record_size == 0)
        return "the dictionary has no archive " + words[0];
    ByteVector record(layout.record_size);
    const RecordDescriptor fields(layout, record);
    FVClearRecord(fields);
    FieldRef key;
    if (FVFieldRef(key, fields, code_from_text(words[1])).failed() ||
        FVConvertValue({bytes_of(std::string_view(words[2])), FieldType::Text}, key).failed())
        return "the key " + words[1] + " does not take \"" + words[2] + "\"";
    const ByteVector key_bytes(key.bytes.begin(), key.bytes.end());
    RecordId id = 0;
    if (QRMGetArchDataFromREFKey(archive, 1, key_bytes, Warehouse::Reference, record, id).failed())
        return words[0] + " has no record " + words[2];
    AmountPair amount{};
    if (DNFromText(2, Rounding::HalfUp, words[4], amount.second).failed())
        return "not an amount: " + words[4];
    amount.first = amount.second;
    if (DNMultiply(ScaleRule::Larger, Rounding::HalfUp, lire_per_euro, amount.first).failed() ||
        DNRound(0, Rounding::HalfUp, amount.first).failed())
        return "no amount in lire for " + words[4];
    FieldRef field;
    if (FVFieldRef(field, fields, code_from_text(words[3])).failed() || field.bytes.size() != sizeof(AmountPair))
        return words[3] + " is no amount pair of " + words[0];
    const ByteView pair = bytes_of(amount);
    std::ranges::copy(pair, field.bytes.begin());
    const ErrorCode stored = QRMPutArchFromREFRecID(archive, id, record, Warehouse::Reference);
    return stored.failed() ? "the database refused the record: " + std::to_string(stored.value()) : std::string();
}

const Verb put_pair("set pair", "ARCHIVE KEYFIELD KEY FIELD AMOUNT", [](Workstation& station, const Words& words) {
    std::string failure;
    station.driver().call([&] { failure = set_pair(words); });
    if (!failure.empty())
        station.driver().fail(failure);
});

const Verb expect_pdf_lacks("expect pdf lacks", "PATH TEXT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (!std::filesystem::exists(words[0]))
        driver.fail("there is no file " + words[0]);
    const ProgramResult text = run_program({"pdftotext", "-layout", words[0], "-"});
    if (text.exit_code != 0)
        driver.fail("pdftotext cannot read " + words[0]);
    if (text.output.find(words[1]) != std::string::npos)
        driver.fail(words[0] + " holds \"" + words[1] + "\"; it reads:\n" + text.output);
});

} // namespace
