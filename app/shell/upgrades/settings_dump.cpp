// The current company's record, status block and fixed codes copied to three files of the program folder, each the
// bare bytes of its block, and written back from them.
#include "app/shell/messages.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "app/shell/upgrades/upgrades.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_format.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/core/tbxf.h"
#include "resources/shell/upgrades.h"

#include <array>

namespace {

struct DumpFile {
    std::string_view name;
    ByteSpan block;
};

std::array<DumpFile, 3> dump_files(SessionArea& area) {
    return {DumpFile{"tbut.dump", writable_bytes_of(area.company)},
            DumpFile{"syst.dump", writable_bytes_of(area.status)},
            DumpFile{"cofix.dump", writable_bytes_of(area.fixed_data)}};
}

/// The whole file, which must be exactly as long as its block: anything else is not a dump of it.
ErrorCode read_dump(std::string_view name, ByteVector& bytes) {
    FileHandle file = FAOpenFile(program_folder().with_name(name), FileMode::Read);
    if (!file)
        return msg::settings_dump_missing;
    const ErrorCode size = FAGetFileSize(file);
    if (size.failed())
        return size;
    if (static_cast<std::size_t>(size.value()) != bytes.size())
        return msg::settings_dump_wrong_size;
    TRY(FAReadExact(file, bytes, SeekFrom::Start, 0));
    return FACloseFile(file);
}

ErrorCode write_blocks(SessionArea& area) {
    const int company = area.company_number();
    db::Transaction transaction;
    TRY(db::put(area.company, company));
    // The status block stores what differs from the copy last read: read it first, so that the whole block goes back.
    SystemStatus stored;
    TRY(QRMUpdate_Local_Systatus(stored));
    TRY(QRMWrite_Systatus(area.status));
    TRY(db::put(area.fixed_data, company));
    return transaction.commit();
}

/// Told once, with the file that failed when there is one.
void tell_failure(ErrorCode failure, std::string_view file) {
    if (failure == msg::settings_dump_missing || failure == msg::settings_dump_wrong_size)
        (void)show_message_box(TXFormat(message_text(failure), file), 1, ButtonSet::Error);
    else
        report_error(failure, "RDUM"_cc, file);
}

} // namespace

ErrorCode dump_company_settings() {
    SessionArea& area = session();
    const int company = area.company_number();
    // The files take what the database holds now; a block that cannot be read leaves the earlier files as they are.
    const ErrorCode read = [&] {
        TRY(db::read(area.company, company));
        TRY(QRMUpdate_Local_Systatus(area.status));
        return QRMUpdate_Local_CoFix(area.fixed_data);
    }();
    if (read.failed()) {
        report_error(read, "DUMP"_cc);
        return read;
    }
    for (const DumpFile& file : dump_files(area))
        if (const ErrorCode written = write_whole_file(program_folder().with_name(file.name), file.block);
            written.failed()) {
            report_error(written, "DUMP"_cc, file.name);
            return written;
        }
    return ok;
}

ErrorCode restore_company_settings() {
    SessionArea& area = session();
    const std::array<DumpFile, 3> files = dump_files(area);
    // All three are read before anything changes, so that a missing or short one leaves the company as it was.
    std::array<ByteVector, 3> contents;
    for (std::size_t i = 0; i < files.size(); ++i) {
        contents[i].resize(files[i].block.size());
        if (const ErrorCode read = read_dump(files[i].name, contents[i]); read.failed()) {
            tell_failure(read, files[i].name);
            return read;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        std::ranges::copy(contents[i], files[i].block.begin());
    const ErrorCode written = write_blocks(area);
    // The session takes what the database holds now: the restored blocks, or the old ones after a failure.
    const ErrorCode refreshed = refresh_archive_catalog(true);
    if (written.failed()) {
        tell_failure(written, {});
        return written;
    }
    return refreshed;
}
