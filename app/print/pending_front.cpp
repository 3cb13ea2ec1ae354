// Stand-ins for the print front end's print state and system printer until that branch is merged; delete then.
#include "app/print/output_drivers.h"
#include "app/print/print_front.h"

namespace {

class MissingPrinter : public OutputDriver {
public:
    ErrorCode start_job(PrintContext&, const OutputRecord*) override { return ER_UNSUPPORTED; }
};

} // namespace

PrintState& print_state() {
    static PrintState state;
    return state;
}

std::unique_ptr<OutputDriver> make_printer_driver() { return std::make_unique<MissingPrinter>(); }
