#include "app/warehouse/articles/agreement_import.h"

#include "app/archives/archive_windows.h"
#include "app/exchange/line_source.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "app/textio/price_file_tag.h"
#include "database/database.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/file_dialogs.h"
#include "records/rules/amounts.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/agreements.h"

#include <algorithm>
#include <map>

namespace {

constexpr std::size_t code_width = 16;
constexpr std::size_t quantity_width = 10;
constexpr std::size_t price_width = 16;

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// A field of at most `width` characters once the blanks that pad it are taken off; an empty one is zero.
bool read_decimal(std::string_view field, std::size_t width, int scale, DecimalRef value) {
    const std::string_view text = trimmed(field);
    if (text.size() > width)
        return false;
    if (text.empty())
        return true;
    // The decimal reader takes any other character for a digit, so that "abc" would become a quantity.
    return DNIsPlainText(text) && DNFromText(scale, Rounding::HalfUp, text, value).succeeded();
}

/// The second-currency half as the file gives it, and its conversion into the first.
bool read_price(std::string_view field, const CompanyRules& rules, AmountPair& price) {
    if (!read_decimal(field, price_width, rules.second.prices, price.second))
        return false;
    price.first = convert_price_to_c1(rules, price.second);
    return true;
}

bool read_code(std::string_view field, Text<16>& code) {
    const std::string_view text = trimmed(field);
    if (text.empty() || text.size() > code_width)
        return false;
    code = text;
    return true;
}

std::vector<std::string_view> split_at_tabs(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

/// The articles that the lines name by alternative code, each looked up once.
class ArticlesByAlternativeCode {
public:
    /// The article's own code; none when no article has the alternative code.
    std::optional<Text<16>> find(const Text<16>& alternative) {
        if (const auto known = found_.find(alternative); known != found_.end())
            return known->second;
        DBMGRecord article;
        std::optional<Text<16>> code;
        if (db::value_or_reported(
                db::find(article, Warehouse::Reference, ArticleKey::by_alternative_code, alternative)) != 0)
            code = article.code;
        found_.emplace(alternative, code);
        return code;
    }

private:
    std::map<Text<16>, std::optional<Text<16>>> found_;
};

/// The rows that the file gives one agreement, in the order of its lines, with the number of the line of each.
struct AgreementGroup {
    Text<16> code; ///< blank in a file of one agreement
    std::vector<DBRQRow> rows;
    std::vector<int> row_lines;
    std::vector<RefusedLine> refused; ///< of its lines
};

DBRQRow row_of(const AgreementFileLine& line, const Text<16>& article) {
    DBRQRow row{};
    row.article = article;
    row.quantity = line.quantity;
    row.purchase_price = line.purchase_price;
    row.sale_price = line.sale_price;
    return row;
}

/// Reads the lines after the tag, each into the group of its agreement; groups keep the order in which their agreements
/// first appear. Stops at the end, or where the pacer says so.
ErrorCode read_groups(const FileSpec& file, bool names_agreements, const ImportPacer& pacer,
                      std::vector<AgreementGroup>& groups, AgreementImportOutcome& outcome) {
    LineSource source;
    TRY(source.open(file));
    SourceLine line;
    if (source.next(line).failed() || !line.text.starts_with(code_to_text(agreement_file_tag)))
        return msg::agreement_file_not_valid;
    const CompanyRules rules = company_rules();
    ArticlesByAlternativeCode articles;
    std::map<Text<16>, std::size_t> group_of;
    for (;;) {
        const ErrorCode read = source.next(line);
        if (read == ER_END_OF_FILE)
            break;
        TRY(read);
        ++outcome.lines;
        AgreementFileLine parsed;
        parsed.number = line.number;
        LineFault fault = line.too_long || line.bad_character
                              ? LineFault::Unreadable
                              : read_import_line(line.text, names_agreements, rules, parsed);
        if (pacer && !pacer(source.position(), source.size(), parsed.article)) {
            outcome.cancelled = true;
            break;
        }
        if (fault == LineFault::Blank)
            continue;
        std::optional<Text<16>> article;
        if (fault == LineFault::None && !(article = articles.find(parsed.article)))
            fault = LineFault::Article;
        const auto [place, added] = group_of.try_emplace(parsed.agreement, groups.size());
        if (added)
            groups.push_back({.code = parsed.agreement});
        AgreementGroup& group = groups[place->second];
        if (fault == LineFault::None) {
            group.rows.push_back(row_of(parsed, *article));
            group.row_lines.push_back(line.number);
        } else {
            group.refused.push_back(
                {.number = line.number, .fault = fault, .agreement = parsed.agreement, .article = parsed.article});
        }
    }
    return ok;
}

/// Every row of the group as a line left out, and why.
void refuse_rows(const AgreementGroup& group, LineFault fault, ErrorCode result, AgreementImportOutcome& outcome) {
    for (std::size_t n = 0; n < group.rows.size(); ++n)
        outcome.refused.push_back({.number = group.row_lines[n],
                                   .fault = fault,
                                   .agreement = group.code,
                                   .article = group.rows[n].article,
                                   .result = result});
}

/// The file's lines in their order, the refused ones with those of the rows that were not written.
void sort_refusals(AgreementImportOutcome& outcome) {
    std::ranges::stable_sort(outcome.refused, {}, &RefusedLine::number);
}

/// Replaces the agreement's rows under its lock, numbered from 1, unless the group has none: then it stays as it was.
/// The group's refused lines join the outcome, and so do its rows when they could not be written.
ErrorCode write_group(RecordId agreement, const AgreementGroup& group, AgreementImportOutcome& outcome) {
    std::ranges::copy(group.refused, std::back_inserter(outcome.refused));
    if (group.rows.empty())
        return ok;
    const db::RecordLock lock(DBACRecord::archive_code, agreement);
    if (lock.status().failed()) {
        outcome.locked_by = lock.holder_name();
        refuse_rows(group, LineFault::Locked, lock.status(), outcome);
        return lock.status();
    }
    db::Request<DBACRecord> request;
    ErrorCode stored = request.load(agreement);
    if (stored.succeeded()) {
        request.rows = group.rows;
        std::int16_t number = 0;
        for (DBRQRow& row : request.rows)
            row.head = {.master = static_cast<std::int32_t>(agreement), .number = ++number};
        stored = request.update();
    }
    if (stored.failed()) {
        refuse_rows(group, LineFault::NotWritten, stored, outcome);
        return stored;
    }
    outcome.stored.push_back({agreement, static_cast<int>(group.rows.size())});
    return ok;
}

std::string fault_text(LineFault fault) {
    static constexpr std::array<FourCharCode, 8> texts = {"ACR1"_cc, "ACR2"_cc, "ACR3"_cc, "ACR4"_cc,
                                                          "ACR5"_cc, "ACR6"_cc, "ACR7"_cc, "ACR8"_cc};
    const auto index = static_cast<std::size_t>(fault) - 1;
    return index < texts.size() ? program_text(texts[index]) : std::string();
}

} // namespace

LineFault read_import_line(std::string_view text, bool names_agreement, const CompanyRules& rules,
                           AgreementFileLine& line) {
    if (trimmed(text).empty())
        return LineFault::Blank;
    const std::vector<std::string_view> fields = split_at_tabs(text);
    std::size_t next = 0;
    const auto field = [&]() { return next < fields.size() ? fields[next++] : std::string_view(); };
    if (names_agreement && !read_code(field(), line.agreement))
        return LineFault::Agreement;
    const std::string_view article = field();
    if (!read_code(article, line.article)) {
        line.article = trimmed(article).substr(0, code_width);
        return LineFault::Article;
    }
    if (!read_decimal(field(), quantity_width, rules.quantity_decimals, line.quantity))
        return LineFault::Quantity;
    if (!read_price(field(), rules, line.purchase_price))
        return LineFault::PurchasePrice;
    if (!read_price(field(), rules, line.sale_price))
        return LineFault::SalePrice;
    return LineFault::None;
}

int AgreementImportOutcome::rows_imported() const {
    int rows = 0;
    for (const Stored& each : stored)
        rows += each.rows;
    return rows;
}

RecordId AgreementImportOutcome::last_agreement() const { return stored.empty() ? 0 : stored.back().agreement; }

ErrorCode import_agreement_rows(const FileSpec& file, RecordId number, const ImportPacer& pacer,
                                AgreementImportOutcome& outcome) {
    DBACRecord agreement;
    const RecordId id = number == 0 ? 0 : TRY_VALUE(db::find(agreement, AgreementKey::by_number, number));
    if (id == 0)
        return msg::agreement_not_stored;
    // Taken before the file is read, so that nobody waits through a file for an agreement that cannot be written, and
    // held until its rows are written, so that no other workstation takes it meanwhile.
    const db::RecordLock lock(DBACRecord::archive_code, id);
    if (lock.status().failed()) {
        outcome.locked_by = lock.holder_name();
        return lock.status();
    }
    std::vector<AgreementGroup> groups;
    TRY(read_groups(file, false, pacer, groups, outcome));
    const ErrorCode written = groups.empty() ? ok : write_group(id, groups.front(), outcome);
    sort_refusals(outcome);
    TRY(written);
    return outcome.stored.empty() ? msg::agreement_import_empty : ErrorCode(id);
}

ErrorCode import_agreements(const FileSpec& file, const ImportPacer& pacer, AgreementImportOutcome& outcome) {
    std::vector<AgreementGroup> groups;
    TRY(read_groups(file, true, pacer, groups, outcome));
    for (const AgreementGroup& group : groups) {
        DBACRecord agreement;
        const ErrorOr<RecordId> found = db::find(agreement, AgreementKey::by_code, group.code);
        if (found.succeeded() && found.value() != 0) {
            (void)write_group(found.value(), group, outcome);
            continue;
        }
        // The lines of an agreement that is not stored reach no other.
        std::ranges::copy(group.refused, std::back_inserter(outcome.refused));
        refuse_rows(group, LineFault::Agreement, found.failed() ? found.error() : ErrorCode(ER_NO_KEY), outcome);
    }
    sort_refusals(outcome);
    return outcome.stored.empty() ? msg::agreement_import_empty : ErrorCode(outcome.last_agreement());
}

ErrorCode fill_import_report(ImportOutcomeLog& log, const AgreementImportOutcome& outcome) {
    log.counters[static_cast<std::size_t>(ImportOutcome::Imported) - 1] += outcome.rows_imported();
    for (const RefusedLine& refused : outcome.refused) {
        // A line that names no known article changes nothing and counts as not modified; a line with any other fault
        // counts as rejected.
        const ImportOutcome kind =
            refused.fault == LineFault::Article ? ImportOutcome::NotModified : ImportOutcome::Rejected;
        TRY(add_import_report_note(log, static_cast<std::int16_t>(kind), DBRQRow::archive_code, refused.article.view(),
                                   TXFormat(program_text("ACRR"_cc), refused.number, fault_text(refused.fault)),
                                   refused.agreement.view()));
    }
    return ok;
}

namespace {

/// Asks for the file under a progress window that the reading then moves; nothing when the user cancels either, or
/// when the file is not an agreement file.
std::optional<FileSpec> choose_agreement_file(ProgressWindow& window) {
    window.set_second_message(archive_title(DBMGRecord::archive_code));
    if (!window.start(program_text("IMPS"_cc), 0))
        return std::nullopt;
    FileTypeList types;
    GXAddFileType(types, "TEXT"_cc, "File di testo", "txt");
    FileReply reply;
    if (!GXGetFile(reply, types, GetFileFlags::File, "Scegli il file da importare:"))
        return std::nullopt;
    const FileSpec file = GXReplyFileSpec(reply);
    if (read_price_file_tag(file) != agreement_file_tag) {
        (void)show_message_by_code(msg::agreement_file_not_valid);
        return std::nullopt;
    }
    return file;
}

ImportPacer pacer_of(ProgressWindow& window) {
    return [&window, total = 0](int position, int size, const Text<16>& article) mutable {
        if (size != total)
            window.set_total(total = size);
        window.step(position);
        window.set_code_text(article.view());
        return !window.is_cancelled();
    };
}

/// What was imported and what was left out, then the lines left out, each with its number and its reason.
void tell_outcome(ErrorCode result, const AgreementImportOutcome& outcome) {
    if (result == ER_RECORD_LOCKED && !outcome.locked_by.empty())
        (void)show_message_box(TXFormat(program_text("ACLK"_cc), outcome.locked_by), 1, ButtonSet::Error);
    else if (result.failed())
        (void)show_message_by_code(result);
    else
        (void)show_message_box(
            TXFormat(program_text("ACIM"_cc), outcome.rows_imported(), static_cast<int>(outcome.refused.size())), 0,
            ButtonSet::Information);
    if (outcome.refused.empty())
        return;
    ImportOutcomeLog log;
    if (init_import_report(log).succeeded() && fill_import_report(log, outcome).succeeded())
        (void)print_import_report(log, false, false);
}

template <class Import>
ErrorCode run_import(ArchiveDesc& agreements, Import import) {
    AgreementImportOutcome outcome;
    ErrorCode result = -1;
    {
        ProgressWindow window;
        const std::optional<FileSpec> file = choose_agreement_file(window);
        if (!file)
            return -1;
        result = import(*file, pacer_of(window), outcome);
    }
    tell_outcome(result, outcome);
    if (const RecordId shown = outcome.last_agreement(); shown != 0) {
        send_record_command(agreements, RecordCommand::ShowRecord, shown);
        return shown;
    }
    return -1;
}

} // namespace

ErrorCode start_agreement_import(ArchiveDesc& agreements) {
    const RecordId shown = agreements.window.record_id;
    if (shown == 0) {
        (void)show_message_by_code(msg::agreement_not_stored);
        return -1;
    }
    return run_import(agreements,
                      [shown](const FileSpec& file, const ImportPacer& pacer, AgreementImportOutcome& outcome) {
                          return import_agreement_rows(file, shown, pacer, outcome);
                      });
}

ErrorCode start_agreements_import(ArchiveDesc& agreements) { return run_import(agreements, import_agreements); }
