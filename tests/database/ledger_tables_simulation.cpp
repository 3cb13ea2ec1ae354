#include "tests/database/ledger_tables_simulation.h"

#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbpe.h"
#include "records/ledger/dbsk.h"
#include "resources/ledger/accounts.h"
#include "resources/tables/accounting.h"
#include "tests/database/simulated_replies.h"

#include <algorithm>
#include <map>

namespace simulator {
namespace {

using namespace replies;

/// Adds a line for each of the codes whose record the books hold while the model holds none, or lack while it holds
/// one, or hold otherwise than `same` finds the model's.
template <class Record, class Code, class Map, class Same>
void compare_codes(const std::string& what, const std::vector<std::string>& codes, const RecordKey<Record, Code>& key,
                   const Map& model, Same same, std::vector<std::string>& differences) {
    for (const std::string& code : codes) {
        Record stored;
        const RecordId id = must(db::find(stored, key, Code(code)));
        const auto known = model.find(code);
        if ((id != 0) != (known != model.end()) || (id != 0 && !same(stored, known->second)))
            differences.push_back("the " + what + " " + code + " is not the one last stored");
    }
}

/// A company bank account: its description, which every request changes, and the branch that it names.
struct ModelCompanyBank {
    std::string mark;
    std::string branch;
};

/// Bank branches and the company's bank accounts over a few codes each: a code must be given and no two records share
/// one; a branch that a company account names stays, and one that none names goes.
class BanksSubject : public Subject {
public:
    std::string name() const override { return "banks"; }

    Step next(Random& random) override {
        const int pick = random.below(10);
        if (pick < 3 || branches_.empty())
            return branch(random);
        if (pick < 5)
            return branch_removal(random_key(random, branches_));
        if (pick < 8 || accounts_.empty())
            return account(random);
        return account_removal(random_key(random, accounts_));
    }

    void compare(std::vector<std::string>& differences) const override {
        compare_codes(
            "branch", branch_codes, BankKey::by_code, branches_,
            [](const DBBARecord& branch, const std::string& mark) { return branch.description == Text<40>(mark); },
            differences);
        compare_codes(
            "company bank account", account_codes, CompanyBankKey::by_code, accounts_,
            [](const DBBZRecord& account, const ModelCompanyBank& known) {
                return account.description == Text<40>(known.mark) && account.branch == Text<6>(known.branch);
            },
            differences);
    }

private:
    inline static const std::vector<std::string> branch_codes{"SB1", "SB2", "SB3", "SB4"};
    inline static const std::vector<std::string> account_codes{"SZ1", "SZ2", "SZ3"};

    std::string new_mark() { return "Banca " + std::to_string(++marks_); }

    /// The code of a new record or of a change: missing one time in ten, and taken when a new record has one in use.
    template <class Map>
    static ErrorCode code_for(Random& random, const Map& stored, const std::string& chosen, bool is_new,
                              std::string& code) {
        code = random.one_in(10) ? std::string() : chosen;
        if (code.empty())
            return msg::bank_code_missing;
        return is_new && stored.contains(code) ? ER_KEY_TAKEN : ok;
    }

    template <class Key>
    static RecordId id_of(const Key& key, const std::string& code) {
        return must(db::find_id(key, Text<6>(code)));
    }

    /// A new branch, or a change of its description, which may send a blank code.
    Step branch(Random& random) {
        const std::string chosen = random.among(branch_codes);
        const bool is_new = !branches_.contains(chosen) || random.one_in(5);
        auto sent = std::make_shared<db::Request<DBBARecord>>();
        const RecordId id = is_new ? 0 : id_of(BankKey::by_code, chosen);
        if (id != 0)
            must(sent->load(id));
        const std::string mark = new_mark();
        std::string code;
        const ErrorCode expected = code_for(random, branches_, chosen, is_new, code);
        sent->record.code = Text<6>(code);
        sent->record.description = Text<40>(mark);
        return {
            (is_new ? "new branch '" : "branch '") + code + "' as " + mark,
            insert_or_update(sent, id),
            kept_as("a branch", expected, branches_, code, mark),
            stored_with(expected, id, BankKey::by_code, &DBBARecord::description, mark),
        };
    }

    Step branch_removal(const std::string& code) {
        const RecordId id = id_of(BankKey::by_code, code);
        const bool is_named =
            std::ranges::any_of(accounts_, [&](const auto& account) { return account.second.branch == code; });
        return deletion<DBBARecord>("branch " + code + (is_named ? ", which a company account names" : ""), id,
                                    branches_, code, is_named ? msg::bank_in_company_account : ok);
    }

    /// A new company account or a change of one, naming a branch of the walk, one that is not there, or none.
    Step account(Random& random) {
        const std::string chosen = random.among(account_codes);
        const bool is_new = !accounts_.contains(chosen) || random.one_in(5);
        auto sent = std::make_shared<db::Request<DBBZRecord>>();
        const RecordId id = is_new ? 0 : id_of(CompanyBankKey::by_code, chosen);
        if (id != 0)
            must(sent->load(id));
        ModelCompanyBank account{.mark = new_mark(), .branch = random.one_in(6) ? "" : random.among(branch_codes)};
        std::string code;
        const ErrorCode expected = code_for(random, accounts_, chosen, is_new, code);
        sent->record.code = Text<6>(code);
        sent->record.description = Text<40>(account.mark);
        sent->record.branch = Text<6>(account.branch);
        return {
            (is_new ? "new company account '" : "company account '") + code + "' as " + account.mark + " at '" +
                account.branch + "'",
            insert_or_update(sent, id),
            kept_as("a company account", expected, accounts_, code, account),
            stored_with(expected, id, CompanyBankKey::by_code, &DBBZRecord::description, account.mark),
        };
    }

    Step account_removal(const std::string& code) {
        return deletion<DBBZRecord>("company account " + code, id_of(CompanyBankKey::by_code, code), accounts_, code);
    }

    std::map<std::string, std::string> branches_; ///< the description of each
    std::map<std::string, ModelCompanyBank> accounts_;
    int marks_ = 0;
};

/// A payee: its name, which every request changes, and the supplier that it is linked to.
struct ModelPayee {
    std::string mark;
    std::string supplier;
};

/// Payees over a few codes: a code that does not begin with P, or a link to a customer, is refused; no two share a
/// code.
class PayeesSubject : public Subject {
public:
    std::string name() const override { return "payees"; }

    Step next(Random& random) override {
        if (!payees_.empty() && random.one_in(4))
            return removal(random_key(random, payees_));
        return store(random);
    }

    void compare(std::vector<std::string>& differences) const override {
        compare_codes(
            "payee", codes, PayeeKey::by_code, payees_,
            [](const DBPERecord& payee, const ModelPayee& known) {
                return payee.name == Text<40>(known.mark) && payee.supplier == Text<6>(known.supplier);
            },
            differences);
    }

private:
    inline static const std::vector<std::string> codes{"P90001", "P90002", "P90003", "P90004"};

    static RecordId id_of(const std::string& code) { return must(db::find_id(PayeeKey::by_code, Text<6>(code))); }

    /// A new payee or a change of one; one in eight new ones under a code that is not a payee's.
    Step store(Random& random) {
        std::string code = random.among(codes);
        const bool is_new = !payees_.contains(code) || random.one_in(5);
        const bool is_foreign = is_new && random.one_in(8);
        if (is_foreign)
            code = "X" + code.substr(1);
        const RecordId id = is_new ? 0 : id_of(code);
        auto sent = std::make_shared<db::Request<DBPERecord>>();
        if (id != 0)
            must(sent->load(id));
        const int link = random.below(6);
        ModelPayee payee{.mark = "Percipiente " + std::to_string(++marks_),
                         .supplier = link == 0  ? "C00001"
                                     : link < 3 ? "F00001"
                                                : ""};
        sent->record.code = Text<6>(code);
        sent->record.name = Text<40>(payee.mark);
        sent->record.supplier = Text<6>(payee.supplier);
        const ErrorCode expected = is_foreign                         ? msg::not_a_payee_code
                                   : link == 0                        ? msg::payee_not_linked_to_supplier
                                   : is_new && payees_.contains(code) ? ER_KEY_TAKEN
                                                                      : ok;
        return {
            (is_new ? "new payee " : "payee ") + code + " as " + payee.mark + " linked to '" + payee.supplier + "'",
            insert_or_update(sent, id),
            kept_as("a payee", expected, payees_, code, payee),
            stored_with(expected, id, PayeeKey::by_code, &DBPERecord::name, payee.mark),
        };
    }

    Step removal(const std::string& code) { return deletion<DBPERecord>("payee " + code, id_of(code), payees_, code); }

    std::map<std::string, ModelPayee> payees_;
    int marks_ = 0;
};

/// A card of the chart: its description, which every request changes, and its level.
struct ModelCard {
    std::string mark;
    AccountLevel level;
};

/// Cards of the chart in two groups of their own, with two accounts each and two sub-accounts under each account: a
/// card's code must be of its level and lie under cards that exist; no two share a code; a group or an account with
/// cards below stays, and the sub-accounts, which nothing posts to, go.
class ChartSubject : public Subject {
public:
    std::string name() const override { return "chart of accounts"; }

    Step next(Random& random) override {
        const std::string code = random.among(codes());
        if (cards_.contains(code) && random.one_in(3))
            return removal(code);
        return store(random, code);
    }

    void compare(std::vector<std::string>& differences) const override {
        compare_codes(
            "card", codes(), AccountKey::by_code, cards_,
            [](const DBSKRecord& card, const ModelCard& known) {
                return card.description == Text<40>(known.mark) && card.level == known.level;
            },
            differences);
    }

private:
    static const std::vector<std::string>& codes() {
        static const std::vector<std::string> all = [] {
            std::vector<std::string> made;
            for (const std::string group : {"96", "97"})
                for (const std::string account : {".01", ".02"})
                    for (const std::string sub : {"", ".001", ".002"})
                        made.push_back(group + account + sub);
            made.insert(made.begin(), {"96", "97"});
            return made;
        }();
        return all;
    }

    static AccountLevel level_of(const std::string& code) {
        const auto dots = std::ranges::count(code, '.');
        return dots == 0 ? AccountLevel::Group : dots == 1 ? AccountLevel::Account : AccountLevel::SubAccount;
    }

    /// The cards that it lies under.
    static std::vector<std::string> parents_of(const std::string& code) {
        std::vector<std::string> parents;
        for (std::size_t dot = code.find('.'); dot != std::string::npos; dot = code.find('.', dot + 1))
            parents.push_back(code.substr(0, dot));
        return parents;
    }

    bool has_cards_below(const std::string& code) const {
        return std::ranges::any_of(cards_, [&](const auto& card) { return card.first.starts_with(code + "."); });
    }

    static RecordId id_of(const std::string& code) { return must(db::find_id(AccountKey::by_code, Text<10>(code))); }

    /// A new card, or a change of one; one in eight of another level than its code's.
    Step store(Random& random, const std::string& code) {
        const bool is_new = !cards_.contains(code) || random.one_in(6);
        const RecordId id = is_new ? 0 : id_of(code);
        auto sent = std::make_shared<db::Request<DBSKRecord>>();
        if (id != 0)
            must(sent->load(id));
        ModelCard card{.mark = "Scheda " + std::to_string(++marks_), .level = level_of(code)};
        const bool is_wrong_level = random.one_in(8);
        if (is_wrong_level)
            card.level = card.level == AccountLevel::Group ? AccountLevel::SubAccount : AccountLevel::Group;
        sent->record.code = Text<10>(code);
        sent->record.description = Text<40>(card.mark);
        sent->record.level = card.level;
        const bool lacks_parent =
            std::ranges::any_of(parents_of(code), [&](const std::string& parent) { return !cards_.contains(parent); });
        const ErrorCode expected = is_wrong_level                    ? msg::account_code_wrong_level
                                   : lacks_parent                    ? msg::eec_parent_missing
                                   : is_new && cards_.contains(code) ? ER_KEY_TAKEN
                                                                     : ok;
        return {
            (is_new ? "new card " : "card ") + code + " as " + card.mark + (is_wrong_level ? " of another level" : ""),
            insert_or_update(sent, id),
            kept_as("a card", expected, cards_, code, card),
            stored_with(expected, id, AccountKey::by_code, &DBSKRecord::description, card.mark),
        };
    }

    Step removal(const std::string& code) {
        return deletion<DBSKRecord>("card " + code, id_of(code), cards_, code,
                                    has_cards_below(code) ? msg::account_has_cards_below : ok);
    }

    std::map<std::string, ModelCard> cards_;
    int marks_ = 0;
};

} // namespace

std::vector<std::unique_ptr<Subject>> ledger_table_subjects() {
    std::vector<std::unique_ptr<Subject>> subjects;
    subjects.push_back(std::make_unique<BanksSubject>());
    subjects.push_back(std::make_unique<PayeesSubject>());
    subjects.push_back(std::make_unique<ChartSubject>());
    return subjects;
}

} // namespace simulator
