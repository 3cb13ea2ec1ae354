// The warehouse statistics, which the sales statistics package computes; until it is installed, the command STMG is
// not offered. The descriptions of the keys that its lines group by are the warehouse's own.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "resources/warehouse/price_utilities.h"

#include <functional>
#include <string>
#include <string_view>

/// What the window hands to the statistics: its options and ranges, the packed conditions (empty for none), and
/// whether the lines group by two levels ("Gruppo 2:" other than "Nessuno").
struct WarehouseStatisticsRequest {
    const WarehouseStatisticsData& options;
    const WarehouseStatisticsRangeForm& range;
    ByteView conditions;
    bool grouped = false;
};

using WarehouseStatistics = std::function<ErrorCode(const WarehouseStatisticsRequest& request)>;

/// Also registers the window and its command STMG, unless they are registered already. An empty function takes the
/// statistics away again; the command stays until the commands are cleared.
void set_warehouse_statistics(WarehouseStatistics statistics);

// The description of a key that a statistics line groups by, 40 characters at most: the record's, with its fields
// copied into the band where it has fields of the same codes; for a key that no record has, the program's text.
std::string describe_category_key(std::string_view key, RecordDescriptor band = {});
/// A key that begins with "#" is a descriptive row of a document, which names no article.
std::string describe_article_key(std::string_view key, RecordDescriptor band = {});
std::string describe_typology_key(std::string_view key, RecordDescriptor band = {});
