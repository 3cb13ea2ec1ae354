#include "app/shell/popup_lists.h"

#include "app/archives/field_services.h"
#include "app/shell/coded_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/form_labels.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/forms/form_view.h"
#include "records/core/tbma.h"

#include <cstring>
#include <map>

namespace {

std::map<FourCharCode, std::vector<std::string>>& session_lists() {
    static std::map<FourCharCode, std::vector<std::string>> lists;
    return lists;
}

std::vector<std::string> company_names() {
    std::vector<std::string> names;
    const int count = std::max<int>(session().common.company_count.get(), 1);
    for (int company = 1; company <= count; ++company) {
        // A company that has no name yet is known by its number.
        TBUTRecord record;
        const bool named = db::read(record, company).succeeded() && !record.name.is_blank();
        names.emplace_back(named ? std::string(record.name.trimmed()) : std::to_string(company));
    }
    return names;
}

std::vector<std::string> warehouse_names() {
    std::vector<std::string> names;
    FIKeyEntry entry;
    for (int position = 1; QRMGetKey(TBMARecord::archive_code, 1, KeyMode::Nth, position, entry).succeeded();
         ++position) {
        TBMARecord warehouse;
        if (db::read(warehouse, FIKeyGetRecID(entry)).failed())
            break;
        names.push_back(std::string(warehouse.code.trimmed()) + " " + std::string(warehouse.description.trimmed()));
    }
    return names;
}

/// Numbers are pushed as numbers, decimals keeping their decimals; texts as texts.
void push_value(ExpressionMachine& machine, ConstFieldRef value) {
    const FieldType kind = value.type == FieldType::Decimal ? FieldType::Decimal
                           : is_numeric(value.type)         ? FieldType::Integer
                                                            : FieldType::Text;
    EXPushField(machine, value, kind);
}

FourCharCode archive_argument(const ExpressionValue& argument) {
    if (argument.kind() == FieldType::Text)
        return code_from_text(argument.text());
    return static_cast<FourCharCode>(static_cast<std::uint32_t>(argument.integer()));
}

} // namespace

void build_popup_lists() {
    session_lists()["lazi"_cc] = company_names();
    session_lists()["lmag"_cc] = warehouse_names();
}

std::vector<std::string> popup_list_entries(FourCharCode list) {
    if (const auto found = session_lists().find(list); found != session_lists().end())
        return found->second;
    std::vector<std::string> entries;
    ListRef loaded;
    if (!data_dictionary().file.is_open() ||
        TXLoadListResource(loaded, data_dictionary().file, item_list_type, list).failed())
        return entries;
    const int count = TXListRefCount(loaded).value();
    for (int item = 1; item <= count; ++item) {
        std::string text;
        if (TXListRefGetText(loaded, item, text).succeeded())
            entries.push_back(text);
    }
    return entries;
}

FourCharCode pool_list_code(int offset) {
    if (!common_pool_loaded() && data_dictionary().file.is_open())
        (void)load_common_pool(data_dictionary().file);
    return common_pool_list(offset);
}

std::int32_t field_form_application(FormView& view, FormSelector selector, Arg a, Arg b) {
    if (selector == FormSelector::LabelDrawn) {
        if (auto* label = b.get_if<std::string>())
            relabel_form_label(view, *label);
        return 0;
    }
    if (selector == FormSelector::ListEntries) {
        if (auto* entries = b.get_if<std::vector<std::string>>())
            *entries = popup_list_entries(pool_list_code(a.integer()));
        return 0;
    }
    // A field with a help text or a code list shows its help while it has the caret.
    if (selector == FormSelector::Notify && (a == FormNotice::EnteredExtra || a == FormNotice::LeftExtra)) {
        archive_field_focus(view, a == FormNotice::EnteredExtra ? field_entered : field_left);
        return 0;
    }
    // On a code field Ctrl-< opens the record of the code typed and Ctrl-D the list of the codes; on any other field
    // the key is left to the menus.
    if (selector == FormSelector::CommandKey && (a == std::int32_t{'<'} || a == std::int32_t{'D'}) &&
        is_code_field(view)) {
        (void)archive_field_event(view, a == std::int32_t{'<'} ? FieldRequest::OpenRecord : FieldRequest::CodeList);
        return 1;
    }
    // A refused field shows why; "Correggi" sends the user back to it.
    if (selector == FormSelector::Report)
        return show_message_by_code(a.integer());
    return 0;
}

void field_form_expression_hook(ExpressionMachine& machine, const ExpressionRequest& request,
                                const CheckContext& context) {
    using Selector = ExpressionRequest::Selector;
    if (request.selector == Selector::PushItem && request.name == checked_value_item) {
        push_value(machine, context.value);
    } else if (request.selector == Selector::PushItem && request.name == record_field_item) {
        const std::int64_t number = EXPop(machine).integer();
        if (number < 1 || static_cast<std::size_t>(number) > context.record.fields.size()) {
            EXPushInteger(machine, -1);
            return;
        }
        push_value(machine, context.record.fields[static_cast<std::size_t>(number - 1)].in(context.record.record));
    } else if (request.selector == Selector::CallFunction && request.name == key_exists_function) {
        const FourCharCode archive = archive_argument(EXPeek(machine, 1));
        const auto key_number = static_cast<int>(EXPeek(machine, 2).integer());
        EXDropCounted(machine);
        std::string_view key = text_of(context.value.bytes);
        // A text key is looked up without its trailing blanks.
        if (!is_numeric(context.value.type))
            key = key.substr(0, TXTrimmedLength(key));
        EXPushInteger(machine, QRMKeyExists(archive, key_number, bytes_of(key)) ? 1 : 0);
    }
}
