/*
 * Opens the shipped dictionary file and answers every lookup from one DataDictionary that lives as
 * long as the program. open_data_dictionary has to run first: it loads the four message lists at
 * once, while the field descriptions wait for the first call of dictionary_cards and the archive
 * layouts are read from the file at each request. Lookups turn a missing entry into an empty or
 * substitute value where they can. close_data_dictionary drops everything together, and opening
 * starts with it, so nothing of an earlier dictionary survives.
 */
#include "app/shell/dictionary.h"

#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/query_list.h"
#include "records/tables/tbtd.h"

#include <array>
#include <cstring>

namespace {

/// A field count and a record size, both 16-bit, before eight reserved bytes and the field table.
constexpr std::size_t layout_header_size = 12;
// Room for one value: 4 bytes of format and up to 252 of title. A longer title is cut.
constexpr std::size_t largest_card = 256;

} // namespace

ErrorCode DictionaryCards::open(ResFile& dictionary) {
    // Reset first and set again only by the last step, so is_open stays false after a failure
    // anywhere between.
    list_ = -1;
    SDClear(tree_);
    if (!SDIsOpen(tree_))
        TRY(SDOpenRoot(tree_));
    TRY(SDLoadFromResFile(tree_, dictionary));
    SDEntry entry;
    // The path gives the type and id of the node that holds the descriptions; SDFindNode turns
    // them into the list index that read uses.
    TRY(SDResolvePath(tree_, "/Info/CardDesc", entry));
    list_ = TRY_VALUE(SDFindNode(tree_, entry.type, entry.id));
    return ok;
}

ErrorCode DictionaryCards::read(const FieldPath& path, Card& card) {
    if (!is_open())
        return ER_NOT_FOUND;
    const std::string key = path.to_text();
    // Every failure of the search is given as "not described", so callers have one code to expect
    // for a path without a card.
    if (SDQueryFind(tree_, list_, bytes_of(std::string_view(key))).failed())
        return ER_NOT_FOUND;
    std::array<std::uint8_t, largest_card> value{};
    QueryRequest request{.value = value};
    TRY(SDQueryGetCurrent(tree_, list_, request));
    // The stored value may be longer than the buffer; the limit keeps the title below from reading
    // past its end.
    const std::size_t length = std::min<std::size_t>(request.value_length, value.size());
    UInt32 format;
    if (length < sizeof format)
        return ER_NOT_FOUND;
    // Copied out because the byte array need not be aligned for a 32-bit word.
    std::memcpy(&format, value.data(), sizeof format);
    card.format = FieldFormat::from_word(format.get());
    // The title is what follows the format word, up to the first zero byte: a value of 12 bytes
    // leaves 8, and "Totale" followed by two zeros becomes "Totale".
    card.title.assign(reinterpret_cast<const char*>(value.data()) + sizeof format, length - sizeof format);
    if (const auto end = card.title.find('\0'); end != std::string::npos)
        card.title.erase(end);
    return ok;
}

DataDictionary& data_dictionary() {
    static DataDictionary dictionary;
    return dictionary;
}

ErrorCode open_data_dictionary() {
    DataDictionary& dictionary = data_dictionary();
    close_data_dictionary();
    // Kept in a local until all four lists are loaded. The other functions test dictionary.file,
    // so they never see a file whose lists failed to load.
    ResFile file;
    TRY(RFOpenFile(file, shipped_file("MoxalDic.tdic"), ResOpen::Read));
    const std::pair<ListRef*, FourCharCode> lists[] = {{&dictionary.various, "VARS"_cc},
                                                       {&dictionary.errors, "FMER"_cc},
                                                       {&dictionary.warnings, "FMWA"_cc},
                                                       {&dictionary.actions, "ACTS"_cc}};
    for (const auto& [list, code] : lists) {
        const ErrorCode loaded = TXLoadListResource(*list, file, item_list_type, code);
        // A list that no resource fills is empty, not missing.
        if (loaded == ER_NOT_FOUND)
            TRY(TXListRefNew(*list, code, 16, 1));
        else
            TRY(loaded);
    }
    dictionary.file = std::move(file);
    return ok;
}

// Also runs before the first opening, when there is nothing to drop yet. Pointers obtained from
// dictionary_cards are invalid afterwards.
void close_data_dictionary() {
    DataDictionary& dictionary = data_dictionary();
    dictionary.cards.reset();
    for (ListRef* list : {&dictionary.various, &dictionary.errors, &dictionary.warnings, &dictionary.actions})
        TXListRefDispose(*list);
    // The lists are disposed of before the map is cleared, because afterwards nothing leads to
    // them.
    for (auto& [archive, list] : dictionary.archive_indexes)
        TXListRefDispose(list);
    dictionary.archive_indexes.clear();
    dictionary.file = ResFile();
}

// The result still belongs to the dictionary. After a failed load the closed object stays in
// place, which is how later calls know not to try again until the dictionary is reopened.
DictionaryCards* dictionary_cards() {
    DataDictionary& dictionary = data_dictionary();
    if (!dictionary.cards && dictionary.file.is_open()) {
        dictionary.cards = std::make_unique<DictionaryCards>();
        // A dictionary without descriptions gives none, and is not asked again.
        (void)dictionary.cards->open(dictionary.file);
    }
    return dictionary.cards && dictionary.cards->is_open() ? dictionary.cards.get() : nullptr;
}

std::optional<ArchiveLayout> load_archive_layout(FourCharCode archive) {
    DataDictionary& dictionary = data_dictionary();
    if (!dictionary.file.is_open())
        return std::nullopt;
    return load_archive_layout(dictionary.file, archive);
}

std::string program_text(FourCharCode code) {
    std::string text;
    if (const ErrorCode found = TXListRefGetText(data_dictionary().various, code, text); found.failed()) {
        report_error(found, "CSTR"_cc, code_to_text(code));
        return {};
    }
    return text;
}

// Unlike program_text it reports nothing when the text is missing, and it treats an empty text as
// missing too.
std::string archive_title(FourCharCode archive) {
    std::string name;
    if (TXListRefGetText(data_dictionary().various, archive, name).failed() || name.empty())
        return code_to_text(archive);
    return name;
}

// The flag matters for delivery notes alone. A number that matches no listed kind falls to the
// default and gives an empty label.
std::string document_type_label(int type, bool delivery_note_with_invoice) {
    switch (static_cast<DocumentKind>(type)) {
        case DocumentKind::DeliveryNote: return program_text(delivery_note_with_invoice ? "DDTD"_cc : "DDTN"_cc);
        case DocumentKind::Invoice:
        case DocumentKind::CreditNote:
        case DocumentKind::InvoiceReceipt: return program_text("FATD"_cc);
        case DocumentKind::ProForma:
        case DocumentKind::FiscalReceipt:
        case DocumentKind::DebitNote: return program_text("DFDE"_cc);
        default: return {};
    }
}

// "ABCD" becomes "RLCD". Archives whose codes end in the same two letters therefore share a
// layout.
FourCharCode archive_layout_id(FourCharCode archive) { return code_from_text("RL" + code_to_text(archive).substr(2)); }

ErrorCode load_layout_resource(ResFile& dictionary, FourCharCode id, ArchiveLayout& layout) {
    ByteVector bytes;
    TRY(RFLoadIntoBuffer(dictionary, "qrmc"_cc, id, bytes));
    // A field count and a record size, both 16-bit, before eight reserved bytes and the field table.
    if (bytes.size() < layout_header_size)
        return ER_BAD_OBJECT;
    UInt16 count;
    UInt16 size;
    std::memcpy(&count, bytes.data(), sizeof count);
    std::memcpy(&size, bytes.data() + sizeof count, sizeof size);
    // The count comes from the file, so it is checked against the bytes really loaded before
    // anything is copied. With 3 fields the resource needs at least 12 + 3 * sizeof(FormField)
    // bytes; extra bytes at the end are accepted.
    if (count.get() == 0 || size.get() == 0 || layout_header_size + count.get() * sizeof(FormField) > bytes.size())
        return ER_BAD_OBJECT;
    // The layout is written only after all the checks, so a failed load leaves the caller's layout
    // unchanged.
    layout.record_size = size.get();
    layout.fields.resize(count.get());
    std::memcpy(layout.fields.data(), bytes.data() + layout_header_size, count.get() * sizeof(FormField));
    return static_cast<std::int32_t>(layout.record_size);
}

// A missing layout and a damaged one look the same to the caller; load_layout_resource tells them
// apart.
std::optional<ArchiveLayout> load_archive_layout(ResFile& dictionary, FourCharCode archive) {
    ArchiveLayout layout;
    if (load_layout_resource(dictionary, archive_layout_id(archive), layout).failed())
        return std::nullopt;
    return layout;
}
