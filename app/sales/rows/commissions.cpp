// The commission rates of a document row, by the company's mode: the records of the row's agent, article and
// commission category are read here; the arithmetic is the rules' (records/rules/commissions.h).
#include "records/rules/commissions.h"

#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/sales/dbag.h"

namespace {

// A blank code is answered without a read, and a code no record carries gives nothing as well, so
// the caller goes on with no rate from the agent.
std::optional<DBAGRecord> find_agent(const Text<4>& code) {
    DBAGRecord agent;
    if (code.is_blank() || db::value_or_reported(db::find(agent, AgentKey::by_code, code)) == 0)
        return std::nullopt;
    return agent;
}

std::optional<TBCPRecord> find_category(const Text<4>& code) {
    TBCPRecord category;
    if (code.is_blank() || db::value_or_reported(db::find(category, CommissionCategoryKey::by_code, code)) == 0)
        return std::nullopt;
    return category;
}

// Decides where rate and category come from: these two modes take them from the agent, the others
// from the article.
bool by_agent(CommissionMode mode) {
    return mode == CommissionMode::PerAgent || mode == CommissionMode::PerAgentWithCategory;
}

} // namespace

// Reads the row's gross, discount and net as they stand, so the row totals must be computed before
// this. A null `article` is allowed: where the mode needs one, it is read by the row's code.
void compute_row_commissions(DocumentWindowState& state, DocumentRowEntry& entry, const DBMGRecord* article) {
    const SystemStatus& status = session().status;
    const CommissionSettings settings{.mode = status.commission_mode.get(),
                                      .basis = commission_discount_basis(status.commission_excludes_surcharge.get()),
                                      .shown = status.reference_currency.get()};

    CommissionSources sources;
    // The document's group wins over the category of the agent or article: with group A1 and an
    // agent of category B2, A1 is looked up; B2 counts only when the group is blank.
    Text<4> category_code = state.agreement_group;
    if (by_agent(settings.mode)) {
        const std::optional<DBAGRecord> agent = find_agent(entry.agent);
        if (agent) {
            sources.agent_rate = agent->commission;
            if (category_code.is_blank())
                category_code = agent->commission_category;
        }
    } else {
        // `article` may end up pointing to this local, so it must not be used after this block;
        // what is needed later is copied out.
        DBMGRecord read;
        if (!article && !entry.shown.rica.is_blank() &&
            db::value_or_reported(db::find(read, document_warehouse(state), ArticleKey::by_code, entry.shown.rica)) !=
                0)
            article = &read;
        if (article) {
            sources.article_rate = article->commission;
            if (category_code.is_blank())
                category_code = article->commission_category;
        }
    }
    std::optional<TBCPRecord> category;
    if (settings.mode != CommissionMode::PerAgent && settings.mode != CommissionMode::PerArticle)
        category = find_category(category_code);
    // `sources` only points to the category, which therefore has to live until the rates are
    // computed.
    sources.category = category ? &*category : nullptr;

    const CommissionRow row{.quantity = entry.shown.riqt,
                            .gross = entry.gross,
                            .discount = entry.discount,
                            .net = entry.net,
                            .unit_cost = entry.reference_cost};
    const CommissionRates rates = compute_commissions(company_rules(), settings, row, sources,
                                                      {entry.fixed_commission, entry.variable_commission});
    entry.fixed_commission = rates.fixed;
    entry.variable_commission = rates.variable;
}
