// The numbering lock of the document types: the wait for a type that another workstation is numbering, the next
// number of the year, and the counter written with the document that takes the number.
#include "app/sales/documents/numbering.h"

#include "app/sales/documents/document_head_rules.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/tasks/ticks.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/sales/definitive_print.h"

#include <memory>

namespace {

/// The journal's phase of the numbering's events.
constexpr std::uint32_t numbering_phase = 0x08000000;
/// Between two looks at the box and the time-out: a tick of the clock, about 16 ms.
constexpr int wait_ticks = 1;

/// The type's code as the journal takes it: its two characters as one 16-bit number.
std::int32_t journal_code(const Text<2>& code) {
    return static_cast<std::int32_t>(static_cast<std::uint8_t>(code[0]) |
                                     (static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[1])) << 8));
}

bool previous_year() { return session().fiscal_year == FiscalYear::Previous; }

Int32& year_number(TBTDRecord& type) { return previous_year() ? type.last_number_previous_year : type.last_number; }
DayNumber& year_date(TBTDRecord& type) { return previous_year() ? type.last_date_previous_year : type.last_date; }

/// The number taken into the year's fields: it only ever rises, and so does the date.
void raise_counter(TBTDRecord& type, std::int32_t number, DayNumber date) {
    if (number > year_number(type).get())
        year_number(type) = number;
    if (date > year_date(type))
        year_date(type) = date;
}

/// The program's wait: the box stays open across the rounds, each of two seconds, in which the window stays
/// responsive; false once its "Annulla" was pressed.
NumberingWait box_wait() {
    auto box = std::make_shared<std::optional<ModelessMessageBox>>();
    return [box] {
        if (!*box)
            box->emplace(program_text("TDLK"_cc), ButtonSet::Cancel);
        Timeout round;
        SHTimeoutStart(round, numbering_retry_tenths);
        while (!SHTimeoutExpired(round)) {
            if ((*box)->result() >= 0)
                return false;
            SHWaitTicks(wait_ticks);
            SHFlushEvents();
        }
        return (*box)->result() < 0;
    };
}

/// Tries again after each wait until the lock is taken or the wait gives up.
bool wait_for_type(std::optional<db::RecordLock>& lock, RecordId id, const NumberingWait& given) {
    const NumberingWait wait = given ? given : box_wait();
    while (wait()) {
        lock.emplace(TBTDRecord::archive_code, id);
        if (lock->status().succeeded()) {
            QRMAdd2Journal("LCK2"_cc, numbering_phase, lock->status().value());
            return true;
        }
        QRMAdd2Journal("LCK3"_cc, numbering_phase, lock->status().value());
        lock.reset();
    }
    return false;
}

} // namespace

NumberingLock::~NumberingLock() {
    if (held())
        unlock_tbtd_numbering(*this, 0);
}

ErrorCode lock_tbtd_numbering(const Text<2>& code, NumberingLock& lock, const NumberingWait& wait) {
    if (lock.held())
        unlock_tbtd_numbering(lock, 0);
    TBTDRecord type;
    const RecordId id = TRY_VALUE(db::find(type, DocumentTypeKey::by_code, code));
    if (id == 0)
        return -1;
    lock.lock_.emplace(TBTDRecord::archive_code, id);
    if (const ErrorCode taken = lock.lock_->status(); taken.failed()) {
        lock.lock_.reset();
        if (taken != ER_RECORD_LOCKED)
            return taken;
        QRMAdd2Journal("LCK1"_cc, numbering_phase, taken.value(), journal_code(code), static_cast<std::int32_t>(id));
        if (!wait_for_type(lock.lock_, id, wait))
            return -1;
    }
    // The record as it is now that nobody else may number it.
    if (const ErrorCode read = db::read(type, id); read.failed()) {
        lock.lock_.reset();
        return read;
    }
    lock.id_ = id;
    lock.type_ = type;
    lock.stored_ = 0;
    lock.next_ = next_document_number(type, nullptr, session().fiscal_year);
    QRMAdd2Journal("LOCK"_cc, numbering_phase, lock.next_, journal_code(code), static_cast<std::int32_t>(id));
    return static_cast<std::int32_t>(id);
}

ErrorCode lock_document_numbering(const TBTDRecord& type, NumberingLock& lock, const NumberingWait& wait) {
    const ErrorCode locked = lock_tbtd_numbering(type.code, lock, wait);
    if (locked.value() <= 0 || lock.next_number() != 0)
        return locked;
    unlock_tbtd_numbering(lock, 0);
    // Without the type that keeps the shared counter nothing could be numbered: the user is told, not left waiting.
    const Text<2> owner = default_numbering_type(type.kind.get());
    TBTDRecord shared;
    if (TRY_VALUE(db::find(shared, DocumentTypeKey::by_code, owner)) == 0)
        return msg::numbering_owner_missing;
    return lock_tbtd_numbering(owner, lock, wait);
}

ErrorCode store_used_number(NumberingLock& lock, std::int32_t number, DayNumber date) {
    if (!lock.held())
        return ER_BAD_CALL;
    TBTDRecord type = lock.type_;
    // The stored record, rather than the copy: a counter that a user raised by hand meanwhile stays raised.
    TRY(db::read(type, lock.id_));
    raise_counter(type, number, date);
    TRY(db::put(type, lock.id_));
    lock.type_ = type;
    lock.stored_ = number;
    return ok;
}

void tell_numbering_refusal(ErrorCode locked) {
    if (locked.failed() && locked.value() != -1)
        (void)show_message_by_code(locked);
}

void number_committed(NumberingLock& lock, std::int32_t number) {
    if (lock.held() && number >= lock.next_)
        lock.next_ = number + 1;
}

void unlock_tbtd_numbering(NumberingLock& lock, std::int32_t used_number, DayNumber date) {
    if (!lock.held())
        return;
    const std::int32_t code = journal_code(lock.type_.code);
    const auto id = static_cast<std::int32_t>(lock.id_);
    if (used_number != 0) {
        if (lock.stored_ != used_number)
            if (const ErrorCode written =
                    db::modify<TBTDRecord>(lock.id_, [&](TBTDRecord& type) { raise_counter(type, used_number, date); });
                written.failed())
                report_error(written, "TDDF"_cc);
        QRMAdd2Journal("UNLK"_cc, numbering_phase, used_number, code, id);
    } else {
        QRMAdd2Journal("ULK1"_cc, numbering_phase, 0, code, id);
    }
    lock.lock_.reset();
    lock.id_ = 0;
    lock.next_ = 0;
    lock.stored_ = 0;
}
