/*
 * Condenses the input and the built file into the fields of the receipt, then prints them as two
 * pages. Filling and printing are separate steps that share only the finished receipt, so every
 * choice of wording and every blank field is settled before the print starts. The receipt starts
 * zeroed, and a branch that does not apply leaves its fields that way.
 */
#include "app/fiscal/relevant_operations/receipt.h"

#include "app/print/print_front.h"

namespace {

constexpr FourCharCode report_code = "LISP"_cc;

/// The letters of the quadri present, in the order of the frontispiece, which puts TU before SE; the flags come in
/// the order of record B, SE before TU.
std::string present_quadri(const std::string& flags) {
    static constexpr std::array<std::string_view, 11> letters = {"FA", "SA", "BL", "FE", "FR", "NE",
                                                                 "NR", "DF", "FN", "SE", "TU"};
    // Positions in the flags, listed in printing order: the last two are swapped, so the flags
    // "10000000011" give "FA TU SE".
    static constexpr std::array<std::size_t, 11> receipt_order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9};
    std::string shown;
    // Flags shorter than eleven characters count as absent for the missing positions, so an empty
    // string gives an empty text.
    for (const std::size_t n : receipt_order)
        if (n < flags.size() && flags[n] == '1')
            shown += (shown.empty() ? "" : " ") + std::string(letters[n]);
    return shown;
}

} // namespace

CommunicationReceipt communication_receipt(const RelevantOperationsFileInput& input,
                                           const RelevantOperationsFile& file) {
    CommunicationReceipt receipt{};
    const RelevantOperationsSelectionForm& form = input.form;
    const TBUTRecord& company = input.company;
    receipt.header.year = form.anno;
    bands::lisp::Spfr& f = receipt.frontispiece;
    const std::int16_t sending = form.tipo.get();
    // Any value other than 2 or 3, zero included, reads as ordinary and leaves both protocols
    // unfilled.
    f.kind = sending == 2 ? "Sostitutiva" : sending == 3 ? "Annullamento" : "Ordinaria";
    if (sending == 2 || sending == 3) {
        f.telematic_protocol = form.prte.trimmed();
        f.document_protocol = form.prdo.trimmed();
    }
    f.format = form.forc.get() == to_underlying(CommunicationFormat::Aggregated) ? "Aggregato" : "Analitico";
    f.quadri = present_quadri(file.quadri_present);
    const bool natural = company.is_natural_person.get() == YesNo::Yes;
    f.name = natural ? std::string(company.surname.trimmed()) + " " + std::string(company.first_name.trimmed())
                     : std::string(company.name.view());
    f.tax_code = company.tax_code.view();
    f.vat_number = company.vat_number.view();
    if (natural) {
        f.sex = company.sex.get() == Sex::Female ? "F" : "M";
        f.birth_date = company.birth_date;
    }
    f.intermediary = form.cfin.view();
    // The commitment means something only with an intermediary; once there is one, any value but 1
    // shows as "2".
    if (!form.cfin.is_blank()) {
        f.commitment = form.impe.get() == 1 ? "1" : "2";
        f.commitment_date = form.dimp;
    }
    f.caf = form.caaf.trimmed();
    bands::lisp::Spri& c = receipt.counts;
    // Pairs each position of the file's counts with its field, so the order must match
    // RelevantOperationsCounts: position 13 goes to SE and 14 to TU. A count added there needs its
    // pointer here, or the loop below reads past this array.
    Int32* counts[] = {&c.fa,         &c.sa, &c.black_list, &c.non_residents,
                       &c.services,   &c.fe, &c.fe_summary, &c.fr,
                       &c.fr_summary, &c.ne, &c.nr,         &c.df,
                       &c.fn,         &c.se, &c.tu};
    for (std::size_t n = 0; n < file.counts.size(); ++n)
        *counts[n] = file.counts[n];
    if (const CommunicationSubject* subject = input.subject) {
        c.subject_tax_code = subject->stcf.view();
        c.office = subject->stcc;
        c.start = subject->stdi;
        c.end = subject->stdf;
        // A natural person fills the personal fields and any other subject the denomination, never
        // both.
        if (subject->stpf.get() == natural_person_subject) {
            c.surname = subject->stco.view();
            c.first_name = subject->stno.view();
            c.subject_sex = subject->stse.get() == female_subject ? "F" : "M";
            c.subject_birth_date = subject->stdn;
            c.birthplace = subject->stln.view();
            c.birth_province = subject->stpn.view();
        } else {
            c.denomination = subject->stde.view();
        }
    }
    return receipt;
}

void print_communication_frontispiece(const CommunicationReceipt& receipt) {
    ReportPrint print({.report = report_code, .total = 3});
    if (!print.started())
        return;
    print.header(receipt.header);
    print.progress(1);
    // A failed band or page change still closes the print, and the second page is not begun.
    if (!print.band("SPFR"_cc, receipt.frontispiece) || !print.new_page()) {
        (void)print.finish();
        return;
    }
    print.progress(2);
    // The counts are printed only under their heading; if it fails, the print goes straight to its
    // end.
    if (print.band("SPH2"_cc, {}))
        (void)print.band("SPRI"_cc, receipt.counts);
    print.progress(3);
    (void)print.finish();
}
