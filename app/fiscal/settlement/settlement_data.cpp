/*
 * Reads a period's VAT entries into per-register totals and turns those totals into settlement
 * figures. collect_settlement resets the data, loads the resale purchases and the registers, then
 * drives a Collector, which gathers entry heads register by register and matches all their rows in
 * one pass. Collections and overdue cash-accounting items follow, unless the period continues from
 * the registers' definitive prints. settle_period then works on the same data in place: it
 * apportions takings, orders the registers, applies pro rata and computes the figures. Its result
 * points into the data's registers, so the data must outlive it and the register list must not
 * grow afterwards.
 */
#include "app/fiscal/settlement/settlement_data.h"

#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/core/tbut.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbpn.h"
#include "records/rules/amounts.h"
#include "records/tables/tbai.h"
#include "records/tables/tbic.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

/// The VAT codes that the entries name, each read once a run.
class VatCodes {
public:
    // The place in the map is created before the lookup, so a code with no record stays as an
    // empty optional and yields null later without another read. Map nodes do not move, so a
    // returned pointer stays good while this object lives.
    ErrorOr<const TBAIRecord*> find(const Text<4>& code) {
        const auto [place, added] = known_.try_emplace(std::string(code.view()));
        if (added) {
            TBAIRecord record;
            const RecordId id = TRY_VALUE(db::find(record, VatCodeKey::by_code, code));
            if (id != 0)
                place->second = record;
        }
        return place->second ? &*place->second : nullptr;
    }

private:
    std::map<std::string, std::optional<TBAIRecord>> known_;
};

/// The deferred VAT items that the collections name, each read once a run.
class DeferredItems {
public:
    // A number without a record is an answer here, not a failure: ER_NO_KEY leaves the place empty
    // and null is returned. Any other read error goes back to the caller.
    ErrorOr<const DBFDRecord*> find(std::int32_t number) {
        const auto [place, added] = known_.try_emplace(number);
        if (added) {
            DBFDRecord record;
            const ErrorCode read = db::read(record, number);
            if (read.succeeded())
                place->second = record;
            else if (read != ER_NO_KEY)
                return read;
        }
        return place->second ? &*place->second : nullptr;
    }

private:
    std::map<std::int32_t, std::optional<DBFDRecord>> known_;
};

// Finds the totals of one register and VAT code, or appends blank ones, so each pair occurs once
// in a list. The reference points into the vector and is good until the next append; add_row uses
// it at once for that reason.
VatRateTotals& totals_of(std::vector<VatRateTotals>& list, const Text<2>& vat_register, const Text<4>& vat_code) {
    const auto found = std::ranges::find_if(
        list, [&](const VatRateTotals& t) { return t.vat_register == vat_register && t.vat_code == vat_code; });
    if (found != list.end())
        return *found;
    return list.emplace_back(VatRateTotals{.vat_register = vat_register, .vat_code = vat_code});
}

// The blank test comes first so that a row without an account cannot match a blank slot in the
// fixed list.
bool is_resale_account(const CompanyFixedData& fixed, const Text<10>& account) {
    return !account.is_blank() && std::ranges::find(fixed.apportioned_purchase_accounts, account) !=
                                      std::end(fixed.apportioned_purchase_accounts);
}

/// An entry of the period: what of its head its VAT rows need.
struct PeriodEntry {
    std::int32_t number;
    // The position in data_.registers, which lets a row find its register again after the entries
    // are sorted by number.
    std::size_t register_index;
    DayNumber date;
    EntryFlags flags;
    VatHandling handling;
    Text<4> causal;
    Text<6> foreign_supplier;

    // Rebuilds a journal head holding just these four fields, the rest being zeroed. A rule called
    // with it must not depend on another head field unless that field is added to PeriodEntry and
    // filled in collect_heads.
    DBPNRecord head() const {
        DBPNRecord head{};
        head.flags = flags;
        head.vat_handling = handling;
        head.causal = causal;
        head.foreign_supplier = foreign_supplier;
        return head;
    }
};

// Accumulates into the SettlementData it is given. The registers must be complete before it
// starts, since entries refer to them by index, and collect_heads must have run for each of them
// before collect_rows.
class Collector {
public:
    Collector(const CompanyRules& rules, const CompanyFixedData& fixed, const SettlementPeriod& period,
              SettlementData& data)
        : rules_(rules), fixed_(fixed), period_(period), data_(data),
          half_(get_selected_year_currency(rules)), causals_{fixed.eu_sale_causal, fixed.reverse_charge_causal,
                                                             fixed.self_invoice_causal} {}

    /// The heads of each register's entries of the period, in the register's key.
    ErrorCode collect_heads(std::size_t index) {
        const Text<2>& code = data_.registers[index].record.code;
        // Both ends of the range carry the same register code, so the scan covers that register's
        // dates from the first to the last day of the period.
        db::Scan<DBPNRecord> entries(JournalEntryKey::by_register,
                                     {JournalEntryKey::by_register(code, period_.first_day),
                                      JournalEntryKey::by_register(code, period_.last_day)});
        for (const DBPNRecord& entry : entries) {
            const std::int32_t number = entry.head.number.get();
            entries_.push_back({number, index, entry.date, entry.flags.get(), entry.vat_handling.get(), entry.causal,
                                entry.foreign_supplier});
        }
        // A read failure ends the loop like the end of the data does, so the status has to be
        // checked after it.
        return entries.status();
    }

    /// The rows of the period's entries, in one walk over the entries' numbers beside the rows' (a month's entries
    /// lie together).
    ErrorCode collect_rows() {
        // With no entries there is no first or last number to bound the scan below.
        if (entries_.empty())
            return ok;
        // The heads arrive by register and date, while the walk below needs them in the ascending
        // order of the rows' master numbers.
        std::ranges::sort(entries_, {}, &PeriodEntry::number);
        // The range runs from the lowest to the highest entry number, so it also brings in rows of
        // entries in between that belong to other registers or dates; the walk drops them.
        db::Scan<DBRNRow> rows(JournalRowKey::by_master, {JournalRowKey::by_master(Int32(entries_.front().number)),
                                                          JournalRowKey::by_master(Int32(entries_.back().number))});
        auto entry = entries_.begin();
        for (const DBRNRow& row : rows) {
            const std::int32_t master = row.head.master.get();
            // With entries 12 and 15 and rows of masters 12, 12, 13 and 15, the first two rows
            // match 12, row 13 moves the position on to 15 and is skipped, and the last row
            // matches. The position does not move after a match, because an entry can have several
            // rows.
            while (entry != entries_.end() && entry->number < master)
                ++entry;
            if (entry == entries_.end() || entry->number != master || !has(row.flags.get(), EntryRowFlags::VatRow))
                continue;
            if (const ErrorCode added = add_row(data_.registers[entry->register_index], *entry, row); added.failed()) {
                (void)rows.status();
                // The row's own error is returned; the scan's status is read and dropped.
                return added;
            }
        }
        return rows.status();
    }

    /// The collections of the period make the deferred VAT of their items chargeable.
    ErrorCode collect_collections() {
        // Selected by due date, whatever the date of the invoice that the item came from.
        db::Scan<DBRDRow> rows(DeferredVatRowKey::by_due_date, {DeferredVatRowKey::by_due_date(period_.first_day),
                                                                DeferredVatRowKey::by_due_date(period_.last_day)});
        for (const DBRDRow& row : rows) {
            const ErrorOr<const DBFDRecord*> found = items_.find(row.head.master.get());
            if (found.failed()) {
                (void)rows.status();
                return found.error();
            }
            const DBFDRecord* item = found.value();
            // A collection whose item is missing, or whose register is outside this settlement,
            // for instance under an activity filter, is passed over without an error.
            RegisterVatSummary* s = item ? summary_of(item->vat_register) : nullptr;
            if (!s)
                continue;
            Amount& bucket =
                item->kind.get() == DeferralKind::CashBasis ? s->cash_basis_now_payable : s->deferred_now_payable;
            bucket = add(bucket, half_of(row.vat, half_));
        }
        return rows.status();
    }

    /// Cash-accounting VAT becomes chargeable once its invoice has been open for more than twelve months.
    ErrorCode collect_overdue_items() {
        // The scan has no lower bound: items of earlier years count as long as they still have a
        // balance.
        db::Scan<DBFDRecord> items(DeferredVatKey::by_date);
        items.through(DeferredVatKey::by_date(period_.overdue_cutoff));
        for (const DBFDRecord& item : items) {
            // The balance is tested in the selected year's currency, the same half that is added
            // below, so an item listed as overdue has an amount to show for it.
            if (item.kind.get() != DeferralKind::CashBasis || half_of(item.balance, half_).is_zero())
                continue;
            RegisterVatSummary* s = summary_of(item.vat_register);
            if (!s)
                continue;
            // The open balance goes into the same total as cash-accounting collections.
            s->cash_basis_now_payable = add(s->cash_basis_now_payable, half_of(item.balance, half_));
            data_.overdue.push_back({items.id(), item});
        }
        return items.status();
    }

private:
    Amount add(const Amount& a, const Amount& b) const { return sum_amounts(rules_, a, b); }

    // Null means that the code is not among the registers loaded for this settlement, which the
    // callers treat as a reason to skip.
    RegisterVatSummary* summary_of(const Text<2>& code) {
        for (SettlementRegister& r : data_.registers)
            if (r.record.code == code)
                return &r.summary;
        return nullptr;
    }

    // Spreads one VAT row over its register's summary, the totals by rate and, for purchases, the
    // resale table. Rows that skip the VAT totals leave early and can add to the takings alone.
    ErrorCode add_row(SettlementRegister& r, const PeriodEntry& entry, const DBRNRow& row) {
        RegisterVatSummary& s = r.summary;
        // What the register's definitive print has already added to the running totals is not counted again.
        const bool printed = period_.after_register_prints && entry.date <= r.record.last_printed_date;
        // Takings whose VAT is apportioned count only in the register that apportions them.
        if (has(row.flags.get(), EntryRowFlags::SkipsVatTotals)) {
            // The takings are kept gross, so a taxable of 100.00 with VAT of 22.00 adds 122.00.
            // settle_period takes the apportioned VAT out again.
            if (s.type == RegisterType::ApportionedTakings && !printed)
                r.takings = add(r.takings, add(row.taxable, row.vat));
            return ok;
        }
        // Just the deductible part counts: VAT of 22.00 with 13.20 non-deductible adds 8.80.
        const Amount vat = diff_amounts(rules_, row.vat, non_deductible_vat(rules_, row));
        s.vat = add(s.vat, vat);
        // Split-payment, deferred and cash-accounting VAT are noted beside s.vat, which already
        // includes them.
        if (entry.handling == VatHandling::SplitPayment)
            s.split_payment_vat = add(s.split_payment_vat, vat);
        if (entry.handling == VatHandling::Deferred)
            s.deferred_vat = add(s.deferred_vat, vat);
        if (entry.handling == VatHandling::CashBasis)
            s.cash_basis_vat = add(s.cash_basis_vat, vat);
        const TBAIRecord* rate = TRY_VALUE(codes_.find(row.vat_code));
        const bool out_of_scope = rate && rate->list_kind.get() == VatListKind::NotListed;
        if (out_of_scope && std::ranges::find(data_.out_of_scope_codes, row.vat_code) == data_.out_of_scope_codes.end())
            data_.out_of_scope_codes.push_back(row.vat_code);
        // A rate that is missing requires no reverse charge.
        const bool reverse_charge = rate && rate->needs_reverse_charge.get() == YesNo::Yes;
        // The entry's flag chooses the list by rate; the row's own flag, tested further down,
        // chooses the taxable bucket.
        auto& list = has(entry.flags, EntryFlags::EuDocument) ? data_.eu_purchases : data_.ordinary;
        const DBPNRecord head = entry.head();
        add_row_to_vat_summary(rules_, head, row, totals_of(list, s.vat_register, row.vat_code), entry.handling,
                               reverse_charge, causals_);
        if (has(row.flags.get(), EntryRowFlags::EuDocument)) {
            Amount& bucket =
                is_eu_self_invoice_row(head, row, causals_) ? s.eu_self_invoiced_taxable : s.integrative_taxable;
            bucket = add(bucket, row.taxable);
        } else {
            Amount& bucket = out_of_scope ? s.out_of_scope_taxable : s.ordinary_taxable;
            bucket = add(bucket, row.taxable);
        }
        if (s.type == RegisterType::Purchases) {
            // The account that describes the goods is on the credit side when the entry has the
            // SalesSide flag, and on the debit side otherwise.
            const Text<10>& account = has(entry.flags, EntryFlags::SalesSide) ? row.credit : row.debit;
            // Purchases up to the last definitive print are already in the running summaries
            // loaded first, hence the test on the print. The taxable is passed for both amounts,
            // whereas load_resale_purchases passes zero for the second.
            if (is_resale_account(fixed_, account) && !printed)
                add_resale_purchase(data_.resale_purchases, row.vat_code, rate ? rate->rate : Percent(), row.taxable,
                                    row.taxable);
        }
        return ok;
    }

    // These four are references, so the caller's objects must outlive the collector.
    const CompanyRules& rules_;
    const CompanyFixedData& fixed_;
    const SettlementPeriod& period_;
    SettlementData& data_;
    AccountCurrency half_;
    VatEntryCausals causals_;
    VatCodes codes_;
    DeferredItems items_;
    std::vector<PeriodEntry> entries_;
};

} // namespace

// The day is cut to the length of the target month: for 29 February 2024 the smaller of 29 and 28
// gives 28 February 2023.
DayNumber one_year_before(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    return DTDayFromYMD(date.year - 1, date.month, std::min(date.day, DTDaysInMonth(date.month, date.year - 1)));
}

// The day of the month is kept where it exists, not the end of the month: 28 February 2023 gives
// 28 February 2024, so this does not undo one_year_before in every case.
DayNumber one_year_after(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    return DTDayFromYMD(date.year + 1, date.month, std::min(date.day, DTDaysInMonth(date.month, date.year + 1)));
}

ErrorCode load_resale_purchases(const CompanyRules& rules, int vat_year, std::vector<ResalePurchaseEntry>& table,
                                std::int32_t up_to_settlement) {
    const AccountCurrency half = get_selected_year_currency(rules);
    VatCodes codes;
    db::Scan<TBICRecord> records(ResalePurchasesKey::by_vat_code);
    for (const TBICRecord& record : records) {
        // Settlement 0 marks the running summaries, which load_running_resale_purchases reads
        // instead. With a limit of 3, settlements 1 to 3 count and 4 does not; a limit of 0 means
        // no limit.
        if (record.settlement.get() == 0 || record.vat_year.get() != vat_year ||
            (up_to_settlement != 0 && record.settlement.get() > up_to_settlement))
            continue;
        const ErrorOr<const TBAIRecord*> rate = codes.find(record.vat_code);
        if (rate.failed()) {
            (void)records.status();
            return rate.error();
        }
        // A code without a record still counts, with a default rate.
        add_resale_purchase(table, record.vat_code, rate.value() ? rate.value()->rate : Percent(),
                            half_of(record.taxable, half), Amount());
    }
    return records.status();
}

ErrorCode collect_settlement(const CompanyRules& rules, const CompanyFixedData& fixed, const SettlementPeriod& period,
                             int vat_year, SettlementData& data, const std::function<bool()>& progress) {
    // Whatever an earlier run left is dropped, so the same object can be used again.
    data = {};
    // One source or the other is loaded: both together could count a purchase twice. It comes
    // first because add_row adds the period's purchases to this table.
    TRY(period.after_register_prints ? load_running_resale_purchases(rules, vat_year, data.resale_purchases)
                                     : load_resale_purchases(rules, vat_year, data.resale_purchases));
    {
        db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
        for (const TBRVRecord& record : registers) {
            if (period.activity && record.activity_code != *period.activity)
                continue;
            SettlementRegister& r = data.registers.emplace_back(SettlementRegister{.record = record});
            r.summary.vat_register = record.code;
            r.summary.type = record.type.get();
            r.summary.activity = record.activity_code;
        }
        TRY(registers.status());
    }
    Collector collector(rules, fixed, period, data);
    for (std::size_t i = 0; i < data.registers.size(); ++i) {
        // A stop asked for by the user also returns ok, with the data half filled. The caller has
        // to remember that its own callback said no.
        if (progress && !progress())
            return ok;
        TRY(collector.collect_heads(i));
    }
    TRY(collector.collect_rows());
    if (period.after_register_prints)
        return ok;
    TRY(collector.collect_collections());
    return collector.collect_overdue_items();
}

ErrorCode load_running_resale_purchases(const CompanyRules& rules, int vat_year,
                                        std::vector<ResalePurchaseEntry>& table) {
    const AccountCurrency half = get_selected_year_currency(rules);
    VatCodes codes;
    // Number 0 in the key selects the summaries not yet assigned to a settlement.
    db::Scan<TBICRecord> records(ResalePurchasesKey::by_settlement, Int32(0));
    for (const TBICRecord& record : records) {
        if (record.vat_year.get() != vat_year)
            continue;
        const ErrorOr<const TBAIRecord*> rate = codes.find(record.vat_code);
        if (rate.failed()) {
            (void)records.status();
            return rate.error();
        }
        table.push_back({.vat_code = record.vat_code,
                         .year_purchases = half_of(record.taxable, half),
                         .rate = rate.value() ? rate.value()->rate : Percent(),
                         .period_purchases = {}});
    }
    return records.status();
}

// Knows just the codes that add_row met during collection. Data filled in another way, as for
// printing a stored settlement, has an empty list and gives false.
bool is_out_of_scope(const SettlementData& data, const Text<4>& vat_code) {
    return std::ranges::find(data.out_of_scope_codes, vat_code) != data.out_of_scope_codes.end();
}

// Changes the summaries in data, so it must run once on freshly filled data: a second run would
// add the apportioned VAT again and reduce the purchases' VAT twice.
PeriodSettlement settle_period(const CompanyRules& rules, const TBUTRecord& company, bool per_activity,
                               SettlementData& data, const SettlementInputs& inputs) {
    PeriodSettlement settled;
    for (SettlementRegister& r : data.registers) {
        if (r.summary.type != RegisterType::ApportionedTakings || r.takings.is_zero())
            continue;
        Apportionment a = apportion_takings(rules, data.resale_purchases, r.takings);
        // The takings are the register's taxable once their VAT is taken off.
        r.summary.ordinary_taxable =
            sum_amounts(rules, r.summary.ordinary_taxable, diff_amounts(rules, r.takings, a.vat));
        // For takings of 1,220.00 with apportioned VAT of 220.00, the taxable grows by 1,000.00
        // and the VAT by 220.00.
        r.summary.vat = sum_amounts(rules, r.summary.vat, a.vat);
        settled.takings = sum_amounts(rules, settled.takings, r.takings);
        settled.apportioned_vat = sum_amounts(rules, settled.apportioned_vat, a.vat);
        settled.apportionments.push_back({&r, std::move(a)});
    }
    // Pointers are sorted, not the registers, so the addresses already stored in the
    // apportionments keep their meaning.
    std::vector<SettlementRegister*> sorted;
    for (SettlementRegister& r : data.registers)
        sorted.push_back(&r);
    std::ranges::stable_sort(sorted, [](const SettlementRegister* a, const SettlementRegister* b) {
        const int by_activity = a->summary.activity.view().compare(b->summary.activity.view());
        return by_activity != 0 ? by_activity < 0 : a->summary.vat_register.view() < b->summary.vat_register.view();
    });
    // Starts at the first activity, whose pro rata therefore serves every register when the
    // settlement is not split by activity.
    std::size_t current = 0;
    std::optional<Text<10>> shown_activity;
    std::vector<RegisterVatSummary> summaries;
    for (SettlementRegister* r : sorted) {
        RegisterVatSummary& s = r->summary;
        // A register without VAT gets no printed line and starts no activity heading, yet its
        // summary still reaches the figures below, where its taxable or deferred amounts may
        // count.
        if (!s.vat.is_zero()) {
            SettledRegister& line = settled.registers.emplace_back(SettledRegister{.register_ = r, .vat = s.vat});
            if (per_activity && (!shown_activity || *shown_activity != s.activity)) {
                shown_activity = s.activity;
                for (std::size_t i = 0; i < company.activity_codes.size(); ++i)
                    if (company.activity_codes[i] == s.activity)
                        line.starts_activity = current = i;
            }
            const Percent& pro_rata = company.activity_pro_rata[current];
            // A pro rata of zero means that none applies. The printed line keeps the full VAT it
            // was created with, while s.vat is replaced by the deductible part.
            if (s.is_purchases() && !pro_rata.is_zero()) {
                s.vat = pro_rata_vat(rules, pro_rata, s.vat);
                line.pro_rata = pro_rata;
                line.deductible_vat = s.vat;
            }
        }
        // Copied after the pro rata, so the figures are computed on the reduced VAT.
        summaries.push_back(s);
    }
    settled.figures = compute_settlement(rules, summaries, inputs);
    return settled;
}
