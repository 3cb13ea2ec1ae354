// The lists of the master archives: one walk over the archive that a kind names, in the order of the key chosen,
// with a table that says for each kind what it reads, how it is bounded and which layout and bands it prints.
#include "app/archives/program_helpers.h"
#include "app/fiscal/archive_lists/list_run.h"
#include "app/print/print_front.h"
#include "app/print/print_layout.h"
#include "app/shell/archive_desc.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/ledger/dbpe.h"
#include "records/ledger/dbsk.h"
#include "records/record_filter.h"
#include "records/sales/dbag.h"
#include "records/warehouse/dbcs.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace archive_lists {
namespace {

// The field's text without its padding, or an empty string when the kind has no such field or the
// record's layout does not hold it. Callers may therefore pass a kind's optional code unchecked
// and test only the result.
std::string text_field(const RecordLayout& layout, ByteView record, FourCharCode code) {
    ConstFieldRef field;
    if (code == FourCharCode::None || FVFieldRef(field, ConstRecordDescriptor(layout, record), code).failed())
        return {};
    return std::string(without_padding({reinterpret_cast<const char*>(field.bytes.data()), field.bytes.size()}));
}

std::int32_t number_field(const RecordLayout& layout, ByteView record, FourCharCode code) {
    return value_by_code<Stored<std::int32_t>>(ConstRecordDescriptor(layout, record), code).get();
}

/// The two codes compared over the first `length` characters, blank-padded.
int compare_padded(std::string_view a, std::string_view b, std::size_t length) {
    // Cutting and padding both sides to one length makes a typed "C1" equal to a stored "C1"
    // followed by blanks. The order is that of text, not of numbers: "C10" comes before "C2".
    std::string left(a.substr(0, std::min(a.size(), length))), right(b.substr(0, std::min(b.size(), length)));
    left.resize(length, ' ');
    right.resize(length, ' ');
    return left.compare(right);
}

// Each end is tested on its own: 5 to 0 keeps 5 and everything above it, 0 to 5 everything up to
// 5.
bool within(std::int32_t number, const NumberRange& range) {
    return (range.from == 0 || number >= range.from) && (range.to == 0 || number <= range.to);
}

// ---- The kinds ----

const ListKind accounts{.archive = "DBSK"_cc,
                        .record_layout = &DBSKRecord::layout,
                        .code_length = 10,
                        .code_field = "PCCD"_cc,
                        .group_field = "PCGR"_cc,
                        .full = {"LISK"_cc, "ROSK"_cc},
                        .by_description = {"LIS1"_cc, "ROS1"_cc},
                        .band_of = account_band};

/// Customers and suppliers are one archive, told apart by the first letter of their codes.
constexpr ListKind party_kind(std::string_view prefix, bool prefix_ends_walk, FourCharCode title) {
    return {.archive = "DBCF"_cc,
            .record_layout = &DBCFRecord::layout,
            .code_length = 6,
            .code_field = "CFCD"_cc,
            .group_field = "CFCG"_cc,
            .prefix = prefix,
            .prefix_ends_walk = prefix_ends_walk,
            .title = title,
            .full = {"LICF"_cc, "ROCF"_cc},
            .summary = {"LICR"_cc, "ROCR"_cc},
            .agent_field = "CFAG"_cc,
            .fill = fill_party};
}

// In the order of the codes the customers' "C" comes before the suppliers' "F", so the first code
// without a "C" ends the walk instead of reading through the suppliers.
const ListKind customers = party_kind("C", true, "CLIE"_cc);
// The walk by code starts at "F" and is not stopped by the letter; a record with another letter is
// only passed over.
const ListKind suppliers = party_kind("F", false, "FORN"_cc);

const ListKind banks{.archive = "DBBA"_cc,
                     .record_layout = &DBBARecord::layout,
                     .code_length = 6,
                     .code_field = "BACD"_cc,
                     .group_field = "BAGR"_cc,
                     .full = {"LIBA"_cc, "ROBA"_cc}};

const ListKind agents{.archive = "DBAG"_cc,
                      .record_layout = &DBAGRecord::layout,
                      .code_length = 4,
                      .code_field = "AGCD"_cc,
                      .full = {"LIAG"_cc, "ROAG"_cc},
                      .summary = {"LIAR"_cc, "ROAR"_cc},
                      .fill = fill_agent};

// Has no prefix, so customers and suppliers are both examined and the `keeps` hook picks the ones
// to list. It borrows the layout of the parties' summary list, with a band and a page heading of
// its own.
const ListKind fiscal_code_check{.archive = "DBCF"_cc,
                                 .record_layout = &DBCFRecord::layout,
                                 .code_length = 6,
                                 .code_field = "CFCD"_cc,
                                 .group_field = "CFCG"_cc,
                                 .full = {"LICR"_cc, "RPIV"_cc, "HPIV"_cc},
                                 .keeps = keeps_flagged_party,
                                 .fill = fill_party};

// The heading is given here as None, which is not the same as leaving it out: left out, the layout
// keeps its own bands; None removes heading and footer.
const ListKind labels{.archive = "DBCF"_cc,
                      .record_layout = &DBCFRecord::layout,
                      .code_length = 6,
                      .code_field = "CFCD"_cc,
                      .group_field = "CFCG"_cc,
                      .full = {"LICR"_cc, "ETCF"_cc, FourCharCode::None},
                      .in_columns = true,
                      .fill = fill_party,
                      .after = after_label};

// Without a group field, a group chosen in the window has no effect on this list.
const ListKind company_banks{.archive = "DBBZ"_cc,
                             .record_layout = &DBBZRecord::layout,
                             .code_length = 6,
                             .code_field = "BZCD"_cc,
                             .full = {"LIBZ"_cc, "ROBZ"_cc},
                             .fill = fill_company_bank};

// Payees are bounded by the window's range for customers and suppliers, and a code that does not
// begin with "P" is passed over whatever that range says.
const ListKind payees{.archive = "DBPE"_cc,
                      .record_layout = &DBPERecord::layout,
                      .code_length = 6,
                      .code_field = "PECD"_cc,
                      .prefix = "P",
                      .full = {"LIPE"_cc, "ROPE"_cc},
                      .summary = {"LIPC"_cc, "ROPC"_cc}};

// The window's entries skip key 4 of the archive: 1 to 3 are the keys of the same number, 4
// becomes key 5 and 5 becomes key 6.
const ListKind articles{.archive = "DBMG"_cc,
                        .record_layout = &DBMGRecord::layout,
                        .code_length = 16,
                        .code_field = "MGCD"_cc,
                        .full = {"SCMG"_cc, "ROM3"_cc, "ROM1"_cc},
                        .key_of = [](int sort) { return sort > 3 ? sort + 1 : sort; },
                        .keeps = keeps_article,
                        .before = before_article};

// Bounded by number alone, as it names no code field. Entry 2 walks key 2; any other entry falls
// back to key 1, the order of the numbers, which is the one that can start and stop at the range.
const ListKind price_lists{.archive = "DBLI"_cc,
                           .record_layout = &DBLIRecord::layout,
                           .code_length = 10,
                           .number_field = "LINR"_cc,
                           .full = {"LISL"_cc, "ROSL"_cc},
                           .key_of = [](int sort) { return sort == 2 ? 2 : 1; }};

// Has both a number and a code. Entry 1 (code) walks key 2, entry 7 (group) key 3, and the rest,
// entry 6 (number) among them, key 1.
const ListKind discount_classes{.archive = "DBCS"_cc,
                                .record_layout = &DBCSRecord::layout,
                                .code_length = 6,
                                .code_field = "CSCF"_cc,
                                .group_field = "CSCG"_cc,
                                .number_field = "CSMR"_cc,
                                .full = {"LICS"_cc, "ROCS"_cc},
                                .key_of = [](int sort) { return sort == 1   ? 2
                                                                : sort == 7 ? 3
                                                                            : 1; },
                                .fill = fill_discount_class,
                                .after = after_discount_class};

/// By the numbers of the accounting window's pop-up.
const std::array<const ListKind*, 9> accounting_kinds = {
    &accounts, &customers, &suppliers, &banks, &agents, &fiscal_code_check, &labels, &company_banks, &payees};
/// By the numbers of the warehouse window's pop-up.
const std::array<const ListKind*, 8> warehouse_kinds = {&articles,    &customers,        &suppliers, &banks,
                                                        &price_lists, &discount_classes, &agents,    &company_banks};

// ---- The walk ----

class ArchiveWalk {
public:
    explicit ArchiveWalk(ListRun& run) : run_(run), layout_(run.kind.record_layout()) {}

    void print_all();

private:
    /// Whether the walk on key 1 has passed the last record asked for.
    bool past_the_end(ByteView record) const;
    bool passes(ByteView record) const;
    bool print_record(ByteView record, RecordId id);

    ListRun& run_;
    RecordLayout layout_;
};

// Only key 1 follows the number or code that the range bounds, so only there does one record
// beyond the end prove that the rest are beyond it too. On another key the walk goes on to the end
// of the archive and `passes` does the choosing.
bool ArchiveWalk::past_the_end(ByteView record) const {
    const ListKind& kind = run_.kind;
    if (run_.key != 1)
        return false;
    if (kind.number_field != FourCharCode::None)
        return run_.numbers.to != 0 && number_field(layout_, record, kind.number_field) > run_.numbers.to;
    const std::string code = text_field(layout_, record, kind.code_field);
    if (!run_.to.empty() && compare_padded(code, run_.to, kind.code_length) > 0)
        return true;
    return kind.prefix_ends_walk && !code.starts_with(kind.prefix);
}

// Tests the whole range again, lower end included, because the walk is positioned and stopped only
// on key 1. On the other keys this is the only place where the bounds are applied.
bool ArchiveWalk::passes(ByteView record) const {
    const ListKind& kind = run_.kind;
    if (kind.number_field != FourCharCode::None &&
        !within(number_field(layout_, record, kind.number_field), run_.numbers))
        return false;
    const std::string code = text_field(layout_, record, kind.code_field);
    // A numbered archive is bounded by its numbers; its range of codes holds only in the order of the codes.
    const bool code_bounds = kind.number_field == FourCharCode::None || run_.key == 2;
    if (kind.code_field != FourCharCode::None && code_bounds &&
        ((!run_.from.empty() && compare_padded(code, run_.from, kind.code_length) < 0) ||
         (!run_.to.empty() && compare_padded(code, run_.to, kind.code_length) > 0)))
        return false;
    // On a key other than the code's, customers and suppliers come mixed, and this is what keeps
    // them apart.
    if (!code.starts_with(kind.prefix))
        return false;
    // An exact comparison, which works because both sides have lost their padding; a group of "01"
    // does not take in "011".
    if (!run_.group.empty() && kind.group_field != FourCharCode::None &&
        text_field(layout_, record, kind.group_field) != run_.group)
        return false;
    // A party without an agent compares as blanks, which sort before letters and digits: a lower
    // end leaves it out, while an upper end alone lets it through.
    if (kind.agent_field != FourCharCode::None && (!run_.from_agent.empty() || !run_.to_agent.empty())) {
        const std::string agent = text_field(layout_, record, kind.agent_field);
        if ((!run_.from_agent.empty() && compare_padded(agent, run_.from_agent, 4) < 0) ||
            (!run_.to_agent.empty() && compare_padded(agent, run_.to_agent, 4) > 0))
            return false;
    }
    if (!match_record_filter(kind.archive, record, run_.conditions))
        return false;
    // The kind's own test comes last, so it sees only records that have met every other bound.
    return kind.keeps == nullptr || kind.keeps(run_, record);
}

// False ends the whole walk, not just this record: either hook may ask for that, and so does a
// band that could not be printed.
bool ArchiveWalk::print_record(ByteView record, RecordId id) {
    const ListKind& kind = run_.kind;
    if (kind.before != nullptr && !kind.before(run_, record))
        return false;
    // The kind chooses a band for each record only in its full layout. Account cards by code have
    // "ROSK", the full band, so `account_band` decides; by description they have "ROS1", which is
    // used as it is.
    const FourCharCode band =
        kind.band_of != nullptr && run_.layout.band == kind.full.band ? kind.band_of(record) : run_.layout.band;
    run_.print.fill(band, ConstRecordDescriptor(layout_, record));
    // Runs between the fill from the archive record and the printing, so that the hook can
    // complete or replace fields of the band while they still count.
    if (kind.fill != nullptr)
        kind.fill(run_, record, run_.print.record(band));
    if (!run_.print.print(band))
        return false;
    // Counted before the `after` hook, which thus finds the current record included in the number
    // printed.
    ++run_.printed;
    return kind.after == nullptr || kind.after(run_, record, id);
}

// Positions the scan where the range allows it, then reads until the archive ends, the range is
// passed, the user cancels or a record asks to stop.
void ArchiveWalk::print_all() {
    const ListKind& kind = run_.kind;
    db::ByteScan scan(kind.archive, run_.key);
    // The start keys below are built for key 1; on any other key the scan begins at the first
    // record and `passes` drops those before the range.
    if (run_.key == 1) {
        if (kind.number_field == "LINR"_cc && run_.numbers.from != 0)
            scan.from(PriceListKey::by_number(Stored<std::int16_t>(static_cast<std::int16_t>(run_.numbers.from))));
        else if (kind.number_field == "CSMR"_cc && run_.numbers.from != 0)
            scan.from(DiscountClassKey::by_number(Stored<std::int32_t>(run_.numbers.from)));
        else if (kind.number_field == FourCharCode::None) {
            // Where the codes that the kind lists begin: no code before the first letter of its own can be one.
            const std::string start = std::max(run_.from, std::string(kind.prefix));
            // For customers a blank start or an "A" gives "C", while "C0100" stays as typed, being
            // the greater. With neither a range nor a prefix the text is empty and the scan starts
            // at the first record.
            if (!start.empty())
                scan.from(ByteView(reinterpret_cast<const std::uint8_t*>(start.data()), start.size()));
        }
    }
    ByteVector record(layout_.record_size);
    std::int32_t examined = 0;
    while (scan.next(record)) {
        // Counts the records read, not those printed, to match the total given to the print, which
        // is the archive's record count. A narrow list still advances while it passes records
        // over.
        run_.print.progress(++examined);
        if (run_.print.cancelled() || past_the_end(record))
            break;
        // A record that does not pass is merely skipped; only a failed `print_record` leaves the
        // loop.
        if (passes(record) && !print_record(record, scan.id()))
            break;
    }
    // The loop ends in the same way at the last record and at a failed read, so the status has to
    // be asked for afterwards to tell them apart.
    const ErrorCode status = scan.status();
    report_scan_error(status);
    if (status.failed())
        run_.failed = true;
}

/// The heading's fields, the columns of labels and the bands that replace the layout's, then the walk.
void print_list(ListRun& run) {
    PrintLayout& layout = run.print.layout();
    // A kind that names no heading leaves the layout's bands alone. With one, such as "HPIV", the
    // heading is replaced and the others are kept; this is done before the heading's record is
    // used.
    if (run.layout.page_heading) {
        const FourCharCode heading = *run.layout.page_heading;
        // Labels have neither heading nor footer.
        PMSetLayoutBands(layout, heading, heading == FourCharCode::None ? FourCharCode::None : keep_band, keep_band,
                         -1);
    }
    // An absent heading also differs from None, so the kinds that keep the layout's own heading
    // enter here too; only labels, which set None, stay out.
    if (run.layout.page_heading != FourCharCode::None) {
        run.print.header();
        if (run.kind.title != FourCharCode::None)
            set_value_by_code(run.print.record(page_header_band), "TITL"_cc, Text<40>(program_text(run.kind.title)));
    }
    // A number of columns outside the range is brought to its nearest end: 0 prints one column, 9
    // prints six. It must be set before the walk prints its first label.
    if (run.kind.in_columns)
        PMSetColumns(run.print.job(), std::clamp(run.label_columns, 1, 6), 0);
    ArchiveWalk(run).print_all();
    // A list cut short by a failed read is dropped, as a cancelled one.
    if (!run.failed)
        (void)run.print.finish();
}

// The summary wins over the order by description, and a kind that lacks the wanted layout falls
// through to the next. Account cards have no summary, so asking for one by description still gives
// "LIS1", and by code "LISK".
ListLayout layout_for(const ListKind& kind, int key, bool summary) {
    if (summary && kind.summary.layout != FourCharCode::None)
        return kind.summary;
    if (key == 2 && kind.by_description.layout != FourCharCode::None)
        return kind.by_description;
    return kind.full;
}

/// The run's choices that both windows share; the print, when it started.
struct Choices {
    // Must be set before `run_list`, which dereferences it without a test.
    const ListKind* kind = nullptr;
    int key = 1;
    bool summary = false;
    bool warehouse = false;
};

// Shared by both windows: picks the layout, opens the print, then lets `fill` copy the window's
// bounds into the run before the list is walked. What `fill` leaves alone keeps the run's default.
template <class Fill>
void run_list(const Choices& choices, ByteView conditions, Fill fill) {
    const ListKind& kind = *choices.kind;
    // Checked before the print is created, so an archive without a handler ends here before any
    // dialog.
    if (find_archive_desc(kind.archive) == nullptr)
        return;
    const ListLayout layout = layout_for(kind, choices.key, choices.summary);
    // The total is at least 1, so that an empty archive does not give the progress a total of
    // zero.
    ReportPrint print({.report = "ARCO"_cc,
                       .layout = layout.layout,
                       .dialog = choices.warehouse ? "ARMG"_cc : "ARCO"_cc,
                       .total = std::max(get_archive_record_count(kind.archive), 1)});
    if (!print.started())
        return;
    // The run refers to the kind, to this function's print and to the caller's conditions, so it
    // must not outlive this call.
    ListRun run{.kind = kind,
                .print = print,
                .conditions = conditions,
                .key = choices.key,
                .layout = layout,
                .rules = company_rules()};
    fill(run);
    print_list(run);
}

// A blank field becomes an empty string, which the walk reads as no bound; the ranges and the
// group depend on this.
template <std::size_t N>
std::string trimmed(const Text<N>& text) {
    return std::string(text.trimmed());
}

template <std::size_t N>
void take_range(ListRun& run, const CodeRange<N>& range) {
    run.from = trimmed(range.from);
    run.to = trimmed(range.to);
}

// With the option off, a group still typed in the window is ignored; with it on, a blank group
// filters nothing.
template <std::size_t N>
void take_group(ListRun& run, bool only_group, const Text<N>& group) {
    if (only_group)
        run.group = trimmed(group);
}

} // namespace
} // namespace archive_lists

using namespace archive_lists;

void print_archive_lists(const AccountingArchiveListValues& values, ByteView conditions) {
    const auto number = static_cast<std::size_t>(values.kind);
    // The pop-up counts from 1 and the table from 0: Banks, number 4, is entry 3. A number outside
    // the table prints nothing, and the test must come before the subtraction, where 0 would wrap
    // round.
    if (number < 1 || number > accounting_kinds.size())
        return;
    const ListKind& kind = *accounting_kinds[number - 1];
    // This window offers two orders, so any sort other than 2 is taken as the order of the codes.
    const Choices choices{.kind = &kind, .key = values.sort == 2 ? 2 : 1, .summary = values.summary};
    run_list(choices, conditions, [&](ListRun& run) {
        switch (values.kind) {
            case AccountingArchiveKind::Accounts:
                take_range(run, values.accounts);
                take_group(run, values.only_group, values.account_grouping);
                break;
            case AccountingArchiveKind::Banks:
            case AccountingArchiveKind::CompanyBanks:
                take_range(run, values.banks);
                take_group(run, values.only_group, values.bank_grouping);
                break;
            case AccountingArchiveKind::Agents: take_range(run, values.agents); break;
            // Customers, suppliers, payees, the fiscal-code check and the labels all take the
            // range of parties; the group then counts only for those whose kind has a group field.
            default:
                take_range(run, values.parties);
                take_group(run, values.only_group, values.party_group);
                break;
        }
        run.only_moved = values.only_moved;
        run.label_columns = values.label_columns;
    });
}

void print_archive_lists(const WarehouseArchiveListValues& values, ByteView conditions) {
    const auto number = static_cast<std::size_t>(values.kind);
    if (number < 1 || number > warehouse_kinds.size())
        return;
    const ListKind& kind = *warehouse_kinds[number - 1];
    // The entry is the key's number unless the kind translates it: 2 walks key 2 for customers,
    // while 4 walks key 5 for articles.
    const Choices choices{.kind = &kind,
                          .key = kind.key_of != nullptr ? kind.key_of(values.sort) : values.sort,
                          .summary = values.summary,
                          .warehouse = true};
    run_list(choices, conditions, [&](ListRun& run) {
        switch (values.kind) {
            case WarehouseArchiveKind::Articles:
                take_range(run, values.articles);
                if (values.only_category)
                    run.category = trimmed(values.category);
                break;
            case WarehouseArchiveKind::Customers:
            case WarehouseArchiveKind::Suppliers:
                take_range(run, values.parties);
                run.from_agent = trimmed(values.party_agents.from);
                run.to_agent = trimmed(values.party_agents.to);
                take_group(run, values.only_group, values.party_group);
                break;
            case WarehouseArchiveKind::Banks:
            case WarehouseArchiveKind::CompanyBanks:
                take_range(run, values.banks);
                take_group(run, values.only_group, values.bank_grouping);
                break;
            case WarehouseArchiveKind::PriceLists: run.numbers = values.price_lists; break;
            // Both ranges are handed over, but the walk applies the numbers on every key and the
            // customers' codes only on key 2, that is with the list ordered by code.
            case WarehouseArchiveKind::DiscountClasses:
                run.numbers = values.discount_classes;
                take_range(run, values.discount_class_parties);
                take_group(run, values.only_group, values.discount_class_group);
                break;
            case WarehouseArchiveKind::Agents: take_range(run, values.agents); break;
        }
    });
}
