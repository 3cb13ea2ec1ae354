/*
 * Supplies the entries of the pop-up lists and answers the requests and expressions of forms that
 * depend on them or on the archives. Lists built from the code tables, or set by a caller, are
 * held in one map for the session; a list missing there is loaded from the data dictionary
 * whenever it is asked for. build_popup_lists fills the map from a table of sources and has to run
 * again before changed records show in the lists. Codes and list positions are translated into
 * each other by the first two characters of an entry, with positions counted from 1.
 */
#include "app/shell/popup_lists.h"

#include "app/archives/field_services.h"
#include "app/shell/coded_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_checks.h"
#include "app/shell/form_labels.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/forms/form_view.h"
#include "records/core/tbma.h"
#include "records/core/tbut.h"
#include "records/tables/tbrv.h"
#include "records/tables/tbtd.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Created at first use and shared by every function here that builds, sets or finds a list. An
// entry in this map hides the dictionary's list of the same code, even when the entry is empty.
std::map<FourCharCode, std::vector<std::string>>& session_lists() {
    static std::map<FourCharCode, std::vector<std::string>> lists;
    return lists;
}

/// How one list is built from a code table: the bytes of the item, which document kinds it keeps, and whether it
/// holds the activities of the current company instead of the table's records.
struct PopupListSource {
    FourCharCode list;
    FourCharCode table;
    std::size_t record_size;
    std::size_t text_offset;
    std::size_t item_length;
    std::size_t code_length; ///< 0: the item is the text alone
    std::size_t trailing_blanks;
    DocumentKind first_kind = DocumentKind{}; ///< a zero kind keeps every record
    DocumentKind last_kind = DocumentKind{};
    bool activities = false;
};

// Scanned records arrive as plain bytes, so keeps_record finds the kind by this offset. It belongs
// to TBTDRecord alone: a source that sets first_kind must read that table.
constexpr std::size_t document_kind_offset = offsetof(TBTDRecord, kind);

// For coded items the length covers code, blank and description: 43 with a code of 2 leaves 40 for
// the description. The trailing blanks come on top, so an "lmag" item is 53 characters long.
const std::array<PopupListSource, 8> popup_list_sources{{
    {"lazi"_cc, "TBUT"_cc, sizeof(TBUTRecord), offsetof(TBUTRecord, name), 41, 0, 0},
    {"lmag"_cc, "TBMA"_cc, sizeof(TBMARecord), offsetof(TBMARecord, code), 43, 2, 10},
    {"lrgv"_cc, "TBRV"_cc, sizeof(TBRVRecord), offsetof(TBRVRecord, code), 43, 2, 0},
    {"l_td"_cc, "TBTD"_cc, sizeof(TBTDRecord), offsetof(TBTDRecord, code), 43, 2, 0, DocumentKind::DeliveryNote,
     DocumentKind::InvoiceReceipt},
    {"l_to"_cc, "TBTD"_cc, sizeof(TBTDRecord), offsetof(TBTDRecord, code), 43, 2, 0, DocumentKind::CustomerOrder,
     DocumentKind::CustomerOrder},
    {"l_ta"_cc, "TBTD"_cc, sizeof(TBTDRecord), offsetof(TBTDRecord, code), 43, 2, 0, DocumentKind::SupplierOrder,
     DocumentKind::SupplierOrder},
    {"l_tp"_cc, "TBTD"_cc, sizeof(TBTDRecord), offsetof(TBTDRecord, code), 43, 2, 0, DocumentKind::Offer,
     DocumentKind::Offer},
    {"latt"_cc, "TBUT"_cc, sizeof(TBUTRecord), offsetof(TBUTRecord, activity_descriptions), 41, 0, 0, {}, {}, true},
}};

/// The text of a stored field, up to its first zero and without its trailing blanks.
std::string stored_text(ByteView record, std::size_t offset, std::size_t length) {
    // An offset past the end gives an empty text, and a length that runs past the end is cut to
    // what the record holds.
    if (offset >= record.size())
        return {};
    const std::string_view text =
        before_terminator(text_of(record.subspan(offset, std::min(length, record.size() - offset))));
    return std::string(text.substr(0, static_cast<std::size_t>(TXTrimmedLength(text))));
}

// Also cuts a text that is longer than the width, so the result has exactly this many characters.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

/// The code, a blank, then the description filling the rest of the item, then the trailing blanks.
std::string coded_item(const PopupListSource& source, ByteView record) {
    // With an item length of 43 and a code of 2, length is 44 and the description gets 44 - 2 - 2
    // = 40 characters; 2 + 1 + 40 makes 43 again. The description is read straight after the code,
    // so the two fields must be adjacent in the record.
    const std::size_t length = source.item_length + 1;
    std::string item = padded(stored_text(record, source.text_offset, source.code_length), source.code_length);
    item += ' ';
    item += padded(stored_text(record, source.text_offset + source.code_length, length - source.code_length - 2),
                   length - source.code_length - 2);
    item.append(source.trailing_blanks, ' ');
    return item;
}

bool keeps_record(const PopupListSource& source, ByteView record) {
    if (source.first_kind == DocumentKind{})
        return true;
    std::int16_t kind = 0;
    // Copied out rather than read through a pointer, since the byte buffer is not an object of the
    // record's type. Both ends of the range are included, so equal ends keep a single kind.
    std::memcpy(&kind, record.data() + document_kind_offset, sizeof kind);
    return kind >= static_cast<std::int16_t>(source.first_kind) && kind <= static_cast<std::int16_t>(source.last_kind);
}

/// Every company by its number; one that has no name yet is known by its number.
std::vector<std::string> company_names() {
    std::vector<std::string> names;
    // At least one company is listed, even when the stored count is zero.
    const int count = std::max<int>(session().common.company_count.get(), 1);
    for (int company = 1; company <= count; ++company) {
        TBUTRecord record;
        // A record that cannot be read is treated like one without a name: company 3 then appears
        // as "3". Skipping it would shift the later companies away from the positions that match
        // their numbers.
        const bool named = db::read(record, company).succeeded() && !record.name.is_blank();
        names.emplace_back(named ? std::string(record.name.trimmed()) : std::to_string(company));
    }
    return names;
}

/// The first activity of the current company; the other three too when it has several, blank ones included.
std::vector<std::string> activity_items() {
    const TBUTRecord& company = session().company;
    const std::size_t count = company.has_several_activities.get() == YesNo::Yes ? 4 : 1;
    std::vector<std::string> items;
    for (std::size_t activity = 0; activity < count; ++activity) {
        // The codes and the descriptions are two separate arrays in the record, so each activity's
        // place is found by stepping through both by their element size. The items are copies:
        // they show the company as it was when the list was built.
        const ByteView record = bytes_of(company);
        const std::size_t code = offsetof(TBUTRecord, activity_codes) + activity * company.activity_codes[0].size();
        const std::size_t description =
            offsetof(TBUTRecord, activity_descriptions) + activity * company.activity_descriptions[0].size();
        items.push_back(
            padded(stored_text(record, code, company.activity_codes[0].size()), company.activity_codes[0].size()) +
            ' ' +
            padded(stored_text(record, description, company.activity_descriptions[0].size()),
                   company.activity_descriptions[0].size()));
    }
    return items;
}

ErrorCode build_popup_list(const PopupListSource& source) {
    // This test has to come before the one on code_length, because the activities' source has a
    // code length of zero too and would otherwise be filled with company names.
    if (source.activities) {
        session_lists()[source.list] = activity_items();
        return ok;
    }
    if (source.code_length == 0) {
        session_lists()[source.list] = company_names();
        return ok;
    }
    // Collected apart and stored only after the scan has ended well, so a failure halfway leaves
    // the previous list in place.
    std::vector<std::string> items;
    std::vector<std::uint8_t> record(source.record_size);
    db::ByteScan scan(source.table, 1);
    while (scan.next(record)) {
        if (keeps_record(source, record))
            items.push_back(coded_item(source, record));
    }
    // The loop ends both at the last record and on a failure; only the status tells the two apart.
    TRY(scan.status());
    session_lists()[source.list] = std::move(items);
    return ok;
}

/// The entries of a list the session or the dictionary holds; none when neither has it.
std::optional<std::vector<std::string>> find_popup_list(FourCharCode list) {
    // The session's list comes first, and the caller gets a copy that later changes to the map do
    // not touch.
    if (const auto found = session_lists().find(list); found != session_lists().end())
        return found->second;
    ListRef loaded;
    if (!data_dictionary().file.is_open() ||
        TXLoadListResource(loaded, data_dictionary().file, item_list_type, list).failed())
        return std::nullopt;
    std::vector<std::string> entries;
    const int count = TXListRefCount(loaded).value();
    for (int item = 1; item <= count; ++item) {
        std::string text;
        // An entry whose text cannot be fetched is left out, and those after it move up one
        // position.
        if (TXListRefGetText(loaded, item, text).succeeded())
            entries.push_back(text);
    }
    return entries;
}

/// Numbers are pushed as numbers, decimals keeping their decimals; texts as texts.
void push_value(ExpressionMachine& machine, ConstFieldRef value) {
    // Decimal is tested ahead of the other numeric types, which are all pushed as integers and
    // would lose the decimals.
    const FieldType kind = value.type == FieldType::Decimal ? FieldType::Decimal
                           : is_numeric(value.type)         ? FieldType::Integer
                                                            : FieldType::Text;
    EXPushField(machine, value, kind);
}

// The archive may be given as a text of its code or as the number that holds the code's
// characters.
FourCharCode archive_argument(const ExpressionValue& argument) {
    if (argument.kind() == FieldType::Text)
        return code_from_text(argument.text());
    return static_cast<FourCharCode>(static_cast<std::uint32_t>(argument.integer()));
}

} // namespace

void build_popup_lists() {
    ProgressBox progress(program_text("WACM"_cc), static_cast<int>(popup_list_sources.size()));
    int built = 0;
    for (const PopupListSource& source : popup_list_sources) {
        if (const ErrorCode failed = build_popup_list(source); failed.failed()) {
            // The lists built so far keep their new items, the others their old ones.
            report_error(failed, "UPLS"_cc);
            return;
        }
        // Counted after the list is stored, so the progress shows finished lists.
        progress.step(++built);
    }
}

// An empty set of entries removes the session's list instead of storing an empty one, so the
// dictionary's list of that code, if there is one, shows again.
void set_popup_list(FourCharCode list, std::vector<std::string> entries) {
    if (entries.empty())
        session_lists().erase(list);
    else
        session_lists()[list] = std::move(entries);
}

// A missing list and an empty one look the same here; find_code_in_list keeps them apart.
std::vector<std::string> popup_list_entries(FourCharCode list) {
    return find_popup_list(list).value_or(std::vector<std::string>{});
}

// Gives the position from 1, 0 when no entry matches, and no_such_popup_list when the list itself
// cannot be found. Only the first two characters count and case is ignored: "ab" finds "AB" at the
// head of an entry.
std::int32_t find_code_in_list(FourCharCode list, std::string_view code) {
    const std::optional<std::vector<std::string>> entries = find_popup_list(list);
    if (!entries)
        return no_such_popup_list;
    const std::string_view wanted = code.substr(0, 2);
    for (std::size_t entry = 0; entry < entries->size(); ++entry) {
        const std::string_view text = (*entries)[entry];
        if (text.size() >= wanted.size() && TXToLower(text.substr(0, wanted.size())) == TXToLower(wanted))
            return static_cast<std::int32_t>(entry + 1);
    }
    return 0;
}

// The reverse of find_code_in_list. Position 0 means nothing chosen and gives a blank code with
// success; a position outside the list, or a missing list, gives -1 and leaves the code as it was.
std::int32_t get_code_from_list(FourCharCode list, int position, std::array<char, 2>& code) {
    if (position == 0) {
        code = {' ', ' '};
        return 0;
    }
    const std::optional<std::vector<std::string>> entries = find_popup_list(list);
    if (!entries || position < 0 || static_cast<std::size_t>(position) > entries->size())
        return -1;
    const std::string& text = (*entries)[static_cast<std::size_t>(position - 1)];
    // An entry shorter than two characters is filled up with blanks, so "7" gives '7' and ' '.
    code = {text.size() > 0 ? text[0] : ' ', text.size() > 1 ? text[1] : ' '};
    return 0;
}

// The pool is loaded the first time it is needed. The result of the loading is not checked here;
// the lookup is made in either case.
FourCharCode pool_list_code(int offset) {
    if (!common_pool_loaded() && data_dictionary().file.is_open())
        (void)load_common_pool(data_dictionary().file);
    return common_pool_list(offset);
}

// Each selector gives its arguments a meaning of its own, and a selector that is not handled gives
// 0. Where b is to be changed in place, get_if yields nothing if it holds another type, and the
// request then has no effect.
std::int32_t field_form_application(FormView& view, FormSelector selector, Arg a, Arg b) {
    if (selector == FormSelector::LabelDrawn) {
        if (auto* label = b.get_if<std::string>())
            relabel_form_label(view, *label);
        return 0;
    }
    if (selector == FormSelector::ListEntries) {
        // Here a is the offset of a list in the common pool, and b the vector that receives the
        // entries.
        if (auto* entries = b.get_if<std::vector<std::string>>())
            *entries = popup_list_entries(pool_list_code(a.integer()));
        return 0;
    }
    // A field with a help text or a code list shows its help while it has the caret.
    if (selector == FormSelector::Notify && (a == FormNotice::EnteredExtra || a == FormNotice::LeftExtra)) {
        archive_field_focus(view, a == FormNotice::EnteredExtra ? field_entered : field_left);
        return 0;
    }
    // Control with "<" opens the record behind a code field, Control with "D" the list to choose a code from.
    if (selector == FormSelector::CommandKey) {
        const std::int32_t key = a.integer();
        if (key != static_cast<int>(FieldRequest::OpenRecord) && key != static_cast<int>(FieldRequest::CodeList))
            return 0;
        // Only -1 from the archive's handler becomes 1; every other outcome gives 0, like a key
        // that is not one of the two.
        return archive_field_event(view, static_cast<FieldRequest>(key)) == -1 ? 1 : 0;
    }
    // A refused field shows why; "Correggi" sends the user back to it.
    if (selector == FormSelector::Report) {
        // The view counts fields from 1 and the descriptor from 0. Without a current field the
        // index is -1, and the message is chosen as for a text field.
        const int field = view.current_field() - 1;
        const FieldType type = field >= 0 ? view.descriptor_entry(field).type.get() : FieldType::Text;
        return show_message_by_code(field_refusal_message(a.integer(), type));
    }
    return 0;
}

// Answers three names that expressions may use: the value being checked, a field of its record by
// number, and whether a key exists in an archive. For any other request the machine's stack is
// left untouched.
void field_form_expression_hook(ExpressionMachine& machine, const ExpressionRequest& request,
                                const CheckContext& context) {
    using Selector = ExpressionRequest::Selector;
    if (request.selector == Selector::PushItem && request.name == checked_value_item) {
        push_value(machine, context.value);
    } else if (request.selector == Selector::PushItem && request.name == record_field_item) {
        const std::int64_t number = EXPop(machine).integer();
        if (number < 1 || static_cast<std::size_t>(number) > context.record.fields.size()) {
            // The field number has already been popped, so a value must still be pushed for the
            // expression to go on with; a number outside 1 to the field count gives -1.
            EXPushInteger(machine, -1);
            return;
        }
        push_value(machine, context.record.fields[static_cast<std::size_t>(number - 1)].in(context.record.record));
    } else if (request.selector == Selector::CallFunction && request.name == key_exists_function) {
        // Both arguments are read before EXDropCounted takes them off the stack. The key itself is
        // not among them: it is the value being checked, taken from the context.
        const FourCharCode archive = archive_argument(EXPeek(machine, 1));
        const auto key_number = static_cast<int>(EXPeek(machine, 2).integer());
        EXDropCounted(machine);
        // A numeric key is passed with all its bytes, since a byte of 0x20 at its end is part of
        // the number and not a blank.
        std::string_view key = text_of(context.value.bytes);
        // A text key is looked up without its trailing blanks.
        if (!is_numeric(context.value.type))
            key = key.substr(0, TXTrimmedLength(key));
        EXPushInteger(machine, QRMKeyExists(archive, key_number, bytes_of(key)) ? 1 : 0);
    }
}
