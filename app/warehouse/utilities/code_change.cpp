// The window "Variazione dei Codici" and its run: the coded fields of the chosen archive come from its record's
// declaration, the new value must exist, and each record is changed through the archive's rules.
#include "app/warehouse/utilities/code_change.h"

#include "app/archives/record_forms.h"
#include "app/print/print_state.h"
#include "app/print/print_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/pop_up_item.h"
#include "records/record_filter.h"
#include "records/schema.h"
#include "resources/archives/lookups.h"
#include "resources/warehouse/price_utilities.h"

#include <algorithm>
#include <any>
#include <memory>

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr FourCharCode window_code = "VARC"_cc;
/// In the four archives the code of key 1 stands at this byte of the record.
constexpr std::size_t code_offset = 26;
/// The longest value the window takes.
constexpr std::size_t value_length = 16;

// The form field that covers the same bytes gives the title, first from its dictionary card and
// then from its id written as text; the declaration's own field name is the last resort, when no
// form field matches.
std::string field_title(FieldTable layout, const ArchiveField& field) {
    const auto entry = std::ranges::find_if(layout, [&](const FormField& each) {
        // Offset and size must both agree, so a form field that starts at the same byte but has
        // another length does not lend its title.
        return each.offset.get() == field.offset && each.size.get() == field.size;
    });
    std::string title;
    if (entry != layout.end()) {
        DictionaryCards* cards = dictionary_cards();
        DictionaryCards::Card card;
        if (cards != nullptr && cards->read(FieldPath{FieldKey(entry->id.get())}, card).succeeded())
            title = card.title;
        // The title is still empty here when there is no dictionary, the card cannot be read or
        // the card has no title.
        if (title.empty())
            title = code_to_text(entry->id.get());
    }
    if (title.empty())
        title = std::string(field.name);
    // One of several suppliers, say: its number tells them apart.
    if (const std::size_t open = field.name.find('['); open != std::string_view::npos)
        title += " " + std::string(field.name.substr(open, field.name.find(']') - open + 1));
    return title;
}

/// The value over that length, blank-padded.
ByteVector padded(std::string_view value, std::size_t length) {
    // A shorter value is filled with blanks and a longer one is cut: "AB" over 4 gives "AB  ",
    // "ABCDE" gives "ABCD".
    ByteVector bytes(length, ' ');
    std::copy_n(value.begin(), std::min(value.size(), length), bytes.begin());
    return bytes;
}

// The view borrows the record's bytes and checks no bounds: the caller makes sure that offset and
// length lie inside the record and uses the view before the buffer is filled again.
std::string_view text_at(ByteView record, std::size_t offset, std::size_t length) {
    return {reinterpret_cast<const char*>(record.data()) + offset, length};
}

std::string_view padded_view(const ByteVector& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// Only the field's own length of the old value counts.
bool holds_old_value(ByteView record, const CodeChange& change) {
    const CodeField& field = change.field;
    if (field.offset + field.size > record.size())
        return false;
    // Both sides have the field's full length, so the match is exact and not by prefix: an old
    // value "A1" over 4 bytes becomes "A1  " and does not match "A12 ". A blank old value becomes
    // all blanks and matches an empty field. The padded temporary lives until the comparison is
    // done.
    return text_at(record, field.offset, field.size) == padded_view(padded(change.old_value.view(), field.size));
}

// Unchanged means that the record no longer held the old value when it was read under its lock;
// run_code_change counts it neither as changed nor as refused.
enum class RecordOutcome { Changed, Unchanged, Refused };

/// Read again under its lock, so that a change meanwhile is seen, and stored through the rules.
RecordOutcome change_record(const CodeChange& change, RecordId id, std::string& why) {
    // The lock is declared before the transaction, so it is destroyed after it: the record stays
    // held until the transaction is over, on each way out.
    const db::RecordLock lock(change.archive, id);
    if (lock.status().failed()) {
        why = message_text(lock.status());
        return RecordOutcome::Refused;
    }
    db::Transaction transaction;
    db::RecordBytes bytes;
    ErrorCode done = db::load_record(change.archive, id, bytes, Warehouse::Reference);
    // The scan saw the old value in its own earlier copy; this test on the fresh bytes decides.
    // Nothing has been stored yet, so leaving without a commit loses nothing.
    if (done.succeeded() && !holds_old_value(bytes.record, change))
        return RecordOutcome::Unchanged;
    if (done.succeeded()) {
        const ByteVector value = padded(change.new_value.view(), change.field.size);
        // The value is exactly as long as the field, and holds_old_value has just proved that the
        // field lies inside the record, so the copy touches no neighbouring byte.
        std::ranges::copy(value, bytes.record.begin() + change.field.offset);
        done = db::store_record(change.archive, id, bytes, {});
    }
    // A failed commit replaces the result and is reported as a refusal, like a failed load or
    // store.
    if (done.succeeded())
        done = transaction.commit();
    if (done.failed()) {
        why = message_text(done);
        return RecordOutcome::Refused;
    }
    return RecordOutcome::Changed;
}

// ---- The window ----

/// The coded fields of the archive chosen, kept while the window is open.
using ShownFields = std::vector<CodeField>;

// The list's entries count from 1 and the array from 0: entry 3 gives index 2, "DBPE". An entry
// outside 1 to 4 falls back to the first archive, so the 4 must follow the length of
// code_change_archives.
FourCharCode chosen_archive(DialogObject& dialog) {
    const int entry = option_value(dialog, "ARCL"_cc);
    return code_change_archives[entry >= 1 && entry <= 4 ? entry - 1 : 0];
}

/// None while the archive has no coded field.
const CodeField* chosen_field(DialogObject& dialog) {
    // This form of any_cast gives null instead of throwing when the window holds no list yet. The
    // pointer returned below leads into that list and is void once fill_fields replaces it.
    const auto* fields = std::any_cast<ShownFields>(&print_window_extra(dialog));
    if (fields == nullptr || fields->empty())
        return nullptr;
    const int entry = option_value(dialog, "FAVA"_cc);
    return &(*fields)[entry >= 1 && static_cast<std::size_t>(entry) <= fields->size() ? entry - 1 : 0];
}

// Runs when the window gets its defaults and again when another archive is chosen, since the
// fields offered depend on the archive.
void fill_fields(DialogObject& dialog) {
    ShownFields fields = list_linked_code_fields(chosen_archive(dialog));
    std::vector<std::string> titles;
    for (const CodeField& field : fields)
        titles.push_back(field.title);
    // The pop-up shows a dash when there is nothing to choose, while the list kept in the window
    // stays empty; chosen_field then returns null and the run does not start.
    if (titles.empty())
        titles.emplace_back("-");
    WMSetPopUpEntries(dialog, "FAVA"_cc, titles);
    // Back to the first entry: the number chosen for the previous archive would point at an
    // unrelated field, or past the end of the new list.
    dialog.data<CodeChangeData>().field = 1;
    Item(dialog, "FAVA"_cc).load();
    print_window_extra(dialog) = std::move(fields);
}

void set_defaults(DialogObject& dialog) {
    CodeChangeData& data = dialog.data<CodeChangeData>();
    data.archive = 1;
    data.field = 1;
    std::vector<std::string> archives;
    for (const FourCharCode archive : code_change_archives)
        archives.push_back(archive_title(archive));
    WMSetPopUpEntries(dialog, "ARCL"_cc, archives);
    // Comes after the archive has been set, because the fields are listed for the archive chosen.
    fill_fields(dialog);
}

/// The new value is judged as the user leaves the form, and when it changes.
ErrorCode code_change_fields(FieldCall& call) {
    const auto* form = call.form<CodeChangeRangeForm>();
    DialogObject* dialog = call.view.dialog();
    // Two events pass: leaving the form, and a non-zero event of the new value's own field. Events
    // of the other fields are accepted unchecked.
    if (!form || !dialog || (call.n != field_event::leaving && call.code != "ACOD"_cc) || call.n == 0)
        return ok;
    const CodeField* field = chosen_field(*dialog);
    if (field == nullptr)
        return ok;
    // The form's value is the starting point; for an event of the field itself the value that
    // comes with the call takes its place, provided its size is exactly that of the text being
    // overwritten.
    Text<16> value = form->acod;
    if (call.code == "ACOD"_cc && call.value.size() == sizeof(value))
        std::memcpy(&value, call.value.data(), sizeof(value));
    const ErrorCode checked = check_new_code(*field, value.view());
    // A position to return to is set only when leaving fails; a failed check in the field itself
    // just returns its error.
    if (checked.failed() && call.n == field_event::leaving)
        call.reenter = code_change_range_fields::acod - 1;
    return checked;
}

// Names at most 30 records, so that the message stays readable: with 31 keys the text holds the
// first 30 and then ", ...".
std::string joined(const std::vector<std::string>& keys) {
    std::string text;
    for (std::size_t i = 0; i < keys.size() && i < 30; ++i)
        text += (i == 0 ? "" : ", ") + keys[i];
    if (keys.size() > 30)
        text += ", ...";
    return text;
}

void run_from_window(DialogObject& dialog, ByteView conditions) {
    const auto* form = WMGetFormRecord<CodeChangeRangeForm>(dialog, form_item);
    const CodeField* field = chosen_field(dialog);
    if (!form || !field)
        return;
    // The value is checked once more at the start of the run, against the archive as it is now.
    if (const ErrorCode checked = check_new_code(*field, form->acod.view()); checked.failed()) {
        (void)show_message_by_code(checked);
        return;
    }
    // The field is copied into the change, so the run does not depend on the list kept in the
    // window.
    const CodeChange change{.archive = chosen_archive(dialog),
                            .field = *field,
                            .old_value = form->dcod,
                            .new_value = form->acod,
                            .from_key = form->dsel,
                            .to_key = form->asel,
                            .conditions = ByteVector(conditions.begin(), conditions.end())};
    // From here on each way out has to clear the client state again, also when the progress window
    // does not start.
    if (declare_client_state(window_code).failed())
        return;
    const int total = db::progress_total(change.archive);
    ProgressWindow progress;
    if (!progress.start(program_text("VACO"_cc), total)) {
        clear_client_state();
        return;
    }
    const CodeChangeOutcome outcome = run_code_change(change, [&](int read, std::string_view key) {
        progress.step(read);
        progress.set_code_text(without_padding(key));
    });
    progress.finish(total);
    clear_client_state();
    if (outcome.failure.failed())
        report_error(outcome.failure, window_code);
    // Shown after a failure too, so the user learns how many records were changed before the scan
    // stopped.
    std::string text = TXFormat(program_text("VACE"_cc), outcome.changed, static_cast<int>(outcome.not_changed.size()));
    if (!outcome.not_changed.empty())
        text += "\r" + joined(outcome.not_changed);
    (void)show_message_box(text, 0, outcome.not_changed.empty() ? ButtonSet::Continue : ButtonSet::Error);
}

} // namespace

std::vector<CodeField> list_linked_code_fields(FourCharCode archive) {
    std::vector<CodeField> fields;
    const ArchiveSchema* schema = program_schema().find(archive);
    if (schema == nullptr)
        return fields;
    const RecordLayout layout = archive_record_layout(archive);
    for (const CodeLookup& lookup : schema->lookups) {
        // Left out are lookups whose field is not declared, fields that are not text, and those
        // longer than the 16 characters that the window's values can hold.
        const ArchiveField* field = schema->find_field(lookup.field);
        // A field that may name several archives is listed once, by the first.
        if (field == nullptr || field->kind != ValueKind::Text || field->size > value_length ||
            std::ranges::any_of(fields, [&](const CodeField& each) { return each.offset == field->offset; }))
            continue;
        fields.push_back({.title = field_title(layout.fields, *field),
                          .offset = field->offset,
                          .size = field->size,
                          .refers_to = lookup.archive,
                          .key = lookup.key});
    }
    return fields;
}

// A blank value passes, which lets a run empty the field. So does a field whose archive or key is
// not declared, as there is nothing to look the value up in.
ErrorCode check_new_code(const CodeField& field, std::string_view value) {
    if (without_padding(value).empty())
        return ok;
    const ArchiveSchema* schema = program_schema().find(field.refers_to);
    const ArchiveKey* key = schema != nullptr ? schema->find_key(field.key) : nullptr;
    if (key == nullptr)
        return ok;
    // The field's own length of what was typed, over the length of the key that it names.
    const ByteVector typed = padded(value.substr(0, std::min<std::size_t>(value.size(), field.size)), key->size);
    const ErrorCode read = QRMKey2RecID(field.refers_to, field.key, typed);
    // A read error is returned as it is; only a search that ends without a record, id 0, becomes
    // "code not found".
    const RecordId id = TRY_VALUE(db::found_id(read, read.succeeded() ? read.value() : 0));
    return id == 0 ? msg::code_not_found : ok;
}

// Walks key 1 upwards from the lower bound and passes the matching records to change_record one by
// one. A refused record is noted and the walk goes on; an archive without a declaration or key 1
// ends the run before it reads.
CodeChangeOutcome run_code_change(const CodeChange& change, const CodeChangeProgress& progress) {
    CodeChangeOutcome outcome;
    const ArchiveSchema* schema = program_schema().find(change.archive);
    const ArchiveKey* key = schema != nullptr ? schema->find_key(1) : nullptr;
    if (key == nullptr) {
        outcome.failure = ER_PARAM;
        return outcome;
    }
    const std::size_t length = std::min<std::size_t>(key->size, value_length);
    const ByteVector last = padded(change.to_key.view(), length);
    const bool bounded = !change.to_key.is_blank();
    db::ByteScan scan(change.archive, 1);
    if (!change.from_key.is_blank())
        scan.from(padded(change.from_key.view(), length));
    ByteVector record(schema->size);
    int read = 0;
    while (scan.next(record)) {
        const std::string_view code = text_at(record, code_offset, length);
        // Stopping here relies on the scan's key order. The bound is compared blank-padded, not as
        // a prefix: with "B" as the last key, "B" itself is included but "B001" is already beyond
        // it.
        if (bounded && code > padded_view(last))
            break;
        // Called before the tests below, so the count covers the records read and not just those
        // changed.
        if (progress)
            progress(++read, code);
        // Tested on the scan's copy first, so that records that do not match cost neither a lock
        // nor a transaction.
        if (!holds_old_value(record, change) ||
            (!change.conditions.empty() && !match_record_filter(change.archive, record, change.conditions)))
            continue;
        std::string why;
        switch (change_record(change, scan.id(), why)) {
            case RecordOutcome::Changed: ++outcome.changed; break;
            case RecordOutcome::Unchanged: break;
            case RecordOutcome::Refused:
                // The code is a view into the scan's buffer, which the next read overwrites, so it
                // is copied into the message here.
                outcome.not_changed.push_back(std::string(without_padding(code)) + " (" + why + ")");
                break;
        }
    }
    outcome.failure = scan.status();
    return outcome;
}

void register_code_change() {
    add_print_window({
        .code = window_code,
        .member = members::varc,
        .window = windows::code_change,
        .defaults = set_defaults,
        .form_fields = code_change_fields,
        .reactions = {{"ARCL"_cc, fill_fields}},
        .report = run_from_window,
        .query_item = "ARCL"_cc,
    });
}
