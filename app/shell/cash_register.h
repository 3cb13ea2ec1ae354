// The driver of the cash register linked to this workstation. The point-of-sale package installs it; until then the
// program knows of no register, and the calls below do nothing.
#pragma once

#include <functional>
#include <string>

struct CashRegisterDriver {
    /// Makes the driver of the register type of the preferences; active when the link to the register is on.
    std::function<void(bool active)> create;
    /// Ends the driver made last, if any.
    std::function<void()> destroy;
    /// The model of the register that answered; empty when none did.
    std::function<std::string()> model_name;
};

/// The calls of the point-of-sale package; an empty driver takes them away again.
void set_cash_register_driver(CashRegisterDriver driver);

void pos_create_driver(bool active);
void pos_destroy_driver();
/// At most `size` characters; empty when no register is known.
std::string pos_get_model_name(std::size_t size);
