/*
 * Holds one set of cash register callbacks in a function-local static and forwards each call to
 * its callback only if that one is set, so a driver may leave some of them empty.
 */
#include "app/shell/cash_register.h"

#include <utility>

namespace {

CashRegisterDriver& installed() {
    static CashRegisterDriver driver;
    return driver;
}

} // namespace

void set_cash_register_driver(CashRegisterDriver driver) { installed() = std::move(driver); }

void pos_create_driver(bool active) {
    if (installed().create)
        installed().create(active);
}

void pos_destroy_driver() {
    if (installed().destroy)
        installed().destroy();
}

std::string pos_get_model_name(std::size_t size) {
    if (!installed().model_name)
        return {};
    std::string name = installed().model_name();
    if (name.size() > size)
        name.resize(size);
    return name;
}
