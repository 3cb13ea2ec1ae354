/*
 * Hands out the article window's state, pointed at its archive, and the session's year as an
 * index.
 */
#include "app/warehouse/articles/article_state.h"

#include "app/shell/session_area.h"

ArticleWindowState& article_state(ArchiveDesc& archive) {
    ArticleWindowState& state = window_state<ArticleWindowState>(archive);
    state.archive = &archive;
    return state;
}

// Any fiscal year but Previous gives 0.
int working_year() { return session().fiscal_year == FiscalYear::Previous ? 1 : 0; }
