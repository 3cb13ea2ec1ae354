// A master record whose rows the journal may have made, as its record window keeps them: the journal entry that made
// the record, the rows as read (those past the page included), which the window shows read-only when a journal
// entry made them, and what a save sends: the page's rows and those past it, with what postings did meanwhile.
#pragma once

#include "app/archives/archive_decl.h"
#include "app/shell/archive_desc.h"
#include "database/database.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbpn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

class DialogObject;

/// Which rows of `before` `now` no longer holds, and the rows of `now` that `before` did not hold, in their order.
/// Equal rows are matched one for one; two rows are the same movement when all but their master and number agree.
template <class Row>
struct RowChanges {
    std::vector<bool> gone;
    std::vector<Row> added;
};
template <class Row>
RowChanges<Row> compare_rows(std::span<const Row> before, std::span<const Row> now) {
    constexpr std::size_t head = sizeof(RowHead);
    const auto same = [](const Row& a, const Row& b) {
        return std::memcmp(reinterpret_cast<const std::uint8_t*>(&a) + head,
                           reinterpret_cast<const std::uint8_t*>(&b) + head, sizeof(Row) - head) == 0;
    };
    RowChanges<Row> changes{.gone = std::vector<bool>(before.size(), true)};
    for (const Row& row : now) {
        bool found = false;
        for (std::size_t i = 0; i < before.size() && !found; ++i)
            if (changes.gone[i] && same(before[i], row))
                found = !(changes.gone[i] = false);
        if (!found)
            changes.added.push_back(row);
    }
    return changes;
}

/// Puts together what a save sends: the rows of the page in order, each of which `take` makes a stored row from
/// (none for an undated one), then the rows read past the page, then the rows a posting added meanwhile; a row that
/// a journal entry made and has taken back meanwhile is left out, as the user could not change it. Numbered from 1.
template <class Row, class Entry, class Take>
std::vector<Row> merge_rows(std::span<const Entry> shown, std::span<const Row> loaded, std::span<const Row> stored_now,
                            std::int32_t master, Take take) {
    const RowChanges<Row> changes = compare_rows(loaded, stored_now);
    const auto taken_back = [&](std::size_t i, std::int32_t link) {
        return i < loaded.size() && changes.gone[i] && link != 0 && loaded[i].journal_entry.get() == link;
    };
    std::vector<Row> rows;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (const std::optional<Row> row = take(shown[i], i < loaded.size() ? &loaded[i] : nullptr);
            row && !taken_back(i, row->journal_entry.get()))
            rows.push_back(*row);
    for (std::size_t i = shown.size(); i < loaded.size(); ++i)
        if (!taken_back(i, loaded[i].journal_entry.get()))
            rows.push_back(loaded[i]);
    rows.insert(rows.end(), changes.added.begin(), changes.added.end());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].head = {.master = master, .number = static_cast<std::int16_t>(i + 1)};
    return rows;
}

/// The rows of the page and, after them, the rows read past its last one (which the page does not show but a save
/// keeps), as `entry_of` shows a stored row.
template <class Entry, class Row, class EntryOf>
std::vector<Entry> rows_with_those_past_page(std::span<const Entry> shown, std::span<const Row> loaded,
                                             EntryOf entry_of) {
    std::vector<Entry> rows(shown.begin(), shown.end());
    for (std::size_t i = shown.size(); i < loaded.size(); ++i)
        rows.push_back(entry_of(loaded[i], false));
    return rows;
}

/// The rows that the archive's descriptor holds, stored as they are.
template <class Row>
void set_archive_rows(ArchiveDesc& archive, std::span<const Row> rows) {
    archive.window.rows.assign(reinterpret_cast<const std::uint8_t*>(rows.data()),
                               reinterpret_cast<const std::uint8_t*>(rows.data() + rows.size()));
    archive.window.rows_allocated = static_cast<int>(rows.size());
    archive.window.rows_in_use = static_cast<int>(rows.size());
}

/// What the record window keeps of the record shown.
template <class Row>
struct LinkedRows {
    std::int32_t link = 0; ///< the journal entry that made the record shown; 0 for one entered by hand
    std::vector<Row> rows; ///< as read, those past the page included
    bool duplicate = false;

    /// The record shown, or its copy: a copy is made by no journal entry, nor are its rows. It starts from the rows
    /// that the window collected from the record shown.
    void load(const ArchiveDesc& archive, std::int32_t journal_entry, bool copy) {
        link = copy ? 0 : journal_entry;
        duplicate = copy;
        rows.assign(std::max(archive.window.rows_in_use, 0), Row{});
        if (!rows.empty() && !archive.window.rows.empty())
            std::memcpy(rows.data(), archive.window.rows.data(),
                        std::min(archive.window.rows.size(), rows.size() * sizeof(Row)));
        if (copy)
            for (Row& row : rows)
                row.journal_entry = 0;
    }

    /// Fills the rows page from the rows read; the rows past it stay unseen.
    template <class Entry, class EntryOf>
    void show(std::span<Entry> page, EntryOf entry_of) const {
        std::ranges::fill(page, Entry{});
        for (std::size_t i = 0; i < page.size() && i < rows.size(); ++i)
            page[i] = entry_of(rows[i], duplicate);
    }

    /// The record's rows as the database holds them now; as they were read for a new record or a copy, or when they
    /// cannot be read again.
    std::vector<Row> stored_now(const ArchiveDesc& archive) const {
        std::vector<Row> now;
        if (archive.window.record_id == 0 || duplicate || db::read_rows(now, archive.window.record_id).failed())
            return rows;
        return now;
    }
};

/// The box `AUTO`, ticked for a record that a journal entry made.
void show_journal_link(DialogObject& dialog, std::int32_t link);

/// A field of the rows page read-only, telling that a journal entry made its row, or open to typing again.
void protect_row(FormView& view, bool made_by_journal);

/// The row, from 0, into whose field a call of the rows page types, the page having `row_fields` fields to a row;
/// none for a call on no row. Entering a field of a row that a journal entry made (`linked` answers for a row) makes
/// it read-only, and says why.
template <class Entry, class Linked>
std::optional<int> typed_row(const FieldCall& call, int row_fields, std::span<const Entry> rows, Linked linked) {
    const int count = static_cast<int>(rows.size());
    if (call.n == field_event::entered) {
        const int row = std::max(call.view.current_field() - 1, 0) / row_fields;
        protect_row(call.view, row < count && linked(rows[row]));
        return std::nullopt;
    }
    if (call.n <= 0)
        return std::nullopt;
    const int row = (call.n - 1) / row_fields;
    if (row >= count)
        return std::nullopt;
    return row;
}

/// The selectors that the archives of such records share: the list's copy window and the rows' archive, a key that
/// the program gives, and an imported record found by the number in its first four bytes.
class LinkedRowsSelectors : public ArchiveSelectors {
public:
    LinkedRowsSelectors(FourCharCode copy_window, FourCharCode rows_archive)
        : copy_window_(copy_window), rows_archive_(rows_archive) {}

    ErrorCode describe(ArchiveDesc& archive) override;

private:
    FourCharCode copy_window_;
    FourCharCode rows_archive_;
};
