// What some kinds of archive list add to the bands of their records.
#include "app/archives/business_tables.h"
#include "app/fiscal/archive_lists/list_run.h"
#include "app/shell/dictionary.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/sales/dbag.h"
#include "records/tables/tbct.h"
#include "records/tables/tbrg.h"
#include "records/warehouse/dbcs.h"
#include "records/warehouse/dbmg.h"

#include <array>

namespace archive_lists {
namespace {

/// Country, check digits, check letter, ABI, CAB and account number, one after the other.
Text<27> iban_of(std::initializer_list<std::string_view> parts) {
    // Parts are packed without gaps, so a part with a shorter view moves the ones after it to the
    // left: with a 4-character ABI the CAB starts at offset 9 instead of 10. Characters past the
    // 27th are dropped.
    Text<27> iban;
    std::size_t at = 0;
    for (const std::string_view part : parts)
        for (const char c : part)
            if (at < iban.size())
                iban[at++] = c;
    return iban;
}

/// The reference and the description of a discount row: its article's, its category's or its producer's, or both of
/// these two.
void describe_discount_row(const DBRLRow& row, RecordDescriptor band) {
    // An article takes precedence: once the row names one, category and producer are not looked
    // at, and RIFE is left alone even if the article is not found.
    if (!row.article.is_blank()) {
        DBMGRecord article{};
        // The ! binds tighter than ==, so the condition holds when the find gives a non-zero
        // value, that is, when the article was found. The similar lookups below read the same way.
        if (!db::value_or_reported(db::find(article, ArticleKey::by_code, row.article)) == 0)
            set_value_by_code(band, "DESC"_cc, article.description);
        return;
    }
    // A row with neither leaves RIFE and DESC as they are.
    const bool has_category = !row.category.is_blank(), has_producer = !row.producer.is_blank();
    if (has_category && has_producer) {
        set_value_by_code(band, "RIFE"_cc,
                          Text<14>(program_text("CAPR"_cc) + "-" + std::string(row.producer.trimmed())));
        if (const std::optional<std::string> description =
                compose_selection_description(40, row.producer, row.category, Text<16>()))
            set_value_by_code(band, "DESC"_cc, Text<40>(*description));
    } else if (has_category) {
        set_value_by_code(band, "RIFE"_cc, Text<14>(program_text("CAT_"_cc)));
        TBCTRecord category{};
        if (!db::value_or_reported(db::find(category, ProductCategoryKey::by_code, row.category)) == 0)
            set_value_by_code(band, "DESC"_cc, category.description);
    } else if (has_producer) {
        set_value_by_code(band, "RIFE"_cc, Text<14>(program_text("PRO_"_cc)));
        DBCFRecord producer{};
        if (!db::value_or_reported(db::find(producer, PartyKey::by_code, row.producer)) == 0)
            set_value_by_code(band, "DESC"_cc, producer.name);
    }
}

} // namespace

// Group and Account have bands of their own; every other level value, not just the sub-account's,
// gets ROSK.
FourCharCode account_band(ByteView record) {
    switch (record_of<DBSKRecord>(record).level.get()) {
        case AccountLevel::Group: return "MASK"_cc;
        case AccountLevel::Account: return "COSK"_cc;
        default: return "ROSK"_cc;
    }
}

// Sets IBAN only when the party names a bank and that bank is found, since country, ABI and CAB
// come from the bank's record; otherwise the band's IBAN is left as it was.
void fill_party(ListRun&, ByteView record, RecordDescriptor band) {
    const DBCFRecord party = record_of<DBCFRecord>(record);
    DBBARecord bank{};
    if (!party.bank.is_blank() && !db::value_or_reported(db::find(bank, BankKey::by_code, party.bank)) == 0)
        set_value_by_code(band, "IBAN"_cc, party_iban(party, bank));
}

bool keeps_flagged_party(const ListRun& run, ByteView record) {
    return fails_fiscal_code_check(record_of<DBCFRecord>(record), run.only_moved);
}

/// A label, then the separator where it fits; a label in the last column that leaves no room for it ends the page.
bool after_label(ListRun& run, ByteView, RecordId) {
    constexpr std::array separator{"SEPY"_cc};
    PrintContext& job = run.print.job();
    // A failed count is treated as no room and does not stop the print.
    const ErrorCode fitting = PMCountBandsFitting(job, separator);
    if (!fitting.failed() && fitting.value() > 0)
        return run.print.print("SEPY"_cc);
    // With 3 columns, a label in column 3 turns the page, while one in column 1 or 2 just lets the
    // walk go on.
    if (job.current_column >= job.columns)
        return run.print.new_page();
    return true;
}

void fill_company_bank(ListRun&, ByteView record, RecordDescriptor band) {
    const DBBZRecord account = record_of<DBBZRecord>(record);
    DBBARecord branch{};
    // Without its branch the account adds nothing here: neither its own fields nor an IBAN are put
    // in the band.
    if (account.branch.is_blank() || db::value_or_reported(db::find(branch, BankKey::by_code, account.branch)) == 0)
        return;
    // The branch's fields, and the account's own over any that both have.
    FVCopyMatchingFields(ConstRecordDescriptor(branch), band);
    FVCopyMatchingFields(ConstRecordDescriptor(account), band);
    set_value_by_code(band, "IBAN"_cc, company_bank_iban(account, branch));
}

/// The commissions of the year, fixed and variable, under "Totale" in both windows' lists.
void fill_agent(ListRun& run, ByteView record, RecordDescriptor band) {
    const DBAGRecord agent = record_of<DBAGRecord>(record);
    AmountPair total = agent.current_year.fixed_commissions;
    add_amount_pair(run.rules, agent.current_year.variable_commissions, total);
    set_value_by_code(band, "TOTA"_cc, total);
}

bool keeps_article(const ListRun& run, ByteView record) {
    // An empty category lets every article through; otherwise the codes are compared over 6
    // characters.
    return run.category.empty() ||
           compare_codes(record_of<DBMGRecord>(record).category.view(), Text<6>(run.category).view(), 6) == 0;
}

/// Each article on a page of its own, headed by its fields, with its long text above the rest.
bool before_article(ListRun& run, ByteView record) {
    const DBMGRecord article = record_of<DBMGRecord>(record);
    // No page is turned while nothing has been printed, so the list does not open with an empty
    // page.
    if (run.printed > 0 && !run.print.new_page())
        return false;
    run.print.header("ROM1"_cc, ConstRecordDescriptor(article));
    return article.long_description.is_blank() || run.print.band("ROM2"_cc, ConstRecordDescriptor(article));
}

void fill_discount_class(ListRun&, ByteView record, RecordDescriptor band) {
    const DBCSRecord discount_class = record_of<DBCSRecord>(record);
    // Blanked first, so that a party or group that is not found does not leave an earlier
    // description in the band.
    set_value_by_code(band, "DESC"_cc, Text<40>());
    if (discount_class.type.get() == DiscountClassType::OfParty) {
        DBCFRecord party{};
        if (!db::value_or_reported(db::find(party, PartyKey::by_code, discount_class.party)) == 0) {
            FVCopyMatchingFields(ConstRecordDescriptor(party), band);
            set_value_by_code(band, "DESC"_cc, party.name);
        }
    } else {
        TBRGRecord group{};
        if (!db::value_or_reported(db::find(group, PartyGroupKey::by_code, discount_class.group)) == 0) {
            FVCopyMatchingFields(ConstRecordDescriptor(group), band);
            set_value_by_code(band, "DESC"_cc, group.description);
        }
    }
    // Copied last, so that the class's own fields win over those of the party or group with the
    // same code.
    FVCopyMatchingFields(ConstRecordDescriptor(discount_class), band);
}

bool after_discount_class(ListRun& run, ByteView record, RecordId id) {
    std::vector<DBRLRow> rows;
    // False also stands for a cancelled print, so run.failed is what marks the list as not whole.
    if (const ErrorCode read = db::read_rows(rows, id); read.failed()) {
        report_error(read, "ENDS"_cc);
        run.failed = true;
        return false;
    }
    const Stored<std::int32_t> number = record_of<DBCSRecord>(record).head.number;
    for (const DBRLRow& row : rows) {
        // The row's fields go in before CSMR, RIFE and DESC are set, so that the fill cannot
        // overwrite those values.
        run.print.fill("CSR2"_cc, ConstRecordDescriptor(row));
        const RecordDescriptor band = run.print.record("CSR2"_cc);
        set_value_by_code(band, "CSMR"_cc, number);
        describe_discount_row(row, band);
        if (!run.print.print("CSR2"_cc))
            return false;
    }
    return true;
}

} // namespace archive_lists

// Country, ABI and CAB come from the bank; check digits, check letter and account number from the
// party. With a country and check digits of 2 characters each and a letter of 1, the cuts give 2 +
// 2 + 1 + 5 + 5 + 12 = 27.
Text<27> party_iban(const DBCFRecord& party, const DBBARecord& bank) {
    return archive_lists::iban_of({bank.iban_country.view(), party.iban_check_digits.view(),
                                   party.bank_check_letter.view(), bank.abi.view().substr(0, 5),
                                   bank.cab.view().substr(0, 5), party.bank_account.view().substr(0, 12)});
}

Text<27> company_bank_iban(const DBBZRecord& account, const DBBARecord& branch) {
    return archive_lists::iban_of({branch.iban_country.view(), account.iban_check_digits.view(),
                                   account.check_letter.view(), branch.abi.view().substr(0, 5),
                                   branch.cab.view().substr(0, 5), account.account_number.view().substr(0, 12)});
}

// Checks lengths only, not the characters. A 16-character tax code with a blank VAT number passes
// for a private party and is flagged for any other. With only_moved, a flagged party without VAT
// amounts also gives false, so false does not then mean that the codes pass.
bool fails_fiscal_code_check(const DBCFRecord& party, bool only_moved) {
    const std::size_t tax_code = party.tax_code.trimmed().size();
    const bool flagged = (tax_code != 16 && tax_code != 11) ||
                         (party.is_private.get() != YesNo::Yes && party.vat_number.trimmed().size() < 11);
    if (!flagged || !only_moved)
        return flagged;
    for (const VatListYear& year : party.vat_lists) {
        const VatListTotals& totals = year.latest;
        // A single non-zero amount, in any of the four sets and any year, is enough to keep the
        // party.
        for (const auto* amounts : {&totals.taxable, &totals.exempt, &totals.non_taxable, &totals.vat})
            for (const Amount& amount : *amounts)
                if (!amount.is_zero())
                    return true;
    }
    return false;
}
