// The import templates `IM`xx that the record declarations give every archive, and the document that describes them.
#pragma once

#include "framework/runtime/fields/item_set.h"
#include "tools/recgen/declarations.h"

namespace rescomp {

struct TemplateColumn {
    recgen::Value value;                      ///< its title is the one its code has in any declaration
    bool ignored = false;                     ///< a figure that posting keeps: written, passed over on import
    const recgen::Field* described = nullptr; ///< the declaration that titles it, with its lookups or choices
};

struct TemplateType {
    int type = 0;
    const recgen::Layout* layout = nullptr;
    std::vector<TemplateColumn> columns;
};

struct ImportTemplate {
    const recgen::Record* record = nullptr;
    FourCharCode id = FourCharCode::None;
    /// Type 0, the default list, first; then the record types that have columns.
    std::vector<TemplateType> types;

    ItemSet item_set() const;
};

/// One for each archive that is not rows of another, in the order of their codes; an archive without a titled field
/// has none. Fails where an `import` line names what cannot be a column.
std::vector<ImportTemplate> import_templates(const recgen::Declarations& records);

/// `docs/import-formats.md`.
std::string import_formats_document(const recgen::Declarations& records);

} // namespace rescomp
