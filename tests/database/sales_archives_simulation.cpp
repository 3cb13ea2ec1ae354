#include "tests/database/sales_archives_simulation.h"

#include "database/errors.h"
#include "database/posting/company.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbva.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbdr.h"
#include "records/ledger/dbsk.h"
#include "records/orders/dbof.h"
#include "records/sales/dbpr.h"
#include "records/tables/tbai.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbmi.h"
#include "resources/ledger/cost_centres.h"
#include "resources/orders/offers.h"
#include "resources/sales/agents.h"
#include "resources/tables/vat.h"
#include "resources/warehouse/messages.h"
#include "tests/database/simulated_replies.h"

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>

namespace simulator {
namespace {

using namespace replies;

SystemStatus stored_status() {
    SystemStatus status;
    must(db::read(status, db::current_company()));
    return status;
}

using Counter = Stored<std::int32_t> SystemStatus::*;

/// Adds a line when the status counter is not the last number that the model gave out.
void compare_counter(const char* what, Counter counter, std::int32_t last, std::vector<std::string>& differences) {
    if (const std::int32_t stored = (stored_status().*counter).get(); stored != last)
        differences.push_back("the last number of the " + std::string(what) + " is " + std::to_string(stored) +
                              ", not " + std::to_string(last));
}

/// Adds a line when the rows archive holds another number of rows than the model's records: a deletion takes its
/// record's rows with it.
void compare_row_count(FourCharCode rows, std::size_t expected, std::vector<std::string>& differences) {
    if (const std::int64_t count = must(db::count(rows)); count != static_cast<std::int64_t>(expected))
        differences.push_back(std::to_string(count) + " rows of " + code_to_text(rows) + ", not " +
                              std::to_string(expected));
}

/// What a comparison of a numbered archive calls its records and the rows that the model keeps of each.
struct NumberedNames {
    std::string one, many, rows;
};

/// Adds a line for each record of an archive numbered by the status counter `counter` that is not the one last stored
/// under its code and description, or whose rows, as `row_of` reads each, are not the model's `rows`; and when the
/// archive holds another number of records or rows, or the counter another last number.
template <class Record, class Row, class Model, class Rows, class RowOf>
void compare_numbered(const NumberedNames& names, const std::map<RecordId, Model>& model, Rows Model::*rows,
                      RowOf row_of, Counter counter, std::int32_t last, std::vector<std::string>& differences) {
    int count = 0;
    std::size_t row_count = 0;
    db::Scan<Record> stored(Record::Key::by_number);
    for (const Record& record : stored) {
        ++count;
        const std::string name = "the " + names.one + " " + std::to_string(stored.id());
        const auto known = model.find(stored.id());
        if (known == model.end() || record.code != decltype(Record::code)(known->second.code) ||
            record.description != Text<40>(known->second.mark)) {
            differences.push_back(name + " is not the one last stored");
            continue;
        }
        std::vector<Row> stored_rows;
        must(db::read_rows(stored_rows, stored.id()));
        Rows read;
        for (const Row& row : stored_rows)
            read.push_back(row_of(row));
        row_count += (known->second.*rows).size();
        if (read != known->second.*rows)
            differences.push_back(name + " has other " + names.rows);
    }
    must(stored.status());
    if (count != std::ssize(model))
        differences.push_back(std::to_string(count) + " " + names.many + ", not " + std::to_string(model.size()));
    compare_row_count(Row::archive_code, row_count, differences);
    compare_counter(names.many.c_str(), counter, last, differences);
}

/// A record of an archive that goes by its code: its code, its description (which every request changes) and the
/// articles of its rows.
struct CodedRecord {
    std::string code;
    std::string mark;
    std::vector<std::string> rows;
};

/// An archive whose records go by a code that must be given and that no two share: the framework agreements, with
/// their rows of articles and their internal numbers from the status counter, the unwanted articles and the inventory
/// data. New records, some without a code or with one in use; changes, some of them to such a code; deletions, which
/// take the rows along.
template <class Record>
class CodedSubject : public Subject {
    using Row = typename db::RowTypeOf<Record>::type;
    static constexpr bool has_rows = !std::is_same_v<Row, db::NoRow>;

public:
    CodedSubject(std::string name, std::string prefix, Counter counter = nullptr)
        : name_(std::move(name)), prefix_(std::move(prefix)), counter_(counter) {}

    std::string name() const override { return name_; }

    void prepare() override {
        if (counter_)
            last_ = (stored_status().*counter_).get();
        db::Scan<Record> stored(Record::Key::by_code);
        for (const Record& record : stored)
            records_[stored.id()] = {std::string(record.code.trimmed()), std::string(record.description.trimmed()),
                                     articles_of(stored.id())};
        must(stored.status());
    }

    Step next(Random& random) override {
        const int pick = random.below(10);
        if (pick < 5 || records_.empty())
            return insert(random);
        if (pick < 8)
            return change(random, random_key(random, records_));
        return removal(random_key(random, records_));
    }

    void compare(std::vector<std::string>& differences) const override {
        int count = 0;
        std::size_t rows = 0;
        db::Scan<Record> stored(Record::Key::by_code);
        for (const Record& record : stored) {
            ++count;
            const std::string name = "the " + name_ + " record " + std::to_string(stored.id());
            const auto known = records_.find(stored.id());
            if (known == records_.end() || record.code != Text<16>(known->second.code) ||
                record.description != Text<40>(known->second.mark)) {
                differences.push_back(name + " (" + std::string(record.code.trimmed()) +
                                      ") is not the one last stored");
                continue;
            }
            rows += known->second.rows.size();
            if (has_rows && articles_of(stored.id()) != known->second.rows)
                differences.push_back(name + " has other rows");
        }
        must(stored.status());
        if (count != std::ssize(records_))
            differences.push_back(std::to_string(count) + " records of the " + name_ + ", not " +
                                  std::to_string(records_.size()));
        if constexpr (has_rows)
            compare_row_count(Row::archive_code, rows, differences);
        if (counter_)
            compare_counter(name_.c_str(), counter_, last_, differences);
    }

private:
    static std::vector<std::string> articles_of(RecordId id) {
        std::vector<std::string> articles;
        if constexpr (has_rows) {
            std::vector<Row> rows;
            must(db::read_rows(rows, id));
            for (const Row& row : rows)
                articles.emplace_back(row.article.trimmed());
        }
        return articles;
    }

    /// Zero to three rows, of articles that the books have or not: nothing holds them to the articles.
    static void fill_rows(Random& random, db::Request<Record>& sent, CodedRecord& record) {
        if constexpr (has_rows) {
            static const std::vector<std::string> articles{"SIMORD1", "SIMORD2", "NESSUNO"};
            sent.rows.clear();
            record.rows.clear();
            for (int i = 0, count = random.below(4); i < count; ++i) {
                Row row{};
                record.rows.push_back(random.among(articles));
                row.article = Text<16>(record.rows.back());
                row.quantity = Quantity::from_units(1 + random.below(50), 0);
                sent.rows.push_back(row);
            }
        }
    }

    std::string other_code(Random& random, RecordId besides) const {
        const RecordId other = random_key(random, records_);
        return other == besides ? std::string() : records_.at(other).code;
    }

    /// A code that is missing one time in ten, that another record holds one in eight, or a new one.
    ErrorCode choose_code(Random& random, RecordId changing, std::string& code) {
        if (random.one_in(10)) {
            code.clear();
            return msg::code_missing;
        }
        if (random.one_in(changing == 0 ? 8 : 10) && !records_.empty()) {
            if (std::string taken = other_code(random, changing); !taken.empty()) {
                code = taken;
                return ER_KEY_TAKEN;
            }
        }
        if (changing == 0 || random.one_in(6))
            code = prefix_ + std::to_string(++codes_);
        return ok;
    }

    Step insert(Random& random) {
        auto sent = std::make_shared<db::Request<Record>>();
        CodedRecord record{.mark = name_ + " " + std::to_string(++marks_)};
        const ErrorCode expected = choose_code(random, 0, record.code);
        sent->record.code = Text<16>(record.code);
        sent->record.description = Text<40>(record.mark);
        fill_rows(random, *sent, record);
        return {
            "new " + record.mark + " coded '" + record.code + "' with " + std::to_string(record.rows.size()) + " rows",
            [sent] { return sent->insert(); },
            [this, record, expected](ErrorCode answer) -> std::optional<std::string> {
                if (auto fault = answered_as("a new record", expected, answer); fault || expected.failed())
                    return fault;
                if (counter_ && answer.value() != last_ + 1)
                    return "a new record took the number " + std::to_string(answer.value()) + ", not " +
                           std::to_string(last_ + 1);
                last_ = std::max(last_, answer.value());
                records_[answer.value()] = record;
                return std::nullopt;
            },
            stored_with(expected, 0, Record::Key::by_code, &Record::description, record.mark),
        };
    }

    Step change(Random& random, RecordId id) {
        auto sent = std::make_shared<db::Request<Record>>();
        must(sent->load(id));
        CodedRecord record = records_.at(id);
        record.mark = name_ + " " + std::to_string(++marks_);
        const ErrorCode expected = choose_code(random, id, record.code);
        sent->record.code = Text<16>(record.code);
        sent->record.description = Text<40>(record.mark);
        fill_rows(random, *sent, record);
        return {
            std::to_string(id) + " as " + record.mark + " coded '" + record.code + "' with " +
                std::to_string(record.rows.size()) + " rows",
            [sent] { return sent->update(); },
            [this, id, record, expected](ErrorCode answer) -> std::optional<std::string> {
                if (auto fault = answered_as("a change", expected, answer); fault || expected.failed())
                    return fault;
                records_[id] = record;
                return std::nullopt;
            },
            stored_with(expected, id, Record::Key::by_code, &Record::description, record.mark),
        };
    }

    Step removal(RecordId id) { return deletion<Record>(std::to_string(id), id, records_, id); }

    std::string name_, prefix_;
    Counter counter_;
    std::int32_t last_ = 0;
    std::map<RecordId, CodedRecord> records_;
    int marks_ = 0, codes_ = 0;
};

/// An offer as the model keeps it.
struct ModelOffer {
    std::string mark; ///< its title, which every request changes
    std::int32_t progressive = 0;
    std::size_t rows = 0;
    std::string currency;
    std::string vat_code; ///< of each of its rows
};

/// A currency of the walk's own: its description, and whether a deletion only marked it, since an offer named it.
struct ModelCurrency {
    std::string mark;
    bool is_marked = false;
};

/// A VAT code of the walk's own: its description and rate, and whether a deletion only marked it, since a row of an
/// offer named it.
struct ModelVatCode {
    std::string mark;
    std::int64_t rate = 0;
    bool is_marked = false;
};

/// What the offers, the currencies and the VAT codes share: a currency or a VAT code that an offer names stays.
struct OfferModel {
    std::map<RecordId, ModelOffer> offers;
    std::map<std::string, ModelCurrency> currencies;
    std::vector<std::string> currency_codes{"V1", "V2", "V3", "V4"};
    std::map<std::string, ModelVatCode> vat_codes;
    std::vector<std::string> vat_code_pool{"S1", "S2", "S3", "S4"};
};

constexpr std::string_view offer_type = "PR";

/// Offers: new ones numbered from the status counter, of the offers' type or of one that the books do not have, in
/// either open year or undated, with up to a hundred rows or one more, which is refused; their progressive number
/// raises the last number of their type in the year of their date, and a change raises nothing. They name a currency
/// of their own, or none.
class OffersSubject : public Subject {
public:
    explicit OffersSubject(std::shared_ptr<OfferModel> model) : model_(std::move(model)) {}

    std::string name() const override { return "offers"; }

    void prepare() override {
        must(db::load_company_rules(rules_));
        last_ = stored_status().last_offer.get();
        last_numbers_ = stored_last_numbers();
    }

    Step next(Random& random) override {
        const int pick = random.below(10);
        if (pick < 5 || model_->offers.empty())
            return insert(random);
        if (pick < 8)
            return change(random, random_key(random, model_->offers));
        return removal(random_key(random, model_->offers));
    }

    void compare(std::vector<std::string>& differences) const override {
        int count = 0;
        std::size_t rows = 0;
        db::Scan<DBOFRecord> stored(CustomerOfferKey::by_number);
        for (const DBOFRecord& offer : stored) {
            ++count;
            const std::string name = "the offer " + std::to_string(stored.id());
            const auto known = model_->offers.find(stored.id());
            if (known == model_->offers.end() || offer.title != Text<30>(known->second.mark)) {
                differences.push_back(name + " is not the one last stored");
                continue;
            }
            rows += known->second.rows;
            const std::vector<DBRYRow> stored_rows = rows_of(stored.id());
            if (offer.progressive.get() != known->second.progressive ||
                offer.currency != Text<2>(known->second.currency) || stored_rows.size() != known->second.rows ||
                std::ranges::any_of(
                    stored_rows, [&](const DBRYRow& row) { return row.vat_code != Text<4>(known->second.vat_code); }))
                differences.push_back(name + " has another progressive number, currency or rows");
        }
        must(stored.status());
        if (count != std::ssize(model_->offers))
            differences.push_back(std::to_string(count) + " offers, not " + std::to_string(model_->offers.size()));
        compare_row_count(DBRYRow::archive_code, rows, differences);
        compare_counter("offers", &SystemStatus::last_offer, last_, differences);
        if (const auto stored_numbers = stored_last_numbers(); stored_numbers != last_numbers_)
            differences.push_back("the last numbers of the offers' type are " + std::to_string(stored_numbers.first) +
                                  " and " + std::to_string(stored_numbers.second) + ", not " +
                                  std::to_string(last_numbers_.first) + " and " + std::to_string(last_numbers_.second));
    }

private:
    static std::vector<DBRYRow> rows_of(RecordId id) {
        std::vector<DBRYRow> rows;
        must(db::read_rows(rows, id));
        return rows;
    }

    /// Of the current year and of the previous one.
    static std::pair<std::int32_t, std::int32_t> stored_last_numbers() {
        TBTDRecord type;
        must(db::required(db::find(type, DocumentTypeKey::by_code, Text<2>(offer_type))));
        return {type.last_number.get(), type.last_number_previous_year.get()};
    }

    std::string new_mark() { return "Offerta " + std::to_string(++marks_); }

    /// Up to three rows mostly; one time in ten a full page of a hundred, or one more.
    static std::size_t row_count(Random& random) {
        return random.one_in(10) ? 100 + static_cast<std::size_t>(random.below(2))
                                 : static_cast<std::size_t>(random.below(4));
    }

    void fill(Random& random, db::Request<DBOFRecord>& sent, ModelOffer& offer) const {
        sent.record.title = Text<30>(offer.mark);
        sent.record.progressive = offer.progressive;
        offer.currency = random.one_in(2) ? std::string() : random.among(model_->currency_codes);
        sent.record.currency = Text<2>(offer.currency);
        offer.vat_code = random.one_in(2) ? std::string() : random.among(model_->vat_code_pool);
        DBRYRow row{};
        row.article = "SIMORD1";
        row.vat_code = Text<4>(offer.vat_code);
        row.quantity = Quantity::from_units(2, 0);
        sent.rows.assign(offer.rows, row);
    }

    Step insert(Random& random) {
        auto sent = std::make_shared<db::Request<DBOFRecord>>();
        ModelOffer offer{.mark = new_mark(), .rows = row_count(random)};
        const int kind = random.below(8);
        const std::string type = kind == 0 ? "ZZ" : kind == 1 ? "" : std::string(offer_type);
        const int year = calendar_date(rules_.current_year.first).year - (random.one_in(3) ? 1 : 0);
        const DayNumber date =
            random.one_in(8) ? DayNumber() : *day_from_calendar({year, 1 + random.below(12), 1 + random.below(28)});
        const bool is_previous = date.is_set() && rules_.previous_year.contains(date);
        offer.progressive =
            std::max(1, (is_previous ? last_numbers_.second : last_numbers_.first) + random.below(5) - 2);
        fill(random, *sent, offer);
        sent->record.document_type = Text<2>(type);
        sent->record.customer = "C00001";
        sent->record.date = date;
        const ErrorCode expected = offer.rows > 100 ? msg::offer_too_many_rows : ok;
        return {
            offer.mark + " of type '" + type + "' numbered " + std::to_string(offer.progressive) +
                (is_previous ? " in the previous year" : "") + " with " + std::to_string(offer.rows) + " rows",
            [sent] { return sent->insert(); },
            [this, offer, type, is_previous, expected](ErrorCode answer) -> std::optional<std::string> {
                if (auto fault = answered_as("a new offer", expected, answer); fault || expected.failed())
                    return fault;
                if (answer.value() != last_ + 1)
                    return "a new offer took the number " + std::to_string(answer.value()) + ", not " +
                           std::to_string(last_ + 1);
                last_ = answer.value();
                model_->offers[answer.value()] = offer;
                if (type == offer_type) {
                    std::int32_t& last = is_previous ? last_numbers_.second : last_numbers_.first;
                    last = std::max(last, offer.progressive);
                }
                return std::nullopt;
            },
            stored_with(expected, 0, CustomerOfferKey::by_number, &DBOFRecord::title, offer.mark),
        };
    }

    /// Renumbered by hand, with other rows and another currency: no last number moves.
    Step change(Random& random, RecordId id) {
        auto sent = std::make_shared<db::Request<DBOFRecord>>();
        must(sent->load(id));
        ModelOffer offer{.mark = new_mark(),
                         .progressive = std::max(last_numbers_.first, last_numbers_.second) + 1 + random.below(3),
                         .rows = row_count(random)};
        fill(random, *sent, offer);
        const ErrorCode expected = offer.rows > 100 ? msg::offer_too_many_rows : ok;
        return {
            "offer " + std::to_string(id) + " as " + offer.mark + " numbered " + std::to_string(offer.progressive) +
                " with " + std::to_string(offer.rows) + " rows",
            [sent] { return sent->update(); },
            [this, id, offer, expected](ErrorCode answer) -> std::optional<std::string> {
                if (auto fault = answered_as("a change of an offer", expected, answer); fault || expected.failed())
                    return fault;
                model_->offers[id] = offer;
                return std::nullopt;
            },
            stored_with(expected, id, CustomerOfferKey::by_number, &DBOFRecord::title, offer.mark),
        };
    }

    Step removal(RecordId id) { return deletion<DBOFRecord>("offer " + std::to_string(id), id, model_->offers, id); }

    std::shared_ptr<OfferModel> model_;
    CompanyRules rules_;
    std::int32_t last_ = 0;
    std::pair<std::int32_t, std::int32_t> last_numbers_;
    int marks_ = 0;
};

/// The currencies of the walk's own, beside the euro: each store stamps the day and time of its change, whatever was
/// sent, so a new one and a changed one are sent with a stamp of long ago, which the store renews.
struct CurrencyTable {
    using Record = TBVARecord;
    using Entry = ModelCurrency;
    static constexpr std::string_view name = "currencies", what = "currency", marks = "Valuta ",
                                      named_by = ", which an offer names";
    static constexpr bool is_stamped = true;

    static const std::vector<std::string>& pool(const OfferModel& model) { return model.currency_codes; }
    static auto& entries(OfferModel& model) { return model.currencies; }
    static const auto& entries(const OfferModel& model) { return model.currencies; }
    static bool is_named(const OfferModel& model, const std::string& code) {
        return std::ranges::any_of(model.offers, [&](const auto& offer) { return offer.second.currency == code; });
    }

    /// What a request sends beside its code and description, and the refusal that it asks for.
    static ErrorCode fill(Random&, bool, Record& sent, Entry&) {
        sent.changed_on = *day_from_calendar({2001, 1, 1});
        sent.changed_at = 1234;
        return ok;
    }
    static std::string details(const Entry&) { return {}; }
    static bool holds(const Record&, const Entry&) { return true; }
};

/// The VAT codes of the walk's own: a rate outside 0 to 100 is refused, new or changed, one time in six. No journal row
/// names them, so their rates may change.
struct VatCodeTable {
    using Record = TBAIRecord;
    using Entry = ModelVatCode;
    static constexpr std::string_view name = "VAT codes", what = "VAT code", marks = "Aliquota ",
                                      named_by = ", which an offer's row names";
    static constexpr bool is_stamped = false;

    static const std::vector<std::string>& pool(const OfferModel& model) { return model.vat_code_pool; }
    static auto& entries(OfferModel& model) { return model.vat_codes; }
    static const auto& entries(const OfferModel& model) { return model.vat_codes; }
    static bool is_named(const OfferModel& model, const std::string& code) {
        return std::ranges::any_of(
            model.offers, [&](const auto& offer) { return offer.second.rows > 0 && offer.second.vat_code == code; });
    }

    static ErrorCode fill(Random& random, bool, Record& sent, Entry& entry) {
        const bool is_valid = !random.one_in(6);
        entry.rate = is_valid ? random.among(std::vector<std::int64_t>{0, 4, 5, 10, 22, 100})
                              : random.among(std::vector<std::int64_t>{-1, 101, 250});
        sent.rate = Percent::from_units(entry.rate, 0);
        return is_valid ? ErrorCode(ok) : msg::vat_rate_out_of_range;
    }
    static std::string details(const Entry& entry) { return " at " + std::to_string(entry.rate) + "%"; }
    static bool holds(const Record& stored, const Entry& entry) { return DNToInteger(stored.rate) == entry.rate; }
};

/// A table over a few codes that the offers name (`Table` says which, and what its records hold beside their
/// description): new records, some with a code in use, which is refused; changes; deletions, which only mark a record
/// that an offer names and take it once none does.
template <class Table>
class OfferTableSubject : public Subject {
    using Record = typename Table::Record;
    using Code = decltype(Record::code);

public:
    explicit OfferTableSubject(std::shared_ptr<OfferModel> model) : model_(std::move(model)) {}

    std::string name() const override { return std::string(Table::name); }

    Step next(Random& random) override {
        const std::string code = random.among(Table::pool(*model_));
        const auto known = Table::entries(*model_).find(code);
        if (known == Table::entries(*model_).end() || random.one_in(6))
            return store(random, code, known == Table::entries(*model_).end() ? 0 : -1);
        if (!known->second.is_marked && random.one_in(2))
            return store(random, code, stored_id(code));
        return removal(code);
    }

    void compare(std::vector<std::string>& differences) const override {
        [[maybe_unused]] const DateTime now = DTNow();
        const auto& entries = Table::entries(*model_);
        for (const std::string& code : Table::pool(*model_)) {
            Record stored;
            const RecordId id = must(db::find(stored, Record::Key::by_code, Code(code)));
            const auto known = entries.find(code);
            const std::string name = "the " + std::string(Table::what) + " " + code;
            if ((id != 0) != (known != entries.end())) {
                differences.push_back(name + (id != 0 ? " is not in the model" : " is missing"));
                continue;
            }
            if (id == 0)
                continue;
            if (stored.description != Text<40>(known->second.mark) || !Table::holds(stored, known->second) ||
                has(stored.head.flags.get(), HeadFlags::MarkedForDeletion) != known->second.is_marked)
                differences.push_back(name + " is not the one last stored, or is " +
                                      (known->second.is_marked ? "not " : "") + "marked for deletion");
            else if constexpr (Table::is_stamped)
                if (stored.changed_on != now.day || stored.changed_at.get() != now.time.get())
                    differences.push_back(name + " is not stamped with the time of its last change");
        }
    }

private:
    static RecordId stored_id(const std::string& code) { return must(db::find_id(Record::Key::by_code, Code(code))); }

    /// A new record (`id` 0, or -1 for one whose code is taken) or a change of one.
    Step store(Random& random, const std::string& code, RecordId id) {
        auto sent = std::make_shared<db::Request<Record>>();
        if (id > 0)
            must(sent->load(id));
        typename Table::Entry entry{.mark = std::string(Table::marks) + std::to_string(++marks_)};
        sent->record.code = Code(code);
        sent->record.description = Text<40>(entry.mark);
        ErrorCode expected = Table::fill(random, id <= 0, sent->record, entry);
        if (!expected.failed() && id < 0)
            expected = ER_TABLE_KEY_TAKEN;
        const std::string table(Table::what);
        return {
            (id > 0 ? "" : "new ") + table + " " + code + " as " + entry.mark + Table::details(entry),
            [sent, id] { return id > 0 ? sent->update() : sent->insert(); },
            [this, code, entry, expected,
             what = (id > 0 ? "a change of a " : "a new ") + table](ErrorCode answer) -> std::optional<std::string> {
                if (auto fault = answered_as(what, expected, answer); fault || expected.failed())
                    return fault;
                Table::entries(*model_)[code] = entry;
                return std::nullopt;
            },
            stored_with(expected, id, Record::Key::by_code, &Record::description, entry.mark),
        };
    }

    Step removal(const std::string& code) {
        const RecordId id = stored_id(code);
        const bool is_named = Table::is_named(*model_, code);
        const std::string what = "a deletion of a " + std::string(Table::what) + (is_named ? " in use" : "");
        return {
            "deletion of " + std::string(Table::what) + " " + code + (is_named ? std::string(Table::named_by) : ""),
            [id] { return db::remove<Record>(id); },
            [this, code, is_named, what](ErrorCode answer) -> std::optional<std::string> {
                if (answer != (is_named ? record_in_use : ok))
                    return unexpected(what, answer);
                if (is_named)
                    Table::entries(*model_)[code].is_marked = true;
                else
                    Table::entries(*model_).erase(code);
                return std::nullopt;
            },
            [id, is_named]() -> std::optional<ErrorCode> {
                Record stored;
                if (db::read(stored, id) == ER_NO_KEY)
                    return ok;
                return is_named && has(stored.head.flags.get(), HeadFlags::MarkedForDeletion)
                           ? std::optional<ErrorCode>(record_in_use)
                           : std::nullopt;
            },
        };
    }

    std::shared_ptr<OfferModel> model_;
    int marks_ = 0;
};

/// A commission: its document number, which every request changes, and its document's date.
struct ModelCommission {
    std::string mark;
    DayNumber date;
};

/// The agents' commissions against the date of the last definitive list, which moves on now and then: a commission
/// dated on or before it is refused, new or moved there, while one that keeps its date may still be corrected.
class CommissionsSubject : public Subject {
public:
    std::string name() const override { return "commissions"; }

    void prepare() override {
        listed_ = *day_from_calendar({2025, 3, 31});
        SystemStatus status;
        must(QRMUpdate_Local_Systatus(status));
        status.commissions_printed = listed_;
        must(QRMWrite_Systatus(status));
        last_ = stored_status().last_commission.get();
    }

    Step next(Random& random) override {
        const int pick = random.below(20);
        if (pick < 8 || commissions_.empty())
            return store(random, 0);
        if (pick < 15)
            return store(random, random_key(random, commissions_));
        if (pick < 17)
            return listing(random);
        return removal(random_key(random, commissions_));
    }

    void compare(std::vector<std::string>& differences) const override {
        int count = 0;
        db::Scan<DBPRRecord> stored(CommissionKey::by_number);
        for (const DBPRRecord& commission : stored) {
            ++count;
            const auto known = commissions_.find(stored.id());
            if (known == commissions_.end() || commission.document_number != Text<10>(known->second.mark) ||
                commission.document_date != known->second.date)
                differences.push_back("the commission " + std::to_string(stored.id()) + " is not the one last stored");
        }
        must(stored.status());
        if (count != std::ssize(commissions_))
            differences.push_back(std::to_string(count) + " commissions, not " + std::to_string(commissions_.size()));
        compare_counter("commissions", &SystemStatus::last_commission, last_, differences);
    }

private:
    /// A day from a month before the last list to two months after it, so that both sides of it stay in use as the
    /// lists move on; one time in ten none, which no list can have left open.
    DayNumber random_day(Random& random) const {
        return random.one_in(10) ? DayNumber() : listed_ + (random.below(91) - 30);
    }

    /// A new commission (`id` 0), or a change of one that keeps its date half of the times; now and then dated on the
    /// last day that the list holds.
    Step store(Random& random, RecordId id) {
        auto sent = std::make_shared<db::Request<DBPRRecord>>();
        if (id != 0)
            must(sent->load(id));
        ModelCommission commission{.mark = "PR" + std::to_string(++marks_)};
        commission.date = id != 0 && random.one_in(2) ? commissions_.at(id).date
                          : random.one_in(8)          ? listed_
                                                      : random_day(random);
        const bool keeps_date = id != 0 && commission.date == commissions_.at(id).date;
        const ErrorCode expected =
            !keeps_date && commission.date <= listed_ ? msg::commission_date_listed : ErrorCode(ok);
        sent->record.agent = "AG1";
        sent->record.customer = "C00001";
        sent->record.document_number = Text<10>(commission.mark);
        sent->record.document_date = commission.date;
        sent->record.quantity = Quantity::from_units(1 + random.below(9), 0);
        return {
            (id == 0 ? "new commission " : "commission " + std::to_string(id) + " as ") + commission.mark + " of " +
                (commission.date.is_set() ? DTDateToText(commission.date) : "no day") +
                (keeps_date ? ", same day" : ""),
            insert_or_update(sent, id),
            numbered_as("a commission", expected, commissions_, id, last_, commission),
            stored_with(expected, id, CommissionKey::by_number, &DBPRRecord::document_number, commission.mark),
        };
    }

    /// The definitive list printed up to a later day, as the list's procedure marks it in the status.
    Step listing(Random& random) {
        const DayNumber day = listed_ + random.below(40);
        return {
            "a definitive list up to " + DTDateToText(day),
            [day] {
                SystemStatus status;
                TRY(QRMUpdate_Local_Systatus(status));
                status.commissions_printed = day;
                return QRMWrite_Systatus(status);
            },
            [this, day](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("the mark of a list", answer);
                listed_ = day;
                return std::nullopt;
            },
            [day]() -> std::optional<ErrorCode> {
                return stored_status().commissions_printed == day ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    Step removal(RecordId id) { return deletion<DBPRRecord>("commission " + std::to_string(id), id, commissions_, id); }

    std::map<RecordId, ModelCommission> commissions_;
    DayNumber listed_;
    std::int32_t last_ = 0;
    int marks_ = 0;
};

/// An allocation rule: its code, its description (which every request changes) and the shares of its rows.
struct ModelSplit {
    std::string code;
    std::string mark;
    std::vector<std::pair<std::string, std::int64_t>> shares;
};

const std::vector<std::string> centres{"SEDE", "FILIALE", "MAGAZZINO"};

/// The allocation rules of cost centres: their shares divide the whole, a row without a centre counting for nothing;
/// no two share a code; and the one that an account names stays.
class SplitsSubject : public Subject {
public:
    std::string name() const override { return "allocation rules"; }

    void prepare() override {
        db::Request<DBDRRecord> rule;
        rule.record.code = Text<10>(named_code);
        rule.record.description = "Ripartizione del conto";
        DBRHRow row{};
        row.cost_centre = "SEDE";
        row.share = Percent::from_units(100, 0);
        rule.rows.push_back(row);
        const RecordId id = must(rule.insert());
        rules_[id] = {std::string(named_code), "Ripartizione del conto", {{"SEDE", 100}}};
        db::Request<DBSKRecord> account;
        must(account.load(must(db::find_id(AccountKey::by_code, Text<10>("06.01.003")))));
        account.record.cost_centre_split = Text<10>(named_code);
        must(account.update());
        last_ = stored_status().last_cost_centre_split.get();
    }

    Step next(Random& random) override {
        const int pick = random.below(10);
        if (pick < 4)
            return store(random, 0);
        if (pick < 7)
            return store(random, random_key(random, rules_));
        return removal(random_key(random, rules_));
    }

    void compare(std::vector<std::string>& differences) const override {
        compare_numbered<DBDRRecord, DBRHRow>(
            {"allocation rule", "allocation rules", "shares"}, rules_, &ModelSplit::shares,
            [](const DBRHRow& row) {
                return std::pair<std::string, std::int64_t>(row.cost_centre.trimmed(), DNToInteger(row.share));
            },
            &SystemStatus::last_cost_centre_split, last_, differences);
    }

private:
    static constexpr std::string_view named_code = "CONTO";

    /// A new rule (`id` 0) or a change of one, which keeps its code: shares of the whole among one to three centres,
    /// some with a row without a centre beside them; one time in six a share short of the whole or over it.
    Step store(Random& random, RecordId id) {
        auto sent = std::make_shared<db::Request<DBDRRecord>>();
        if (id != 0)
            must(sent->load(id));
        ModelSplit rule{.code = id != 0 ? rules_.at(id).code : "R" + std::to_string(++codes_),
                        .mark = "Ripartizione " + std::to_string(++marks_)};
        bool is_taken = false;
        if (id == 0 && random.one_in(8)) {
            rule.code = rules_.at(random_key(random, rules_)).code;
            is_taken = true;
        }
        std::int64_t rest = 100;
        for (int i = 0, count = 1 + random.below(3); i < count; ++i) {
            const std::int64_t share =
                i + 1 == count ? rest : 1 + random.below(static_cast<int>(rest - (count - i - 1)));
            rest -= share;
            rule.shares.emplace_back(random.among(centres), share);
        }
        const bool is_whole = !random.one_in(6);
        if (!is_whole)
            rule.shares.front().second += random.one_in(2) ? 1 : -1;
        if (random.one_in(5))
            rule.shares.emplace(rule.shares.begin() + random.below(static_cast<int>(rule.shares.size())), "",
                                1 + random.below(50));
        sent->record.code = Text<10>(rule.code);
        sent->record.description = Text<40>(rule.mark);
        sent->rows.clear();
        for (const auto& [centre, share] : rule.shares) {
            DBRHRow row{};
            row.cost_centre = Text<16>(centre);
            row.share = Percent::from_units(share, 0);
            sent->rows.push_back(row);
        }
        const ErrorCode expected = !is_whole ? msg::shares_not_whole : is_taken ? ER_KEY_TAKEN : ok;
        return {
            (id == 0 ? "new allocation rule " : "allocation rule " + std::to_string(id) + " as ") + rule.code + " " +
                rule.mark + (is_whole ? "" : ", not whole") + (is_taken ? ", code taken" : ""),
            insert_or_update(sent, id),
            numbered_as("an allocation rule", expected, rules_, id, last_, rule),
            stored_with(expected, id, CostCentreSplitKey::by_number, &DBDRRecord::description, rule.mark),
        };
    }

    Step removal(RecordId id) {
        const bool is_named = rules_.at(id).code == named_code;
        return deletion<DBDRRecord>("allocation rule " + std::to_string(id) +
                                        (is_named ? ", which an account names" : ""),
                                    id, rules_, id, is_named ? msg::allocation_rule_in_use : ok);
    }

    std::map<RecordId, ModelSplit> rules_;
    std::int32_t last_ = 0;
    int codes_ = 0, marks_ = 0;
};

/// An aggregation: its code, its description (which every request changes), and its members, a centre's code or an
/// aggregation's after an '@'.
struct ModelAggregation {
    std::string code;
    std::string mark;
    std::vector<std::string> members;
};

/// The aggregations of cost centres over a few codes, so that they often name each other: one that would hold itself,
/// directly or through the aggregations that it names, is refused; one may name an aggregation that does not exist.
class AggregationsSubject : public Subject {
public:
    std::string name() const override { return "cost-centre aggregations"; }

    void prepare() override { last_ = stored_status().last_cost_centre_aggregation.get(); }

    Step next(Random& random) override {
        const int pick = random.below(10);
        if (pick < 4 || aggregations_.empty())
            return store(random, 0);
        if (pick < 8)
            return store(random, random_key(random, aggregations_));
        return removal(random_key(random, aggregations_));
    }

    void compare(std::vector<std::string>& differences) const override {
        compare_numbered<DBCARecord, DBRFRow>(
            {"aggregation", "aggregations", "members"}, aggregations_, &ModelAggregation::members,
            [](const DBRFRow& member) {
                return member.kind.get() == AggregationMemberKind::Aggregation
                           ? std::string(member.aggregation.trimmed())
                           : std::string(member.cost_centre.trimmed());
            },
            &SystemStatus::last_cost_centre_aggregation, last_, differences);
    }

private:
    static bool is_aggregation(const std::string& member) { return member.starts_with('@'); }

    const ModelAggregation* by_code(const std::string& code) const {
        for (const auto& [id, aggregation] : aggregations_)
            if (aggregation.code == code)
                return &aggregation;
        return nullptr;
    }

    /// Whether the aggregation named `candidate` is `current`, or holds it through those that it names as stored.
    bool holds(const std::string& current, const std::string& candidate, std::set<std::string>& seen) const {
        if (candidate == current)
            return true;
        if (!seen.insert(candidate).second)
            return false;
        const ModelAggregation* found = by_code(candidate);
        return found && std::ranges::any_of(found->members, [&](const std::string& member) {
                   return is_aggregation(member) && holds(current, member, seen);
               });
    }

    /// A new aggregation (`id` 0) or a change of one, which takes another of the few codes one time in five: of zero
    /// to three members, centres or aggregations of those codes.
    Step store(Random& random, RecordId id) {
        static const std::vector<std::string> codes{"@A", "@B", "@C", "@D", "@E"};
        auto sent = std::make_shared<db::Request<DBCARecord>>();
        if (id != 0)
            must(sent->load(id));
        ModelAggregation aggregation{.code =
                                         id != 0 && !random.one_in(5) ? aggregations_.at(id).code : random.among(codes),
                                     .mark = "Aggregazione " + std::to_string(++marks_)};
        for (int i = 0, count = random.below(4); i < count; ++i)
            aggregation.members.push_back(random.one_in(3) ? random.among(centres) : random.among(codes));
        sent->record.code = Text<10>(aggregation.code);
        sent->record.description = Text<40>(aggregation.mark);
        sent->rows.clear();
        for (const std::string& member : aggregation.members) {
            DBRFRow row{};
            row.share = Percent::from_units(100, 0);
            if (is_aggregation(member)) {
                row.kind = AggregationMemberKind::Aggregation;
                row.aggregation = Text<10>(member);
            } else {
                row.kind = AggregationMemberKind::CostCentre;
                row.cost_centre = Text<16>(member);
            }
            sent->rows.push_back(row);
        }
        const ModelAggregation* holder = by_code(aggregation.code);
        const bool is_taken = holder && (id == 0 || holder != &aggregations_.at(id));
        const bool loops = std::ranges::any_of(aggregation.members, [&](const std::string& member) {
            std::set<std::string> seen;
            return is_aggregation(member) && holds(aggregation.code, member, seen);
        });
        // The check of the members comes before the store compares the keys.
        const ErrorCode expected = loops ? msg::aggregation_contains_itself : is_taken ? ER_KEY_TAKEN : ok;
        std::string members;
        for (const std::string& member : aggregation.members)
            members += " " + member;
        return {
            (id == 0 ? "new aggregation " : "aggregation " + std::to_string(id) + " as ") + aggregation.code + " " +
                aggregation.mark + " of" + members,
            insert_or_update(sent, id),
            numbered_as("an aggregation", expected, aggregations_, id, last_, aggregation),
            stored_with(expected, id, CostAggregationKey::by_number, &DBCARecord::description, aggregation.mark),
        };
    }

    Step removal(RecordId id) {
        return deletion<DBCARecord>("aggregation " + std::to_string(id), id, aggregations_, id);
    }

    std::map<RecordId, ModelAggregation> aggregations_;
    std::int32_t last_ = 0;
    int marks_ = 0;
};

} // namespace

std::vector<std::unique_ptr<Subject>> sales_archive_subjects() {
    std::vector<std::unique_ptr<Subject>> subjects;
    subjects.push_back(std::make_unique<CodedSubject<DBACRecord>>("agreements", "ACC", &SystemStatus::last_agreement));
    subjects.push_back(std::make_unique<CodedSubject<DBMIRecord>>("unwanted articles", "IND"));
    subjects.push_back(std::make_unique<CodedSubject<DBINRecord>>("inventory data", "INV"));
    const auto offers = std::make_shared<OfferModel>();
    subjects.push_back(std::make_unique<OffersSubject>(offers));
    subjects.push_back(std::make_unique<OfferTableSubject<CurrencyTable>>(offers));
    subjects.push_back(std::make_unique<OfferTableSubject<VatCodeTable>>(offers));
    subjects.push_back(std::make_unique<CommissionsSubject>());
    subjects.push_back(std::make_unique<SplitsSubject>());
    subjects.push_back(std::make_unique<AggregationsSubject>());
    return subjects;
}

} // namespace simulator
