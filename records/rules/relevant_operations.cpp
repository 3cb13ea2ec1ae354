/*
 * Builds one record per operation from a document and its party, then arranges the records in a
 * list per quadro and, for the aggregated format, in groups with totals.
 * arrange_relevant_operations takes over the records and runs three steps in a fixed order:
 * classify, sort, add up. Lists hold a key and an index into the shared record vector, so that
 * vector must not be reordered while they are in use. Grouping compares neighbours only and
 * therefore depends on the sort. The first failed addition ends the run with its error.
 */
#include "records/rules/relevant_operations.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr YesNo yes_if(bool condition) { return condition ? YesNo::Yes : YesNo::No; }

template <std::size_t To, std::size_t From>
Text<To> cut(const Text<From>& text) {
    return Text<To>(text.view().substr(0, std::min(To, From)));
}

ErrorCode add(Amount& total, const Amount& amount) { return DNAdd(ScaleRule::Larger, Rounding::Cut, amount, total); }

/// An operation counts for the analytic lists once its taxable or its VAT reaches one unit.
bool is_significant(const DBILRecord& record) {
    static const Amount one = [] {
        Amount unit;
        (void)DNFromLong(2, 1, unit);
        return unit;
    }();
    // Signs are dropped so that a negative note is measured like a positive one. Either figure is
    // enough, so an operation with no VAT can still count by its taxable.
    const auto absolute = [](const Amount& amount) { return DNSign(amount) < 0 ? -amount : amount; };
    return absolute(record.taxable) >= one || absolute(record.vat) >= one;
}

bool is_negative_note(const DBILRecord& record) {
    // The VAT decides the sign and the taxable steps in only when the VAT is zero: a taxable of
    // -100 without VAT is a negative note.
    const int sign = DNSign(record.vat) != 0 ? DNSign(record.vat) : DNSign(record.taxable);
    return sign < 0;
}

// The key sets both the order of a list and which records fall into one group. Sales and purchase
// keys fall back on the party code, but DF takes the tax code as it is, so its key can be blank.
Text<16> key_of(Quadro quadro, const DBILRecord& record) {
    switch (quadro) {
        case Quadro::FE:
        case Quadro::NE: return dbil_sales_key(record);
        case Quadro::FR:
        case Quadro::NR: return dbil_purchase_key(record);
        case Quadro::DF: return record.tax_code;
        default: return cut<16>(record.party);
    }
}

std::optional<Quadro> quadro_of(OperationSection section) {
    // Sections are numbered from 1 and quadri from 0, so section 1 is the first quadro. A section
    // outside 1 to 9 has no quadro, and classify leaves its record out of the lists.
    const int value = static_cast<int>(section);
    if (value < 1 || value > 9)
        return std::nullopt;
    return static_cast<Quadro>(value - 1);
}

class Arrangement {
public:
    Arrangement(std::uint32_t quadri, CommunicationFormat format, RelevantOperationLists& lists)
        : quadri_(quadri), aggregated_(format == CommunicationFormat::Aggregated), lists_(lists) {}

    void classify(std::size_t index);
    void sort();
    ErrorCode add_up();

private:
    bool selected(Quadro quadro) const { return (quadri_ & quadro_bit(quadro)) != 0; }
    void take(Quadro quadro, std::size_t index) { take(lists_.lists[static_cast<std::size_t>(quadro)], quadro, index); }
    void take(std::vector<ListedOperation>& list, Quadro quadro, std::size_t index) {
        list.push_back({key_of(quadro, lists_.records[index]), index});
    }
    void sort(std::vector<ListedOperation>& list);
    ErrorCode add_up_fa();
    ErrorCode add_up_sa();
    ErrorCode add_up_bl(Quadro source, BLGroup::Kind kind);

    std::uint32_t quadri_;
    bool aggregated_;
    // A reference to the caller's lists, which must outlive this object; results are written
    // straight into them.
    RelevantOperationLists& lists_;
    // The invoices and notes that the FA groups are made from. They are kept apart from the
    // published lists because those leave out small operations and these do not.
    std::vector<ListedOperation> fa_source_;
};

void Arrangement::classify(std::size_t index) {
    const DBILRecord& record = lists_.records[index];
    const std::optional<Quadro> quadro = quadro_of(record.section.get());
    if (!quadro)
        return;
    switch (*quadro) {
        case Quadro::FE:
        case Quadro::FR:
        case Quadro::NE:
        case Quadro::NR:
            // The one-unit threshold holds for the analytic list alone. A record can go into both
            // this list and the FA source, or into the second only.
            if (selected(*quadro) && is_significant(record))
                take(*quadro, index);
            if (selected(Quadro::FA))
                take(fa_source_, *quadro, index);
            break;
        case Quadro::DF:
            // The SA groups are added up from the DF list, so choosing SA in the aggregated format
            // fills DF even when DF itself was not chosen.
            if (selected(Quadro::DF) || (aggregated_ && selected(Quadro::SA)))
                take(Quadro::DF, index);
            break;
        case Quadro::FN:
        case Quadro::SE:
            // As with DF and SA: the BL groups also draw on these two lists, so they are filled
            // when BL is chosen in the aggregated format.
            if (selected(*quadro) || (aggregated_ && selected(Quadro::BL)))
                take(*quadro, index);
            break;
        default:
            if (selected(*quadro))
                take(*quadro, index);
            break;
    }
}

void Arrangement::sort(std::vector<ListedOperation>& list) {
    // Equal keys follow the registration date and then the number, so that the same records give the same file. Both
    // are copied beside the key: among tens of thousands of records the sort then compares what lies together instead
    // of reaching into the records at random.
    struct Sorted {
        Text<16> key;
        int registered_on;
        std::int32_t number;
        std::size_t record;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(list.size());
    for (const ListedOperation& listed : list) {
        const DBILRecord& record = lists_.records[listed.record];
        sorted.push_back({listed.key, record.registered_on.value(), record.head.number.get(), listed.record});
    }
    std::ranges::sort(sorted, [](const Sorted& a, const Sorted& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.registered_on != b.registered_on)
            return a.registered_on < b.registered_on;
        if (a.number != b.number)
            return a.number < b.number;
        // The index is unique, so no two entries compare equal. The sort is not a stable one, and
        // without this last test records alike in the other three could change places.
        return a.record < b.record;
    });
    for (std::size_t n = 0; n < sorted.size(); ++n)
        list[n] = {sorted[n].key, sorted[n].record};
}

// Must run between classify and add_up: group_by_key opens a new group whenever the key changes,
// so an unsorted list would split one party into several groups.
void Arrangement::sort() {
    for (std::vector<ListedOperation>& list : lists_.lists)
        sort(list);
    sort(fa_source_);
}

ErrorCode Arrangement::add_up() {
    if (!aggregated_)
        return ok;
    TRY(add_up_fa());
    TRY(add_up_sa());
    // The three calls append to the same bl vector, so black list groups come first, then
    // non-residents, then services. A list that was not filled adds no groups.
    TRY(add_up_bl(Quadro::BL, BLGroup::Kind::BlackList));
    TRY(add_up_bl(Quadro::FN, BLGroup::Kind::NonResident));
    return add_up_bl(Quadro::SE, BLGroup::Kind::Services);
}

/// Walks a sorted list and calls `start` at each new key and `add` for each record; a group with a blank key is not
/// kept. Answers the number of records left out that way.
template <class Group, class Start, class Add>
ErrorOr<std::int32_t> group_by_key(const std::vector<ListedOperation>& list, const std::vector<DBILRecord>& records,
                                   std::vector<Group>& groups, Start start, Add add) {
    std::int32_t left_out = 0;
    std::optional<Group> group;
    // A finished group is kept here, both when the key changes and once after the loop for the
    // last one. The blank key forms a group like the others, but it is dropped at this point.
    const auto close = [&] {
        if (group && !group->key.is_blank())
            groups.push_back(*group);
    };
    for (const ListedOperation& listed : list) {
        const DBILRecord& record = records[listed.record];
        if (!group || group->key != listed.key) {
            close();
            group.emplace();
            group->key = listed.key;
            // The descriptive fields come from the first record of the group, which after the sort
            // is the one registered earliest.
            start(*group, record);
        }
        // A record with a blank key is counted but not added, so its amounts reach no total.
        if (listed.key.is_blank()) {
            ++left_out;
            continue;
        }
        // A failed addition leaves at once, and the group being filled is not kept.
        TRY(add(*group, record));
    }
    close();
    return left_out;
}

ErrorCode Arrangement::add_up_fa() {
    const auto start = [](FAGroup& group, const DBILRecord& record) {
        group.tax_code = record.tax_code;
        group.vat_number = record.vat_number;
        group.summary = record.is_summary_document.get();
        group.rental = record.is_rental.get();
        group.vehicle = static_cast<std::int16_t>(record.vehicle_kind.get());
        group.party = record.party;
    };
    const auto add_to = [](FAGroup& group, const DBILRecord& record) -> ErrorCode {
        // Columns 0 to 2 are issued invoices (taxable, VAT, taxable with VAT not shown) and 3 to 4
        // notes on the active side; 5 to 7 and 8 to 9 repeat this for the passive side.
        std::array<Amount, 10>& a = group.amounts;
        const bool not_shown = record.vat_not_shown.get() == YesNo::Yes;
        Amount taxable = record.taxable;
        Amount vat = record.vat;
        // An invoice whose VAT is not shown adds its taxable alone, to a column of its own.
        const auto invoice = [&](std::size_t first) -> ErrorCode {
            if (not_shown)
                return add(a[first + 2], taxable);
            TRY(add(a[first], taxable));
            return add(a[first + 1], vat);
        };
        switch (record.section.get()) {
            case OperationSection::IssuedInvoices: ++group.active; return invoice(0);
            case OperationSection::ReceivedInvoices: ++group.passive; return invoice(5);
            case OperationSection::IssuedNotes:
            case OperationSection::ReceivedNotes: {
                // A negative note changes side: an issued one lowers what was bought, a received one what was sold.
                const bool issued = record.section.get() == OperationSection::IssuedNotes;
                const bool negative = is_negative_note(record);
                if (negative) {
                    taxable = -taxable;
                    vat = -vat;
                }
                // An issued note of -100 with VAT of -22 is turned to 100 and 22 and, as issued
                // and negative are both true, goes to the passive columns 8 and 9. A positive
                // issued note stays active, in 3 and 4.
                const bool active = issued != negative;
                ++(active ? group.active : group.passive);
                const std::size_t first = active ? 3 : 8;
                TRY(add(a[first], taxable));
                return add(a[first + 1], vat);
            }
            default: return ok;
        }
    };
    // Only the error is passed on; the number of records left out is dropped here, while add_up_sa
    // keeps it.
    return group_by_key(fa_source_, lists_.records, lists_.fa, start, add_to).error();
}

ErrorCode Arrangement::add_up_sa() {
    const auto start = [](SAGroup& group, const DBILRecord& record) {
        group.rental = record.is_rental.get();
        group.vehicle = static_cast<std::int16_t>(record.vehicle_kind.get());
        group.party = record.party;
    };
    const auto add_to = [](SAGroup& group, const DBILRecord& record) {
        ++group.count;
        // The total takes the taxable alone; the VAT of these records is not added.
        return add(group.total, record.taxable);
    };
    // The DF key is the tax code, so the records left out for a blank key are exactly those
    // without one.
    lists_.without_tax_code =
        TRY_VALUE(group_by_key(lists_.list(Quadro::DF), lists_.records, lists_.sa, start, add_to));
    return ok;
}

ErrorCode Arrangement::add_up_bl(Quadro source, BLGroup::Kind kind) {
    const auto start = [kind](BLGroup& group, const DBILRecord& record) {
        group.kind = kind;
        group.surname = record.surname;
        group.first_name = record.first_name;
        group.birth_date = record.birth_date;
        group.birthplace = record.birthplace;
        group.birth_province = record.birth_province;
        group.birth_state = record.foreign_state;
        group.company_name = record.company_name;
        group.seat_town = record.seat_town;
        group.seat_state = record.seat_state;
        group.seat_address = record.seat_address;
        group.vat_number = record.vat_number;
        group.party = record.party;
    };
    const auto add_to = [kind](BLGroup& group, const DBILRecord& record) -> ErrorCode {
        // For the black list, columns 0 to 5 are the active side: taxable and VAT, then the
        // taxable of unlisted goods and of unlisted services, then notes. Columns 6 to 10 are the
        // passive side: taxable and VAT, unlisted taxable, notes.
        std::array<Amount, 11>& a = group.amounts;
        const bool active = record.side.get() == OperationSide::Active;
        const auto both = [&](std::size_t first) -> ErrorCode {
            TRY(add(a[first], record.taxable));
            return add(a[first + 1], record.vat);
        };
        // Services use the passive pair 6 and 7 whatever side the record has; non-residents use 0
        // and 1 or 6 and 7 by side.
        if (kind == BLGroup::Kind::Services)
            return both(6);
        if (kind == BLGroup::Kind::NonResident)
            return both(active ? 0 : 6);
        // Notes are tested before the list reference, so a note that is also unlisted goes to the
        // note columns with its VAT, not to the unlisted one.
        const bool note = record.is_variation_note.get() == YesNo::Yes;
        const bool not_listed = record.vat_list_reference.get() == VatListKind::NotListed;
        if (active) {
            if (note)
                return both(4);
            if (not_listed)
                return add(a[record.is_service.get() == YesNo::Yes ? 3 : 2], record.taxable);
            return both(0);
        }
        if (note)
            return both(9);
        if (not_listed)
            return add(a[8], record.taxable);
        return both(6);
    };
    return group_by_key(lists_.list(source), lists_.records, lists_.bl, start, add_to).error();
}

} // namespace

OperationSection relevant_operation_section(const DBCFRecord& party, const RelevantOperationSource& source) {
    // The party's own setting comes before the document: 2 to 6 fix the section whatever was
    // registered. With 0 or 1 the document decides, and any other value counts as an issued
    // invoice without looking at the receipt.
    switch (party.operations_section.get()) {
        case 2: return OperationSection::NonResidents;
        case 3:
        case 5: return OperationSection::ServicesFromAbroad;
        case 4: return OperationSection::BlackList;
        case 6: return OperationSection::Tourism;
        case 0:
        case 1: break;
        default: return OperationSection::IssuedInvoices;
    }
    // A receipt outranks the causal type, so even a credit note flagged as a receipt goes here.
    if (source.receipt)
        return OperationSection::WithoutInvoice;
    switch (source.causal_type) {
        case CausalType::SupplierInvoice: return OperationSection::ReceivedInvoices;
        case CausalType::SupplierCreditNote: return OperationSection::ReceivedNotes;
        case CausalType::CustomerCreditNote: return OperationSection::IssuedNotes;
        default: return OperationSection::IssuedInvoices;
    }
}

bool is_left_out_of_relevant_operations(const DBCFRecord& party) {
    return party.is_left_out_of_operations.get() == YesNo::Yes;
}

DBILRecord make_relevant_operation(const RelevantOperationsRun& run, const RelevantOperationSource& source,
                                   const DBCFRecord& party, std::optional<VatListKind> rate_reference) {
    DBILRecord record{};
    record.year = run.year;
    record.period = run.period;
    record.communication_kind = run.communication_kind;
    const bool is_private = party.is_private.get() == YesNo::Yes;
    record.is_private = yes_if(is_private);
    const OperationSection section = relevant_operation_section(party, source);
    record.section = section;
    record.is_summary_document = yes_if(source.summary_party);
    // Each causal type is a side of the business and says whether it is a variation note.
    switch (source.causal_type) {
        case CausalType::SupplierInvoice:
            record.side = OperationSide::Passive;
            record.is_variation_note = YesNo::No;
            break;
        // A note takes the side opposite to the invoice it corrects: a supplier's credit note is
        // active, a customer's is passive. The black list and non-resident totals choose their
        // columns by this side.
        case CausalType::SupplierCreditNote:
            record.side = OperationSide::Active;
            record.is_variation_note = YesNo::Yes;
            break;
        case CausalType::CustomerCreditNote:
            record.side = OperationSide::Passive;
            record.is_variation_note = YesNo::Yes;
            break;
        default:
            record.side = OperationSide::Active;
            record.is_variation_note = YesNo::No;
            break;
    }
    record.is_service = source.services;
    record.is_rental = party.is_leasing.get() == YesNo::Yes ? YesNo::Yes : YesNo::No;
    record.vehicle_kind = static_cast<VehicleKind>(party.leasing_kind.get());
    record.is_self_invoice = yes_if(source.self_invoice_causal || source.vat_handling == VatHandling::SelfInvoice);
    record.is_reverse_charge = yes_if(source.vat_handling == VatHandling::ReverseCharge ||
                                      source.vat_handling == VatHandling::PartialReverseCharge);
    // Only one of the two identifiers is filled. A private supplier thus has no VAT number in the
    // record, and dbil_purchase_key falls back on the party code.
    if (is_private)
        record.tax_code = party.tax_code;
    else
        record.vat_number = party.vat_number;
    record.party = party.code;
    // Names and addresses are filled for these four sections alone; records of the other sections
    // identify the party by code and by tax code or VAT number.
    const bool named = section == OperationSection::NonResidents || section == OperationSection::ServicesFromAbroad ||
                       section == OperationSection::BlackList || section == OperationSection::Tourism;
    if (named && !is_private) {
        std::string name(party.name.view());
        // The second part of the name is joined without a separator and limited to 20 characters.
        name += party.name_2.view().substr(0, 20);
        record.company_name = name;
        record.seat_town = party.town;
        record.seat_address = party.address;
        record.seat_state = party.foreign_state;
    } else if (named) {
        record.surname = cut<24>(party.surname);
        record.first_name = cut<20>(party.first_name);
        record.birth_date = party.birth_date;
        record.birthplace = party.birthplace;
        record.birth_province = party.birth_province;
        record.foreign_state = party.foreign_state;
        record.foreign_birth_state = party.foreign_birth_state;
    }
    record.registered_on = source.registered_on;
    record.source_number = source.source_number;
    record.vat_protocol = source.vat_protocol;
    record.document_number = Text<16>(source.document_number.view());
    record.document_date = source.document_date;
    // Without a reference the operation counts as taxable, and the next comparison is false, so
    // its VAT counts as shown.
    record.vat_list_reference = rate_reference.value_or(VatListKind::Taxable);
    record.vat_not_shown = yes_if(rate_reference == VatListKind::VatNotShown);
    // The figure and its copy start out equal.
    record.taxable = record.taxable_copy = source.taxable;
    record.vat = record.vat_copy = source.vat;
    return record;
}

int lines_per_module(Quadro quadro) {
    switch (quadro) {
        case Quadro::FE:
        case Quadro::FR: return 6;
        case Quadro::BL: return 1;
        case Quadro::FN:
        case Quadro::SE:
        case Quadro::TU:
        case Quadro::FA: return 3;
        // The default covers NE, NR, DF and SA.
        default: return 10;
    }
}

std::string_view quadro_letters(Quadro quadro) {
    // The quadro's number is the index, so the letters must stay in the order of the enumeration.
    static constexpr std::array<std::string_view, quadro_count> letters = {"FE", "FR", "NE", "NR", "DF", "FN",
                                                                           "SE", "BL", "TU", "FA", "SA"};
    return letters[static_cast<std::size_t>(quadro)];
}

Text<16> dbil_sales_key(const DBILRecord& record) {
    // A private party is known by its tax code, any other by its VAT number. When the chosen one
    // is blank the party code takes its place, so that such records still group by party instead
    // of being left out.
    const Text<16> key = record.is_private.get() == YesNo::Yes ? record.tax_code : Text<16>(record.vat_number.view());
    return key.is_blank() ? Text<16>(record.party.view()) : key;
}

Text<16> dbil_purchase_key(const DBILRecord& record) {
    // Unlike the sales key, this does not look at whether the party is private and never uses the
    // tax code.
    return record.vat_number.is_blank() ? Text<16>(record.party.view()) : Text<16>(record.vat_number.view());
}

std::int32_t RelevantOperationLists::bl_groups(BLGroup::Kind kind) const {
    // The vector mixes the three kinds, so its size alone does not tell how many groups one of
    // them has.
    return static_cast<std::int32_t>(std::ranges::count(bl, kind, &BLGroup::kind));
}

ErrorCode arrange_relevant_operations(std::vector<DBILRecord> records, std::uint32_t quadri, CommunicationFormat format,
                                      RelevantOperationLists& lists) {
    // Results of an earlier run are cleared first. After a failure the lists already arranged and
    // the groups closed so far stay in place, so the caller must look at the returned code before
    // using them.
    lists = RelevantOperationLists{};
    lists.records = std::move(records);
    Arrangement arrangement(quadri, format, lists);
    // The indexes given out here are the positions that the lists, the sort and the groups use to
    // find each record again.
    for (std::size_t index = 0; index < lists.records.size(); ++index)
        arrangement.classify(index);
    arrangement.sort();
    return arrangement.add_up();
}
