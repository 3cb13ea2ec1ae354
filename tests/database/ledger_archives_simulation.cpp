/*
 * Draws random requests on fees, fixed assets and cost-centre movements, and keeps a model of what
 * the archives must then hold. Each step carries a text, the request to send, a check of its
 * answer and a way to tell from the archive whether an interrupted request was stored. The model's
 * records change only in the check, and the expected answer is worked out when the step is drawn,
 * so a step must be sent and checked before the subject's next one is drawn. compare then holds
 * the archives against the model, which starts without records and expects none from before.
 */
#include "tests/database/ledger_archives_simulation.h"

#include "database/posting/company.h"
#include "database/posting/ledger/fee_payments.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbce.h"
#include "records/ledger/dbpm.h"
#include "records/rules/asset_figures.h"
#include "records/tables/tbcb.h"
#include "resources/archives/lookups.h"
#include "resources/ledger/assets.h"
#include "resources/ledger/withholding_payments.h"
#include "tests/database/simulated_replies.h"

#include <algorithm>
#include <map>
#include <set>

namespace simulator {
namespace {

using namespace replies;

// Days stop at 28, so that the date exists in each month and the optional has a value.
DayNumber day_of_2025(Random& random) { return *day_from_calendar({2025, 1 + random.below(12), 1 + random.below(28)}); }

Amount euros(std::int64_t units) { return Amount::from_units(units, 0); }

/// A fee, whose withholding a payment may pay, or a payment of a month's withholdings.
struct ModelFee {
    bool is_payment = false;
    std::string mark; ///< its document number, which every request changes
    int month = 0;    ///< a fee's: of its payment date, 0 while it has none; a payment's: the month that it pays
    std::vector<std::int32_t> rows; ///< a payment's: the fees that it names
    bool printed = false;           ///< a payment's: saved with its fees marked
    std::int32_t paid_by = 0;       ///< a fee's: the payment that marked it paid
    // For a fee, the voucher and the day of the payment that marked it, empty while unpaid; for a
    // payment, its own, which a printed save copies to the fees.
    std::string voucher;
    DayNumber paid_on;
};

/// The fees and the payments of their withheld tax: fees paid in some month or not yet, payments that name them,
/// valid or not, saved printed (which marks their fees paid in the same save) or not, changed and deleted.
class FeesSubject : public Subject {
public:
    std::string name() const override { return "fees"; }

    // Of twenty values, 6 make a fee, 5 a payment, 4 change a payment, 2 change a fee and 3
    // delete. Without payments, the four that would change one change a fee instead. An empty
    // model gets a fee first, as the other steps need a record to draw.
    Step next(Random& random) override {
        const int pick = random.below(20);
        const bool has_payments = std::ranges::any_of(records_, [](const auto& r) { return r.second.is_payment; });
        if (pick < 6 || records_.empty())
            return new_fee(random);
        if (pick < 11)
            return payment(random, 0);
        if (pick < 15 && has_payments)
            return payment(random, random_payment(random));
        if (pick < 17)
            return fee_change(random);
        return removal(random);
    }

    // The model is keyed by the id that the insert answered, and the scan looks records up by
    // their number, so the two must be equal in this archive. The rows of a payment are compared
    // in order.
    void compare(std::vector<std::string>& differences) const override {
        db::Scan<DBPMRecord> stored(FeeKey::by_number);
        int count = 0;
        for (const DBPMRecord& record : stored) {
            ++count;
            const std::int32_t number = record.head.number.get();
            const std::string name = "the fees record " + std::to_string(number);
            const auto known = records_.find(number);
            if (known == records_.end()) {
                differences.push_back(name + " is not in the model");
                continue;
            }
            const ModelFee& fee = known->second;
            // The mark differs with each request, so it tells an older state of the record from
            // the last one; the finer fields are compared only once it agrees.
            if ((record.record_type.get() == FeeRecordType::Payment) != fee.is_payment ||
                record.document_number != Text<10>(fee.mark))
                differences.push_back(name + " is not the one last stored");
            else if (fee.is_payment) {
                std::vector<DBRERow> rows;
                must(db::read_rows(rows, stored.id()));
                std::vector<std::int32_t> named;
                for (const DBRERow& row : rows)
                    named.push_back(row.fee_number.get());
                if (named != fee.rows || has(record.payment_flags.get(), FeePaymentFlags::Printed) != fee.printed)
                    differences.push_back(name + " names other fees or is " + (fee.printed ? "not " : "") +
                                          "marked printed");
            } else if (record.payment_number.get() != fee.paid_by || record.voucher_number != Text<10>(fee.voucher) ||
                       record.tax_paid_on != fee.paid_on) {
                differences.push_back(name + " is marked paid by " + std::to_string(record.payment_number.get()) +
                                      ", not by " + std::to_string(fee.paid_by) + ", or on another voucher or day");
            }
        }
        // A scan that stopped on an error looks like a short archive, so its status is checked
        // before the count.
        must(stored.status());
        // Records stored but unknown were named in the loop; those known but not stored show only
        // in this count.
        if (count != std::ssize(records_))
            differences.push_back(std::to_string(count) + " fees records, not " + std::to_string(records_.size()));
    }

private:
    std::int32_t random_payment(Random& random) const {
        std::vector<std::int32_t> payments;
        for (const auto& [number, record] : records_)
            if (record.is_payment)
                payments.push_back(number);
        return random.among(payments);
    }

    // Marks are not repeated within a run, so that one found in the archive identifies the request
    // that wrote it.
    std::string new_mark() { return "PM" + std::to_string(++marks_); }

    // One in six has no payment date; its month is then 0, which refusal takes as not yet paid.
    static DayNumber paid_in(Random& random, int& month) {
        month = random.one_in(6) ? 0 : 1 + random.below(12);
        return month == 0 ? DayNumber() : *day_from_calendar({2025, month, 1 + random.below(28)});
    }

    /// The refusal of a payment of that month and number (0 for a new one) that names these fees, as the books must
    /// answer it: the first row that names a fee twice, or one that the payment may not pay.
    ErrorCode refusal(const std::vector<std::int32_t>& rows, int month, std::int32_t payment) const {
        std::set<std::int32_t> listed;
        // The rows are tried in order and the first fault decides. Rows {3, 3} naming a fee
        // without a payment date give fee_not_yet_paid from the first row; only if that row passes
        // does the second give fee_listed_twice.
        for (const std::int32_t number : rows) {
            if (!listed.insert(number).second)
                return msg::fee_listed_twice;
            const auto fee = records_.find(number);
            if (fee == records_.end())
                return msg::code_not_found;
            if (fee->second.is_payment)
                return msg::fee_number_is_a_payment;
            if (fee->second.month == 0)
                return msg::fee_not_yet_paid;
            if (fee->second.month != month)
                return msg::fee_paid_in_another_month;
            // A payment may name again a fee that it marked itself. For a new payment the number
            // is 0, so any mark on the fee refuses it.
            if (fee->second.paid_by != 0 && fee->second.paid_by != payment)
                return msg::fee_withholding_already_paid;
        }
        return ok;
    }

    /// After a killed writer: the record that holds the mark, by the answer that its request would have had.
    static std::function<std::optional<ErrorCode>()> stored_with(const std::string& mark) {
        return inserted_with(FeeKey::by_number, &DBPMRecord::document_number, mark);
    }

    Step new_fee(Random& random) {
        // The request outlives this method through the pointer, which the step's sending function
        // holds. The check holds the subject itself by address, so the subject must outlive its
        // steps.
        auto sent = std::make_shared<db::Request<DBPMRecord>>();
        ModelFee fee{.mark = new_mark()};
        sent->record.record_type = FeeRecordType::Registration;
        sent->record.payee = "P00001";
        sent->record.payment_date = paid_in(random, fee.month);
        sent->record.tax_code = "1040";
        sent->record.withholding = {{}, euros(10 + random.below(500))};
        sent->record.document_number = Text<10>(fee.mark);
        return {
            "new fee " + fee.mark + " paid in month " + std::to_string(fee.month),
            [sent] { return sent->insert(); },
            [this, fee](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a new fee", answer);
                records_[answer.value()] = fee;
                return std::nullopt;
            },
            stored_with(fee.mark),
        };
    }

    /// A new payment (`number` 0) or a change of one: of zero to three rows, some naming fees that it may not pay or a
    /// number that no record has; one in three saved printed, with its fees marked paid.
    Step payment(Random& random, std::int32_t number) {
        auto sent = std::make_shared<db::Request<DBPMRecord>>();
        ModelFee payment{.is_payment = true, .mark = new_mark()};
        // A change keeps the payment's month three times in four; otherwise, and for a new
        // payment, a month is drawn.
        payment.month = number != 0 && !random.one_in(4) ? records_.at(number).month : 1 + random.below(12);
        payment.printed = random.one_in(3);
        // The mark has already raised the counter, so both carry one number: after 41 requests,
        // PM42 and F24-42.
        payment.voucher = "F24-" + std::to_string(marks_);
        payment.paid_on = day_of_2025(random);
        // Mostly the fees of its month, as the window proposes them.
        std::vector<std::int32_t> of_month;
        // Fees that another payment has already marked are among them, so ordinary draws lead to
        // refusals too.
        for (const auto& [fee, record] : records_)
            if (!record.is_payment && record.month == payment.month)
                of_month.push_back(fee);
        // One row in twelve names 999999, the number without a record. One in five of the rest
        // names whatever record comes, a payment or this payment itself included; the others name
        // a fee of the month when there is one. The same fee may be drawn twice.
        for (int i = 0, count = random.below(4); i < count; ++i)
            payment.rows.push_back(random.one_in(12)  ? 999'999
                                   : random.one_in(5) ? static_cast<std::int32_t>(random_key(random, records_))
                                   : of_month.empty() ? static_cast<std::int32_t>(random_key(random, records_))
                                                      : random.among(of_month));
        // The stored record comes first, as loading after the fields are set would overwrite them.
        // Its rows and flags are then cleared, so the change replaces them instead of adding to
        // them.
        if (number != 0)
            must(sent->load(number));
        sent->record.record_type = FeeRecordType::Payment;
        sent->record.month_paid = static_cast<std::int16_t>(payment.month);
        sent->record.certificate_year = 2025;
        sent->record.tax_paid_on = payment.paid_on;
        sent->record.voucher_number = Text<10>(payment.voucher);
        sent->record.document_number = Text<10>(payment.mark);
        sent->record.payment_flags = FeePaymentFlags{};
        sent->rows.clear();
        for (const std::int32_t fee : payment.rows) {
            DBRERow row{};
            row.fee_number = fee;
            row.tax_code = "1040";
            sent->rows.push_back(row);
        }
        // The printed flag is not set by hand: the marking option has to bring it, and compare
        // looks for it.
        if (payment.printed)
            sent->options = db::fee_payment_marking();
        const ErrorCode expected = refusal(payment.rows, payment.month, number);
        std::string what = (number == 0 ? "new payment " : "payment " + std::to_string(number) + " as ") +
                           payment.mark + " of month " + std::to_string(payment.month) + " naming " +
                           std::to_string(payment.rows.size()) + " fees" + (payment.printed ? ", printed" : "");
        if (expected != ok)
            what += ", to be refused with " + std::to_string(expected.value());
        return {
            what,
            [sent, number] { return number == 0 ? sent->insert() : sent->update(number); },
            [this, payment, number, expected](ErrorCode answer) -> std::optional<std::string> {
                // A refused payment changes nothing in the model, neither its record nor the marks
                // that it set earlier.
                if (expected != ok)
                    return answer == expected ? std::nullopt : unexpected("a payment to be refused", answer);
                if (answer.failed())
                    return unexpected("a payment", answer);
                const std::int32_t id = number != 0 ? number : answer.value();
                records_[id] = payment;
                // Fees that the payment no longer names are freed whether or not it is saved
                // printed; those it still names keep their marks even when this save is not
                // printed, and a printed save writes them afresh.
                release(id, payment.rows);
                if (payment.printed)
                    for (const std::int32_t fee : payment.rows) {
                        // Each row exists in the model, since refusal would otherwise have
                        // answered code_not_found, so at does not throw.
                        ModelFee& paid = records_.at(fee);
                        paid.paid_by = id;
                        paid.voucher = payment.voucher;
                        paid.paid_on = payment.paid_on;
                    }
                return std::nullopt;
            },
            [mark = payment.mark, expected, number]() -> std::optional<ErrorCode> {
                // For a stored payment that was not to be refused, this gives the answer that was
                // lost: its number for a change, the new id for an insert. Without the mark in the
                // archive the request counts as not stored.
                const RecordId id = marked(FeeKey::by_number, &DBPMRecord::document_number, mark);
                if (id == 0)
                    return std::nullopt;
                return expected != ok ? expected : ErrorCode(static_cast<int>(number != 0 ? number : id));
            },
        };
    }

    /// Its payment date moves, or goes, as a correction of the fee would; the marks of a payment stay.
    Step fee_change(Random& random) {
        std::vector<std::int32_t> fees;
        for (const auto& [number, record] : records_)
            if (!record.is_payment)
                fees.push_back(number);
        if (fees.empty())
            return new_fee(random);
        const std::int32_t number = random.among(fees);
        auto sent = std::make_shared<db::Request<DBPMRecord>>();
        must(sent->load(number));
        // A copy of the model's fee, so the payment that marked it, its voucher and its day stay.
        // The month may move away from that payment's, and the same payment naming the fee again
        // is then refused with fee_paid_in_another_month.
        ModelFee fee = records_.at(number);
        fee.mark = new_mark();
        sent->record.payment_date = paid_in(random, fee.month);
        sent->record.document_number = Text<10>(fee.mark);
        return {
            "fee " + std::to_string(number) + " as " + fee.mark + " paid in month " + std::to_string(fee.month),
            [sent] { return sent->update(); },
            [this, fee, number](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a change of a fee", answer);
                records_[number] = fee;
                return std::nullopt;
            },
            stored_with(fee.mark),
        };
    }

    Step removal(Random& random) {
        const std::int32_t number = random_key(random, records_);
        return {
            "deletion of fees record " + std::to_string(number),
            [number] { return db::remove<DBPMRecord>(number); },
            [this, number](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a deletion of a fees record", answer);
                records_.erase(number);
                // A deleted payment names no fee any more, so each fee that it marked is unpaid
                // again. For a deleted fee this finds nothing. Payments that named a deleted fee
                // keep it in their rows, in the model as in the archive.
                release(number, {});
                return std::nullopt;
            },
            [number]() -> std::optional<ErrorCode> {
                // A deletion leaves no mark to look for; the record's absence shows that it was
                // done.
                DBPMRecord stored;
                return db::read(stored, number) == ER_NO_KEY ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    /// A fee that the payment marked paid and that its rows, as it was saved or deleted, no longer name is unpaid.
    void release(std::int32_t payment, const std::vector<std::int32_t>& rows) {
        for (auto& [number, fee] : records_)
            if (!fee.is_payment && fee.paid_by == payment && std::ranges::find(rows, number) == rows.end()) {
                fee.paid_by = 0;
                fee.voucher.clear();
                fee.paid_on = DayNumber();
            }
    }

    std::map<std::int32_t, ModelFee> records_;
    int marks_ = 0;
};

/// A movement of an asset: its kind and its amount in whole euros.
using AssetRow = std::pair<int, std::int64_t>;

struct ModelAsset {
    std::string mark; ///< its description, which every request changes
    // With the category asset_category, otherwise with none.
    bool in_category = false;
    std::vector<AssetRow> rows;
};

// The one category that the assets here are given; prepare adds it when it is missing.
constexpr std::string_view asset_category = "SM";

/// What the asset window computes from the card's value and its movements, with a minimum share of a half.
AssetTotals totals_of(const DBCERecord& card, const std::vector<DBRCRow>& rows) {
    // Used both to fill a request and to check what is stored, so compare shows whether the stored
    // totals fit the stored movements, not whether the computation itself is right.
    CompanyRules rules;
    must(db::load_company_rules(rules));
    std::vector<AssetMovementFigures> figures;
    for (const DBRCRow& row : rows)
        figures.push_back({.dated = row.date.is_set(),
                           .causal = static_cast<int>(row.movement.get()),
                           .normal_rate = row.normal_rate,
                           .early_rate = row.early_rate,
                           .accelerated_rate = row.accelerated_rate,
                           .amount = row.amount});
    return compute_asset_totals(rules, card.depreciable_value, card.fiscal_rate, Percent::from_units(50, 0), figures);
}

/// Fixed assets: new ones numbered in the series of their acquisition year (or of the current year), from the status
/// counter of that year, passing over numbers that are taken; some keep a number sent of their year, some send one of
/// another year, which does not hold. Their movements change, with the figures that the window computes from them, and
/// they go. The category that assets use stays.
class AssetsSubject : public Subject {
public:
    std::string name() const override { return "fixed assets"; }

    // Has to run before the first step: the counters go on from those stored, and the current year
    // decides which of the two a number uses. A category left from before is kept, since its code
    // is looked up first.
    void prepare() override {
        CompanyRules rules;
        must(db::load_company_rules(rules));
        current_year_ = calendar_date(rules.current_year.first).year;
        SystemStatus status;
        must(db::read(status, db::current_company()));
        counters_ = {status.last_asset_1.get(), status.last_asset_2.get()};
        if (must(db::find_id(AssetCategoryKey::by_code, Text<2>(asset_category))) == 0) {
            TBCBRecord category{};
            category.code = Text<2>(asset_category);
            category.description = "Macchinari";
            must(db::append(category));
        }
    }

    // Of ten values, 4 insert, 3 change, 1 tries to delete the category and 2 delete an asset. The
    // category is tried only while an asset uses it, because the step expects a refusal; otherwise
    // that value deletes an asset too.
    Step next(Random& random) override {
        const int pick = random.below(10);
        if (pick < 4 || assets_.empty())
            return insert(random);
        if (pick < 7)
            return change(random, random_key(random, assets_));
        if (pick < 8 && std::ranges::any_of(assets_, [](const auto& asset) { return asset.second.in_category; }))
            return category_removal();
        return removal(random_key(random, assets_));
    }

    void compare(std::vector<std::string>& differences) const override {
        // The loop below looks up only assets of the model, so stored ones that it does not know
        // show in this count.
        if (const std::int64_t count = must(db::count(DBCERecord::archive_code)); count != std::ssize(assets_))
            differences.push_back(std::to_string(count) + " assets, not " + std::to_string(assets_.size()));
        for (const auto& [number, asset] : assets_) {
            const std::string name = "the asset " + std::to_string(number);
            db::Request<DBCERecord> stored;
            // Assets are known by number, while requests work on the record's id, so the number is
            // looked up first.
            const RecordId id = must(db::find_id(AssetKey::by_number, Stored<std::int32_t>(number)));
            if (id == 0 || stored.load(id).failed() || stored.record.description != Text<40>(asset.mark)) {
                differences.push_back(name + " is not the one last stored");
                continue;
            }
            std::vector<AssetRow> rows;
            for (const DBRCRow& row : stored.rows)
                rows.emplace_back(static_cast<int>(row.movement.get()), DNToInteger(row.amount.second));
            if (rows != asset.rows || (stored.record.category == Text<2>(asset_category)) != asset.in_category)
                differences.push_back(name + " has other movements or another category");
            const AssetTotals totals = totals_of(stored.record, stored.rows);
            if (stored.record.updated_value != totals.updated ||
                stored.record.depreciated_value != totals.depreciated ||
                stored.record.non_depreciable_value != totals.non_depreciable)
                differences.push_back(name + " has values that its movements do not give");
        }
        // The counters must have moved with the numbers given, kept ones included, and stayed put
        // on changes and deletions.
        SystemStatus status;
        must(db::read(status, db::current_company()));
        if (status.last_asset_1.get() != counters_.first || status.last_asset_2.get() != counters_.second)
            differences.push_back("the counters of the assets are " + std::to_string(status.last_asset_1.get()) +
                                  " and " + std::to_string(status.last_asset_2.get()) + ", not " +
                                  std::to_string(counters_.first) + " and " + std::to_string(counters_.second));
    }

private:
    // Every year but the current one shares the second counter, so a number given in one earlier
    // year moves the start for another: after place 12 in one, the other goes on from 12 too.
    std::int32_t& counter_of(int year) { return year == current_year_ ? counters_.first : counters_.second; }

    /// The number that the books give a new asset of that year.
    std::int32_t next_number(int year) {
        // The count runs on a copy, so the counter itself moves only when an insert is checked.
        // With the counter at 7 and the number after it held by a kept asset, last becomes 8 and
        // the number after that is tried.
        for (std::int32_t last = counter_of(year);; ++last) {
            const std::int32_t number = *asset_number_after(year, last);
            if (!assets_.contains(number))
                return number;
        }
    }

    // Sets the request and the model's asset side by side, for new assets and changes alike. The
    // rows are cleared first, because a change comes here with the stored ones loaded.
    static void fill(Random& random, db::Request<DBCERecord>& sent, ModelAsset& asset) {
        sent.record.description = Text<40>(asset.mark);
        asset.in_category = random.one_in(2);
        sent.record.category = Text<2>(asset.in_category ? asset_category : "");
        sent.record.total_value = sent.record.depreciable_value = {{}, euros(1000 + random.below(9000))};
        sent.record.fiscal_rate = Percent::from_units(20, 0);
        sent.rows.clear();
        asset.rows.clear();
        for (int i = 0, count = random.below(4); i < count; ++i) {
            DBRCRow row{};
            // One movement in eight has no date, which reaches the totals as dated = false.
            row.date = random.one_in(8) ? DayNumber() : day_of_2025(random);
            row.movement = static_cast<AssetMovement>(1 + random.below(10));
            row.normal_rate = Percent::from_units(random.below(25), 0);
            row.amount = {{}, euros(10 + random.below(1000))};
            sent.rows.push_back(row);
            asset.rows.emplace_back(static_cast<int>(row.movement.get()), DNToInteger(row.amount.second));
        }
        // Has to follow the value, the rate and the rows, from which the totals are computed.
        const AssetTotals totals = totals_of(sent.record, sent.rows);
        sent.record.updated_value = totals.updated;
        sent.record.depreciated_value = totals.depreciated;
        sent.record.non_depreciable_value = totals.non_depreciable;
    }

    std::function<std::optional<ErrorCode>()> stored_with(const std::string& mark) const {
        return inserted_with(AssetKey::by_number, &DBCERecord::description, mark);
    }

    Step insert(Random& random) {
        auto sent = std::make_shared<db::Request<DBCERecord>>();
        ModelAsset asset{.mark = "Cespite " + std::to_string(++marks_)};
        fill(random, *sent, asset);
        const int pick = random.below(4);
        // Acquired in the current year, two or four years before, or without a date, when the
        // current year counts: from 2025, the picks 0 to 3 give 2025, 2023, 2021 and none.
        const std::optional<int> acquired = pick == 3 ? std::nullopt : std::optional<int>(current_year_ - pick * 2);
        const int year = acquired.value_or(current_year_);
        if (acquired)
            sent->record.acquired_on = *day_from_calendar({*acquired, 1 + random.below(12), 1 + random.below(28)});
        // A number that an import keeps: one of another year is replaced by one of the asset's year, even when another
        // asset holds it; one of its year is kept, and refused when another asset holds it.
        std::int32_t proposed = 0;
        bool is_kept = false, is_taken = false;
        if (random.one_in(4)) {
            // One in three proposals belongs to the following year and so may not be kept. One in
            // ten is then replaced by the number of an asset in the model, of whatever year.
            proposed = first_asset_number_of_year(random.one_in(3) ? year + 1 : year) + 500 + random.below(400);
            if (!assets_.empty() && random.one_in(10))
                proposed = random_key(random, assets_);
            is_taken = assets_.contains(proposed) && asset_number_year(proposed) == year;
            is_kept = !is_taken && asset_number_year(proposed) == year;
        }
        sent->record.head.number = proposed;
        // Only a proposed number asks to be kept; 0 leaves the numbering to the books.
        if (proposed != 0)
            sent->options.number = NumberChoice::Keep;
        const std::int32_t expected = is_kept ? proposed : next_number(year);
        const std::string what =
            asset.mark + " of " + std::to_string(year) +
            (proposed == 0 ? "" : (is_kept ? ", keeping " : ", sent as ") + std::to_string(proposed)) +
            (is_taken ? ", taken" : "");
        return {
            what,
            [sent] { return sent->insert(); },
            [this, asset, expected, is_taken](ErrorCode answer) -> std::optional<std::string> {
                // Any refusal will do here; which one is not checked.
                if (is_taken)
                    return answer.failed() ? std::nullopt : std::optional<std::string>("an asset took a number in use");
                if (answer.failed())
                    return unexpected("a new asset", answer);
                // The answer is the record's id, so the number that it got has to be read from the
                // record.
                DBCERecord stored;
                must(db::read(stored, answer.value()));
                if (stored.head.number.get() != expected)
                    return "a new asset took the number " + std::to_string(stored.head.number.get()) + ", not " +
                           std::to_string(expected);
                assets_[expected] = asset;
                std::int32_t& counter = counter_of(asset_number_year(expected));
                // A number kept further on pulls the counter with it: at 7, a kept number with
                // place 650 makes it 650, and the next new one of that year is sought after 650. A
                // lower place leaves the counter alone.
                counter = std::max(counter, asset_number_place(expected));
                return std::nullopt;
            },
            is_taken ? std::function<std::optional<ErrorCode>()>([] { return std::nullopt; }) : stored_with(asset.mark),
        };
    }

    Step change(Random& random, std::int32_t number) {
        auto sent = std::make_shared<db::Request<DBCERecord>>();
        const RecordId id = must(db::find_id(AssetKey::by_number, Stored<std::int32_t>(number)));
        must(sent->load(id));
        // A change gets a new mark and new contents but keeps its number and its day of
        // acquisition, so the counters are not touched.
        ModelAsset asset{.mark = "Cespite " + std::to_string(++marks_)};
        fill(random, *sent, asset);
        return {
            "asset " + std::to_string(number) + " as " + asset.mark + " with " + std::to_string(asset.rows.size()) +
                " movements",
            [sent] { return sent->update(); },
            [this, asset, number](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a change of an asset", answer);
                assets_[number] = asset;
                return std::nullopt;
            },
            stored_with(asset.mark),
        };
    }

    Step category_removal() const {
        return {
            "deletion of the category in use",
            [] {
                const ErrorOr<RecordId> id = db::find_id(AssetCategoryKey::by_code, Text<2>(asset_category));
                return id.failed() ? id.error() : db::remove<TBCBRecord>(id.value());
            },
            [](ErrorCode answer) -> std::optional<std::string> {
                // Success counts as a failure of the step, since assets still use the category.
                return answer == msg::asset_category_in_use ? std::nullopt
                                                            : unexpected("a deletion of a category in use", answer);
            },
            []() -> std::optional<ErrorCode> { return std::nullopt; },
        };
    }

    Step removal(std::int32_t number) {
        return {
            "deletion of asset " + std::to_string(number),
            [number] {
                // Looked up when the request is sent, not when the step is drawn.
                const ErrorOr<RecordId> id = db::find_id(AssetKey::by_number, Stored<std::int32_t>(number));
                return id.failed() ? id.error() : db::remove<DBCERecord>(id.value());
            },
            [this, number](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a deletion of an asset", answer);
                // The counter stays where it is, so the number just freed is not the next one
                // given; it can only come back as a number sent to be kept.
                assets_.erase(number);
                return std::nullopt;
            },
            [number]() -> std::optional<ErrorCode> {
                return must(db::find_id(AssetKey::by_number, Stored<std::int32_t>(number))) == 0
                           ? std::optional<ErrorCode>(ok)
                           : std::nullopt;
            },
        };
    }

    // By the asset's number, not by the record's id.
    std::map<std::int32_t, ModelAsset> assets_;
    std::pair<std::int32_t, std::int32_t> counters_; ///< of the current year, and of every other
    int current_year_ = 0;
    int marks_ = 0;
};

/// A cost-centre movement entered by hand: its day, and each row's centre and amount in whole euros.
struct ModelCostMovement {
    std::string mark; ///< its document number, which every request changes
    DayNumber date;
    std::vector<std::pair<std::string, std::int64_t>> rows;
};

/// Cost-centre movements entered by hand, stored, changed and deleted: each row carries its movement's day. Those of
/// the entries are the journal's.
class CostMovementsSubject : public Subject {
public:
    std::string name() const override { return "cost-centre movements"; }

    // Half of the steps store a new movement, three in ten change one and two in ten delete one;
    // an empty model gets a new one.
    Step next(Random& random) override {
        const int pick = random.below(10);
        if (pick < 5 || movements_.empty())
            return store(random, 0);
        if (pick < 8)
            return store(random, random_key(random, movements_));
        return removal(random_key(random, movements_));
    }

    void compare(std::vector<std::string>& differences) const override {
        int count = 0;
        db::Scan<DBMCRecord> heads(CostMovementKey::by_number);
        for (const DBMCRecord& head : heads) {
            // Movements that belong to a journal entry are left out of the comparison and of the
            // count, as this subject does not store them.
            if (head.journal_entry.get() != 0)
                continue;
            ++count;
            const std::string name = "the cost-centre movement " + std::to_string(heads.id());
            const auto known = movements_.find(heads.id());
            if (known == movements_.end() || head.document_number != Text<10>(known->second.mark) ||
                head.date != known->second.date) {
                differences.push_back(name + " is not the one last stored");
                continue;
            }
            std::vector<DBRBRow> rows;
            must(db::read_rows(rows, heads.id()));
            // The rows are compared in order, and a centre may occur in several of them.
            std::vector<std::pair<std::string, std::int64_t>> shares;
            for (const DBRBRow& row : rows) {
                shares.emplace_back(row.cost_centre.trimmed(), DNToInteger(row.amount));
                if (row.date != head.date)
                    differences.push_back(name + " has a row of another day");
            }
            if (shares != known->second.rows)
                differences.push_back(name + " has other rows");
        }
        must(heads.status());
        if (count != std::ssize(movements_))
            differences.push_back(std::to_string(count) + " cost-centre movements by hand, not " +
                                  std::to_string(movements_.size()));
    }

private:
    Step store(Random& random, RecordId id) {
        auto sent = std::make_shared<db::Request<DBMCRecord>>();
        // A change starts from the stored record, then gets a new day, a new mark and a whole new
        // set of rows.
        if (id != 0)
            must(sent->load(id));
        ModelCostMovement movement{.mark = "CC" + std::to_string(++marks_), .date = day_of_2025(random)};
        sent->record.date = movement.date;
        sent->record.document_number = Text<10>(movement.mark);
        sent->record.causal = "FA";
        sent->rows.clear();
        static const std::vector<std::string> centres{"SEDE", "FILIALE", "MAGAZZINO"};
        for (int i = 0, count = 1 + random.below(3); i < count; ++i) {
            DBRBRow row{};
            // Drawn into the model first and then copied to the row, so both hold the same centre
            // and amount.
            movement.rows.emplace_back(random.among(centres), 1 + random.below(900));
            row.cost_centre = Text<16>(movement.rows.back().first);
            row.account = "07.01.001";
            row.amount = euros(movement.rows.back().second);
            // A row sent with a day of its own takes the movement's.
            row.date = random.one_in(3) ? day_of_2025(random) : DayNumber();
            sent->rows.push_back(row);
        }
        return {
            (id == 0 ? "new cost-centre movement " : "cost-centre movement " + std::to_string(id) + " as ") +
                movement.mark,
            [sent, id] { return id == 0 ? sent->insert() : sent->update(id); },
            [this, movement, id](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a cost-centre movement", answer);
                movements_[id != 0 ? id : answer.value()] = movement;
                return std::nullopt;
            },
            inserted_with(CostMovementKey::by_number, &DBMCRecord::document_number, movement.mark),
        };
    }

    Step removal(RecordId id) {
        // The model is keyed by record id, so one value serves for both arguments.
        return deletion<DBMCRecord>("cost-centre movement " + std::to_string(id), id, movements_, id);
    }

    std::map<RecordId, ModelCostMovement> movements_;
    int marks_ = 0;
};

} // namespace

std::vector<std::unique_ptr<Subject>> ledger_archive_subjects() {
    // Each subject has a model of its own, and none compares archives that another one writes.
    std::vector<std::unique_ptr<Subject>> subjects;
    subjects.push_back(std::make_unique<FeesSubject>());
    subjects.push_back(std::make_unique<AssetsSubject>());
    subjects.push_back(std::make_unique<CostMovementsSubject>());
    return subjects;
}

} // namespace simulator
