// The selection of the open-item reports, and the payment terms of a run.
#include "app/archives/business_tables.h"
#include "app/ledger/open_item_prints/open_item_prints.h"
#include "records/record_filter.h"

// Only the to ends are conditional: an unset to date or blank to code leaves the member as it was,
// so the open end comes from the defaults of a fresh range. Called again on a range already
// closed, it would keep the earlier to end.
void DueRange::close_ends(DayNumber first_day, DayNumber last_day, const Text<6>& first_code,
                          const Text<6>& last_code) {
    from = first_day;
    if (last_day.is_set())
        to = last_day;
    from_code = first_code;
    if (!last_code.is_blank())
        to_code = last_code;
}

OpenItemsSelection read_open_items_selection(const OpenItemsPrintData& data, const OpenItemsSelectionForm& block,
                                             ByteView conditions) {
    OpenItemsSelection selection;
    // The window's number is forced into 1 to 16, as the kind becomes an index into the table of
    // routines: 0 gives 1, 40 gives 16.
    selection.kind = static_cast<OpenItemsReport>(std::clamp<int>(data.kind, 1, open_items_report_count));
    selection.style =
        static_cast<ScheduleStyle>(std::clamp<int>(data.style, 1, to_underlying(ScheduleStyle::TopFifty)));
    selection.options = static_cast<OpenItemsOptions>(data.options.get());
    selection.close_ends(block.ddat, block.adat, block.dcod, block.acod);
    selection.from_agent = block.dage;
    selection.to_agent = block.aage;
    selection.payment_term = block.caus;
    selection.overdue_from = block.scad;
    selection.overdue_to = block.scaa;
    selection.conditions = conditions;
    return selection;
}

bool passes_item_filters(const OpenItemsSelection& selection, const DBPARecord& item, const DBCFRecord* party) {
    if (!selection.within_agents(item.agent))
        return false;
    if (!selection.payment_term.is_blank() && item.payment_term != selection.payment_term)
        return false;
    return passes_item_conditions(selection.conditions, item, party);
}

bool passes_item_conditions(ByteView conditions, const DBPARecord& item, const DBCFRecord* party) {
    if (conditions.empty())
        return true;
    if (!match_record_filter(DBPARecord::archive_code, bytes_of(item), conditions))
        return false;
    // An item whose customer or supplier is missing is judged on its own fields alone and stays in
    // the report.
    return party == nullptr || match_record_filter(DBCFRecord::archive_code, bytes_of(*party), conditions);
}

// A code the table lacks is remembered as well, so it is looked up once. The pointer stays good
// for the life of this object, since later insertions do not move a map's entries.
const TBPGRecord* PaymentTerms::find(const Text<8>& code) {
    auto found = read_.find(code);
    if (found == read_.end()) {
        TBPGRecord term;
        const bool exists = !code.is_blank() && get_tbpg(code, term).succeeded();
        found = read_.emplace(code, exists ? std::optional(term) : std::nullopt).first;
    }
    return found->second ? &*found->second : nullptr;
}
