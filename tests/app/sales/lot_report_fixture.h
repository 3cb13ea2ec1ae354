// What the tests of the lot and credit reports share: the program started on the preset company, records put
// straight into its database, and the tab-separated lines of a report.
#pragma once

#include "database/database.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/files/folders.h"
#include "records/warehouse/lots.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

inline std::filesystem::path report_folder() {
    std::string path;
    must(native_path(program_folder(), path));
    return path;
}

/// The lines that hold the value as one of their fields.
inline std::vector<std::vector<std::string>> lines_with(const std::vector<std::vector<std::string>>& lines,
                                                        const std::string& value) {
    std::vector<std::vector<std::string>> found;
    for (const auto& line : lines)
        if (std::ranges::find(line, value) != line.end())
            found.push_back(line);
    return found;
}

inline Quantity whole_units(std::int64_t units) { return Quantity::from_units(units * 100, 2); }

/// A lot with those quantities as stored, its stock and mark as they follow from them.
inline std::int32_t store_lot(std::string_view article, std::string_view identifier, std::int64_t loaded,
                              std::int64_t unloaded) {
    DBLORecord lot;
    lot.article = Text<16>(article);
    lot.identifier = Text<30>(identifier);
    lot.loaded = whole_units(loaded);
    lot.unloaded = whole_units(unloaded);
    lot.stock = whole_units(loaded - unloaded);
    lot.stock_mark = Text<2>(loaded != unloaded ? "S " : "  ");
    const RecordId id = must(db::append(lot));
    lot.head.number = id;
    must(db::put(lot, id));
    return id;
}

/// A lot movement and its rows, put as they are: the lots keep what they hold.
struct LotMovementFixture {
    DBMLRecord head{};
    std::vector<DBRTRow> rows;

    LotMovementFixture& row(std::int32_t lot, std::int64_t quantity, std::int32_t movement = 0, std::int16_t line = 0) {
        DBRTRow made{};
        made.lot = lot;
        made.quantity = whole_units(quantity);
        made.movement = movement;
        made.movement_row = line;
        rows.push_back(made);
        return *this;
    }

    std::int32_t put() {
        const RecordId id = must(db::append(head));
        head.head.number = id;
        must(db::put(head, id));
        for (DBRTRow& made : rows) {
            made.head.master = id;
            must(db::append(made));
        }
        return id;
    }
};
