// Stand-ins for the preview's side until it is built: a print to the screen or to a spool file fails, and says so.
#include "app/print/preview.h"
#include "app/print/spool.h"

namespace {

class UnavailableDriver : public OutputDriver {
public:
    ErrorCode start_job(PrintContext&, const OutputRecord*) override { return ER_UNSUPPORTED; }
};

} // namespace

std::unique_ptr<OutputDriver> make_preview_driver() { return std::make_unique<UnavailableDriver>(); }
std::unique_ptr<OutputDriver> make_spool_driver() { return std::make_unique<UnavailableDriver>(); }
void preview_set_ready(WindowId) {}
void preview_set_gauge(WindowId, std::int32_t, std::int32_t) {}
