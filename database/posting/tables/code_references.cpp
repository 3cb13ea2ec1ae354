/*
 * Tests whether a stored code table element is still named by another record, and registers that
 * test as a deletion check. The links come from the schema, where an archive's lookups pair one of
 * its fields with a key of the table it refers to. Registration uses code_references to pick the
 * tables that some field names. On deletion, is_code_in_use walks the lookups again, builds the
 * element's key from its stored bytes and scans the referring archive company by company, stopping
 * at the first match.
 */
#include "database/posting/tables/code_references.h"

#include "database/database.h"
#include "database/scan.h"

#include <algorithm>

namespace db {

namespace {

bool is_code_table(FourCharCode code) { return code_to_text(code).starts_with("TB"); }

/// A field names the key when its bytes equal the key's, the longer of the two padded with blanks.
bool names_key(ByteView field, ByteView key) {
    // A field "AB" and a key "AB  " agree on two bytes, and the rest is blank: a match. Against
    // "ABC" the C is left over, so they differ.
    const std::size_t common = std::min(field.size(), key.size());
    if (!std::equal(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(common), key.begin()))
        return false;
    // Only a space pads here; a zero byte, which is_blank accepts, makes the two differ.
    const auto blank = [](std::uint8_t byte) { return byte == ' '; };
    return std::all_of(field.begin() + static_cast<std::ptrdiff_t>(common), field.end(), blank) &&
           std::all_of(key.begin() + static_cast<std::ptrdiff_t>(common), key.end(), blank);
}

bool is_blank(ByteView bytes) {
    return std::ranges::all_of(bytes, [](std::uint8_t byte) { return byte == ' ' || byte == 0; });
}

/// record_in_use when a record of the archive, as the company sees it, holds the code in that field.
ErrorCode names_code(const ArchiveSchema& archive, const ArchiveField& field, ByteView code, int company) {
    ByteScan records(archive.code, 1, {}, Warehouse::Reference, company);
    ByteVector record(archive.size);
    while (records.next(record))
        if (names_key(ByteView(record).subspan(field.offset, field.size), code))
            return record_in_use;
    // A scan that failed must not pass for a code that nobody names.
    return records.status();
}

} // namespace

std::vector<CodeLookup> code_references(const Schema& schema, FourCharCode table) {
    std::vector<CodeLookup> found;
    for (const ArchiveSchema* archive : schema.archives())
        for (const CodeLookup& lookup : archive->lookups)
            if (lookup.archive == table)
                found.push_back({lookup.field, archive->code, lookup.key});
    return found;
}

ErrorCode is_code_in_use(const Schema& schema, FourCharCode table, ByteView stored) {
    const ArchiveSchema* described = schema.find(table);
    if (!described)
        return ok;
    for (const ArchiveSchema* archive : schema.archives()) {
        for (const CodeLookup& lookup : archive->lookups) {
            if (lookup.archive != table)
                continue;
            const ArchiveKey* key = described->find_key(lookup.key);
            const ArchiveField* field = archive->find_field(lookup.field);
            // names_code scans by key 1, so an archive without it is passed over.
            if (!key || !field || !archive->find_key(1))
                continue;
            ByteVector code(key->size);
            key->build(stored, 0, code);
            // A blank key would match the records that leave the field empty.
            if (is_blank(code))
                continue;
            // An element that other companies share is in use when any of them names it.
            std::vector<int> companies;
            TRY(companies_seeing(table, archive->code, companies));
            for (const int company : companies)
                if (TRY_VALUE(names_code(*archive, *field, code, company)) == record_in_use)
                    return record_in_use;
        }
    }
    return ok;
}

void add_code_table_rules(Rules& rules, const Schema& schema) {
    const Rules::Phase phase(rules, RulePhase::CodeTables);
    for (const ArchiveSchema* table : schema.archives()) {
        if (!is_code_table(table->code) || code_references(schema, table->code).empty())
            continue;
        // The check holds the schema by reference, so the schema must outlive the rules.
        rules.of(table->code)
            .deletion_checks.add(rules.phase(), [&schema, code = table->code](
                                                    const RuleContext&, const RecordBytes* stored, const RecordBytes*) {
                return stored ? is_code_in_use(schema, code, stored->record) : ok;
            });
    }
}

} // namespace db
