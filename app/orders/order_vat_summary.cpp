/*
 * Builds the VAT summary settings for orders from the session's system status.
 */
#include "app/orders/order_vat_summary.h"

#include "app/archives/business_tables.h"
#include "app/shell/session_area.h"

VatSummarySettings order_vat_summary_settings() {
    const SystemStatus& status = session().status;
    // A blank code has no rate to look up, so an empty percentage stands in.
    const Percent fixed_rate = status.charges_vat_code.is_blank() ? Percent{} : get_vat_rate(status.charges_vat_code);
    return vat_summary_settings(status, fixed_rate);
}
