// The import and export window: the user picks an archive, composes the list of its fields that go into a text file or
// come from one, may keep that list in a small file and load it again, sets the options and starts the run.
#pragma once

#include "app/archives/archive_decl.h"
#include "app/shell/dictionary.h"
#include "app/shell/text_exchange.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class ProgramRegistry;

/// Opens the window in that direction (window 1930), or brings an open one forward as it is.
void open_import_export(ExchangeMode mode);

/// The window's part of the configuration windows' procedure.
void register_import_export_form(ProgramRegistry& registry);

/// A row of the window's list of archives.
struct ExchangeArchive {
    FourCharCode code = FourCharCode::None;
    std::string name; ///< Windows-1252
};

/// The archives of the catalogue that this login can reach, the prices of the price lists, and in import mode the file
/// of marked changes to several archives but not the companies; sorted by name, byte by byte.
std::vector<ExchangeArchive> exchange_archive_rows(ExchangeMode mode);

// ---- The field-list file ----

/// "Lista Campi": a 16-bit count, the archive's code, then the dictionary path of each chosen field in order.
inline constexpr FourCharCode field_list_type = "IECN"_cc;
inline constexpr FourCharCode field_list_creator = "MOXS"_cc;

struct FieldList {
    FourCharCode archive = FourCharCode::None;
    std::vector<DictionaryPath> paths;
};

ByteVector encode_field_list(FourCharCode archive, std::span<const ExchangeField> fields);
/// None for bytes that are not a field list: an archive code of other than four letters or digits, or a size that
/// is not the head and as many paths as its count says.
std::optional<FieldList> decode_field_list(ByteView bytes);

// ---- The prices of the price lists, which have no descriptor of their own ----

/// For the run only: the record layout of the prices as the dictionary describes it, and a descriptor over it.
struct PriceArchive {
    ArchiveLayout layout;
    ArchiveDesc archive;
};

/// A descriptor with a record of the layout's size, the count given, and PriceKeySelectors as its handler.
std::unique_ptr<PriceArchive> make_price_archive(ArchiveLayout layout, int record_count);

/// The selectors of that descriptor: the record id of the price whose key (list number and article number, the first
/// six bytes of the record given) is that of key 1, ER_NO_KEY for a shorter record; nothing for any other event.
class PriceKeySelectors : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc&) override { return ok; }
    ErrorOr<int> record_type(ArchiveDesc&, bool, ByteView) override { return 0; }
    ErrorOr<RecordId> find_key(ArchiveDesc& archive, ByteView record) override;
};
