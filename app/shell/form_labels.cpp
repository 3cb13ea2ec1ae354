/*
 * Replaces some labels of two forms with other words while the forms are shown, depending on the
 * program's preferences. relabel_form_label tests the preferences and passes the label on; relabel
 * then checks that the view shows the form meant and looks for the label in that form's table. A
 * label without an entry stays as it was.
 */
#include "app/shell/form_labels.h"

#include "app/shell/program_prefs.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/forms/form_view.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace {

struct Relabel {
    std::string_view from; ///< the beginning of the label
    std::string_view to;
};

constexpr int article_form = 239;
constexpr int document_form = 107;

/// Only so much of a label is compared.
constexpr std::size_t compared_length = 131;

// Labels are compared byte by byte in Windows-1252, so the accented letter is written as its byte
// there.
constexpr Relabel article_labels[] = {
    {"Altezza", "P.Inner"},
    {"Larghezza", "Vol.Inner"},
    {"Profondit\xe0", "Qta Master"},
    {"Codice VuvoZivi", "Barcode Master"},
};

constexpr Relabel document_labels[] = {
    {"Esito Positivo?", "Sospeso?"},
    {"Esito Positivo 2?", "Rich.Collaudo?"},
    {"Nota Var. Anni Prec.?", "Master Disk?"},
    {"Rif. Aggiuntivo 2", "Note Consip"},
    {"Rif. Aggiuntivo 1", "Referente"},
    {"Data II Riesame", "Termine Max"},
    {"Offerta nr.", "Tckt Trmlc"},
    {"Riferimento Web", "Num.Spedizione"},
    {"Ticket", "TelRef"},
};

/// The label keeps its length: blanked, with the new one at its start.
void relabel(const FormView& view, int form, std::span<const Relabel> table, std::string& label) {
    // Definitions are compared by address: the view must use the very one that FMGetFormDef gives
    // for this number.
    if (&view.def() != FMGetFormDef(form))
        return;
    const std::string_view compared = std::string_view(label).substr(0, compared_length);
    // The first entry that begins the label wins, so an entry that is the beginning of another
    // must come after it.
    for (const Relabel& entry : table)
        if (compared.starts_with(entry.from)) {
            // Everything after the matched beginning is blanked too: "Ticket cliente" becomes
            // "TelRef" and eight blanks. `compared` looks into the label and must not be used once
            // it is assigned.
            const std::size_t length = label.size();
            label.assign(length, ' ');
            // Cut to the label's length. None of the present texts is longer than the one it
            // replaces, so this matters only for new entries.
            label.replace(0, std::min(entry.to.size(), length), entry.to.substr(0, length));
            return;
        }
}

} // namespace

void relabel_form_239(const FormView& view, std::string& label) { relabel(view, article_form, article_labels, label); }

void relabel_form_107(const FormView& view, std::string& label) {
    relabel(view, document_form, document_labels, label);
}

void relabel_form_label(const FormView& view, std::string& label) {
    const ProgramPrefs& prefs = program_prefs();
    // The two tests are independent and may both hold; as each table belongs to a different form,
    // at most one changes the label.
    if ((prefs.feature_flags.get() & feature::customer_labels) != 0)
        relabel_form_239(view, label);
    if (is_customer_edition(prefs))
        relabel_form_107(view, label);
}
