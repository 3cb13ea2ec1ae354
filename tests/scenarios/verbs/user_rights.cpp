// `limit rights CODE MASK`: the user of the session keeps, for that archive or command, only the rights of the mask
// (1 run, 2 view, 4 modify, 8 delete), as the users' table would give them.
#include "app/shell/session_area.h"
#include "tests/driver/scenario.h"

namespace {

const Verb limit_rights("limit rights", "CODE MASK", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const FourCharCode code = code_from_text(words[0]);
    const int mask = number_in(words[1]);
    bool placed = false;
    driver.call([&] {
        TBPURecord& user = session().user;
        for (std::size_t i = 0; i < user.right_codes.size() && !placed; ++i) {
            if (user.right_codes[i] != FourCharCode::None && user.right_codes[i] != code)
                continue;
            user.right_codes[i] = code;
            user.right_masks[i] = static_cast<UserRights>(mask);
            placed = true;
        }
    });
    if (!placed)
        driver.fail("the user's table of rights is full");
});

} // namespace
