// What the prints of orders to suppliers and from customers share: the job that prints each copy on pages of its
// own, the town line of an address, and the code under which the active supplier knows an article.
#pragma once

#include "app/print/print_front.h"
#include "records/warehouse/dbmg.h"

#include <string>
#include <string_view>

/// The print dialog for one type's orders and one job, closed on every path.
class OrderPrintJob {
public:
    explicit OrderPrintJob(const ReportRequest& request) : print_(request) {}

    bool started() const { return print_.started(); }
    PrintOutcome outcome() const { return print_.outcome(); }
    ReportPrint& report() { return print_; }

    /// Ends the page of the copy printed last, when there is one: each copy begins on a page of its own, numbered from
    /// 1. False once the user has cancelled.
    [[nodiscard]] bool start_copy();
    /// PrintOutcome::Completed only when every page reached its destination.
    PrintOutcome finish();

private:
    ReportPrint print_;
    bool page_used_ = false;
};

/// "25121 Brescia (BS)": the postcode, the town and the province of an address on one line.
std::string order_town_line(std::string_view postcode, std::string_view town, std::string_view province);

/// The code under which the supplier knows the article: that of its active supplier, the first when the article
/// names none of the three.
const Text<16>& active_supplier_article_code(const DBMGRecord& article);
