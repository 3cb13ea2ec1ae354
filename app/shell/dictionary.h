// The data dictionary that comes with the program: its message lists and program texts, kept open for the whole run.
#pragma once

#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/resources/item_list.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/resources/small_db.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The descriptions of record fields in the dictionary's tree: for each field path ("RATE[3].IMPO") a default format
/// and a title.
class DictionaryCards {
public:
    struct Card {
        FieldFormat format;
        std::string title;
    };

    /// ER_NOT_FOUND when the dictionary has no descriptions.
    ErrorCode open(ResFile& dictionary);
    bool is_open() const { return list_ >= 0; }
    /// ER_NOT_FOUND for a path that is not described.
    ErrorCode read(const FieldPath& path, Card& card);

private:
    SDTree tree_;
    int list_ = -1;
};

struct DataDictionary {
    ResFile file;
    ListRef various;  ///< VARS: captions and texts by code
    ListRef errors;   ///< FMER: item n is the text of error -(2000 + n)
    ListRef warnings; ///< FMWA: item n is the text of warning -(4000 + n)
    ListRef actions;  ///< ACTS: the commands and archives that carry a right, in the order of the rights table
    std::unique_ptr<DictionaryCards> cards;          ///< read when first asked for
    std::map<FourCharCode, ListRef> archive_indexes; ///< `KSxx` of each archive, read when first asked for
};

/// Empty until open_data_dictionary has run.
DataDictionary& data_dictionary();

/// Opens the shipped dictionary and loads its four message lists. A failure leaves it closed.
ErrorCode open_data_dictionary();
void close_data_dictionary();

/// The field descriptions of the open dictionary; null when it has none.
DictionaryCards* dictionary_cards();

/// An archive's record layout as the dictionary describes it: the fields of its records and their size.
struct ArchiveLayout {
    std::vector<FormField> fields;
    std::size_t record_size = 0;

    RecordLayout layout() const { return {fields, record_size}; }
};
/// None when the dictionary is not open, has no layout for the archive, or a damaged one.
std::optional<ArchiveLayout> load_archive_layout(FourCharCode archive);
/// The same from a dictionary given.
std::optional<ArchiveLayout> load_archive_layout(ResFile& dictionary, FourCharCode archive);

/// The id under which the dictionary keeps an archive's layout: RL and the archive's last two letters.
FourCharCode archive_layout_id(FourCharCode archive);

/// Loads the layout of that id, for a layout that no archive names (a configuration record, say); its record size, the
/// load error, or ER_BAD_OBJECT for a damaged one.
ErrorCode load_layout_resource(ResFile& dictionary, FourCharCode id, ArchiveLayout& layout);

/// The VARS text of that code, in Windows-1252. A missing one is reported, and is empty.
std::string program_text(FourCharCode code);
/// The archive's name as the lists show it: its VARS text, or its code where the list has none.
std::string archive_title(FourCharCode archive);

/// The label of a kind of fiscal document (a `DocumentKind`): a delivery note (which the flag says is invoiced later or
/// not), an invoice, or another document; empty for the other kinds.
std::string document_type_label(int type, bool delivery_note_with_invoice);
