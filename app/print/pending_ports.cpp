// Stand-ins for the printers on ports until they are built: a print to one fails, and says so.
#include "app/print/output_drivers.h"
#include "app/print/print_devices.h"

#include <algorithm>

namespace {

class UnavailableDriver : public OutputDriver {
public:
    ErrorCode start_job(PrintContext&, const OutputRecord*) override { return ER_UNSUPPORTED; }
};

} // namespace

std::unique_ptr<OutputDriver> make_port_device_driver() { return std::make_unique<UnavailableDriver>(); }
std::span<const PrintDevice> print_devices() { return {}; }
int find_print_device(std::uint32_t) { return -1; }

std::string PrintDevice::device_name() const {
    const auto end = std::ranges::find(name, '\0');
    return {name.begin(), end};
}
