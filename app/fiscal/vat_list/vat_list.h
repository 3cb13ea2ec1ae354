// The yearly list of customers and suppliers for VAT purposes: the totals that each party keeps for it, rebuilt from
// the journal; their print; and the list's telematic file. The window "Elenco IVA Clienti-Fornitori" runs them.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"

#include <string>

/// What the totals are rebuilt from: the journal rows registered between the two days, of the documents of the year.
struct VatListUpdate {
    int year = 0;
    DayNumber from;
    DayNumber to;
};

/// How a rebuild ended: the parties whose totals could not be written keep their old ones, and the company's status
/// records the rebuild only when none is left.
struct VatListUpdateOutcome {
    ErrorCode result = ok;
    int parties = 0;
    int not_written = 0;
    bool cancelled = false;
};

/// The refusal of a year or a range that selects nothing, before anything is asked.
ErrorCode check_vat_list_update(const VatListUpdate& update);

/// Rebuilds the twelve totals of every customer and supplier from the rows of the range, writing only those totals
/// of each, then records the year, the day and the last date analysed in the company's status. Shows its progress,
/// which the user may cancel; tells the user of what went wrong.
VatListUpdateOutcome update_cf_vat_list_totals(const VatListUpdate& update);

/// The data of the list's file that the window asks for: the intermediary who sends it and the subject obliged.
struct VatListFileRequest {
    Text<16> intermediary; ///< fiscal code; blank when the company sends it itself
    Text<5> caf_number;    ///< the intermediary's enrolment number as a CAF
    bool prepared_by_taxpayer = true;
    DayNumber commitment_date; ///< of the intermediary's commitment to send it
    Text<16> obliged_subject;  ///< fiscal code of the subject obliged, when it is not the company
};

/// Writes the list of the year of the last rebuild to a file that the user names, or tells why not; ok when written,
/// ER_CANCELLED when the user gave up.
ErrorCode write_elenco_cf_file(const VatListFileRequest& request);

/// The parties that the list's file takes, customers then suppliers, each with its totals and a grand total.
void print_vat_list(const std::string& tab_separated_file = {});

/// The window "Elenco IVA Clienti-Fornitori" and its command.
void register_vat_list();
