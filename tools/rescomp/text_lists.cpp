/*
 * Collects the items of every list by code and writes each list as one block. Items come from
 * `read`, for `texts` blocks, and from other kinds through `put` and `append`; all of them meet in
 * `lists_`. `List::items` merges the two sorts into the final order, and both `texts` and `emit`
 * use it, so they agree on positions. An item added after `emit` would be missing from the written
 * block.
 */
#include "tools/rescomp/text_lists.h"

#include "framework/runtime/resources/item_list.h"
#include "tools/rescomp/dictionary.h"

#include <algorithm>

namespace rescomp {

namespace {

constexpr std::size_t max_text_length = 0x7FFF;

void check_length(const std::string& text, const source::Location& where) {
    if (text.size() > max_text_length)
        source::fail(where, "the text is longer than " + std::to_string(max_text_length) + " characters");
}

} // namespace

// The first item at a position stays. Adding the same id and text again changes nothing, while any
// difference is reported together with the place of the first.
void TextLists::put(FourCharCode list, int position, FourCharCode id, const std::string& text,
                    const source::Location& where) {
    check_length(text, where);
    const Item& first = lists_[list].positioned.try_emplace(position, Item{id, text, where}).first->second;
    if (first.id != id || first.text != text)
        source::fail_clash(
            where, "item " + std::to_string(position) + " of " + code_to_text(list) + " has two different texts",
            first.where);
}

void TextLists::append(FourCharCode list, FourCharCode id, const std::string& text, const source::Location& where,
                       int order) {
    check_length(text, where);
    // `appended_by_id` holds indexes into `appended`, because references would not survive the
    // vector's growth. The size before `push_back` is the index of the new item.
    List& target = lists_[list];
    const auto [place, is_new] = target.appended_by_id.emplace(id, target.appended.size());
    if (is_new)
        target.appended.push_back({id, text, where, order});

    Item& first = target.appended[place->second];
    if (first.text != text)
        source::fail_clash(where, code_to_text(id) + " of " + code_to_text(list) + " has two different texts",
                           first.where);
    // A repeated item moves to the lowest order asked for: added with 5 and then with 2, it sorts
    // at 2.
    first.order = std::min(first.order, order);
}

// The map runs in ascending position, so `resize` only grows the vector and leaves gaps as default
// items. Positions 1 and 3 give three items, the second one empty.
std::vector<TextLists::Item> TextLists::List::items() const {
    std::vector<Item> all;
    for (const auto& [position, item] : positioned) {
        all.resize(position);
        all.back() = item;
    }
    const auto first_appended = all.insert(all.end(), appended.begin(), appended.end());
    // Sorting starts at the first appended item, so positioned items keep their places; stability
    // keeps the order of adding among equals.
    std::ranges::stable_sort(first_appended, all.end(), {}, &Item::order);
    return all;
}

std::optional<std::vector<std::string>> TextLists::texts(FourCharCode list) const {
    const auto found = lists_.find(list);
    if (found == lists_.end())
        return std::nullopt;
    std::vector<std::string> texts;
    for (const Item& item : found->second.items())
        texts.push_back(item.text);
    return texts;
}

void TextLists::read(const source::Node& node, Compilation&) {
    source::LineReader heading(node);
    heading.accept("texts");
    const FourCharCode list = heading.code("the list's code");
    const int order = heading.number_option("order").value_or(0);
    // Creates the list even if the block is empty, so that `texts` returns an empty vector for it
    // and not `nullopt`.
    lists_.try_emplace(list);

    int position = 0;
    for (const source::Node& child : heading.finish_block()) {
        source::LineReader line(child);
        // Only lines without a code advance `position`; a coded line between two of them leaves no
        // gap, since it is appended behind them.
        if (child.keyword().empty()) {
            put(list, ++position, FourCharCode::None, line.text("the text"), child.where);
        } else {
            const FourCharCode id = line.code("the text's code");
            append(list, id, line.text("the text"), child.where, order);
        }
        line.finish();
    }
}

void TextLists::emit(Compilation& compilation) {
    for (const auto& [code, list] : lists_) {
        // The items of a list can come from many places, so an error about the whole list names
        // its code.
        const source::Location where{"the list " + code_to_text(code)};
        std::vector<ListItem> items;
        for (const Item& item : list.items())
            items.push_back({item.id == FourCharCode::None ? any_id : ResourceId(item.id), item.text});
        ByteVector block;
        if (build_item_list(block, items).failed())
            source::fail(where, "it is too large");
        compilation.dictionary().add(item_list_type, code, std::move(block), where);
    }
}

} // namespace rescomp
