// What each page of the fixed codes shows of the record, and the rules of its fields.
#include "app/archives/archive_windows.h"
#include "app/archives/tables/fixed_codes.h"
#include "app/archives/tables/table_forms.h"
#include "database/database.h"
#include "framework/ui/forms/form_view.h"
#include "records/rules/account_codes.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbcm.h"
#include "resources/archives/rules.h"
#include "resources/tables/fixed_codes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <tuple>

namespace {

// The fields of a page that the record holds in arrays, or that the status holds, each with its place in the form.

template <class Form>
auto control_accounts(Form& form) {
    // Pointers to the form's own fields, customers in places 0 to 4 and suppliers in 5 to 9. Three
    // lists share this order: this one, control_account_codes and the index that control_account
    // takes. Moving a field here alone would pair it with another field's code or another account
    // of the record.
    return std::array{&form.fxc1, &form.fxc2, &form.fxc3, &form.fxc4, &form.fxc5,
                      &form.fxf1, &form.fxf2, &form.fxf3, &form.fxf4, &form.fxf5};
}

/// The codes of the same fields, in the same order.
constexpr std::array control_account_codes{"FXC1"_cc, "FXC2"_cc, "FXC3"_cc, "FXC4"_cc, "FXC5"_cc,
                                           "FXF1"_cc, "FXF2"_cc, "FXF3"_cc, "FXF4"_cc, "FXF5"_cc};

// The form's fields for apportioned purchases, in the order of the record's array. The field
// ending in 0 is the tenth, so com0 goes with place 9, not with place 0.
template <class Form>
auto purchase_accounts(Form& form) {
    return std::array{&form.com1, &form.com2, &form.com3, &form.com4, &form.com5,
                      &form.com6, &form.com7, &form.com8, &form.com9, &form.com0};
}

// Each row is a tuple of references into the form: threshold, percentage, fixed amount. Assigning
// a tuple to a row therefore writes the form's fields, and a row must not outlive the form it was
// made from. With a const form the references are const and the rows can be read only.
template <class Form>
auto charge_rows(Form& form) {
    return std::array{std::tie(form.imp1, form.spp1, form.spt1), std::tie(form.imp2, form.spp2, form.spt2),
                      std::tie(form.imp3, form.spp3, form.spt3), std::tie(form.imp4, form.spp4, form.spt4)};
}

// The same kind of reference rows as charge_rows, with two members: the threshold, then the
// charge.
template <class Form>
auto bill_rows(Form& form) {
    return std::array{std::tie(form.sef1, form.sei1), std::tie(form.sef2, form.sei2), std::tie(form.sef3, form.sei3),
                      std::tie(form.sef4, form.sei4), std::tie(form.sef5, form.sei5)};
}

// Joins the record's two arrays of five under one index. Place 3 is the fourth customer account,
// and place 7 is supplier_accounts[2]. The index must stay below 10, for nothing here checks it.
Text<10>& control_account(CompanyFixedData& fixed, std::size_t n) {
    return n < 5 ? fixed.customer_accounts[n] : fixed.supplier_accounts[n - 5];
}

/// The page's record holds the page's form.
void load_own_parts(FixedCodesPage page, const CompanyFixedData& stored, const SystemStatus& status, ByteSpan bytes) {
    // The number goes with the bytes to FMFormRecord, which gives a typed pointer or null. On null
    // the page keeps what the copy of matching fields gave it.
    const int number = fixed_codes_form(page);
    // A working copy, because control_account hands out a reference that can be written, and the
    // stored record is const.
    CompanyFixedData fixed = stored;
    switch (page) {
        case FixedCodesPage::Accounting:
            if (auto* form = FMFormRecord<FixedCodesAccountingForm>(bytes, number)) {
                const auto fields = control_accounts(*form);
                for (std::size_t n = 0; n < fields.size(); ++n)
                    *fields[n] = control_account(fixed, n);
                // A status that never had one holds zeros, which show as blanks.
                form->fxps = Text<12>(status.extraordinary_income_grouping.view());
            }
            return;
        case FixedCodesPage::Takings:
            if (auto* form = FMFormRecord<FixedCodesTakingsForm>(bytes, number)) {
                const auto fields = purchase_accounts(*form);
                for (std::size_t n = 0; n < fields.size(); ++n)
                    *fields[n] = fixed.apportioned_purchase_accounts[n];
            }
            return;
        case FixedCodesPage::Invoicing:
            if (auto* form = FMFormRecord<FixedCodesInvoicingForm>(bytes, number)) {
                auto rows = charge_rows(*form);
                for (std::size_t n = 0; n < rows.size(); ++n) {
                    const ChargeBracket& bracket = fixed.charge_brackets[n];
                    // A tuple of references to the bracket is assigned to a tuple of references to
                    // the form, so the values themselves are copied, member by member: the order
                    // of the three must be that of charge_rows.
                    rows[n] = std::tie(bracket.threshold, bracket.percentage, bracket.fixed);
                }
            }
            return;
        case FixedCodesPage::Bills:
            if (auto* form = FMFormRecord<FixedCodesBillsForm>(bytes, number)) {
                auto rows = bill_rows(*form);
                for (std::size_t n = 0; n < rows.size(); ++n)
                    rows[n] = std::tie(fixed.bill_brackets[n].threshold, fixed.bill_brackets[n].charge);
            }
            return;
        // The remaining pages have no arrays of their own, and the copy of matching fields is all
        // they get.
        default: return;
    }
}

// The mirror of load_own_parts: the same lists and the same order, read from the form into the
// record and the status. A field added to one of the two must be added to the other, or it would
// be shown and not stored, or stored from a field that was not filled.
void store_own_parts(FixedCodesPage page, ByteView bytes, CompanyFixedData& fixed, SystemStatus& status) {
    const int number = fixed_codes_form(page);
    switch (page) {
        case FixedCodesPage::Accounting:
            if (const auto* form = FMFormRecord<FixedCodesAccountingForm>(bytes, number)) {
                const auto fields = control_accounts(*form);
                for (std::size_t n = 0; n < fields.size(); ++n)
                    control_account(fixed, n) = *fields[n];
                // The one value here that goes to the status and not to the company's record. The
                // window compares it with the session's to decide whether the status must be
                // written at all.
                status.extraordinary_income_grouping = form->fxps;
            }
            return;
        case FixedCodesPage::Takings:
            if (const auto* form = FMFormRecord<FixedCodesTakingsForm>(bytes, number)) {
                const auto fields = purchase_accounts(*form);
                for (std::size_t n = 0; n < fields.size(); ++n)
                    fixed.apportioned_purchase_accounts[n] = *fields[n];
            }
            return;
        case FixedCodesPage::Invoicing:
            if (const auto* form = FMFormRecord<FixedCodesInvoicingForm>(bytes, number)) {
                const auto rows = charge_rows(*form);
                for (std::size_t n = 0; n < rows.size(); ++n) {
                    ChargeBracket& bracket = fixed.charge_brackets[n];
                    // Here the tie is on the record's side, and the row's references to the const
                    // form are what it copies from.
                    std::tie(bracket.threshold, bracket.percentage, bracket.fixed) = rows[n];
                }
            }
            return;
        case FixedCodesPage::Bills:
            if (const auto* form = FMFormRecord<FixedCodesBillsForm>(bytes, number)) {
                const auto rows = bill_rows(*form);
                for (std::size_t n = 0; n < rows.size(); ++n)
                    std::tie(fixed.bill_brackets[n].threshold, fixed.bill_brackets[n].charge) = rows[n];
            }
            return;
        default: return;
    }
}

// The rules of the fields

ErrorCode check_account(const FieldCall& call) {
    // Works on the value being committed. A blank passes before the code is checked, so these
    // accounts may be left empty.
    const Text<10> account = committed(call, Text<10>());
    return account.is_blank() ? ok : check_subaccount_code(account);
}

/// A causal that does not exist passes: the user may enter it later.
std::optional<TBCCRecord> accounting_causal(const FieldCall& call) {
    const Text<4> code = committed(call, Text<4>());
    TBCCRecord causal;
    // A blank code is not looked up. It gives no causal, as does a search that comes to 0, and the
    // checks that call this treat no causal as nothing to refuse.
    if (code.is_blank() || db::value_or_reported(db::find(causal, AccountingCausalKey::by_code, code)) == 0)
        return std::nullopt;
    return causal;
}

// The warehouse counterpart of accounting_causal, with the same outcome for a blank or unknown
// code: no causal, and so no refusal from its callers.
std::optional<TBCMRecord> stock_causal(const FieldCall& call) {
    const Text<4> code = committed(call, Text<4>());
    TBCMRecord causal;
    if (code.is_blank() || db::value_or_reported(db::find(causal, StockCausalKey::by_code, code)) == 0)
        return std::nullopt;
    return causal;
}

/// The type first; the handling of open items, when both are wrong, is the one told.
ErrorCode check_causal(const FieldCall& call, CausalType type, ErrorCode wrong_type, OpenItemHandling items,
                       ErrorCode wrong_items) {
    const std::optional<TBCCRecord> causal = accounting_causal(call);
    if (!causal)
        return ok;
    // This test returns before the type is looked at, which is what gives it precedence. A causal
    // for FXCE that is not a customer invoice and also handles open items is refused with
    // causal_handles_open_items; the wrong type is told once the handling is right.
    if (causal->open_item_handling.get() != items)
        return wrong_items;
    return causal->type.get() != type ? wrong_type : ok;
}

// For the fields where the handling of open items does not matter: only the type of an existing
// causal is judged.
ErrorCode check_causal_type(const FieldCall& call, CausalType type, ErrorCode wrong_type) {
    const std::optional<TBCCRecord> causal = accounting_causal(call);
    return causal && causal->type.get() != type ? wrong_type : ok;
}

// Looks at the first character alone, not at whether the party exists. With 'C' as the letter,
// C00012 passes and F00012 is refused. The blank test comes first, so an empty field is not
// refused for lacking the letter.
ErrorCode check_party_code(const FieldCall& call, char first, ErrorCode refusal) {
    const Text<6> code = committed(call, Text<6>());
    return code.is_blank() || code.view().front() == first ? ok : refusal;
}

bool is_one_of(FourCharCode code, std::initializer_list<FourCharCode> codes) {
    return std::ranges::find(codes, code) != codes.end();
}

/// The ten control accounts are the company's customers and suppliers: each must be another account.
ErrorCode check_control_account(const FieldCall& call) {
    // The form of the code is settled first; a code that fails there is not compared with the
    // others.
    TRY(check_account(call));
    const auto* form = call.form<const FixedCodesAccountingForm>();
    // A blank ends the check here, since several control accounts may be empty at once and must
    // not count as repeated.
    const Text<10> typed = committed(call, Text<10>());
    if (!form || typed.is_blank())
        return ok;
    const auto fields = control_accounts(*form);
    // The field being committed is skipped by its code, because its own place in the form may
    // already hold the same value. For example, an account typed in FXF3 is compared with nine
    // fields, place 7 being left out, and is refused if FXC1 holds it.
    for (std::size_t n = 0; n < fields.size(); ++n)
        if (control_account_codes[n] != call.code && *fields[n] == typed)
            return msg::control_account_repeated;
    return ok;
}

ErrorCode accounting_field(FieldCall& call) {
    // The control accounts come first because they need more than the others:
    // check_control_account runs check_account itself and then looks for repeats.
    if (std::ranges::find(control_account_codes, call.code) != control_account_codes.end())
        return check_control_account(call);
    if (is_one_of(call.code, {"FXAA"_cc, "FXAP"_cc, "FXCO"_cc, "FXIA"_cc, "FXIC"_cc, "FXID"_cc, "FXIE"_cc, "FXIQ"_cc,
                              "FXIS"_cc, "FXIV"_cc, "FXPE"_cc, "FXPP"_cc, "FXSP"_cc, "FXSY"_cc, "FXUT"_cc}))
        return check_account(call);
    // The fields left are parties and causals. A field named nowhere in this procedure is accepted
    // as typed.
    switch (call.code) {
        case "FXFC"_cc: return check_party_code(call, 'C', msg::not_a_customer_code);
        case "FXDO"_cc: return check_party_code(call, 'F', msg::not_a_supplier_code);
        case "FXCE"_cc:
            return check_causal(call, CausalType::CustomerInvoice, msg::causal_not_customer_invoice,
                                OpenItemHandling::None, msg::causal_handles_open_items);
        case "FXCA"_cc:
        case "FXCP"_cc:
            return check_causal(call, CausalType::General, msg::causal_not_general, OpenItemHandling::None,
                                msg::causal_handles_open_items);
        default: return ok;
    }
}

// The accounts for purchases are checked one by one and not against each other, so the same
// account may stand in more than one of them.
ErrorCode takings_field(FieldCall& call) {
    if (call.code == "COCA"_cc)
        return check_causal_type(call, CausalType::Takings, msg::causal_not_takings);
    if (is_one_of(call.code, {"COM1"_cc, "COM2"_cc, "COM3"_cc, "COM4"_cc, "COM5"_cc, "COM6"_cc, "COM7"_cc, "COM8"_cc,
                              "COM9"_cc, "COM0"_cc}))
        return check_account(call);
    return ok;
}

ErrorCode check_opening_causal(const FieldCall& call, CausalGoods goods, ErrorCode refusal) {
    const std::optional<TBCMRecord> causal = stock_causal(call);
    if (!causal)
        return ok;
    // Both conditions must hold, and one message covers either failure: an opening causal for the
    // wrong goods is refused just as one that does not open the stock.
    return causal->goods.get() == goods && causal->type.get() == StockCausalType::OpeningStock ? ok : refusal;
}

ErrorCode warehouse_field(FieldCall& call) {
    switch (call.code) {
        case "FXZP"_cc: return check_opening_causal(call, CausalGoods::Own, msg::causal_not_own_opening_stock);
        case "FXZT"_cc: return check_opening_causal(call, CausalGoods::ThirdParty, msg::causal_not_held_opening_stock);
        default: return ok;
    }
}

// A pair counts as empty when both its amounts are zero; one amount that is not zero is enough to
// make a charge.
bool is_zero(const AmountPair& pair) { return pair.first.is_zero() && pair.second.is_zero(); }

// Reads the committed bytes as a value of the field's type. When their size differs the value
// stays zero, which check_charge_row takes as nothing typed. The bytes are copied and not cast, as
// they need not be aligned for the type; it must therefore be one that can be copied as bytes.
template <class Value>
Value typed_value(const FieldCall& call) {
    Value value{};
    if (call.value.size() == sizeof value)
        std::memcpy(&value, call.value.data(), sizeof value);
    return value;
}

/// A bracket charges a percentage or a fixed amount, not both: the value committed against the other one of its row.
ErrorCode check_charge_row(const FieldCall& call) {
    const auto* form = call.form<const FixedCodesInvoicingForm>();
    const std::string code = code_to_text(call.code);
    // The last character gives the row: SPT3 gives 2, the third bracket. The range test below must
    // precede the use of the row as an index.
    const int row = code.back() - '1';
    if (!form || row < 0 || row > 3)
        return ok;
    const auto rows = charge_rows(*form);
    const auto& [threshold, percentage, fixed] = rows[static_cast<std::size_t>(row)];
    // The typed value is taken from the call and its opposite from the form. If SPP2 receives 5
    // percent while spt2 holds an amount, both sides are filled and the value is refused. Typing
    // zero passes whatever the other side holds, so a user can clear one side and then fill the
    // other.
    const bool both = code.starts_with("SPP") ? !typed_value<Percent>(call).is_zero() && !is_zero(fixed)
                                              : !is_zero(typed_value<AmountPair>(call)) && !percentage.is_zero();
    return both ? msg::charge_percentage_and_fixed : ok;
}

ErrorCode invoicing_field(FieldCall& call) {
    if (is_one_of(call.code,
                  {"FXIN"_cc, "FXRB"_cc, "FXRD"_cc, "FXSB"_cc, "FXSI"_cc, "FXST"_cc, "FXSV"_cc, "FXTR"_cc, "FXVC"_cc}))
        return check_account(call);
    // These two causals need the general type, whatever they do with open items; the accounting
    // page is stricter with its own general causals.
    if (is_one_of(call.code, {"FXGC"_cc, "FXPA"_cc}))
        return check_causal_type(call, CausalType::General, msg::causal_not_general);
    // The thresholds of the brackets are not in this list: only the percentage and the fixed
    // amount of a row exclude each other.
    if (is_one_of(call.code, {"SPP1"_cc, "SPP2"_cc, "SPP3"_cc, "SPP4"_cc, "SPT1"_cc, "SPT2"_cc, "SPT3"_cc, "SPT4"_cc}))
        return check_charge_row(call);
    return ok;
}

// The page's one rule concerns SECC. Unlike the causals of the accounting page, which must leave
// open items alone, this one must increase them.
ErrorCode bills_field(FieldCall& call) {
    if (call.code != "SECC"_cc)
        return ok;
    return check_causal(call, CausalType::General, msg::causal_not_general, OpenItemHandling::Increases,
                        msg::causal_not_reopening_items);
}

/// What a causal of the counter must be, and the two codes it must name, each with what is told when it fails.
struct CounterCausalRule {
    StockCausalType type;
    ErrorCode wrong_type;
    // A pointer to a member picks which field of the causal is read, so that check_counter_causal
    // can serve warehouses and deposit titles with the same code.
    Text<2> TBCMRecord::*entry;
    ErrorCode without_entry;
    Text<2> TBCMRecord::*exit;
    ErrorCode without_exit;
};

/// A sale moves goods between warehouses, a customer's return between deposit titles.
constexpr CounterCausalRule counter_sale{StockCausalType::CounterSale, msg::causal_not_counter_sale,
                                         &TBCMRecord::entry_warehouse, msg::counter_sale_without_entry_warehouse,
                                         &TBCMRecord::exit_warehouse,  msg::counter_sale_without_exit_warehouse};
constexpr CounterCausalRule counter_return{StockCausalType::CustomerReturn, msg::causal_not_customer_return,
                                           &TBCMRecord::entry_deposit,      msg::counter_return_without_entry_deposit,
                                           &TBCMRecord::exit_deposit,       msg::counter_return_without_exit_deposit};

// Tests in order and stops at the first failure: the type, then the entry code, then the exit
// code. A causal of the right type that lacks both codes is refused for the entry; once that is
// filled in, the exit is told. An unknown or blank causal passes.
ErrorCode check_counter_causal(const FieldCall& call, const CounterCausalRule& rule) {
    const std::optional<TBCMRecord> causal = stock_causal(call);
    if (!causal)
        return ok;
    if (causal->type.get() != rule.type)
        return rule.wrong_type;
    if (((*causal).*rule.entry).is_blank())
        return rule.without_entry;
    return ((*causal).*rule.exit).is_blank() ? rule.without_exit : ok;
}

/// Of the values a counter causal lacks, the later one is told.
ErrorCode till_field(FieldCall& call) {
    switch (call.code) {
        case "FXCR"_cc: {
            // The kind of the code is decided by classify_account_code, and not by the first
            // letter as in check_party_code.
            const Text<6> code = committed(call, Text<6>());
            return code.is_blank() || classify_account_code(code.view()) == AccountCodeKind::Customer
                       ? ok
                       : msg::not_a_customer_code;
        }
        case "FXVE"_cc: return check_counter_causal(call, counter_sale);
        case "FXRE"_cc: return check_counter_causal(call, counter_return);
        default: return ok;
    }
}

// Gives fixed_codes_page_proc something to call for a page without checks, since calling an empty
// std::function would throw.
ErrorCode no_rules(FieldCall&) { return ok; }

} // namespace

// The order matters: the form is cleared, so that nothing of an earlier page remains; the fields
// that match are copied; then the arrays and the status fill the places that the copy does not
// serve. Clearing later would wipe what was loaded.
void load_fixed_codes_page(FixedCodesPage page, const CompanyFixedData& fixed, const SystemStatus& status,
                           RecordDescriptor form) {
    FVClearRecord(form);
    FVCopyMatchingFields(ConstRecordDescriptor(fixed), form);
    load_own_parts(page, fixed, status, form.record);
}

// The record and the status must come in already filled with what is stored. A page holds a part
// of the fields, and what it does not show keeps the value that the caller passed in. The caller
// also does the writing; nothing reaches the database from here.
void store_fixed_codes_page(FixedCodesPage page, ConstRecordDescriptor form, CompanyFixedData& fixed,
                            SystemStatus& status) {
    // The head belongs to the database.
    const RecordHead head = fixed.head;
    // The copy may touch the head as well, so the head is put back after it and not before.
    FVCopyMatchingFields(form, RecordDescriptor(fixed));
    fixed.head = head;
    store_own_parts(page, form.record, fixed, status);
}

// Chooses the page's rules once, when the page is installed, and returns a procedure that owns
// them. After a change of page the form needs a new procedure, because the one it has goes on
// applying the old page's rules.
TableFieldProc fixed_codes_page_proc(FixedCodesPage page) {
    std::function<ErrorCode(FieldCall&)> rules;
    switch (page) {
        case FixedCodesPage::Accounting: rules = accounting_field; break;
        case FixedCodesPage::Takings: rules = takings_field; break;
        case FixedCodesPage::Warehouse: rules = warehouse_field; break;
        case FixedCodesPage::Invoicing: rules = invoicing_field; break;
        case FixedCodesPage::Bills: rules = bills_field; break;
        case FixedCodesPage::Till: rules = till_field; break;
        default: rules = no_rules; break;
    }
    // The rules move into the closure, which can then outlive this function.
    return [rules = std::move(rules)](FieldCall& call) -> ErrorCode {
        // Only the events not named here reach the rules, so a rule need not test which event it
        // was called for.
        switch (call.n) {
            case field_event::reformatted:
            case field_event::entered: return ok;
            // The form's check only: the window's button stores the record.
            case field_event::leaving:
            case field_event::selection: return save_table_form("TBXF"_cc);
            default: return rules(call);
        }
    };
}
