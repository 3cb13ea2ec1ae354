// What the customers' window keeps while it is open, and the steps that its handler and its field procedure share.
#pragma once

#include "app/archives/form_values.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/banks/bank_branches.h"
#include "app/shell/archive_desc.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/text.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbcf.h"

#include <cstdint>
#include <optional>

class DialogObject;

/// The extra buttons of the record window (`xbut`), numbered from 1 in the order they show.
enum class CustomerButton : int { Ledger = 1, DueSchedule, Orders, Card, Iban, Email };

/// The extra buttons that are enabled, bit n-1 for button n.
namespace customer_buttons {
constexpr std::uint32_t bit(CustomerButton button) { return 1u << (static_cast<int>(button) - 1); }
inline constexpr std::uint32_t ledger = bit(CustomerButton::Ledger);
inline constexpr std::uint32_t due_schedule = bit(CustomerButton::DueSchedule);
inline constexpr std::uint32_t orders = bit(CustomerButton::Orders);
inline constexpr std::uint32_t card = bit(CustomerButton::Card);
inline constexpr std::uint32_t iban = bit(CustomerButton::Iban);
inline constexpr std::uint32_t email = bit(CustomerButton::Email);
inline constexpr std::uint32_t of_new = iban;
inline constexpr std::uint32_t of_stored = ledger | due_schedule | orders | card;
inline constexpr std::uint32_t of_locked = of_stored | iban;
} // namespace customer_buttons

struct CustomerWindowState {
    /// The archive whose record window this is, from the window's creation to its release.
    ArchiveDesc* archive = nullptr;
    std::uint32_t buttons = 0;
    /// The number that a new record's code shows; the database gives the real one when it stores it.
    int proposed_number = 0;
    Text<6> proposed_code;
    Text<4> default_delivery_term;
    /// The record as read, to which the form's fields are laid when it is written: what the form does not show stays.
    std::optional<DBCFRecord> loaded;
    /// What the IBAN dialog gives back; shared with the dialog, which may outlive the window.
    std::shared_ptr<IbanDialogRecord> iban = std::make_shared<IbanDialogRecord>();

    /// The record window and its first page while it is open; null otherwise.
    DialogObject* open_dialog() const;
    FormView* form() const;
};

/// The value a field commits, or the shown one for the other fields.
template <class Value>
Value shown_or_committed(const FieldCall& call, FourCharCode field) {
    const Value value = shown<Value>(call.view, field);
    return call.code == field ? committed(call, value) : value;
}
inline void show_number(FormView& view, FourCharCode field, int value) {
    (void)FMSetFieldAndUpdate(view, field, static_cast<std::int16_t>(value));
}
void set_field_locked(FormView& view, FourCharCode field, bool locked);

/// Whether the company numbers its customers and suppliers itself.
bool automatic_codes_on();

// The form (customer_form.cpp)
ErrorCode dbcf_field_proc(CustomerWindowState& state, FieldCall& call);
/// What a record shown derives: locks, years, balances, credit, a new record's defaults, the IBAN's parts.
void show_customer(CustomerWindowState& state, FormView& view);
void show_email_button(CustomerWindowState& state, bool has_address);
/// The number after the last that the server has given, as this workstation proposes it for a new record.
void propose_automatic_number(CustomerWindowState& state);
void show_dbcf_iban(FormView& view);
void compute_dbcf_balance(FormView& view);
void compute_residual_credit(CustomerWindowState& state, FormView& view);

// The figures (customer_figures.cpp)
/// The customer that the descriptor shows, as a copy; none when its record is not a customer's.
std::optional<DBCFRecord> customer_of(const ArchiveDesc& archive);
void load_dbcf_progressives(CustomerWindowState& state, FormView& view, bool duplicate);
void store_dbcf_progressives(CustomerWindowState& state, ArchiveDesc& archive, FormView& view);

// After a save and from the sub-dialogs (customer_saving.cpp)
/// Asks each warning of the bank coordinates and the addresses in turn; field_answer::refused once the user
/// chooses to correct one.
ErrorCode check_customer_before_save(FormView& view);
void customer_saved(CustomerWindowState& state, ArchiveDesc& archive, bool inserted);
/// The payee of a supplier, with its data, under the supplier's code with "P" first; -2146 when that code exists.
ErrorCode create_payee_from_dbcf(const DBCFRecord& supplier, Text<6>& code);
void iban_accepted(CustomerWindowState& state, FormView& view);
