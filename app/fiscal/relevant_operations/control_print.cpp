// The control print of the VAT-relevant operations: the records of the registration dates chosen, a section for each
// quadro selected, numbered by module and row as the file will number them, each closed by its totals.
#include "app/fiscal/relevant_operations/relevant_operations.h"
#include "app/print/print_front.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/windows_1252.h"

#include <functional>

namespace {

// Prints the relevant operations as a check of what the file will carry, one section for each
// quadro chosen. print_relevant_operations reads the lists once the print has started, then hands
// them to a ControlPrint, whose methods each print one kind of section: title and headings,
// numbered rows, totals. The format chosen decides between the aggregated sections and the
// analytic ones, and TU can follow either. A section that returns false stops those after it.
constexpr FourCharCode report_code = "LIIL"_cc;

/// Totals add whole units: what the file will carry.
ErrorCode add_whole(Amount& total, Amount amount) {
    // Cuts the decimals before adding, not after: 10.90 and 5.80 give 10 + 5 = 15, where cutting
    // their sum would give 16. The amount is a copy, so the row still prints the caller's full
    // value.
    TRY(DNRound(0, Rounding::Cut, amount));
    return DNAdd(ScaleRule::Larger, Rounding::Cut, amount, total);
}

std::string section_title(Quadro quadro) {
    // Indexed by the value of the Quadro, so the titles must keep the order of the enumeration. A
    // title left out at the end would compile and print as blank.
    static constexpr std::array<std::string_view, quadro_count> titles = {"FE - Fatture emesse",
                                                                          "FR - Fatture ricevute",
                                                                          "NE - Note var. emesse",
                                                                          "NR - Note var. ricevute",
                                                                          "DF - Oper. senza fattura",
                                                                          "FN - Soggetti non residenti",
                                                                          "SE - Servizi extra UE / S.Marino",
                                                                          "BL - Black List - (aggr.)",
                                                                          "TU - Turismo",
                                                                          "FA - Con Fattura (aggr.)",
                                                                          "SA - Senza Fattura (aggr.)"};
    return std::string(titles[static_cast<std::size_t>(quadro)]);
}

// The kind of vehicle has a meaning for rentals alone; other rows show 0 whatever their record
// holds.
std::int16_t shown_vehicle(YesNo rental, std::int16_t vehicle) { return rental == YesNo::Yes ? vehicle : 0; }

/// A group's amounts on the two lines of its band, the first `Active` of them on the line of the active operations,
/// each added in whole units to the same place of the totals. False when a total does not fit.
template <std::size_t Active, std::size_t All, class Row, class Totals>
bool put_amounts(const std::array<Amount, All>& amounts, Row& row, Totals& totals) {
    for (std::size_t n = 0; n < All; ++n) {
        // With Active = 5, amounts 0 to 4 go to the same places of the active line, and amount 5
        // starts the passive line at place 0.
        const bool active = n < Active;
        (active ? row.active_amounts[n] : row.passive_amounts[n - Active]) = amounts[n];
        if (add_whole(active ? totals.active_amounts[n] : totals.passive_amounts[n - Active], amounts[n]).failed())
            return false;
    }
    return true;
}

// Keeps references to the lists and the print, so both must outlive it. The page state and the
// progress count run on from one section to the next.
class ControlPrint {
public:
    ControlPrint(const RelevantOperationLists& lists, ReportPrint& print) : lists_(lists), print_(print) {}

    /// False once the user has cancelled.
    bool analytic(Quadro quadro);
    bool fa();
    bool sa();
    bool bl();

private:
    /// The section's title and its column headings, on a page of its own after the first.
    bool open(Quadro quadro, FourCharCode headings);

    const RelevantOperationLists& lists_;
    ReportPrint& print_;
    bool first_ = true;
    std::int32_t printed_ = 0;
};

bool ControlPrint::open(Quadro quadro, FourCharCode headings) {
    // The first section printed stays on the page already begun. Callers return before this when
    // their list is empty, so an empty quadro leaves neither a title nor a blank page.
    if (!first_ && !print_.new_page())
        return false;
    first_ = false;
    bands::liil::Seil title{};
    title.quadro = section_title(quadro);
    return print_.band("SEIL"_cc, title) && print_.print(headings);
}

bool ControlPrint::analytic(Quadro quadro) {
    const std::vector<ListedOperation>& list = lists_.list(quadro);
    if (list.empty())
        return true;
    if (!open(quadro, "HEIL"_cc))
        return false;
    // The module and row follow from the position in the list. With 4 lines per module, the
    // operation at i = 9 gets module 9 / 4 + 1 = 3 and row 9 % 4 + 1 = 2.
    const int lines = lines_per_module(quadro);
    // These quadri take a second band under each row, filled straight from the operation's record.
    const bool named = quadro == Quadro::FN || quadro == Quadro::SE || quadro == Quadro::TU;
    bands::liil::Ilfo totals{};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const DBILRecord& record = lists_.record_of(list[i]);
        print_.progress(++printed_);
        bands::liil::Roil row{};
        row.module = static_cast<std::int16_t>(i / static_cast<std::size_t>(lines) + 1);
        row.row = static_cast<std::int16_t>(i % static_cast<std::size_t>(lines) + 1);
        row.party = record.party;
        row.vat_number = record.vat_number;
        row.tax_code = record.tax_code;
        row.registered_on = record.registered_on;
        row.document_number = record.document_number;
        row.document_date = record.document_date;
        row.taxable = record.taxable;
        row.vat = record.vat;
        row.vehicle_kind = shown_vehicle(record.is_rental.get(), static_cast<std::int16_t>(record.vehicle_kind.get()));
        if (!print_.band("ROIL"_cc, row) || (named && !print_.band("ROT3"_cc, record)))
            return false;
        // A total that does not fit ends the section with false, which the caller treats like a
        // cancel.
        if (add_whole(totals.taxable, record.taxable).failed() || add_whole(totals.vat, record.vat).failed())
            return false;
    }
    return print_.band("ILFO"_cc, totals);
}

bool ControlPrint::fa() {
    if (lists_.fa.empty())
        return true;
    if (!open(Quadro::FA, "HYFA"_cc))
        return false;
    bands::liil::Tyfa totals{};
    for (std::size_t i = 0; i < lists_.fa.size(); ++i) {
        const FAGroup& group = lists_.fa[i];
        print_.progress(++printed_);
        bands::liil::Ryfa row{};
        row.quadro = "FA";
        // Three groups make a module: the group at i = 3 opens module 2 at row 1.
        row.module = static_cast<std::int16_t>(i / 3 + 1);
        row.row = static_cast<std::int16_t>(i % 3 + 1);
        row.party = group.party;
        row.vat_number = group.vat_number;
        row.tax_code = group.tax_code;
        row.active = group.active;
        row.passive = group.passive;
        row.summary = group.summary == YesNo::Yes ? "Sì"_w : "No";
        row.vehicle = shown_vehicle(group.rental, group.vehicle);
        totals.active = totals.active.get() + group.active;
        totals.passive = totals.passive.get() + group.passive;
        // The first five amounts are those of the active operations. They are added to the totals
        // before the row is printed.
        if (!put_amounts<5>(group.amounts, row, totals) || !print_.band("RYFA"_cc, row))
            return false;
    }
    return print_.band("TYFA"_cc, totals);
}

bool ControlPrint::sa() {
    if (lists_.sa.empty())
        return true;
    if (!open(Quadro::SA, "HYSA"_cc))
        return false;
    bands::liil::Tysa totals{};
    for (std::size_t i = 0; i < lists_.sa.size(); ++i) {
        const SAGroup& group = lists_.sa[i];
        print_.progress(++printed_);
        bands::liil::Rysa row{};
        row.quadro = "SA";
        // Ten groups make a module here, so i = 9 is row 10 of module 1 and i = 10 is row 1 of
        // module 2.
        row.module = static_cast<std::int16_t>(i / 10 + 1);
        row.row = static_cast<std::int16_t>(i % 10 + 1);
        row.party = group.party;
        // The key by which the group was formed is what the tax code column shows.
        row.tax_code = group.key;
        row.count = group.count;
        row.total = group.total;
        row.vehicle = shown_vehicle(group.rental, group.vehicle);
        if (add_whole(totals.total, group.total).failed() || !print_.band("RYSA"_cc, row))
            return false;
    }
    return print_.band("TYSA"_cc, totals);
}

bool ControlPrint::bl() {
    if (lists_.bl.empty())
        return true;
    if (!open(Quadro::BL, "HYBL"_cc))
        return false;
    bands::liil::Tybl totals{};
    for (std::size_t i = 0; i < lists_.bl.size(); ++i) {
        const BLGroup& group = lists_.bl[i];
        print_.progress(++printed_);
        bands::liil::Rybl row{};
        row.quadro = "BL";
        // Each group fills a module by itself, so no row number is set.
        row.module = static_cast<std::int16_t>(i + 1);
        row.party = group.party;
        row.vat_number = group.vat_number;
        row.kind = group.kind == BLGroup::Kind::BlackList     ? "Black list"
                   : group.kind == BLGroup::Kind::NonResident ? "Non residente"
                                                              : "Servizi";
        // A blank surname marks a company, shown by its company name; otherwise surname and first
        // name are joined with a space.
        row.name = group.surname.is_blank()
                       ? std::string(group.company_name.view())
                       : std::string(group.surname.trimmed()) + " " + std::string(group.first_name.trimmed());
        // Who the counterpart is, as the file names it: a person by birth, a company by its seat.
        row.birth_date = group.birth_date;
        row.birthplace = group.birthplace;
        row.birth_province = group.birth_province;
        row.birth_state = group.birth_state;
        row.seat_town = group.seat_town;
        row.seat_state = group.seat_state;
        row.seat_address = group.seat_address;
        // Six amounts belong to the active line here, against five in the FA section.
        if (!put_amounts<6>(group.amounts, row, totals) || !print_.band("RYBL"_cc, row))
            return false;
    }
    return print_.band("TYBL"_cc, totals);
}

} // namespace

void print_relevant_operations(const RelevantOperationsRequest& request, ByteView conditions) {
    ReportPrint print({.report = report_code, .total = db::progress_total(DBILRecord::archive_code)});
    // Tested before the lists are read, so a print that did not start costs no pass over the
    // archive.
    if (!print.started())
        return;
    RelevantOperationLists lists;
    // On failure the error is reported and the print is closed before any header or section has
    // been printed.
    if (const ErrorCode read = read_relevant_operations(request, false, conditions, lists); read.failed()) {
        report_error(read, report_code);
        (void)print.finish();
        return;
    }
    print.header();
    const std::uint32_t quadri = request.options.quadri.get();
    const auto wanted = [quadri](Quadro quadro) { return (quadri & quadro_bit(quadro)) != 0; };
    ControlPrint sections(lists, print);
    bool going = true;
    if (request.form.forc.get() == to_underlying(CommunicationFormat::Aggregated)) {
        // A quadro that was not chosen counts as done, and the first section to return false keeps
        // the rest from being printed. The order of the terms is the order on paper: FA, SA, BL.
        going = (!wanted(Quadro::FA) || sections.fa()) && (!wanted(Quadro::SA) || sections.sa()) &&
                (!wanted(Quadro::BL) || sections.bl());
    } else {
        for (const Quadro quadro : {Quadro::FE, Quadro::FR, Quadro::NE, Quadro::NR, Quadro::DF, Quadro::FN, Quadro::SE})
            if (going && wanted(quadro))
                going = sections.analytic(quadro);
    }
    // Outside the choice of format because TU is printed row by row with either one, after the
    // other sections.
    if (going && wanted(Quadro::TU))
        (void)sections.analytic(Quadro::TU);
    (void)print.finish();
    // Comes after the print is finished, and also when a section was broken off.
    tell_left_out_of_sa(lists);
}
