// The warehouse's archives in the simulator: articles with their automatic codes and kits, the price lists with the
// price rows that a list makes for every article, and the stock movements with the blocks they post, around one plain
// model.
#pragma once

#include "database/posting/warehouse/movements.h"
#include "database/request.h"
#include "records/rules/company_rules.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/simulator.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace simulator {

/// A block of an article in one warehouse and year (0 the current, 1 the previous) made again from its movements by
/// other means than the replay of the walk, to be held against the stored one.
using StockRebuild =
    std::function<ProgressiveBlock(const CompanyRules&, const DBMGRecord& article, const Text<2>& warehouse, int year)>;

/// The lots of a movement's rows, by row number from 1: each lot's identifier and quantity, in the order sent.
using RowLots = std::map<int, std::vector<std::pair<std::string, std::int64_t>>>;

/// A row of a movement or a document that names a row of an order of the orders' subjects: the order, the row that
/// it names, its article and its quantity in whole pieces.
struct OrderLink {
    bool is_supplier = false;
    RecordId order = 0;
    int row = 0;
    std::string article;
    int quantity = 0;
    int line = 0; ///< the row of the movement or document that carries it, from 1
};

struct ModelMovement {
    std::vector<std::string> articles; ///< of its rows
    RowLots lots;
    bool is_load = false;  ///< its lots load; those of any other type unload
    RecordId document = 0; ///< the document that brought it, which alone changes it
    /// What the orders' subjects wrote it with: a row for each link, each naming one of their orders. Whoever else
    /// writes it sends rows that name none of those orders, and it is no longer theirs.
    std::vector<OrderLink> links;
    bool by_orders = false;
};

/// A lot by its article and identifier.
using LotKey = std::pair<std::string, std::string>;

/// A lot movement typed in the lots' window, of no stock movement: the lots it loads or unloads, and how much.
struct TypedLotMovement {
    bool loads = false;
    std::vector<std::pair<LotKey, std::int64_t>> rows;
};

/// What the stock movements' subjects keep of the movements, their lots and the articles, as plain as it can be kept.
/// Other subjects whose records bring stock movements keep theirs here too.
struct WarehouseModel {
    std::map<std::string, RecordId> articles;          ///< by code
    std::map<std::string, std::set<std::string>> kits; ///< the parts of each kit
    std::map<int, std::set<RecordId>> lists;           ///< the articles that each list has a row for
    int last_number = 0;                               ///< the last automatic article number given
    int next_typed = 0;                                ///< for codes typed by hand, in a shape of their own
    std::map<RecordId, ModelMovement> movements;
    std::set<LotKey> lots;             ///< the lots made; their articles stay
    int next_movement = 0;             ///< marks each movement's delivery note
    std::set<RecordId> order_articles; ///< the orders' own articles, which nothing deletes
    std::map<RecordId, TypedLotMovement> typed_lot_movements;
    /// Set while the orders' subjects walk: a link to a row of one of their orders of the kind, for a row of another
    /// subject's movement or document, or none while they have no order.
    std::function<std::optional<OrderLink>(Random&, bool is_supplier)> offer_order_link;
    /// Points the links of a movement just stored at the rows that its posting points them at.
    std::function<void(std::vector<OrderLink>&)> place_order_links;
};
std::shared_ptr<WarehouseModel> new_warehouse_model();

/// On any books: they make their own articles. The subjects share one model, which other subjects whose records bring
/// stock movements may share too. Every block is held against a replay of its stored rows, and against the rebuild
/// when one is given; every lot against the lots of the movements.
std::vector<std::unique_ptr<Subject>> warehouse_subjects(StockRebuild rebuild = {},
                                                         std::shared_ptr<WarehouseModel> model = nullptr);

/// With the checks of the lots of unloads on, the answer that a movement of that type and lots must have, in place of
/// the movement `changing` (0 for a new one): an unload names only lots that exist, and no request that sends lots
/// takes a lot's stock below zero, nor unloads a lot that it would make.
ErrorCode lot_refusal(const WarehouseModel& model, MovementType type, const std::vector<std::string>& articles,
                      const RowLots& lots, RecordId changing);

/// A movement that a document brought, or made again: the articles of its rows and the lots it sends; none keeps
/// those it had, nor the links of the orders' subjects. Only its document changes it.
void take_brought_movement(WarehouseModel& model, RecordId id, RecordId document, std::vector<std::string> articles,
                           const std::optional<RowLots>& lots, bool is_load);
void drop_movement(WarehouseModel& model, RecordId id);

/// The lots as a movement's write carries them.
db::MovementLots lots_to_send(const RowLots& lots);

/// The document's stock movement, with number 0 when it has none; and how many movements the books hold.
db::Request<DBMVRecord> movement_of(RecordId document);
int count_movements();

/// The stock movements alone, over the articles that the books hold when it is prepared, for one of several walkers
/// that write side by side: each marks its own movements with `mark`, and changes and deletes only those.
std::unique_ptr<Subject> stock_movements_subject(const std::string& mark);

/// The second warehouse and a causal of each of the 24 kinds, SK01 to SK24, unless the books have them.
void prepare_stock_books();

/// A causal of the firm's own goods for each code and movement type, unless the books have one of that code.
void add_own_causals(std::initializer_list<std::pair<std::string_view, int>> causals);

/// Adds a line for each block of each article, warehouse and year that is not what a replay of the stored rows gives,
/// or what the rebuild gives.
void compare_stock_blocks(const StockRebuild& rebuild, std::vector<std::string>& differences);

} // namespace simulator
