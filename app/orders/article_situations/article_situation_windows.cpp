// The windows "Situazione Articoli" of the customers' and of the suppliers' orders, the order situations of the article
// card, and "Situazione" of both order windows, which with Ctrl writes the list to a tab-separated file.
#include "app/fiscal/date_range.h"
#include "app/orders/article_situations/article_situations.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/order_ranges.h"
#include "app/orders/supplier/supplier_order_hooks.h"
#include "app/print/print_state.h"
#include "app/print/print_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/warehouse/articles/article_hooks.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/resources/item_list.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/file_dialogs.h"
#include "resources/orders/article_situations.h"

#include <optional>

namespace {

constexpr FourCharCode form_item = "FM01"_cc;

void set_defaults(DialogObject& dialog) {
    // Both windows' records begin alike: "Quali Articoli", then "Esposizione".
    CustomerArticleSituationData& data = dialog.data<CustomerArticleSituationData>();
    data.which = static_cast<std::uint8_t>(SituationRows::Open);
    data.exposition = 1;
}

/// A bound after the other selects nothing: the form says so before the print starts.
ErrorCode range_fields(FieldCall& call) {
    const auto* range = call.form<const ArticleSituationRangeForm>();
    if (call.n != field_event::leaving || !range)
        return ok;
    TRY(check_date_range(range->ddat, range->adat));
    TRY(check_number_range(range->dnum.get(), range->anum.get()));
    return check_code_range(range->dcod, range->acod, msg::article_range_reversed);
}

ArticleSituationSelection read_selection(DialogObject& dialog, const ArticleSituationRangeForm& range) {
    return {
        .rows = situation_rows(option_value(dialog, "QUAR"_cc)),
        .summed = option_value(dialog, "EXPO"_cc) != 2,
        .from_date = range.ddat,
        .to_date = range.adat,
        .from_number = range.dnum.get(),
        .to_number = range.anum.get(),
        .from_article = range.dcod,
        .to_article = range.acod,
    };
}

void add_window(FourCharCode code, int member, int window, OrderSide side) {
    add_print_window({
        .code = code,
        .member = member,
        .window = window,
        .defaults = set_defaults,
        .form_fields = range_fields,
        .report =
            [side](DialogObject& dialog, ByteView conditions) {
                if (const auto* range = WMGetFormRecord<ArticleSituationRangeForm>(dialog, form_item))
                    (void)print_article_situation(side, read_selection(dialog, *range), conditions);
            },
    });
}

/// With Ctrl held the list goes to a tab-separated file that the user names: none when the user cancels.
std::optional<std::string> movement_list_file() {
    FileTypeList types;
    GXAddFileType(types, "TEXT"_cc, program_text("PRTX"_cc), "txt");
    // The list's name among the activities, as the print dialog proposes it.
    std::string proposed;
    if (TXListRefGetText(data_dictionary().actions, "SITU"_cc, proposed).failed() || proposed.empty())
        proposed = program_text("PRDS"_cc);
    FileReply reply;
    if (!GXPutFile(reply, types, program_text("PRND"_cc), proposed))
        return std::nullopt;
    std::string path;
    if (native_path(reply.spec, path).failed())
        return std::nullopt;
    return path;
}

template <class Order>
void show_order_movements(ArchiveDesc& orders, std::int32_t number) {
    const Order* order = orders.record_as<Order>();
    if (order == nullptr || order->head.number.get() != number)
        return;
    std::string file;
    if (has(WMGetModifiers(), ModifierKeys::Control)) {
        const std::optional<std::string> chosen = movement_list_file();
        if (!chosen)
            return;
        file = *chosen;
    }
    (void)print_order_movement_situation(*order, file);
}

} // namespace

void register_article_situations() {
    add_window("SIAO"_cc, members::siao, windows::customer_article_situation, OrderSide::Customers);
    add_window("SIAA"_cc, members::siaa, windows::supplier_article_situation, OrderSide::Suppliers);
    set_article_order_situations(
        [](const Text<16>& article) {
            (void)print_article_open_rows(OrderSide::Customers, article);
            return ErrorCode(ok);
        },
        [](const Text<16>& article) {
            (void)print_article_open_rows(OrderSide::Suppliers, article);
            return ErrorCode(ok);
        });
    customer_order_parts_to_fill().situation = show_order_movements<DBORRecord>;
    set_supplier_order_situation(show_order_movements<DBAQRecord>);
}
