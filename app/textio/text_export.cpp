#include "app/textio/text_export.h"

#include "app/exchange/record_export.h"
#include "app/print/selection_conditions.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "app/textio/edition/edition_exports.h"
#include "app/textio/field_lists.h"
#include "app/textio/import_run.h"
#include "app/textio/transfer_rights.h"
#include "app/textio/typed_records.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/text_records.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/folders.h"
#include "framework/ui/windows/file_dialogs.h"
#include "records/core/syst.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/schema.h"
#include "records/warehouse/dbmg.h"
#include "resources/textio/textio.h"

#include <cstring>
#include <map>

namespace {

constexpr FourCharCode fixed_codes = "TBXF"_cc;
constexpr FourCharCode stock_movements = "DBMV"_cc;
constexpr FourCharCode fiscal_documents = "DBDF"_cc;

/// Bits of the feature flags: the retailer's article file, and the logistics provider's catalogue after the articles.
constexpr std::uint32_t retailer_article_file = 0x80000;
constexpr std::uint32_t logistics_catalogue = 0x10;
/// The bit of the client flags of the edition that sends the customers to a partner's system.
constexpr std::uint16_t customers_to_partner = 0x10;

/// One line of a record in a text file for an archive without rows, and for the articles, whose rows stay out.
bool is_flat(const ArchiveDesc& archive) { return !is_typed_archive(archive); }

/// The company keeps the lots of its stock loads (movements) or of its unloads (movements and documents).
bool company_keeps_lots(FourCharCode archive) {
    const LotMovementFlags managed = session().status.lot_managed_in.get();
    // A document moves goods either way: a credit note loads what an invoice unloaded.
    return (archive == stock_movements && has(managed, LotMovementFlags::Load)) ||
           ((archive == stock_movements || archive == fiscal_documents) && has(managed, LotMovementFlags::Unload)) ||
           (archive == fiscal_documents && has(managed, LotMovementFlags::Load));
}

template <class Record>
std::optional<Record> stored_as(ByteView stored) {
    if (stored.size() < sizeof(Record))
        return std::nullopt;
    Record record;
    std::memcpy(&record, stored.data(), sizeof record);
    return record;
}

/// Kits are made of other articles, which the file carries.
bool is_left_out_article(FourCharCode archive, ByteView stored) {
    if (archive != DBMGRecord::archive_code)
        return false;
    const std::optional<DBMGRecord> article = stored_as<DBMGRecord>(stored);
    return article && article->type.get() == ArticleType::Kit;
}

/// What posting makes again from the entries that the file carries: the open items of a journal entry, and the
/// entries that a procedure made. Only "Esporta tutte le schede" writes them.
bool is_made_by_posting(FourCharCode archive, ByteView stored) {
    if (archive == DBPARecord::archive_code) {
        const std::optional<DBPARecord> item = stored_as<DBPARecord>(stored);
        return item && item->journal_entry.get() != 0;
    }
    if (archive == DBPNRecord::archive_code) {
        const std::optional<DBPNRecord> entry = stored_as<DBPNRecord>(stored);
        return entry && has(entry->flags.get(), EntryFlags::ByProcedure);
    }
    return false;
}

/// The descriptor is the work area of the run; whatever a record window showed in it is there again afterwards.
class KeptRecord {
public:
    explicit KeptRecord(ArchiveDesc& archive)
        : archive_(archive), flags_(archive.flags), record_(archive.window.record), rows_(archive.window.rows),
          head_(archive.window.head), record_id_(archive.window.record_id), record_kind_(archive.window.record_kind),
          rows_allocated_(archive.window.rows_allocated), rows_in_use_(archive.window.rows_in_use) {}
    ~KeptRecord() {
        archive_.flags = flags_;
        archive_.window.record = std::move(record_);
        archive_.window.rows = std::move(rows_);
        archive_.window.head = head_;
        archive_.window.record_id = record_id_;
        archive_.window.record_kind = record_kind_;
        archive_.window.rows_allocated = rows_allocated_;
        archive_.window.rows_in_use = rows_in_use_;
    }
    KeptRecord(const KeptRecord&) = delete;
    KeptRecord& operator=(const KeptRecord&) = delete;

private:
    ArchiveDesc& archive_;
    ArchiveFlags flags_;
    ByteVector record_;
    ByteVector rows_;
    RecordHead head_;
    RecordId record_id_;
    int record_kind_;
    int rows_allocated_;
    int rows_in_use_;
};

struct ExportRun {
    ArchiveDesc& archive;
    const TextExportRequest& request;
    ProgressWindow& progress;
    FileHandle& file;
    bool lots = false;
    int read = 0;
    int written = 0;
    bool reported = false; ///< a failure has been told under its own tag
    ProgressPacing pacing;

    /// Tells the failure under that tag; the file is not put in place.
    ErrorCode report(ErrorCode failure, FourCharCode tag, std::string_view text = {}) {
        report_error(failure, tag, text);
        reported = true;
        return failure;
    }

    /// After each record read, written or not. False once the user has cancelled.
    bool record_done() {
        ++read;
        if (pacing.due()) {
            progress.step(read);
            show_count();
        }
        return !progress.is_cancelled();
    }
    void show_count() { progress.set_code_text(TXFormat(is_flat(archive) ? "Exp.: %d" : "Exp. : %d", written)); }
};

/// Scans key 1, giving each stored record that passes the conditions to `write`, until the end, a cancel or a failure.
template <class Write>
ErrorCode scan_archive(ExportRun& run, ByteSpan stored, Write write) {
    const FourCharCode code = run.archive.code;
    const ErrorCode opened = QRMScanOpen(code, 1);
    if (opened.failed())
        return opened;
    const auto scan = static_cast<QRMScanHandle>(opened.value());
    ErrorCode result = ok;
    FIKeyEntry entry{};
    while (true) {
        const ErrorCode next = QRMScanNextKey(code, scan, stored, entry);
        if (next == ER_END_OF_SCAN)
            break;
        if (next.failed()) {
            result = next;
            break;
        }
        if (match_record_filter(code, stored, run.request.conditions)) {
            if (const ErrorCode written = write(static_cast<RecordId>(FIKeyGetRecID(entry))); written.failed()) {
                result = written;
                break;
            }
        }
        if (!run.record_done())
            break;
    }
    (void)QRMScanClose(scan);
    return result;
}

ErrorCode export_fixed_codes(ExportRun& run, const ItemSet& map, const RecordLayout& layout) {
    ByteVector record(layout.record_size);
    TRY(QRMGetArchFromRecID(fixed_codes, session().company_number(), record));
    if (const ErrorCode written = FMWriteTextRecord(map, run.file, ConstRecordDescriptor(layout, record));
        written.failed())
        return run.report(written, "exxf"_cc);
    ++run.written;
    (void)run.record_done();
    return ok;
}

/// The chosen fields of each record, one line each.
ErrorCode export_flat(ExportRun& run) {
    ArchiveDesc& archive = run.archive;
    const std::optional<ArchiveLayout> layout = load_archive_layout(archive.code);
    if (!layout)
        return ER_NOT_FOUND;
    ItemSet all_fields;
    if (!run.request.field_map)
        all_fields = build_import_field_map(archive_field_list(archive.code));
    const ItemSet& map = run.request.field_map ? *run.request.field_map : all_fields;
    if (run.request.options.field_names)
        TRY(FMWriteTitleLine(map, run.file, field_heading_text));
    if (archive.code == fixed_codes)
        return export_fixed_codes(run, map, layout->layout());

    ByteVector stored(std::max(layout->record_size, archive.window.record.size()));
    const ConstRecordDescriptor record(layout->layout(), stored);
    return scan_archive(run, stored, [&](RecordId) -> ErrorCode {
        if (is_left_out_article(archive.code, stored))
            return ok;
        TRY(FMWriteTextRecord(map, run.file, record));
        ++run.written;
        return ok;
    });
}

/// "TYPE" and the names of each record type of the template; with repeated heads, each head's with its rows'.
ErrorCode write_typed_headings(ExportRun& run, const ItemSet& set) {
    const bool repeat = run.request.options.repeat_heads;
    bool line_open = false;
    for (std::size_t type = 1; type < set.record_types.size(); ++type) {
        if (set.record_types[type].empty())
            continue;
        const bool head = type % 2 == 1;
        const bool leave_open = repeat && head && type + 1 < set.record_types.size();
        TRY(FMWriteTitleLineOfType(set, run.file, static_cast<int>(type),
                                   leave_open ? TextLineEnd::LeaveOpen : TextLineEnd::Close, field_heading_text));
        line_open = leave_open;
    }
    return line_open ? FAWriteExact(run.file, std::string_view("\r\n")) : ok;
}

/// Each record with its rows, in the lines of its kind.
ErrorCode export_typed(ExportRun& run) {
    ArchiveDesc& archive = run.archive;
    ItemSet set;
    if (const ErrorCode loaded = load_import_template(archive.code, set); loaded.failed())
        return run.report(loaded, "IEMO"_cc, code_to_text(archive.code));
    if (run.request.options.field_names)
        TRY(write_typed_headings(run, set));

    const ArchiveSchema* schema = program_schema().find(archive.code);
    if (!schema)
        return ER_NOT_FOUND;
    ByteVector stored(schema->size);
    // Every entry is read with its rows, whatever entry the journal window last held; a day's takings has none.
    if (archive.code == DBPNRecord::archive_code)
        archive.flags = archive.flags | ArchiveFlags::HasRows;
    const RecordExportOptions options{.all_records = run.request.options.all_records,
                                      .lots = run.lots,
                                      .repeat_heads = run.request.options.repeat_heads};
    std::map<int, CarriedLayouts> kinds;
    return scan_archive(run, stored, [&](RecordId id) -> ErrorCode {
        if (!options.all_records && is_made_by_posting(archive.code, stored))
            return ok;
        TRY(read_archive_record(archive, id));
        if (archive.code == DBPNRecord::archive_code)
            narrow_instalments_for_export(archive);
        const int kind = std::max(archive.window.record_kind, 0);
        auto layouts = kinds.find(kind);
        if (layouts == kinds.end()) {
            std::optional<CarriedLayouts> loaded = carried_layouts(archive.code, kind);
            if (!loaded)
                return ER_NOT_FOUND;
            layouts = kinds.emplace(kind, std::move(*loaded)).first;
        }
        TRY(export_record_with_rows(archive, set, run.file, options, layouts->second));
        ++run.written;
        return ok;
    });
}

/// The file that the user names, or that the request gives in the program folder.
std::optional<FileSpec> target_file(const ArchiveDesc& archive, const TextExportRequest& request) {
    if (request.file_name)
        return program_folder().with_name(*request.file_name);
    FileTypeList types;
    GXAddFileType(types, "TEXT"_cc, "File di testo", "txt");
    std::string proposed;
    if (TXListRefGetText(data_dictionary().various, archive.code, proposed).failed() || proposed.empty())
        proposed = program_text("EXPS"_cc);
    FileReply reply;
    if (!GXPutFile(reply, types, "Nomina il file di export", proposed))
        return std::nullopt;
    return reply.spec;
}

/// To append, the new file begins with the old one; it replaces it only once it is whole.
ErrorCode copy_old_file(ExportRun& run, const FileSpec& target) {
    ByteVector old;
    if (const ErrorCode read = FAReadWholeFile(old, target); read.failed())
        return run.report(read, "filo"_cc, FASpecToPath(target));
    if (const ErrorCode copied = FAWriteExact(run.file, ByteView(old)); copied.failed())
        return run.report(copied, "fieo"_cc, FASpecToPath(target));
    return ok;
}

/// The editions' files follow the text export, which always runs.
void run_edition_exports(ArchiveDesc& archive) {
    const std::uint32_t features = program_prefs().feature_flags.get();
    if (archive.code == DBMGRecord::archive_code) {
        if ((features & retailer_article_file) != 0)
            export_retailer_articles(archive);
        if ((features & logistics_catalogue) != 0)
            export_logistics_catalogue(archive);
    }
    if (archive.code == "DBCF"_cc && (program_prefs().client_flags.get() & customers_to_partner) != 0)
        export_customers_idoc(archive);
}

/// The records written, or none when the file was not put in place.
std::optional<int> write_export(ExportRun& run, AtomicFile& output, const FileSpec& target) {
    ErrorCode written = run.request.new_file ? ErrorCode(ok) : copy_old_file(run, target);
    if (written.succeeded()) {
        const KeptRecord kept(run.archive);
        written = is_flat(run.archive) ? export_flat(run) : export_typed(run);
    }
    if (written.failed()) {
        if (!run.reported)
            report_error(written, "exwr"_cc, FASpecToPath(target));
        return std::nullopt;
    }
    // A write that failed on the way stays with the file, and the old file stays in place.
    if (const ErrorCode committed = output.commit(); committed.failed()) {
        report_error(committed, "exwr"_cc, FASpecToPath(target));
        return std::nullopt;
    }
    return run.written;
}

} // namespace

int export_archive_to_text(ArchiveDesc& archive, const TextExportRequest& request) {
    if (!may_transfer_archive(archive.code, ExchangeMode::Export)) {
        (void)show_message_by_code(msg::transfer_not_allowed);
        return 0;
    }
    const bool lots =
        company_keeps_lots(archive.code) && show_message_box(program_text("EXCO"_cc), 1, ButtonSet::NoYes) == 0;
    ProgressWindow progress;
    progress.set_second_message(archive_title(archive.code));
    if (!progress.start(program_text("EXPS"_cc), std::max(archive.list.record_count, 1)))
        return 0;
    const std::optional<FileSpec> target = target_file(archive, request);
    if (!target)
        return 0;

    AtomicFile output;
    if (const ErrorCode opened = output.open(*target); opened.failed()) {
        report_error(opened, "filc"_cc, FASpecToPath(*target));
        return 0;
    }
    ExportRun run{.archive = archive, .request = request, .progress = progress, .file = output.file(), .lots = lots};
    const std::optional<int> written = write_export(run, output, *target);
    if (!written)
        return 0;
    run_edition_exports(archive);
    run.show_count();
    progress.finish(run.read);
    (void)show_message_box(TXFormat("Schede esportate: %d", *written), 0, ButtonSet::Continue);
    return *written;
}

std::optional<std::string> field_heading_text(const FieldPath& path, std::string_view) {
    DictionaryCards* cards = dictionary_cards();
    DictionaryCards::Card card;
    if (!cards || cards->read(path, card).failed() || card.title.empty())
        return std::nullopt;
    return card.title;
}
