// What the requests of the warehouse's archives carry for their rules. The rules themselves are added by the functions
// that the archives' declarations name (`rules=`).
#pragma once

#include "database/request.h"
#include "records/rules/article_codes.h"

namespace db {

/// How the company numbers its new articles, as the article window knows it: which codes it numbers, how the article
/// code is laid out (the program's edition), the producer's prefix that a prefixed layout begins with, and the codes
/// that the window proposed from the counters it read.
struct AutomaticArticleCodes {
    bool article_code = false;
    bool barcode = false;
    bool distributor_code = false;
    ArticleCodeLayout layout = ArticleCodeLayout::Plain;
    Text<4> prefix = Text<4>("0000");
    Text<16> proposed_code;
    Text<16> proposed_barcode;
    Text<16> proposed_distributor_code;
};

/// Marks a new article's insert: its rules give the codes that the company numbers automatically.
///
/// A blank code, or one that equals the window's proposal, is only a proposal: the insert gives it the next free
/// number of its counter and raises the counter in the same transaction; a check gives the same proposal and uses no
/// number. A code that the user typed is kept as typed; when it has the counter's shape and a higher number, the
/// counter follows it. The article code is laid out plainly, in 6 digits, and nothing was proposed.
RequestOptions automatic_article_codes(bool article_code, bool barcode, bool distributor_code);
/// The same, with the layout of the article code and its prefix (the customer edition also takes 4 characters of the
/// article's category).
RequestOptions automatic_article_codes(const AutomaticArticleCodes& codes);

} // namespace db
