// The groups of customers and suppliers: a sub-group names its group by the first two characters of its code.
#include "app/archives/record_forms.h"
#include "app/archives/tables/accounting_tables.h"
#include "app/archives/tables/table_forms.h"
#include "database/database.h"
#include "records/tables/tbrg.h"
#include "resources/database/messages.h"
#include "resources/tables/accounting.h"
#include "resources/tables/tables.h"

#include <algorithm>
#include <cstring>

namespace {

Text<4> code_of(ByteView bytes) {
    Text<4> code;
    std::memcpy(code.data(), bytes.data(), std::min(bytes.size(), code.size()));
    return code;
}

/// The group's description, or none when the group is missing.
std::optional<std::string> group_description(const Text<4>& code) {
    TBRGRecord group;
    const Text<4> key(code.trimmed().substr(0, 2));
    if (db::value_or_reported(db::find(group, PartyGroupKey::by_code, key)) == 0)
        return std::nullopt;
    return std::string(group.description.view());
}

void show_group(FormView& view, const std::string& description) {
    (void)FMSetFieldAndUpdate(view, "CGDG"_cc, std::string_view(description));
}

/// The answers in turn: a code that exists, one too short to name a group, a group that is missing. The last wins.
ErrorCode check_subgroup_code(FieldCall& call) {
    const Text<4> code = code_of(call.value);
    ErrorCode answer = ok;
    if (TRY_VALUE(db::exists(PartyGroupKey::by_code, code)))
        answer = msg::table_code_exists;
    if (code.trimmed().size() <= 2)
        return msg::sublevel_code_too_short;
    const std::optional<std::string> group = group_description(code);
    if (!group)
        return msg::upper_level_missing;
    show_group(call.view, *group);
    return answer;
}

ErrorCode subgroup_field(FieldCall& call) { return call.n == 1 ? check_subgroup_code(call) : ok; }

const TableFormRules groups{.table = "TBRG"_cc, .key_length = 2};
const TableFormRules subgroups{.table = "TBRG"_cc, .field = subgroup_field};

ErrorCode collect_group(ArchiveDesc& archive) {
    if (archive.window.record.size() < sizeof(TBRGRecord))
        archive.window.record.resize(sizeof(TBRGRecord));
    if (TBRGRecord* group = archive.record_as<TBRGRecord>())
        group->level = static_cast<PartyGroupLevel>(archive.record_type);
    return ok;
}

/// A sub-group that is shown names its group.
ErrorCode load_group(ArchiveDesc& archive, ArchiveEvent /*event*/) {
    DialogObject* dialog = table_window_slot("TBRG"_cc).dialog;
    if (!dialog || archive.record_type != static_cast<int>(PartyGroupLevel::SubGroup))
        return ok;
    if (PartySubgroupForm* form = WMGetFormRecord<PartySubgroupForm>(*dialog, "FM01"_cc))
        form->cgdg = Text<30>(group_description(form->cgcd).value_or(""));
    return ok;
}

} // namespace

ErrorCode cf_groups_field_proc(FieldCall& call) { return table_family_proc(groups, call); }

ErrorCode cf_subgroups_field_proc(FieldCall& call) {
    if (call.n == field_event::reformatted)
        if (const std::optional<std::string> group = group_description(code_of(call.view.record())))
            show_group(call.view, *group);
    return table_family_proc(subgroups, call);
}

void register_party_groups() {
    register_table_field_proc("TBRG"_cc, 1, cf_groups_field_proc);
    register_table_field_proc("TBRG"_cc, 2, cf_subgroups_field_proc);
    register_table_record_moves("TBRG"_cc, {.load = load_group, .collect = collect_group});
}
