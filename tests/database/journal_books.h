// A company's books for the journal's tests: the preset chart, causals and fixed codes with a few customers, entries
// written as the database stores them, and the figures that the postings keep.
#pragma once

#include "database/database.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "tests/database/support/general_entries.h"

#include <map>
#include <string>
#include <vector>

namespace journal_books {

using Entry = db::Request<DBPNRecord>;

/// The preset company with customers C00001 to C00003 (C00002 on the second control account), supplier F00001 and
/// the EU integration customer C99001, and
/// causals for deferred VAT (FVD makes the record, IND settles it) and for items of a general entry (APA).
std::string books_template();

/// A day of the VAT year in progress.
DayNumber day(int day_of_month, int month);
/// The books' year stays the current fiscal year, the one before it becomes the previous fiscal year and the VAT year
/// in progress: a new year is open while the VAT of the old one is not yet settled. `day` then names days of the
/// previous year.
void open_year_before_vat_is_settled();
Amount amount(std::string_view text);
Text<2> short_year_of(DayNumber day);

/// An invoice of type 2 to a customer, stored as its rows: customer Σ(T+V), revenue T (the VAT row), VAT ΣV.
Entry sale(std::string_view customer, std::string_view taxable, std::string_view vat, std::string_view document,
           DayNumber date, std::string_view causal = "FV", VatHandling handling = VatHandling::Immediate);
/// A supplier's invoice of type 2: supplier Σ(T+V) in credit, cost T and VAT ΣV in debit.
Entry purchase(std::string_view supplier, std::string_view taxable, std::string_view vat, std::string_view document,
               DayNumber date);
void set_sale_amounts(Entry& entry, std::string_view taxable, std::string_view vat);
/// 22% of the taxable.
void fill_vat(Entry& entry);
void set_sale_party(Entry& entry, std::string_view customer);
/// The same sale one year earlier, in the previous fiscal year. A VAT document is registered there only while that
/// year is still the VAT year in progress (`open_year_before_vat_is_settled`).
void to_previous_year(Entry& entry);

/// A collection of type 1: cash debited, the customer credited, on the item of that document; or a supplier's
/// payment, the supplier debited and the bank credited.
Entry receipt(std::string_view customer, std::string_view paid, std::string_view document, DayNumber date,
              std::string_view causal = "INC", Text<2> year = {});

using ::GeneralRow;
Entry general(std::string_view causal, DayNumber date, const std::vector<GeneralRow>& rows);
void scale_general(Entry& entry, int factor);

DBCFRecord party(std::string_view code);
DBSKRecord account(std::string_view code);
/// Of the current year's slot, for a customer, supplier or account.
Amount debit_of(std::string_view code);
Amount credit_of(std::string_view code);
Amount balance_of(std::string_view code);

/// The item of a document of the VAT year in progress.
std::pair<RecordId, db::WithRows<DBPARecord>> open_item(std::string_view party, std::string_view document);
Amount deferral_balance(RecordId id);
/// As the unlinking of open items from the journal does it: a raw write that clears the item's link.
void unlink_open_item(RecordId id);
void set_fixed_code(Text<10> CompanyFixedData::*field, std::string_view code);

/// Every figure of every card, without the dates of the last movement, which never go back.
std::map<std::string, std::string> figures();

/// Each card's slots, opening amounts and VAT-list totals, each control account's slots, each customer's exposure
/// and each item's balance: as stored, and as the rows of the journal and of the items make them.
std::map<std::string, std::string> stored_sums();
std::map<std::string, std::string> sums_of_rows();

} // namespace journal_books
