// The handler of the customers' and suppliers' record window: each selector names the step, the work is in the
// functions of this folder.
#include "app/archives/archive_decl.h"
#include "app/ledger/customers/customers.h"
#include "framework/runtime/four_char_code.h"

#include <memory>

namespace {

class CustomersHandler : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.flags = ArchiveFlags::Page1 | ArchiveFlags::ReadWithRows;
        archive.key_length = 6;
        return ok;
    }
    ErrorCode record_type(ArchiveDesc&, bool, Arg) override { return 1; }
};

} // namespace

void register_customers() {
    declare_archive({.archive = "DBCF"_cc,
                     .title = "Clienti-Fornitori",
                     .list_member = customers_layout::list_member,
                     .record_member = customers_layout::record_member,
                     .record_layout = customers_layout::record_window,
                     .form = customers_layout::form,
                     .window_layout = customers_layout::window_items,
                     .sort_menu = customers_layout::sort_menu,
                     .columns = {"CFCD"_cc, "CFDE"_cc, "CFLO"_cc, "CFPI"_cc},
                     .table = false});
    register_archive_handler("DBCF"_cc, as_archive_handler(std::make_shared<CustomersHandler>()));
}
