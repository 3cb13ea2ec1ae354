#include "benchmarks/textio/run_figures.h"

#include "database/administration.h"
#include "database/company_templates.h"
#include "tests/database/support/test_database.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace {

class RunFolder {
public:
    ~RunFolder() { std::filesystem::remove_all(path_); }

    std::filesystem::path operator/(std::string_view name) const {
        std::filesystem::create_directories(path_);
        return path_ / name;
    }

private:
    std::filesystem::path path_ = std::filesystem::temp_directory_path() / ("moxal-textio-" + std::to_string(getpid()));
};

const RunFolder folder;

/// A line of /proc/self/status such as "VmHWM:     1234 kB".
long status_kib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

} // namespace

std::filesystem::path run_path(std::string_view name) { return folder / name; }

db::Location fresh_preset_database(const std::string& name) {
    const db::Location location = db::Location::file(run_path(name + ".moxl").string());
    for (const char* suffix : {"", "-wal", "-shm", "-locks", "-clients"})
        std::filesystem::remove(location.address + suffix);
    std::string preset;
    must(db::read_company_template(db::CompanyTemplate::Preset, preset));
    must(create_database(location, preset, db::program_definition()));
    return location;
}

Comparison::Side measured_once(std::string name, std::string what, std::function<double()> measure) {
    return [name, what, measure](benchmark::State& state) {
        static std::map<std::string, double> measured;
        auto found = measured.find(name + " " + what);
        if (found == measured.end()) {
            found = measured.emplace(name + " " + what, measure()).first;
            std::printf("%s %s takes %.3f s\n", name.c_str(), what.c_str(), found->second);
            std::fflush(stdout);
        }
        if (found->second < 0)
            state.SkipWithError(("failed: " + what).c_str());
        state.counters["measure"] = found->second;
        for (auto _ : state) {
        }
    };
}

void ResidentMemory::reset_peak() {
    // "5" starts the peak of the resident set again from its present size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

long ResidentMemory::current_kib() { return status_kib("VmRSS"); }

long ResidentMemory::peak_kib() { return status_kib("VmHWM"); }
