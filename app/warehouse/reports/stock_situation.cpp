/*
 * Prints the stock of a range of articles by warehouse, by deposit title or as availability, with
 * values at average cost. print_stock_situation checks the chosen places and builds a
 * StockSituation for one print. Its run opens the report and lets start load the take-over day,
 * the titles' classes and the warehouses, which the later steps rely on. The walk then hands each
 * article that passes the filters to the method of the chosen kind, which gathers its figures
 * through each_warehouse, prints the bands and adds to a running total. A refused band travels
 * back as ER_PRINT_CANCELLED, which run does not report as an error.
 */
#include "app/warehouse/reports/stock_situation.h"

#include "app/archives/articles.h"
#include "app/print/print_front.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/reports/stock_at_date.h"
#include "app/warehouse/reports/stock_cards.h"
#include "app/warehouse/reports/stock_reports.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "records/core/tbma.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "records/tables/tbde.h"
#include "resources/warehouse/movements.h"
#include "resources/warehouse/stock_reports.h"

#include <array>

namespace {

/// Available, committed, at third parties and all of own goods, then the same of goods of third parties.
using StateQuantities = std::array<Quantity, 8>;
using StateValues = std::array<AmountPair, 8>;

// The places are fixed: 0 to 3 for own goods, 4 to 7 for goods of third parties, in the order that
// states builds and add_states reads back, so a change of order concerns all three. Quantities and
// values both pass through here, as their bands use the same field names.
template <class Band, class Values>
void put_states(Band& band, const Values& values) {
    band.own_available = values[0];
    band.own_committed = values[1];
    band.own_at_third_parties = values[2];
    band.own_total = values[3];
    band.third_available = values[4];
    band.third_committed = values[5];
    band.third_at_third_parties = values[6];
    band.third_total = values[7];
}

/// The forty titles of a band, ten to a line.
template <class Band>
auto& title_of(Band& band, int title) {
    // The title counts from 0 and must stay below 40: title 23 is titles_21[3], and 30 to 39 lie
    // in titles_50.
    if (title < 10)
        return band.titles_01[title];
    if (title < 20)
        return band.titles_11[title - 10];
    if (title < 30)
        return band.titles_21[title - 20];
    return band.titles_50[title - 30];
}

// The report's code also goes with the errors that run reports.
struct ReportBands {
    FourCharCode report, layout;
};

// The layout must hold the bands that the article's method and print_total send for the same
// choice: one title takes S1DV with values and SI1D without. The return after the switch serves a
// kind that is none of the enumerators.
ReportBands bands_of(const StockSituationSelection& selection) {
    switch (selection.kind) {
        case SituationKind::ByWarehouse: return {"SIMA"_cc, "SIMA"_cc};
        case SituationKind::ByDepositTitle:
            if (!selection.one_deposit)
                return {"SIDE"_cc, "SIDE"_cc};
            return {"SIDE"_cc, selection.values ? "S1DV"_cc : "SI1D"_cc};
        case SituationKind::Availability: return {"DIDE"_cc, selection.one_deposit ? "DID1"_cc : "DIDE"_cc};
    }
    return {"SIMA"_cc, "SIMA"_cc};
}

// The text fits the 60 characters: with two codes of two characters it is longest, 23 for the
// warehouse and 19 for the title, 42 in all.
Text<60> selection_text(const StockSituationSelection& selection) {
    std::string text = selection.one_warehouse ? "Solo il magazzino " + std::string(selection.warehouse.view()) + " e "
                                               : std::string("Tutti i magazzini e ");
    text += selection.one_deposit ? "solo il T.d.Dep. " + std::string(selection.deposit.view())
                                  : std::string("tutti i T.d.Dep.");
    return Text<60>(text);
}

// Holds the state of one print. The totals start at zero and are not reset between runs, so an
// object serves a single run.
class StockSituation {
public:
    // The selection is kept by reference and must outlive the object. The bands are chosen here
    // because run opens the report with them before it calls start.
    StockSituation(const StockSituationSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), bands_(bands_of(selection)) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    ErrorCode start();
    ErrorCode print_articles(ReportPrint& print);
    /// The article's figures in a warehouse; false when they cannot be read, which leaves the warehouse out.
    bool read_warehouse(RecordId id, const Text<2>& warehouse, DBMGRecord& article, ProgressiveBlock*& block);
    StateQuantities states(const ProgressiveBlock& block) const;
    // The cost comes from one warehouse's figures, so the same article can have another cost in
    // the next warehouse.
    AmountPair average(const ProgressiveBlock& block) const {
        return compute_average_cost(rules_, block, AverageCostOptions::WithOpeningStock);
    }
    /// The situation by warehouse shows every warehouse; the others the chosen one, when one is.
    bool counts(const Text<2>& warehouse) const {
        return selection_.kind == SituationKind::ByWarehouse || !selection_.one_warehouse ||
               warehouse == selection_.warehouse;
    }
    /// Hands each warehouse of the situation whose figures can be read to `take`, until it answers false.
    template <class Take>
    void each_warehouse(RecordId id, Take take) {
        for (const Text<2>& warehouse : warehouses_) {
            DBMGRecord stock;
            ProgressiveBlock* block = nullptr;
            if (counts(warehouse) && read_warehouse(id, warehouse, stock, block) && !take(warehouse, *block))
                return;
        }
    }
    StateValues valued(const StateQuantities& quantities, const AmountPair& cost) const {
        StateValues values;
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = calc_pair_times_quantity(rules_, quantities[i], cost);
        return values;
    }
    // The band's named fields go into an array in the order of put_states, are added to and are
    // written back, so that one loop serves total bands of different types.
    template <class Band>
    void add_states(Band& total, const StateValues& values) const {
        StateValues sums{total.own_available,   total.own_committed,   total.own_at_third_parties,   total.own_total,
                         total.third_available, total.third_committed, total.third_at_third_parties, total.third_total};
        for (std::size_t i = 0; i < values.size(); ++i)
            add_amount_pair(rules_, values[i], sums[i]);
        put_states(total, sums);
    }

    // The article methods answer ok also when the article makes no line; a refused band gives
    // ER_PRINT_CANCELLED, which ends the walk.
    ErrorCode by_warehouse(ReportPrint& print, const DBMGRecord& article, RecordId id);
    ErrorCode by_all_titles(ReportPrint& print, const DBMGRecord& article, RecordId id);
    ErrorCode by_one_title(ReportPrint& print, const DBMGRecord& article, RecordId id);
    ErrorCode availability(ReportPrint& print, const DBMGRecord& article, RecordId id);
    ErrorCode title_availability(ReportPrint& print, const DBMGRecord& article, RecordId id);
    bool print_total(ReportPrint& print);

    const StockSituationSelection& selection_;
    ByteView conditions_;
    ReportBands bands_;
    CompanyRules rules_ = company_rules();
    FiscalYear year_ = session().fiscal_year;
    // Set by start, like the classes, the warehouses and the title, so no figures may be read
    // before it has run.
    DayNumber take_over_;
    DepositClasses classes_;
    std::vector<Text<2>> warehouses_;
    PostingLookups lookups_;
    // Used as it is for the index into in_deposit; it has a meaning only when one title is asked
    // for.
    int title_ = 0;
    // At most one of the four totals grows in a print. The one for a single title serves both the
    // situation by title and the availability.
    bands::sima::Fosm by_warehouse_total_{};
    bands::side::Fost titles_total_{};
    AmountPair one_title_total_;
    bands::dide::Fodd availability_total_{};
};

ErrorCode StockSituation::start() {
    // The status is brought up to date first, because the take-over day and, later in run, the day
    // of a list without an until-day are taken from it.
    TRY(QRMUpdate_Local_Systatus(session().status));
    take_over_ = stock_take_over_day();
    DepositTitleTable titles{};
    load_deposit_titles(titles);
    classes_ = classes_of(titles);
    // An empty selection asks for every warehouse of the table; counts narrows them when the
    // articles are read.
    TRY(card_warehouses({}, warehouses_));
    // For the kinds that use the title, check_chosen_places has already refused a code that cannot
    // be decoded, so the 0 does not stand in for a mistyped title.
    if (selection_.one_deposit)
        title_ = decode_two_char_number(selection_.deposit).value_or(0);
    return ok;
}

PrintOutcome StockSituation::run(const std::string& tab_separated_file) {
    ReportPrint print({.report = bands_.report,
                       .layout = bands_.layout,
                       .total = db::progress_total(DBMGRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    if (const ErrorCode started = start(); started.failed()) {
        report_error(started, bands_.report);
        return PrintOutcome::Failed;
    }
    // The taken-over stock is what such a day shows: the situations by title take the day out of the window.
    if (selection_.kind != SituationKind::ByWarehouse && selection_.until.is_set() && selection_.until <= take_over_ &&
        selection_.clear_until)
        selection_.clear_until();
    const SessionArea& area = session();
    // Emptying the form's day leaves the selection's day as it was, hence the maximum: with the
    // take-over on day 100 and an until-day of 90, the header shows day 100.
    const DayNumber day =
        selection_.until.is_set() ? std::max(selection_.until, take_over_) : stock_list_day(area.status, year_);
    print.header(ConstRecordDescriptor(bands::sima::Hdsm{.day = day, .selection = selection_text(selection_)}));
    const ErrorCode printed = print_articles(print);
    // A cancelled print goes on to finish, which gives its outcome; another failure is reported
    // and leaves before the totals.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, bands_.report);
        return PrintOutcome::Failed;
    }
    if (!print.cancelled())
        (void)print_total(print);
    return print.finish();
}

// Quantities are not totalled, so the situations by warehouse and by title close without a band
// unless values are asked for. The availability carries values in every case and closes with its
// total. True means that no band was refused.
bool StockSituation::print_total(ReportPrint& print) {
    switch (selection_.kind) {
        case SituationKind::ByWarehouse:
            return !selection_.values || print.band("FOSM"_cc, ConstRecordDescriptor(by_warehouse_total_));
        case SituationKind::ByDepositTitle:
            if (!selection_.values)
                return true;
            if (selection_.one_deposit)
                return print.band("F1DV"_cc, ConstRecordDescriptor(bands::s1dv::F1dv{.value = one_title_total_}));
            return print.band("FOST"_cc, ConstRecordDescriptor(titles_total_));
        case SituationKind::Availability:
            if (selection_.one_deposit)
                return print.band("F1DD"_cc, ConstRecordDescriptor(bands::did1::F1dd{.value = one_title_total_}));
            return print.band("FODD"_cc, ConstRecordDescriptor(availability_total_));
    }
    return true;
}

ErrorCode StockSituation::print_articles(ReportPrint& print) {
    ArticleWalk walk({.order = selection_.order, .from_code = selection_.from_code, .to_code = selection_.to_code});
    while (const DBMGRecord* found = walk.next()) {
        // The progress follows the articles read, so those that the filters skip move it on too.
        print.progress(walk.read());
        if (print.cancelled())
            break;
        // Articles not kept in stock, or outside the conditions, leave here before a warehouse is
        // read for them.
        if (found->is_stocked.get() != YesNo::Yes ||
            !match_record_filter(DBMGRecord::archive_code, bytes_of(*found), conditions_))
            continue;
        // The article's methods get a copy, so that they do not depend on the walk's own record
        // while they read the same article in the warehouses.
        const DBMGRecord article = *found;
        const RecordId id = walk.id();
        ErrorCode done = ok;
        switch (selection_.kind) {
            case SituationKind::ByWarehouse: done = by_warehouse(print, article, id); break;
            case SituationKind::ByDepositTitle:
                done = selection_.one_deposit ? by_one_title(print, article, id) : by_all_titles(print, article, id);
                break;
            case SituationKind::Availability:
                done =
                    selection_.one_deposit ? title_availability(print, article, id) : availability(print, article, id);
                break;
        }
        // The article's own failure is the one returned; the walk's status is asked for and
        // dropped.
        if (done.failed()) {
            (void)walk.status();
            return done;
        }
    }
    // The end of the loop alone does not show that the walk succeeded, so its status is asked
    // before the articles count as complete.
    TRY(walk.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

bool StockSituation::read_warehouse(RecordId id, const Text<2>& warehouse, DBMGRecord& article,
                                    ProgressiveBlock*& block) {
    // The same id is read in the part of the archive that belongs to the warehouse. The record is
    // the caller's, so it is still there while the callback of each_warehouse works on the block.
    if (db::read(article, id, warehouse_from_code(warehouse.view())).failed())
        return false;
    return block_at(rules_, article, selection_.until, take_over_, year_, warehouse, block, &lookups_).succeeded();
}

StateQuantities StockSituation::states(const ProgressiveBlock& block) const {
    // Titles 1 to 30 count as own goods and 31 to 40 as goods of third parties. The sums are taken
    // by class, 1 to 4, and place 0 is left out. Place 3 of the result is thus the own total,
    // which by_warehouse and availability test to decide on a line.
    const auto own = sum_qty_by_deposit_class(rules_, classes_, block.in_deposit, 1, 30);
    const auto third = sum_qty_by_deposit_class(rules_, classes_, block.in_deposit, 31, 40);
    return {own[1], own[2], own[3], own[4], third[1], third[2], third[3], third[4]};
}

ErrorCode StockSituation::by_warehouse(ReportPrint& print, const DBMGRecord& article, RecordId id) {
    bool heading = false;
    bool printed = true;
    // The callback answers true to go on, also when it prints nothing, and false to stop.
    // each_warehouse returns nothing itself, so printed carries a refused band out to the method's
    // answer.
    each_warehouse(id, [&](const Text<2>& warehouse, const ProgressiveBlock& block) {
        const StateQuantities quantities = states(block);
        // Goods of third parties alone make no line.
        if (quantities[3].is_zero() && !selection_.with_zero)
            return true;
        // The heading waits for the first line: with own totals of 0 and 5 in two warehouses it
        // comes before the second one's line, and an article without lines gets no heading.
        if (!heading && !print.band("ROSM"_cc, ConstRecordDescriptor(article)))
            return printed = false;
        heading = true;
        bands::sima::R2sm line{.warehouse = warehouse};
        put_states(line, quantities);
        if (!print.band("R2SM"_cc, ConstRecordDescriptor(line)))
            return printed = false;
        if (!selection_.values)
            return true;
        // The line is valued at the cost of its own warehouse, and the report's total grows by the
        // same values that the line shows.
        const StateValues values = valued(quantities, average(block));
        bands::sima::Rvsm valued_line{};
        put_states(valued_line, values);
        add_states(by_warehouse_total_, values);
        return printed = print.band("RVSM"_cc, ConstRecordDescriptor(valued_line));
    });
    return printed ? ok : ER_PRINT_CANCELLED;
}

// Adds the article up over the warehouses into one line of forty titles. The quantities are summed
// even when values are printed, because they decide whether there is a line at all.
ErrorCode StockSituation::by_all_titles(ReportPrint& print, const DBMGRecord& article, RecordId id) {
    bands::side::Rosd quantities{.code = article.code, .description = article.description};
    bands::side::Rosv values{.code = article.code, .description = article.description};
    bool read = false;
    bool any = false;
    each_warehouse(id, [&](const Text<2>&, const ProgressiveBlock& block) {
        read = true;
        const AmountPair cost = average(block);
        for (int title = 0; title < deposit_title_count; ++title) {
            const Quantity& quantity = block.in_deposit[title];
            add_quantity(rules_, quantity, title_of(quantities, title));
            // Once a running sum is not zero the line stays, even if a later warehouse brings the
            // sum back to zero. 5 pieces at 2.00 and -5 at 3.00 leave a quantity of 0 but a value
            // of -5.00, which the report's total contains too.
            any = any || !title_of(quantities, title).is_zero();
            if (selection_.values) {
                const AmountPair value = calc_pair_times_quantity(rules_, quantity, cost);
                add_amount_pair(rules_, value, title_of(values, title));
                add_amount_pair(rules_, value, title_of(titles_total_, title));
            }
        }
        return true;
    });
    // An article that could be read in no warehouse makes no line, even when zeros are asked for.
    if (!read || (!any && !selection_.with_zero))
        return ok;
    const bool printed = selection_.values ? print.band("ROSV"_cc, ConstRecordDescriptor(values))
                                           : print.band("ROSD"_cc, ConstRecordDescriptor(quantities));
    return printed ? ok : ER_PRINT_CANCELLED;
}

ErrorCode StockSituation::by_one_title(ReportPrint& print, const DBMGRecord& article, RecordId id) {
    bands::s1dv::Rodv line{};
    // The article's fields are copied before the sums start, so that the copy cannot touch them.
    FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(line));
    bool contributed = false;
    each_warehouse(id, [&](const Text<2>&, const ProgressiveBlock& block) {
        const Quantity& quantity = block.in_deposit[title_];
        // The test is on one warehouse and not on the sum: 5 and -5 both contribute and print a
        // line with 0, while zeros alone make a line only when they are asked for.
        if (quantity.is_zero() && !selection_.with_zero)
            return true;
        contributed = true;
        add_quantity(rules_, quantity, line.quantity);
        // The average cost is worked out only when values are printed, and the line and the
        // report's total take the same amount.
        if (selection_.values) {
            const AmountPair value = calc_pair_times_quantity(rules_, quantity, average(block));
            add_amount_pair(rules_, value, line.value);
            add_amount_pair(rules_, value, one_title_total_);
        }
        return true;
    });
    if (!contributed)
        return ok;
    const bool printed = selection_.values ? print.band("RODV"_cc, ConstRecordDescriptor(line))
                                           : print.band("RO1D"_cc, ConstRecordDescriptor(line));
    return printed ? ok : ER_PRINT_CANCELLED;
}

ErrorCode StockSituation::availability(ReportPrint& print, const DBMGRecord& article, RecordId id) {
    // The values are summed whatever the selection says about them, because this layout prints
    // them in every case. 10 pieces at 2.00 and 5 at 4.00 make 15 pieces worth 40.00.
    StateQuantities quantities{};
    StateValues values{};
    each_warehouse(id, [&](const Text<2>&, const ProgressiveBlock& block) {
        // Each warehouse's quantities at its own average cost.
        const StateQuantities own = states(block);
        const StateValues own_values = valued(own, average(block));
        for (std::size_t i = 0; i < own.size(); ++i) {
            add_quantity(rules_, own[i], quantities[i]);
            add_amount_pair(rules_, own_values[i], values[i]);
        }
        return true;
    });
    // The own total decides, so goods of third parties alone print nothing. Such an article stays
    // out of the report's total too, as add_states comes after this test.
    if (quantities[3].is_zero() && !selection_.with_zero)
        return ok;
    // The article's three lines stay together on a page.
    const FourCharCode together[] = {"ROD1"_cc, "RODD"_cc, "ROD2"_cc};
    // A count of 0 starts a new page, and a page that is refused ends the print. When the count
    // itself fails, the lines are printed where they fall.
    if (const ErrorCode fitting = PMCountBandsFitting(print.job(), together);
        fitting.succeeded() && fitting.value() == 0 && !print.new_page())
        return ER_PRINT_CANCELLED;
    bands::dide::Rodd line{};
    put_states(line, quantities);
    bands::dide::Rod2 valued_line{};
    put_states(valued_line, values);
    add_states(availability_total_, values);
    // Heading, quantities and values go out in this order, and a refused band stops those after
    // it.
    if (!print.band("ROD1"_cc, ConstRecordDescriptor(article)) || !print.band("RODD"_cc, ConstRecordDescriptor(line)) ||
        !print.band("ROD2"_cc, ConstRecordDescriptor(valued_line)))
        return ER_PRINT_CANCELLED;
    return ok;
}

ErrorCode StockSituation::title_availability(ReportPrint& print, const DBMGRecord& article, RecordId id) {
    bands::did1::R1dd line{};
    FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(line));
    each_warehouse(id, [&](const Text<2>&, const ProgressiveBlock& block) {
        const Quantity& quantity = block.in_deposit[title_];
        add_quantity(rules_, quantity, line.quantity);
        add_amount_pair(rules_, calc_pair_times_quantity(rules_, quantity, average(block)), line.value);
        return true;
    });
    if (line.quantity.is_zero() && !selection_.with_zero)
        return ok;
    // The total takes the article's sum here and not warehouse by warehouse as in by_one_title, so
    // an article that the test above leaves out adds nothing to it.
    add_amount_pair(rules_, line.value, one_title_total_);
    return print.band("R1DD"_cc, ConstRecordDescriptor(line)) ? ok : ER_PRINT_CANCELLED;
}

/// Whether the table has the code; a failure of the storage is a failure.
template <class Key>
ErrorCode known_code(Key key, const Text<2>& code, ErrorCode missing) {
    const bool found = TRY_VALUE(db::exists(key, code));
    return found ? ok : missing;
}

} // namespace

// A place that is not asked for alone is not looked at, whatever its code holds. The warehouse
// goes first, so with two wrong codes the user is told of the warehouse. A blank code is tested
// before the table is read, which gives it a message of its own.
ErrorCode check_chosen_places(bool one_warehouse, const Text<2>& warehouse, bool one_deposit, const Text<2>& deposit) {
    if (one_warehouse) {
        if (warehouse.is_blank())
            return msg::warehouse_code_missing;
        TRY(known_code(WarehouseKey::by_code, warehouse, msg::warehouse_missing));
    }
    if (one_deposit) {
        if (deposit.is_blank())
            return msg::deposit_title_code_missing;
        TRY(known_code(DepositTitleKey::by_code, deposit, msg::deposit_title_unknown));
        // A code of the table that is no title of goods cannot be read.
        if (!decode_two_char_number(deposit))
            return msg::deposit_title_unknown;
    }
    return ok;
}

// The situation by warehouse shows every warehouse and sums over the titles, so a code left in the
// form must not refuse it.
ErrorCode check_situation_choice(const StockSituationSelection& selection) {
    if (selection.kind == SituationKind::ByWarehouse)
        return ok;
    return check_chosen_places(selection.one_warehouse, selection.warehouse, selection.one_deposit, selection.deposit);
}

// The choice is checked before the object exists, so a refused one opens no report. The object
// lives for a single statement, during which the selection and the conditions it refers to stay
// valid.
PrintOutcome print_stock_situation(const StockSituationSelection& selection, ByteView conditions,
                                   const std::string& tab_separated_file) {
    if (const ErrorCode refused = check_situation_choice(selection); refused.failed()) {
        (void)show_message_by_code(refused);
        return PrintOutcome::Refused;
    }
    return StockSituation(selection, conditions).run(tab_separated_file);
}
