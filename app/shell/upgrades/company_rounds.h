// Visits the companies of a database one after the other, as the session sees each.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "records/core/types.h"

#include <set>

/// Makes each company current as the login does, without closing any window, and the one that was current before
/// once it ends. An archive that companies share is passed over once it has been visited.
class CompanyRound {
public:
    CompanyRound();
    ~CompanyRound();
    CompanyRound(const CompanyRound&) = delete;
    CompanyRound& operator=(const CompanyRound&) = delete;

    /// The index from 0.
    ErrorCode enter(int company);

    /// Whether the archive's store in the current company still needs the pass: always for a store of the company's
    /// own, once for a store that companies share, unless the pass changes what each company keeps apart in its
    /// records (`company_part`).
    bool takes_pass(FourCharCode archive, bool company_part = false);

private:
    int remembered_;
    FiscalYear year_;
    std::set<FourCharCode> shared_visited_;
};

/// How many companies the database holds.
int company_count();
