/*
 * Adds up the amounts of the records filed between two keys, exactly, in 128-bit integers. The
 * range is read page by page under one snapshot, either through the index or straight from the
 * storage, and each record goes to one Adder. That keeps a running total for each amount field and
 * writes the results out once the last page is done.
 */
#include "database/core/range_sums.h"

#include <algorithm>

namespace db {
namespace {

/// Long enough that a sum of many thousand records costs a few statements, short enough that a server's reply for
/// one page stays small.
constexpr int page_size = 4096;

using Wide = __int128;

Wide power_of_ten(int exponent) {
    Wide power = 1;
    while (exponent-- > 0)
        power *= 10;
    return power;
}

/// An exact total at the largest scale that it has met. An Amount has 56 bits of magnitude, so a sum of any
/// count of them fits by far.
class Total {
public:
    // Byte 0 holds sign and scale; the magnitude follows with its lowest byte first, so the loop
    // runs from the last byte down to byte 1.
    void add(const std::uint8_t* bytes) {
        const DecimalView amount(ByteView(bytes, sizeof(Amount)));
        Wide magnitude = 0;
        for (std::size_t i = sizeof(Amount) - 1; i > 0; --i)
            magnitude = magnitude << 8 | bytes[i];
        const int scale = amount.scale();
        // The scale only grows, so no digit is lost: 1.50 (150 at scale 2) plus 0.125 (125 at
        // scale 3) turns 150 into 1500 and gives 1625 at scale 3.
        if (scale > scale_) {
            units_ *= power_of_ten(scale - scale_);
            scale_ = scale;
        }
        magnitude *= power_of_ten(scale_ - scale);
        units_ += amount.has_minus() ? -magnitude : magnitude;
    }

    int scale() const { return scale_; }

    // Fails with ER_RANGE when the total no longer fits the bytes after the first; the running sum
    // itself may be larger.
    ErrorCode to_amount(Amount& amount) const {
        static constexpr Wide largest = (Wide{1} << 8 * (sizeof(Amount) - 1)) - 1;
        const Wide magnitude = units_ < 0 ? -units_ : units_;
        if (magnitude > largest)
            return ER_RANGE;
        ByteSpan bytes = writable_bytes_of(amount);
        bytes[0] = static_cast<std::uint8_t>(scale_ | (units_ < 0 ? DecimalView::sign_bit : 0));
        for (std::size_t i = 1; i < sizeof(Amount); ++i)
            bytes[i] = static_cast<std::uint8_t>(magnitude >> 8 * (i - 1));
        return ok;
    }

private:
    Wide units_ = 0;
    int scale_ = 0;
};

std::uint32_t flags_in(const std::uint8_t* record, const FieldBytes& field) {
    std::uint32_t flags = 0;
    for (std::size_t i = field.size; i > 0; --i)
        flags = flags << 8 | record[field.offset + i - 1];
    return flags;
}

bool fits(const FieldBytes& field, std::size_t record_size) { return field.offset + field.size <= record_size; }

// Checked once before reading, because the adder then indexes into records without bounds checks.
// Flags are limited to 4 bytes since flags_in() gathers them into 32 bits.
ErrorCode check_layout(const RangeSumLayout& layout, std::size_t record_size) {
    bool sound = fits(layout.flags, record_size) && layout.flags.size <= 4 && fits(layout.last, record_size);
    for (const FieldBytes& amount : layout.amounts)
        sound = sound && amount.size == sizeof(Amount) && fits(amount, record_size);
    return sound ? ok : failure(ER_BAD_CALL, "una somma nomina campi che il record non ha");
}

/// Adds one record found under one of its entries.
class Adder {
public:
    Adder(const RangeSumLayout& layout, RangeSumBytes& sums)
        : layout_(layout), sums_(sums), totals_(layout.amounts.size()) {
        sums_.counts.assign(layout.amounts.size(), 0);
    }

    // The entry's filing number picks the amount to add: with two amounts, filing 1 adds the
    // second, while filing 2 is ignored and leaves `last` untouched too.
    void add(int filing, const std::uint8_t* record) {
        if (layout_.flags.size > 0 && (flags_in(record, layout_.flags) & layout_.skipped) != 0)
            return;
        // A sum of no amounts asks for the last record alone.
        if (!totals_.empty()) {
            if (filing < 0 || static_cast<std::size_t>(filing) >= totals_.size())
                return;
            totals_[filing].add(record + layout_.amounts[filing].offset);
            ++sums_.counts[filing];
        }
        // The engine's bytes last only as long as its row.
        const std::uint8_t* last = record + layout_.last.offset;
        sums_.last.assign(last, last + layout_.last.size);
    }

    // Each amount keeps its own scale, and the largest one is reported beside them. With no
    // records added, the totals are zero at scale 0.
    ErrorCode finish() {
        sums_.amounts.assign(totals_.size(), Amount());
        sums_.largest_scale = 0;
        for (std::size_t i = 0; i < totals_.size(); ++i) {
            TRY(totals_[i].to_amount(sums_.amounts[i]));
            sums_.largest_scale = std::max(sums_.largest_scale, totals_[i].scale());
        }
        return ok;
    }

private:
    const RangeSumLayout& layout_;
    RangeSumBytes& sums_;
    std::vector<Total> totals_;
};

} // namespace

ErrorCode sum_range_of(const Index& index, ByteView from, ByteView through, const RangeSumLayout& layout,
                       RangeSumBytes& sums) {
    const Store& store = index.store();
    const std::size_t record_size = store.schema().size;
    TRY(check_layout(layout, record_size));
    // Must come before the adder is built, whose constructor sizes the counts in this same object.
    sums = {};
    Adder adder(layout, sums);
    const NameRange all = index.all();
    // Both ends are clipped to the index's own entries, so the given keys cannot widen the range
    // beyond them.
    NameRange rest{std::max(all.from, index.at_or_after(from).from), std::min(all.to, index.matching(through).to)};

    // Held across all pages, so that a write between two of them cannot make a record count twice
    // or go missing.
    const Storage::Snapshot snapshot(store.storage());
    if (store.archive().has_parts()) {
        // Fields kept apart for each company come with the records only through the index.
        std::vector<Hit> hits;
        do {
            TRY(index.read(rest, page_size, hits));
            for (const Hit& hit : hits)
                adder.add(hit.filing(), hit.record.data());
            // The next page starts just past the last entry read. A short page ends the loop:
            // 10000 entries take pages of 4096, 4096 and 1808, and exactly 4096 take a second,
            // empty one.
            if (!hits.empty())
                rest.from = index.after(hits.back().entry).from;
        } while (hits.size() == static_cast<std::size_t>(page_size));
        return adder.finish();
    }

    int read = 0;
    std::string last_entry;
    bool is_whole = true;
    do {
        read = 0;
        TRY(store.storage().list_filed_records(
            rest, page_size, [&](std::string_view entry, Ref, std::string_view data) {
                ++read;
                // The callback returns no error, so a record of another size is only flagged here,
                // and the sum is abandoned after the page.
                if (data.size() != record_size) {
                    is_whole = false;
                    return;
                }
                // The last byte of an entry is its filing number, read as unsigned so that it
                // cannot turn negative.
                adder.add(static_cast<std::uint8_t>(entry.back()), reinterpret_cast<const std::uint8_t*>(data.data()));
                // Only a full page needs a place to resume from, so just its last entry is copied.
                if (read == page_size)
                    last_entry = entry;
            }));
        if (!is_whole)
            return store.check_size({});
        if (read == page_size)
            rest.from = index.after(last_entry).from;
    } while (read == page_size);
    return adder.finish();
}

} // namespace db
