// `put raw record ARCHIVE FIELD VALUE...`: a record written straight into the database, as an import or another
// program leaves it, with each field named by its code and given as text (a choice by its number).
// `expect raw record ARCHIVE KEYFIELD KEY FIELD VALUE...` reads the record whose first key, held in KEYFIELD, is
// KEY and checks that each field holds what the value given in the same way would store.
// `change raw record ARCHIVE KEYFIELD KEY FIELD VALUE...` gives the fields of the record found so those values,
// straight in the database, with no rule asked.
// `delete raw record ARCHIVE KEYFIELD KEY` takes the record found so out of the database, with no rule asked, as
// another program could.
// `set pair ARCHIVE KEYFIELD KEY FIELD AMOUNT` gives an amount pair of the record found so the amount in euro and its
// conversion in lire, straight in the database: a value that `put raw record` gives a pair fills only one half.
// `expect pair ARCHIVE KEYFIELD KEY FIELD AMOUNT` checks the half in euro of an amount pair of the record found so.
#include "app/archives/record_forms.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/windows_1252.h"
#include "records/rules/amounts.h"
#include "tests/driver/scenario.h"

#include <algorithm>
#include <functional>

namespace {

/// Converts the text to the field of the archive's record as a typed value would be stored, or says why it cannot.
std::string set_field(const std::string& archive, const RecordDescriptor& described, const std::string& code,
                      const std::string& value, FieldRef& field) {
    if (FVFieldRef(field, described, code_from_text(code)).failed())
        return archive + " has no field " + code;
    const std::string text = from_utf8_lossy(value);
    const ConstFieldRef typed{bytes_of(std::string_view(text)), FieldType::Text};
    if (FVConvertValue(typed, field).failed())
        return "the field " + code + " does not take \"" + value + "\"";
    return {};
}

std::string check_raw_record(const Words& words) {
    const FourCharCode archive = code_from_text(words[0]);
    const RecordLayout layout = archive_record_layout(archive);
    if (layout.record_size == 0)
        return "the dictionary has no archive " + words[0];
    ByteVector expected(layout.record_size);
    ByteVector stored(layout.record_size);
    const RecordDescriptor expected_fields(layout, expected);
    const RecordDescriptor stored_fields(layout, stored);
    FVClearRecord(expected_fields);
    FieldRef key;
    if (std::string failure = set_field(words[0], expected_fields, words[1], words[2], key); !failure.empty())
        return failure;
    if (QRMGetArchFromREFKey(archive, 1, key.bytes, Warehouse::Reference, stored).failed())
        return words[0] + " has no record " + words[2];
    for (std::size_t i = 3; i + 1 < words.size(); i += 2) {
        FieldRef wanted;
        FieldRef actual;
        if (std::string failure = set_field(words[0], expected_fields, words[i], words[i + 1], wanted);
            !failure.empty())
            return failure;
        (void)FVFieldRef(actual, stored_fields, code_from_text(words[i]));
        if (!std::ranges::equal(wanted.bytes, actual.bytes))
            return words[i] + " of " + words[2] + " does not hold \"" + words[i + 1] + "\"";
    }
    return {};
}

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
        if (std::string failure = set_field(words[0], described, words[i], words[i + 1], field); !failure.empty())
            return failure;
    }
    const ErrorCode stored = QRMPutArchFromREFRecID(archive, 0, record, Warehouse::Reference);
    return stored.failed() ? "the database refused the record: " + std::to_string(stored.value()) : std::string();
}

/// A stored record of ARCHIVE, found by the value of its first key given as KEYFIELD KEY.
struct FoundRecord {
    FourCharCode archive;
    RecordLayout layout;
    ByteVector record;
    RecordId id = 0;
};

/// Finds the record that the first three words name, or says why it cannot.
std::string find_raw_record(const Words& words, FoundRecord& found) {
    found.archive = code_from_text(words[0]);
    found.layout = archive_record_layout(found.archive);
    if (found.layout.record_size == 0)
        return "the dictionary has no archive " + words[0];
    found.record.assign(found.layout.record_size, 0);
    const RecordDescriptor fields(found.layout, found.record);
    FVClearRecord(fields);
    FieldRef key;
    if (std::string failure = set_field(words[0], fields, words[1], words[2], key); !failure.empty())
        return failure;
    const ByteVector key_bytes(key.bytes.begin(), key.bytes.end());
    if (QRMGetArchDataFromREFKey(found.archive, 1, key_bytes, Warehouse::Reference, found.record, found.id).failed())
        return words[0] + " has no record " + words[2];
    return {};
}

std::string set_pair(const Words& words) {
    FoundRecord found;
    if (std::string failure = find_raw_record(words, found); !failure.empty())
        return failure;
    const RecordDescriptor fields(found.layout, found.record);
    AmountPair amount{};
    if (DNFromText(2, Rounding::HalfUp, words[4], amount.second).failed())
        return "not an amount: " + words[4];
    amount.first = convert_amount_to_c1(company_rules(), amount.second);
    FieldRef field;
    if (FVFieldRef(field, fields, code_from_text(words[3])).failed() || field.bytes.size() != sizeof(AmountPair))
        return words[3] + " is no amount pair of " + words[0];
    std::ranges::copy(bytes_of(amount), field.bytes.begin());
    const ErrorCode stored = QRMPutArchFromREFRecID(found.archive, found.id, found.record, Warehouse::Reference);
    return stored.failed() ? "the database refused the record: " + std::to_string(stored.value()) : std::string();
}

std::string check_pair(const Words& words) {
    FoundRecord found;
    if (std::string failure = find_raw_record(words, found); !failure.empty())
        return failure;
    const RecordDescriptor fields(found.layout, found.record);
    Amount expected;
    if (DNFromText(2, Rounding::HalfUp, words[4], expected).failed())
        return "not an amount: " + words[4];
    FieldRef field;
    if (FVFieldRef(field, fields, code_from_text(words[3])).failed() || field.bytes.size() != sizeof(AmountPair))
        return words[3] + " is no amount pair of " + words[0];
    AmountPair stored{};
    std::ranges::copy(field.bytes, writable_bytes_of(stored).begin());
    if (stored.second != expected)
        return words[3] + " of " + words[2] + " holds " + DNToText(stored.second) + ", not " + words[4];
    return {};
}

std::string change_raw_record(const Words& words) {
    FoundRecord found;
    if (std::string failure = find_raw_record(words, found); !failure.empty())
        return failure;
    const RecordDescriptor fields(found.layout, found.record);
    for (std::size_t i = 3; i + 1 < words.size(); i += 2) {
        FieldRef field;
        if (std::string failure = set_field(words[0], fields, words[i], words[i + 1], field); !failure.empty())
            return failure;
    }
    const ErrorCode stored = QRMPutArchFromREFRecID(found.archive, found.id, found.record, Warehouse::Reference);
    return stored.failed() ? "the database refused the record: " + std::to_string(stored.value()) : std::string();
}

std::string delete_raw_record(const Words& words) {
    FoundRecord found;
    if (std::string failure = find_raw_record(words, found); !failure.empty())
        return failure;
    const ErrorCode deleted = QRMKillArchFromRecID(found.archive, found.id);
    return deleted.failed() ? "the database did not delete the record: " + std::to_string(deleted.value())
                            : std::string();
}

const Verb put_pair("set pair", "ARCHIVE KEYFIELD KEY FIELD AMOUNT", [](Workstation& station, const Words& words) {
    if (words.size() != 5)
        return station.driver().fail("a pair needs its archive, key field, key, field and amount");
    station.driver().call_checked([&] { return set_pair(words); });
});

const Verb
    expect_pair("expect pair", "ARCHIVE KEYFIELD KEY FIELD AMOUNT", [](Workstation& station, const Words& words) {
        if (words.size() != 5)
            return station.driver().fail("a pair needs its archive, key field, key, field and amount");
        station.driver().call_checked([&] { return check_pair(words); });
    });

const Verb put_record("put raw record", "ARCHIVE FIELD VALUE...", [](Workstation& station, const Words& words) {
    if (words.size() % 2 == 0)
        station.driver().fail("each field needs its value");
    station.driver().call_checked([&] { return put_raw_record(words); });
});

const Verb change_record("change raw record", "ARCHIVE KEYFIELD KEY FIELD VALUE...",
                         [](Workstation& station, const Words& words) {
                             if (words.size() < 5 || words.size() % 2 == 0)
                                 return station.driver().fail("the key and each field need their values");
                             station.driver().call_checked([&] { return change_raw_record(words); });
                         });

const Verb remove_record("delete raw record", "ARCHIVE KEYFIELD KEY", [](Workstation& station, const Words& words) {
    if (words.size() != 3)
        return station.driver().fail("a deletion needs its archive, key field and key");
    station.driver().call_checked([&] { return delete_raw_record(words); });
});

const Verb check_record("expect raw record", "ARCHIVE KEYFIELD KEY FIELD VALUE...",
                        [](Workstation& station, const Words& words) {
                            if (words.size() < 3 || words.size() % 2 == 0)
                                return station.driver().fail("the key and each field need their values");
                            station.driver().call_checked([&] { return check_raw_record(words); });
                        });

} // namespace
