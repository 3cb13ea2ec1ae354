/*
 * Depreciates the fixed assets of the selected fiscal year: it collects the amounts by asset,
 * category and group, prints them and, for a definitive run, writes them to the asset records and,
 * if asked, to the journal. run_depreciation settles the options and hands over to
 * DepreciationPrint, whose prepare step fills one DepreciationYear that both the print and the
 * writing use. The writing starts only after a completed print and goes through a single
 * transaction. An asset already depreciated within the fiscal year is skipped while collecting,
 * but refuses the whole run while writing.
 */
#include "app/ledger/assets/depreciation_run.h"

#include "app/archives/business_tables.h"
#include "app/ledger/journal/procedure_entries.h"
#include "app/print/print_front.h"
#include "app/shell/archive_desc.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/request.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbsk.h"
#include "records/rules/amounts.h"
#include "records/tables/tbcb.h"
#include "resources/ledger/depreciation.h"

#include <array>
#include <optional>
#include <set>

namespace {

constexpr FourCharCode report_code = "GEAM"_cc;

/// The three kinds of depreciation, each with its rate, its accounts and its causal.
struct Kind {
    // Pointers to members let one loop serve the three kinds: for the second row of the table
    // below, category.*kind.rate reads early_rate and fixed.*kind.causal reads
    // early_depreciation_causal.
    Percent TBCBRecord::*rate;
    Text<10> TBCBRecord::*expense;
    Text<10> TBCBRecord::*fund;
    AmountPair DepreciationTotals::*total;
    Text<4> CompanyFixedData::*causal;
};

// The order of the rows is also the order in which category_entries makes the entries of a
// category.
constexpr std::array<Kind, 3> kinds = {{
    {&TBCBRecord::normal_rate, &TBCBRecord::normal_expense_account, &TBCBRecord::normal_fund_account,
     &DepreciationTotals::normal, &CompanyFixedData::normal_depreciation_causal},
    {&TBCBRecord::early_rate, &TBCBRecord::early_expense_account, &TBCBRecord::early_fund_account,
     &DepreciationTotals::early, &CompanyFixedData::early_depreciation_causal},
    {&TBCBRecord::accelerated_rate, &TBCBRecord::accelerated_expense_account, &TBCBRecord::accelerated_fund_account,
     &DepreciationTotals::accelerated, &CompanyFixedData::accelerated_depreciation_causal},
}};

// A blank code counts as missing without a read. A database error is passed on as an error, so a
// caller can tell it from an account that is not there.
ErrorOr<bool> account_exists(const Text<10>& code) {
    if (code.is_blank())
        return false;
    return db::exists(AccountKey::by_code, code);
}

/// The categories of the table, each read once a run.
class Categories {
public:
    // Returns null for a code that is not in the table, and remembers that too, so a missing
    // category costs one read. The pointer stays valid as long as this object, because map nodes
    // do not move when others are added.
    ErrorOr<const TBCBRecord*> find(const Text<2>& code) {
        const auto [place, added] = known_.try_emplace(std::string(code.view()));
        if (added) {
            TBCBRecord category;
            const RecordId found = TRY_VALUE(db::find(category, AssetCategoryKey::by_code, code));
            if (found != 0)
                place->second = category;
        }
        return place->second ? &*place->second : nullptr;
    }

private:
    std::map<std::string, std::optional<TBCBRecord>> known_;
};

// The calendar year in which the fiscal year begins: one from 1 July 2023 to 30 June 2024 gives
// 2023.
int run_year(const CompanyRules& rules) { return calendar_date(rules.dates_of(rules.selected_year).first).year; }

} // namespace

void DepreciationTotals::add(const CompanyRules& rules, const AssetDepreciation& depreciation) {
    add_amount_pair(rules, depreciation.amount, amount);
    add_amount_pair(rules, depreciation.parts.normal, normal);
    add_amount_pair(rules, depreciation.parts.early, early);
    add_amount_pair(rules, depreciation.parts.accelerated, accelerated);
    add_amount_pair(rules, depreciation.non_depreciable, non_depreciable);
}

// Refuses a definitive run before anything is printed. An asset category that was not found in the
// table is refused first; a failed read comes back as its own error.
ErrorCode check_depreciation_ground(const CompanyFixedData& fixed, const DepreciationYear& year) {
    for (const CategoryDepreciation& category : year.categories)
        if (!category.known)
            return msg::depreciation_account_missing;
    // Every category of the table, and the kinds that the run posts in those it depreciates.
    std::map<std::string, const DepreciationTotals*> depreciated;
    // The map points into the totals held by year, so nothing is copied and year must not change
    // while the map is in use.
    for (const CategoryDepreciation& category : year.categories)
        depreciated.emplace(std::string(category.category.code.view()), &category.totals);
    db::Scan<TBCBRecord> categories(AssetCategoryKey::by_code);
    for (const TBCBRecord& category : categories) {
        const auto found = depreciated.find(std::string(category.code.view()));
        for (const Kind& kind : kinds) {
            // A kind needs its accounts if it has an amount to post or a rate in the table. With a
            // normal rate of 10%, no other rates and no other amounts, only the two normal
            // accounts are checked; an early amount would bring in the early ones even at a zero
            // rate.
            const bool posts = found != depreciated.end() && is_amount_pair_nonzero(found->second->*kind.total);
            if (!posts && (category.*kind.rate).is_zero())
                continue;
            for (const Text<10>* account : {&(category.*kind.expense), &(category.*kind.fund)})
                if (!TRY_VALUE(account_exists(*account)))
                    return msg::depreciation_account_missing;
        }
    }
    // A scan that broke off would leave categories unchecked, so its status is tested before going
    // on.
    TRY(categories.status());
    for (const Kind& kind : kinds) {
        // All three causals must be set and known, even when no category uses the kind.
        const Text<4>& causal = fixed.*kind.causal;
        if (causal.is_blank() || !get_tbcc(causal))
            return msg::depreciation_causal_missing;
    }
    return ok;
}

// Both callbacks may be empty. The result is rebuilt from scratch, and after an error it may hold
// only part of the assets, so it must not be used then.
ErrorCode collect_depreciation(const CompanyRules& rules, const CompanyFixedData& fixed, DepreciationYear& year,
                               const std::function<bool()>& step,
                               const std::function<void(const Text<2>&)>& missing_category) {
    year = {};
    year.year = run_year(rules);
    const DayRange fiscal_year = rules.dates_of(rules.selected_year);
    Categories categories;
    std::set<std::string> told;
    // Reading by category keeps the assets of one category together; the grouping below relies on
    // it.
    db::Scan<DBCERecord> assets(AssetKey::by_category);
    std::vector<DBRCRow> rows;
    while (const DBCERecord* asset = assets.next()) {
        if (step && !step()) {
            (void)assets.status();
            // step is asked before each asset, including those that are then skipped, so a cancel
            // is noticed even in a long stretch without depreciation.
            return ER_PRINT_CANCELLED;
        }
        if (!is_depreciated_in_year(*asset, year.year))
            continue;
        TRY(db::read_rows(rows, assets.id()));
        // A run that has gone through the year once does not depreciate it again.
        if (has_depreciation_within(rows, fiscal_year))
            continue;
        const TBCBRecord* category = TRY_VALUE(categories.find(asset->category));
        // The set lets each missing code be told once, however many assets carry it. The asset
        // still goes on to the computation, with a null category.
        if (category == nullptr && told.emplace(asset->category.view()).second && missing_category)
            missing_category(asset->category);
        const std::optional<AssetDepreciation> depreciation =
            compute_asset_depreciation(rules, *asset, rows, category, fixed.minimum_depreciation, year.year);
        // An asset without a result opens no category and is not counted, so a category whose
        // assets all end here does not appear in the print.
        if (!depreciation)
            continue;

        // Only the last category opened is compared. Assets in categories 01, 01, 02 open two
        // groups; in another order, 01, 02, 01 would open three and split the totals of 01.
        if (year.categories.empty() || year.categories.back().category.code != asset->category) {
            CategoryDepreciation& opened = year.categories.emplace_back();
            opened.known = category != nullptr;
            if (category != nullptr)
                opened.category = *category;
            // The code is set even for an unknown category; otherwise the next asset with the same
            // code would not match and would open another group.
            opened.category.code = asset->category;
        }
        CategoryDepreciation& current = year.categories.back();
        current.assets.push_back({.id = assets.id(), .asset = *asset, .depreciation = *depreciation});
        current.totals.add(rules, *depreciation);
        // A group can run across several categories, so its totals are kept in a map, which also
        // puts the groups in order of code for their page.
        year.groups[std::string(asset->group.view())].add(rules, *depreciation);
        year.totals.add(rules, *depreciation);
        ++year.assets;
    }
    return assets.status();
}

// Makes one entry for each kind with an amount, on the totals of the category and not asset by
// asset. Totals of 1,000 normal, 500 early and 0 accelerated give two entries.
std::vector<DepreciationEntry> category_entries(const CompanyRules& rules, const CompanyFixedData& fixed,
                                                const CategoryDepreciation& category, DayNumber date, int year) {
    const bool previous_year = rules.selected_year == FiscalYear::Previous;
    const AccountCurrency currency = rules.currency_of(rules.selected_year);
    std::vector<DepreciationEntry> entries;
    for (const Kind& kind : kinds) {
        // Only the half of the pair in the currency of the selected year is posted, and that half
        // alone decides whether there is an entry.
        const Amount& amount = half_of(category.totals.*kind.total, currency);
        if (amount.is_zero())
            continue;
        DepreciationEntry& entry = entries.emplace_back();
        entry.head.type = EntryType::General;
        entry.head.date = entry.head.document_date = date;
        entry.head.causal = fixed.*kind.causal;
        EntryFlags flags = EntryFlags::General | EntryFlags::ByProcedure;
        if (previous_year)
            flags = flags | EntryFlags::PreviousYear;
        entry.head.flags = flags;
        entry.head.payment_state = PaymentState::Normal;

        entry.row.date = date;
        entry.row.debit = category.category.*kind.expense;
        entry.row.credit = category.category.*kind.fund;
        // A single row carries both the expense and the fund account with the same amount, so the
        // entry balances by itself.
        entry.row.debit_amount = entry.row.credit_amount = amount;
        entry.row.description = Text<24>("Anno " + std::to_string(year));
        entry.row.flags = previous_year ? EntryRowFlags::General | EntryRowFlags::PreviousYear : EntryRowFlags::General;
    }
    return entries;
}

// The commit is reached only when every asset and every entry has been stored; any earlier return
// leaves without it. When storing an entry fails, failure carries the details for the caller to
// show after the transaction.
ErrorCode write_depreciation(const CompanyRules& rules, const CompanyFixedData& fixed, const DepreciationYear& year,
                             const DepreciationRun& run, ProcedureEntryFailure& failure) {
    const DayRange fiscal_year = rules.dates_of(rules.selected_year);
    const ArchiveDesc& journal = procedure_journal();

    db::Transaction transaction;
    for (const CategoryDepreciation& category : year.categories) {
        for (const DepreciatedAsset& depreciated : category.assets) {
            db::Request<DBCERecord> request;
            // The record is loaded again instead of using the copy taken while collecting, so the
            // amounts are added to its present values and to its present rows.
            TRY(request.load(depreciated.id));
            // Another workstation's run of the same year since the print: the print no longer says what is written.
            if (has_depreciation_within(request.rows, fiscal_year))
                return msg::depreciation_not_written;
            const AssetDepreciation& depreciation = depreciated.depreciation;
            DBCERecord& asset = request.record;
            add_amount_pair(rules, depreciation.non_depreciable, asset.non_depreciable_value);
            add_amount_pair(rules, depreciation.amount, asset.depreciated_value);
            if (depreciation.fully_depreciated)
                asset.state = AssetState::FullyDepreciated;
            // The row is made after the asset's totals and state are brought up to date, and is
            // given the asset in that new condition.
            DBRCRow row = depreciation_row(asset, depreciation, run.date, year.year);
            // The number follows the rows already there: an asset with three rows gets number 4.
            row.head.number = static_cast<std::int16_t>(request.rows.size() + 1);
            request.rows.push_back(row);
            TRY(request.update());
        }
        // Without entries the run still updates the assets of every category; only the journal is
        // left alone.
        if (!run.posts_entries)
            continue;
        for (const DepreciationEntry& entry : category_entries(rules, fixed, category, run.date, year.year))
            TRY(store_procedure_entry(journal, entry.head, std::span(&entry.row, 1), failure));
    }
    return transaction.commit();
}

namespace {

/// The client state of the run after its print, while the assets and the journal are written.
class WritingState {
public:
    WritingState() : declared_(declare_client_state(report_code).succeeded()) {}
    ~WritingState() {
        // Only a state that this object declared is cleared, so one held by another operation is
        // not removed.
        if (declared_)
            clear_client_state();
    }
    bool declared() const { return declared_; }

private:
    bool declared_;
};

bands::geam::Roga asset_band(const DepreciatedAsset& depreciated) {
    const DBCERecord& asset = depreciated.asset;
    const AssetDepreciation& depreciation = depreciated.depreciation;
    Percent below = depreciation.rates.minimum;
    // The second argument is reduced by the first: a minimum of 10% and a total rate of 6% leave
    // 4%, printed as below the minimum. A total of 12% gives -2%, which the band shows as zero.
    sub_percent_2dec(depreciation.rates.total(), below);
    return {
        .number = asset.head.number,
        .description = Text<28>(asset.description.trimmed().substr(0, 28)),
        .group = asset.group,
        .updated_value = asset.updated_value,
        .normal_rate = depreciation.rates.normal,
        .early_rate = depreciation.rates.early,
        .accelerated_rate = depreciation.rates.accelerated,
        .total_rate = depreciation.rates.total(),
        .amount = depreciation.amount,
        .normal = depreciation.parts.normal,
        .early = depreciation.parts.early,
        .accelerated = depreciation.parts.accelerated,
        .below_minimum = below.is_positive() ? below : Percent(),
        .non_depreciable = depreciation.non_depreciable,
    };
}

// Fills the amounts that the totals bands share. Everything else starts empty, and the caller adds
// the code, description or group where the band has one.
template <class Band>
Band totals_band(const DepreciationTotals& totals) {
    Band band{};
    band.amount = totals.amount;
    band.normal = totals.normal;
    band.early = totals.early;
    band.accelerated = totals.accelerated;
    band.non_depreciable = totals.non_depreciable;
    return band;
}

class DepreciationPrint {
public:
    explicit DepreciationPrint(const DepreciationRun& run)
        : run_(run), rules_(company_rules()), definitive_(run.definitive) {}

    void run();

private:
    /// Before the dialog: the fixed codes read again, the year collected and, for a definitive run, its ground.
    bool prepare();
    /// False once the print was cancelled.
    bool print_year(ReportPrint& print);
    bool print_groups(ReportPrint& print);

    // Held by reference, so the DepreciationRun must outlive this object; run_depreciation keeps
    // its copy until run returns.
    const DepreciationRun& run_;
    const CompanyRules rules_;
    bool definitive_;
    CompanyFixedData fixed_{};
    // Filled by prepare and left unchanged afterwards, so the writing takes the very amounts that
    // were printed.
    DepreciationYear year_;
};

bool DepreciationPrint::prepare() {
    if (const ErrorCode read = db::read(fixed_, db::current_company()); read.failed()) {
        report_error(read, report_code);
        return false;
    }
    session().fixed_data = fixed_;
    // No step is passed, so this collection cannot be cancelled. A missing category is reported
    // and the collection goes on: a trial print may still come out, while a definitive one is
    // stopped by the check below if such a category has depreciation.
    const ErrorCode collected = collect_depreciation(rules_, fixed_, year_, {}, [](const Text<2>& code) {
        report_error(msg::depreciation_category_missing, report_code, std::string(code.trimmed()));
    });
    if (collected.failed()) {
        report_error(collected, report_code);
        return false;
    }
    if (!definitive_)
        return true;
    // This check does not look at posts_entries: accounts and causals are required even of a
    // definitive run that makes no entries.
    const ErrorCode ground = check_depreciation_ground(fixed_, year_);
    if (ground.failed()) {
        (void)show_message_by_code(ground);
        return false;
    }
    return true;
}

bool DepreciationPrint::print_year(ReportPrint& print) {
    std::int32_t counter = 0;
    for (const CategoryDepreciation& category : year_.categories) {
        // The progress counts assets in both forms. With categories of 3 and 2 assets the full
        // print goes from 1 to 5 one by one, the totals-only print goes to 3 and then to 5.
        if (!run_.totals_only)
            for (const DepreciatedAsset& asset : category.assets) {
                print.progress(++counter);
                if (!print.band("ROGA"_cc, asset_band(asset)))
                    return false;
            }
        else
            print.progress(counter += static_cast<std::int32_t>(category.assets.size()));
        auto band = totals_band<bands::geam::Rcga>(category.totals);
        band.code = category.category.code;
        band.description = category.category.description;
        if (!print.band("RCGA"_cc, band))
            return false;
    }
    return print.band("F1GA"_cc, totals_band<bands::geam::F1ga>(year_.totals));
}

bool DepreciationPrint::print_groups(ReportPrint& print) {
    // The groups' page has its own heading and lines.
    PMSetLayoutBands(print.layout(), "HDG2"_cc, keep_band, "ROG2"_cc, -1);
    print.header("HDG2"_cc, bands::geam::Hdg2{.year = Int16(static_cast<std::int16_t>(year_.year)), .date = run_.date});
    if (!print.new_page())
        return false;
    for (const auto& [code, totals] : year_.groups) {
        auto band = totals_band<bands::geam::Rog2>(totals);
        band.group = Text<2>(code);
        if (!print.band("ROG2"_cc, band))
            return false;
    }
    return print.band("FOG3"_cc, totals_band<bands::geam::Fog3>(year_.totals));
}

void DepreciationPrint::run() {
    const std::uint32_t mode =
        (definitive_ ? journal_definitive : 0) | (definitive_ && run_.posts_entries ? journal_generation : 0);
    {
        ReportPrint print(
            {.report = report_code, .layout = report_code, .total = 1, .prepare = [this] { return prepare(); }});
        // Nothing has been logged yet at this point, so leaving here needs no closing line.
        if (!print.started())
            return;
        // The total becomes known only once prepare has collected the year; it is kept at 1 or
        // more when there are no assets.
        print.set_total(std::max(1, year_.assets));
        QRMAdd2Journal(report_code, journal_start | mode, run_.date.value());
        const bands::geam::Hdga values{.year = Int16(static_cast<std::int16_t>(year_.year)), .date = run_.date};
        if (run_.totals_only) {
            PMSetLayoutBands(print.layout(), "H2GA"_cc, keep_band, keep_band, -1);
            print.header("H2GA"_cc, values);
        } else {
            print.header(values);
        }
        // The groups are skipped if the first part was cancelled. The condition that follows calls
        // finish first, so the print is closed whatever the result.
        const bool printed = print_year(print) && print_groups(print);
        // Only a print that reached its destination whole may be written.
        if (print.finish() != PrintOutcome::Completed || !printed || !definitive_) {
            // Closes the line opened at the start with the same mode, also for a trial or
            // cancelled print.
            QRMAdd2Journal(report_code, journal_end | mode, run_.date.value());
            return;
        }
    }
    ErrorCode written = ok;
    ProcedureEntryFailure failure;
    // With no assets there is nothing to write, and the run ends as a success with a count of 0.
    if (year_.assets > 0) {
        // Lives only for this block, so the client state is cleared before any message waits for
        // the user.
        const WritingState state;
        // Another operation took the workstation between the print and the writes: it has been told.
        written = state.declared() ? write_depreciation(rules_, fixed_, year_, run_, failure)
                                   : ErrorCode(msg::depreciation_not_written);
    }
    // Only now that the transaction has ended may a box wait for the user.
    tell_procedure_entry_failure(failure);
    if (written.failed()) {
        // An entry failure has just been told, and depreciation_not_written has its own message
        // below, so only other errors are reported here. The message that nothing was written
        // follows in all three cases.
        if (failure.code.succeeded() && written != msg::depreciation_not_written)
            report_error(written, report_code);
        (void)show_message_by_code(msg::depreciation_not_written);
    }
    // Success logs the number of assets and no error; failure logs 0 assets and the error value.
    QRMAdd2Journal(report_code, journal_end | mode, run_.date.value(), written.failed() ? 0 : year_.assets,
                   written.failed() ? written.value() : 0);
}

} // namespace

// Works on a copy, so the caller's options stay as they were. A missing date becomes today, and a
// run that is not definitive loses its request for entries.
void run_depreciation(const DepreciationRun& run) {
    DepreciationRun taken = run;
    if (!taken.date.is_set())
        taken.date = DTToday();
    if (!taken.definitive)
        taken.posts_entries = false;
    DepreciationPrint(taken).run();
}
