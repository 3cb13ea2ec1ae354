// What a list window asks just after a write must cost little more among a million records than among ten thousand.
#include "benchmarks/harness/comparison.h"
#include "tests/database/support/sample_books.h"

#include <unistd.h>

#include <filesystem>
#include <random>

using namespace sample;

namespace {

constexpr int few = 10'000;
constexpr int million = 1'000'000;

/// Distinct codes, in no order.
Text<16> code_of(int number) {
    // An odd factor has an inverse modulo 2 to the 32nd, so different numbers never give the same
    // code, while the wrapping scatters them: 1 gives 2654435761 and 2 gives 1013904226. At most
    // ten digits result, which fit the sixteen characters.
    constexpr std::uint32_t odd_multiplier = 2'654'435'761;
    return Text<16>(std::to_string(static_cast<std::uint32_t>(number) * odd_multiplier));
}

void add_article(int number) { must(db::append(Article{.code = code_of(number)}, Warehouse{1})); }

/// Databases are filled once for the whole run, outside the sandboxes, which last only for one measurement.
class FilledDatabases {
public:
    ~FilledDatabases() { std::filesystem::remove_all(folder_); }

    db::Location with(int count) {
        const auto location = db::Location::file(folder_ / (std::to_string(count) + ".moxl"));
        if (std::filesystem::exists(location.address))
            return location;
        std::filesystem::create_directory(folder_);
        must(create_database(location, {}, definition()));
        // This connection serves only the filling and ends with the function; the measurement
        // opens its own.
        db::Connection connection(definition());
        must(connection.open(location));
        // One transaction spans all the appends, up to a million of them.
        db::Transaction transaction;
        for (int i = 0; i < count; ++i)
            add_article(i);
        must(transaction.commit());
        return location;
    }

private:
    // The process number keeps two runs at the same time out of each other's folder, which the
    // destructor removes.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("moxal-positions-" + std::to_string(getpid()));
} filled;

/// The question gets a random number from 1 to the count of records.
Comparison::Side after_a_write(int count, void (*question)(int random)) {
    return [=](benchmark::State& state) {
        db::Connection connection(definition());
        must(connection.open(filled.with(count)));
        // The articles were added for warehouse 1, so the questions are asked there too.
        must(QRMClientSetREF(Warehouse{1}));
        // The generator has its default seed, so every run asks for the same numbers in the same
        // order.
        std::mt19937 random;
        std::chrono::duration<double> spent{};
        for (auto _ : state) {
            // An article is added and deleted again, so that each question follows a write and the
            // count is the same in every round. The clock starts only afterwards.
            must(QRMKillArchFromRecID(Article::archive_code, must(db::append(Article{.code = "nuovo"}))));
            const auto start = std::chrono::steady_clock::now();
            question(static_cast<int>(random() % count) + 1);
            spent += std::chrono::steady_clock::now() - start;
        }
        // The average seconds of one question, without the write before it.
        state.counters["measure"] = spent.count() / static_cast<double>(state.iterations());
    };
}

// The million is the first side and the ten thousand the second, with the same limit of 3 for each
// question.
Comparison by_size(std::string name, void (*question)(int random)) {
    return {std::move(name), 3, after_a_write(million, question), after_a_write(few, question)};
}

void run_request(RequestCode code) {
    QRMRequest request{{.archive = Article::archive_code, .code = code, .key_number = 1}};
    must(QRMProcessReq(request));
}

const Comparison count = by_size("database.count", [](int) { run_request(RequestCode::Count); });

const Comparison catalogue = by_size("database.catalogue", [](int) { run_request(RequestCode::Catalogue); });

// Asks for twelve records from the position on, placed one after another in the array at the
// distance of an Article's size.
const Comparison page = by_size("database.page_at_position", [](int position) {
    std::array<Article, 12> slots;
    FIKeyEntry last;
    must(
        QRMGetCache(Article::archive_code, 1, position, last, writable_bytes_of(slots), sizeof(Article), slots.size()));
});

// The question gets 1 to the count, but the articles were numbered from 0, so one is taken off:
// with 10,000 articles, 10,000 asks for the code of 9,999. The key therefore exists, and not
// finding it is an error.
const Comparison position = by_size("database.position_of_key", [](int number) {
    RecordSpec spec;
    must(QRMKeyLocateRecSpec(Article::archive_code, 1, bytes_of(code_of(number - 1)), spec) ? ok : ER_NO_KEY);
});

} // namespace
