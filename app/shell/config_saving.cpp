#include "app/shell/config_saving.h"

#include "app/shell/archive_desc.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"

#include <algorithm>
#include <cstring>

ErrorCode write_company_status(const SystemStatus& status) {
    SessionArea& area = session();
    ArchiveDesc* archive = find_archive_desc(SystemStatus::archive_code);
    if (!archive) {
        SystemStatus written = status;
        TRY(QRMWrite_Systatus(written));
        area.status = written;
        return ok;
    }
    archive->window.record.resize(std::max(archive->window.record.size(), sizeof(SystemStatus)));
    std::memcpy(archive->window.record.data(), &status, sizeof(SystemStatus));
    TRY(write_config_record(*archive, area.company_number()));
    area.status = status;
    return ok;
}

StatusBlocksBefore::StatusBlocksBefore() : status_(session().status), common_(session().common) {}

void StatusBlocksBefore::restore() const {
    SessionArea& area = session();
    // Read again, so that the next write is compared with what the server really holds.
    if (QRMUpdate_Local_Systatus(area.status).failed())
        area.status = status_;
    if (QRMUpdate_Local_CmmnData(area.common).failed())
        area.common = common_;
}
