// A test of a dialog that an archive's window opens: a company, the archive held as the session holds its
// descriptors, and what the archive's handler hears from the dialog.
#pragma once

#include "app/shell/archive_desc.h"
#include "app/shell/session_area.h"
#include "tests/app/support/test_company.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class SubDialogTest : public testing::Test {
protected:
    explicit SubDialogTest(FourCharCode owner_code, std::string_view company_text = {}) : company(company_text) {
        // The company's start empties the session: the owner is held after it.
        session().archives.push_back(held);
        owner.code = owner_code;
        owner.handler = [this](ArchiveDesc&, ArchiveEvent event, Arg, Arg second) {
            heard.emplace_back(event, static_cast<FourCharCode>(second.integer()));
            return ErrorCode(ok);
        };
    }
    ~SubDialogTest() override { session().archives.clear(); }

    using Heard = std::pair<ArchiveEvent, FourCharCode>;
    std::vector<Heard> heard;
    TestCompany company;
    std::shared_ptr<ArchiveDesc> held = std::make_shared<ArchiveDesc>();
    ArchiveDesc& owner = *held;
};
