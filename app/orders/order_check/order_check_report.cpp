/*
 * Prints the check's differences while the check runs: its hooks turn each line into a band at
 * once, and a hook that returns false can stop it. The orders' title comes first, and the
 * articles' title waits for the first article line or for the end of the check. The print is
 * finished before the message on records left unwritten.
 */
#include "app/orders/order_check/order_check.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "framework/runtime/error_report.h"
#include "resources/orders/order_check.h"

#include <algorithm>

namespace {

constexpr FourCharCode report_code = "VERO"_cc;

} // namespace

OrderCheckResult run_order_check(std::int32_t kind, const std::string& tab_separated_file) {
    const bool definitive = kind == 2;
    OrderCheckResult result;
    // The total is at least 1, even with empty archives.
    ReportPrint print({.report = report_code,
                       .layout = report_code,
                       .total = std::max<std::int32_t>(1, count_checked_records()),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return {.outcome = print.outcome()};
    bands::vero::Hdvo header{};
    header.kind = Text<12>(program_text(definitive ? "DEFI"_cc : "PROV"_cc));
    print.header(ConstRecordDescriptor(header));
    bool printing = print.print("T1VO"_cc);
    bool articles_title = false;
    // Runs once, when every order line has been counted, so a count of 0 here is final. With no
    // order lines and one article line the bands are T1VO, REV3, T2VO, REV2.
    const auto to_articles = [&] {
        if (articles_title)
            return true;
        articles_title = true;
        if (result.figures.order_lines == 0 && !print.print("REV3"_cc))
            return false;
        return print.print("T2VO"_cc);
    };
    // A false from `line` stops the definitive check too: orders already corrected stay so, but no
    // article is written, since those corrections follow the last line.
    OrderCheckHooks hooks{
        .line =
            [&](const OrderCheckLine& line) {
                if (line.part == OrderCheckLine::Part::Orders) {
                    bands::vero::Rev1 band{};
                    band.code = line.code;
                    band.order = line.order;
                    band.order_row = line.order_row;
                    band.article = line.article;
                    band.recorded = line.recorded;
                    band.found = line.found;
                    band.movement = line.movement;
                    band.movement_row = line.movement_row;
                    return print.band("REV1"_cc, ConstRecordDescriptor(band));
                }
                if (!to_articles())
                    return false;
                bands::vero::Rev2 band{};
                band.code = line.code;
                band.article = line.article;
                band.stored = line.recorded;
                band.found = line.found;
                return print.band("REV2"_cc, ConstRecordDescriptor(band));
            },
        .progress =
            [&](std::int32_t read) {
                print.progress(read);
                // Only the provisional check heeds this; the definitive one reads on.
                return !print.cancelled();
            },
    };
    ErrorCode checked = printing ? check_orders(definitive, hooks, result.figures) : ErrorCode(ok);
    if (!printing)
        result.figures.stopped = true;
    // Without article lines the title is still due here, followed by REV3.
    if (checked.succeeded() && !result.figures.stopped) {
        if (to_articles() && result.figures.article_lines == 0)
            (void)print.print("REV3"_cc);
    }
    if (checked.failed()) {
        report_error(checked, report_code);
        (void)print.finish_without_footer();
        result.outcome = PrintOutcome::Failed;
    } else {
        const PrintOutcome outcome = print.finish_without_footer();
        result.outcome = result.figures.stopped ? PrintOutcome::Cancelled : outcome;
    }
    // Also reached after a stop or a failure, as earlier orders may have been held. Of 25 names,
    // the first 20 are shown.
    if (!result.figures.not_written.empty()) {
        std::string text = message_text(msg::order_check_not_written);
        for (std::size_t i = 0; i < result.figures.not_written.size() && i < 20; ++i)
            text += (i == 0 ? "\r" : ", ") + result.figures.not_written[i];
        (void)show_message_box(text, 1, ButtonSet::Error);
    }
    return result;
}
