// The articles' labels, which a package of their own prints; until it gives its report, the window "Etichette" and
// its command are not offered.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/text.h"

#include <functional>

/// What the window "Etichette" asks for. Blank codes do not limit.
struct LabelSelection {
    /// The article key walked: 1 code, 2 description, 3 category and code, 4 category and description, 5 the
    /// alternative code, 6 the bar code.
    int order = 1;
    /// As many labels of each article as its stock, in place of `count`.
    bool as_many_as_stock = false;
    int count = 1;
    Text<16> from_article;
    Text<16> to_article;
    Text<6> category;
    /// Only the articles whose active supplier is this one.
    Text<6> supplier;
};

/// Prints the labels, narrowed by the user's packed conditions (empty: none).
using LabelPrint = std::function<void(const LabelSelection& selection, ByteView conditions)>;

/// Installs the labels' report: the window "Etichette" and its command ETIC are offered from then on.
void set_label_print(LabelPrint print);
