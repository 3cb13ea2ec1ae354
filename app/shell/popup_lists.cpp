#include "app/shell/popup_lists.h"

#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/ui/forms/form_view.h"
#include "records/core/tbma.h"

#include <cstring>
#include <map>

namespace {

constexpr std::int16_t list_descriptor = 2;

std::map<FourCharCode, std::vector<std::string>>& session_lists() {
    static std::map<FourCharCode, std::vector<std::string>> lists;
    return lists;
}

const ByteVector& pool() {
    static ByteVector bytes;
    static bool loaded = false;
    if (!loaded && data_dictionary().file.is_open()) {
        loaded = RFLoadIntoBuffer(data_dictionary().file, "pool"_cc, 0, bytes).succeeded();
    }
    return bytes;
}

std::vector<std::string> company_names() {
    std::vector<std::string> names;
    const int count = std::max<int>(session().common.company_count.get(), 1);
    for (int company = 1; company <= count; ++company) {
        TBUTRecord record;
        names.emplace_back(db::read(record, company).succeeded() ? std::string(record.name.trimmed())
                                                                 : std::to_string(company));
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
    const ByteVector& bytes = pool();
    if (offset <= 0 || static_cast<std::size_t>(offset) + 8 > bytes.size())
        return FourCharCode::None;
    Stored<std::int16_t> kind;
    std::memcpy(&kind, bytes.data() + offset, sizeof kind);
    if (kind.get() != list_descriptor)
        return FourCharCode::None;
    Stored<FourCharCode> code;
    std::memcpy(&code, bytes.data() + offset + 4, sizeof code);
    return code.get();
}

std::int32_t field_form_application(FormView&, FormSelector selector, Arg a, Arg b) {
    if (selector == FormSelector::ListEntries) {
        if (auto* entries = b.get_if<std::vector<std::string>>())
            *entries = popup_list_entries(pool_list_code(a.integer()));
        return 0;
    }
    // A refused field shows why; "Correggi" sends the user back to it.
    if (selector == FormSelector::Report)
        return show_message_by_code(a.integer());
    return 0;
}
