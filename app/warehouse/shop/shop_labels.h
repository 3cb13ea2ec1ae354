// The shop-window labels: the description, the price with VAT, a text of the user's and the bar code of each article
// of a range, in one of three sizes; and those of the rows of a stock movement, in the small size.
#pragma once

#include "app/print/print_state.h"
#include "app/warehouse/prints/article_labels.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The numbers of the window's pop-up. "Abbinato" is shown, and never chosen.
enum class ShopLabelType : std::uint8_t { Paired = 1, Small = 2, Medium = 3, Large = 4 };
/// The order of the articles, by the archive's keys 1 to 3.
enum class ShopLabelOrder : std::uint8_t { Code = 1, Description = 2, Category = 3 };

/// A blank bound does not limit.
struct ShopLabelSelection {
    ShopLabelType type = ShopLabelType::Small;
    ShopLabelOrder order = ShopLabelOrder::Code;
    /// Off, an article gets a label only in the format that its card chooses.
    bool every_format = false;
    Text<16> from_code, to_code;
    Text<6> from_supplier, to_supplier;
    Text<6> from_category, to_category;
    Text<40> label_text;
};

struct ShopLabelRun {
    PrintOutcome outcome = PrintOutcome::Refused;
    int labels = 0;
};

/// The labels of the articles that the selection and the packed conditions take; never a kit's, nor an article
/// without the code that the company prints as bar code.
ShopLabelRun print_shop_labels(const ShopLabelSelection& selection, ByteView conditions,
                               const LabelOutput& output = {});

class ShopLabelSheet;

/// A run of small labels that its caller feeds one article at a time. It begins when made; it ends, cancelled, when it
/// is destroyed before finish().
class ShopLabelJob {
public:
    explicit ShopLabelJob(std::int32_t total, const LabelOutput& output = {});
    ~ShopLabelJob();
    ShopLabelJob(const ShopLabelJob&) = delete;
    ShopLabelJob& operator=(const ShopLabelJob&) = delete;

    /// False when another operation runs, the dialog was cancelled or the layout could not begin.
    bool started() const;
    /// The label of the article of that code; ok and nothing printed when there is none. ER_PRINT_CANCELLED once the
    /// user has cancelled.
    ErrorCode print_label(const Text<16>& code);
    /// The last page, the job and the dialog ended.
    PrintOutcome finish();
    int labels() const;

private:
    std::unique_ptr<ShopLabelSheet> sheet_;
    bool finished_ = false;
};

/// One label for each row with an article code, stopped by a cancel.
ShopLabelRun print_movement_shop_labels(const std::vector<Text<16>>& articles, const LabelOutput& output = {});
