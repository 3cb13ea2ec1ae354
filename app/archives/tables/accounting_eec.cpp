// The lines of the EEC balance sheet: a code's dotted levels name its parents, which must exist, and its number of
// levels is the element's kind.
#include "app/archives/record_forms.h"
#include "app/archives/tables/accounting_tables.h"
#include "app/archives/tables/table_forms.h"
#include "database/database.h"
#include "records/rules/account_codes.h"
#include "records/tables/tbxe.h"
#include "resources/tables/accounting.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Indexed by level − 1: the level 1 parent is described in RCGX, level 2 in RCVX, level 3 in RCSX.
// The loops over parents stop at level 3 because there are only three places here.
constexpr std::array<FourCharCode, 3> parent_fields = {"RCGX"_cc, "RCVX"_cc, "RCSX"_cc};

Text<12> code_of(ByteView bytes) {
    Text<12> code;
    std::memcpy(code.data(), bytes.data(), std::min(bytes.size(), code.size()));
    return code;
}

// Cuts the code down with copy_code_level and looks that key up. No record gives nullopt, while a
// parent whose description is blank gives an empty string, so callers can tell the two apart.
std::optional<std::string> parent_description(const Text<12>& code, int level) {
    const Text<12> key(copy_code_level(code.view(), 12, level));
    TBXERecord parent;
    if (db::value_or_reported(db::find(parent, EecGroupingKey::by_code, key)) == 0)
        return std::nullopt;
    // The form holds these descriptions as Text<30>, hence the cut.
    return std::string(parent.description.trimmed().substr(0, 30));
}

/// Levels 1 to type − 1 into their fields, stopping at the first that is missing.
ErrorCode show_parents(FormView& view, const Text<12>& code, int type) {
    for (int level = 1; level < type && level <= 3; ++level) {
        const FourCharCode field = parent_fields[level - 1];
        const std::optional<std::string> description = parent_description(code, level);
        (void)FMSetFieldAndUpdate(view, field, std::string_view(description.value_or("")));
        // The field was written before this test, so a missing parent blanks it rather than
        // leaving the description of the code typed before.
        if (!description)
            return msg::eec_parent_missing;
    }
    return ok;
}

void enable_formula(FormView& view, int computed) {
    set_field_editable(view, "XEFO"_cc, computed == static_cast<int>(YesNo::Yes));
}

// Without an archive description the type is 1, which asks for a code with no dots and looks up no
// parents.
int current_type() {
    const ArchiveDesc* archive = find_archive_desc("TBXE"_cc);
    return archive ? archive->record_type : 1;
}

ErrorCode check_eec_code(FieldCall& call) {
    const Text<12> code = code_of(call.value);
    const std::string_view text = code.trimmed();
    // The empty test must come first: back() on an empty view is undefined.
    if (!text.empty() && text.back() == '.')
        return msg::eec_code_ends_with_dot;
    const int type = current_type();
    TRY(show_parents(call.view, code, type));
    // Type 3 needs two dots: "A.1.2" passes, "A.1" does not. The parents are looked up first, so a
    // missing parent is the answer given when both checks would fail.
    return std::ranges::count(text, '.') == type - 1 ? ok : msg::eec_code_wrong_level;
}

ErrorCode eec_field(FieldCall& call) {
    if (call.n == 1)
        return check_eec_code(call);
    // The value arrives as raw bytes, so its size is checked before two of them are copied out.
    if (call.code == "XECA"_cc && call.value.size() >= sizeof(std::int16_t)) {
        std::int16_t computed = 0;
        std::memcpy(&computed, call.value.data(), sizeof computed);
        enable_formula(call.view, computed);
    }
    return ok;
}

void eec_defaults(FormView& view) {
    (void)FMSetFieldAndUpdate(view, "XEST"_cc, static_cast<std::int16_t>(YesNo::Yes));
    (void)FMSetFieldAndUpdate(view, "XECA"_cc, static_cast<std::int16_t>(YesNo::No));
}

const TableFormRules eec_groupings{
    .table = "TBXE"_cc,
    .key_length = 12,
    .defaults = eec_defaults,
    .refreshed = [](FormView& view) { enable_formula(view, shown_int16(view, "XECA"_cc)); },
    .field = eec_field};

ErrorCode collect_eec(ArchiveDesc& archive) {
    if (archive.window.record.size() < sizeof(TBXERecord))
        archive.window.record.resize(sizeof(TBXERecord));
    // The level comes from the archive's record type, not from a form field; the record is grown
    // first so that it can hold the whole structure.
    if (TBXERecord* element = archive.record_as<TBXERecord>())
        element->level = static_cast<EecLevel>(archive.record_type);
    return ok;
}

/// A shown element names its parents; a missing one leaves its field and those below it blank. The form of each level
/// has the group's fields.
ErrorCode load_eec(ArchiveDesc& archive, ArchiveEvent /*event*/) {
    DialogObject* dialog = table_window_slot("TBXE"_cc).dialog;
    EecGroupForm* shown = dialog ? WMGetFormRecord<EecGroupForm>(*dialog, "FM01"_cc) : nullptr;
    if (!shown)
        return ok;
    EecGroupForm& form = *shown;
    std::array<Text<30>*, 3> parents = {&form.rcgx, &form.rcvx, &form.rcsx};
    // All three are cleared first, so leaving the loop early cannot keep a parent of the record
    // shown before. Unlike in show_parents, a missing parent is no error here.
    for (Text<30>* parent : parents)
        *parent = Text<30>();
    for (int level = 1; level < archive.record_type && level <= 3; ++level) {
        const std::optional<std::string> description = parent_description(form.xecd, level);
        if (!description)
            break;
        *parents[level - 1] = Text<30>(*description);
    }
    return ok;
}

} // namespace

ErrorCode eec_groupings_field_proc(FieldCall& call) { return table_family_proc(eec_groupings, call); }

void register_eec_groupings() {
    register_table_field_proc("TBXE"_cc, 0, eec_groupings_field_proc);
    register_table_record_moves("TBXE"_cc, {.load = load_eec, .collect = collect_eec});
}
