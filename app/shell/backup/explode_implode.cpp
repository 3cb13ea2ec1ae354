/*
 * Explodes a company store into one disk file per object and implodes such files into a new store.
 * Exploding walks the object list and exports each entry, collecting the names that fail in the
 * caller's Explosion. Imploding creates the store, imports the dictionary into it, then makes one
 * pass per company, in which each archive is created from the new dictionary and filled record by
 * record from the disk file opened through the old one. The Implosion struct carries both
 * dictionaries, the log and the store through these steps. FICardInit comes before any card call,
 * and each way out after it goes through FICardEnd.
 */
#include "app/shell/backup/explode_implode.h"

#include "app/archives/text_logs.h"
#include "app/shell/backup/backup_file.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "framework/platform/input.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/files/object_file.h"
#include "framework/storage/card_file.h"
#include "framework/storage/store.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/file_dialogs.h"
#include "records/archive_scope.h"
#include "resources/shell/backup.h"

#include <optional>

namespace {

constexpr int progress_total = 200;
constexpr FourCharCode fixed_codes_archive = "TBXF"_cc;
constexpr std::string_view shared_file = "bigj";
constexpr std::string_view new_store_name = "_Vor_";

/// Where the explosion goes: beside the store, else in the program's folder.
FileSpec explosion_folder(const FileSpec& store) {
    // The suffix goes after the whole name, extension included: "Ditta.moxl" gives
    // "Ditta.moxl_exp".
    const FileSpec wanted = store.without_name().with_name(std::string(store.name()) + "_exp");
    FileSpec made;
    if (FACreateFolder(wanted, true, &made).succeeded())
        return made;
    return program_folder();
}

/// Copies one object out; an existing file of that name is replaced only once the copy is whole.
ErrorCode export_object(FIStore& store, const FileSpec& folder, const std::string& object) {
    const std::string name = backup_file_name(object);
    // "." and ".." would name a folder rather than a file in it, so they are refused like an empty
    // name, and explode_store lists the object as failed.
    if (name.empty() || name == "." || name == "..")
        return ER_BAD_NAME;
    const FileSpec file = folder.with_name(name);
    const bool exists = TRY_VALUE(FAGetItemKind(file)) == item_is_file;
    return FIExportFile(store, file, object, exists ? CopyFlags::DeleteFirst : CopyFlags::None, 0);
}

/// The number of company files that the chosen file's head gives, at its byte 8; 1 when it cannot be read.
int company_count_of(const FileSpec& chosen) {
    // The count is a big-endian 16-bit number, so the bytes 00 03 at offsets 8 and 9 give 3. At
    // least 10 bytes must have been read for both to be there; a shorter file counts as one
    // company. A stored 0 is returned as it is, and implode_files then makes no company pass.
    FileHandle file = FAOpenFile(chosen, FileMode::Read);
    std::array<std::uint8_t, 70> head{};
    if (!file || FARead(file, head) < 10)
        return 1;
    return head[8] << 8 | head[9];
}

std::string without_database_extension(std::string_view name) {
    std::string base(name);
    // The name must be longer than the extension, so a file called just ".moxl" keeps its name.
    // Only the two spellings tested are removed.
    if (base.size() > 5 && (base.ends_with(".moxl") || base.ends_with(".MOXL")))
        base.resize(base.size() - 5);
    return base;
}

/// One implosion: the dictionaries old and new, the new store and the log of the records that failed.
struct Implosion {
    FileSpec folder;
    std::string base;
    ObjLocation store;
    CardDictionary old_dictionary;
    CardDictionary new_dictionary;
    std::unique_ptr<TextLog> log;
    ProgressBox* progress = nullptr;

    // Writes three lines for each failed record: the error code, the record number passed through
    // the same call in place of a code, and at most the first 32 bytes of the record as raw text.
    void log_failure(ErrorCode code, FourCharCode archive, std::uint32_t number, ByteView record) {
        DataDictionary& dictionary = data_dictionary();
        (void)write_archive_error_line(*log, code, archive, dictionary.warnings, dictionary.errors);
        (void)write_archive_error_line(*log, static_cast<std::int32_t>(number), archive, dictionary.warnings,
                                       dictionary.errors);
        (void)write_log_line(
            *log, std::string(reinterpret_cast<const char*>(record.data()), std::min<std::size_t>(record.size(), 32)));
    }

    /// Whether the record is one to copy: present, or for files that keep no marks, with a first word.
    static bool is_present(const CardFile& reader, ErrorCode read, ByteView record, FourCharCode archive) {
        // A read can succeed and still answer 1, which means that there is no record at this
        // number; the caller then goes on to the next one.
        if (read.value() == 1)
            return false;
        // For these files the answer of the read is enough. For the others a slot counts as empty
        // when its first four bytes are all zero: 00 00 00 00 is skipped, 00 00 00 01 is copied.
        if (archive == fixed_codes_archive || reader.entry.chained())
            return true;
        return record.size() >= 4 && (record[0] | record[1] | record[2] | record[3]) != 0;
    }

    // The writer's name has no folder because the new dictionary is opened on the store, while the
    // reader's lies in the folder of the exploded files. When either cannot be opened the archive
    // is left without records and no error is returned.
    void copy_records(FourCharCode archive, const std::string& file_name) {
        CardFile writer;
        CardFile reader;
        if (FICardOpen(writer, new_dictionary, ResourceId(archive).value(), FileSpec().with_name(file_name)).failed())
            return;
        // The writer is already open here, so it has to be closed before leaving.
        if (FICardOpenData(reader, old_dictionary, ResourceId(archive).value(), folder.with_name(file_name)).failed()) {
            (void)FICardClose(writer);
            return;
        }
        // The buffer has the record size of the new dictionary's entry, and the same buffer serves
        // the reads from the old file.
        std::vector<std::uint8_t> record(writer.entry.record_size);
        if (progress)
            progress->set_total(std::max(1, FICardCount(reader).value()));
        // Record numbers start at 1. The first failed read ends the loop, while an empty slot is
        // only skipped, so gaps between records don't stop the copy.
        for (std::uint32_t number = 1;; ++number) {
            const ErrorCode read = FICardRead(reader, number, record);
            if (read.failed())
                break;
            if (progress)
                progress->step(static_cast<int>(number));
            if (!is_present(reader, read, record, archive))
                continue;
            // The record goes out under number 0 and not under its number in the old file. A
            // failed write is logged with the old number and the copy goes on.
            if (const ErrorCode written = FICardWrite(writer, 0, record); written.failed())
                log_failure(written, archive, number, record);
        }
        (void)FICardCloseData(reader);
        (void)FICardClose(writer);
    }

    /// One archive of the company's pass; its creation's result ends the walk when it failed.
    ErrorCode implode_archive(FourCharCode archive, int company) {
        // A yearless archive is shared by the companies: it is made once, in the pass of company
        // 1, under the name "bigj". With two companies, a yearly archive is made as base001 and
        // base002.
        const bool yearless = is_archive_yearless(archive);
        if (yearless && company > 1)
            return ok;
        const std::string file_name = yearless ? std::string(shared_file) : company_file_name(base, company);
        const ErrorCode created =
            FICardCreate(new_dictionary, ResourceId(archive).value(), FileSpec().with_name(file_name));
        if (created.failed())
            report_error(created, "CREA"_cc, code_to_text(archive));
        // The copy runs whatever the creation gave; the creation's result is returned afterwards
        // for the caller to judge.
        copy_records(archive, file_name);
        return created;
    }
};

// With an empty extension no type is added, so the dialog gets an empty type list and `type` and
// `description` have no effect.
std::optional<FileSpec> choose_file(FourCharCode type, std::string_view description, std::string_view extension,
                                    std::string_view prompt) {
    FileTypeList types;
    if (!extension.empty())
        GXAddFileType(types, type, description, extension);
    FileReply reply;
    if (!GXGetFile(reply, types, GetFileFlags::File, prompt))
        return std::nullopt;
    return reply.spec;
}

void explode_command() {
    const std::optional<FileSpec> chosen = choose_file("MOXL"_cc, "Azienda Zelmo", "moxl", "Esplodi l'archivio:");
    if (!chosen)
        return;
    Explosion explosion;
    ErrorCode result = ok;
    {
        // The inner block ends the life of the progress box before a message is shown.
        ProgressBox box(program_text("EXPL"_cc), progress_total);
        result = explode_store(*chosen, explosion, &box);
    }
    // A file that is no store gets its own message, other errors a report with the path. When only
    // some objects failed, the report names the first of them.
    if (result == msg::not_an_object_store)
        (void)show_message_by_code(result);
    else if (result.failed())
        report_error(result, "MPSR"_cc, FASpecToPath(*chosen));
    else if (!explosion.failed.empty())
        report_error(msg::explosion_copy_failed, "MPSR"_cc, explosion.failed.front());
}

void implode_command() {
    // The exploded files carry no extension of their own.
    const std::optional<FileSpec> chosen = choose_file("TDTA"_cc, "xxx", {}, "Implodi l'archivio:");
    if (!chosen)
        return;
    // The Control key is read after the dialog has closed, so it must be held at that moment to
    // get a folder instead of a single store file.
    const bool as_folder = has(WMGetModifiers(), ModifierKeys::Control);
    ErrorCode result = ok;
    {
        ProgressBox box(program_text("IMPL"_cc), progress_total);
        result = implode_files(*chosen, as_folder, &box);
    }
    if (result == msg::implosion_store_failed)
        (void)show_message_by_code(result);
}

/// An explosion first, then an implosion, each whatever the other came to.
void explode_implode_command() {
    explode_command();
    implode_command();
}

} // namespace

ErrorCode explode_store(const FileSpec& store, Explosion& explosion, ProgressBox* progress) {
    // The package of stores starts with the first use of one.
    (void)FIInit();
    ObjLocation location;
    const ErrorCode opened = FIOpenLocation(location, store, StoreOpenFlags::None, false);
    // An opening that succeeds with a value below 1 is no store either, but its location is open
    // and must be closed.
    if (opened.failed() || opened.value() < 1) {
        if (opened.succeeded())
            (void)FICloseLocation(location);
        return msg::not_an_object_store;
    }
    explosion.folder = explosion_folder(store);
    FIStore* objects = FIStoreOfLocation(location);
    ErrorCode walked = objects ? FIRewindObjects(*objects) : ER_PARAM;
    FIObjectListing listing;
    // The walk goes on until FINextObject gives no further object. A failed export doesn't stop
    // it, and `walked` keeps the result of the rewind, which is what the function returns.
    while (walked.succeeded() && FINextObject(*objects, listing).succeeded()) {
        if (export_object(*objects, explosion.folder, listing.name).succeeded())
            ++explosion.copied;
        else
            explosion.failed.push_back(listing.name);
        // Failed objects count as steps too, so the bar moves with each object handled.
        if (progress)
            progress->step(explosion.copied + static_cast<int>(explosion.failed.size()));
    }
    (void)FICloseLocation(location);
    return walked.failed() ? walked : ErrorCode(ok);
}

std::string company_file_name(std::string_view base, int company) {
    constexpr std::string_view digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string number(3, '0');
    // Writes the number in base 36 from the last place backwards, over a field of zeros. Company
    // 10 gives "00A"; company 37 has remainder 1 and quotient 1 and gives "011". Three places hold
    // up to 46655.
    for (int place = 2, value = company; place >= 0 && value > 0; --place, value /= 36)
        number[static_cast<std::size_t>(place)] = digits[static_cast<std::size_t>(value % 36)];
    return std::string(base) + number;
}

ErrorCode implode_files(const FileSpec& chosen, bool as_folder, ProgressBox* progress) {
    (void)FIInit();
    Implosion implosion;
    implosion.progress = progress;
    implosion.folder = chosen.without_name();
    implosion.base = std::string(chosen.name());
    if (const ErrorCode prepared = FICardInit(nullptr); prepared.failed())
        report_error(prepared, "DSND"_cc);
    // The store has to exist and be open before the dictionary is imported, since the import
    // writes into it. Both early returns end the card package that was started above.
    const FileSpec store_spec = implosion.folder.with_name(new_store_name);
    if (const ErrorCode created = FICreateLocation(store_spec, !as_folder); created.failed()) {
        report_error(created, "CREV"_cc, FASpecToPath(store_spec));
        (void)FICardEnd();
        return msg::implosion_store_failed;
    }
    if (const ErrorCode opened = FIOpenLocation(implosion.store, store_spec, StoreOpenFlags::None, false);
        opened.failed()) {
        report_error(opened, "OPEV"_cc, FASpecToPath(store_spec));
        (void)FICardEnd();
        return msg::implosion_store_failed;
    }
    const int companies = company_count_of(chosen);

    // For a chosen file "Ditta.moxl" the old dictionary is "DSDitta.tdic" in the same folder. The
    // new one has a fixed name and no folder, as an object of the store.
    const FileSpec old_dictionary =
        implosion.folder.with_name("DS" + without_database_extension(chosen.name()) + ".tdic");
    const FileSpec new_dictionary = FileSpec().with_name("DSbigj.tdic");
    ObjectCopyOptions copy{.create_object = true, .type = "DICT"_cc};
    if (const ErrorCode copied = FIObjImportFile(&implosion.store, new_dictionary, old_dictionary, copy);
        copied.failed())
        report_error(copied, "DICT"_cc, FASpecToPath(old_dictionary));
    if (const ErrorCode opened = FICardOpenDictionary(implosion.old_dictionary, nullptr, old_dictionary, nullptr, 0);
        opened.failed())
        report_error(opened, "DICT"_cc, FASpecToPath(old_dictionary));
    // Opened only after the import above, which puts this object into the store.
    if (const ErrorCode opened =
            FICardOpenDictionary(implosion.new_dictionary, &implosion.store, new_dictionary, &implosion.store, 0);
        opened.failed())
        report_error(opened, "DICT"_cc, "DSbigj.tdic");
    implosion.log = create_text_log(implosion.folder.with_name("_impl_err.log"));

    for (int company = 1; company <= companies; ++company) {
        // The archive codes are gathered first and worked on after the walk, so no archive is
        // created while the dictionary's resources are being enumerated. Those of type fdic come
        // before those of cidf.
        std::vector<FourCharCode> archives;
        for (const FourCharCode type : {"fdic"_cc, "cidf"_cc})
            (void)RFForEachResource(implosion.new_dictionary.file, type, any_id,
                                    [&](ResFile&, const ResourceHeader& header, int) {
                                        archives.push_back(header.id.code());
                                        return ok;
                                    });
        ErrorCode walked = ok;
        // The first archive that cannot be created ends this company's pass, and the test below
        // then ends the passes of the companies that follow.
        for (const FourCharCode archive : archives)
            if (walked = implosion.implode_archive(archive, company); walked.failed())
                break;
        if (walked.failed()) {
            report_error(walked, "SRS_"_cc);
            break;
        }
    }

    (void)close_text_log(std::move(implosion.log));
    (void)FICardCloseDictionary(implosion.old_dictionary);
    (void)FICardCloseDictionary(implosion.new_dictionary);
    (void)FICloseLocation(implosion.store);
    if (const ErrorCode ended = FICardEnd(); ended.failed())
        report_error(ended, "DSND"_cc);
    return ok;
}

void register_explode_implode_command() {
    register_command(
        "MPSR"_cc, [](FourCharCode) { explode_implode_command(); }, CommandCheck::None);
}
