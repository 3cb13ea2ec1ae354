// What the stock movement window asks of packages that come later: the labels of its rows, and the window of an
// order's fulfilment, which a movement that is begun or shown closes. Until a package installs its part, the button
// stays dimmed and nothing is closed.
#pragma once

#include "app/shell/archive_desc.h"

#include <functional>

/// Prints the labels of the movement shown, as its window holds it; with `shop_labels` the shop's price labels, one
/// for each row with an article, else the labels of the articles marked for them, as many as their quantities.
using MovementLabels = std::function<void(ArchiveDesc& movements, bool shop_labels)>;
/// Closes the window of an order's fulfilment when it is open.
using OrderFulfilmentClose = std::function<void()>;

struct MovementHooks {
    MovementLabels labels;                       ///< "Etichette"
    OrderFulfilmentClose close_order_fulfilment; ///< when a movement is begun, shown or duplicated
};

/// Each installs its hook, at the registration of the package that provides it; an empty function takes it away.
void set_movement_labels(MovementLabels labels);
void set_order_fulfilment_close(OrderFulfilmentClose close);

/// What is installed now; the window asks before it lights a button, and again when it is pressed.
const MovementHooks& movement_hooks();
