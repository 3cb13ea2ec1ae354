/*
 * Prints one label for each parcel of a document, all from a single band. The fields common to the
 * labels are filled once, after the print job has started; the loop then changes only the parcel's
 * number and caption before each print. When a record id is given, the stored document is locked
 * first and stays locked until the job has ended.
 */
#include "app/sales/printing/parcel_labels.h"

#include "app/print/print_front.h"
#include "app/sales/printing/document_texts.h"
#include "app/shell/messages.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbcf.h"
#include "resources/database/messages.h"
#include "resources/sales/parcel_labels.h"

#include <algorithm>

namespace {

constexpr FourCharCode parcels_report = "SOPA"_cc;
constexpr FourCharCode label_band = "ETCO"_cc;

/// Where the goods go: the destination that the document names, else its customer, as the document holds them.
void fill_destination(const DBDFRecord& document, bands::sopa::Etco& label) {
    // A name or a first-line name alone is enough to choose the destination, and the block is then
    // taken whole: its blank fields stay blank and are not completed from the customer's, so two
    // addresses never mix on a label.
    if (!document.destination_name.is_blank() || !document.destination.is_blank()) {
        label.name = document.destination_name;
        label.name_2 = document.destination_name_2;
        label.address = document.destination_address;
        label.postcode = document.destination_postcode;
        label.town = document.destination_town;
        label.province = document.destination_province;
        return;
    }
    label.name = document.name;
    label.name_2 = document.name_2;
    label.address = document.address;
    label.postcode = document.postcode;
    label.town = document.town;
    label.province = document.province;
}

/// The label as every parcel prints it: the document's, the customer's when it is still there, and the company's
/// fields, the destination, and who carries the goods.
void fill_label(ReportPrint& print, const DBDFRecord& document, int parcels) {
    print.fill(label_band, ConstRecordDescriptor(document));
    const RecordDescriptor band = print.record(label_band);
    DBCFRecord customer{};
    // Without a customer record the label goes on with what the document itself holds.
    if (db::value_or_reported(db::find(customer, DBCFRecord::Key::by_code, document.customer)) != 0)
        FVCopyMatchingFields(ConstRecordDescriptor(customer), band);
    // The document's own copy of its customer wins over the customer's present record.
    FVCopyMatchingFields(ConstRecordDescriptor(document), band);
    prn_fill_firm_fields(band);
    bands::sopa::Etco values{};
    // The band is read into the typed values first, so that the copy back at the end returns what
    // was gathered above, not the initial values of fields left unset here.
    FVCopyMatchingFields(ConstRecordDescriptor(band), RecordDescriptor(values));
    fill_destination(document, values);
    // A new text for each call, since transport_by_text writes nothing when the document names no
    // one for the transport.
    Text<50> transport;
    transport_by_text(document, transport);
    values.transport = transport;
    const TransportBy by = document.transport_by.get();
    // At most one of the three boxes gets its mark: for Recipient they hold "", "X " and "".
    values.by_sender = Text<2>(by == TransportBy::Sender ? "X " : "");
    values.by_recipient = Text<2>(by == TransportBy::Recipient ? "X " : "");
    values.by_carrier = Text<2>(by == TransportBy::Carrier ? "X " : "");
    values.parcels = static_cast<std::int16_t>(parcels);
    FVCopyMatchingFields(ConstRecordDescriptor(values), band);
}

} // namespace

PrintOutcome print_parcel_labels(const DBDFRecord& document, RecordId id, const std::string& tab_separated_file) {
    // Declared outside the branch so that the lock lasts through the whole print. An id of 0 takes
    // no lock, as when the document window is already editing the record.
    std::optional<db::RecordLock> lock;
    if (id != 0) {
        lock.emplace(DBDFRecord::archive_code, id);
        if (lock->status().failed()) {
            (void)show_message_by_code(lock->status() == ER_RECORD_LOCKED ? ErrorCode(msg::record_locked)
                                                                          : lock->status());
            return PrintOutcome::Refused;
        }
    }
    // A document without parcels still gets the label of its one parcel.
    const int parcels = std::max<int>(1, document.packages.get());
    ReportPrint print({.report = parcels_report,
                       .layout = parcels_report,
                       .total = parcels,
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    fill_label(print, document, parcels);
    const RecordDescriptor band = print.record(label_band);
    // With 3 parcels the captions run from "Collo 1 di 3" to "Collo 3 di 3". A cancel or a failed
    // band leaves the loop, not the function, so the job is still finished and its outcome
    // returned.
    for (int parcel = 1; parcel <= parcels; ++parcel) {
        print.progress(parcel);
        if (print.cancelled())
            break;
        set_value_by_code(band, "NCOL"_cc, Int16(static_cast<std::int16_t>(parcel)));
        set_value_by_code(band, "COLL"_cc, Text<22>(TXFormat("Collo %d di %d", parcel, parcels)));
        if (!print.print(label_band))
            break;
    }
    return print.finish();
}
