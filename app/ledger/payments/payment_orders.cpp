// A run of payment orders: the instalments printed as a list or as an order to the bank, the bank file of the
// transfers and the entries of the payment and of its charges.
#include "app/ledger/payments/payment_orders.h"

#include "app/archives/business_tables.h"
#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/banks/company_banks.h"
#include "app/ledger/journal/procedure_entries.h"
#include "app/print/print_front.h"
#include "app/shell/archive_desc.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/windows/file_dialogs.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/tables/tbcc.h"

SupplierBank supplier_bank(const Text<6>& code) {
    SupplierBank found{.code = code};
    DBCFRecord supplier;
    if (db::value_or_reported(db::find(supplier, PartyKey::by_code, code)) == 0)
        return found;
    found.name = supplier.name;
    found.account = supplier.bank_account;
    found.check_letter = supplier.bank_check_letter;
    if (const std::optional<DBBARecord> branch = find_bank(supplier.bank)) {
        found.bank = branch->description;
        found.abi = branch->abi;
        found.cab = branch->cab;
    }
    return found;
}

namespace {

/// Prints the lines in either form, keeping the totals.
class OrderLines {
public:
    OrderLines(ReportPrint& print, const CompanyRules& rules, const PaymentSelection& selection, DayNumber reference)
        : print_(print), rules_(rules), selection_(selection), reference_(reference) {}

    /// False when the user cancelled.
    bool print_all(std::span<const PaymentDueLine> lines);
    bool print_totals();

private:
    bool line(const PaymentDueLine& due);
    bool close_supplier();
    bool close_day();
    bool separate();
    bool list_line(const PaymentDueLine& due);
    bool order_group();

    bool is_list() const { return selection_.form == PaymentForm::List; }

    ReportPrint& print_;
    const CompanyRules& rules_;
    const PaymentSelection& selection_;
    DayNumber reference_;

    bool first_ = true;
    DayNumber last_due_;
    bool after_rule_ = false; ///< "Lista": the last band printed is the separator
    SupplierBank supplier_;
    int supplier_lines_ = 0;
    AmountPair supplier_total_;
    std::vector<const PaymentDueLine*> group_; ///< "Modulo": the supplier's lines, printed once its total is known
    int day_lines_ = 0;
    AmountPair day_total_;
    AmountPair total_;
    AmountPair overdue_;
    int transfers_ = 0;
};

bool OrderLines::print_all(std::span<const PaymentDueLine> lines) {
    for (const PaymentDueLine& due : lines)
        if (!line(due))
            return false;
    if (first_)
        return true;
    // The last day's subtotal comes before its supplier's total, with the separator between them.
    const bool day_band = is_list() && day_lines_ > 1;
    return close_day() && (!day_band || supplier_lines_ <= 1 || separate()) && close_supplier();
}

bool OrderLines::line(const PaymentDueLine& due) {
    const bool new_supplier = first_ || due.line.supplier != supplier_.code;
    const bool new_date = first_ || due.due != last_due_;
    // A new day closes the day before, then a new supplier the supplier before, each followed by the separator.
    // The order to the bank parts the transfers it prints, not the days.
    if (!first_ && new_date && !(close_day() && separate()))
        return false;
    if (!first_ && new_supplier && !(close_supplier() && separate()))
        return false;
    if (new_supplier) {
        supplier_ = supplier_bank(due.line.supplier);
        supplier_lines_ = 0;
        supplier_total_ = {};
    }
    first_ = false;
    last_due_ = due.due;
    ++supplier_lines_;
    ++day_lines_;
    add_amount_pair(rules_, due.line.amount, supplier_total_);
    add_amount_pair(rules_, due.line.amount, day_total_);
    if (!is_list()) {
        group_.push_back(&due);
        return true;
    }
    add_amount_pair(rules_, due.line.amount, total_);
    if (due.due <= reference_)
        add_amount_pair(rules_, due.line.amount, overdue_);
    return list_line(due);
}

bool OrderLines::list_line(const PaymentDueLine& due) {
    bands::dpag::Rdip band{};
    // The due date shows on the first line of a day only.
    if (day_lines_ == 1)
        band.due = due.due;
    band.supplier = due.line.supplier;
    band.name = supplier_.name.view();
    band.document = due.line.document;
    band.document_date = due.line.document_date;
    band.term = due.payment_term;
    band.instalment = static_cast<std::int16_t>(due.instalment);
    band.instalment_amount = due.instalment_amount;
    band.open_amount = due.line.amount;
    band.bank = supplier_.bank.view();
    after_rule_ = false;
    return print_.band("RDIP"_cc, band);
}

bool OrderLines::close_supplier() {
    if (!is_list())
        return order_group();
    if (supplier_lines_ <= 1)
        return true;
    bands::dpag::Rdsc band{};
    band.name = supplier_.name.view();
    band.total = supplier_total_;
    band.bank = supplier_.bank.view();
    after_rule_ = false;
    return print_.band("RDSC"_cc, band);
}

bool OrderLines::close_day() {
    const int lines = std::exchange(day_lines_, 0);
    const AmountPair total = std::exchange(day_total_, AmountPair{});
    if (!is_list() || lines <= 1)
        return true;
    bands::dpag::Rdst band{.total = total};
    after_rule_ = false;
    return print_.band("RDST"_cc, band);
}

/// "Lista": the separator, never twice in a row.
bool OrderLines::separate() {
    if (!is_list() || after_rule_)
        return true;
    after_rule_ = true;
    return print_.print("LIVU"_cc);
}

/// A supplier of the order to the bank: its lines and its transfer, when it is paid anything.
bool OrderLines::order_group() {
    const std::vector<const PaymentDueLine*> group = std::exchange(group_, {});
    if (!supplier_total_.second.is_positive())
        return true;
    if (transfers_ > 0 && !print_.print("LIVV"_cc))
        return false;
    for (const PaymentDueLine* due : group) {
        bands::aupa::Raup band{};
        band.document = due->line.document;
        band.document_date = due->line.document_date;
        band.due = due->due;
        band.instalment = static_cast<std::int16_t>(due->instalment);
        band.reference = due->line.traceability.view();
        band.open_amount = due->line.amount;
        if (!print_.band("RAUP"_cc, band))
            return false;
        if (due->due <= reference_)
            add_amount_pair(rules_, due->line.amount, overdue_);
    }
    bands::aupa::Rtpa band{};
    band.supplier = supplier_.code;
    band.name = supplier_.name;
    band.bank = supplier_.bank;
    band.abi = supplier_.abi;
    band.cab = supplier_.cab;
    band.account = supplier_.account;
    band.check_letter = supplier_.check_letter;
    band.total = supplier_total_;
    add_amount_pair(rules_, supplier_total_, total_);
    ++transfers_;
    return print_.band("RTPA"_cc, band);
}

bool OrderLines::print_totals() {
    if (is_list()) {
        bands::dpag::Rdit band{.overdue = overdue_, .total = total_};
        band.not_due = total_;
        subtract_amount_pair(rules_, overdue_, band.not_due);
        return print_.band("RDIT"_cc, band);
    }
    bands::aupa::Rait band{};
    band.transfers = transfers_;
    band.total = total_;
    return print_.band("RAIT"_cc, band);
}

/// The lines in the page's form and the total band; false when the user cancelled.
bool print_payment_order_lines(ReportPrint& print, const CompanyRules& rules, const PaymentSelection& selection,
                               DayNumber reference, std::span<const PaymentDueLine> lines) {
    OrderLines order(print, rules, selection, reference);
    return order.print_all(lines) && order.print_totals();
}

/// The company bank that the run pays through; false when it names none or the bank is not found.
bool find_selected_bank(const PaymentSelection& selection, DBBZRecord& bank) {
    return !selection.company_bank.is_blank() &&
           db::value_or_reported(db::find(bank, CompanyBankKey::by_code, selection.company_bank)) != 0;
}

void print_head(ReportPrint& print, const PaymentSelection& selection, DayNumber reference) {
    DBBZRecord bank;
    const bool has_bank = find_selected_bank(selection, bank);
    // The company bank the payments go through, with its branch.
    const auto fill_bank = [&](RecordDescriptor head) {
        if (!has_bank)
            return;
        prn_fill_dbbz_fields(selection.company_bank, head);
        if (!bank.branch.is_blank())
            prn_fill_dbba_fields(bank.branch, head);
    };
    if (selection.form == PaymentForm::List) {
        bands::dpag::Hdip head{};
        fill_bank(RecordDescriptor(head));
        // "dal" and the first due date, or nothing when the list starts from the first instalment.
        head.from = selection.from.is_set()
                        ? Text<15>(" dal " + DTDateToText(selection.from, DateText::Separators | DateText::FullYear))
                        : Text<15>();
        head.reference = reference;
        head.value_date = selection.value_date;
        print.header(head);
        return;
    }
    // The order goes to the bank on the company's own heading.
    const TBUTRecord& company = session().company;
    print.header(bands::aupa::Hadp{
        .company_name = company.name,
        .company_address = company.address,
        .company_postcode = company.postcode,
        .company_town = company.town,
        .company_province = company.province,
        .company_vat_number = company.vat_number,
    });
    bands::aupa::Had1 head{};
    fill_bank(RecordDescriptor(head));
    head.execution = selection.execution;
    head.value_date = selection.value_date;
    (void)print.band("HAD1"_cc, head);
}

std::string text_of(FourCharCode code) { return program_text(code); }

/// The company's payment causal and account, and the day of the entries within the year: without them the run
/// goes on without entries ("Prosegui") or stops ("Correggi"). False to stop.
bool check_entry_ground(const CompanyRules& rules, PaymentSelection& selection) {
    if (!selection.entries)
        return true;
    CompanyFixedData& fixed = session().fixed_data;
    (void)QRMUpdate_Local_CoFix(fixed);
    const bool lacks_accounts = fixed.payment_causal.is_blank() || fixed.payment_account.is_blank();
    const bool outside_year = !rules.dates_of(rules.selected_year).contains(selection.entry_date);
    if (!lacks_accounts && !outside_year)
        return true;
    if (show_message_box(text_of(lacks_accounts ? "XFER"_cc : "DTER"_cc), 1, ButtonSet::Warning) != 0)
        return false;
    selection.entries = false;
    return true;
}

/// Names the suppliers whose lines are not paid: their total is not positive.
void tell_left_out(const std::vector<Text<6>>& suppliers) {
    if (suppliers.empty())
        return;
    std::string names;
    for (const Text<6>& code : suppliers) {
        const SupplierBank supplier = supplier_bank(code);
        names += std::string(code.trimmed()) + " " + std::string(supplier.name.trimmed()) + "\r";
    }
    (void)show_message_box(TXFormat(text_of("DPNG"_cc), names), 1, ButtonSet::Continue);
}

/// Asks for the file and writes it. False when the run must stop: the writer failed or the user chose "Correggi";
/// a name not chosen writes nothing and goes on.
bool write_transfer_file(const PaymentSelection& selection, std::span<const CbiTransferEntry> entries) {
    FileTypeList types;
    GXAddFileType(types, "TEXT"_cc, "File di testo", "txt");
    FileReply reply;
    if (!GXPutFile(reply, types, text_of("DPNM"_cc), session().company_name + "_Bonifici"))
        return true;
    return write_cbi_transfer_file(reply.spec, selection.company_bank, selection.execution, selection.value_date,
                                   entries)
        .succeeded();
}

} // namespace

ErrorCode post_payment_orders(const CompanyRules& rules, const CompanyFixedData& fixed,
                              const PaymentSelection& selection, const PaymentTransfers& transfers) {
    if (transfers.paid.empty())
        return ok;
    DBBZRecord bank;
    const bool has_bank = find_selected_bank(selection, bank);
    const bool by_transfer = transfers.paid.front().kind == PaymentKind::BankTransfer;
    PaymentPostingGround ground{
        .date = selection.entry_date,
        .causal = fixed.payment_causal,
        .bank_account =
            has_bank && by_transfer && !bank.bank_account.is_blank() ? bank.bank_account : fixed.payment_account,
        .previous_year = rules.selected_year == FiscalYear::Previous,
        .currency = get_selected_year_currency(rules),
        .decimals = rules.decimals(get_selected_year_currency(rules)),
        .charges_causal = fixed.bank_fees_causal,
        .charges_account = fixed.bank_fees_account,
    };
    TBCCRecord causal;
    ground.causal_description = get_tbcc(fixed.payment_causal, &causal) ? Text<30>(causal.journal_description.view())
                                                                        : Text<30>(text_of("PAAU"_cc));
    if (has_bank && by_transfer) {
        Amount charge = half_of(bank.cbi_transfer_charge, ground.currency);
        TRY(DNMultiply(ground.decimals, Rounding::HalfUp,
                       Amount::from_units(static_cast<std::int64_t>(transfers.entries.size()), 0), charge));
        ground.charges = charge;
    }
    return post_payment_entries(procedure_journal(), build_payment_entry(ground, transfers.paid),
                                build_charges_entry(ground));
}

namespace {

/// The client state of the run after its print, while the file is written and the entries posted.
class PostPrintState {
public:
    PostPrintState() : declared_(declare_client_state("DPAG"_cc).succeeded()) {}
    ~PostPrintState() {
        if (declared_)
            clear_client_state();
    }
    bool declared() const { return declared_; }

private:
    bool declared_;
};

} // namespace

void run_payment_orders(const PaymentOrdersData& data, const PaymentOrdersSelectionForm& block, ByteView conditions) {
    PaymentSelection selection = read_payment_selection(data, block, conditions);
    const CompanyRules rules = company_rules();
    const std::int32_t items = std::max(1, db::count(DBPARecord::archive_code).value());
    std::vector<PaymentDueLine> lines;
    {
        ReportPrint print({
            .report = "DPAG"_cc,
            .layout = selection.form == PaymentForm::List ? "DPAG"_cc : "AUPA"_cc,
            .total = items,
            .prepare = [&] { return check_entry_ground(rules, selection); },
        });
        if (!print.started())
            return;
        const DayNumber reference = schedule_reference(selection);
        print_head(print, selection, reference);

        PaymentTerms terms;
        DueList dues;
        std::int32_t read = 0;
        bool going_on = true;
        ErrorCode selected = select_payment_items(rules, selection, terms, dues, [&] {
            print.progress(++read);
            return going_on = !print.cancelled();
        });
        if (selected.succeeded() && going_on)
            selected = collect_payment_lines(dues, selection, terms, lines);
        if (selected.failed()) {
            report_error(selected, "DPAG"_cc);
            return;
        }
        // A print that did not reach its destination whole pays nothing.
        if (!going_on || !print_payment_order_lines(print, rules, selection, reference, lines) ||
            print.finish() != PrintOutcome::Completed)
            return;
    }
    if (!selection.cbi_file && !selection.entries)
        return;
    const PostPrintState state;
    if (!state.declared())
        return;
    std::vector<PaymentLine> printed;
    for (const PaymentDueLine& due : lines)
        printed.push_back(due.line);
    const bool pays_only_transfers = selection.cbi_file || selection.form == PaymentForm::Order;
    const PaymentTransfers transfers = group_payment_transfers(printed, pays_only_transfers);
    tell_left_out(transfers.left_out);
    if (selection.cbi_file && !write_transfer_file(selection, transfers.entries))
        return;
    if (!selection.entries || transfers.paid.empty())
        return;
    if (show_message_box(text_of("GPDP"_cc), 1, ButtonSet::NoYes) != 0)
        return;
    if (post_payment_orders(rules, session().fixed_data, selection, transfers).failed())
        (void)show_message_by_code(msg::payment_entries_not_written);
}
