// The payment reminders: a letter to each customer, at its correspondence address, listing what it owes and is
// overdue, each letter numbered from its own first page.
#include "app/ledger/open_item_prints/schedule_print.h"
#include "app/print/print_front.h"
#include "app/print/print_layout.h"
#include "app/shell/session_area.h"
#include "records/rules/amounts.h"
#include "resources/ledger/due_schedules.h"

#include <string>

namespace {

/// The town with its province after it, as an address is written.
template <std::size_t N>
Text<N> town_line(const Text<40>& town, const Text<2>& province) {
    // Torino and TO give Torino TO; a blank town gives TO with no space before it. The longest
    // result, 40 + 1 + 2 characters, just fits the 43 that the callers ask for.
    std::string line(town.trimmed());
    if (!province.is_blank()) {
        if (!line.empty())
            line += ' ';
        line += province.trimmed();
    }
    return Text<N>(line);
}

/// The correspondence address, or the main one when the party has none.
void put_address(const DBCFRecord& party, bands::paso::Hdso& head) {
    // A name or an address alone is enough to choose the correspondence block, and then every
    // field comes from it, blank ones included: the two addresses are never mixed.
    if (!party.mail_name.is_blank() || !party.mail_address.is_blank()) {
        head.name = party.mail_name;
        head.name_2 = party.mail_name_2;
        head.address = party.mail_address;
        head.postcode = party.mail_postcode;
        head.town = town_line<43>(party.mail_town, party.mail_province);
        return;
    }
    head.name = party.name;
    head.name_2 = party.name_2;
    head.address = party.address;
    head.postcode = party.postcode;
    head.town = town_line<43>(party.town, party.province);
}

bool print_letter_head(ScheduleRun& run, ScheduleLookups& lookups, const DBPARecord& last_item) {
    if (!run.first_group) {
        if (!run.print.new_page())
            return false;
        (void)PMSetPageNumber(run.print.job(), 1);
    }
    run.first_group = false;
    bands::paso::Hdso head{};
    // When the party is missing the name and address stay blank, but the letter still carries its
    // code.
    if (const DBCFRecord* party = lookups.party(last_item.party))
        put_address(*party, head);
    head.place = session().company.town;
    head.reference = run.reference;
    head.code = last_item.party;
    head.agent = lookups.agent_name(last_item.agent);
    return run.print.band("HDSO"_cc, head);
}

} // namespace

void begin_payment_reminders(ScheduleRun& run) {
    if (!run.selection.has(OpenItemsOptions::Heading))
        PMSetLayoutBands(run.print.layout(), "INVU"_cc, keep_band, keep_band, -1);
    bands::paso::Inso letterhead{};
    letterhead.town = town_line<43>(session().company.town, session().company.province);
    run.print.header(letterhead);
}

bool print_payment_reminder(ScheduleRun& run, const DBPARecord& last_item) {
    if (run.dues.empty())
        return true;
    const CompanyRules rules = company_rules();
    ScheduleLookups lookups;
    bands::paso::Foso total{};
    bool any = false;
    // The walk below takes the instalments in the order this leaves them.
    run.dues.sort_by_date();
    while (const DueRecord* record = run.dues.next()) {
        if (!run.selection.within_dates(record->due))
            continue;
        // The head waits for the first instalment within the dates, so a customer with none takes
        // no page and leaves first_group as it was for the next one.
        if (!any && !print_letter_head(run, lookups, last_item))
            return false;
        any = true;
        bands::paso::Roso line{};
        // If the item cannot be found, the line goes out without document number and date, and its
        // open amount still counts.
        if (const DBPARecord* item = lookups.item(run.dues.entry_of(*record))) {
            line.document = item->document_number;
            line.document_date = item->document_date;
        }
        line.due = record->due;
        line.amount = record->amount;
        line.open = record->open;
        // The total adds what is still open, not the original amount: an instalment of 100 with 40
        // open adds 40.
        add_amount_pair(rules, record->open, total.total);
        if (!run.print.band("ROSO"_cc, line))
            return false;
    }
    // With no instalment in range nothing was printed, which counts as success, so the run goes on
    // to the next customer.
    return !any || run.print.band("FOSO"_cc, total);
}
