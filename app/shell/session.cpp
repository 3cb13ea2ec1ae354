/*
 * Opens, refreshes and closes the login session, keeping its state in the one SessionArea that
 * session() returns. A login passes from the server to the user, then to the company, catalogue,
 * warehouse, shared records and fiscal year; a failure after the server has accepted the client
 * ends in a logout. A change of company repeats the catalogue, warehouse, records and year steps,
 * while a change of warehouse or year needs only the child windows closed first. The order counts,
 * because later steps read what earlier ones stored, such as the company number and the status
 * flags.
 */
#include "app/shell/session.h"

#include "app/archives/amounts.h"
#include "app/archives/discounts.h"
#include "app/shell/archive_desc.h"
#include "app/shell/dictionary.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/pending_receipts.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/shell/session_steps.h"
#include "app/shell/shell_state.h"
#include "app/shell/status_window.h"
#include "app/shell/user_login.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/cursors.h"
#include "records/core/tbma.h"
#include "records/core/tbva.h"
#include "resources/shell/shell.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// What the program tells the database about itself at login; the same at every login.
constexpr std::uint32_t client_code = 0x4D4F5853;
constexpr std::uint32_t client_constant = 1;

/// The one message that a failed login gives, or none when the code says nothing to the user.
std::optional<ErrorCode> login_message(ErrorCode code) {
    if (code == ER_NEWER_DATABASE)
        return msg::database_of_newer_version;
    // Another workstation holds the database alone, or is bringing it to this version.
    if (code == ER_NO_MIGRATION_STEP || code == ER_DATABASE_BUSY)
        return msg::database_in_use_exclusively;
    if (code == ER_NOT_A_DATABASE)
        return msg::database_of_another_program;
    if (code == ER_DATABASE_CORRUPT)
        return msg::database_file_damaged;
    if (code == ER_SERVER_WANTS_PASSWORD)
        return msg::server_wants_password;
    if (code == ER_DATABASE_UNREACHABLE)
        return msg::database_unreachable;
    // login_and_open_session hands a code without a message back to its caller unchanged, while
    // one with a message becomes user_cancelled.
    return std::nullopt;
}

// Fills the catalogue and both names from a single reply. A failed request returns before the
// session is touched, so the previous catalogue and names stay together.
ErrorCode read_catalogue() {
    SessionArea& area = session();
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, FourCharCode::None, RequestCode::Catalogue, 0);
    QRMRequestRef request = QRMInitNewReq(header);
    TRY(QRMProcessReq(*request));
    const CatalogueReply reply = catalogue_reply(*request);
    area.catalogue.assign(reply.entries.begin(), reply.entries.end());
    area.database_name = std::string(reply.database_name);
    area.company_name = area.database_name;
    // Only the last dot cuts: "shop.north.dat" gives "shop.north", and a name without a dot stays
    // whole.
    if (const auto dot = area.company_name.rfind('.'); dot != std::string::npos)
        area.company_name.erase(dot);
    return QRMDestroyReq(request);
}

} // namespace

void load_euro_rate() {
    SessionArea& area = session();
    // The usual rate goes in first, so that a company without the currency does not inherit the
    // rate of the company open before it.
    area.exchange_rate = lire_per_euro;
    TBVARecord currency;
    // A rate that is not above zero would turn every amount into nonsense: the usual one stays.
    if (db::value_or_reported(db::find(currency, TBVARecord::Key::by_code, Text<2>("EU"))) != 0 &&
        currency.lire_per_unit.is_positive())
        area.exchange_rate = currency.lire_per_unit;
}

namespace {

/// A step of the login that failed is told to the user under the context of what it was doing.
ErrorCode reported(ErrorCode status, FourCharCode context) {
    if (status.failed())
        report_error(status, context);
    // The status comes back unchanged, so a call can be wrapped in TRY: the failure is shown here
    // and TRY then ends the caller.
    return status;
}

// The first failure stops the chain: the records before it already belong to the new company and
// those after it still to the old one. That is why switch_company reads them all again when it
// goes back.
ErrorCode read_company_records() {
    SessionArea& area = session();
    TRY(reported(QRMUpdate_Local_CmmnData(area.common), "CMDA"_cc));
    TRY(reported(QRMUpdate_Local_Systatus(area.status), "SYST"_cc));
    TRY(reported(QRMUpdate_Local_CoFix(area.fixed_data), "COFX"_cc));
    // Read by company number, so company_index must be right before this runs.
    TRY(reported(db::read(area.company, area.company_number()), "TBUT"_cc));
    load_dive_text();
    // The year falls back to the current one at each reading; a caller that wants the other year
    // must set it afterwards, as switch_company does when it goes back.
    area.fiscal_year = FiscalYear::Current;
    load_euro_rate();
    return ok;
}

void set_reference_warehouse() {
    const std::optional<int> reference = find_warehouse_ref(1);
    // Without a first warehouse the reference becomes 0; the failure is reported, and the 0 is
    // still sent to the database so that both sides are given the same value.
    session().reference_warehouse = static_cast<Warehouse>(reference.value_or(0));
    if (!reference)
        report_error(-1, "MAGA"_cc);
    (void)QRMClientSetREF(session().reference_warehouse);
}

void check_database_status() {
    std::int32_t count = 0;
    if (const ErrorCode status = QRMGetDBStatus("IERR"_cc, 0, count); status.failed())
        report_error(status, "CKIE"_cc);
    else if (count > 0)
        (void)show_message_box(TXFormat(program_text("IERS"_cc), count), 1, ButtonSet::Continue);
}

// Needs the records of read_company_records, since the flags that allow the question and the dates
// shown in it come from there. Any answer but 3 leaves the current year.
void choose_fiscal_year() {
    SessionArea& area = session();
    area.fiscal_year = FiscalYear::Current;
    if (has_two_fiscal_years() && !shell_state().unattended) {
        const TBUTRecord& company = area.company;
        const std::string question =
            TXFormat(program_text("ESER"_cc), area.company_name, company.previous_year_start, company.previous_year_end,
                     company.current_year_start, company.current_year_end);
        if (show_message_box(question, 0, ButtonSet::FiscalYear) == 3)
            area.fiscal_year = FiscalYear::Previous;
    }
    // Journal and print precisions are set even when nothing was asked, because the year may
    // differ from the one in use before.
    QRMAdd2Journal("CAMB"_cc, static_cast<std::uint32_t>(area.fiscal_year));
    set_print_precisions();
}

/// The first login on a company asks whether its accounting is integrated with the other modules, unless whoever made
/// the company has said already.
ErrorCode settle_first_login() {
    SessionArea& area = session();
    // The flag lives in the company's status record, so the question belongs to the company and
    // not to the user or the workstation.
    if (has(area.status.flags.get(), StatusFlags::FirstLoginDone))
        return ok;
    // An unattended run also marks the first login as done, but leaves the integration flag as it
    // found it.
    StatusFlags flags = area.status.flags.get() | StatusFlags::FirstLoginDone;
    if (!shell_state().unattended && show_message_box(program_text("NEWC"_cc), 1, ButtonSet::NoYes) == 0)
        flags = flags | StatusFlags::IntegratedAccounting;
    area.status.flags = flags;
    // A failed write fails the login too; the next login empties the session and reads the status
    // again, so the unsaved flag does not linger.
    return reported(QRMWrite_Systatus(area.status), "SYST"_cc);
}

// Runs after run_user_login, whose user and company binding it reads. A failure under TRY abandons
// the session, while one that is only reported lets the login go on. Nothing is undone here:
// login_and_open_session releases the descriptors and logs out.
ErrorCode open_session_for_user() {
    SessionArea& area = session();
    ShellState& shell = shell_state();
    // The binding counts from 1 and the index from 0: bound company 3 gives index 2, and
    // company_number() gives 3 again. A binding of 0 leaves the index alone.
    if (shell.bound_company != 0)
        area.company_index = shell.bound_company - 1;
    TRY(reported(QRMClientSetCurrentAzienda(area.company_number()), "AZIE"_cc));
    // This is the reference held so far; set_reference_warehouse replaces it below with the first
    // warehouse of the key.
    TRY(reported(QRMClientSetREF(area.reference_warehouse), "MAGA"_cc));
    // Without user names everyone is the first user, and the system account tells them apart instead.
    const std::string user_name =
        QRMNeedsUserName() == UserNames::Needed ? std::string(area.user.name.trimmed()) : std::string();
    TRY(reported(QRMClientSetUserID(area.user.head.number.get(), user_name), "USER"_cc));
    TRY(reported(read_catalogue(), "GEDB"_cc));
    TRY(build_archive_descriptors());
    set_reference_warehouse();
    TRY(read_company_records());
    // Only a user whose name begins with an asterisk is told of the database's status, and only
    // with somebody at the screen.
    if (area.user.name.trimmed().starts_with('*') && !shell.unattended)
        check_database_status();
    // Whatever code an upgrade fails with, the caller sees user_cancelled and leaves the database.
    if (run_session_step(SessionStep::DataUpgrades).failed())
        return user_cancelled;
    // Each step is run and reported separately, so a failure of the first does not keep the second
    // from running.
    for (const SessionStep step : {SessionStep::BalanceGroupings, SessionStep::CompanyImport})
        if (const ErrorCode done = run_session_step(step); done.failed())
            report_error(done, "SOME"_cc);
    choose_fiscal_year();
    TRY(settle_first_login());
    // 0 selects the register of the workstation's preferences. It is loaded after the fixed data,
    // which supply the fallback, and before the CashRegister step, which can then find it in the
    // session.
    load_fiscal_register(0);
    if (const ErrorCode done = run_session_step(SessionStep::CashRegister); done.failed())
        report_error(done, "MFIS"_cc);
    return ok;
}

} // namespace

bool has_two_fiscal_years() {
    const SessionArea& area = session();
    // The first flag comes from the common data and the second from the current company's status,
    // so the answer can change with the company.
    return has(area.common.upgrades.get(), DataUpgrades::TwoYearsAllowed) &&
           has(area.status.flags.get(), StatusFlags::TwoYearsOpen);
}

ErrorCode login_and_open_session() {
    SessionArea& area = session();
    // This also resets the company index, the year and the euro rate, so nothing of the previous
    // login carries over.
    area = SessionArea();
    // Receipts of another login belong to the company that was open then.
    (void)take_pending_receipts();
    // Whoever logged in before is no longer bound to anything: this login finds its own user's company.
    shell_state().bound_company = 0;
    LoginReply reply;
    const ErrorCode login = QRMInternalLogin(shell_state().product_code, client_code, client_constant, reply);
    if (login.failed()) {
        if (const std::optional<ErrorCode> message = login_message(login)) {
            (void)show_message_by_code(*message);
            return user_cancelled;
        }
        return login;
    }
    area.login_handle = reply.client_id;
    // The workstation's modules may have changed since the last login.
    shell_state().modules = static_cast<std::uint16_t>(program_prefs().modules.get());
    refresh_menus();
    // From here the server counts this client as logged in, so each failing path must call
    // QRMLogout. The binding is cleared again because the user login can have set it.
    if (run_user_login(UserLoginMode::Login) != 0) {
        shell_state().bound_company = 0;
        QRMLogout();
        return user_cancelled;
    }
    // Half a session is no session: whatever failed has been shown, and the database is left.
    if (const ErrorCode opened = open_session_for_user(); opened.failed()) {
        // Nothing of this session was used: no export, only the release.
        release_archive_descriptors();
        area.catalogue.clear();
        shell_state().bound_company = 0;
        QRMLogout();
        return opened == user_cancelled ? opened : ErrorCode(user_cancelled);
    }
    return ok;
}

// Failures of the steps are reported but do not stop the logout: descriptors, catalogue and
// company binding are cleared in every case.
void logout_session(bool server_closed) {
    SessionArea& area = session();
    // The goods that the till sold leave the warehouse before the session does.
    if (!server_closed)
        post_pending_receipts();
    const bool exports = !server_closed && (program_prefs().feature_flags.get() & feature::no_batch_export) == 0;
    if (const ErrorCode done = exports ? run_session_step(SessionStep::BatchExport) : ErrorCode(ok); done.failed())
        report_error(done, "EXPO"_cc);
    // Runs even when the server has closed the connection, unlike the posting of receipts and the
    // export.
    if (const ErrorCode done = run_session_step(SessionStep::CashRegisterRelease); done.failed())
        report_error(done, "MFIS"_cc);
    release_archive_descriptors();
    // The other fields of the session keep their values until the next login empties the area.
    area.catalogue.clear();
    if (!server_closed)
        QRMLogout();
    shell_state().bound_company = 0;
}

// The database must already have been told the company, as switch_company does. A failure leaves
// in place whatever was read before it, and going back is the caller's task.
ErrorCode refresh_archive_catalog(bool keep_year) {
    TRY(reported(read_catalogue(), "GEDB"_cc));
    renew_archive_descriptors();
    set_reference_warehouse();
    TRY(read_company_records());
    if (keep_year)
        set_print_precisions();
    else
        choose_fiscal_year();
    return ok;
}

// The key entry only leads to the record; the reference is worked out from the code inside it. A
// failure of either lookup gives nothing and is not shown, so the callers report it.
std::optional<int> find_warehouse_ref(int position) {
    FIKeyEntry entry;
    if (QRMGetKey(TBMARecord::archive_code, 1, KeyMode::Nth, position, entry).failed())
        return std::nullopt;
    TBMARecord warehouse;
    if (db::read(warehouse, FIKeyGetRecID(entry)).failed())
        return std::nullopt;
    return static_cast<int>(warehouse_from_code(warehouse.code.view()));
}

int warehouse_count() {
    const ErrorCode count = db::count(TBMARecord::archive_code);
    // The count and a failure share one value, so a negative one is taken as no warehouses.
    return std::max(count.value(), 0);
}

ErrorCode switch_company(int company) {
    SessionArea& area = session();
    ShellState& shell = shell_state();
    // 0 stands for the current company, which then counts as no change.
    if (company == 0)
        company = area.company_number();
    if (shell.bound_company != 0 && company != shell.bound_company) {
        (void)show_message_by_code(msg::company_not_allowed);
        return msg::company_not_allowed;
    }
    if (company == area.company_number())
        return ok;
    // Asked before anything is changed, so a refusal can return with the company still intact.
    if (SHMemberSendToChildren(main_member, MemberMessage::Close) != 0)
        return window_refused_to_close;
    const int previous = area.company_index;
    const FiscalYear previous_year = area.fiscal_year;
    // Set before the refresh, which reads the records by company_number(): company 3 is index 2.
    area.company_index = company - 1;
    if (const ErrorCode chosen = QRMClientSetCurrentAzienda(company); chosen.failed()) {
        area.company_index = previous;
        report_error(chosen, "AZIE"_cc);
        return chosen;
    }
    // What failed has been told.
    if (const ErrorCode refreshed = refresh_archive_catalog(false); refreshed.failed()) {
        // Back to the company that was working, so that the session is not left half on each.
        area.company_index = previous;
        // The saved index counts from 0, so index 0 is company 1 to the database. Passing true
        // avoids asking for the year, but the reading resets it to the current one, hence the
        // saved year and its precisions are put back afterwards.
        if (QRMClientSetCurrentAzienda(previous + 1).succeeded() && refresh_archive_catalog(true).succeeded()) {
            area.fiscal_year = previous_year;
            set_print_precisions();
        }
        update_main_status_window();
        // The caller gets the failure of the new company even when the return to the old one
        // worked.
        return refreshed;
    }
    refresh_menu_texts();
    update_main_status_window();
    return ok;
}

ErrorCode switch_warehouse(int position) {
    // Positions below 1 count as the first warehouse.
    const std::optional<int> reference = find_warehouse_ref(std::max(position, 1));
    if (!reference) {
        report_error(-1, "MAGA"_cc);
        return -1;
    }
    const auto warehouse = static_cast<Warehouse>(*reference);
    // References are compared, not positions, so choosing the warehouse in use closes no windows.
    if (warehouse == session().reference_warehouse)
        return ok;
    if (SHMemberSendToChildren(main_member, MemberMessage::Close) != 0)
        return window_refused_to_close;
    session().reference_warehouse = warehouse;
    return QRMClientSetREF(warehouse);
}

void switch_fiscal_year() {
    if (SHMemberSendToChildren(main_member, MemberMessage::Close) != 0)
        return;
    SessionArea& area = session();
    // The year is turned before the menus, precisions and status window are refreshed, so that
    // they are worked out with the new one.
    area.fiscal_year = area.fiscal_year == FiscalYear::Current ? FiscalYear::Previous : FiscalYear::Current;
    refresh_menu_texts();
    set_print_precisions();
    update_main_status_window();
    QRMAdd2Journal("CAMB"_cc, static_cast<std::uint32_t>(area.fiscal_year));
}

void load_fiscal_register(int number) {
    Text<4> code;
    // The range is what four digits can hold: 7 becomes "0007", and the fifth character of the
    // buffer takes the closing zero. Any other number, 0 included, uses the code in the
    // preferences.
    if (number > 0 && number <= 9999) {
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04d", number);
        code = std::string_view(digits, 4);
    } else {
        code = std::string_view(program_prefs().fiscal_register.data(), 4);
    }
    TBMFRecord& till = session().fiscal_meter;
    till = TBMFRecord();
    if (db::value_or_reported(db::find(till, TBMFRecord::Key::by_code, code)) != 0)
        return;
    // A company without the record of its till sells at the counter with the customer and causals of its fixed codes.
    till = TBMFRecord();
    const CompanyFixedData& fixed = session().fixed_data;
    // get_fiscal_register_number reads this code back as 1.
    till.code = "1";
    till.counter_customer = fixed.counter_customer;
    till.counter_sale_causal = fixed.counter_sale_causal;
    till.counter_return_causal = fixed.counter_return_causal;
}

int get_fiscal_register_number() {
    const std::string_view code = session().fiscal_meter.code.view();
    // from_chars does not skip spaces itself, so the first other character is searched for. "0007"
    // gives 7, while a blank code or one without leading digits leaves 0.
    const std::size_t first = code.find_first_not_of(' ');
    int number = 0;
    if (first != std::string_view::npos)
        (void)std::from_chars(code.data() + first, code.data() + code.size(), number);
    return number;
}
