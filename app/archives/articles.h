// Articles found by any of their codes, the prices and discounts of a customer's class, framework agreements and the
// deposit titles, as the warehouse, sales, orders and till read them.
#pragma once

#include "database/types.h"
#include "records/rules/codes.h"
#include "records/tables/tbde.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbcs.h"
#include "records/warehouse/dbmg.h"

#include <optional>
#include <string>
#include <vector>

/// By its code, then by its alternative code, then by its bar code; each also as an EAN-13 when the company completes
/// numeric codes for it. Found through another code, `code` becomes the article's own.
bool find_dbmg_by_any_code(Text<16>& code, DBMGRecord& article, ScannerFlags completes);
/// With the options of the session's company.
bool find_dbmg_by_any_code(Text<16>& code, DBMGRecord& article);

/// What a customer's discount class gives an article.
struct ClassPrice {
    enum Answer { Nothing = 0, Discount = 1, NetPrice = 2 } answer = Nothing;
    DiscountText discount;
    AmountPair net_price;
};
/// The class of the customer, or else that of the customer's group: a row for the article itself first, then the
/// best row for its category and producer.
ClassPrice find_class_price(const Text<16>& article, const Text<6>& customer);
/// Writes the net price into the customer's own class, in the first row of the article that has no discount.
ErrorCode set_class_article_price(const Text<16>& article, const AmountPair& price, const Text<6>& customer);
/// The class of a group; ER_NO_KEY for a blank code too.
ErrorCode get_dbcs_by_code(const Text<4>& group, DBCSRecord& record);

enum class AgreementParty { Supplier, Customer };
struct AgreementCheck {
    ErrorCode answer = ok;
    Text<4> commission_category; ///< of the agreement, when the answer is ok
};
/// Whether the agreement holds on the day and for that customer or supplier. A blank or missing agreement holds.
AgreementCheck check_dbac_limits(const Text<16>& agreement, DayNumber day, const Text<6>& party, AgreementParty side);
/// The agreement's row for the article, as a row typed takes its price from it: an agreement that does not exist (or a
/// blank code) has nothing to say, and one that has no row for the article says so. A failed read is reported and
/// counts as not found.
struct AgreementRowFound {
    bool agreement_found = false;
    std::optional<DBRQRow> row;
};
AgreementRowFound find_agreement_row(const Text<16>& agreement, const Text<16>& article);

struct DepositTitle {
    Text<40> description;
    GoodsState state = GoodsState::Unset;
    GoodsOwner owner{};
};
using DepositTitleTable = std::array<DepositTitle, deposit_title_count>;
/// A title that is not in the table leaves its position as it was.
void load_deposit_titles(DepositTitleTable& table);
DepositClasses classes_of(const DepositTitleTable& table);

/// The notes of an article as text, at most `room` characters; with `pad`, in whole lines of 40.
ErrorCode read_dbmg_notes_text(const Text<16>& article, std::size_t room, bool pad, std::string& text);

/// The id of the first record with the key, its record with the warehouse's part read into `record`; 0 when the key
/// is absent, -1 when the record cannot be read.
ErrorCode read_record_by_key_ref(FourCharCode archive, int key_number, ByteView key, ByteSpan record,
                                 Warehouse warehouse);
/// Row n of a master, from 1, with its id.
ErrorCode read_detail_row_with_id(FourCharCode row_archive, RecordId master, int number, ByteSpan row,
                                  RecordSpec& spec);

/// A component row of a kit with its article, when the articles have it.
struct KitComponent {
    DBMXRow row{};
    std::optional<DBMGRecord> article; ///< with the warehouse's part
    RecordId id = 0;
};
/// The kit's component rows, at most 100, in their order; a component that the articles lack has no article.
ErrorOr<std::vector<KitComponent>> read_kit_components(RecordId kit_id, Warehouse warehouse);
