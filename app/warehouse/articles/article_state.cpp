#include "app/warehouse/articles/article_state.h"

ArticleWindowState& article_state(ArchiveDesc& archive) {
    ArticleWindowState& state = window_state<ArticleWindowState>(archive);
    state.archive = &archive;
    return state;
}
