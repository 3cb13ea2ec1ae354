// The shop's prints: the windows of the receipts list and of the shop-window labels.
#pragma once

/// Installs the windows "Stampa degli Scontrini" and "Etichette per Vetrina".
void register_shop_prints();
