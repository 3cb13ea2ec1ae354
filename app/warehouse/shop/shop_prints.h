// The shop's prints: the windows of the receipts list, the shop-window labels and the periodic statistics.
#pragma once

/// Installs the windows "Stampa degli Scontrini", "Etichette per Vetrina" and "Statistiche Periodiche".
void register_shop_prints();
