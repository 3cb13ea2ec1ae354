// The shop's prints: the window of the receipts list.
#pragma once

/// Installs the window "Stampa degli Scontrini".
void register_shop_prints();
