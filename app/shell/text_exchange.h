// What the import and export window asks of the package that reads and writes archives as text: the fields it offers
// for an archive, the field map of the chosen ones, and the runs themselves. The package installs these operations;
// until it does, the window's commands are not offered.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/fields/item_set.h"
#include "framework/runtime/four_char_code.h"

#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

enum class ExchangeMode : int { Import = 0, Export = 1 };

/// A field that the window offers or has chosen: its title, and where it lies in the dictionary's description of the
/// archive's record.
struct ExchangeField {
    std::array<char, 64> title{}; ///< ends with a zero byte
    DictionaryPath path{};

    std::string_view title_text() const;
    void set_title(std::string_view text);

    friend bool operator==(const ExchangeField&, const ExchangeField&) = default;
};
static_assert(sizeof(ExchangeField) == 100);

struct ExportOptions {
    bool all_records = false;  ///< "Esporta tutte le schede": linked open items and marked entries too
    bool field_names = false;  ///< "Esporta Nomi dei campi": a heading line before the records
    bool repeat_heads = false; ///< "Ripetizione delle testate": the head's fields on every row line
};

struct ImportOptions {
    bool check_only = false;        ///< "Elaborazione di controllo": test and log, store nothing
    bool multiple_deletion = false; ///< "Cancellazione multipla": delete the records that the file names
    bool change_file = false;       ///< the file is a file of marked changes to several archives
};

struct TextExchange {
    /// The fields of an archive's record that may be chosen, in the order of its description.
    std::function<std::vector<ExchangeField>(FourCharCode archive)> archive_fields;
    /// The columns of a file with exactly these fields, in this order.
    std::function<ItemSet(std::span<const ExchangeField> chosen)> field_map;
    /// Asks for the file and writes to it the records that pass the packed conditions (all of them when empty).
    std::function<void(ArchiveDesc& archive, const ItemSet& map, ByteView conditions, ExportOptions options)>
        export_archive;
    /// Asks for the file and imports it. The archive is null for a file of marked changes.
    std::function<void(ArchiveDesc* archive, const ItemSet& map, ImportOptions options)> import_archive;
};

/// Installs the operations and, the first time, the commands IMPO and EXPO. An incomplete set is refused.
void set_text_exchange(TextExchange exchange);
/// Null while nobody has installed them.
const TextExchange* text_exchange();
