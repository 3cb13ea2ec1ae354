// The conversions that records of an older layout need once: each fills the fields that its version added, in every
// company, and marks the database as converted in the same transaction, so that a conversion that stopped half way
// leaves the records as they were and runs again whole at the next login.
#include "app/archives/text_logs.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "app/shell/upgrades/company_rounds.h"
#include "app/shell/upgrades/upgrades.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_format.h"
#include "records/core/cmmn.h"
#include "records/core/dbno.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/record_head.h"
#include "records/rules/codes.h"
#include "records/sales/dbdf.h"
#include "records/schema.h"
#include "records/tables/tbai.h"
#include "records/tables/tbde.h"
#include "records/tables/tbtc.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

/// Off while a numbered step runs, so that its rewrites do not fill the activity journal; on again however it ends.
class JournalPaused {
public:
    // The destructor turns the journal on whatever its state was before, so these must not be
    // nested: the inner one would end the pause of the outer.
    JournalPaused() { QRMSetJournalMode(false); }
    ~JournalPaused() { QRMSetJournalMode(true); }
    JournalPaused(const JournalPaused&) = delete;
    JournalPaused& operator=(const JournalPaused&) = delete;
};

/// What the passes of one step share: its box, whose text begins with the step's, and the companies it visits.
struct StepRun {
    // The members refer to the locals of run_in_every_company and to its title, so a StepRun must
    // not outlive that call.
    ProgressBox& progress;
    std::string_view title;
    CompanyRound& companies;

    void begin_pass(FourCharCode archive, std::string_view label) {
        progress.set_text(TXFormat("%s %s", title, label));
        // The count is that of the company entered last, so a pass begins after the company has
        // been entered. A negative count becomes a total of 0.
        progress.set_total(std::max(0, get_catalog_record_count(archive)));
    }
};

/// Rewrites each record of the archive that `change` alters; the first write that fails stops the step.
template <class Record, class Change>
ErrorCode rewrite_each(StepRun& run, std::string_view label, Change change) {
    run.begin_pass(Record::archive_code, label);
    db::ByteScan scan(Record::archive_code, 1);
    Record record{};
    while (scan.next(writable_bytes_of(record))) {
        run.progress.step(1);
        // The copy shows whether `change` altered a byte. A record that already holds the new
        // values is not written, so a pass over converted records costs reading alone.
        const Record before = record;
        change(record);
        if (std::memcmp(&before, &record, sizeof record) == 0)
            continue;
        if (const ErrorCode written = db::put(record, scan.id()); written.failed()) {
            report_error(written, "PUTR"_cc);
            return written;
        }
    }
    // The loop ends both at the last record and at a failed read; the status tells the two apart,
    // and a failure here keeps the step from being committed.
    return scan.status();
}

/// The same pass, once for a store that the companies share.
template <class Record, class Change>
ErrorCode rewrite_each_store(StepRun& run, std::string_view label, Change change) {
    // takes_pass marks a shared archive as visited when it is asked, not when the pass ends.
    // Within one step, ask once per archive and company: a second question about a shared archive
    // would get false and skip its pass.
    if (!run.companies.takes_pass(Record::archive_code))
        return ok;
    return rewrite_each<Record>(run, label, change);
}

template <class Record, class Key>
ErrorCode add_missing(const Record& record, Key key, const auto& code) {
    // An existing record with this code stays as it is, whatever its other fields hold, so the
    // user's own version is not overwritten.
    if (TRY_VALUE(db::exists(key, code)))
        return ok;
    if (const ErrorCode added = db::append(record); added.failed()) {
        report_error(added, "PUTR"_cc);
        return added;
    }
    return ok;
}

/// The bit is set in the transaction that made the conversion, on the database's block as it is now, so that no
/// counter that another workstation moved goes back.
ErrorCode commit_with_bit(db::Transaction& transaction, DataUpgrades bit) {
    SessionArea& area = session();
    TRY(QRMUpdate_Local_CmmnData(area.common));
    // Adds the bit to those already set: 0b0011 with the bit 0b0100 gives 0b0111.
    area.common.upgrades = area.common.upgrades.get() | bit;
    const ErrorCode written = QRMWrite_CmmnData(area.common);
    const ErrorCode committed = written.failed() ? written : transaction.commit();
    // The session's copy already carries the bit here. Reading the block again takes it out, or
    // is_done would report a conversion that was not stored.
    if (committed.failed())
        (void)QRMUpdate_Local_CmmnData(area.common);
    return committed;
}

/// Runs `passes` in each company, the first first, inside one transaction that also sets the bit.
template <class Passes>
ErrorCode run_in_every_company(std::string_view title, DataUpgrades bit, Passes passes) {
    // The order of these locals counts, as they are destroyed in reverse: the transaction ends
    // first, then the box closes, and last the round returns to the company that was current.
    // Nothing is thus still open in the transaction when the companies change back.
    CompanyRound companies;
    ProgressBox progress(title, 20);
    db::Transaction transaction;
    StepRun run{progress, title, companies};
    const int count = company_count();
    for (int company = 0; company < count; ++company) {
        if (const ErrorCode entered = companies.enter(company); entered.failed()) {
            report_error(entered, "AZIE"_cc);
            return entered;
        }
        // A failure leaves before commit_with_bit, so the bit stays unset and the whole step is
        // due again.
        TRY(passes(run));
    }
    // One commit covers all the companies. Committing inside the loop would leave some converted
    // without the bit, and the next run would go over them again.
    if (const ErrorCode committed = commit_with_bit(transaction, bit); committed.failed()) {
        report_error(committed, "CMDA"_cc);
        return committed;
    }
    return ok;
}

// Fiscal documents

/// What a document still waits for: 1 nothing, not being definitive yet; 2 a delivery note for an invoice that has
/// not taken it; 3 nothing, being settled.
std::int16_t invoicing_state(const DBDFRecord& document) {
    if (!has(document.flags.get(), DocumentFlags::Definitive))
        return 1;
    // A definitive delivery note to be invoiced, with invoice number 0, gives 2; with invoice
    // number 57 it gives 3. A definitive document of another kind gives 3 as well. The test above
    // comes first, so the same note gives 1 until it is definitive.
    if (document.kind.get() == DocumentKind::DeliveryNote && document.to_invoice.get() == YesNo::Yes &&
        document.invoice_number.get() == 0)
        return 2;
    return 3;
}

ErrorCode upgrade_fiscal_documents() {
    return run_in_every_company("Aggiornamento Documenti Fiscali...", DataUpgrades::FiscalDocuments, [](StepRun& run) {
        return rewrite_each<DBDFRecord>(
            run, "", [](DBDFRecord& document) { document.invoicing_state = invoicing_state(document); });
    });
}

// Notes

enum class OwnerNumber { None, Head, Short };

/// An archive whose notes the old layout named by record id alone, and how a note names its record now.
struct NoteOwner {
    FourCharCode archive;
    // Used as the buffer's size only when the program's schema does not describe the archive.
    std::uint16_t size;
    std::uint8_t key_length; ///< of the code that begins the record after its head; 0 for none
    // Where the number comes from: the record's head, the 16-bit value right after the head, or
    // nowhere, which leaves 0.
    OwnerNumber number;
};

constexpr auto code_only = OwnerNumber::None;
constexpr auto numbered = OwnerNumber::Head;

// The key length and the number are independent: DBCF gives a note both a 6-character code and the
// head's number, DBBA a code alone, DBDF a number alone. Change the array's count along with the
// rows, since a count too high adds empty owners without a compile error.
constexpr std::array<NoteOwner, 64> note_owners{{
    {"DBAC"_cc, 136, 16, numbered},
    {"DBAG"_cc, 446, 4, code_only},
    {"DBAQ"_cc, 980, 0, numbered},
    {"DBBA"_cc, 220, 6, code_only},
    {"DBBZ"_cc, 580, 6, code_only},
    {"DBCA"_cc, 76, 0, numbered},
    {"DBCE"_cc, 290, 0, numbered},
    {"DBCF"_cc, 2176, 6, numbered},
    {"DBCS"_cc, 38, 0, numbered},
    {"DBDF"_cc, 1672, 0, numbered},
    {"DBDI"_cc, 156, 0, numbered},
    {"DBDR"_cc, 76, 0, numbered},
    {"DBEF"_cc, 1438, 0, numbered},
    {"DBFD"_cc, 114, 0, numbered},
    {"DBIL"_cc, 450, 0, numbered},
    {"DBIN"_cc, 748, 16, code_only},
    {"DBLI"_cc, 116, 0, OwnerNumber::Short},
    {"DBLO"_cc, 96, 0, numbered},
    {"DBMC"_cc, 60, 0, numbered},
    {"DBMG"_cc, 3788, 16, numbered},
    {"DBMI"_cc, 306, 16, code_only},
    {"DBML"_cc, 60, 0, numbered},
    {"DBMV"_cc, 146, 0, numbered},
    {"DBOR"_cc, 1608, 0, numbered},
    {"DBPA"_cc, 408, 0, numbered},
    {"DBPE"_cc, 478, 6, code_only},
    {"DBPM"_cc, 344, 0, numbered},
    {"DBPN"_cc, 392, 0, numbered},
    {"DBPP"_cc, 122, 0, numbered},
    {"DBPR"_cc, 240, 0, numbered},
    {"DBSK"_cc, 274, 10, code_only},
    {"DBSN"_cc, 52, 0, numbered},
    {"TBAI"_cc, 182, 4, code_only},
    {"TBCB"_cc, 160, 2, code_only},
    {"TBCC"_cc, 310, 4, code_only},
    {"TBCM"_cc, 116, 4, code_only},
    {"TBCO"_cc, 68, 2, code_only},
    {"TBCP"_cc, 282, 4, code_only},
    {"TBCR"_cc, 390, 16, code_only},
    {"TBCT"_cc, 120, 6, code_only},
    {"TBDE"_cc, 72, 2, code_only},
    {"TBDP"_cc, 582, 0, numbered},
    {"TBGS"_cc, 88, 16, code_only},
    {"TBLQ"_cc, 278, 0, numbered},
    {"TBMA"_cc, 70, 2, code_only},
    {"TBMF"_cc, 224, 4, code_only},
    {"TBMM"_cc, 334, 8, code_only},
    {"TBNC"_cc, 178, 10, code_only},
    {"TBOL"_cc, 84, 12, code_only},
    {"TBPG"_cc, 178, 8, code_only},
    {"TBPU"_cc, 1620, 0, numbered},
    {"TBQA"_cc, 74, 4, code_only},
    {"TBQC"_cc, 104, 4, code_only},
    {"TBRG"_cc, 72, 4, code_only},
    {"TBRV"_cc, 102, 2, code_only},
    {"TBSC"_cc, 40, 2, code_only},
    {"TBTC"_cc, 142, 4, code_only},
    {"TBTD"_cc, 100, 2, code_only},
    {"TBTP"_cc, 68, 2, code_only},
    {"TBUT"_cc, 876, 10, code_only},
    {"TBVA"_cc, 102, 2, code_only},
    {"TBVE"_cc, 324, 2, code_only},
    {"TBXE"_cc, 818, 12, code_only},
    {"TBZO"_cc, 72, 2, code_only},
}};

// Null for an archive outside the table; its notes are then passed over and keep what they hold.
const NoteOwner* find_note_owner(FourCharCode archive) {
    for (const NoteOwner& owner : note_owners)
        if (owner.archive == archive)
            return &owner;
    return nullptr;
}

/// A note of a shared archive goes with the first company; any other with its own.
bool is_note_of_company(const DBNORecord& note, int company_index) {
    const int company = note.company.get();
    // A note with company 3 matches index 2 alone, and one with company 0 matches index 0 alone.
    // No note is therefore converted in two companies, and its owner is read while the matching
    // company is current.
    return company == company_index + 1 || (company == 0 && company_index == 0);
}

std::string trimmed_text(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    // Trailing spaces alone are cut: "AB  " becomes "AB", and a text of nothing but spaces becomes
    // empty. Used for the log's lines, not for what is stored.
    return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

/// The owner's code and number as the note keeps them now. False when the owner cannot be read.
bool fill_note_owner(const NoteOwner& owner, DBNORecord& note, ErrorCode& read) {
    const ArchiveSchema* schema = program_schema().find(owner.archive);
    // The schema's size comes first, because the buffer must fit the record as the program now
    // describes it.
    ByteVector record(schema ? schema->size : owner.size);
    read = QRMGetRecordFromRecID(owner.archive, note.owner_id.get(), record);
    // Leaves before any field of the note is touched; the caller finds the reason in `read`.
    if (read.failed())
        return false;
    RecordHead head;
    // Copied out rather than read through a cast pointer, as the byte buffer does not promise the
    // alignment or type of a record head.
    std::memcpy(&head, record.data(), sizeof head);
    std::int32_t number = 0;
    if (owner.number == OwnerNumber::Head) {
        number = head.number.get();
    } else if (owner.number == OwnerNumber::Short) {
        std::int16_t value = 0;
        std::memcpy(&value, record.data() + sizeof head, sizeof value);
        number = value;
    }
    note.owner_number = number;
    // An owner with a code gives the characters right after its head. One without gives its number
    // as text, and the length 0 marks that: number 57 is kept as "57" with length 0.
    if (owner.key_length > 0) {
        note.owner_key = std::string_view(reinterpret_cast<const char*>(record.data() + sizeof head), owner.key_length);
        note.owner_key_length = owner.key_length;
    } else {
        note.owner_key = std::to_string(number);
        note.owner_key_length = 0;
    }
    return true;
}

ErrorCode upgrade_notes_of_company(StepRun& run, TextLog* log) {
    const int company = session().company_index;
    run.progress.set_text(TXFormat("%s", run.title));
    // Every note is read, to the last: a deleted one between them stops nothing.
    db::Scan<DBNORecord> notes(OldNoteKey::by_number);
    for (DBNORecord& note : notes) {
        // Counts the notes of other companies too, which is why the total set by upgrade_notes is
        // multiplied by the number of companies.
        run.progress.step(1);
        const NoteOwner* owner = find_note_owner(note.owner_archive.get());
        if (!owner || !is_note_of_company(note, company))
            continue;
        ErrorCode read;
        // An owner that cannot be read does not stop the pass: the note stays as it was and the
        // log gets a line. A note that cannot be written does stop it, and with it the whole
        // conversion.
        if (!fill_note_owner(*owner, note, read)) {
            if (log)
                (void)write_log_line(*log,
                                     TXFormat("!!!!err GetRecord = %d recid = %d", read.value(), note.owner_id.get()));
        } else if (const ErrorCode written =
                       QRMPutRecordFromRecID(DBNORecord::archive_code, notes.id(), bytes_of(note));
                   written.failed()) {
            if (log)
                (void)write_log_line(*log, TXFormat("!!!!err PutRecord = %d", written.value()));
            report_error(written, "PUNO"_cc);
            return written;
        }
        if (log)
            (void)write_log_line(*log,
                                 TXFormat("db = %R - codice = %s - noni = %d recid = %d - data = %s", owner->archive,
                                          trimmed_text(note.owner_key.view()), note.owner_number.get(),
                                          note.owner_id.get(), trimmed_text(note.text.view())));
    }
    return notes.status();
}

ErrorCode upgrade_notes() {
    const SessionArea& area = session();
    std::unique_ptr<TextLog> log = create_text_log(program_folder().with_name(area.company_name + "_DBNO.txt"));
    // A log that could not be opened leaves `lines` null. The notes are then converted all the
    // same, without a trace.
    TextLog* lines = log && log->opened.succeeded() ? log.get() : nullptr;
    const ErrorCode done = run_in_every_company("Aggiornamento Note...", DataUpgrades::Notes, [&](StepRun& run) {
        // With 500 notes and 3 companies the total is 1500, as each company's pass goes through
        // all the notes.
        run.progress.set_total(std::max(0, get_catalog_record_count(DBNORecord::archive_code)) * company_count());
        return upgrade_notes_of_company(run, lines);
    });
    if (log)
        (void)close_text_log(std::move(log));
    return done;
}

// Step x.7.1

ErrorCode add_deposit_titles(StepRun& run) {
    if (!run.companies.takes_pass(TBDERecord::archive_code))
        return ok;
    run.begin_pass(TBDERecord::archive_code, "Titoli di deposito");
    // Positions 10 to 29 make twenty titles. Codes already present are kept, and the missing ones
    // are added as the company's own goods.
    for (int position = 10; position < 30; ++position) {
        TBDERecord title{};
        title.code = make_deposit_title_code(position);
        title.owner = GoodsOwner::Own;
        TRY(add_missing(title, DepositTitleKey::by_code, title.code));
    }
    return ok;
}

ErrorCode add_delivery_terms(StepRun& run) {
    if (!run.companies.takes_pass(TBTCRecord::archive_code))
        return ok;
    struct Term {
        std::string_view code, description, text;
        Incoterm incoterm;
    };
    // The codes "01", "02" and "03" are the ones that convert_party_x71 writes into the parties;
    // change them in both places.
    for (const Term& term :
         {Term{"01", "Assegnato", "Trasporto a vostro carico", Incoterm::ExWorks},
          Term{"02", "Franco", "Trasporto a nostro carico", Incoterm::DeliveredDutyPaid},
          Term{"03", "Anticipato", "Trasporto anticipato a vostro carico", Incoterm::DeliveredDutyPaid}}) {
        TBTCRecord record{};
        record.code = term.code;
        record.description = term.description;
        record.long_description = term.text;
        record.incoterm = term.incoterm;
        TRY(add_missing(record, DeliveryTermKey::by_code, record.code));
    }
    return ok;
}

void convert_party_x71(DBCFRecord& party) {
    // The old number becomes a code of the delivery terms: 2 gives "02". With any other number the
    // party's present term stays as it is.
    switch (party.old_delivery_term.get()) {
        case 1: party.delivery_term = "01"; break;
        case 2: party.delivery_term = "02"; break;
        case 3: party.delivery_term = "03"; break;
        default: break;
    }
    // Either sign is enough to make a firm. A natural person with a VAT number is not private; one
    // whose VAT number is blank is.
    const bool is_firm = party.is_natural_person.get() == YesNo::No || !party.vat_number.trimmed().empty();
    party.is_private = is_firm ? YesNo::No : YesNo::Yes;
}

/// The payment state moved from the open item to its journal entry, when the item names one that exists.
ErrorCode move_payment_states(StepRun& run) {
    run.begin_pass(DBPARecord::archive_code, "Partite Aperte");
    // Has its own loop instead of rewrite_each, because the record to write may belong to another
    // archive than the one scanned.
    db::ByteScan scan(DBPARecord::archive_code, 1);
    DBPARecord item{};
    while (scan.next(writable_bytes_of(item))) {
        run.progress.step(1);
        DBPNRecord entry{};
        // Number 0 means that the item names no entry, so no search is made. The id 0 then sends
        // the state to the item itself, as it does when the entry is not found.
        const RecordId entry_id = item.journal_entry.get() == 0
                                      ? 0
                                      : TRY_VALUE(db::find(entry, JournalEntryKey::by_number, item.journal_entry));
        // The lambda brings both writes to one result, so that a failure of either is reported and
        // stops the step in the same way.
        const ErrorCode written = [&] {
            if (entry_id != 0) {
                entry.payment_state = PaymentState::Normal;
                return db::put(entry, entry_id);
            }
            item.payment_state = PaymentState::Normal;
            return db::put(item, scan.id());
        }();
        if (written.failed()) {
            report_error(written, "PUTR"_cc);
            return written;
        }
    }
    return scan.status();
}

ErrorCode upgrade_data_x71() {
    return run_in_every_company("Aggiornamento Dati x.7.1...", DataUpgrades::Step1, [](StepRun& run) {
        TRY(add_deposit_titles(run));
        // Comes before the parties, so that the codes they receive already exist as delivery
        // terms.
        TRY(add_delivery_terms(run));
        TRY(rewrite_each_store<DBCFRecord>(run, "Clienti-Fornitori", convert_party_x71));
        TRY(move_payment_states(run));
        return rewrite_each<DBRFRow>(run, "Aggregazioni", [](DBRFRow& member) { member.share = 100.00_dec; });
    });
}

// Step x.7.4

ErrorCode upgrade_data_x74() {
    return run_in_every_company("Aggiornamento Dati x.7.4...", DataUpgrades::Step4, [](StepRun& run) {
        // Banks may lie in a store that companies share, so they are asked about first; the
        // entries and documents below are gone through in every company.
        TRY(rewrite_each_store<DBBARecord>(run, "Banche", [](DBBARecord& bank) { bank.iban_country = "IT"; }));
        TRY(rewrite_each<DBPNRecord>(run, "Prima Nota", [](DBPNRecord& entry) { entry.variation_note = YesNo::No; }));
        return rewrite_each<DBDFRecord>(run, "Documenti Fiscali",
                                        [](DBDFRecord& document) { document.journal_value = 1; });
    });
}

// Step x.7.7

/// The nation of the list of nations for a country of the old list of EU countries; Italy for none or another.
Nation nation_of_country(IsoCountry country) {
    // Indexed by the old country's number less one, so the order of the values must not change.
    // Country 1 gives nations[0] = 23 and country 28 gives nations[27] = 181, while 0 or 29 falls
    // outside and gives 112.
    static constexpr std::array<std::int16_t, 28> nations{23,  82,  64,  89,  208, 78,  179, 109, 112, 127,
                                                          164, 175, 17,  77,  215, 195, 50,  71,  121, 126,
                                                          135, 174, 204, 205, 44,  235, 36,  181};
    const int index = static_cast<int>(country);
    return static_cast<Nation>(index >= 1 && index <= 28 ? nations[index - 1] : 112);
}

ErrorCode upgrade_data_x77() {
    return run_in_every_company("Aggiornamento Dati x.7.7...", DataUpgrades::Step7, [](StepRun& run) {
        TRY(rewrite_each_store<TBAIRecord>(run, "Aliquote IVA",
                                           [](TBAIRecord& code) { code.needs_reverse_charge = YesNo::No; }));
        TRY(rewrite_each_store<DBCFRecord>(run, "Clienti-Fornitori", [](DBCFRecord& party) {
            party.is_left_out_of_operations = YesNo::No;
            party.operations_contract = 1;
            // Derived from the old country field, which stays unchanged, so a repeated run reaches
            // the same nation.
            party.nation = nation_of_country(party.iso_country.get());
        }));
        return rewrite_each<DBRBRow>(run, "Righe Mov. Centri di Costo", [](DBRBRow& row) {
            row.out_of_budget = YesNo::No;
            row.repeatable = YesNo::No;
        });
    });
}

// Step x.7.8

ErrorCode upgrade_data_x78() {
    return run_in_every_company("Aggiornamento Dati x.7.8...", DataUpgrades::Step8, [](StepRun& run) {
        TRY(rewrite_each_store<DBSKRecord>(run, "Schede Contabili",
                                           [](DBSKRecord& account) { account.concerns_cost_centres = YesNo::No; }));
        // Membership and consents start at No, so that a party from the older layout does not
        // count as having agreed to anything.
        TRY(rewrite_each_store<DBCFRecord>(run, "Clienti-Fornitori", [](DBCFRecord& party) {
            party.fidelity_member = YesNo::No;
            party.email_consent = YesNo::No;
            party.sms_consent = YesNo::No;
            party.commercial_consent = YesNo::No;
        }));
        return rewrite_each<DBFDRecord>(run, "IVA Differita",
                                        [](DBFDRecord& deferral) { deferral.kind = DeferralKind::Deferred; });
    });
}

// Step x.7.9

ErrorCode upgrade_data_x79() {
    return run_in_every_company("Aggiornamento Dati x.7.9...", DataUpgrades::Step9, [](StepRun& run) {
        TRY(rewrite_each_store<DBCFRecord>(run, "Clienti-Fornitori", [](DBCFRecord& party) {
            party.is_leasing = YesNo::No;
            party.leasing_kind = 1;
            // A blank foreign state, even one made of spaces, gives section 1; any text in it
            // gives 2.
            party.operations_section = static_cast<std::int16_t>(party.foreign_state.trimmed().empty() ? 1 : 2);
        }));
        return rewrite_each<DBPNRecord>(run, "Prima Nota", [](DBPNRecord& entry) { entry.services = YesNo::No; });
    });
}

struct AskedStep {
    // Must be the same bit that `run` hands to run_in_every_company. This one is tested and that
    // one is stored, so if they differed the question would come back at every login.
    DataUpgrades bit;
    FourCharCode question;
    ErrorCode (*run)();
};

// The steps are offered in this order, oldest first. A database that lacks several gets a separate
// question and a separate transaction for each.
constexpr std::array<AskedStep, 5> asked_steps{{
    {DataUpgrades::Step1, "XX71"_cc, upgrade_data_x71},
    {DataUpgrades::Step4, "XX74"_cc, upgrade_data_x74},
    {DataUpgrades::Step7, "XX77"_cc, upgrade_data_x77},
    {DataUpgrades::Step8, "XX78"_cc, upgrade_data_x78},
    {DataUpgrades::Step9, "XX79"_cc, upgrade_data_x79},
}};

// Looks at the session's copy of the block, which commit_with_bit keeps in line with what was
// stored.
bool is_done(DataUpgrades bit) { return has(session().common.upgrades.get(), bit); }

} // namespace

// The first two conversions run without a question, even in an unattended session. A conversion
// that fails ends the function at once with its error, so the later ones wait for another login.
ErrorCode run_data_upgrades() {
    if (!is_done(DataUpgrades::FiscalDocuments)) {
        TRY(upgrade_fiscal_documents());
        // Reached only after the conversion has been committed; a failed one leaves the preference
        // alone.
        program_prefs().window_options = 1;
    }
    if (!is_done(DataUpgrades::Notes))
        TRY(upgrade_notes());
    ErrorCode result = ok;
    for (const AskedStep& step : asked_steps) {
        if (is_done(step.bit))
            continue;
        // Nobody is there to answer: the question waits for a login with a user at the screen.
        if (shell_state().unattended)
            continue;
        // Any answer but 0 refuses the step. Its bit stays unset, the next step is still offered,
        // and the function ends with -1 even if later steps succeed.
        if (show_message_box(program_text(step.question), 1, ButtonSet::NoYes) != 0) {
            result = -1;
            continue;
        }
        // Created after the question, so the journal is not paused while the box waits for an
        // answer. It ends with this turn of the loop, also when TRY returns early.
        const JournalPaused paused;
        TRY(step.run());
    }
    return result;
}
