// Where the articles' labels join the windows that print them.
#pragma once

/// Installs the window "Etichette" and the stock movement window's button "Etichette".
void register_article_labels();
