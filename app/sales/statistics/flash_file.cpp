// The FLASH2 file of the sales statistic, asked for by a first code of "#" or "$" followed by the code that its header
// carries: a header, a record for each customer and destination, one for each row taken, and a trailer. "$" adds to
// each row its framework agreement, marked when the agreement is another customer's.
#include "app/sales/statistics/output_files.h"
#include "app/sales/statistics/output_records.h"
#include "app/shell/dictionary.h"
#include "database/database.h"
#include "framework/runtime/text_format.h"
#include "records/warehouse/dbac.h"
#include "resources/sales/statistics_outputs.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace statistics_outputs {

namespace {

constexpr std::string_view flash_file_name = "FlashGordon.txt";
// Counted without the leading mark: after "#" at most 15 characters are kept, and the padding is
// then dropped.
constexpr std::size_t longest_flash_code = 15;

/// A row that the statistic took, with what its record needs.
struct StagedRow {
    Text<6> customer;
    Text<6> destination;
    Text<16> article;
    Quantity quantity;
    // Staged for "#" files too; row_of decides whether the agreement is looked up.
    Text<16> agreement;
    std::int32_t document_number = 0;
    DayNumber document_date;
};

// Collects during the run and writes at its end: start keeps the code and the period, row stages
// copies, and finish sorts them, builds the records in memory and writes them in one go. Nothing
// empties the staged rows or the two maps, so an object serves a single run; the registered
// function makes a new one for each request it accepts.
class FlashFile final : public StatisticsOutput {
public:
    FlashFile(std::string partner, std::string email) : partner_(std::move(partner)), email_(std::move(email)) {}

    ErrorCode start(const StatisticsRequest& request) override {
        const std::string_view typed = request.from_code.view();
        extended_ = typed.starts_with('$');
        // Skipping one character needs a text that is not empty, which asks_flash_file has ensured
        // by finding the mark. "$AB" gives the extended file with code "AB".
        code_ = std::string(without_padding(typed.substr(1, longest_flash_code)));
        from_ = request.from_date;
        to_ = request.to_date;
        return ok;
    }

    void row(const StatisticsRow& taken) override {
        const auto& head = taken.head_as<DBDFRecord>();
        const auto& row = taken.row_as<DBRIRow>();
        // The quantity is the one the statistic hands over, not one read here from the document
        // row.
        rows_.push_back({.customer = head.customer,
                         .destination = head.destination,
                         .article = row.article,
                         .quantity = taken.quantity,
                         .agreement = row.agreement,
                         .document_number = head.number.get(),
                         .document_date = head.date});
    }

    ErrorCode finish(const StatisticsEnd& end) override {
        // A dialog that was not accepted is no error: the staged rows are dropped and no file is
        // written.
        if (!end.dialog_accepted)
            return ok;
        // Destination is not part of the order, so one customer's destinations can alternate. Rows
        // with the same customer and article stay in the order in which the statistic gave them.
        std::ranges::stable_sort(rows_, [](const StagedRow& a, const StagedRow& b) {
            return std::tie(a.customer, a.article) < std::tie(b.customer, b.article);
        });
        std::vector<std::string> records;
        const DayNumber today = DTToday();
        records.push_back(flash_header({.partner_code = partner_,
                                        .email = email_,
                                        .today = today,
                                        .now = DTClockMillis(),
                                        .from = from_,
                                        .to = to_,
                                        .code = code_}));
        // Customers are taken from all staged rows, before the loop below leaves any out.
        add_customers(records);
        std::string refused;
        for (const StagedRow& staged : rows_) {
            // A row whose article has no record is passed over without a message, and the
            // trailer's count does not include it.
            const DBMGRecord* article = found(articles_, ArticleKey::by_code, staged.article);
            if (!article)
                continue;
            std::string record;
            // One row that cannot be formatted gives up the whole file: the loop stops at the
            // first, its article is told, and the records built so far are never written.
            if (flash_row(row_of(staged, *article), record).failed()) {
                refused = std::string(staged.article.trimmed());
                break;
            }
            records.push_back(std::move(record));
        }
        const std::string name(flash_file_name);
        if (!refused.empty())
            return tell_refused_article(name, refused);
        std::string trailer;
        // The trailer counts itself, hence the 1 added before it is appended. A header, 2
        // customers and 5 rows make 8 records, so the trailer carries 9.
        if (flash_trailer(static_cast<std::int64_t>(records.size()) + 1, trailer).failed())
            return tell_unwritten(name, msg::statistics_output_number_too_wide);
        records.push_back(std::move(trailer));
        return write_output_file(name, records);
    }

private:
    void add_customers(std::vector<std::string>& records) const {
        // The set gives one record per code, in code order, even when a code is the customer of
        // one row and the destination of another. Rows C1 with a blank destination and C1 with D2
        // give C1 and D2.
        std::set<Text<6>> codes;
        for (const StagedRow& staged : rows_)
            for (const Text<6>& code : {staged.customer, staged.destination})
                if (!code.is_blank())
                    codes.insert(code);
        for (const Text<6>& code : codes) {
            DBCFRecord customer;
            // A code without a record gets no customer record here, but its rows are still
            // written.
            if (db::value_or_reported(db::find(customer, PartyKey::by_code, code)) != 0)
                records.push_back(flash_customer(customer));
        }
    }

    /// A record by its code, read once however many rows name it; none when no record has it.
    template <class Record, class Key>
    static const Record* found(std::map<Text<16>, std::optional<Record>>& read, Key key, const Text<16>& code) {
        // A new code starts with an empty optional, which stays empty when the search finds
        // nothing. The miss is thus remembered too, and later rows with that code do not search
        // again.
        auto [at, added] = read.try_emplace(code);
        if (added) {
            Record record;
            if (db::value_or_reported(db::find(record, key, code)) != 0)
                at->second = record;
        }
        // The pointer leads into the map itself; it stays valid as other codes are added, because
        // std::map does not move its elements.
        return at->second ? &*at->second : nullptr;
    }

    FlashRow row_of(const StagedRow& staged, const DBMGRecord& article) {
        FlashRow row{.customer = staged.customer,
                     .destination = staged.destination,
                     .alternative_code = article.alternative_code,
                     .quantity = staged.quantity,
                     .document_number = staged.document_number,
                     .document_date = staged.document_date,
                     .extended = extended_,
                     .agreement = staged.agreement,
                     .description = article.description};
        // A "#" file never searches the agreements, and neither does a row without one.
        if (!extended_ || staged.agreement.is_blank())
            return row;
        if (const DBACRecord* agreement = found(agreements_, AgreementKey::by_code, staged.agreement)) {
            row.agreement_customer = agreement->customer;
            // The comparison uses the customer that flash_row_customer derives from the row, so
            // the row's fields must be filled before this point. An agreement without a record
            // leaves both fields at their defaults.
            row.other_customer = agreement->customer != flash_row_customer(row);
        }
        return row;
    }

    std::string partner_;
    std::string email_;
    bool extended_ = false;
    std::string code_;
    DayNumber from_;
    DayNumber to_;
    std::vector<StagedRow> rows_;
    std::map<Text<16>, std::optional<DBMGRecord>> articles_;
    std::map<Text<16>, std::optional<DBACRecord>> agreements_;
};

bool asks_flash_file(const StatisticsRequest& request) {
    const std::string_view typed = request.from_code.view();
    return typed.starts_with('#') || typed.starts_with('$');
}

} // namespace

void register_flash_file() {
    add_statistics_output(
        StatisticsKind::Sales, [](const StatisticsRequest& request) -> std::unique_ptr<StatisticsOutput> {
            // The mark is tested before the settings, so a statistic that does not ask for this
            // file cannot be refused over them.
            if (!asks_flash_file(request))
                return nullptr;
            const StatisticsOutputSettings settings = statistics_output_settings();
            // Checked before the object exists, so a refusal comes before any row is staged. The
            // caller gets the same null as for a request without the mark.
            if (refused_for_settings(TXFormat(program_text("SQFL"_cc), std::string(flash_file_name)), "Vendite",
                                     {{"il codice partner del file FLASH2", settings.flash_partner},
                                      {"l'indirizzo e-mail del file FLASH2", settings.flash_email}}))
                return nullptr;
            return std::make_unique<FlashFile>(settings.flash_partner, settings.flash_email);
        });
}

} // namespace statistics_outputs
