// A login among a million stored records must cost at most twice a login on a new database.
#include "app/archives/tables_handler.h"
#include "app/shell/dictionary.h"
#include "app/shell/session.h"
#include "app/shell/shell_state.h"
#include "app/shell/wizard.h"
#include "benchmarks/harness/comparison.h"
#include "database/administration.h"
#include "database/connection.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/files/file_spec.h"
#include "records/sales/dbsn.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

constexpr int million = 1'000'000;

void must(ErrorCode code) {
    if (code.failed())
        throw std::runtime_error("failed with " + std::to_string(code.value()));
}

/// Made once for the whole run, outside the sandboxes, which last only for one measurement: each a new company from
/// the preset template, as the wizard makes it, with that many till receipts on top.
class Databases {
public:
    ~Databases() { std::filesystem::remove_all(folder_); }

    std::string with(int receipts) {
        const std::filesystem::path folder = folder_ / std::to_string(receipts);
        if (const auto made = made_.find(receipts); made != made_.end())
            return made->second;
        std::filesystem::create_directories(folder);
        db::Location location;
        must(create_company_archive(default_wizard_settings(2026), spec_from_native_path(folder.string() + "/"),
                                    location));
        db::Connection connection(db::program_definition());
        must(connection.open(location));
        must(QRMClientSetCurrentAzienda(1));
        db::Transaction transaction;
        for (int i = 0; i < receipts; ++i)
            must(db::append(DBSNRecord{.till = 1, .receipt_number = static_cast<std::int16_t>(i % 30000)}));
        must(transaction.commit());
        return made_[receipts] = location.address;
    }

private:
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("moxal-login-" + std::to_string(getpid()));
    std::map<int, std::string> made_;
} databases;

Comparison::Side logging_in(int receipts) {
    return [=](benchmark::State& state) {
        const std::string path = databases.with(receipts);
        shell_state().unattended = true;
        // The texts that a login shows, as the program has them from its start.
        must(open_data_dictionary());
        // The program's own archive handlers, so that the login builds their descriptors and counts their records.
        register_tables_handler();
        must(QRMClientInit({}));
        must(QRMClientStart(4, shell_state().product_code, 0));
        for (auto _ : state) {
            must(set_server_file(path));
            must(login_and_open_session());
            logout_session();
        }
        QRMClientEnd();
    };
}

const Comparison login("shell.login_among_a_million_records", 2, logging_in(million), logging_in(0));

} // namespace
