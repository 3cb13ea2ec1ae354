/*
 * Tests the archives of records through their keys and ids. ModelRun makes the same random
 * inserts, updates and deletions in an archive and in a map ordered by id, asks both the same
 * questions and expects equal answers, also after dropped transactions and after writes from
 * another workstation; compare_keys walks whole keys in order. The other tests use fixed sets of
 * records, whose ids follow from the order of insertion, to pin down scans, positions, rows and
 * searches.
 */
#include "database/read_batch.h"
#include "framework/runtime/text_tools.h"
#include "records/record_filter.h"
#include "tests/database/books.h"

#include <map>
#include <random>

namespace {

/// Does the same to the archive of measures and to a map.
class ModelRun {
public:
    // Of ten dice values, 0 to 5 insert, 6 and 7 update and 8 and 9 delete, so the archive grows.
    // The record to change is the first at or after a random id; when there is none, as in an
    // empty model, the step inserts instead.
    void change_something() {
        // Lookups gathered ahead and then made after the write, which must find what the write left.
        const bool gathers = pick(0, 3) == 0;
        if (gathers)
            gather_some();
        look_up_something();
        const int dice = pick(0, 9);
        const auto existing = model_.lower_bound(pick(1, last_id_ + 1));
        if (dice < 6 || existing == model_.end())
            write(0);
        else if (dice < 8)
            write(existing->first);
        else if (must(db::remove<Measure>(existing->first)) == 0)
            model_.erase(existing);
        if (gathers)
            look_up_something();
    }

    /// Another workstation changes a measure between this one's requests, which must not be answered from what this
    /// one read before.
    void let_other_change(OtherWorkstation& other) {
        const auto existing = model_.lower_bound(pick(1, last_id_ + 1));
        other.run([&] { write(existing == model_.end() || pick(0, 2) == 0 ? 0 : existing->first); });
    }

    void drop_some_changes() {
        // The lookup lists are not put back with the model, so measures and ids met only inside
        // the dropped transaction stay among the questions asked afterwards.
        const auto kept = std::pair(model_, last_id_);
        {
            const db::Transaction transaction;
            for (int i = 0; i < 150; ++i)
                change_something();
        }
        // The highest id goes back as well, since an insert after the dropped transaction is
        // expected to get the ids given inside it.
        std::tie(model_, last_id_) = kept;
        // Nothing that the dropped changes found may be found again.
        for (int i = 0; i < 40; ++i)
            look_up_something();
    }

    void compare_keys() {
        const Measure sought = random_measure();
        compare_key(1, MeasureKey::by_code(sought.code), sought, [](const Measure& m) { return m.code; });
        compare_key(2, MeasureKey::by_size(sought.size), sought, [](const Measure& m) { return m.size.get(); });
        compare_key(3, MeasureKey::by_price(sought.price), sought, [](const Measure& m) { return m.price; });
        compare_key(4, MeasureKey::by_label(sought.label, sought.size), sought,
                    [](const Measure& m) { return std::pair(TXToUpper(m.label.view()), m.size.get()); });
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

    /// A lookup by a unique and by a repeated key, such as rules make between their writes. Most ask again what was
    /// asked before, so that an answer kept from before the writes since would show.
    void look_up_something() {
        if (sought_.size() < 12 || pick(0, 3) == 0) {
            Measure measure = random_measure();
            if (!model_.empty() && pick(0, 1) == 0)
                measure = std::next(model_.begin(), pick(0, static_cast<int>(model_.size()) - 1))->second;
            sought_.push_back(measure);
            if (sought_.size() > 12)
                sought_.erase(sought_.begin());
        }
        const Measure& sought = sought_[static_cast<std::size_t>(pick(0, static_cast<int>(sought_.size()) - 1))];
        look_up(1, MeasureKey::by_code(sought.code),
                [&](const Measure& m) { return std::memcmp(&m.code, &sought.code, sizeof(Measure::code)) == 0; });
        look_up(2, MeasureKey::by_size(sought.size),
                [&](const Measure& m) { return m.size.get() == sought.size.get(); });

        // And by id, which is often one that a lookup found.
        const RecordId id =
            sought_ids_.empty() || pick(0, 1) == 0
                ? pick(1, last_id_ + 1)
                : sought_ids_[static_cast<std::size_t>(pick(0, static_cast<int>(sought_ids_.size()) - 1))];
        Measure found;
        const auto expected = model_.find(id);
        ASSERT_EQ(QRMGetArchFromRecID("TBXZ"_cc, id, writable_bytes_of(found)),
                  expected == model_.end() ? ER_NO_KEY : ok);
        if (expected != model_.end()) {
            EXPECT_TRUE(std::ranges::equal(bytes_of(found), bytes_of(expected->second))) << "id " << id;
        }
    }

    /// Sends some of the lookups that look_up_something makes, as a rule gathers its reads, and waits for them.
    void gather_some() {
        // Nothing compares these answers here; the lookups that change_something makes later do.
        // With nothing sought yet the batch stays empty, and waiting for it must still succeed.
        db::ReadBatch batch;
        for (int i = 0; i < 3 && !sought_.empty(); ++i) {
            const Measure& sought = sought_[static_cast<std::size_t>(pick(0, static_cast<int>(sought_.size()) - 1))];
            batch.find(MeasureKey::by_code, sought.code);
            batch.find_id(MeasureKey::by_size, sought.size);
        }
        ASSERT_OK(batch.wait());
    }

    /// Equal keys come in id order, so the first found is the model's lowest id that matches.
    template <class Matches>
    void look_up(int key, ByteView sought_key, Matches matches) {
        const auto expected = std::ranges::find_if(model_, [&](const auto& each) { return matches(each.second); });
        Measure found;
        RecordId id = 0;
        const ErrorCode result = QRMGetArchDataFromKey("TBXZ"_cc, key, sought_key, writable_bytes_of(found), id);
        ASSERT_EQ(result, expected == model_.end() ? ER_NO_KEY : ok) << "key " << key;
        if (expected == model_.end())
            return;
        EXPECT_EQ(id, expected->first) << "key " << key;
        sought_ids_.push_back(id);
        if (sought_ids_.size() > 12)
            sought_ids_.erase(sought_ids_.begin());
        EXPECT_TRUE(std::ranges::equal(bytes_of(found), bytes_of(expected->second))) << "key " << key;
        EXPECT_EQ(QRMKey2RecID("TBXZ"_cc, key, sought_key), expected->first) << "key " << key;
    }

    Measure random_measure() {
        // The sizes lie on both sides of zero and of the byte boundaries, where a key ordered by
        // raw bytes would part from numeric order: stored low byte first, 256 is 00 01 and would
        // sort before 255, which is FF 00.
        constexpr std::array sizes{-65536, -256, -1, 0, 1, 255, 256, 257, 65535, 65536};
        constexpr std::array labels{"alfa", "ALFA", "Beta", "al", "", "\xE8"};
        Measure measure;
        measure.code = std::string(1, static_cast<char>(pick(0, 255))) + std::to_string(pick(0, 40));
        measure.size = sizes[pick(0, sizes.size() - 1)];
        measure.price = Amount::from_units(pick(-30, 30) * 100, pick(0, 4));
        measure.label = std::string_view(labels[pick(0, labels.size() - 1)]);
        return measure;
    }

    // Id 0 inserts, another id replaces that record. The model takes the request's record as it
    // stands after the call, since later lookups compare it byte for byte with the stored one.
    void write(RecordId id) {
        db::Request<Measure> request;
        request.record = random_measure();
        const ErrorCode result = id == 0 ? request.insert() : request.update(id);
        // A code may belong to one record only. The record being updated is left out, so that it
        // can keep its own code; for an insert, id 0 matches no record, as ids start at 1.
        const bool is_taken = std::ranges::any_of(model_, [&](const auto& other) {
            return other.first != id &&
                   std::memcmp(&other.second.code, &request.record.code, sizeof(Measure::code)) == 0;
        });
        // The highest id rises only when an insert is accepted, so a refused one uses up no id and
        // a deleted one is not given again: with 7 the highest and record 7 deleted, the next
        // insert must answer 8.
        ASSERT_EQ(result, is_taken ? ER_TABLE_KEY_TAKEN : id == 0 ? ++last_id_ : id);
        if (!is_taken)
            model_[result.value()] = request.record;
    }

    template <class Projection>
    void compare_key(int key, ByteView sought_key, const Measure& sought, Projection value_of) {
        // The pairs are built in id order and the stable sort compares values alone, so equal
        // values keep ascending ids, as the archive's key must.
        std::vector<std::pair<decltype(value_of(sought)), RecordId>> order;
        for (const auto& [id, measure] : model_)
            order.emplace_back(value_of(measure), id);
        std::ranges::stable_sort(order, [](const auto& a, const auto& b) { return a.first < b.first; });

        db::ByteScan scan("TBXZ"_cc, key);
        Measure measure;
        for (const auto& [value, id] : order) {
            ASSERT_TRUE(scan.next(writable_bytes_of(measure)));
            ASSERT_TRUE(std::ranges::equal(bytes_of(measure), bytes_of(model_[id]))) << "key " << key;
        }
        EXPECT_FALSE(scan.next({}));

        FIKeyEntry entry;
        for (int i = 0; i < 30; ++i) {
            // Positions count from 1, and the draw stops one short of the last so that a next
            // entry exists. For position 3 the entry is order[2], and Next moves it to order[3] at
            // position 4. The draw needs at least two records.
            const int position = pick(1, order.size() - 1);
            ASSERT_OK(QRMGetKey("TBXZ"_cc, key, KeyMode::Nth, position, entry));
            EXPECT_EQ(entry.record_id, order[position - 1].second);
            ASSERT_OK(QRMGetData("TBXZ"_cc, key, DataMode::Next, 0, entry, writable_bytes_of(measure)));
            EXPECT_EQ(measure.head.number, order[position].second);
            EXPECT_EQ(entry.aux, position + 1);
        }
        EXPECT_EQ(QRMGetKey("TBXZ"_cc, key, KeyMode::Nth, order.size() + 1, entry), ER_END_OF_SCAN);

        // The first entry not below the sought value. Size 256 sought among 1, 255 and 257 lands
        // on 257 at position 3: the key is located, but QRMKeyExists must answer false.
        const auto first =
            std::ranges::find_if(order, [&](const auto& each) { return !(each.first < value_of(sought)); });
        RecordSpec spec;
        ASSERT_EQ(QRMKeyLocateRecSpec("TBXZ"_cc, key, sought_key, spec), first != order.end());
        if (first != order.end()) {
            EXPECT_EQ(spec.id, first->second);
            EXPECT_EQ(spec.position, first - order.begin() + 1);
            EXPECT_EQ(QRMKeyExists("TBXZ"_cc, key, sought_key), first->first == value_of(sought));
        }
    }

    std::mt19937 random_{5};
    std::vector<Measure> sought_;
    std::vector<RecordId> sought_ids_;
    std::map<RecordId, Measure> model_;
    RecordId last_id_ = 0;
};

TEST_P(Books, KeysAgreeWithAModel) {
    OtherWorkstation other(*database);
    ModelRun run;
    for (int round = 0; round < 4; ++round) {
        // Dropped changes are tried twice per round: nested in this transaction, where they may
        // not take the 700 changes before them along, and again after the commit, with no outer
        // transaction open.
        db::Transaction transaction;
        for (int i = 0; i < 700; ++i)
            run.change_something();
        run.drop_some_changes();
        run.compare_keys();
        ASSERT_OK(transaction.commit());
        run.drop_some_changes();
        for (int i = 0; i < 20; ++i) {
            run.change_something();
            run.let_other_change(other);
        }
        run.compare_keys();
    }
}

TEST(Keys, PositionsHoldInADeepTree) {
    const TestDatabase database({}, EngineKind::Sqlite, definition());
    constexpr int count = 120'000;
    db::Transaction transaction;
    QRMSetJournalMode(false);
    for (int i = 0; i < count; ++i) {
        Article article;
        // Codes from 1000000 to 1119999 have equal length, so their text order is the order of
        // insertion, and the article at position n is the one numbered n.
        article.code = std::to_string(1'000'000 + i);
        must(db::append(article, Warehouse{1}));
    }
    ASSERT_OK(transaction.commit());

    std::array<Article, 3> slots;
    FIKeyEntry last;
    for (int first = 1; first <= count; first += 997) {
        ASSERT_EQ(QRMGetCache("DBXM"_cc, 1, first, last, writable_bytes_of(slots), sizeof(Article), 3), 3);
        EXPECT_EQ(slots[0].head.number, first);
        EXPECT_EQ(last.aux, first + 2);
    }
    EXPECT_EQ(QRMGetCache("DBXM"_cc, 1, count, last, writable_bytes_of(slots), sizeof(Article), 3), 1);
    EXPECT_EQ(QRMGetCache("DBXM"_cc, 1, count + 1, last, writable_bytes_of(slots), sizeof(Article), 3), 0);
    EXPECT_EQ(database.faults(), std::vector<std::string>());
}

void add_measures(std::initializer_list<std::string_view> codes) {
    for (const std::string_view code : codes) {
        Measure measure;
        measure.code = code;
        measure.label = code;
        measure.size = static_cast<int>(code.size());
        must(db::append(measure));
    }
}

TEST_P(Books, ScansSurviveChangesAndCanBeMovedBack) {
    add_measures({"A", "B", "C", "D", "E", "F"});
    std::string seen;
    db::Scan measures(MeasureKey::by_code);
    for (const Measure& measure : measures) {
        seen += measure.code.trimmed();
        if (measure.code == "C") {
            // The record just read goes, and so does D, the one due next, while C2 enters between
            // them. The scan must go on from the place of the deleted C, and so reads C2, E and F.
            ASSERT_OK(QRMKillArchFromRecID("TBXZ"_cc, measures.id()));
            ASSERT_OK(QRMKillArchFromRecID("TBXZ"_cc, 4));
            add_measures({"C2"});
        }
    }
    EXPECT_OK(measures.status());
    EXPECT_EQ(seen, "ABCC2EF");

    const QRMScanHandle scan = must(QRMScanOpen("TBXZ"_cc, 1));
    Measure measure;
    FIKeyEntry entry;
    ASSERT_OK(QRMScanNextKey("TBXZ"_cc, scan, writable_bytes_of(measure), entry));
    EXPECT_EQ(entry.aux, 1);
    {
        // The scan stands on A1 when the transaction that added it is dropped, and must go on from
        // that place to B, not to A2.
        const db::Transaction dropped;
        add_measures({"A1", "A2"});
        ASSERT_OK(QRMScanNext("TBXZ"_cc, scan, writable_bytes_of(measure)));
        EXPECT_EQ(measure.code, "A1");
    }
    ASSERT_OK(QRMScanArchNext("TBXZ"_cc, scan, writable_bytes_of(measure)));
    EXPECT_EQ(measure.code, "B");
    EXPECT_EQ(QRMScanLocate("TBXZ"_cc, scan, bytes_of("G"), writable_bytes_of(measure)), ER_END_OF_SCAN);
    EXPECT_EQ(QRMScanNext("TBXZ"_cc, scan, writable_bytes_of(measure)), ER_END_OF_SCAN);
    // Locating moves the scan back from its end, to C2, the first key not below C. The buffer has
    // four bytes only, so the code read earlier stays in the measure, and the entry gets no
    // position.
    ASSERT_OK(QRMScanLocateKey("TBXZ"_cc, scan, bytes_of("C"), writable_bytes_of(measure).first(4), entry));
    EXPECT_EQ(text_of(entry.body).substr(0, 6), "C2    ");
    EXPECT_EQ(entry.aux, 0);
    EXPECT_EQ(measure.code, "B");

    EXPECT_EQ(QRMScanNext("DBXA"_cc, scan, {}), ER_BAD_CALL);
    ASSERT_OK(QRMScanClose(scan));
    EXPECT_EQ(QRMScanNext("TBXZ"_cc, scan, {}), ER_BAD_CALL);
    EXPECT_EQ(QRMScanOpen("TBXZ"_cc, 9), ER_UNKNOWN_ARCHIVE);
    EXPECT_FALSE(QRMKeyExists("NONE"_cc, 1, {}));

    for (const int day : {100, 200, 300})
        ASSERT_OK(withdrawal(1_dec, DayNumber(day)).insert());
    // The two keys bound a range: BANCA from day 150, then CASSA up to day 100. Entry 1 is too
    // early for the first part, and entries 2 and 3 are too late for the second.
    db::Scan rows(EntryRowKey::by_account,
                  {EntryRowKey::by_account("BANCA", DayNumber(150)), EntryRowKey::by_account("CASSA", DayNumber(100))});
    seen.clear();
    for (const EntryRow& row : rows)
        seen += std::to_string(row.head.master) + (rows.filing() == 0 ? "D" : "A");
    EXPECT_EQ(seen, "2A2A2A3A3A3A1D1D1D");
}

TEST_P(Books, RowsReadAlongAScanAreThoseOfEachMasterAsItIsNow) {
    db::Transaction filling;
    for (int number = 1; number <= 40; ++number) {
        auto entry = withdrawal(1_dec);
        entry.rows.resize(number % 3 + 1, entry.rows.front());
        ASSERT_OK(entry.insert());
    }
    ASSERT_OK(filling.commit());
    const auto count_rows = [](RecordId master) {
        int count = 0;
        for (EntryRow row; QRMGetNthDetail("DBXR"_cc, master, count + 1, writable_bytes_of(row)) == ok; ++count)
            EXPECT_EQ(row.head.master, master);
        return count;
    };

    OtherWorkstation other(*database);
    db::Scan entries(EntryKey::by_date);
    for (const Entry& entry : entries) {
        EXPECT_EQ(count_rows(entries.id()), entry.head.row_count);
        // Rows of a master that the scan has left behind are asked for in between, which must not
        // disturb those read along the scan. Entry 16 then gets a third row while the scan stands
        // on 15, so its row count and its rows must both show 3.
        EXPECT_EQ(count_rows(1), 2);
        if (entries.id() == 15)
            must(db::append(EntryRow{.head = {16, 0}}));
    }
    EXPECT_OK(entries.status());
    other.run([] { must(db::append(EntryRow{.head = {40, 0}})); });
    EXPECT_EQ(count_rows(40), 3);
}

TEST_P(Books, SearchesIgnoreCaseAndGivePositions) {
    // By code, in byte order, they stand AB%, Ac, XAB, ab, b; by label, in capitals, ab, AB%, Ac,
    // b, XAB. The pairs expected below are the id and the position in the key searched.
    add_measures({"ab", "AB%", "Ac", "XAB", "b"});
    using Found = std::vector<std::pair<int, int>>;
    std::vector<RecordSpec> list;
    const auto found = [&](ErrorCode count) {
        Found pairs;
        for (const RecordSpec& spec : list)
            pairs.emplace_back(spec.id, spec.position);
        EXPECT_EQ(count, static_cast<int>(pairs.size()));
        return pairs;
    };
    const auto search = [&](int key, ByteView value, PartialMatch match) {
        return found(QRMFindPartialKeys("TBXZ"_cc, key, value, match, list));
    };
    EXPECT_EQ(search(1, bytes_of("aB"), PartialMatch::Prefix), (Found{{2, 1}, {1, 4}}));
    EXPECT_EQ(search(4, bytes_of("aB"), PartialMatch::Prefix), (Found{{1, 1}, {2, 2}}));
    EXPECT_EQ(search(1, bytes_of("aB"), PartialMatch::Contains), (Found{{2, 1}, {4, 3}, {1, 4}}));
    EXPECT_EQ(search(1, bytes_of("%"), PartialMatch::Prefix), Found{});
    EXPECT_EQ(search(2, bytes_of(2), PartialMatch::Prefix), (Found{{1, 2}, {3, 3}}));

    // An exact lookup by code minds case, one by label does not. Text beyond the six places of the
    // code is ignored.
    EXPECT_EQ(QRMKey2RecID("TBXZ"_cc, 1, bytes_of("AB")), ER_NO_KEY);
    EXPECT_EQ(QRMKey2RecID("TBXZ"_cc, 1, bytes_of("ab    surplus")), 1);
    EXPECT_EQ(QRMKey2RecID("TBXZ"_cc, 4, bytes_of("xab")), 4);

    struct {
        Int32 archives = 1;
        PackedConditionsEntry entry{"TBXZ"_cc, 1, 16};
        SelectionCondition condition{.operation = ConditionOperator::Greater,
                                     .field_type = FieldType::Integer,
                                     .field_offset = offsetof(Measure, size),
                                     .field_size = 4,
                                     .first = {2}};
    } block;
    EXPECT_EQ(found(QRMFindFromSD("TBXZ"_cc, bytes_of(block), list)), (Found{{2, 1}, {4, 3}}));
    // A field of four bytes that starts three before the end of the record would reach one byte
    // past it, so the selection is refused.
    block.condition.field_offset = sizeof(Measure) - 3;
    EXPECT_EQ(QRMFindFromSD("TBXZ"_cc, bytes_of(block), list), ER_BAD_CALL);
}

} // namespace
