// How an order goes to the distributor: as a contract order or an ordinary one, by its notes or its agreement.
#include "app/orders/supplier/supplier_order_sending.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

// The mode is -1 for a contract order and 0 for an ordinary one. Notes that begin with '+' decide
// alone, by their fourth character: in "+00G" it is G, a contract order, and anything else or
// nothing there gives 0. Without the '+' the agreement decides.
TEST(OrderSending, TheNotesOrTheAgreementChooseAContractOrder) {
    struct Case {
        const char* name;
        const char* notes;
        const char* agreement;
        std::int32_t mode;
    };
    const Case cases[] = {
        {"a contract agreement", "Consegna urgente", "CON3570", -1},
        {"another agreement", "", "ACC2025", 0},
        {"no agreement", "", "", 0},
        {"'+' with G whatever the agreement", "+00G consegna", "ACC2025", -1},
        {"'+' with S even under a contract agreement", "+00S", "CON3161", 0},
        {"'+' with another letter", "+00X", "CON3161", 0},
        {"'+' too short for a fourth character", "+0", "CON3161", 0},
    };
    for (const Case& each : cases)
        EXPECT_EQ(order_transmit_mode(each.notes, Text<16>(each.agreement)), each.mode) << each.name;
}

TEST(OrderSending, TheControlPrintSendsAContractOrderOnlyUnderTheFirstAgreement) {
    EXPECT_EQ(print_button_transmit_mode(Text<16>("CON3161")), -1);
    // This agreement makes a contract order in order_transmit_mode, but not here, so the two
    // functions cannot replace each other.
    EXPECT_EQ(print_button_transmit_mode(Text<16>("CON3570")), 0);
    EXPECT_EQ(print_button_transmit_mode(Text<16>()), 0);
}

} // namespace
