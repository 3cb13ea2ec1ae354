/*
 * Runs each workstation as a forked child of the runner. In the runner, run, quit and finish each
 * send one Order over a socket pair and wait for the reply. In the child, serve carries the order
 * out on a LocalStation and answers with a mark and, on failure, the message, which send turns
 * into an exception. Steps travel as indexes, because the fork gave the child its own copy of
 * them. After finish the child has left its loop and takes no more orders.
 */
#include "tests/scenarios/runner/station_process.h"

#include "tests/support/fixed_clock.h"
#include "tests/support/postgres_server.h"

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <utility>

namespace {

constexpr char done_mark = '+';
constexpr char failure_mark = '-';
constexpr std::size_t max_reply = 16384;

class LocalStation : public Workstation {
public:
    // Runs after the fork, so the changes to the environment stay in the child. The home depends
    // on the shared folder and the name alone, so a restarted workstation gets the same one.
    explicit LocalStation(StationSettings settings) : settings_(std::move(settings)) {
        const std::filesystem::path home = std::filesystem::path(shared_folder()) / ("workstation-" + name());
        std::filesystem::create_directories(home);
        setenv("MOXAL_HOME", home.c_str(), 1);
        setenv("PGAPPNAME", station_application_name(name()).c_str(), 1);
    }

    const std::string& name() const override { return settings_.name; }
    const std::string& database() const override { return settings_.database; }
    const std::string& shared_folder() const override { return settings_.shared_folder; }
    bool makes_database() const override { return role == StepRole::FirstStart; }
    bool is_restart() const override { return role == StepRole::RepeatedStart; }

    std::string add_server_database(const std::string& name) override {
        if (!settings_.server)
            throw std::runtime_error("the scenario does not run on PostgreSQL");
        return settings_.server->add_database(name);
    }

    // quit() keeps the driver, so even after it a second start in the same process is refused; a
    // restart needs a new process.
    void start(MainProc main, std::vector<std::string> arguments) override {
        if (driver_)
            throw std::runtime_error("the program has already been started on this workstation");
        driver_.emplace(std::move(main), std::move(arguments));
    }

    Driver& driver() override {
        if (!driver_)
            throw std::runtime_error("no program has been started on this workstation");
        return *driver_;
    }

    void quit() {
        driver().check_for_surprises();
        if (driver().exit_code())
            return;
        driver().close(WindowId::Frame);
        driver().check_for_surprises();
        if (!driver().exit_code())
            driver().fail("the program does not quit");
    }

    // Destroys the driver explicitly, since serve leaves through _exit and the destructor of this
    // object does not run. Without a started program there is nothing to do.
    void finish() {
        if (driver_)
            driver_->check_for_surprises();
        driver_.reset();
    }

    StepRole role = StepRole::Plain;

private:
    StationSettings settings_;
    /// So that a scenario gives the same figures on any day.
    FixedClock today_{{.year = 2025, .month = 3, .day = 14}, 9};
    std::optional<Driver> driver_;
};

int wait_for(pid_t process) {
    int status = 0;
    while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal becomes 128 plus its number: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::string station_application_name(const std::string& station) {
    std::string name = "moxal-workstation-";
    for (const char character : station)
        if (std::isalnum(static_cast<unsigned char>(character)))
            name += character;
    return name;
}

// Crosses the socket as raw bytes, so it must stay trivially copyable, with no strings or
// pointers.
struct StationProcess::Order {
    enum class Kind { Step, Quit, Finish } kind;
    std::size_t step = 0;
    StepRole role = StepRole::Plain;
};

StationProcess::StationProcess(const StationSettings& settings, std::span<const Step> steps) {
    int ends[2];
    // Otherwise text still buffered would be copied by the fork and written by both processes.
    std::fflush(nullptr);
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0 || (process_ = fork()) < 0)
        throw std::system_error(errno, std::generic_category(), "workstation " + settings.name);
    const bool is_child = process_ == 0;
    // The runner keeps ends[0], the child ends[1]. As the runner closes its copy of the child's
    // end, recv in send returns when the child dies instead of waiting for good.
    socket_ = ends[is_child];
    close(ends[!is_child]);
    if (is_child)
        serve(settings, steps);
}

StationProcess::~StationProcess() {
    // Zero means the child has been waited for already; kill with 0 would signal the runner's
    // whole process group.
    if (process_ != 0) {
        kill(process_, SIGKILL);
        wait_for(process_);
    }
    close(socket_);
}

void StationProcess::serve(const StationSettings& settings, std::span<const Step> steps) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    LocalStation station(settings);
    for (Order order{}; order.kind != Order::Kind::Finish && recv(socket_, &order, sizeof order, 0) > 0;) {
        std::string reply(1, done_mark);
        try {
            station.role = order.role;
            if (order.kind == Order::Kind::Quit)
                station.quit();
            else if (order.kind == Order::Kind::Finish)
                station.finish();
            else
                steps[order.step](station);
        } catch (const std::exception& failure) {
            reply = failure_mark + std::string(failure.what());
        }
        ::send(socket_, reply.data(), std::min(reply.size(), max_reply), MSG_NOSIGNAL);
    }
    // The runner's own objects, its sandbox among them, are not this process's to destroy.
    std::fflush(nullptr);
    _exit(EXIT_SUCCESS);
}

void StationProcess::send(const Order& order) {
    std::string reply(max_reply, '\0');
    ::send(socket_, &order, sizeof order, MSG_NOSIGNAL);
    const ssize_t length = recv(socket_, reply.data(), reply.size(), 0);
    if (length <= 0)
        throw std::runtime_error("the workstation died with status " +
                                 std::to_string(wait_for(std::exchange(process_, 0))));
    if (reply.front() == failure_mark)
        throw std::runtime_error(reply.substr(1, length - 1));
}

void StationProcess::run(std::size_t step, StepRole role) { send({Order::Kind::Step, step, role}); }

void StationProcess::quit() { send({Order::Kind::Quit}); }

// When the child reports a failure, send throws and process_ stays set, which leaves the
// destructor to reap the child.
void StationProcess::finish() {
    send({Order::Kind::Finish});
    wait_for(std::exchange(process_, 0));
}
