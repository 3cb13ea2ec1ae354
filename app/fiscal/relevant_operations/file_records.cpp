/*
 * Builds in memory the records of the communication from the arranged lists: one A, one B, the C
 * and D records, one E and one Z, in that order. Records A, B and Z are value sets laid out by the
 * column tables, while groups, operations and totals become slots named by quadro, row and column,
 * which are packed into C, D and E records behind a common head. FileBuilder::build first works
 * out the counts, the string of quadri present and the number of modules, because the later steps
 * read them. The two passes then add records and count them, and record Z closes the file with
 * those numbers. The first step that fails ends the build and its error goes back to the caller.
 */
#include "app/fiscal/relevant_operations/file_records.h"

#include "framework/runtime/dates.h"

#include <algorithm>
#include <span>

namespace {

using Kind = TelematicKind;

// The C, D and E records all pass this same number to nsp_slot_records. Record E relies on it
// being well above the fifteen counts it may hold.
constexpr std::size_t slots_per_record = 75;
// Covers positions 0 to 88 of a C, D or E record. detail_head fills the letter, the tax code, the
// module and the producer, and leaves the other positions blank.
constexpr std::size_t detail_head_length = 89;
/// A taxable amount above this many whole units is marked over the limit.
constexpr std::int64_t limit_units = 999999;

// Each entry gives a position counted from 0, a length, a kind and the name under which record_a
// sets the value. Sender_kind, for instance, takes positions 20 and 21, and sender starts at 22. A
// name changed here must change in record_a as well.
constexpr TelematicColumn columns_a[] = {
    fixed_column(0, "A"),           fixed_column(15, "NSP00"),         {20, 2, Kind::Text, "sender_kind"},
    {22, 16, Kind::Text, "sender"}, {521, 4, Kind::Number, "sending"}, {525, 4, Kind::Number, "sendings"},
};

// The names are the keys that record_b sets. The quadri column is eleven wide because build adds
// one character for each of the eleven entries of its frontispiece_order, so a quadro added there
// needs a wider column here. Positions between entries, such as 210 to 219, belong to no named
// value.
constexpr TelematicColumn columns_b[] = {
    fixed_column(0, "B"),
    {1, 16, Kind::Text, "company_tax_code"},
    fixed_column(17, "00000001"),
    {73, 11, Kind::Text, "producer"},
    {89, 3, Kind::Text, "kind"},
    {92, 17, Kind::Digits, "telematic_protocol"},
    {109, 6, Kind::Digits, "document_protocol"},
    {115, 2, Kind::Text, "format"},
    {117, 11, Kind::Text, "quadri"},
    fixed_column(128, "1"),
    {129, 11, Kind::Text, "vat_number"},
    {140, 6, Kind::Text, "activity"},
    {146, 12, Kind::Text, "telephone"},
    {158, 12, Kind::Text, "fax"},
    {170, 40, Kind::Text, "email"},
    {220, 24, Kind::Upper, "surname"},
    {244, 20, Kind::Upper, "first_name"},
    {264, 1, Kind::Text, "sex"},
    {265, 8, Kind::Date, "birth_date"},
    {273, 40, Kind::Upper, "birthplace"},
    {313, 2, Kind::Upper, "birth_province"},
    {315, 60, Kind::Upper, "denomination"},
    {375, 4, Kind::Number, "year"},
    {381, 16, Kind::Text, "subject_tax_code"},
    {397, 2, Kind::Number, "subject_office"},
    {399, 8, Kind::Date, "subject_start"},
    {407, 8, Kind::Date, "subject_end"},
    {415, 24, Kind::Text, "subject_surname"},
    {439, 20, Kind::Text, "subject_first_name"},
    {459, 1, Kind::Text, "subject_sex"},
    {460, 8, Kind::Date, "subject_birth_date"},
    {468, 40, Kind::Text, "subject_birthplace"},
    {508, 2, Kind::Text, "subject_birth_province"},
    {510, 60, Kind::Text, "subject_denomination"},
    {570, 16, Kind::Text, "intermediary"},
    {586, 5, Kind::Digits, "caf"},
    {591, 1, Kind::Text, "commitment"},
    {593, 8, Kind::Date, "commitment_date"},
};

// Four adjoining counts of nine positions each, at 15, 24, 33 and 42, set by record_z.
constexpr TelematicColumn columns_z[] = {
    fixed_column(0, "Z"),
    {15, 9, Kind::Number, "b_records"},
    {24, 9, Kind::Number, "c_records"},
    {33, 9, Kind::Number, "d_records"},
    {42, 9, Kind::Number, "e_records"},
};

// Indexes into the file's counts. Their order must match the `places` table in record_e, which is
// read with the same index. FE and FR hold the operations that are not summary documents, and the
// two Summary entries hold the rest.
enum Count : std::size_t {
    FA,
    SA,
    BlackList,
    NonResident,
    Services,
    FE,
    FESummary,
    FR,
    FRSummary,
    NE,
    NR,
    DF,
    FN,
    SE,
    TU
};

// Numbers 1 to 5 give 'A' to 'E', so 3 gives 'C'. Any number outside that range, 0 included, falls
// back to 'A', so callers test the rental flag first and write no letter for other operations.
std::string vehicle_letter(std::int16_t vehicle) {
    return std::string(1, vehicle >= 1 && vehicle <= 5 ? static_cast<char>('A' + vehicle - 1) : 'A');
}

bool is_yes(const Stored<YesNo>& value) { return value.get() == YesNo::Yes; }

/// The slots of one entry or group: its quadro and row are fixed, each call names the column.
class Slots {
public:
    // Keeps a reference to the slots and a view of the quadro's letters, copying neither, so both
    // must outlive this object. The passes make one object for each entry, all adding to the slots
    // of the same module.
    Slots(NSPSlots& slots, std::string_view quadro, int row) : slots_(slots), quadro_(quadro), row_(row) {}

    // Moves the later slots to another row. Only bl_slots needs it, since a BL group spreads over
    // several rows while the other entries stay on one.
    void row(int row) { row_ = row; }
    void flag(std::string_view column) { add_nsp_flag_slot(slots_, quadro_, row_, column); }
    void text(std::string_view column, std::string_view text) {
        add_nsp_text_slots(slots_, quadro_, row_, column, text);
    }
    void date(std::string_view column, DayNumber day) { add_nsp_date_slot(slots_, quadro_, row_, column, day); }
    void count(std::string_view column, std::int32_t n) { add_nsp_int_slot(slots_, quadro_, row_, column, n); }
    void country(std::string_view column, std::string_view code) {
        add_nsp_country_slot(slots_, quadro_, row_, column, code);
    }
    // Unlike the text, date, count and flag calls, writing an amount can fail, so each caller has
    // to pass the result on.
    ErrorCode amount(std::string_view column, Amount value) {
        return add_nsp_amount_slot(slots_, quadro_, row_, column, value, AmountWriting::Cut);
    }
    /// The taxable amount, then the mark of an operation over the limit after the column of `over`.
    ErrorCode taxable(std::string_view column, Amount value, bool& over) {
        // `over` is set only once the amount has been written. The caller adds the flag itself,
        // because other columns stand between the taxable amount and its mark.
        TRY(add_nsp_amount_slot(slots_, quadro_, row_, column, value, AmountWriting::Cut));
        // The comparison is strict: 999999 whole units are not over the limit, 1000000 are.
        over = DNToInteger(value) > limit_units;
        return ok;
    }

private:
    NSPSlots& slots_;
    std::string_view quadro_;
    int row_;
};

/// The person or the company of a non-resident counterpart, columns 001 to 010: of an operation or of a group of
/// them, which name the person's foreign state each in its own way.
template <class Counterpart>
void non_resident(Slots& slots, const Counterpart& party, std::string_view foreign_state) {
    // The person and the company are tested apart, so a party with both names fills columns 001 to
    // 010, and one with neither adds no slot here.
    if (!party.surname.is_blank()) {
        slots.text("001", party.surname.view());
        slots.text("002", party.first_name.view());
        slots.date("003", party.birth_date);
        slots.text("004", party.birthplace.view());
        slots.text("005", party.birth_province.view());
        slots.country("006", foreign_state);
    }
    if (!party.company_name.is_blank()) {
        slots.text("007", party.company_name.view());
        slots.text("008", party.seat_town.view());
        slots.country("009", party.seat_state.view());
        slots.text("010", party.seat_address.view());
    }
}

// Writes one analytic operation on the row already set in `s`. The same datum has a different
// column in each quadro, the taxable amount being 010 in FE but 008 in FR, so the cases can't
// share their numbers. Slots are added in rising column order, which is why the over-limit flag
// comes last. When an amount fails, the slots added before it remain, and the error has to stop
// the whole build.
ErrorCode detail_slots(Quadro quadro, const DBILRecord& r, Slots& s) {
    const bool rental = is_yes(r.is_rental);
    const std::string vehicle = vehicle_letter(static_cast<std::int16_t>(r.vehicle_kind.get()));
    bool over = false;
    switch (quadro) {
        // Exactly one of columns 001 to 003 identifies the counterpart. A summary document wins
        // over the private mark and carries only its flag, with neither tax code nor VAT number.
        case Quadro::FE:
            if (is_yes(r.is_summary_document))
                s.flag("003");
            else if (is_yes(r.is_private))
                s.text("002", r.tax_code.view());
            else
                s.text("001", r.vat_number.view());
            if (is_yes(r.vat_not_shown))
                s.flag("004");
            if (rental)
                s.text("005", vehicle);
            if (is_yes(r.is_self_invoice))
                s.flag("006");
            s.date("007", r.document_date);
            s.date("008", r.registered_on);
            s.text("009", r.document_number.view());
            TRY(s.taxable("010", r.taxable, over));
            TRY(s.amount("011", r.vat));
            if (over)
                s.flag("012");
            return ok;
        // Differs from FE in having no private counterpart: apart from summary documents, the VAT
        // number is what is written. The document number is not written either.
        case Quadro::FR:
            if (is_yes(r.is_summary_document))
                s.flag("002");
            else
                s.text("001", r.vat_number.view());
            s.date("003", r.document_date);
            s.date("004", r.registered_on);
            if (is_yes(r.vat_not_shown))
                s.flag("005");
            if (is_yes(r.is_reverse_charge))
                s.flag("006");
            if (is_yes(r.is_self_invoice))
                s.flag("007");
            TRY(s.taxable("008", r.taxable, over));
            TRY(s.amount("009", r.vat));
            if (over)
                s.flag("010");
            return ok;
        // Has no summary case: the private mark alone chooses between the tax code in 002 and the
        // VAT number in 001.
        case Quadro::NE:
            if (is_yes(r.is_private))
                s.text("002", r.tax_code.view());
            else
                s.text("001", r.vat_number.view());
            s.date("003", r.document_date);
            s.date("004", r.registered_on);
            s.text("005", r.document_number.view());
            TRY(s.taxable("006", r.taxable, over));
            TRY(s.amount("007", r.vat));
            if (over)
                s.flag("008");
            return ok;
        // The counterpart is named by VAT number alone, with no test for a private person or a
        // summary document.
        case Quadro::NR:
            s.text("001", r.vat_number.view());
            s.date("002", r.document_date);
            s.date("003", r.registered_on);
            TRY(s.taxable("004", r.taxable, over));
            TRY(s.amount("005", r.vat));
            if (over)
                s.flag("006");
            return ok;
        // Writes neither a document date nor the VAT amount. The vehicle letter sits between the
        // taxable amount and its mark, so the flag waits until after it.
        case Quadro::DF:
            s.text("001", r.tax_code.view());
            s.date("002", r.registered_on);
            TRY(s.taxable("003", r.taxable, over));
            if (rental)
                s.text("004", vehicle);
            if (over)
                s.flag("005");
            return ok;
        // The counterpart takes columns 001 to 010 through non_resident, so the columns of the
        // operation itself begin at 011.
        case Quadro::FN:
            non_resident(s, r, r.foreign_state.view());
            s.date("011", r.document_date);
            s.date("012", r.registered_on);
            s.text("013", r.document_number.view());
            if (rental)
                s.text("014", vehicle);
            TRY(s.taxable("015", r.taxable, over));
            TRY(s.amount("016", r.vat));
            if (over)
                s.flag("017");
            return ok;
        // Laid out as FN as far as column 010, but 011 is kept for the VAT number, which moves the
        // dates and the document number one column on. There is no vehicle here, so the amounts
        // fall again on 015 and 016.
        case Quadro::SE:
            non_resident(s, r, r.foreign_state.view());
            // The third kind of communication also names the provider by its VAT number.
            if (r.communication_kind.get() == 3)
                s.text("011", r.vat_number.view());
            s.date("012", r.document_date);
            s.date("013", r.registered_on);
            s.text("014", r.document_number.view());
            TRY(s.taxable("015", r.taxable, over));
            TRY(s.amount("016", r.vat));
            if (over)
                s.flag("017");
            return ok;
        // Doesn't go through non_resident, as its columns differ: the town is 006, the foreign
        // state 007 and the address 008, and no company name is written.
        case Quadro::TU:
            s.text("001", r.surname.view());
            s.text("002", r.first_name.view());
            s.date("003", r.birth_date);
            s.text("004", r.birthplace.view());
            s.text("005", r.birth_province.view());
            s.text("006", r.seat_town.view());
            s.country("007", r.foreign_state.view());
            s.text("008", r.seat_address.view());
            s.date("009", r.document_date);
            s.date("010", r.registered_on);
            s.text("011", r.document_number.view());
            TRY(s.taxable("012", r.taxable, over));
            TRY(s.amount("013", r.vat));
            if (over)
                s.flag("014");
            return ok;
        // FA, SA and BL are groups and not single operations; their slots come from the functions
        // below, so nothing is added here.
        default: return ok;
    }
}

// Writes one group on one row. The identification follows the order summary, then VAT number, then
// tax code: the tax code is used only where the VAT number is blank.
ErrorCode fa_slots(const FAGroup& g, Slots& s) {
    if (g.summary == YesNo::Yes)
        s.flag("003");
    else if (g.vat_number.is_blank())
        s.text("002", g.tax_code.view());
    else
        s.text("001", g.vat_number.view());
    if (g.active > 0)
        s.count("004", g.active);
    if (g.passive > 0)
        s.count("005", g.passive);
    if (g.rental == YesNo::Yes)
        s.text("006", vehicle_letter(g.vehicle));
    // The first five columns go with the active operations and the last five with the passive
    // ones, in the same order as the group's amounts. A group with 3 active and no passive
    // operations writes 004 and 007 to 011, and leaves out 005 and 012 to 016.
    static constexpr std::array<std::string_view, 10> columns = {"007", "008", "009", "010", "011",
                                                                 "012", "013", "014", "015", "016"};
    for (std::size_t n = 0; n < columns.size(); ++n)
        if ((n < 5 ? g.active : g.passive) > 0)
            TRY(s.amount(columns[n], g.amounts[n]));
    return ok;
}

// The count and the total are written without a test for zero, unlike the counts in fa_slots. Only
// the vehicle letter depends on the group.
ErrorCode sa_slots(const SAGroup& g, Slots& s) {
    s.text("001", g.key.view());
    s.count("002", g.count);
    TRY(s.amount("003", g.total));
    if (g.rental == YesNo::Yes)
        s.text("004", vehicle_letter(g.vehicle));
    return ok;
}

// Spreads one group over rows 1 to 8, so it needs a module to itself. Rows 1 and 2 identify the
// party and the kind, and the rest hold eleven amounts: 0 and 1 on row 3, 2 and 3 on row 4, 4 and
// 5 on row 5, 6 and 7 on row 6, 8 alone on row 7, 9 and 10 on row 8. Black list groups write them
// all, non-resident ones rows 3 and 6, services row 6 only.
ErrorCode bl_slots(const BLGroup& g, Slots& s) {
    const bool black_list = g.kind == BLGroup::Kind::BlackList;
    // Moves to `row` and writes two consecutive amounts there, the first at index `first`. The row
    // stays changed afterwards, so code that follows has to set its own.
    const auto pair = [&](int row, std::size_t first) -> ErrorCode {
        s.row(row);
        TRY(s.amount("001", g.amounts[first]));
        return s.amount("002", g.amounts[first + 1]);
    };
    s.row(1);
    non_resident(s, g, g.birth_state.view());
    s.row(2);
    s.text("001", g.vat_number.view());
    // One flag states the kind: 002 for the black list, 003 for non-residents, 004 for services.
    s.flag(black_list ? "002" : g.kind == BLGroup::Kind::Services ? "004" : "003");
    if (g.kind != BLGroup::Kind::Services)
        TRY(pair(3, 0));
    if (black_list) {
        TRY(pair(4, 2));
        TRY(pair(5, 4));
    }
    TRY(pair(6, 6));
    if (black_list) {
        s.row(7);
        TRY(s.amount("001", g.amounts[8]));
        TRY(pair(8, 9));
    }
    return ok;
}

/// Row and module of the i-th entry (from 0) of a quadro of `lines` lines.
int row_in_module(std::size_t i, int lines) { return static_cast<int>(i % static_cast<std::size_t>(lines)) + 1; }

// Gives the half-open range of entries that fall in a module, counted from 1. With 7 entries on 3
// lines, module 1 gives 0 to 3, module 3 gives 6 to 7 and module 4 gives 7 to 7, which is empty.
// Both ends are held to the list's size because the modules are as many as the longest quadro
// needs, and the shorter lists run out earlier.
template <class Items>
std::pair<std::size_t, std::size_t> module_range(const Items& items, int module, int lines) {
    const std::size_t first = std::min(items.size(), static_cast<std::size_t>((module - 1) * lines));
    const std::size_t last = std::min(items.size(), first + static_cast<std::size_t>(lines));
    return {first, last};
}

// Rounds up: 7 entries on 3 lines make (7 + 2) / 3 = 3 modules, and no entries make 0. `lines`
// must be above zero, as it is the divisor.
int modules_for(std::size_t count, int lines) {
    return static_cast<int>((count + static_cast<std::size_t>(lines) - 1) / static_cast<std::size_t>(lines));
}

// Carries the state that the steps share. `file_` is both the result and the working store: the
// counts, the quadri and the modules set by build are read back by the steps that follow it.
class FileBuilder {
public:
    FileBuilder(const RelevantOperationLists& lists, const RelevantOperationsFileInput& input,
                RelevantOperationsFile& file, TelematicFault& fault)
        : lists_(lists), input_(input), file_(file), fault_(fault),
          aggregated_(input.form.forc.get() == to_underlying(CommunicationFormat::Aggregated)) {}

    ErrorCode build();

private:
    /// The analytic lists that the file writes: in the aggregated format only TU.
    bool writes(Quadro quadro) const {
        // TU is written in either format, so it is settled before the comparison below.
        if (quadro == Quadro::TU)
            return true;
        // A quadro is written when its nature matches the format: FA with the aggregated one, FE
        // with the analytic one.
        const bool aggregate = quadro == Quadro::FA || quadro == Quadro::SA || quadro == Quadro::BL;
        return aggregate == aggregated_;
    }
    std::size_t entries(Quadro quadro) const;
    std::string detail_head(char letter, int module) const;
    ErrorCode fill(std::span<const TelematicColumn> columns, const TelematicValues& values, std::string_view name);
    ErrorCode record_a();
    ErrorCode record_b();
    ErrorCode first_pass();
    ErrorCode second_pass();
    ErrorCode record_e();
    ErrorCode record_z();

    const RelevantOperationLists& lists_;
    const RelevantOperationsFileInput& input_;
    RelevantOperationsFile& file_;
    TelematicFault& fault_;
    // Fixed at construction from the form. Any format value other than Aggregated counts as
    // analytic.
    bool aggregated_;
};

// Gives 0 for a quadro that the format leaves out, even if its list has entries. The counts, the
// quadri string and the number of modules all rest on this one answer and so agree with each
// other.
std::size_t FileBuilder::entries(Quadro quadro) const {
    if (!writes(quadro))
        return 0;
    switch (quadro) {
        case Quadro::FA: return lists_.fa.size();
        case Quadro::SA: return lists_.sa.size();
        case Quadro::BL: return lists_.bl.size();
        default: return lists_.list(quadro).size();
    }
}

// Makes the opening text shared by the C, D and E records. The tax code starts at 1, the module
// number takes the eight positions from 17 and the producer starts at 73, the same places as the
// matching columns of record B.
std::string FileBuilder::detail_head(char letter, int module) const {
    std::string head(detail_head_length, ' ');
    head[0] = letter;
    const std::string_view tax_code = input_.company.tax_code.view();
    std::ranges::copy(tax_code, head.begin() + 1);
    (void)put_zero_padded_int(std::span(head).subspan(17, 8), module);
    const std::string& producer = input_.producer_tax_code;
    // Cut to eleven characters, the width of the producer column in record B, so a longer code
    // can't run on into the rest of the head.
    std::ranges::copy(std::string_view(producer).substr(0, 11), head.begin() + 73);
    return head;
}

// Adds the record only after it has been filled without error. `name` and `fault_` go along to the
// filling, so that the caller can tell the user which value did not fit.
ErrorCode FileBuilder::fill(std::span<const TelematicColumn> columns, const TelematicValues& values,
                            std::string_view name) {
    std::string record;
    TRY(fill_telematic_record(columns, values, name, record, fault_));
    file_.records.push_back(std::move(record));
    return ok;
}

// The sender is the intermediary when the form names one in `cfin`, with kind "10", and otherwise
// the company itself, with kind "01".
ErrorCode FileBuilder::record_a() {
    const RelevantOperationsSelectionForm& form = input_.form;
    TelematicValues values;
    const bool intermediary = !form.cfin.is_blank();
    values.set_text("sender_kind", intermediary ? "10" : "01");
    values.set_text("sender", intermediary ? form.cfin.view() : input_.company.tax_code.view());
    // One sending of several is numbered; a single one is not.
    if (form.tinv.get() >= 2 && form.ninv.get() >= 1) {
        // With `ninv` 2 and `tinv` 3 this is sending 2 of 3. When `tinv` is 1 neither value is
        // set.
        values.set_number("sending", form.ninv.get());
        values.set_number("sendings", form.tinv.get());
    }
    return fill(columns_a, values, "A");
}

// Has to run after build has completed quadri_present, which it copies into the record.
ErrorCode FileBuilder::record_b() {
    const RelevantOperationsSelectionForm& form = input_.form;
    const TBUTRecord& company = input_.company;
    TelematicValues values;
    values.set_text("company_tax_code", company.tax_code.view());
    values.set_text("producer", input_.producer_tax_code);
    const std::int16_t sending = form.tipo.get();
    // Type 2 gives "010", type 3 gives "001" and any other value "100". Only types 2 and 3 carry
    // the two protocols, and file_refusal has already turned away a blank one for them.
    values.set_text("kind", sending == 2 ? "010" : sending == 3 ? "001" : "100");
    if (sending == 2 || sending == 3) {
        values.set_text("telematic_protocol", form.prte.trimmed());
        values.set_text("document_protocol", form.prdo.trimmed());
    }
    values.set_text("format", aggregated_ ? "10" : "01");
    values.set_text("quadri", file_.quadri_present);
    values.set_text("vat_number", company.vat_number.view());
    values.set_text("activity", company.activity_codes[0].view());
    values.set_text("telephone", company.telephone.view());
    values.set_text("fax", company.fax.view());
    values.set_text("email", company.email.view());
    // Either the personal data or the denomination is set, never both. The subject further down
    // follows the same rule with its own marker.
    if (is_yes(company.is_natural_person)) {
        values.set_text("surname", company.surname.view());
        values.set_text("first_name", company.first_name.view());
        values.set_text("sex", company.sex.get() == Sex::Female ? "F" : "M");
        values.set_date("birth_date", company.birth_date);
        values.set_text("birthplace", company.birthplace.view());
        values.set_text("birth_province", company.birth_province.view());
    } else {
        values.set_text("denomination", company.name.view());
    }
    values.set_number("year", form.anno.get());
    // The subject is optional: with a null pointer none of its columns is set.
    if (const CommunicationSubject* subject = input_.subject) {
        values.set_text("subject_tax_code", subject->stcf.view());
        values.set_number("subject_office", subject->stcc.get());
        values.set_date("subject_start", subject->stdi);
        values.set_date("subject_end", subject->stdf);
        if (subject->stpf.get() == natural_person_subject) {
            values.set_text("subject_surname", subject->stco.view());
            values.set_text("subject_first_name", subject->stno.view());
            values.set_text("subject_sex", subject->stse.get() == female_subject ? "F" : "M");
            values.set_date("subject_birth_date", subject->stdn);
            values.set_text("subject_birthplace", subject->stln.view());
            values.set_text("subject_birth_province", subject->stpn.view());
        } else {
            values.set_text("subject_denomination", subject->stde.view());
        }
    }
    values.set_text("intermediary", form.cfin.view());
    values.set_text("caf", form.caaf.trimmed());
    // Without an intermediary the commitment is "0" and has no date. With one it is "1" when
    // `impe` is 1 and "2" for any other value, and the date is set.
    if (form.cfin.is_blank()) {
        values.set_text("commitment", "0");
    } else {
        values.set_text("commitment", form.impe.get() == 1 ? "1" : "2");
        values.set_date("commitment_date", form.dimp);
    }
    return fill(columns_b, values, "B");
}

// Writes the C records, module by module. FA, SA and BL entries of a module share one set of slots
// and so are packed together.
ErrorCode FileBuilder::first_pass() {
    for (int module = 1; module <= file_.modules; ++module) {
        // Starts empty for each module, because the head made below carries the module number and
        // can't serve slots of another one.
        NSPSlots slots;
        const auto [fa_first, fa_last] = module_range(lists_.fa, module, lines_per_module(Quadro::FA));
        for (std::size_t i = fa_first; i < fa_last; ++i) {
            Slots s(slots, "FA", row_in_module(i, lines_per_module(Quadro::FA)));
            TRY(fa_slots(lists_.fa[i], s));
        }
        const auto [sa_first, sa_last] = module_range(lists_.sa, module, lines_per_module(Quadro::SA));
        for (std::size_t i = sa_first; i < sa_last; ++i) {
            Slots s(slots, "SA", row_in_module(i, lines_per_module(Quadro::SA)));
            TRY(sa_slots(lists_.sa[i], s));
        }
        // Group i, counted from 0, goes in module i + 1. The last group is sure to be reached only
        // if lines_per_module gives 1 for BL, since build derives the number of modules from it.
        if (static_cast<std::size_t>(module) <= lists_.bl.size()) {
            Slots s(slots, "BL", 1);
            TRY(bl_slots(lists_.bl[static_cast<std::size_t>(module - 1)], s));
        }
        for (std::string& record : nsp_slot_records(slots, detail_head('C', module), slots_per_record)) {
            file_.records.push_back(std::move(record));
            // Counts records and not modules, as the slots of one module may need several records,
            // all with the same head.
            ++file_.c_records;
        }
    }
    return ok;
}

// Writes the D records in the same way, from the lists of single operations. It starts again from
// module 1, so a C and a D record may bear the same module number.
ErrorCode FileBuilder::second_pass() {
    // The order in which the slots of a module are added. FA, SA and BL are absent because
    // first_pass writes them.
    static constexpr Quadro order[] = {Quadro::FE, Quadro::FR, Quadro::NE, Quadro::NR,
                                       Quadro::DF, Quadro::FN, Quadro::SE, Quadro::TU};
    for (int module = 1; module <= file_.modules; ++module) {
        NSPSlots slots;
        for (const Quadro quadro : order) {
            if (!writes(quadro))
                continue;
            const std::vector<ListedOperation>& list = lists_.list(quadro);
            const int lines = lines_per_module(quadro);
            const auto [first, last] = module_range(list, module, lines);
            for (std::size_t i = first; i < last; ++i) {
                Slots s(slots, quadro_letters(quadro), row_in_module(i, lines));
                // A list entry only refers to an operation; record_of finds the operation itself.
                TRY(detail_slots(quadro, lists_.record_of(list[i]), s));
            }
        }
        for (std::string& record : nsp_slot_records(slots, detail_head('D', module), slots_per_record)) {
            file_.records.push_back(std::move(record));
            ++file_.d_records;
        }
    }
    return ok;
}

// Writes the totals from the counts that build prepared. A count of zero gets no slot.
ErrorCode FileBuilder::record_e() {
    NSPSlots slots;
    for (std::size_t n = 0; n < file_.counts.size(); ++n) {
        if (file_.counts[n] <= 0)
            continue;
        // Rows of TA: FA, SA, the three kinds of BL, FE and FR with their summaries apart, then one a quadro.
        static constexpr std::array<std::pair<int, std::string_view>, 15> places = {{{1, "001"},
                                                                                     {2, "001"},
                                                                                     {3, "001"},
                                                                                     {3, "002"},
                                                                                     {3, "003"},
                                                                                     {4, "001"},
                                                                                     {4, "002"},
                                                                                     {5, "001"},
                                                                                     {5, "002"},
                                                                                     {6, "001"},
                                                                                     {7, "001"},
                                                                                     {8, "001"},
                                                                                     {9, "001"},
                                                                                     {10, "001"},
                                                                                     {11, "001"}}};
        // The same index reads both tables: FESummary is 6, and places[6] is row 4, column "002".
        add_nsp_int_slot(slots, "TA", places[n].first, places[n].second, file_.counts[n]);
    }
    std::vector<std::string> records = nsp_slot_records(slots, detail_head('E', 1), slots_per_record);
    if (records.empty()) {
        // With nothing to count the totals record is still there, all its slots blank.
        const NSPSlot blank = [] {
            NSPSlot slot;
            slot.bytes.fill(' ');
            return slot;
        }();
        records = nsp_slot_records(std::span(&blank, 1), detail_head('E', 1), slots_per_record);
    }
    // One record is enough: there are at most fifteen counts, against 75 slots to a record.
    file_.records.push_back(records.front());
    return ok;
}

// Has to be the last step, since the C and D totals are complete only after both passes. The B and
// E counts are fixed at 1 because build writes each of those records once.
ErrorCode FileBuilder::record_z() {
    TelematicValues values;
    values.set_number("b_records", 1);
    values.set_number("c_records", file_.c_records);
    values.set_number("d_records", file_.d_records);
    values.set_number("e_records", 1);
    return fill(columns_z, values, "Z");
}

ErrorCode FileBuilder::build() {
    // Clears whatever the caller's object held, since the steps below append records and add to
    // the running counts.
    file_ = RelevantOperationsFile{};
    RelevantOperationsCounts& counts = file_.counts;
    counts[FA] = static_cast<std::int32_t>(entries(Quadro::FA));
    counts[SA] = static_cast<std::int32_t>(entries(Quadro::SA));
    if (writes(Quadro::BL)) {
        counts[BlackList] = lists_.bl_groups(BLGroup::Kind::BlackList);
        counts[NonResident] = lists_.bl_groups(BLGroup::Kind::NonResident);
        counts[Services] = lists_.bl_groups(BLGroup::Kind::Services);
    }
    const auto summaries = [&](Quadro quadro) {
        return static_cast<std::int32_t>(std::ranges::count_if(lists_.list(quadro), [&](const ListedOperation& listed) {
            return is_yes(lists_.record_of(listed).is_summary_document);
        }));
    };
    // One test serves both FE and FR, as the two are written in the same format.
    if (writes(Quadro::FE)) {
        counts[FESummary] = summaries(Quadro::FE);
        // The summaries must be counted first, as they are taken away here: 10 entries with 3
        // summaries give FE 7 and FESummary 3.
        counts[FE] = static_cast<std::int32_t>(entries(Quadro::FE)) - counts[FESummary];
        counts[FRSummary] = summaries(Quadro::FR);
        counts[FR] = static_cast<std::int32_t>(entries(Quadro::FR)) - counts[FRSummary];
    }
    counts[NE] = static_cast<std::int32_t>(entries(Quadro::NE));
    counts[NR] = static_cast<std::int32_t>(entries(Quadro::NR));
    counts[DF] = static_cast<std::int32_t>(entries(Quadro::DF));
    counts[FN] = static_cast<std::int32_t>(entries(Quadro::FN));
    counts[SE] = static_cast<std::int32_t>(entries(Quadro::SE));
    counts[TU] = static_cast<std::int32_t>(entries(Quadro::TU));

    static constexpr Quadro frontispiece_order[] = {Quadro::FA, Quadro::SA, Quadro::BL, Quadro::FE,
                                                    Quadro::FR, Quadro::NE, Quadro::NR, Quadro::DF,
                                                    Quadro::FN, Quadro::SE, Quadro::TU};
    for (const Quadro quadro : frontispiece_order) {
        const std::size_t n = entries(quadro);
        // The position in the string tells the quadro, so the order above matters. With entries in
        // FE and NE alone it reads "00010100000".
        file_.quadri_present += n > 0 ? '1' : '0';
        // All quadri share the same modules, so the number needed is that of the longest one and
        // not the sum.
        file_.modules = std::max(file_.modules, modules_for(n, lines_per_module(quadro)));
    }
    // The order of these calls is the order of the records in the file.
    TRY(record_a());
    TRY(record_b());
    TRY(first_pass());
    TRY(second_pass());
    TRY(record_e());
    return record_z();
}

} // namespace

// The builder holds references to all four arguments and lives only for this call. After a failure
// `file` may hold the records made so far, so the caller must check the result before using it.
ErrorCode build_relevant_operations_file(const RelevantOperationLists& lists, const RelevantOperationsFileInput& input,
                                         RelevantOperationsFile& file, TelematicFault& fault) {
    return FileBuilder(lists, input, file, fault).build();
}
