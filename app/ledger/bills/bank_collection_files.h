// The bank files of the bills that the company collects: bank receipts (RiBa, in the CBI variant "IB" or the plain
// one "RB") and direct debits (RID), fixed records of 120 characters, a header, a group for each bill and a trailer.
// The file is written under a temporary name in the chosen folder and takes the chosen name only when it is closed
// whole, so that a failed run leaves an existing file of that name as it was.
#pragma once

#include "framework/runtime/error.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbef.h"

#include <memory>

enum class CollectionFileKind { BankReceipts = 4, DirectDebits = 7 };

enum class BillWrite {
    Written,
    CompanyBankIncomplete, ///< the branch of the company bank lacks its ABI or CAB
    DebtorBankIncomplete,  ///< the customer's bank is missing or lacks its ABI or CAB
    Failed,                ///< a write failed or an amount does not fit its field; already shown to the user
};

class BankCollectionFile {
public:
    struct Options {
        bool line_ends = false;  ///< "Includi fine blocco": CR LF after every record
        bool cbi_variant = true; ///< "Specifiche CBI" (bank receipts only)
    };

    /// Asks for the file's name ("Nomina il file delle RiBa", "Nomina il file dei RID"), proposing the company
    /// archive's name followed by "RIB" or "RID". Null when the user cancelled, or with the failure shown when the
    /// file cannot be created.
    static std::unique_ptr<BankCollectionFile> open(CollectionFileKind kind, Options options);
    ~BankCollectionFile();

    /// The bill's records, the header before the first. The customer is read by the bill's code (blanks when
    /// missing); `debtor_bank` is the bill's `DBBA` branch, blanks when missing.
    BillWrite write_bill(const DBEFRecord& bill, const DBBARecord& debtor_bank, const DBBZRecord& company_bank,
                         const DBBARecord& company_branch);

    /// With a run that did not fail, the trailer (when a bill was written) and the file in the chosen name's place;
    /// otherwise nothing of the run is left. The outcome, shown to the user when it failed.
    ErrorCode close(bool failed, const DBBZRecord& company_bank, const DBBARecord& company_branch);

    int bills() const;

private:
    struct State;
    explicit BankCollectionFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

/// The box of a bill whose bank data are missing: "Completare i dati della banca ..." or "Manca la banca nell'effetto
/// nr. ...".
void show_bank_data_error(BillWrite result, const Text<6>& debtor_bank, const Text<6>& company_bank,
                          std::int32_t bill_number);
