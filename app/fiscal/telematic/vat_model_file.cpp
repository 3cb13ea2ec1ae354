// Window 1570: the VAT returns of a range of internal numbers into their telematic file. The returns are read and
// their records made before the user is asked for a name, so that a range without returns, or a value that does not
// fit its field, is told before anything is written; the file is written beside its target and takes its name only
// once it is complete.
#include "app/fiscal/telematic/vat_model_file.h"

#include "app/ledger/procedures/accounting_procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/windows/file_dialogs.h"

#include <algorithm>
#include <limits>

namespace {

constexpr FourCharCode report_code = "GFDP"_cc;
constexpr FourCharCode form_item = "FM01"_cc;

VatModelFileKind kind_of(const VatModelFileData& data) {
    return data.kind.get() == 2 ? VatModelFileKind::Declaration : VatModelFileKind::Communication;
}

/// What the form asks that no file could carry.
ErrorCode check_request(VatModelFileKind kind, const VatModelFileForm& form) {
    if (form.anum.get() != 0 && form.anum.get() < form.dnum.get())
        return msg::vat_model_range_reversed;
    if (kind == VatModelFileKind::Declaration && session().company.tax_code.is_blank())
        return msg::vat_model_company_without_tax_code;
    if (kind == VatModelFileKind::Communication && form.cfis.is_blank())
        return msg::vat_model_supplier_without_tax_code;
    return ok;
}

/// The returns numbered from `first` through `last`, in their order. False when the user stopped or the reading
/// failed, which has been told.
bool read_models(std::int32_t first, std::int32_t last, std::vector<TBDPRecord>& models) {
    std::int32_t count = 0;
    (void)QRMGetDBStatus(TBDPRecord::archive_code, 0, count);
    ProgressWindow progress;
    if (!progress.start(program_text(report_code), std::max(1, count)))
        return false;
    int stepped = 0;
    db::Scan<TBDPRecord> scan(VatReturnKey::by_number);
    for (const TBDPRecord& model : scan) {
        progress.step(++stepped);
        if (progress.is_cancelled())
            break;
        const std::int32_t number = model.head.number.get();
        if (number > last)
            break;
        if (number >= first)
            models.push_back(model);
    }
    if (const ErrorCode read = scan.status(); read.failed()) {
        report_error(read, report_code);
        return false;
    }
    if (progress.is_cancelled())
        return false;
    progress.finish(stepped);
    return true;
}

void tell_fault(ErrorCode built, const TelematicFault& fault) {
    if (built == msg::telematic_value_too_long)
        (void)show_message_box(TXFormat(message_text(built), fault.field.c_str(), fault.record.c_str()), 1,
                               ButtonSet::Error);
    else
        (void)show_message_by_code(built);
}

/// The data are the taxpayer's own until the user says an intermediary sends them.
ErrorCode range_fields(FieldCall& call) {
    VatModelFileForm* shown = call.form<VatModelFileForm>();
    if (shown && call.n == field_event::reformatted && shown->tfor.get() == 0) {
        shown->tfor = 1;
        (void)call.view.update_field("TFOR"_cc);
    }
    return ok;
}

} // namespace

void write_vat_model_file(const VatModelFileData& data, const VatModelFileForm& form) {
    const VatModelFileKind kind = kind_of(data);
    if (const ErrorCode refused = check_request(kind, form); refused.failed()) {
        (void)show_message_by_code(refused);
        return;
    }
    const std::int32_t first = form.dnum.get();
    const std::int32_t last = form.anum.get() == 0 ? std::numeric_limits<std::int32_t>::max() : form.anum.get();
    std::vector<TBDPRecord> models;
    if (!read_models(first, last, models))
        return;

    VatModelFileOptions options{.kind = kind,
                                .by_intermediary = form.tfor.get() == 2,
                                .supplier_tax_code = form.cfis,
                                .producer = software_producer_tax_code(program_prefs())};
    std::vector<std::string> records;
    TelematicFault fault;
    if (const ErrorCode built = vat_model_file_records(options, session().company, models, records, fault);
        built.failed()) {
        tell_fault(built, fault);
        return;
    }

    FileTypeList types;
    GXAddFileType(types, "TEXT"_cc, "Text File", "txt");
    FileReply reply;
    if (!GXPutFile(reply, types, program_text("TLNF"_cc), kind == VatModelFileKind::Declaration ? "DichIVA" : "ComIVA"))
        return;
    if (write_telematic_file(reply.spec, records).failed())
        (void)show_message_by_code(msg::telematic_file_not_written);
}

void register_vat_model_file() {
    add_accounting_procedure({
        .code = report_code,
        .member = members::gfdp,
        .window = windows::vat_model_file,
        .defaults = [](DialogObject& dialog) { dialog.data<VatModelFileData>().kind = 1; },
        .form_fields = range_fields,
        .report =
            [](DialogObject& dialog, ByteView) {
                if (const auto* form = WMGetFormRecord<VatModelFileForm>(dialog, form_item))
                    write_vat_model_file(dialog.data<VatModelFileData>(), *form);
            },
    });
}
