// The hooks that the record windows of both kinds of order take alike: a new window's state and the pages it shows
// first, the state forgotten when the window is cleared, the number drawn given up once the order is stored, the
// notes' title, and the head's pages. Each window derives from it, adding what its kind does besides.
#pragma once

#include "app/archives/archive_decl.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/sub_dialogs.h"
#include "app/orders/order_window_state.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/item.h"
#include "records/orders/dbor.h"
#include "records/rules/company_rules.h"

#include <cstddef>

/// The head's page `page` (from 1) shown, when the head has it.
template <class Head>
void show_head_page(OrderWindowState<Head>& state, int page) {
    if (FormView* head = order_head_form(state); head && page >= 1 && page <= head->page_count())
        (void)head->set_page(page);
}

/// A record shown starts on the head's first page, the party's.
template <class Head>
void show_first_head_page(OrderWindowState<Head>& state) {
    if (DialogObject* dialog = state.archive ? open_record_window(*state.archive).dialog : nullptr)
        Item(*dialog, "PAGE"_cc).set(1u);
    show_head_page(state, 1);
}

/// `State` is the window's state, `Head` the order's record and `WindowData` the window's data record.
template <class State, class Head, class WindowData>
class OrderArchiveWindows : public ArchiveSelectors {
public:
    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        // The rows are shown first, the current row's detail and the totals on demand.
        if (offsetof(WindowData, most) < data_record.size())
            data_record[offsetof(WindowData, most)] = 1;
        if (offsetof(WindowData, page) < data_record.size())
            data_record[offsetof(WindowData, page)] = 1;
        State& state = window_state<State>(archive);
        state = State{};
        state.archive = &archive;
        const OpenRecordWindow open = open_record_window(archive);
        state.window = open.window;
        state.dialog = open.dialog;
        state.today = DTToday();
        (void)QRMUpdate_Local_Systatus(session().status);
        load_document_window_texts();
        return ok;
    }

    ErrorCode saved(ArchiveDesc& archive, bool) override {
        // The number drawn is the order's now.
        window_state<State>(archive).drawn_number = 0;
        return ok;
    }

    /// What an order shown leaves in the state, its marks and the access of its fields, forgotten.
    ErrorCode reset(ArchiveDesc& archive) override {
        State& state = window_state<State>(archive);
        state.archive = &archive;
        state.confirmed = false;
        state.delivered = false;
        state.loaded_state = OrderStateFlags::None;
        state.loaded_rows = 0;
        state.current_row = 0;
        state.global_discount = DiscountText();
        state.discount_class = -1;
        state.applied_discount_class = -1;
        state.alternatives.put = false;
        sub_dialogs(archive).rows.fill(Text<description_width>());
        set_record_window_mark(state.archive, "CONF"_cc, false);
        set_record_window_mark(state.archive, "EVTO"_cc, false);
        if (const OpenRecordWindow open = open_record_window(archive); open.dialog)
            set_record_fields_access(open.window, *open.dialog, archive, 0);
        return ok;
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan title) override {
        if (const Head* head = archive.record_as<Head>())
            fill_dated_notes_title(title, head->head.number.get(), head->date);
        return ok;
    }
};
